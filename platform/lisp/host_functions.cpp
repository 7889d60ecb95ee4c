/*
 * Checks the arguments of host function calls and keeps the table those functions are found in.
 * The typed accessors test that an argument exists before they look at its kind, and throw Error
 * on a mismatch, so a host function goes on only with a value of the type it asked for.
 * Registration and lookup share one map keyed by the upper-cased name.
 */
#include "platform/lisp/host_functions.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace qv::lisp {

namespace {
struct Entry {
    std::string name;
    NativeFunction function;
};
// Built on first use, so static registrars in other source files can add entries whatever the
// order of static initialization.
std::map<std::string, Entry>& registry() {
    static std::map<std::string, Entry> r;
    return r;
}
}  // namespace

void Args::expectCount(std::size_t min, std::size_t max) const {
    if (values_->size() < min) throw Error("too few arguments");
    if (values_->size() > max) throw Error("too many arguments");
}

void Args::need(std::size_t i) const {
    if (i >= values_->size()) throw Error("too few arguments");
}

void Args::badType(const char* test, std::size_t i) const {
    // An index past the end is shown as nil instead of being read.
    std::string shown = i < values_->size() ? prin1Text((*values_)[i]) : "nil";
    throw Error(std::string("bad argument type: ") + test + ": " + shown);
}

std::int32_t Args::integer(std::size_t i) const {
    need(i);
    if (!is((*values_)[i], Kind::Int)) badType("fixnump", i);
    return (*values_)[i]->integer;
}

double Args::number(std::size_t i) const {
    need(i);
    if (!isNumber((*values_)[i])) badType("numberp", i);
    const double value = numberOf((*values_)[i]);
    // A coordinate, distance or scale the host would keep; an overflowed one is no number of it.
    if (!std::isfinite(value))
        throw Error("bad argument value: not a finite number: " + prin1Text((*values_)[i]));
    return value;
}

const std::string& Args::string(std::size_t i) const {
    need(i);
    if (!is((*values_)[i], Kind::String)) badType("stringp", i);
    return (*values_)[i]->text;
}

std::string Args::name(std::size_t i) const {
    need(i);
    if (is((*values_)[i], Kind::Symbol)) return symbolKey((*values_)[i]);
    if (is((*values_)[i], Kind::String)) return upperCase((*values_)[i]->text);
    badType("symbolp", i);
}

const Value& Args::list(std::size_t i) const {
    need(i);
    if (!isList((*values_)[i])) badType("listp", i);
    return (*values_)[i];
}

void registerHostFunction(const std::string& name, NativeFunction function) {
    // A second registration under the same name, in any case, replaces the first.
    registry()[upperCase(name)] = Entry{name, std::move(function)};
}

const NativeFunction* findHostFunction(const std::string& name) {
    auto it = registry().find(upperCase(name));
    // Points into the map: adding other names leaves it valid, registering this name again changes
    // the function behind it.
    return it == registry().end() ? nullptr : &it->second.function;
}

std::vector<std::string> hostFunctionNames() {
    std::vector<std::string> names;
    for (const auto& [key, entry] : registry()) names.push_back(entry.name);
    // The map is ordered by upper-cased key, the result by the names as registered: "a", "B"
    // becomes "B", "a".
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace qv::lisp
