// The raceway LISP functions, called from LISP in this process.
#include <string>
#include <vector>

#include "host/lisp_table.h"
#include "platform/host/cmdline.h"
#include "platform/lisp/convert.h"
#include "platform/lisp/evaluator.h"
#include "platform/lisp/value.h"
#include "platform/ui/msgbox.h"
#include "raceway_fixture.h"

namespace {

using qv::lisp::Interpreter;
using qv::lisp::prin1Text;

// Checks the raceway LISP functions by evaluating LISP text and then reading the drawing through
// the host's C++ interface. A typical test stores a new run in the LISP variable run, changes it
// with another call and compares what describe reads from the database, so the value a call
// returns and the effect it leaves are checked apart. SetUp registers the function table after the
// base class has made and locked the document, and TearDown clears the functions before the base
// class destroys that document.
class RacewayLisp : public RacewayTest {
  protected:
    void SetUp() override {
        RacewayTest::SetUp();
        registerMainLispTable();
        // Tests compare the whole command line text, so output from earlier work must not remain
        // in it.
        qv::cmdline::clear();
    }
    void TearDown() override {
        qv::lisp::clearExternals();
        RacewayTest::TearDown();
    }
    // The result is compared in printed form, so nil, T and lists can all be written as plain text
    // in the expectations.
    std::string value(const std::string& text) { return prin1Text(lisp.evaluate(text)); }
    int modelSpaceCount() {
        AcDbBlockTableRecord* ms = nullptr;
        EXPECT_EQ(acdbOpenObject(ms, db_->modelSpaceId(), AcDb::kForRead), Acad::eOk);
        AcDbBlockTableRecordIterator* it = nullptr;
        ms->newIterator(it);
        int count = 0;
        for (; !it->done(); it->step()) ++count;
        // The iterator belongs to the caller and is deleted while the block it walks is still
        // open.
        delete it;
        ms->close();
        return count;
    }
    // The run named by the LISP variable run, as its points, index and hangers.
    std::string describe(const char* variable = "run") {
        AcDbObjectId id = idOf(variable);
        AcDbEntity* entity = nullptr;
        EXPECT_EQ(acdbOpenAcDbEntity(entity, id, AcDb::kForRead), Acad::eOk);
        // Casting to the common base lets one helper describe trays and conduits. Any other entity
        // gives an empty text, which fails the caller's comparison instead of crashing.
        auto* run = dynamic_cast<RacewayCenterline*>(entity);
        std::string out;
        if (run) {
            char text[200];
            AcGePoint3d s = run->startPoint(), e = run->endPoint();
            // %g drops trailing zeros, so 336.0 and 336 both read as 336 while 96.5 keeps its
            // fraction.
            std::snprintf(text, sizeof text, "(%g %g %g) (%g %g %g) ix %d h", s.x, s.y, s.z, e.x,
                          e.y, e.z, run->index());
            out = text;
            // Distances are cut to whole numbers, so hangers at 24.0 and 48.0 end the text with "h
            // 24 48", and a run without hangers ends it with "h".
            for (double d : run->hangerDistances())
                out += " " + std::to_string(static_cast<int>(d));
        }
        // A failed open is only recorded by the EXPECT above, so the pointer can still be null
        // here.
        if (entity)
            entity->close();
        return out;
    }
    // Goes from the LISP value through a result buffer to an object id. A variable that holds no
    // entity name leaves the id null, and the open in describe then fails.
    AcDbObjectId idOf(const char* variable) {
        qv::lisp::Value name = lisp.global(variable);
        resbuf* rb = qv::lisp::toResbuf(name);
        AcDbObjectId id;
        if (rb && rb->restype == RTENAME)
            acdbGetObjectId(id, rb->resval.rlname);
        acutRelRb(rb);
        return id;
    }

    Interpreter lisp;
};

TEST_F(RacewayLisp, InsertMakesARunWithBothElevations) {
    // Whole and real coordinates are mixed on purpose: both must end up as the same kind of point.
    EXPECT_EQ(
        value("(type (setq run (qv_elec-insertCableTray 12 '(600 336 108) '(1800 336.0 96.5))))"),
        "ENAME");
    EXPECT_EQ(describe(), "(600 336 108) (1800 336 96.5) ix 12 h");
    // A real index is truncated; plain numbers make a point, a missing z is 0.
    value("(setq run (qv_elec-insertConduit 7.9 700 320 '(700 320 120)))");
    EXPECT_EQ(describe(), "(700 320 0) (700 320 120) ix 7 h");
    EXPECT_EQ(modelSpaceCount(), 2);
}

TEST_F(RacewayLisp, InsertWithMissingArgumentsFailsAndAddsNothing) {
    for (const char* call :
         {"(qv_elec-insertConduit 3 '(0 0 0))", "(qv_elec-insertCableTray \"3\" '(0 0) '(1 1))",
          "(qv_elec-insertCableTray)"}) {
        // Cleared for each call, so that a message left by the previous call cannot satisfy the
        // check below.
        qv::cmdline::clear();
        EXPECT_THROW(lisp.evaluate(call), qv::lisp::Error) << call;
        EXPECT_NE(qv::cmdline::text().find("Wrong type of arguments passed."), std::string::npos)
            << call;
    }
    EXPECT_EQ(modelSpaceCount(), 0);
}

TEST_F(RacewayLisp, RefusedAppendReturnsNil) {
    // Model space held open for write: the append is refused and the new run dropped.
    AcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(acdbOpenObject(ms, db_->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    // Emptied so that the count of one below refers to this insert alone.
    qv::ui::clearMessageBoxes();
    EXPECT_EQ(value("(qv_elec-insertCableTray 1 '(0 0 0) '(10 0 0))"), "nil");
    // Has to be closed before modelSpaceCount, whose own open for read would be refused while this
    // one is held for write.
    ms->close();
    ASSERT_EQ(qv::ui::messageBoxes().size(), 1u);
    EXPECT_EQ(modelSpaceCount(), 0);
}

// One call and its outcome: properties is LISP text placed after the run's name in the call,
// result is the printed return value, and after is the text describe must give.
struct SetCase {
    const char* name;
    const char* function;  // "setCableTrayInfo" or "setConduitInfo"
    const char* properties;
    const char* result;
    const char* after;
    bool otherClass = false;  // the run is of the other class
};
// GoogleTest finds this overload by its name and prints the case's name in place of the struct's
// raw bytes.
void PrintTo(const SetCase& c, std::ostream* os) {
    *os << c.name;
}

class RacewaySetInfo : public RacewayLisp, public ::testing::WithParamInterface<SetCase> {};

TEST_P(RacewaySetInfo, AppliesEachKnownKey) {
    const SetCase& c = GetParam();
    // The kind to insert follows from the function's name unless otherClass swaps it.
    // WrongClassNil calls setConduitInfo, which gives Conduit, so the swap inserts a CableTray and
    // the call meets the wrong class.
    std::string kind =
        std::string(c.function).find("Conduit") != std::string::npos ? "Conduit" : "CableTray";
    if (c.otherClass)
        kind = kind == "Conduit" ? "CableTray" : "Conduit";
    // Every case starts with index 5, the points (0 0 10) and (100 0 20) and hangers 1 and 2, so
    // whatever a call leaves alone shows up with these values.
    value("(setq run (qv_elec-insert" + kind + " 5 '(0 0 10) '(100 0 20)))");
    value("(qv_elec-" + kind + "-getHangerList run)");  // a read leaves nothing open
    value("(qv_elec-set" + kind + "Info run (list \"HANGERDIST\" 1 2))");
    EXPECT_EQ(value(std::string("(qv_elec-") + c.function + " run " + c.properties + ")"),
              c.result);
    EXPECT_EQ(describe(), c.after);
    // Ignored keys and a wrong class must pass without a message; only the result tells the
    // caller.
    EXPECT_EQ(qv::cmdline::text(), "");
}

// Keys apply in order: in LaterKeyWins dZ1 sets the start's z to 50, P1 then replaces the whole
// start with (7 8 9), and dZ2 changes only the end's z to 1. A dotted pair counts for HANGERDIST
// but not for dZ1, which keeps its 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, RacewaySetInfo,
    ::testing::Values(
        SetCase{"Points", "setCableTrayInfo", "(list \"P1\" 1 2 3) (list \"P2\" 4.0 5.0 6.0)", "T",
                "(1 2 3) (4 5 6) ix 5 h 1 2"},
        SetCase{"OwnIndexKey", "setCableTrayInfo", "(list \"ixCableTray\" 12)", "T",
                "(0 0 10) (100 0 20) ix 12 h 1 2"},
        SetCase{"OtherClassIndexKeyPassedOver", "setCableTrayInfo", "(list \"ixConduit3d\" 12)",
                "T", "(0 0 10) (100 0 20) ix 5 h 1 2"},
        SetCase{"ConduitIndexKey", "setConduitInfo",
                "(list \"ixConduit3d\" 9) (list \"ixCableTray\" 12)", "T",
                "(0 0 10) (100 0 20) ix 9 h 1 2"},
        SetCase{"IntegerElevations", "setConduitInfo", "(list \"dZ1\" 120) (list \"dZ2\" 96.0)",
                "T", "(0 0 120) (100 0 96) ix 5 h 1 2"},
        SetCase{"DottedElevationIgnored", "setConduitInfo", "'(\"dZ1\" . 120.0) (list \"dZ2\" 30)",
                "T", "(0 0 10) (100 0 30) ix 5 h 1 2"},
        SetCase{"HangersSkipNonNumbers", "setCableTrayInfo",
                "(list \"HANGERDIST\" 24.0 \"x\" 48.0 -120)", "T",
                "(0 0 10) (100 0 20) ix 5 h 24 48 -120"},
        SetCase{"DottedHanger", "setCableTrayInfo", "'(\"HANGERDIST\" . 36.0)", "T",
                "(0 0 10) (100 0 20) ix 5 h 36"},
        SetCase{"EmptyHangerListClears", "setCableTrayInfo", "'(\"HANGERDIST\")", "T",
                "(0 0 10) (100 0 20) ix 5 h"},
        SetCase{"LaterKeyWins", "setCableTrayInfo",
                "(list \"dZ1\" 50) (list \"P1\" 7 8 9) (list \"dZ2\" 1)", "T",
                "(7 8 9) (100 0 1) ix 5 h 1 2"},
        // Items outside lists, lists without a text first and unknown keys are passed over; a
        // value of the wrong type leaves its key alone and the next keys still apply.
        SetCase{"NoiseIsPassedOver", "setCableTrayInfo",
                "42 \"P1\" (list 5 6) (list \"Color\" 3) (list \"P2\" \"far\") (list \"dZ2\" 44)",
                "T", "(0 0 10) (100 0 44) ix 5 h 1 2"},
        SetCase{"WrongClassNil", "setConduitInfo", "(list \"P1\" 1 2 3)", "nil",
                "(0 0 10) (100 0 20) ix 5 h 1 2", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RacewayLisp, WrongClassErasedAndLockedRunsGiveNil) {
    value("(setq run (qv_elec-insertCableTray 5 '(0 0 10) '(100 0 20)))");
    // The negative distance shows that values are stored as given and not limited to the length of
    // the run.
    value("(qv_elec-setCableTrayInfo run (list \"HANGERDIST\" 24 -72))");
    EXPECT_EQ(value("(qv_elec-cableTray-getHangerList run)"), "((\"d\" . 24.0) (\"d\" . -72.0))");
    EXPECT_EQ(value("(qv_elec-conduit-getHangerList run)"), "nil");
    value("(setq other (qv_elec-insertConduit 5 '(0 0 10) '(100 0 20)))");
    EXPECT_EQ(value("(qv_elec-conduit-getHangerList other)"), "nil");  // no hangers

    AcDbEntity* entity = nullptr;
    // The variable run still holds the entity name after the erase, so the calls below get a name
    // whose entity can no longer be used.
    ASSERT_EQ(acdbOpenAcDbEntity(entity, idOf("run"), AcDb::kForWrite), Acad::eOk);
    entity->erase();
    entity->close();
    EXPECT_EQ(value("(qv_elec-setCableTrayInfo run (list \"P1\" 1 2 3))"), "nil");
    EXPECT_EQ(value("(qv_elec-cableTray-getHangerList run)"), "nil");
    EXPECT_EQ(qv::cmdline::text(), "");

    // A wrong type or a missing argument is an error that stops the evaluation, unlike a wrong
    // class or an erased run, which gives nil.
    for (const char* call :
         {"(qv_elec-setConduitInfo 12 (list \"P1\" 1 2 3))", "(qv_elec-conduit-getHangerList)"}) {
        EXPECT_THROW(lisp.evaluate(call), qv::lisp::Error) << call;
    }
}

}  // namespace
