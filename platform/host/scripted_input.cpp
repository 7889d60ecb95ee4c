/*
 * Plays prepared answers to input requests in place of a user. push queues them, and take or
 * takeOneOf removes them in order, giving a cancel when the queue is empty or the kind does not
 * fit. The queue, the recorded prompts and the mismatch count share one process-wide State, so a
 * fresh start needs both clear and clearPrompts.
 */
#include "platform/host/scripted_input.h"

#include "platform/host/cmdline.h"

namespace qv::input {

namespace {
struct State {
    std::deque<Answer> queue;
    std::vector<std::string> prompts;
    int mismatches = 0;
};
State& state() {
    static State s;
    return s;
}
}  // namespace

const char* kindName(AnswerKind kind) {
    switch (kind) {
        case AnswerKind::Point: return "point";
        case AnswerKind::Keyword: return "keyword";
        case AnswerKind::Enter: return "enter";
        case AnswerKind::Cancel: return "cancel";
        case AnswerKind::Entity: return "entity";
        case AnswerKind::Selection: return "selection";
        case AnswerKind::Text: return "text";
        case AnswerKind::Real: return "real";
        case AnswerKind::Integer: return "integer";
        case AnswerKind::MessageBox: return "message-box";
        case AnswerKind::Shell: return "shell";
        case AnswerKind::File: return "file";
        case AnswerKind::Dialog: return "dialog";
    }
    return "?";
}

Answer Answer::point(double x, double y, double z) { return of(AnswerKind::Point, {x, y, z}); }
Answer Answer::keyword(std::string word) { return of(AnswerKind::Keyword, {}, std::move(word)); }
Answer Answer::enter() { return of(AnswerKind::Enter); }
Answer Answer::cancel() { return of(AnswerKind::Cancel); }
Answer Answer::entity(std::array<std::int64_t, 2> name) {
    Answer a = of(AnswerKind::Entity);
    a.ename = name;
    return a;
}
Answer Answer::entityAt(double x, double y, double z) {
    return of(AnswerKind::Entity, {x, y, z});
}
// The button travels as a double in numbers[0], and the reader has to convert it back.
Answer Answer::messageBox(int button) {
    return of(AnswerKind::MessageBox, {static_cast<double>(button)});
}
Answer Answer::file(std::string path) { return of(AnswerKind::File, {}, std::move(path)); }
Answer Answer::dialog(std::string action) { return of(AnswerKind::Dialog, {}, std::move(action)); }
// The shared builder of the factories above; fields it does not set, such as ename, keep their
// defaults.
Answer Answer::of(AnswerKind kind, std::vector<double> numbers, std::string text) {
    Answer a;
    a.kind = kind;
    a.numbers = std::move(numbers);
    a.text = std::move(text);
    return a;
}

void push(Answer answer) { state().queue.push_back(std::move(answer)); }

std::optional<Answer> peek() {
    if (state().queue.empty()) return std::nullopt;
    // Returns a copy, so changing it does not alter the queued answer.
    return state().queue.front();
}

std::optional<Answer> pop() {
    auto& q = state().queue;
    if (q.empty()) return std::nullopt;
    // Moved out before pop_front, which destroys the element.
    Answer a = std::move(q.front());
    q.pop_front();
    return a;
}

std::size_t size() { return state().queue.size(); }

// The recorded prompts stay; clearPrompts drops them.
void clear() {
    state().queue.clear();
    state().mismatches = 0;
}

// The answer leaves the queue even when it does not fit, so the next request sees the one after
// it. With Point and Keyword wanted and a Text queued, the message reads "expected point or
// keyword, got text", the count rises by one and the caller gets a cancel.
Answer takeOneOf(std::initializer_list<AnswerKind> wanted, const char* consumer) {
    auto next = pop();
    // Running out of answers is a plain cancel and does not count as a mismatch.
    if (!next) return Answer::cancel();
    // Enter and Cancel answer any request, so a consumer must be ready for them even if it did not
    // list them.
    if (next->kind == AnswerKind::Enter || next->kind == AnswerKind::Cancel) return *next;
    for (AnswerKind k : wanted) {
        if (next->kind == k) return *next;
    }
    std::string expected;
    for (AnswerKind k : wanted) {
        if (!expected.empty()) expected += " or ";
        expected += kindName(k);
    }
    reportMismatch(consumer, expected, *next);
    return Answer::cancel();
}

Answer take(AnswerKind wanted, const char* consumer) { return takeOneOf({wanted}, consumer); }

void reportMismatch(const char* consumer, const std::string& expected, const Answer& got) {
    ++state().mismatches;
    qv::cmdline::write("\n; bad scripted answer for " + std::string(consumer) + ": expected " +
                       expected + ", got " + kindName(got.kind) + "\n");
}

int mismatchCount() { return state().mismatches; }

// The prompt is both kept for prompts() and written to the command line.
void recordPrompt(const std::string& text) {
    state().prompts.push_back(text);
    qv::cmdline::write(text);
}

const std::vector<std::string>& prompts() { return state().prompts; }
void clearPrompts() { state().prompts.clear(); }

}  // namespace qv::input
