// Functions of the host program that LISP scripts call (qv:input, qv:setvar, and those other parts
// of the host add: saving, exporting, plotting ...). Register one from any source file, at start-up
// or with a static registrar:
//
//   static qv::lisp::HostFunctionRegistrar saveFn("qv:save", [](const qv::lisp::Args& args) {
//       args.expectCount(0, 1);
//       std::string path = args.size() ? args.string(0) : "";
//       ...
//       return qv::lisp::truth();   // or nullptr for nil
//   });
//
// A host function fails by throwing qv::lisp::Error (the Args accessors do so for missing or
// mistyped arguments); the script then stops with "; error: <message> in <form>".
// Names are compared without regard to case. A function defined in the script with the same name
// hides the host function.
#pragma once

#include <string>
#include <vector>

#include "platform/lisp/value.h"

namespace qv::lisp {

// The evaluated arguments of a call, with checked accessors whose errors all read alike.
class Args {
public:
    // The name and the values stay the caller's and must outlive the Args (a call in progress):
    // nothing is copied for a call.
    Args(const std::string& function, const std::vector<Value>& values)
        : function_(&function), values_(&values) {}
    Args(const std::string& function, std::vector<Value>&& values) = delete;
    Args(std::string&& function, const std::vector<Value>& values) = delete;

    const std::string& function() const { return *function_; }
    std::size_t size() const { return values_->size(); }
    bool empty() const { return values_->empty(); }
    const Value& operator[](std::size_t i) const { return values_->at(i); }
    const std::vector<Value>& values() const { return *values_; }

    // "too few arguments" / "too many arguments" unless min <= size() <= max.
    void expectCount(std::size_t min, std::size_t max) const;
    void expectCount(std::size_t exactly) const { expectCount(exactly, exactly); }

    // Typed access; a wrong type fails with "bad argument type: <test>: <value>".
    std::int32_t integer(std::size_t i) const;  // Int only
    double number(std::size_t i) const;         // Int or Real, finite
    const std::string& string(std::size_t i) const;
    // A symbol's upper-case name or a string's text (for keyword-like arguments: 'point or "point").
    std::string name(std::size_t i) const;
    const Value& list(std::size_t i) const;  // nil or a cons

    [[noreturn]] void badType(const char* test, std::size_t i) const;

private:
    void need(std::size_t i) const;
    const std::string* function_;
    const std::vector<Value>* values_;
};

void registerHostFunction(const std::string& name, NativeFunction function);
// The registered function of a name (any case); nullptr when there is none.
const NativeFunction* findHostFunction(const std::string& name);
// Every registered name, as registered, sorted.
std::vector<std::string> hostFunctionNames();

struct HostFunctionRegistrar {
    HostFunctionRegistrar(const std::string& name, NativeFunction function) {
        registerHostFunction(name, std::move(function));
    }
};

}  // namespace qv::lisp
