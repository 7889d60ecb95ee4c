// The built-in functions of the evaluator.
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <numeric>

#include "platform/host/cmdline.h"
#include "platform/host/docman.h"
#include "platform/lisp/evaluator.h"
#include "platform/lisp/host_functions.h"
#include "platform/lisp/reader.h"

namespace qv::lisp {

namespace {

// Integers wrap at 32 bits, as in the host's LISP.
std::int32_t wrap(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

[[noreturn]] void divideByZero() { throw Error("divide by zero"); }

// One step of + - * / on two numbers; integers stay integers, a real makes the result real.
Value arith(char op, const Value& a, const Value& b) {
    if (is(a, Kind::Int) && is(b, Kind::Int)) {
        // 64 bits hold the exact sum, difference or product of two 32-bit integers, so only wrap
        // cuts it: 2147483647 + 1 becomes -2147483648.
        std::int64_t x = a->integer, y = b->integer;
        switch (op) {
            case '+': return makeInt(wrap(x + y));
            case '-': return makeInt(wrap(x - y));
            case '*': return makeInt(wrap(x * y));
            default:
                if (y == 0) divideByZero();
                // Integer division drops the fraction towards zero: 7 / 2 is 3 and -7 / 2 is -3.
                // The wide operands also keep -2147483648 / -1 defined; it wraps back to
                // -2147483648.
                return makeInt(wrap(x / y));
        }
    }
    double x = numberOf(a), y = numberOf(b);
    switch (op) {
        case '+': return makeReal(x + y);
        case '-': return makeReal(x - y);
        case '*': return makeReal(x * y);
        default:
            if (y == 0.0) divideByZero();
            return makeReal(x / y);
    }
}

Value arithmetic(char op, const Args& args) {
    // All types are checked before any step runs, so a wrong type late in the list is reported
    // ahead of an earlier division by zero.
    for (std::size_t i = 0; i < args.size(); ++i) args.number(i);
    if (args.empty()) return makeInt(0);
    if (args.size() == 1 && op == '-') return arith('-', makeInt(0), args[0]);
    Value acc = args[0];
    // Folds from the left, and each step picks integer or real anew: (/ 7 2 2.0) is 3 after the
    // first step and 1.5 after the second.
    for (std::size_t i = 1; i < args.size(); ++i) acc = arith(op, acc, args[i]);
    return acc;
}

Value boolean(bool b) { return b ? truth() : nullptr; }

// -1, 0, 1 for two numbers or two strings; Error naming the argument that does not fit.
int compare(const Args& args, std::size_t i, std::size_t j) {
    const Value& a = args[i];
    const Value& b = args[j];
    if (is(a, Kind::String) && is(b, Kind::String)) {
        int c = std::strcmp(a->text.c_str(), b->text.c_str());
        // strcmp promises only a sign, so its result is reduced to -1, 0 or 1.
        return (c > 0) - (c < 0);
    }
    if (isNumber(a) && isNumber(b)) {
        if (is(a, Kind::Int) && is(b, Kind::Int)) return (a->integer > b->integer) - (a->integer < b->integer);
        double x = numberOf(a), y = numberOf(b);
        return (x > y) - (x < y);
    }
    // Only a pair that does not fit gets here. The first argument is blamed when it is neither
    // number nor string; otherwise the second is, against the type that the first one sets.
    if (!isNumber(a) && !is(a, Kind::String)) args.badType("numberp", i);
    args.badType(is(a, Kind::String) ? "stringp" : "numberp", j);
}

// Two numbers or two strings: values that = and /= compare (anything else is simply unequal).
bool comparable(const Value& a, const Value& b) {
    return (isNumber(a) && isNumber(b)) || (is(a, Kind::String) && is(b, Kind::String));
}

bool sameValue(const Value& a, const Value& b) {
    // Identity settles symbols and two nils, which are both null. Two separate strings with the
    // same text are not the same value here; equalValues is what compares text.
    if (a == b) return true;
    if (isNumber(a) && isNumber(b)) {
        if (is(a, Kind::Int) && is(b, Kind::Int)) return a->integer == b->integer;
        return numberOf(a) == numberOf(b);
    }
    return false;
}

bool equalValues(const Value& a, const Value& b, double fuzz, int depth = 0) {
    if (sameValue(a, b)) return true;
    if (!a || !b) return false;
    // Comes before the test of kinds so that an integer can match a real: with a fuzz of 0.1, 1
    // and 1.05 are equal.
    if (isNumber(a) && isNumber(b)) return std::fabs(numberOf(a) - numberOf(b)) <= fuzz;
    if (a->kind != b->kind) return false;
    switch (a->kind) {
        case Kind::String: return a->text == b->text;
        case Kind::Ename:
        case Kind::PickSet: return a->ename == b->ename;
        case Kind::Cons: {
            if (depth > 1000) throw Error("lists nested too deeply to compare");
            Value x = a, y = b;
            // Follows the cdr links in a loop and recurses for the elements, so depth grows with
            // nesting and not with length. A long flat list does not reach the limit.
            while (isCons(x) && isCons(y)) {
                if (!equalValues(x->car, y->car, fuzz, depth + 1)) return false;
                x = x->cdr;
                y = y->cdr;
            }
            // If one list still has cells, the lengths differ. Otherwise both tails are compared:
            // nil with nil for proper lists, or the last atoms of dotted ones.
            return isCons(x) || isCons(y) ? false : equalValues(x, y, fuzz, depth + 1);
        }
        default: return false;
    }
}

void write(const std::string& text) { qv::cmdline::write(text); }

// --- rtos: numbers as text, whatever the locale -------------------------------------------------

std::string fixed(double v, int precision) {
    // The largest double has 309 digits before the point, so with a sign, the point and up to 8
    // decimals the text fits.
    char buffer[400];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, precision);
    if (r.ec != std::errc()) return realText(v);
    std::string s(buffer, r.ptr);
    // Rounding causes this too: -0.004 at precision 2 is first written as -0.00.
    if (s.find_first_not_of("-0.") == std::string::npos && s[0] == '-') s.erase(0, 1);  // no "-0.00"
    return s;
}

// Joins a whole part and a remainder in lowest terms: 1 with 4/16 gives "1 1/4", 0 with 4/16 gives
// "1/4", and a zero numerator leaves just the whole number.
std::string fraction(long long whole, long long numerator, long long denominator) {
    long long g = std::gcd(numerator, denominator);
    if (numerator == 0) return std::to_string(whole);
    std::string f = std::to_string(numerator / g) + "/" + std::to_string(denominator / g);
    return whole == 0 ? f : std::to_string(whole) + " " + f;
}

int sysVarInt(const char* name, int fallback) {
    resbuf rb{};
    // Only a text answer is used, and it is parsed below; a failed call or another type gives the
    // fallback.
    if (acedGetVar(name, &rb) != RTNORM || rb.restype != RTSTR) return fallback;
    int value = fallback;
    const char* text = rb.resval.rstring;
    // from_chars leaves value alone when it finds no number, so the fallback survives unreadable
    // text.
    std::from_chars(text, text + std::strlen(text), value);
    // The string is this function's to free, and only after the parse, since text points into it.
    std::free(rb.resval.rstring);
    return value;
}

std::string rtos(double v, int mode, int precision) {
    // Infinities and NaN must leave here, because the modes below convert to 64-bit integers,
    // which is undefined for them.
    if (!std::isfinite(v)) return realText(v);
    std::string sign = v < 0 ? "-" : "";
    double a = std::fabs(v);
    // Feet and fractions count in 64-bit integers.
    if (mode >= 3 && mode <= 5 && a > 1e12) throw Error("bad argument value: " + realText(v));
    switch (mode) {
        case 1: {
            char buffer[64];
            auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific,
                                   precision);
            std::string s(buffer, r.ptr);
            // to_chars writes a small e in the exponent.
            for (auto& c : s) c = c == 'e' ? 'E' : c;
            return s;
        }
        case 2: return fixed(v, precision);
        case 3: {  // feet and decimal inches
            double scale = std::pow(10.0, precision);
            // Rounds the whole length before it is split, so that inches never show as 12: 11.999
            // at precision 2 is 1200 hundredths, which gives 1'-0.00" and not 0'-12.00".
            double tenths = std::round(a * scale);
            long long feet = static_cast<long long>(std::floor(tenths / (12.0 * scale)));
            double inches = (tenths - static_cast<double>(feet) * 12.0 * scale) / scale;
            return sign + std::to_string(feet) + "'-" + fixed(inches, precision) + "\"";
        }
        case 4:
        case 5: {  // feet and fractional inches; fractional
            // The precision is a power of two here: 4 means sixteenths. At the highest precision,
            // 8, the limit of 1e12 above keeps the total near 2.56e14, well inside 64 bits.
            long long denominator = 1LL << precision;
            // Counts in the smallest fraction first, so rounding carries into the whole part: 1.99
            // in sixteenths is 31.84, rounds to 32 and prints as 2.
            long long total = std::llround(a * static_cast<double>(denominator));
            if (mode == 5) {
                std::string text = fraction(total / denominator, total % denominator, denominator);
                // A negative value that rounds to nothing loses its sign.
                return (total == 0 ? "" : sign) + text;
            }
            long long perFoot = 12 * denominator;
            // With v 30.5 and precision 4, total is 488 and perFoot 192, so feet is 2 and rest
            // 104. That is 6 whole inches and 8 sixteenths: 2'-6 1/2".
            long long feet = total / perFoot, rest = total % perFoot;
            return (total == 0 ? "" : sign) + std::to_string(feet) + "'-" +
                   fraction(rest / denominator, rest % denominator, denominator) + "\"";
        }
        default: throw Error("bad argument value: mode " + std::to_string(mode));
    }
}

}  // namespace

// Binds each native function to its name in the interpreter's globals. Functions that evaluate
// code or look up symbols capture this, so they must not be called once the interpreter is gone.
void Interpreter::installBuiltins() {
    auto def = [this](const char* name, NativeFunction fn) {
        auto subr = std::make_shared<Object>();
        subr->kind = Kind::Subr;
        subr->text = name;
        subr->native = std::move(fn);
        // The key is the address of the symbol object, so a lookup works only if symbol() gives
        // the same object for the same name. A second def of a name replaces the first.
        globals_[symbol(name).get()] = std::move(subr);
    };

    // --- output
    def("princ", [](const Args& a) {
        a.expectCount(0, 1);
        if (a.empty()) return Value();
        write(princText(a[0]));
        return a[0];
    });
    def("prin1", [](const Args& a) {
        a.expectCount(0, 1);
        if (a.empty()) return Value();
        write(prin1Text(a[0]));
        return a[0];
    });
    def("print", [](const Args& a) {
        a.expectCount(0, 1);
        if (a.empty()) return Value();
        write("\n" + prin1Text(a[0]) + " ");
        return a[0];
    });
    def("terpri", [](const Args& a) {
        a.expectCount(0);
        write("\n");
        return Value();
    });

    // --- numbers
    def("+", [](const Args& a) { return arithmetic('+', a); });
    def("-", [](const Args& a) { return arithmetic('-', a); });
    def("*", [](const Args& a) { return arithmetic('*', a); });
    def("/", [](const Args& a) { return arithmetic('/', a); });
    def("1+", [](const Args& a) {
        a.expectCount(1);
        // Called for its type check alone; arith expects numbers.
        a.number(0);
        return arith('+', a[0], makeInt(1));
    });
    def("1-", [](const Args& a) {
        a.expectCount(1);
        a.number(0);
        return arith('-', a[0], makeInt(1));
    });
    def("abs", [](const Args& a) {
        a.expectCount(1);
        a.number(0);
        // The absolute value is taken in 64 bits, where 2147483648 exists; wrap then turns it back
        // into -2147483648.
        if (is(a[0], Kind::Int)) return makeInt(wrap(std::llabs(a[0]->integer)));
        return makeReal(std::fabs(a[0]->real));
    });
    // Builds min and max from one body. One real among the arguments makes the result real, even
    // if an integer wins: (max 1 2.0 3) is 3.0. On a tie the earlier argument stays.
    auto extreme = [](bool wantMax) {
        return [wantMax](const Args& a) {
            if (a.empty()) return makeInt(0);
            bool anyReal = false;
            std::size_t best = 0;
            for (std::size_t i = 0; i < a.size(); ++i) {
                // The check has to come before numberOf reads the argument. In the first round the
                // argument is compared with itself and best stays 0.
                a.number(i);
                anyReal = anyReal || is(a[i], Kind::Real);
                if (wantMax ? numberOf(a[i]) > numberOf(a[best]) : numberOf(a[i]) < numberOf(a[best])) best = i;
            }
            return anyReal ? makeReal(numberOf(a[best])) : a[best];
        };
    };
    def("min", extreme(false));
    def("max", extreme(true));
    def("rem", [](const Args& a) {
        a.expectCount(1, SIZE_MAX);
        // The comma runs the type check before the first argument is taken.
        Value acc = (a.number(0), a[0]);
        // Folds from the left: (rem 17 10 4) is 7 and then 3. The sign follows the dividend, so
        // (rem -7 3) is -1.
        for (std::size_t i = 1; i < a.size(); ++i) {
            a.number(i);
            if (is(acc, Kind::Int) && is(a[i], Kind::Int)) {
                if (a[i]->integer == 0) divideByZero();
                acc = makeInt(wrap(static_cast<std::int64_t>(acc->integer) % a[i]->integer));
            } else {
                if (numberOf(a[i]) == 0.0) divideByZero();
                acc = makeReal(std::fmod(numberOf(acc), numberOf(a[i])));
            }
        }
        return acc;
    });
    def("fix", [](const Args& a) {
        a.expectCount(1);
        double v = a.number(0);
        if (is(a[0], Kind::Int)) return a[0];
        double t = std::trunc(v);
        // The cast below is undefined outside the 32-bit range. The test is written as a negation
        // so that NaN, for which both comparisons are false, is refused as well.
        if (!(t >= INT32_MIN && t <= INT32_MAX)) throw Error("bad argument value: " + realText(v));
        return makeInt(static_cast<std::int32_t>(t));
    });
    def("float", [](const Args& a) {
        a.expectCount(1);
        return makeReal(a.number(0));
    });

    // --- comparisons
    auto chain = [](auto test) {
        return [test](const Args& a) {
            a.expectCount(1, SIZE_MAX);
            for (std::size_t i = 0; i + 1 < a.size(); ++i) {
                // Stops at the first pair that fails, so arguments after it are not checked for
                // type.
                if (!test(compare(a, i, i + 1))) return Value();
            }
            // A single argument has no pair, so it is compared with itself just to raise the type
            // error.
            if (a.size() == 1) compare(a, 0, 0);
            return truth();
        };
    };
    def("=", [](const Args& a) {
        a.expectCount(1, SIZE_MAX);
        for (std::size_t i = 0; i + 1 < a.size(); ++i) {
            // comparable comes first because compare throws on a mixed pair; here such a pair is
            // unequal, and (= 1 "a") is nil.
            if (!comparable(a[i], a[i + 1]) || compare(a, i, i + 1) != 0) return Value();
        }
        return truth();
    });
    def("/=", [](const Args& a) {
        a.expectCount(1, SIZE_MAX);
        // Looks at neighbours only, so (/= 1 2 1) is true although the first and last are equal.
        for (std::size_t i = 0; i + 1 < a.size(); ++i) {
            if (comparable(a[i], a[i + 1]) && compare(a, i, i + 1) == 0) return Value();
        }
        return truth();
    });
    def("<", chain([](int c) { return c < 0; }));
    def(">", chain([](int c) { return c > 0; }));
    def("<=", chain([](int c) { return c <= 0; }));
    def(">=", chain([](int c) { return c >= 0; }));

    // --- predicates
    def("not", [](const Args& a) {
        a.expectCount(1);
        return boolean(!a[0]);
    });
    def("null", [](const Args& a) {
        a.expectCount(1);
        return boolean(!a[0]);
    });
    def("listp", [](const Args& a) {
        a.expectCount(1);
        return boolean(isList(a[0]));
    });
    def("numberp", [](const Args& a) {
        a.expectCount(1);
        return boolean(isNumber(a[0]));
    });
    def("atom", [](const Args& a) {
        a.expectCount(1);
        return boolean(!isCons(a[0]));
    });
    def("eq", [](const Args& a) {
        a.expectCount(2);
        // sameValue takes 1 and 1.0 as the same; the test of kinds makes eq tell them apart.
        return boolean(sameValue(a[0], a[1]) && (!isNumber(a[0]) || a[0]->kind == a[1]->kind));
    });
    def("equal", [](const Args& a) {
        a.expectCount(2, 3);
        // A negative fuzz would match nothing, so its size is used.
        double fuzz = a.size() == 3 ? std::fabs(a.number(2)) : 0.0;
        return boolean(equalValues(a[0], a[1], fuzz));
    });
    def("boundp", [this](const Args& a) {
        a.expectCount(1);
        if (!a[0]) return truth();  // nil is bound to itself
        if (!is(a[0], Kind::Symbol)) a.badType("symbolp", 0);
        // A symbol whose value is nil counts as unbound, since both read as null.
        return boolean(evalSymbol(a[0]) != nullptr);
    });
    def("type", [](const Args& a) {
        a.expectCount(1);
        const Value& v = a[0];
        if (!v) return Value();
        switch (v->kind) {
            case Kind::Int: return symbol("INT");
            case Kind::Real: return symbol("REAL");
            case Kind::String: return symbol("STR");
            case Kind::Symbol: return symbol("SYM");
            case Kind::Cons: return symbol("LIST");
            case Kind::Subr: return symbol("SUBR");
            case Kind::Usubr: return symbol("USUBR");
            case Kind::Ename: return symbol("ENAME");
            case Kind::External: return symbol("EXRXSUBR");
            case Kind::PickSet: return symbol("PICKSET");
        }
        // With no default in the switch, a compiler can warn about a new Kind that lacks a name;
        // such a value would end up here as nil.
        return Value();
    });

    // --- lists
    for (int length = 1; length <= 4; ++length) {
        // Each bit picks one letter, 0 for a and 1 for d, so lengths 1 to 4 give 2 + 4 + 8 + 16 =
        // 30 functions. Length 2 with bits 2 gives a, then d: cadr.
        for (int bits = 0; bits < (1 << length); ++bits) {
            // Letters of c...r name the steps, the last letter first.
            std::string path;
            for (int i = 0; i < length; ++i) path += (bits >> i) & 1 ? 'd' : 'a';
            std::string name = "c" + path + "r";
            // path is captured by value because the function outlives this round of the loop.
            def(name.c_str(), [path](const Args& a) {
                a.expectCount(1);
                Value v = a[0];
                // The letter nearest the final r acts first: cadr of (1 2 3) takes the cdr, (2 3),
                // and then the car, 2.
                for (auto it = path.rbegin(); it != path.rend(); ++it) {
                    if (!isList(v)) throw Error("bad argument type: consp " + prin1Text(v));
                    // Running off the end gives nil, so caddr of (1 2) is nil; any other atom in
                    // the way is an error.
                    if (!v) return Value();
                    v = *it == 'a' ? v->car : v->cdr;
                }
                return v;
            });
        }
    }
    def("cons", [](const Args& a) {
        a.expectCount(2);
        return cons(a[0], a[1]);
    });
    def("list", [](const Args& a) { return list(a.values()); });
    def("append", [](const Args& a) {
        std::vector<Value> all;
        for (std::size_t i = 0; i < a.size(); ++i) {
            a.list(i);
            // The elements are gathered for a new list, so the argument lists keep their own cells
            // and stay unchanged.
            for (const auto& v : items(a[i])) all.push_back(v);
        }
        return list(all);
    });
    def("reverse", [](const Args& a) {
        a.expectCount(1);
        auto v = items(a.list(0));
        return list(std::vector<Value>(v.rbegin(), v.rend()));
    });
    def("length", [](const Args& a) {
        a.expectCount(1);
        return makeInt(static_cast<std::int32_t>(items(a.list(0)).size()));
    });
    def("nth", [](const Args& a) {
        a.expectCount(2);
        std::int32_t n = a.integer(0);
        if (n < 0) throw Error("bad argument value: " + std::to_string(n));
        Value p = a.list(1);
        // Counts from 0 and stops at the end of the list, so an index that is too large gives nil,
        // and a huge one costs no more than the length.
        for (std::int32_t i = 0; i < n && isCons(p); ++i) p = p->cdr;
        return isCons(p) ? p->car : Value();
    });
    def("member", [](const Args& a) {
        a.expectCount(2);
        for (Value p = a.list(1); isCons(p); p = p->cdr) {
            // Returns the rest of the list from the match on: (member 2 '(1 2 3)) is (2 3).
            // Strings match by text, and 2 also matches 2.0.
            if (equalValues(a[0], p->car, 0.0)) return p;
        }
        return Value();
    });
    def("assoc", [](const Args& a) {
        a.expectCount(2);
        for (Value p = a.list(1); isCons(p); p = p->cdr) {
            // Elements that are not pairs are skipped, and the result is the whole pair, key
            // included.
            if (isCons(p->car) && equalValues(a[0], p->car->car, 0.0)) return p->car;
        }
        return Value();
    });
    def("mapcar", [this](const Args& a) {
        a.expectCount(2, SIZE_MAX);
        std::vector<std::vector<Value>> lists;
        // Starts at the maximum and shrinks to the shortest list; the count check above guarantees
        // at least one list to shrink it.
        std::size_t n = SIZE_MAX;
        for (std::size_t i = 1; i < a.size(); ++i) {
            lists.push_back(items(a.list(i)));
            n = std::min(n, lists.back().size());
        }
        std::vector<Value> out;
        for (std::size_t k = 0; k < n; ++k) {
            std::vector<Value> args;
            // Takes the k-th element of each list as one set of arguments: (mapcar '+ '(1 2 3)
            // '(10 20)) gives (11 22).
            for (const auto& l : lists) args.push_back(l[k]);
            out.push_back(apply(a[0], args));
        }
        return list(out);
    });
    def("apply", [this](const Args& a) {
        a.expectCount(2);
        return apply(a[0], items(a.list(1)));
    });

    // --- strings
    def("strcat", [](const Args& a) {
        std::string out;
        for (std::size_t i = 0; i < a.size(); ++i) out += a.string(i);
        return makeString(out);
    });
    def("strlen", [](const Args& a) {
        std::size_t n = 0;
        // Adds up the lengths of all arguments, counted in bytes.
        for (std::size_t i = 0; i < a.size(); ++i) n += a.string(i).size();
        return makeInt(static_cast<std::int32_t>(n));
    });
    def("substr", [](const Args& a) {
        a.expectCount(2, 3);
        const std::string& s = a.string(0);
        std::int32_t start = a.integer(1);
        if (start < 1) throw Error("bad argument value: " + std::to_string(start));
        // Without a count the maximum stands for "to the end", as std::string::substr cuts it to
        // what is left.
        std::int32_t count = a.size() == 3 ? a.integer(2) : INT32_MAX;
        if (count < 0) throw Error("bad argument value: " + std::to_string(count));
        // Positions count from 1. A start past the end gives an empty string here, because
        // std::string::substr would throw for an offset beyond the size.
        if (static_cast<std::size_t>(start) > s.size()) return makeString("");
        return makeString(s.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count)));
    });
    def("itoa", [](const Args& a) {
        a.expectCount(1);
        return makeString(std::to_string(a.integer(0)));
    });
    def("atoi", [](const Args& a) {
        a.expectCount(1);
        const std::string& s = a.string(0);
        // from_chars accepts neither leading blanks nor a plus sign, so both are skipped by hand.
        // It stops at the first character that does not fit: "12abc" gives 12, and text without
        // digits leaves 0.
        std::size_t i = s.find_first_not_of(" \t\n\r");
        if (i == std::string::npos) return makeInt(0);
        if (s[i] == '+') ++i;
        std::int64_t v = 0;
        auto r = std::from_chars(s.data() + i, s.data() + s.size(), v);
        // On overflow from_chars does not store a value, so the limit is chosen from the sign.
        if (r.ec == std::errc::result_out_of_range) v = s[i] == '-' ? INT32_MIN : INT32_MAX;
        // Catches numbers that fit 64 bits but not 32: "3000000000" becomes 2147483647.
        return makeInt(static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)));
    });
    def("atof", [](const Args& a) {
        a.expectCount(1);
        const std::string& s = a.string(0);
        std::size_t i = s.find_first_not_of(" \t\n\r");
        if (i == std::string::npos) return makeReal(0.0);
        if (s[i] == '+') ++i;
        double v = 0.0;
        // Reads with a point as the decimal mark in any locale; v stays 0.0 when no number is
        // found.
        std::from_chars(s.data() + i, s.data() + s.size(), v);
        return makeReal(v);
    });
    def("rtos", [](const Args& a) {
        a.expectCount(1, 3);
        double v = a.number(0);
        // A mode or precision left out comes from the drawing's unit settings, with 2 and 4 if
        // these cannot be read.
        int mode = a.size() > 1 ? a.integer(1) : sysVarInt("LUNITS", 2);
        int precision = a.size() > 2 ? a.integer(2) : sysVarInt("LUPREC", 4);
        // rtos relies on this range for its shift by precision and for the size of its buffers.
        if (precision < 0 || precision > 8) throw Error("bad argument value: " + std::to_string(precision));
        return makeString(rtos(v, mode, precision));
    });
    def("strcase", [](const Args& a) {
        a.expectCount(1, 2);
        std::string s = a.string(0);
        bool lower = a.size() == 2 && a[1];
        // Works byte by byte on a copy. The casts are needed because the ctype functions are
        // undefined for negative char values.
        for (auto& c : s)
            c = static_cast<char>(lower ? std::tolower(static_cast<unsigned char>(c))
                                        : std::toupper(static_cast<unsigned char>(c)));
        return makeString(s);
    });
    def("vl-princ-to-string", [](const Args& a) {
        a.expectCount(1);
        return makeString(princText(a[0]));
    });
    def("read", [](const Args& a) {
        a.expectCount(0, 1);
        if (a.empty()) return Value();
        Value form;
        Reader reader(a.string(0));
        // Reads just the first form and ignores what follows; text that holds no form gives nil.
        return reader.next(form) ? form : Value();
    });
    def("vl-string-search", [](const Args& a) {
        a.expectCount(2, 3);
        const std::string& pattern = a.string(0);
        const std::string& s = a.string(1);
        std::int32_t start = a.size() == 3 ? a.integer(2) : 0;
        if (start < 0) start = 0;
        auto pos = s.find(pattern, static_cast<std::size_t>(start));
        // The position counts from 0 at the start of the whole string, even when the search began
        // later.
        return pos == std::string::npos ? Value() : makeInt(static_cast<std::int32_t>(pos));
    });

    // --- leaving a script
    auto quit = [](const Args& a) -> Value {
        a.expectCount(0);
        throw Error("quit / exit abort");
    };
    def("exit", quit);
    def("quit", quit);
}

}  // namespace qv::lisp
