// (entmake LIST) and (regapp "NAME"): entities and block definitions made from data lists, and
// the data the host refuses.
#include <string>

#include "platform/host/dbdatabase.h"
#include "platform/host/dbents.h"
#include "platform/host/dbsymtb.h"
#include "platform/host/selection.h"
#include "platform/lisp/evaluator.h"
#include "platform/lisp/value.h"
#include "tests/host/host_fixture.h"

namespace {

// Each test runs LISP text against an opened drawing and compares the printed result, so answers
// and thrown errors both arrive as plain strings. The fixture opens the document before it builds
// the interpreter and drops the interpreter before the host is torn down. The parameterised test
// feeds in data lists that must answer nil and leave the drawing empty and unlocked. The other is
// one session whose steps build on each other, from block definition to tagged insert, read back
// through entget and then through the database classes.
class Entmake : public HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        document_ = openDocument("/tmp/entmake-test.qvd");
        lisp_ = std::make_unique<qv::lisp::Interpreter>();
    }
    void TearDown() override {
        lisp_.reset();
        HostTest::TearDown();
    }
    // An exception becomes text starting with "error: ", so a list that throws instead of
    // answering nil fails the comparison and shows its message.
    std::string run(const std::string& text) {
        try {
            return qv::lisp::prin1Text(lisp_->evaluate(text));
        } catch (const std::exception& e) {
            return std::string("error: ") + e.what();
        }
    }
    AcApDocument* document_ = nullptr;
    std::unique_ptr<qv::lisp::Interpreter> lisp_;
};

struct RefusedCase {
    const char* name;
    const char* list;
};

class EntmakeRefuses : public Entmake, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(EntmakeRefuses, AnswersNilAndMakesNothing) {
    // The list is pasted behind a quote, so each case must be one readable LISP expression;
    // NotAList becomes (entmake '"LINE").
    EXPECT_EQ(run(std::string("(entmake '") + GetParam().list + ")"), "nil");
    EXPECT_EQ(run("(entlast)"), "nil");
    EXPECT_EQ(document_->isLocked(), false) << "the lock is given back";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EntmakeRefuses,
    ::testing::Values(
        RefusedCase{"UnknownType", "((0 . \"SPLINE\") (10 0 0 0))"},
        RefusedCase{"LineWithoutEnd", "((0 . \"LINE\") (10 0 0 0))"},
        RefusedCase{"CircleWithoutRadius", "((0 . \"CIRCLE\") (10 0 0 0) (40 . 0))"},
        RefusedCase{"InsertOfAMissingBlock", "((0 . \"INSERT\") (2 . \"NONE\") (10 0 0 0))"},
        RefusedCase{"XdataOfAnUnregisteredApp",
                    "((0 . \"LINE\") (10 0 0 0) (11 1 1 0) (-3 (\"NOAPP\" (1000 . \"x\"))))"},
        RefusedCase{"NotAList", "\"LINE\""}, RefusedCase{"EndWithoutBlock", "((0 . \"ENDBLK\"))"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST_F(Entmake, BlockDefinitionThenATaggedInsertOnANewLayer) {
    EXPECT_EQ(run("(car (entmake '((0 . \"BLOCK\") (2 . \"MARK\") (10 0 0 0))))"),
              "(0 . \"BLOCK\")");
    EXPECT_NE(run("(entmake '((0 . \"CIRCLE\") (10 0 0 0) (40 . 2.0)))"), "nil");
    EXPECT_EQ(run("(entmake '((0 . \"ENDBLK\")))"), "\"MARK\"");
    EXPECT_EQ(run("(entlast)"), "nil") << "the circle is in the block, not in model space";
    EXPECT_EQ(run("(regapp \"QUORVANE\")"), "\"QUORVANE\"");
    // The second call answers nil because the name is already registered. The registration has to
    // come before the insert below, whose xdata would otherwise be refused.
    EXPECT_EQ(run("(regapp \"QUORVANE\")"), "nil");
    EXPECT_NE(
        run("(entmake '((0 . \"INSERT\") (2 . \"MARK\") (10 5.0 6.0 0.0) (8 . \"E-DEV\") (50 . 1.5)"
            " (-3 (\"QUORVANE\" (1000 . \"LIGHT\") (1071 . 7)))))"),
        "nil");
    EXPECT_EQ(run("(cdr (assoc 0 (entget (entlast))))"), "\"INSERT\"");
    EXPECT_EQ(run("(cdr (assoc 8 (entget (entlast))))"), "\"E-DEV\"");
    EXPECT_EQ(run("(cdr (assoc 10 (entget (entlast))))"), "(5.0 6.0 0.0)");
    AcDbObjectId last;
    // Keeps the id of the last entity visited; with an empty layout it stays null and the
    // assertion on the opened pointer stops the test.
    for (AcDbObjectId id : qv::selection::layoutEntities(document_->database())) last = id;
    AcDbObjectPointer<AcDbBlockReference> ref(last, AcDb::kForRead);
    ASSERT_TRUE(ref);
    EXPECT_DOUBLE_EQ(ref->rotation(), 1.5);
    resbuf* xdata = ref->xData("QUORVANE");
    ASSERT_NE(xdata, nullptr);
    ASSERT_NE(xdata->rbnext, nullptr);
    // The text is in the second buffer of the chain, one past the head, and the number follows it
    // in the third.
    EXPECT_STREQ(xdata->rbnext->resval.rstring, "LIGHT");
    ASSERT_NE(xdata->rbnext->rbnext, nullptr);
    EXPECT_EQ(xdata->rbnext->rbnext->resval.rlong, 7);
    acutRelRb(xdata);
}

}  // namespace
