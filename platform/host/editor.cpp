#include "platform/host/editor.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>
#include <sstream>

#include "platform/host/cmdline.h"
#include "platform/host/dbentity.h"
#include "platform/host/docman.h"
#include "platform/host/scripted_input.h"
#include "platform/host/selection.h"
#include "platform/host/ucs.h"

using qv::input::Answer;
using qv::input::AnswerKind;

namespace {

struct EditorState {
    std::optional<AcGePoint3d> last;
    double aperture = 0.5;
    qv::editor::InputControls pending;
    std::string lastKeyword;
};

EditorState& state() {
    static EditorState s;
    return s;
}

std::string upper(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string pointText(const AcGePoint3d& p) {
    std::ostringstream out;
    out << p.x << "," << p.y << "," << p.z;
    return out.str();
}

// Copies text into a caller's buffer of bufferLength bytes (always terminated).
void copyOut(const std::string& text, char* result, std::size_t bufferLength) {
    if (result == nullptr || bufferLength == 0)
        return;
    std::size_t n = std::min(text.size(), bufferLength - 1);
    std::memcpy(result, text.data(), n);
    result[n] = '\0';
}

// What one answer means to the asking function: an RT code to return, or 0 to ask again.
using Reader = std::function<int(const Answer&)>;

// Shows the prompt and reads answers until one settles the call. Enter, Cancel and keywords are
// handled here, the same way for every input function; every other answer goes to read.
int converse(const char* prompt, std::initializer_list<AnswerKind> kinds, const char* consumer,
             const qv::editor::InputControls& controls, const Reader& read) {
    std::vector<AnswerKind> wanted(kinds);
    wanted.push_back(AnswerKind::Keyword);
    for (;;) {
        qv::input::recordPrompt(prompt ? prompt : "");
        auto next = qv::input::pop();
        if (!next) {
            qv::editor::echo("*Cancel*");
            return RTCAN;
        }
        const Answer& a = *next;
        bool known = false;
        for (AnswerKind k : wanted) known = known || a.kind == k;
        if (a.kind == AnswerKind::Cancel || (!known && a.kind != AnswerKind::Enter)) {
            if (a.kind != AnswerKind::Cancel) {
                std::string expected;
                for (AnswerKind k : kinds)
                    expected +=
                        std::string(expected.empty() ? "" : " or ") + qv::input::kindName(k);
                qv::input::reportMismatch(consumer, expected, a);
            }
            qv::editor::echo("*Cancel*");
            return RTCAN;
        }
        if (a.kind == AnswerKind::Enter) {
            if (controls.flags & RSG_NONULL)
                continue;
            qv::editor::echo("");
            return RTNONE;
        }
        if (a.kind == AnswerKind::Keyword &&
            !(kinds.size() == 1 && *kinds.begin() == AnswerKind::Keyword)) {
            std::string word = qv::editor::matchKeyword(controls.keywords, a.text);
            if (word.empty() && (controls.flags & RSG_OTHER))
                word = a.text;
            if (word.empty()) {
                qv::editor::echo(a.text);
                qv::cmdline::write("\nInvalid option keyword.");
                continue;
            }
            state().lastKeyword = word;
            qv::editor::echo(a.text);
            return RTKWORD;
        }
        int rc = read(a);
        if (rc != 0)
            return rc;
    }
}

// A point answer as a point; false (reported) when it does not hold two or three numbers.
bool pointOf(const Answer& a, const char* consumer, AcGePoint3d& p) {
    if (a.numbers.size() < 2 || a.numbers.size() > 3) {
        qv::input::reportMismatch(consumer, "a point of 2 or 3 numbers", a);
        return false;
    }
    p = AcGePoint3d(a.numbers[0], a.numbers[1], a.numbers.size() > 2 ? a.numbers[2] : 0.0);
    return true;
}

// The number check of acedInitGet's flags: the message to show, or NULL when the value is fine.
const char* numberRefusal(double value, int flags) {
    if ((flags & RSG_NOZERO) && value == 0.0)
        return "\nValue must be nonzero.";
    if ((flags & RSG_NONEG) && value < 0.0)
        return "\nValue must be positive.";
    return nullptr;
}

// A point, or with corner the other corner of a rectangle from base (at base's elevation).
int readPoint(const ads_point base, const char* prompt, ads_point result, const char* consumer,
              bool corner) {
    auto controls = qv::editor::takeInputControls();
    if (result == nullptr)
        return RTERROR;
    return converse(prompt, {AnswerKind::Point}, consumer, controls, [&](const Answer& a) {
        AcGePoint3d p;
        if (!pointOf(a, consumer, p))
            return RTCAN;
        if (controls.flags & RSG_2D)
            p.z = 0.0;
        if (corner && base != nullptr)
            p.z = base[2];
        result[0] = p.x, result[1] = p.y, result[2] = p.z;
        qv::editor::setLastPoint(p);
        qv::editor::echo(pointText(p));
        return RTNORM;
    });
}

}  // namespace

int acedInitGet(int flags, const char* keywords) {
    state().pending.flags = flags;
    state().pending.keywords = keywords ? keywords : "";
    return RTNORM;
}

int acedGetInput(char* result, std::size_t bufferLength) {
    if (result == nullptr)
        return RTERROR;
    copyOut(state().lastKeyword, result, bufferLength);
    return RTNORM;
}

int acedGetPoint(const ads_point basePoint, const char* prompt, ads_point result) {
    return readPoint(basePoint, prompt, result, "acedGetPoint", false);
}

int acedGetCorner(const ads_point basePoint, const char* prompt, ads_point result) {
    if (basePoint == nullptr) {
        qv::editor::takeInputControls();
        return RTERROR;
    }
    return readPoint(basePoint, prompt, result, "acedGetCorner", true);
}

int acedGetDist(const ads_point basePoint, const char* prompt, ads_real* result) {
    auto controls = qv::editor::takeInputControls();
    if (result == nullptr)
        return RTERROR;
    return converse(prompt, {AnswerKind::Real, AnswerKind::Integer, AnswerKind::Point},
                    "acedGetDist", controls, [&](const Answer& a) {
                        double d = 0.0;
                        if (a.kind == AnswerKind::Point) {
                            AcGePoint3d p;
                            if (!pointOf(a, "acedGetDist", p))
                                return RTCAN;
                            if (basePoint == nullptr) {
                                qv::cmdline::write("\nRequires a distance.");
                                return 0;
                            }
                            AcGePoint3d b(basePoint[0], basePoint[1], basePoint[2]);
                            if (controls.flags & RSG_2D)
                                p.z = b.z;
                            d = b.distanceTo(p);
                        } else if (!a.numbers.empty()) {
                            d = a.numbers[0];
                        }
                        if (const char* refusal = numberRefusal(d, controls.flags)) {
                            qv::cmdline::write(refusal);
                            return 0;
                        }
                        *result = d;
                        qv::editor::echo(std::to_string(d));
                        return RTNORM;
                    });
}

int acedGetReal(const char* prompt, ads_real* result) {
    auto controls = qv::editor::takeInputControls();
    if (result == nullptr)
        return RTERROR;
    return converse(prompt, {AnswerKind::Real, AnswerKind::Integer}, "acedGetReal", controls,
                    [&](const Answer& a) {
                        if (a.numbers.empty()) {
                            qv::input::reportMismatch("acedGetReal", "a number", a);
                            return RTCAN;
                        }
                        if (const char* refusal = numberRefusal(a.numbers[0], controls.flags)) {
                            qv::cmdline::write(refusal);
                            return 0;
                        }
                        *result = a.numbers[0];
                        qv::editor::echo(std::to_string(*result));
                        return RTNORM;
                    });
}

int acedGetInt(const char* prompt, int* result) {
    auto controls = qv::editor::takeInputControls();
    if (result == nullptr)
        return RTERROR;
    return converse(prompt, {AnswerKind::Integer}, "acedGetInt", controls, [&](const Answer& a) {
        double v = a.numbers.empty() ? 0.5 : a.numbers[0];
        if (v != std::floor(v) || std::fabs(v) > 32767.0) {
            qv::cmdline::write("\nRequires an integer between -32768 and 32767.");
            return 0;
        }
        if (const char* refusal = numberRefusal(v, controls.flags)) {
            qv::cmdline::write(refusal);
            return 0;
        }
        *result = static_cast<int>(v);
        qv::editor::echo(std::to_string(*result));
        return RTNORM;
    });
}

int acedGetString(int cronly, const char* prompt, char* result, std::size_t bufferLength) {
    qv::editor::takeInputControls();  // acedInitGet does not apply to texts
    if (result == nullptr || bufferLength == 0)
        return RTERROR;
    qv::input::recordPrompt(prompt ? prompt : "");
    auto next = qv::input::takeOneOf({AnswerKind::Text, AnswerKind::Keyword}, "acedGetString");
    if (next.kind == AnswerKind::Cancel) {
        qv::editor::echo("*Cancel*");
        return RTCAN;
    }
    std::string text = next.kind == AnswerKind::Enter ? std::string() : next.text;
    // Without cronly the host ends the input at the first blank.
    if (!cronly)
        text = text.substr(0, text.find(' '));
    copyOut(text, result, bufferLength);
    qv::editor::echo(text);
    return RTNORM;
}

int acedGetKword(const char* prompt, char* result, std::size_t bufferLength) {
    auto controls = qv::editor::takeInputControls();
    if (result == nullptr || bufferLength == 0)
        return RTERROR;
    return converse(prompt, {AnswerKind::Keyword}, "acedGetKword", controls, [&](const Answer& a) {
        std::string word = qv::editor::matchKeyword(controls.keywords, a.text);
        if (word.empty() && (controls.flags & RSG_OTHER))
            word = a.text;
        qv::editor::echo(a.text);
        if (word.empty()) {
            qv::cmdline::write("\nInvalid option keyword.");
            return 0;
        }
        copyOut(word, result, bufferLength);
        return RTNORM;
    });
}

int acedEntSel(const char* prompt, ads_name entity, ads_point pickPoint) {
    auto controls = qv::editor::takeInputControls();
    if (entity == nullptr)
        return RTERROR;
    const char* shown = prompt ? prompt : "\nSelect object: ";
    int rc = converse(
        shown, {AnswerKind::Entity, AnswerKind::Point}, "acedEntSel", controls,
        [&](const Answer& a) {
            AcDbObjectId id;
            AcGePoint3d at;  // user coordinates
            if (a.kind == AnswerKind::Entity && a.ename) {
                long name[2] = {static_cast<long>((*a.ename)[0]), static_cast<long>((*a.ename)[1])};
                if (acdbGetObjectId(id, name) != Acad::eOk || id.isErased() ||
                    id.slot()->object == nullptr ||
                    AcDbEntity::cast(id.slot()->object) == nullptr) {
                    qv::cmdline::write(
                        "\n; bad scripted answer for acedEntSel: the entity name is not that of an "
                        "entity of the drawing\n");
                    return RTERROR;
                }
                auto shape = qv::selection::shapeOf(AcDbEntity::cast(id.slot()->object));
                AcGePoint2d first = shape.segments.empty()
                                        ? (shape.areas.empty() ? AcGePoint2d() : shape.areas[0][0])
                                        : shape.segments[0].first;
                ads_point w = {first.x, first.y, 0.0}, u;
                resbuf fromW{}, toU{};
                fromW.restype = RTSHORT, fromW.resval.rint = 0;
                toU.restype = RTSHORT, toU.resval.rint = 1;
                if (acedTrans(w, &fromW, &toU, 0, u) == RTNORM)
                    at = AcGePoint3d(u[0], u[1], u[2]);
            } else {
                if (!pointOf(a, "acedEntSel", at))
                    return RTCAN;
                AcGePoint3d world = at;
                world.transformBy(qv::ucs::current());
                id = qv::selection::entityAt(acdbHostApplicationServices()->workingDatabase(),
                                             AcGePoint2d(world.x, world.y),
                                             qv::editor::pickAperture());
                if (id.isNull()) {
                    qv::editor::echo(pointText(at));
                    return RTERROR;
                }
            }
            acdbGetAdsName(entity, id);
            if (pickPoint)
                pickPoint[0] = at.x, pickPoint[1] = at.y, pickPoint[2] = at.z;
            qv::editor::echo(pointText(at));
            return RTNORM;
        });
    // Enter to an entity pick is no answer: the host gives RTERROR.
    return rc == RTNONE ? RTERROR : rc;
}

namespace qv::editor {

std::optional<AcGePoint3d> lastPoint() {
    return state().last;
}
void setLastPoint(const AcGePoint3d& point) {
    state().last = point;
}
double pickAperture() {
    return state().aperture;
}
void setPickAperture(double distance) {
    state().aperture = distance > 0.0 ? distance : state().aperture;
}

void reset() {
    state() = EditorState();
}

InputControls takeInputControls() {
    InputControls c = std::move(state().pending);
    state().pending = InputControls();
    return c;
}

std::string matchKeyword(const std::string& keywords, const std::string& typed) {
    if (typed.empty())
        return {};
    // "Local _Global" lists: only the local part is offered to the user here.
    std::string local = keywords.substr(0, keywords.find('_'));
    std::istringstream in(local);
    std::string word, want = upper(typed);
    while (in >> word) {
        std::string abbreviation;
        for (char c : word)
            if (std::isupper(static_cast<unsigned char>(c)))
                abbreviation += c;
        if (upper(word) == want || (!abbreviation.empty() && abbreviation == want))
            return word;
    }
    return {};
}

void echo(const std::string& text) {
    qv::cmdline::write(text);
}

}  // namespace qv::editor
