// Values of the small LISP that qvhost runs: integers (32-bit, as in the host's LISP), reals,
// strings, symbols, conses, functions, entity names and selection sets. nil is the empty Value (a
// null pointer); T is the symbol T. Lists are never changed in place once built, so sharing tails
// is safe.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qv::lisp {

enum class Kind { Int, Real, String, Symbol, Cons, Subr, Usubr, Ename, External, PickSet };

struct Object;
using Value = std::shared_ptr<const Object>;

class Args;
// A built-in or host function: takes its evaluated arguments, returns its value (nullptr = nil).
// It fails by throwing Error.
using NativeFunction = std::function<Value(const Args& args)>;

// A function defined in LISP (defun or lambda).
struct Lambda {
    std::string name;                 // empty for a lambda
    std::vector<Value> parameters;    // symbols
    std::vector<Value> locals;        // symbols after "/" in the parameter list
    Value body;                       // list of forms
};

struct Object {
    Kind kind;
    std::int32_t integer = 0;
    double real = 0.0;
    std::string text;   // a string's text; a symbol's name as first read; a function's name
    Value car, cdr;     // a cons
    std::array<long, 2> ename{};     // an entity name or a selection set's name
    std::shared_ptr<const void> holder;  // a selection set LISP owns: freed with its last value
    NativeFunction native;           // Subr
    std::shared_ptr<Lambda> lambda;  // Usubr

    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    // Releases long lists without recursing once per cell.
    ~Object();
};

// A failure of a script: the evaluator prints "; error: <message> in <form>" and stops the script.
struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

Value makeInt(std::int32_t value);
Value makeReal(double value);
Value makeString(std::string text);
Value makeEname(const long name[2]);
// A selection set. As in the host's LISP, a set that LISP made (ssget, ssadd) or that an external
// function returned belongs to LISP: adopt makes it so, and the set is freed when the last value
// of it goes. Without adopt the value shares the ownership when LISP already owns the set, else
// it leaves the set to whoever made it (a set the module hands to a call-back).
Value makePickSet(const long name[2], bool adopt);
// The one symbol of a name, compared without regard to case. Symbols are never freed.
Value symbol(std::string_view name);
Value truth();  // T
Value cons(Value car, Value cdr);
Value list(const std::vector<Value>& items);
Value list(std::initializer_list<Value> items);

inline bool isNil(const Value& v) { return v == nullptr; }
inline bool is(const Value& v, Kind kind) { return v && v->kind == kind; }
inline bool isNumber(const Value& v) { return is(v, Kind::Int) || is(v, Kind::Real); }
inline bool isCons(const Value& v) { return is(v, Kind::Cons); }
// nil or a cons.
inline bool isList(const Value& v) { return !v || v->kind == Kind::Cons; }
bool isSymbolNamed(const Value& v, const char* name);
// A symbol's name in upper case (its identity), e.g. "POINT".
std::string symbolKey(const Value& v);
double numberOf(const Value& v);  // Int or Real

// The items of a proper list; Error "bad list" on a dotted list.
std::vector<Value> items(const Value& list);
// The items of a list in the form (a b . c): the tail after the last cons (nil for a proper list).
std::vector<Value> items(const Value& list, Value& tail);

// Printed forms: princ (strings raw) and prin1 (strings quoted with escapes, symbols upper case).
std::string princText(const Value& v);
std::string prin1Text(const Value& v);
// A form for error messages: symbols in lower case, quoted forms as 'x.
std::string formText(const Value& v);
// Names compare without regard to case: this is the one folding they all use.
std::string upperCase(const std::string& text);

// A real as the host's LISP prints it: six significant digits, always with a decimal point.
std::string realText(double value);

}  // namespace qv::lisp
