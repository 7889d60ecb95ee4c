/*
 * Builds, prints, takes apart and frees LISP values. A value is filled in right after it is
 * allocated and is handed out as a pointer to const, so callers can share it. Symbols come from
 * one table that keeps them for good, and selection sets share an owner found by set number, whose
 * end frees the set in the host. The text functions run one printer and differ only in the style
 * they pass. Printing and freeing both loop along a list's cdr chain, so the length of a list
 * costs no stack.
 */
#include "platform/lisp/value.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <unordered_map>

#include "platform/host/selection.h"

namespace qv::lisp {

namespace {
std::string lower(const std::string& s) {
    std::string out = s;
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::shared_ptr<Object> make(Kind kind) {
    auto o = std::make_shared<Object>();
    o->kind = kind;
    return o;
}

std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: out += c;
        }
    }
    return out + "\"";
}

enum class Style { Princ, Prin1, Form };

// Lists nested deeper than this print as "(...)": printing never exhausts the stack.
constexpr int kMaxPrintDepth = 1000;

// Recurses into each car but loops along the cdr chain, so depth counts nesting and not length: a
// flat list of 5000 items prints in full. The style affects only strings, symbols and quote forms.
void print(std::string& out, const Value& v, Style style, int depth = 0) {
    if (!v) {
        out += "nil";
        return;
    }
    switch (v->kind) {
        case Kind::Int: out += std::to_string(v->integer); break;
        case Kind::Real: out += realText(v->real); break;
        case Kind::String: out += style == Style::Princ ? v->text : quoted(v->text); break;
        case Kind::Symbol: out += style == Style::Form ? lower(v->text) : upperCase(v->text); break;
        case Kind::Subr: out += "#<SUBR " + upperCase(v->text) + ">"; break;
        case Kind::Usubr: out += "#<USUBR " + upperCase(v->text) + ">"; break;
        case Kind::External: out += "#<EXRXSUBR " + upperCase(v->text) + ">"; break;
        case Kind::Ename: {
            char buffer[48];
            std::snprintf(buffer, sizeof buffer, "<Entity name: %lx>", v->ename[0]);
            out += buffer;
            break;
        }
        case Kind::PickSet: {
            char buffer[48];
            std::snprintf(buffer, sizeof buffer, "<Selection set: %lx>", v->ename[0]);
            out += buffer;
            break;
        }
        case Kind::Cons: {
            // Before the quote form too: a quote nests as deep as a list does.
            if (depth >= kMaxPrintDepth) {
                out += "(...)";
                break;
            }
            // The short form needs exactly one operand: (quote x) prints as 'x, while (quote x y)
            // and (quote . x) print in full.
            if (style == Style::Form && isSymbolNamed(v->car, "quote") && isCons(v->cdr) &&
                !v->cdr->cdr) {
                out += '\'';
                print(out, v->cdr->car, style, depth + 1);
                break;
            }
            out += '(';
            Value p = v;
            bool first = true;
            while (isCons(p)) {
                if (!first) out += ' ';
                first = false;
                print(out, p->car, style, depth + 1);
                p = p->cdr;
            }
            if (p) {
                out += " . ";
                print(out, p, style, depth + 1);
            }
            out += ')';
            break;
        }
    }
}
}  // namespace

std::string upperCase(const std::string& text) {
    std::string out = text;
    for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Uses a work list in place of the recursion that the members would cause, one destructor inside
// another for each cell. For (1 2 3) the first cell's car and cdr go on it, then each cell popped
// gives up its own links before it dies.
Object::~Object() {
    std::vector<std::shared_ptr<const Object>> pending;
    if (car) pending.push_back(std::move(car));
    if (cdr) pending.push_back(std::move(cdr));
    while (!pending.empty()) {
        auto v = std::move(pending.back());
        pending.pop_back();
        // A cell with another holder only loses this reference, since that holder still needs its
        // links. The const_cast is allowed because make allocates a non-const Object.
        if (v.use_count() == 1 && v->kind == Kind::Cons) {
            // Sole owner: take the cell's links before it goes, so its destructor has none.
            auto& cell = const_cast<Object&>(*v);
            if (cell.car) pending.push_back(std::move(cell.car));
            if (cell.cdr) pending.push_back(std::move(cell.cdr));
        }
    }
}

Value makeInt(std::int32_t value) {
    auto o = make(Kind::Int);
    o->integer = value;
    return o;
}

Value makeReal(double value) {
    auto o = make(Kind::Real);
    o->real = value;
    return o;
}

Value makeString(std::string text) {
    auto o = make(Kind::String);
    o->text = std::move(text);
    return o;
}

Value makeEname(const long name[2]) {
    auto o = make(Kind::Ename);
    o->ename = {name[0], name[1]};
    return o;
}

namespace {
// The selection sets LISP owns, by set number: each frees its set when the last value holding it
// goes.
struct SetOwner;
// Holds weak pointers, so the table finds an owner without keeping its set alive.
std::unordered_map<long, std::weak_ptr<SetOwner>>& ownedSets() {
    static std::unordered_map<long, std::weak_ptr<SetOwner>> sets;
    return sets;
}
struct SetOwner {
    ads_name name;
    ~SetOwner() {
        ownedSets().erase(name[0]);
        acedSSFree(name);
    }
};
}  // namespace

// Looks for a living owner under the set number first, so adopting the same set twice gives both
// values one owner and a single acedSSFree. An expired entry locks to null and counts as not
// owned. With neither an owner nor adopt the holder stays empty, and dropping the value leaves the
// set alone.
Value makePickSet(const long name[2], bool adopt) {
    auto o = make(Kind::PickSet);
    o->ename = {name[0], name[1]};
    auto& owned = ownedSets();
    auto it = owned.find(name[0]);
    std::shared_ptr<SetOwner> owner = it == owned.end() ? nullptr : it->second.lock();
    if (!owner && adopt) {
        owner = std::make_shared<SetOwner>();
        owner->name[0] = name[0];
        owner->name[1] = name[1];
        owned[name[0]] = owner;
    }
    o->holder = std::move(owner);
    return o;
}

namespace {
// Symbol names fold ASCII letters only (as the "C" locale's toupper does), inline.
char upperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The symbol table's keys are folded; a name is looked up as it is given, folded while it is
// hashed and compared (no upper-case copy per look-up).
struct FoldedHash {
    using is_transparent = void;
    // Folds each character before mixing it in, so "point" and "POINT" get one hash; FoldedEqual
    // must fold in the same way or look-ups would miss.
    std::size_t operator()(std::string_view name) const {
        std::size_t h = 14695981039346656037ull;
        for (char c : name) h = (h ^ static_cast<unsigned char>(upperChar(c))) * 1099511628211ull;
        return h;
    }
};
struct FoldedEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (upperChar(a[i]) != upperChar(b[i])) return false;
        return true;
    }
};
}  // namespace

// The table keeps a reference to each symbol, so one name gives one pointer for the whole run. The
// text keeps the spelling of the first call: after symbol("Foo"), symbol("FOO") returns the object
// whose text is "Foo".
Value symbol(std::string_view name) {
    static std::unordered_map<std::string, Value, FoldedHash, FoldedEqual> table;
    auto it = table.find(name);
    if (it != table.end()) return it->second;
    auto o = make(Kind::Symbol);
    o->text = name;
    std::string key(name);
    for (char& c : key) c = upperChar(c);
    table.emplace(std::move(key), o);
    return o;
}

Value truth() {
    static const Value t = symbol("T");
    return t;
}

Value cons(Value car, Value cdr) {
    auto o = make(Kind::Cons);
    o->car = std::move(car);
    o->cdr = std::move(cdr);
    return o;
}

// Builds from the last item back, as each cell needs its finished cdr; no items give nil.
Value list(const std::vector<Value>& items) {
    Value out;
    for (auto it = items.rbegin(); it != items.rend(); ++it) out = cons(*it, out);
    return out;
}

Value list(std::initializer_list<Value> items) { return list(std::vector<Value>(items)); }

bool isSymbolNamed(const Value& v, const char* name) {
    return is(v, Kind::Symbol) && upperCase(v->text) == upperCase(name);
}

std::string symbolKey(const Value& v) { return is(v, Kind::Symbol) ? upperCase(v->text) : ""; }

// A value that is not a number, nil included, gives 0.0, so check isNumber first where that
// matters.
double numberOf(const Value& v) {
    if (is(v, Kind::Int)) return v->integer;
    if (is(v, Kind::Real)) return v->real;
    return 0.0;
}

// An atom gives no items and comes back whole as the tail, which is why the one-argument form
// rejects it as a bad list; nil gives no items and a nil tail.
std::vector<Value> items(const Value& list, Value& tail) {
    std::vector<Value> out;
    Value p = list;
    while (isCons(p)) {
        out.push_back(p->car);
        p = p->cdr;
    }
    tail = p;
    return out;
}

std::vector<Value> items(const Value& list) {
    Value tail;
    auto out = items(list, tail);
    if (tail) throw Error("bad list: " + prin1Text(list));
    return out;
}

std::string princText(const Value& v) {
    std::string out;
    print(out, v, Style::Princ);
    return out;
}

std::string prin1Text(const Value& v) {
    std::string out;
    print(out, v, Style::Prin1);
    return out;
}

std::string formText(const Value& v) {
    std::string out;
    print(out, v, Style::Form);
    return out;
}

// NaN and the infinities are dealt with first, as they have no digits to format. The point is
// added to the mantissa, ahead of the exponent: 2 becomes "2.0" and 1000000, formatted as "1e+06",
// becomes "1.0e+06".
std::string realText(double value) {
    if (std::isnan(value)) return "1.#QNAN";
    if (std::isinf(value)) return value > 0 ? "1.#INF" : "-1.#INF";
    char buffer[64];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    std::string s(buffer, end.ptr);
    auto e = s.find('e');
    std::string mantissa = e == std::string::npos ? s : s.substr(0, e);
    if (mantissa.find('.') == std::string::npos) mantissa += ".0";
    return e == std::string::npos ? mantissa : mantissa + s.substr(e);
}

}  // namespace qv::lisp
