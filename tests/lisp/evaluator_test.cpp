// The evaluator: values of forms, printed output, dynamic binding and script errors.
#include <gtest/gtest.h>

#include "platform/host/cmdline.h"
#include "platform/lisp/evaluator.h"
#include "platform/lisp/reader.h"

using namespace qv::lisp;

namespace {

// Evaluates small scripts and checks the text they leave behind: the printed value of the last
// form, what was written to the command line, or the error line that ended the run. Tables hold
// the one-line cases and give each row its own interpreter, while the tests on binding and output
// share the fixture's, so there definitions and variables carry over from one call to the next.
// Evaluate throws on a script error, whereas run writes the error to the command line and returns
// false. Command-line text accumulates until it is cleared, which the fixture does before each
// test.
class Lisp : public ::testing::Test {
protected:
    void SetUp() override { qv::cmdline::clear(); }
    // Prints as prin1 does, so strings come back with their quotes and escapes and cannot be
    // mistaken for symbols. An error is not caught here.
    std::string value(const std::string& text) { return prin1Text(lisp.evaluate(text)); }
    Interpreter lisp;
};

struct Case {
    const char* input;
    const char* printed;  // prin1 of the value of the last form
};

// Some rows need working out. 65536 * 65536 is 2^32, whose low 32 bits are 0. The while loop adds
// 0+1+2+3+4 to reach 10. Positions differ by function: substr counts from 1, so (substr "hello" 2
// 3) is "ell", while vl-string-search counts from 0 and finds "lo" at 3. In rtos modes 3 and 4 the
// number is inches, so 17.5 is 1 foot 5.5; in the fractional modes the precision is a power of
// two, so -6.25 at precision 4 is in sixteenths and 4/16 reduces to 1/4.
const Case kValues[] = {
    // reader: numbers, strings, symbols, quote, dotted pairs, comments
    {"42", "42"},
    {"-7", "-7"},
    {"+5", "5"},
    {"2.5", "2.5"},
    {".5", "0.5"},
    {"5.", "5.0"},
    {"1e3", "1000.0"},
    {"3000000000", "3.0e+09"},  // beyond 32 bits: a real
    {"\"a\\\"b\\\\c\\nd\"", "\"a\\\"b\\\\c\\nd\""},
    {"'Foo", "FOO"},
    {"'(1 . 2)", "(1 . 2)"},
    {"'(1 2 . 3)", "(1 2 . 3)"},
    {"'(a (b c) \"s\")", "(A (B C) \"s\")"},
    {"; a comment\n 1 ;| block\n comment |; 2", "2"},
    {"nil", "nil"},
    {"NIL", "nil"},
    {"T", "T"},
    {"'()", "nil"},
    // special forms and function names in any case
    {"(SetQ z 2) (PROGN (1+ Z))", "3"},
    {"(QUOTE Foo)", "FOO"},
    // arithmetic as the host's LISP does it: integers stay integers, reals spread
    {"(+ 1 2 3)", "6"},
    {"(+)", "0"},
    {"(*)", "0"},
    {"(- 5)", "-5"},
    {"(- 10 4 3)", "3"},
    {"(+ 1 2.0)", "3.0"},
    {"(/ 7 2)", "3"},
    {"(/ -7 2)", "-3"},
    {"(/ 7 2.0)", "3.5"},
    {"(/ 7 2 2.0)", "1.5"},  // left to right: 7/2 is 3 first
    {"(* 65536 65536)", "0"},  // 32-bit wrap
    {"(+ 2147483647 1)", "-2147483648"},
    {"(1+ 4)", "5"},
    {"(1- 4.5)", "3.5"},
    {"(abs -3)", "3"},
    {"(abs -2.5)", "2.5"},
    {"(min 3 1 2)", "1"},
    {"(max 3 1.0 2)", "3.0"},
    {"(rem 7 3)", "1"},
    {"(rem -7 3)", "-1"},
    {"(rem 7.5 2)", "1.5"},
    {"(fix 2.9)", "2"},
    {"(fix -2.9)", "-2"},
    {"(float 2)", "2.0"},
    {"(/ 1.0 3)", "0.333333"},
    // comparisons
    {"(= 1 1.0)", "T"},
    {"(= 1 2)", "nil"},
    {"(= \"a\" \"a\")", "T"},
    {"(= 1 \"a\")", "nil"},
    {"(/= 1 2)", "T"},
    {"(< 1 2 3)", "T"},
    {"(< 1 3 2)", "nil"},
    {"(<= 1 1 2)", "T"},
    {"(> 2.5 2)", "T"},
    {"(>= 2 2)", "T"},
    {"(< \"abc\" \"abd\")", "T"},
    // special forms
    {"(setq a 1 b 2) (list a b)", "(1 2)"},
    {"(if nil 1 2)", "2"},
    {"(if nil 1)", "nil"},
    {"(cond ((= 1 2) 'a) ((= 1 1) 'b 'c) (T 'd))", "C"},
    {"(cond (5))", "5"},
    {"(cond ((= 1 2) 1))", "nil"},
    {"(progn 1 2 3)", "3"},
    {"(setq i 0 s 0) (while (< i 5) (setq s (+ s i) i (1+ i))) s", "10"},
    {"(setq n 0) (repeat 4 (setq n (+ n 2)))", "8"},
    {"(setq s 0) (foreach x '(1 2 3) (setq s (+ s x))) s", "6"},
    {"(and 1 2)", "T"},
    {"(and 1 nil)", "nil"},
    {"(and)", "T"},
    {"(or nil 2)", "T"},
    {"(or)", "nil"},
    {"(quote (a b))", "(A B)"},
    {"(defun sq (x) (* x x))", "SQ"},
    {"(defun sq (x) (* x x)) (sq 7)", "49"},
    {"(defun f () 1) (f)", "1"},
    {"(defun fact (n) (if (< n 2) 1 (* n (fact (1- n))))) (fact 10)", "3628800"},
    {"((lambda (x y) (+ x y)) 1 2)", "3"},
    {"(mapcar '1+ '(1 2 3))", "(2 3 4)"},
    {"(mapcar '(lambda (a b) (+ a b)) '(1 2 3) '(10 20))", "(11 22)"},
    {"(mapcar (function (lambda (x) (* x 2))) '(1 2))", "(2 4)"},
    {"(apply '+ '(1 2 3))", "6"},
    {"(defun C:Go () 'went) (c:go)", "WENT"},  // c: names are ordinary, case is not significant
    // predicates
    {"(not nil)", "T"},
    {"(null '(1))", "nil"},
    {"(listp nil)", "T"},
    {"(listp 1)", "nil"},
    {"(numberp 1.5)", "T"},
    {"(atom '(1))", "nil"},
    {"(atom 'a)", "T"},
    {"(eq 'a 'A)", "T"},
    {"(eq '(1) '(1))", "nil"},
    {"(setq l '(1)) (eq l l)", "T"},
    {"(equal '(1 (2 \"x\")) '(1 (2 \"x\")))", "T"},
    {"(equal 1.0 1.05 0.1)", "T"},
    {"(equal 1.0 1.2 0.1)", "nil"},
    {"(type 1)", "INT"},
    {"(type 1.0)", "REAL"},
    {"(type \"s\")", "STR"},
    {"(type 'a)", "SYM"},
    {"(type '(1))", "LIST"},
    {"(type car)", "SUBR"},
    {"(defun g () 1) (type g)", "USUBR"},
    {"(type nil)", "nil"},
    {"(boundp 'never-set)", "nil"},
    {"(setq was-set 1) (boundp 'was-set)", "T"},
    {"(boundp 'car)", "T"},
    // lists
    {"(car '(1 2 3))", "1"},
    {"(cdr '(1 2 3))", "(2 3)"},
    {"(car nil)", "nil"},
    {"(cadr '(1 2 3))", "2"},
    {"(cddr '(1 2 3))", "(3)"},
    {"(caddr '(1 2 3))", "3"},
    {"(cadddr '(1 2 3 4))", "4"},
    {"(caar '((1 2) 3))", "1"},
    {"(cdar '((1 2) 3))", "(2)"},
    {"(cdr '(1 . 2))", "2"},
    {"(cons 1 '(2 3))", "(1 2 3)"},
    {"(cons 1 2)", "(1 . 2)"},
    {"(cons '(1) nil)", "((1))"},
    {"(list 1 \"a\" 'b)", "(1 \"a\" B)"},
    {"(list)", "nil"},
    {"(append '(1 2) nil '(3))", "(1 2 3)"},
    {"(reverse '(1 2 3))", "(3 2 1)"},
    {"(length '(1 2 3))", "3"},
    {"(length nil)", "0"},
    {"(nth 1 '(a b c))", "B"},
    {"(nth 5 '(a b c))", "nil"},
    {"(member 2 '(1 2 3))", "(2 3)"},
    {"(member \"b\" '(\"a\" \"b\"))", "(\"b\")"},
    {"(member 9 '(1 2 3))", "nil"},
    {"(assoc \"b\" '((\"a\" . 1) (\"b\" . 2)))", "(\"b\" . 2)"},
    {"(assoc 8 '((0 . \"LINE\") (8 . \"0\")))", "(8 . \"0\")"},
    {"(assoc 'z '((a . 1)))", "nil"},
    // strings
    {"(strcat \"ab\" \"\" \"cd\")", "\"abcd\""},
    {"(strcat)", "\"\""},
    {"(strcase \"Panel lp-1\")", "\"PANEL LP-1\""},
    {"(strcase \"Panel LP-1\" T)", "\"panel lp-1\""},
    {"(strcase \"ab\" nil)", "\"AB\""},
    {"(vl-princ-to-string '(1 \"a\" 2.5 b))", "\"(1 a 2.5 B)\""},
    {"(vl-princ-to-string \"x\")", "\"x\""},
    {"(read \"(a . 2) rest\")", "(A . 2)"},
    {"(read \"  12.5 \")", "12.5"},
    {"(read \"\")", "nil"},
    {"(read)", "nil"},
    {"(strlen \"abc\")", "3"},
    {"(strlen \"ab\" \"c\")", "3"},
    {"(substr \"hello\" 2 3)", "\"ell\""},
    {"(substr \"hello\" 2)", "\"ello\""},
    {"(substr \"hello\" 9)", "\"\""},
    {"(itoa -12)", "\"-12\""},
    {"(atoi \"  42abc\")", "42"},
    {"(atoi \"x\")", "0"},
    {"(atof \"2.5e1\")", "25.0"},
    {"(atof \"nope\")", "0.0"},
    {"(vl-string-search \"lo\" \"hello\")", "3"},
    {"(vl-string-search \"z\" \"hello\")", "nil"},
    // rtos: modes 1 to 5, never a locale's comma
    {"(rtos 3.14159 2 3)", "\"3.142\""},
    {"(rtos 2 2 2)", "\"2.00\""},
    {"(rtos -0.001 2 2)", "\"0.00\""},
    {"(rtos 1234.5 1 4)", "\"1.2345E+03\""},
    {"(rtos 17.5 3 2)", "\"1'-5.50\\\"\""},
    {"(rtos 17.5 4 2)", "\"1'-5 1/2\\\"\""},
    {"(rtos 24 4 2)", "\"2'-0\\\"\""},
    {"(rtos -6.25 4 4)", "\"-0'-6 1/4\\\"\""},
    {"(rtos 2.75 5 2)", "\"2 3/4\""},
    {"(rtos 0.5 5 3)", "\"1/2\""},
    {"(rtos 1.5)", "\"1.5000\""},
};

TEST_F(Lisp, FormsGiveTheirValues) {
    for (const auto& c : kValues) {
        // A new interpreter for each row keeps globals and defuns such as a, s or f from reaching
        // a later row, so rows can be added or reordered freely.
        Interpreter fresh;
        std::string printed;
        try {
            // A throw is turned into text so that it fails only its own row, with the message
            // shown, and the loop goes on to the rest.
            printed = prin1Text(fresh.evaluate(c.input));
        } catch (const std::exception& e) {
            printed = std::string("error: ") + e.what();
        }
        EXPECT_EQ(printed, c.printed) << c.input;
    }
}

// princ writes strings raw, while prin1 writes quotes and a backslash-n in place of the line
// break. print adds a newline before and a space after. Reals show six significant digits, so
// 123456789.0 becomes 1.23457e+08.
TEST_F(Lisp, PrintingFunctionsWriteToTheCommandLine) {
    struct Output {
        const char* input;
        const char* written;
    } cases[] = {
        {"(princ \"a\\nb\")", "a\nb"},
        {"(prin1 \"a\\nb\")", "\"a\\nb\""},
        {"(print 'x)", "\nX "},
        {"(terpri)", "\n"},
        {"(princ 1.0)", "1.0"},
        {"(princ 0.1)", "0.1"},
        {"(princ 123456789.0)", "1.23457e+08"},
        {"(princ '(1 \"s\" (2 . 3)))", "(1 s (2 . 3))"},
        {"(prin1 '(1 \"s\" (2 . 3)))", "(1 \"s\" (2 . 3))"},
        {"(princ)", ""},
    };
    for (const auto& c : cases) {
        // Without this, each row would also see the output of the rows before it.
        qv::cmdline::clear();
        lisp.evaluate(c.input);
        EXPECT_EQ(qv::cmdline::text(), c.written) << c.input;
    }
    // princ returns its argument
    EXPECT_EQ(value("(princ 5)"), "5");
}

// The steps share one interpreter and depend on their order: x and y are set globally first, and
// later checks expect those values to have survived every call between.
TEST_F(Lisp, ParametersAndLocalsAreBoundForTheCallOnly) {
    lisp.evaluate("(setq x 'outer y 'outer-y)"
                  "(defun f (x / y) (setq y (list x x)) y)");
    // The parameter x is 3, so the local y becomes (3 3); the next check shows that this
    // assignment never touched the global y.
    EXPECT_EQ(value("(f 3)"), "(3 3)");
    EXPECT_EQ(value("(list x y)"), "(OUTER OUTER-Y)");
    // a local never set is nil during the call, and an unset global stays unset afterwards
    EXPECT_EQ(value("(defun g (/ fresh) fresh) (g)"), "nil");
    EXPECT_EQ(value("(boundp 'fresh)"), "nil");
    // a parameter named like a host function hides it for the call only, called back too
    EXPECT_EQ(value("(defun h (entlast) entlast) (list (h 1) (h 2) (type entlast))"), "(1 2 SUBR)");
    // The chain holds the function's name as a string, then its arguments, and ends with 0. The
    // argument list is variadic, so the value after RTLONG has to be a long, hence 7L.
    resbuf* call = acutBuildList(RTSTR, "H", RTLONG, 7L, 0);
    resbuf* answer = nullptr;
    ASSERT_EQ(acedInvoke(call, &answer), RTNORM);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->resval.rlong, 7);
    acutRelRb(answer);
    acutRelRb(call);
    // The call-back path must undo its binding as well: had entlast stayed 7, its type would be
    // INT.
    EXPECT_EQ(value("(type entlast)"), "SUBR");
    // callers' bindings are seen by callees (dynamic scope, as in the host's LISP)
    EXPECT_EQ(value("(defun inner () x) (defun outer (x) (inner)) (outer 9)"), "9");
    // foreach binds its variable for the loop only, so x is the global OUTER again and not 2, the
    // last item.
    EXPECT_EQ(value("(foreach x '(1 2) x) x"), "OUTER");
}

// car fails while the parameter x is bound to 5. The binding has to be undone as the exception
// passes through, or the global x would read 5 afterwards instead of 1.
TEST_F(Lisp, BindingsAreRestoredWhenACallFails) {
    lisp.evaluate("(setq x 1) (defun bad (x) (car x))");
    EXPECT_THROW(lisp.evaluate("(bad 5)"), Error);
    EXPECT_EQ(value("x"), "1");
}

struct ErrorCase {
    const char* script;
    const char* message;  // the whole error line
};

const ErrorCase kErrors[] = {
    {"(foo 1 2)", "; error: no function definition: FOO in (foo 1 2)"},
    {"(+ 1 \"a\")", "; error: bad argument type: numberp: \"a\" in (+ 1 \"a\")"},
    {"(car 5)", "; error: bad argument type: consp 5 in (car 5)"},
    {"(/ 1 0)", "; error: divide by zero in (/ 1 0)"},
    {"(/ 1.0 0)", "; error: divide by zero in (/ 1.0 0)"},
    {"(rem 1 0)", "; error: divide by zero in (rem 1 0)"},
    {"(strcat \"a\" 1)", "; error: bad argument type: stringp: 1 in (strcat \"a\" 1)"},
    {"(itoa 1.5)", "; error: bad argument type: fixnump: 1.5 in (itoa 1.5)"},
    {"(defun f (a) a) (f)", "; error: too few arguments in (f)"},
    {"(defun f (a) a) (f 1 2)", "; error: too many arguments in (f 1 2)"},
    {"(not)", "; error: too few arguments in (not)"},
    {"(setq 1 2)", "; error: bad argument type: symbolp 1 in (setq 1 2)"},
    {"(setq a)", "; error: too few arguments in (setq a)"},
    {"(setq t 1)", "; error: attempt to set a constant: T in (setq t 1)"},
    {"(if)", "; error: too few arguments in (if)"},
    {"(length '(1 . 2))", "; error: bad list: (1 . 2) in (length '(1 . 2))"},
    {"(< 1 \"a\")", "; error: bad argument type: numberp: \"a\" in (< 1 \"a\")"},
    {"(substr \"abc\" 0)", "; error: bad argument value: 0 in (substr \"abc\" 0)"},
    {"(rtos 1 9)", "; error: bad argument value: mode 9 in (rtos 1 9)"},
    {"(rtos 1e300 4 2)", "; error: bad argument value: 1.0e+300 in (rtos 1.0e+300 4 2)"},
    {"(1 2)", "; error: bad function: 1 in (1 2)"},
    {"(exit)", "; error: quit / exit abort in (exit)"},
    // the innermost failing form is named
    {"(defun f (x) (g x)) (list (f 1))", "; error: no function definition: G in (g x)"},
    // reader errors name the line and the script
    {"(princ 1)\n(princ (list 1 2)", "; error: malformed list on input (line 2) in test.lsp"},
    {"(princ \"abc)", "; error: malformed string on input (line 2) in test.lsp"},
    {"1 2)", "; error: extra right paren on input (line 1) in test.lsp"},
    {"(defun loop (n) (loop (1+ n))) (loop 0)", "; error: stack limit reached in (1+ n)"},
};

TEST_F(Lisp, ScriptErrorsNameTheFormAndStopTheScript) {
    for (const auto& c : kErrors) {
        Interpreter fresh;
        qv::cmdline::clear();
        // The added form is a probe: its output appears only if the script carries on after the
        // error. No expected message may contain the word "after", or the last check would fail
        // for the wrong reason.
        std::string script = std::string(c.script) + "\n(princ \"after\")";
        EXPECT_FALSE(fresh.run(script, "test.lsp")) << c.script;
        const std::string& out = qv::cmdline::text();
        // A search, not an equality, because a script may print before it fails. The newline in
        // the pattern makes sure nothing follows the message on its line.
        EXPECT_NE(out.find(std::string(c.message) + "\n"), std::string::npos)
            << c.script << "\n got: " << out;
        EXPECT_EQ(out.find("after"), std::string::npos) << c.script;
    }
}

TEST_F(Lisp, AnErrorStartsOnItsOwnLine) {
    // "partial" leaves the line unfinished, so a line break has to be written before the error.
    EXPECT_FALSE(lisp.run("(princ \"partial\") (car 1)"));
    EXPECT_EQ(qv::cmdline::text(), "partial\n; error: bad argument type: consp 1 in (car 1)\n");
}

TEST_F(Lisp, AScriptThatRunsToItsEndSucceeds) {
    EXPECT_TRUE(lisp.run("(setq a 1)\n(princ a) ; done\n"));
    EXPECT_EQ(qv::cmdline::text(), "1");
    // A script without any forms counts as success and writes nothing.
    EXPECT_TRUE(lisp.run(""));
    // The parenthesis ends the last hex escape; a hex digit directly after it would be taken as
    // part of the escape. The output adds to the "1" from before, hence "12" below.
    EXPECT_TRUE(lisp.run("\xEF\xBB\xBF(princ 2)"));  // a byte-order mark is not a symbol
    EXPECT_EQ(qv::cmdline::text(), "12");
}

TEST_F(Lisp, LongListsAreBuiltAndReleasedWithoutDeepRecursion) {
    // Each cons puts one more cell in front, making a single chain of 200000. Code that recursed
    // once per cell to walk or free it could exhaust the stack.
    EXPECT_EQ(value("(setq l nil) (repeat 200000 (setq l (cons 1 l))) (length l)"), "200000");
    // Dropping the list here makes its release part of the test.
    lisp.evaluate("(setq l nil)");
}

TEST_F(Lisp, DeeplyNestedListsAreRefusedOrShortenedNotACrash) {
    // Each round wraps both values in one more list. They are built separately so that equal has
    // to descend through them and cannot stop at finding the same object.
    lisp.evaluate("(setq deep nil twin nil)"
                  "(repeat 100000 (setq deep (list deep) twin (list twin)))");
    std::string printed = value("deep");
    EXPECT_NE(printed.find("(...)"), std::string::npos);
    // The comparison gives up with an error at this depth instead of answering nil, which would
    // wrongly say that the lists differ.
    EXPECT_THROW(lisp.evaluate("(equal deep twin)"), Error);
    // Comparing the value with itself succeeds at the same depth, so identity has to be checked
    // before any descent.
    EXPECT_EQ(value("(equal deep deep)"), "T");
    lisp.evaluate("(setq deep nil twin nil)");
    // Quotes nest like lists: a form's text shortens them too.
    Value quoted = lisp.evaluate("(setq q 1) (repeat 300000 (setq q (list 'quote q)))");
    // Written in full, one quote mark per level would take 300000 characters; the size check below
    // proves that the text is cut off, not merely marked.
    const std::string text = formText(quoted);
    EXPECT_NE(text.find("(...)"), std::string::npos);
    EXPECT_LT(text.size(), 2000u);
    lisp.evaluate("(setq q nil)");
}

// readAll returns the forms unevaluated, so the quoted symbol is still a QUOTE list. prin1Text
// shows that list as it is, while formText folds it back to the short quote.
TEST(Reader, FormsOfAText) {
    auto forms = readAll("(a . b) 'c \"d\" 12");
    ASSERT_EQ(forms.size(), 4u);
    EXPECT_EQ(prin1Text(forms[1]), "(QUOTE C)");
    EXPECT_EQ(formText(forms[1]), "'c");
    // A dot must be followed by the value that ends the pair.
    EXPECT_THROW(readAll("(a . )"), Error);
    EXPECT_THROW(readAll(std::string(5000, '(')), Error);  // too deep: refused, not a crash
}

}  // namespace
