// The drag jig fed from the scripted queue: its statuses (normal, cancel, null response, no
// change), cursor motion before the pick, the display prompt, ortho mode and the UCS.
#include <gtest/gtest.h>

#include "platform/host/dbents.h"
#include "platform/host/docman.h"
#include "platform/host/editor.h"
#include "platform/host/jig.h"
#include "platform/host/scripted_input.h"
#include "platform/host/ucs.h"

namespace {

using qv::input::Answer;

Answer motion(double x, double y) {
    Answer a = Answer::point(x, y);
    a.text = "drag";
    return a;
}

// A line that counts how often the host draws it.
class CountedLine : public AcDbLine {
public:
    int draws = 0;
    Adesk::Boolean worldDraw(AcGiWorldDraw* w) override {
        ++draws;
        return AcDbLine::worldDraw(w);
    }
};

// A jig in the manner of the module's outline jigs: it reports no change when the point is
// the last one sampled, and moves the line's end on update.
class LineJig : public AcEdJig {
public:
    explicit LineJig(int controls, const AcGePoint3d* base = nullptr) : base_(base) {
        setUserInputControls(static_cast<UserInputControls>(controls));
    }
    DragStatus sampler() override {
        AcGePoint3d p;
        DragStatus s = base_ ? acquirePoint(p, *base_) : acquirePoint(p);
        if (s == kNormal && sampled_ && p == last_) return kNoChange;
        if (s == kNormal) last_ = p, sampled_ = true;
        return s;
    }
    Adesk::Boolean update() override {
        ++updates;
        line_.setEndPoint(last_);
        return true;
    }
    AcDbEntity* entity() const override { return const_cast<CountedLine*>(&line_); }

    int updates = 0;
    int draws() const { return line_.draws; }
    AcGePoint3d end() const { return line_.endPoint(); }

private:
    const AcGePoint3d* base_;
    CountedLine line_;
    AcGePoint3d last_;
    bool sampled_ = false;
};

class Jig : public ::testing::Test {
protected:
    void SetUp() override {
        qv::input::clear();
        qv::input::clearPrompts();
        qv::editor::reset();
    }
    void TearDown() override {
        qv::input::clear();
        qv::ucs::setCurrent(AcGeMatrix3d::kIdentity);
        qv::host::setSysVarString("ORTHOMODE", "0");
    }
};

TEST_F(Jig, DragStatuses) {
    constexpr int kNull = AcEdJig::kNullResponseAccepted;
    struct Case {
        const char* name;
        int controls;
        std::vector<Answer> answers;
        AcEdJig::DragStatus status;
        int updates;
        AcGePoint3d end;
        std::size_t left;  // answers still queued afterwards
    } cases[] = {
        {"pick", 0, {Answer::point(1, 2)}, AcEdJig::kNormal, 1, {1, 2, 0}, 0},
        {"enter accepted", kNull, {Answer::enter(), Answer::point(9, 9)}, AcEdJig::kNull, 0, {0, 0, 0}, 1},
        {"enter ignored", 0, {Answer::enter(), Answer::point(3, 3)}, AcEdJig::kNormal, 1, {3, 3, 0}, 0},
        {"cancel", kNull, {Answer::cancel()}, AcEdJig::kCancel, 0, {0, 0, 0}, 0},
        {"empty queue", kNull, {}, AcEdJig::kCancel, 0, {0, 0, 0}, 0},
        {"motion then pick", 0, {motion(1, 1), motion(2, 2), Answer::point(4, 4)}, AcEdJig::kNormal, 3, {4, 4, 0}, 0},
        {"pick where the cursor was", 0, {motion(1, 1), motion(2, 2), Answer::point(2, 2)}, AcEdJig::kNoChange, 2, {2, 2, 0}, 0},
        {"motion then cancel", 0, {motion(1, 1), Answer::cancel()}, AcEdJig::kCancel, 1, {1, 1, 0}, 0},
        {"motion then enter", kNull, {motion(5, 1), Answer::enter()}, AcEdJig::kNull, 1, {5, 1, 0}, 0},
        {"wrong kind", 0, {Answer::keyword("X")}, AcEdJig::kCancel, 0, {0, 0, 0}, 0},
        {"malformed point", 0, {Answer::of(qv::input::AnswerKind::Point, {1})}, AcEdJig::kCancel, 0, {0, 0, 0}, 0},
    };
    for (const auto& c : cases) {
        qv::input::clear();
        for (const auto& a : c.answers) qv::input::push(a);
        LineJig jig(c.controls);
        jig.setDispPrompt("\nSpecify next %s point / <Finish>:", "room");
        EXPECT_EQ(jig.drag(), c.status) << c.name;
        EXPECT_EQ(jig.updates, c.updates) << c.name;
        EXPECT_EQ(jig.draws(), c.updates) << c.name;  // drawn after each update
        EXPECT_EQ(jig.end(), c.end) << c.name;
        EXPECT_EQ(qv::input::size(), c.left) << c.name;
        EXPECT_EQ(qv::input::prompts().back(), "\nSpecify next room point / <Finish>:");
    }
    EXPECT_EQ(qv::input::mismatchCount(), 1);  // the malformed point (clear() reset the count)
}

// A run of drags as the outline jigs do it: one prompt per drag, the picks in order, ended by
// Enter.
TEST_F(Jig, ARunOfDragsEndsWithEnter) {
    for (const auto& a : {motion(1, 0), Answer::point(1, 1), Answer::point(2, 2), Answer::enter()}) qv::input::push(a);
    LineJig jig(AcEdJig::kNullResponseAccepted);
    std::vector<AcGePoint3d> picked;
    jig.setDispPrompt("\nSpecify first room point:");
    for (;;) {
        AcEdJig::DragStatus s = jig.drag();
        if (s != AcEdJig::kNormal) {
            EXPECT_EQ(s, AcEdJig::kNull);
            break;
        }
        picked.push_back(jig.end());
        jig.setDispPrompt("\nSpecify next room point / <Finish>:");
    }
    ASSERT_EQ(picked.size(), 2u);
    EXPECT_EQ(picked[1], AcGePoint3d(2, 2, 0));
    EXPECT_EQ(qv::input::prompts().size(), 3u);
    EXPECT_EQ(qv::input::prompts()[0], "\nSpecify first room point:");
    ASSERT_TRUE(qv::editor::lastPoint());
    EXPECT_EQ(*qv::editor::lastPoint(), AcGePoint3d(2, 2, 0));  // picks move the last point, motion does not
}

TEST_F(Jig, OrthoModeAndTheUcs) {
    qv::host::setSysVarString("ORTHOMODE", "1");
    qv::editor::setLastPoint(AcGePoint3d(0, 0, 0));
    qv::input::push(Answer::point(5, 1));
    LineJig ortho(AcEdJig::kGovernedByOrthoMode);
    EXPECT_EQ(ortho.drag(), AcEdJig::kNormal);
    EXPECT_EQ(ortho.end(), AcGePoint3d(5, 0, 0));
    // Without the control, ortho mode does not apply.
    qv::input::push(Answer::point(5, 1));
    LineJig free(0);
    EXPECT_EQ(free.drag(), AcEdJig::kNormal);
    EXPECT_EQ(free.end(), AcGePoint3d(5, 1, 0));
    // From a base point.
    AcGePoint3d base(2, 2, 0);
    qv::input::push(Answer::point(3, 9));
    LineJig fromBase(AcEdJig::kGovernedByOrthoMode, &base);
    EXPECT_EQ(fromBase.drag(), AcEdJig::kNormal);
    EXPECT_EQ(fromBase.end(), AcGePoint3d(2, 9, 0));

    // Typed points are in the UCS; the jig gets world points.
    qv::host::setSysVarString("ORTHOMODE", "0");
    qv::ucs::setCurrent(AcGeMatrix3d::translation(AcGeVector3d(10, 0, 0)));
    qv::input::push(Answer::point(1, 1));
    LineJig moved(0);
    EXPECT_EQ(moved.drag(), AcEdJig::kNormal);
    EXPECT_EQ(moved.end(), AcGePoint3d(11, 1, 0));
}

}  // namespace
