// The queue of scripted input. Everything a person would type or pick in the host (points,
// keywords, entity picks, selection windows, drag sequences, dialog actions, message-box answers,
// file choices, ShellExecute outcomes) is taken from this queue in order. qvhost scripts fill it
// with a LISP function of the host, tests fill it in C++. An empty queue answers as a cancel.
//
// Every consumer pops the front answer and checks its kind; an answer of the wrong kind is a
// malformed script: the consumer reports it (see reportMismatch) and answers as a cancel, leaving
// the answer consumed so that a script never loops on it.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace qv::input {

enum class AnswerKind {
    Point,       // numbers = x y [z]
    Keyword,     // text
    Enter,       // a null response (the user pressed Enter)
    Cancel,      // the user pressed Esc
    Entity,      // an entity pick: ename, or numbers = a pick point (x y [z])
    Selection,   // a selection-set answer: numbers/text as its consumer defines
    Text,        // a typed text (acedGetString)
    Real,        // a typed real
    Integer,     // a typed integer
    MessageBox,  // numbers[0] = the button id (IDOK, IDYES ...)
    Shell,       // numbers[0] = ShellExecute's result
    File,        // text = a chosen path; an empty text cancels the file dialog
    Dialog,      // text = one dialog action, parsed by the dialog stand-in
};

const char* kindName(AnswerKind kind);

struct Answer {
    AnswerKind kind = AnswerKind::Cancel;
    std::vector<double> numbers;
    std::string text;
    std::optional<std::array<std::int64_t, 2>> ename;  // for Entity picks by name

    static Answer point(double x, double y, double z = 0.0);
    static Answer keyword(std::string word);
    static Answer enter();
    static Answer cancel();
    static Answer entity(std::array<std::int64_t, 2> name);
    static Answer entityAt(double x, double y, double z = 0.0);
    static Answer messageBox(int button);
    static Answer file(std::string path);
    static Answer dialog(std::string action);
    static Answer of(AnswerKind kind, std::vector<double> numbers = {}, std::string text = {});
};

void push(Answer answer);
// The front answer without taking it; nullopt when the queue is empty.
std::optional<Answer> peek();
// Takes the front answer; nullopt (read as a cancel) when the queue is empty.
std::optional<Answer> pop();
std::size_t size();
void clear();

// Takes the front answer when it is of the wanted kind. Enter and Cancel are passed through to
// the caller (they are valid answers to every prompt). Any other kind is reported as a malformed
// answer and read as a cancel. An empty queue reads as a cancel.
Answer take(AnswerKind wanted, const char* consumer);
// The same for a consumer that accepts several kinds.
Answer takeOneOf(std::initializer_list<AnswerKind> wanted, const char* consumer);

// Prints "; bad scripted answer for <consumer>: expected <...>, got <...>" on the command line and
// counts the fault (tests and qvhost read the count).
void reportMismatch(const char* consumer, const std::string& expected, const Answer& got);
int mismatchCount();

// Prompts: every prompt the host shows is recorded with its text and printed on the command line.
void recordPrompt(const std::string& text);
const std::vector<std::string>& prompts();
void clearPrompts();

}  // namespace qv::input
