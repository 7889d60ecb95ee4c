// The evaluator of qvhost's LISP: special forms, built-ins, user functions (defun, lambda) with
// dynamically bound parameters and "/" locals as in the host's LISP, host functions
// (host_functions.h) and the module's registered external functions.
//
// While an Interpreter exists it serves acedInvoke: the module calls functions that a script
// defined with defun, by name and without regard to case.
#pragma once

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/host/adslisp.h"
#include "platform/lisp/value.h"

namespace qv::lisp {

class Interpreter {
public:
    Interpreter();
    ~Interpreter();
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    // Runs the forms of a script in order. On the first error it prints
    // "; error: <message> in <form>" on the command line and stops. True when the script ran to
    // its end. source names the script in messages about unreadable text.
    bool run(const std::string& text, const std::string& source = "");
    // Reads and runs a file; false (with a message) when it cannot be read.
    bool runFile(const std::string& path);

    // Evaluates every form of a text and returns the value of the last. Throws Error whose
    // message names the failing form; nothing is printed.
    Value evaluate(const std::string& text);
    Value eval(const Value& form);
    // Calls a function value (built-in, user function, lambda list or external function).
    Value apply(const Value& function, const std::vector<Value>& args);

    // acedInvoke: the call list holds the function's name (RTSTR) and its arguments.
    int invoke(const resbuf* call, resbuf** result);

    // How many call-backs failed while no script was running (reactors, the module's start).
    int callbackFailures() const { return callbackFailures_; }

    // A bound on the calls one run may evaluate (0, the default: none). A run that reaches it
    // fails with "evaluation limit reached"; the fuzz targets set it so that a loop of a hostile
    // script ends.
    void setEvaluationLimit(std::size_t calls) { evaluationLimit_ = calls; }

    Value global(const std::string& name) const;
    void setGlobal(const std::string& name, Value value);

private:
    struct Binding;
    Value evalSymbol(const Value& symbol) const;
    Value evalCall(const Value& form);
    Value special(const Object* head, const Value& form, bool& handled);
    Value progn(const Value& body);
    void countEvaluation(const Value& form);
    Value callLambda(const Lambda& fn, const std::vector<Value>& args);
    Value callExternal(const std::string& name, const std::vector<Value>& args);
    Value makeLambda(const std::string& name, const Value& rest) const;
    void set(const Value& symbol, Value value);
    void installBuiltins();
    // The symbol of a name called back through invoke, from the last few names called back.
    const Value& invokedSymbol(const char* name);

    std::unordered_map<const Object*, Value> globals_;  // entries are never erased
    // The values that the bindings of the calls in progress hide, with the slots they came from.
    std::vector<std::pair<Value*, Value>> hidden_;
    int depth_ = 0;
    std::size_t evaluationLimit_ = 0;
    std::size_t evaluations_ = 0;
    int externalDepth_ = 0;
    // An error of a call-back made while an external function runs: raised in the script once
    // the external function returns.
    std::string pendingCallbackError_;
    int callbackFailures_ = 0;
    InvokeHandler previousHandler_;
    std::array<std::pair<std::string, Value>, 4> invoked_;
    std::size_t nextInvoked_ = 0;
};

}  // namespace qv::lisp
