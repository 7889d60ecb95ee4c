// The host functions that every qvhost script has: scripted input, system variables and the
// command line, for scripts that drive the module and check what it printed.
//
//   (qv:input 'point 1.0 2.0 [z])     (qv:input 'keyword "Yes")      (qv:input 'enter)
//   (qv:input 'cancel)                (qv:input 'entity ename)       (qv:input 'entity x y [z])
//   (qv:input 'text "abc")            (qv:input 'real 2.5)           (qv:input 'integer 3)
//   (qv:input 'message-box 'yes)      (qv:input 'message-box 6)      (qv:input 'shell 42)
//   (qv:input 'file "a.qvd")          (qv:input 'file "")  ; cancels the file dialog
//   (qv:input 'dialog "action")       (qv:input 'selection ...numbers and texts...)
//   (qv:input-count)   answers still queued
//   (qv:setvar "NAME" "value")        (qv:getvar "NAME")
//   (qv:cmdline)  the command-line text so far    (qv:cmdline-clear)
//   (qv:prompts)  the prompts shown so far, oldest first
#include <cmath>
#include <cstdlib>
#include <map>

#include "platform/host/adslisp.h"
#include "platform/host/cmdline.h"
#include "platform/host/dbdatabase.h"
#include "platform/host/docman.h"
#include "platform/host/scripted_input.h"
#include "platform/lisp/host_functions.h"

namespace qv::lisp {
namespace {

using qv::input::Answer;
using qv::input::AnswerKind;

std::optional<AnswerKind> kindOf(const std::string& name) {
    static const AnswerKind all[] = {
        AnswerKind::Point,  AnswerKind::Keyword,    AnswerKind::Enter, AnswerKind::Cancel,
        AnswerKind::Entity, AnswerKind::Selection,  AnswerKind::Text,  AnswerKind::Real,
        AnswerKind::Integer, AnswerKind::MessageBox, AnswerKind::Shell, AnswerKind::File,
        AnswerKind::Dialog};
    for (AnswerKind k : all) {
        if (upperCase(qv::input::kindName(k)) == name) return k;
    }
    return std::nullopt;
}

// The button ids of message boxes, by name.
int buttonId(const Args& a, std::size_t i) {
    if (is(a[i], Kind::Int)) return a.integer(i);
    static const std::map<std::string, int> ids = {{"OK", 1},    {"CANCEL", 2}, {"ABORT", 3},
                                                   {"RETRY", 4}, {"IGNORE", 5}, {"YES", 6},
                                                   {"NO", 7}};
    auto it = ids.find(a.name(i));
    if (it == ids.end()) throw Error("bad argument value: unknown button " + prin1Text(a[i]));
    return it->second;
}

std::vector<double> numbers(const Args& a, std::size_t from) {
    std::vector<double> out;
    for (std::size_t i = from; i < a.size(); ++i) out.push_back(a.number(i));
    return out;
}

Answer answerFrom(const Args& a) {
    a.expectCount(1, 4);
    auto kind = kindOf(a.name(0));
    if (!kind) throw Error("bad argument value: unknown input kind " + prin1Text(a[0]));
    switch (*kind) {
        case AnswerKind::Point: {
            a.expectCount(3, 4);
            auto xyz = numbers(a, 1);
            return Answer::point(xyz[0], xyz[1], xyz.size() > 2 ? xyz[2] : 0.0);
        }
        case AnswerKind::Enter: a.expectCount(1); return Answer::enter();
        case AnswerKind::Cancel: a.expectCount(1); return Answer::cancel();
        case AnswerKind::Entity: {
            a.expectCount(2, 4);
            if (is(a[1], Kind::Ename)) {
                a.expectCount(2);
                return Answer::entity({a[1]->ename[0], a[1]->ename[1]});
            }
            a.expectCount(3, 4);
            auto xyz = numbers(a, 1);
            return Answer::entityAt(xyz[0], xyz[1], xyz.size() > 2 ? xyz[2] : 0.0);
        }
        case AnswerKind::MessageBox: a.expectCount(2); return Answer::messageBox(buttonId(a, 1));
        case AnswerKind::Real:
        case AnswerKind::Shell:
            a.expectCount(2);
            return Answer::of(*kind, {a.number(1)});
        case AnswerKind::Integer:
            a.expectCount(2);
            return Answer::of(*kind, {static_cast<double>(a.integer(1))});
        case AnswerKind::Keyword:
        case AnswerKind::Text:
        case AnswerKind::File:
        case AnswerKind::Dialog:
            a.expectCount(2);
            return Answer::of(*kind, {}, a.string(1));
        case AnswerKind::Selection: {
            Answer answer = Answer::of(*kind);
            for (std::size_t i = 1; i < a.size(); ++i) {
                if (is(a[i], Kind::String)) {
                    answer.text = a.string(i);
                } else {
                    answer.numbers.push_back(a.number(i));
                }
            }
            return answer;
        }
    }
    throw Error("bad argument value: " + prin1Text(a[0]));
}

HostFunctionRegistrar input("qv:input", [](const Args& a) {
    qv::input::push(answerFrom(a));
    return truth();
});

HostFunctionRegistrar inputCount("qv:input-count", [](const Args& a) {
    a.expectCount(0);
    return makeInt(static_cast<std::int32_t>(qv::input::size()));
});

HostFunctionRegistrar setvar("qv:setvar", [](const Args& a) {
    a.expectCount(2);
    const std::string& name = a.string(0);
    const std::string& value = a.string(1);
    if (upperCase(name) == "DIMSCALE") {
        // The drawing scale: a finite number, zero or more, which the working drawing takes.
        char* end = nullptr;
        const double scale = std::strtod(value.c_str(), &end);
        if (value.empty() || *end != '\0' || !std::isfinite(scale) || scale < 0)
            throw Error("bad argument value: DIMSCALE must be a finite number, zero or more: \"" + value +
                        "\"");
        if (AcDbDatabase* database = acdbHostApplicationServices()->workingDatabase())
            database->setDimscale(scale);
    }
    // Only the current layer can be refused (a layer the drawing does not have).
    if (!qv::host::setSysVarString(name, value))
        throw Error("AutoCAD variable setting rejected: \"CLAYER\" \"" + value + "\"");
    return a[1];
});

HostFunctionRegistrar getvar("qv:getvar", [](const Args& a) {
    a.expectCount(1);
    resbuf rb{};
    if (acedGetVar(a.string(0).c_str(), &rb) != RTNORM) return Value();
    Value out = makeString(rb.resval.rstring ? rb.resval.rstring : "");
    std::free(rb.resval.rstring);
    return out;
});

HostFunctionRegistrar cmdline("qv:cmdline", [](const Args& a) {
    a.expectCount(0);
    return makeString(qv::cmdline::text());
});

HostFunctionRegistrar cmdlineClear("qv:cmdline-clear", [](const Args& a) {
    a.expectCount(0);
    qv::cmdline::clear();
    return Value();
});

HostFunctionRegistrar prompts("qv:prompts", [](const Args& a) {
    a.expectCount(0);
    std::vector<Value> out;
    for (const auto& p : qv::input::prompts()) out.push_back(makeString(p));
    return list(out);
});

}  // namespace
}  // namespace qv::lisp
