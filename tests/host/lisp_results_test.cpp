/*
 * Runs the LISP result functions inside a registered external function and compares the chain they
 * hand back with expected text. resultOf stores a test body in g_body, registers bodyFunction,
 * finds it by name, calls it and passes the result to render. The body sets the result itself
 * through a return function, and bodyFunction only reports RSRSLT. List tests begin a list, append
 * through its tail and then return it, in that order. Because g_body is shared, one body can be in
 * use at a time.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "host/lisp_args.h"
#include "platform/host/adslisp.h"

namespace {

// Renders a result chain as text: lists in parentheses, longs with an L, reals with an R.
std::string render(const resbuf* rb) {
    std::string out;
    auto add = [&](const std::string& s) {
        // A space separates tokens except at the start, after an opening parenthesis and before a
        // closing one. The nodes for a pair of longs 3 and -4 in a list thus become ((3L . -4L)).
        if (!out.empty() && out.back() != '(' && s != ")") out += ' ';
        out += s;
    };
    char buf[128];
    for (; rb; rb = rb->rbnext) {
        switch (rb->restype) {
            case RTLB: add("("); break;
            case RTLE: add(")"); break;
            case RTDOTE: add("."); break;
            case RTNIL: add("nil"); break;
            case RTT: add("T"); break;
            case RTSHORT: add(std::to_string(rb->resval.rint)); break;
            case RTLONG: add(std::to_string(rb->resval.rlong) + "L"); break;
            case RTREAL:
                // %g drops trailing zeros and the decimal point, so the real 40000.0 prints as
                // 40000R. The suffix is what tells it from a short.
                std::snprintf(buf, sizeof buf, "%gR", rb->resval.rreal);
                add(buf);
                break;
            case RTSTR: add("\"" + std::string(rb->resval.rstring) + "\""); break;
            case RT3DPOINT:
                std::snprintf(buf, sizeof buf, "<%g %g %g>", rb->resval.rpoint[0],
                              rb->resval.rpoint[1], rb->resval.rpoint[2]);
                add(buf);
                break;
            // An unexpected node type shows up with its code, so the comparison fails visibly
            // instead of passing over the node.
            default: add("?" + std::to_string(rb->restype));
        }
    }
    return out;
}

// bodyFunction takes no arguments, so the closure of a test reaches it through this variable. It
// must be set before the call, since calling an empty std::function throws.
std::function<void()> g_body;
int bodyFunction() {
    g_body();
    return RSRSLT;
}

// Runs body as a registered LISP function and renders the result it set.
std::string resultOf(std::function<void()> body) {
    g_body = std::move(body);
    // The number 900 ties the name to the function, so both registrations must use the same one.
    acedDefun("test-result", 900);
    acedRegFunc(bodyFunction, 900);
    auto function = qv::lisp::findExternal("test-result");
    EXPECT_TRUE(function.has_value());
    qv::lisp::CallOutcome outcome = qv::lisp::callExternal(*function, nullptr);
    // The text is made before acutRelRb releases the chain, because render reads the nodes and
    // their strings.
    std::string text = render(outcome.result);
    acutRelRb(outcome.result);
    qv::lisp::clearExternals();
    return text;
}

struct BuilderCase {
    const char* name;
    std::function<void(resbuf*& tail)> append;
    const char* expected;
};
// GoogleTest finds this overload by argument type and prints the case name in failures instead of
// raw bytes.
void PrintTo(const BuilderCase& c, std::ostream* os) { *os << c.name; }

class LispBuilders : public ::testing::TestWithParam<BuilderCase> {};

TEST_P(LispBuilders, ListAsLispSeesIt) {
    const BuilderCase& c = GetParam();
    std::string text = resultOf([&] {
        resbuf* head = nullptr;
        resbuf* tail = nullptr;
        beginLispList(head, tail);
        // The case gets the tail alone, by reference, so that an append can move it on for the
        // next one.
        c.append(tail);
        returnLispList(head, tail);
        // Returning the list must also reset both pointers, so the caller keeps no way to extend
        // or release a chain it has handed over.
        EXPECT_EQ(head, nullptr);
        EXPECT_EQ(tail, nullptr);
    });
    EXPECT_EQ(text, c.expected);
}

// The suffixes in the expected texts fix the node types as well as the values: 70000 must arrive
// as a long and 1.5 as a real. An empty list stays () and is not nil, and a null object id still
// gives a pair, with nil as its value.
INSTANTIATE_TEST_SUITE_P(
    Cases, LispBuilders,
    ::testing::Values(
        BuilderCase{"Empty", [](resbuf*&) {}, "()"},
        BuilderCase{"KeyLong", [](resbuf*& t) { appendLispKeyLong("ix", 70000, t); },
                    "((\"ix\" . 70000L))"},
        BuilderCase{"KeyString", [](resbuf*& t) { appendLispKeyString("name", "P1", t); },
                    "((\"name\" . \"P1\"))"},
        BuilderCase{"KeyReal", [](resbuf*& t) { appendLispKeyReal("kva", 1.5, t); },
                    "((\"kva\" . 1.5R))"},
        BuilderCase{"KeyEnameOfNullId",
                    [](resbuf*& t) { appendLispKeyEname("ent", AcDbObjectId::kNull, t); },
                    "((\"ent\" . nil))"},
        BuilderCase{"LongPair", [](resbuf*& t) { appendLispLongPair(3, -4, t); },
                    "((3L . -4L))"},
        BuilderCase{"Point", [](resbuf*& t) { appendLispPoint(AcGePoint3d(1, 2, 3), t); },
                    "(<1 2 3>)"},
        BuilderCase{"PointRealPair",
                    [](resbuf*& t) { appendLispPointRealPair(AcGePoint3d(1, 2, 0), 9.5, t); },
                    "((<1 2 0> . 9.5R))"},
        BuilderCase{"SeveralAppendsKeepTheTail",
                    [](resbuf*& t) {
                        // These appends share one tail. If one of them left it behind, a later
                        // pair would be lost or linked in the wrong place.
                        appendLispKeyLong("a", 1, t);
                        appendLispKeyString("b", "x", t);
                        appendLispLongPair(5, 6, t);
                    },
                    "((\"a\" . 1L) (\"b\" . \"x\") (5L . 6L))"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LispBuilders, SecondEntriesBehaveAlike) {
    std::string text = resultOf([] {
        resbuf* head = nullptr;
        resbuf* tail = nullptr;
        beginLispList2(head, tail);
        appendLispKeyLong("k", 2, tail);
        returnLispList2(head, tail);
    });
    EXPECT_EQ(text, "((\"k\" . 2L))");
}

// A short holds -32768 to 32767. The lower limit itself must stay a short, while one below it,
// -32769, and 40000 above the range must come back as reals.
TEST(LispSingleResults, IntFitsShortElseReal) {
    EXPECT_EQ(resultOf([] { returnLispInt(12); }), "12");
    EXPECT_EQ(resultOf([] { returnLispInt(-32768); }), "-32768");
    EXPECT_EQ(resultOf([] { returnLispInt(40000); }), "40000R");
    EXPECT_EQ(resultOf([] { returnLispInt(-32769); }), "-32769R");
}

TEST(LispSingleResults, EntityWithoutNameIsNil) {
    EXPECT_EQ(resultOf([] { returnLispEntity(AcDbObjectId::kNull); }), "nil");
}

}  // namespace
