// LISP values through the host's result buffers: arguments of external functions, their results,
// and call-backs through acedInvoke.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/host/adslisp.h"
#include "platform/host/cmdline.h"
#include "platform/lisp/convert.h"
#include "platform/lisp/evaluator.h"
#include "platform/lisp/reader.h"

using namespace qv::lisp;

namespace {

// A chain in a compact notation: "LB 1s 70000l 2.5r \"x\" DOT NIL T LE (1,2) (1,2,3)".
std::string describe(const resbuf* rb) {
    std::string out;
    for (; rb; rb = rb->rbnext) {
        if (!out.empty()) out += ' ';
        char buffer[128];
        switch (rb->restype) {
            case RTLB: out += "LB"; break;
            case RTLE: out += "LE"; break;
            case RTDOTE: out += "DOT"; break;
            case RTNIL: out += "NIL"; break;
            case RTT: out += "T"; break;
            case RTSHORT: out += std::to_string(rb->resval.rint) + "s"; break;
            case RTLONG: out += std::to_string(rb->resval.rlong) + "l"; break;
            case RTREAL:
                std::snprintf(buffer, sizeof buffer, "%gr", rb->resval.rreal);
                out += buffer;
                break;
            case RTSTR: out += std::string("\"") + rb->resval.rstring + "\""; break;
            case RTENAME: out += "E" + std::to_string(rb->resval.rlname[0]); break;
            case RTPOINT:
                std::snprintf(buffer, sizeof buffer, "(%g,%g)", rb->resval.rpoint[0], rb->resval.rpoint[1]);
                out += buffer;
                break;
            case RT3DPOINT:
                std::snprintf(buffer, sizeof buffer, "(%g,%g,%g)", rb->resval.rpoint[0],
                              rb->resval.rpoint[1], rb->resval.rpoint[2]);
                out += buffer;
                break;
            default: out += "?" + std::to_string(rb->restype);
        }
    }
    return out;
}

Value eval1(const std::string& text) {
    Interpreter lisp;
    return lisp.evaluate(text);
}

struct ToChain {
    const char* value;  // a LISP expression
    const char* chain;
};

const ToChain kToChain[] = {
    {"nil", "NIL"},
    {"T", "T"},
    {"5", "5s"},
    {"-32768", "-32768s"},
    {"32767", "32767s"},
    {"32768", "32768l"},
    {"-32769", "-32769l"},
    {"2147483647", "2147483647l"},
    {"2.5", "2.5r"},
    {"\"text\"", "\"text\""},
    {"'(1 2)", "(1,2)"},
    {"'(1 2.5 3)", "(1,2.5,3)"},
    {"'(1)", "LB 1s LE"},
    {"'(1 2 3 4)", "LB 1s 2s 3s 4s LE"},
    {"'(1 \"a\")", "LB 1s \"a\" LE"},
    {"'(\"a\" . 1)", "LB \"a\" DOT 1s LE"},
    {"'(1 . 2)", "LB 1s DOT 2s LE"},  // a dotted pair of numbers is not a point
    {"'(1 2 . 3)", "LB 1s 2s DOT 3s LE"},
    {"'((1 2) (3 4 5) \"x\")", "LB (1,2) (3,4,5) \"x\" LE"},
    {"'((\"k\" . (1 2)) nil)", "LB LB \"k\" 1s 2s LE NIL LE"},  // ("k" 1 2): three items
    {"'(((1)))", "LB LB LB 1s LE LE LE"},
    {"'(nil T)", "LB NIL T LE"},
};

TEST(Bridge, ValuesBecomeResultBuffersAsTheHostPassesThem) {
    for (const auto& c : kToChain) {
        resbuf* rb = toResbuf(eval1(c.value));
        EXPECT_EQ(describe(rb), c.chain) << c.value;
        acutRelRb(rb);
    }
}

TEST(Bridge, ValuesComeBackFromTheirResultBuffers) {
    // Every chain above reads back to the value it came from (points as lists of reals).
    struct Back {
        const char* value;
        const char* printed;
    } cases[] = {
        {"nil", "nil"},
        {"T", "T"},
        {"70000", "70000"},
        {"-5", "-5"},
        {"'(1 2)", "(1.0 2.0)"},
        {"'(1 2 3)", "(1.0 2.0 3.0)"},
        {"'(\"a\" . 1)", "(\"a\" . 1)"},
        {"'(1 2 . 3)", "(1 2 . 3)"},
        {"'((1 2) (\"k\" . \"v\") (((7))))", "((1.0 2.0) (\"k\" . \"v\") (((7))))"},
    };
    for (const auto& c : cases) {
        resbuf* rb = toResbuf(eval1(c.value));
        EXPECT_EQ(prin1Text(resultValue(rb)), c.printed) << c.value;
        acutRelRb(rb);
    }
}

TEST(Bridge, ResultChainsOfTheModule) {
    // An empty list and no chain at all are nil.
    resbuf* empty = acutBuildList(RTLB, RTLE, 0);
    EXPECT_EQ(resultValue(empty), nullptr);
    acutRelRb(empty);
    EXPECT_EQ(resultValue(nullptr), nullptr);
    // A void result is nil.
    resbuf* voidItem = acutBuildList(RTVOID, 0);
    EXPECT_EQ(resultValue(voidItem), nullptr);
    acutRelRb(voidItem);
    // Items without an enclosing list make a list.
    resbuf* loose = acutBuildList(RTSHORT, 1, RTSTR, "b", 0);
    EXPECT_EQ(prin1Text(resultValue(loose)), "(1 \"b\")");
    acutRelRb(loose);
    // An association list of the module's builders, with a nil value.
    resbuf* alist = acutBuildList(RTLB, RTLB, RTSTR, "ix", RTDOTE, RTLONG, 12L, RTLE, RTLB, RTSTR,
                                  "e", RTDOTE, RTNIL, RTLE, RTLE, 0);
    EXPECT_EQ(prin1Text(resultValue(alist)), "((\"ix\" . 12) (\"e\"))");
    acutRelRb(alist);
    // DXF group-code items read as (code . value).
    double p[3] = {1, 2, 3};
    resbuf* dxf = acutBuildList(RTLB, 8, "WIRES", 10, p, 62, 3, RTLE, 0);
    EXPECT_EQ(prin1Text(resultValue(dxf)), "((8 . \"WIRES\") (10 1.0 2.0 3.0) (62 . 3))");
    acutRelRb(dxf);
    // Entity names.
    long name[2] = {0x2a, 7};
    resbuf* en = acutBuildList(RTENAME, name, 0);
    Value v = resultValue(en);
    EXPECT_EQ(prin1Text(v), "<Entity name: 2a>");
    resbuf* again = toResbuf(v);
    EXPECT_EQ(again->restype, RTENAME);
    EXPECT_EQ(again->resval.rlname[1], 7);
    acutRelRb(en);
    acutRelRb(again);
}

TEST(Bridge, MalformedChainsAndUnpassableValuesAreErrors) {
    resbuf* open = acutBuildList(RTLB, RTSHORT, 1, 0);
    EXPECT_THROW(resultValue(open), Error);
    acutRelRb(open);
    resbuf* close = acutBuildList(RTSHORT, 1, RTLE, 0);
    EXPECT_THROW(resultValue(close), Error);
    acutRelRb(close);
    resbuf* dot = acutBuildList(RTLB, RTDOTE, RTSHORT, 1, RTLE, 0);
    EXPECT_THROW(resultValue(dot), Error);
    acutRelRb(dot);
    EXPECT_THROW(toResbuf(symbol("just-a-symbol")), Error);
}

// --- External functions registered as the module registers them -------------------------------

// What the test functions saw and answer.
std::string lastArgs;
int echoArgs() {
    resbuf* args = acedGetArgs();
    lastArgs = describe(args);
    // Returns its arguments as a list.
    resbuf* out = acutBuildList(RTLB, 0);
    resbuf* tail = out;
    tail->rbnext = args;
    while (tail->rbnext) tail = tail->rbnext;
    tail->rbnext = acutNewRb(RTLE);
    acedRetList(out);
    acutRelRb(out);
    return RSRSLT;
}
int failing() {
    acedRetNil();
    return RSERR;
}
int throwing() { throw std::runtime_error("worker blew up"); }
int noResult() { return RSRSLT; }

// Calls the LISP function named by its first argument with the rest, returns what it answered.
int invoking() {
    resbuf* args = acedGetArgs();
    resbuf* result = nullptr;
    int status = acedInvoke(args, &result);
    acutRelRb(args);
    if (status != RTNORM) {
        acedRetStr("invoke failed");
    } else {
        acedRetList(result);
    }
    acutRelRb(result);
    return RSRSLT;
}

class External : public ::testing::Test {
protected:
    void SetUp() override {
        qv::cmdline::clear();
        define("test-echo", echoArgs, 900);
        define("test-fail", failing, 901);
        define("test-throw", throwing, 902);
        define("test-none", noResult, 903);
        define("test-invoke", invoking, 904);
        acedDefun("test-unattached", 905);
    }
    void TearDown() override { qv::lisp::clearExternals(); }
    static void define(const char* name, AcedFunction fn, int code) {
        acedDefun(name, code);
        acedRegFunc(fn, code);
    }
    std::string value(const std::string& text) { return prin1Text(lisp.evaluate(text)); }
    Interpreter lisp;
};

TEST_F(External, ArgumentsArriveAsTheHostPassesThem) {
    EXPECT_EQ(value("(TEST-Echo 1 70000 2.5 \"s\" nil T '(1 2) '(1 2 3) '(\"a\" . 1))"),
              "(1 70000 2.5 \"s\" nil T (1.0 2.0) (1.0 2.0 3.0) (\"a\" . 1))");
    EXPECT_EQ(lastArgs, "1s 70000l 2.5r \"s\" NIL T (1,2) (1,2,3) LB \"a\" DOT 1s LE");
    EXPECT_EQ(value("(test-none)"), "nil");
    EXPECT_EQ(value("(type test-echo)"), "EXRXSUBR");
    EXPECT_EQ(value("(mapcar 'test-echo '(1 2))"), "((1) (2))");
}

TEST_F(External, AFailedOrBrokenCallIsAScriptError) {
    struct {
        const char* script;
        const char* message;
    } cases[] = {
        {"(test-fail 1)", "; error: function failed: test-fail (status 3) in (test-fail 1)"},
        {"(test-throw)", "; error: exception in test-throw: worker blew up in (test-throw)"},
        {"(test-unattached)", "; error: no function definition: TEST-UNATTACHED in (test-unattached)"},
        {"(test-echo 'sym)", "; error: bad argument type for an external function: SYM in (test-echo 'sym)"},
    };
    for (const auto& c : cases) {
        qv::cmdline::clear();
        EXPECT_FALSE(lisp.run(std::string(c.script) + " (princ \"after\")")) << c.script;
        EXPECT_EQ(qv::cmdline::text(), std::string(c.message) + "\n") << c.script;
    }
}

TEST_F(External, TheModuleCallsDefunsBackThroughAcedInvoke) {
    lisp.evaluate("(defun c:qv-Back (a b) (list (+ a b) \"ok\" '(1.5 2.5)))"
                  "(defun answer-t () T)"
                  "(defun answer-nil () nil)");
    EXPECT_EQ(value("(test-invoke \"C:QV-BACK\" 1 2)"), "(3 \"ok\" (1.5 2.5))");
    EXPECT_EQ(value("(test-invoke \"answer-t\")"), "T");
    EXPECT_EQ(value("(test-invoke \"answer-nil\")"), "nil");
    // An undefined name fails the invoke, which the module handles: the script goes on.
    EXPECT_EQ(value("(test-invoke \"nowhere\")"), "\"invoke failed\"");
    EXPECT_EQ(qv::cmdline::text(), "");
}

TEST_F(External, CallBacksFindEachNameAsItIsDefinedNow) {
    // More names than the interpreter keeps at hand, in turn, in two spellings; a function
    // defined again, or away, between the calls is called as it is then.
    lisp.evaluate("(defun cb1 () 1) (defun cb2 () 2) (defun cb3 () 3) (defun cb4 () 4) (defun cb5 () 5)");
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(value("(list (test-invoke \"cb1\") (test-invoke \"CB2\") (test-invoke \"cb3\")"
                        " (test-invoke \"cb4\") (test-invoke \"Cb5\") (test-invoke \"cb1\"))"),
                  "(1 2 3 4 5 1)");
    }
    lisp.evaluate("(defun cb1 () 10) (setq cb2 nil)");
    EXPECT_EQ(value("(list (test-invoke \"cb1\") (test-invoke \"CB2\"))"), "(10 \"invoke failed\")");
    EXPECT_EQ(value("(test-invoke \"\")"), "\"invoke failed\"");
}

TEST_F(External, ACallBackThatErrsFailsTheInvokeAndStopsTheScript) {
    lisp.evaluate("(defun broken (x) (car x))");
    EXPECT_FALSE(lisp.run("(setq got (test-invoke \"broken\" 5)) (princ \"after\")"));
    EXPECT_EQ(qv::cmdline::text(),
              "; error: bad argument type: consp 5 in (car x) (called back as BROKEN)\n");
    // The module saw the failure before the script stopped.
    EXPECT_EQ(value("got"), "nil");
    // Wrong argument counts are the call-back's error too.
    qv::cmdline::clear();
    EXPECT_FALSE(lisp.run("(test-invoke \"broken\")"));
    EXPECT_EQ(qv::cmdline::text(),
              "; error: too few arguments in (broken) (called back as BROKEN)\n");
}

TEST_F(External, AcedInvokeWithoutAnInterpreterFails) {
    resbuf* call = acutBuildList(RTSTR, "anything", 0);
    resbuf* result = nullptr;
    {
        Interpreter other;  // installs itself, and restores the previous handler when it goes
    }
    EXPECT_EQ(acedInvoke(call, &result), RTERROR);  // the fixture's interpreter: undefined name
    acutRelRb(call);
    EXPECT_EQ(result, nullptr);
}

}  // namespace
