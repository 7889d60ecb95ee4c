// Editor input from the scripted queue (points, corners, keywords, numbers, texts), prompts as
// the user sees them, bad answers, and the UCS transformation.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "platform/host/cmdline.h"
#include "platform/host/editor.h"
#include "platform/host/scripted_input.h"
#include "platform/host/ucs.h"

namespace {

using qv::input::Answer;
using qv::input::AnswerKind;

class Editor : public ::testing::Test {
protected:
    void SetUp() override {
        qv::input::clear();
        qv::input::clearPrompts();
        qv::cmdline::clear();
        qv::editor::reset();
    }
    void TearDown() override {
        qv::input::clear();
        qv::ucs::setCurrent(AcGeMatrix3d::kIdentity);
        qv::ucs::setRefused(false);
    }
};

TEST_F(Editor, PointAnswersEnterCancelAndAnEmptyQueue) {
    struct Case {
        std::vector<Answer> answers;
        int rc;
        double x, y;
    } cases[] = {
        {{Answer::point(1, 2, 3)}, RTNORM, 1, 2},
        {{Answer::enter()}, RTNONE, 0, 0},
        {{Answer::cancel()}, RTCAN, 0, 0},
        {{}, RTCAN, 0, 0},                              // nothing queued reads as a cancel
        {{Answer::messageBox(1)}, RTCAN, 0, 0},         // another kind: reported, a cancel
        {{Answer::of(AnswerKind::Point, {1})}, RTCAN, 0, 0},  // a malformed point
        {{Answer::keyword("Undo"), Answer::point(4, 5)}, RTNORM, 4, 5},  // no such keyword: asked again
    };
    for (const auto& c : cases) {
        qv::input::clear();
        qv::input::clearPrompts();
        for (const auto& a : c.answers) qv::input::push(a);
        ads_point p = {0, 0, 0};
        EXPECT_EQ(acedGetPoint(nullptr, "\nFirst fence point crossing wall:", p), c.rc) << c.answers.size();
        EXPECT_EQ(p[0], c.x);
        EXPECT_EQ(p[1], c.y);
        EXPECT_EQ(qv::input::prompts().front(), "\nFirst fence point crossing wall:");
    }
    EXPECT_EQ(qv::input::mismatchCount(), 0);  // clear() resets the count; the last case had none
}

TEST_F(Editor, WrongAnswersAreReportedOnTheCommandLine) {
    qv::input::push(Answer::file("a.qvd"));
    ads_point p;
    EXPECT_EQ(acedGetPoint(nullptr, "\nPick:", p), RTCAN);
    EXPECT_EQ(qv::input::mismatchCount(), 1);
    EXPECT_THAT(qv::cmdline::text(), ::testing::HasSubstr("bad scripted answer for acedGetPoint: expected point, got file"));
    EXPECT_EQ(qv::input::size(), 0u);  // consumed, so a script never loops on it
}

TEST_F(Editor, BasePointCornerAndLastPoint) {
    ads_point base = {1, 1, 7}, p;
    qv::input::push(Answer::point(5, 6, 0));
    EXPECT_EQ(acedGetPoint(base, "\nSecond fence point:", p), RTNORM);
    EXPECT_EQ(p[0], 5);
    ASSERT_TRUE(qv::editor::lastPoint());
    EXPECT_EQ(*qv::editor::lastPoint(), AcGePoint3d(5, 6, 0));
    // A corner lies at the base point's elevation; without a base point it is refused.
    qv::input::push(Answer::point(3, 4, 2));
    EXPECT_EQ(acedGetCorner(base, "\nSecond crossing point:", p), RTNORM);
    EXPECT_EQ(p[2], 7);
    EXPECT_EQ(acedGetCorner(nullptr, "\nSecond crossing point:", p), RTERROR);
    EXPECT_THAT(qv::input::prompts(), ::testing::ElementsAre("\nSecond fence point:", "\nSecond crossing point:"));
    // The command line shows the prompt followed by what was typed.
    EXPECT_THAT(qv::cmdline::text(), ::testing::HasSubstr("\nSecond fence point:5,6,0"));
}

TEST_F(Editor, InitGetKeywordsAndFlagsApplyToTheNextCallOnly) {
    ads_point p;
    acedInitGet(RSG_NONULL, "Undo eXit");
    qv::input::push(Answer::enter());  // refused: asked again
    qv::input::push(Answer::keyword("x"));
    EXPECT_EQ(acedGetPoint(nullptr, "\nNext point or [Undo/eXit]:", p), RTKWORD);
    char word[8];
    EXPECT_EQ(acedGetInput(word, sizeof word), RTNORM);
    EXPECT_STREQ(word, "eXit");
    EXPECT_EQ(qv::input::prompts().size(), 2u);
    // Consumed: Enter is an answer again, keywords are gone.
    qv::input::push(Answer::enter());
    EXPECT_EQ(acedGetPoint(nullptr, "\nNext:", p), RTNONE);

    acedInitGet(0, "Yes No");
    qv::input::push(Answer::keyword("maybe"));
    qv::input::push(Answer::keyword("NO"));
    char kw[4];
    EXPECT_EQ(acedGetKword("\nContinue? [Yes/No]:", kw, sizeof kw), RTNORM);
    EXPECT_STREQ(kw, "No");
    EXPECT_THAT(qv::cmdline::text(), ::testing::HasSubstr("Invalid option keyword."));
}

TEST_F(Editor, NumbersAndTexts) {
    double r = 0;
    int i = 0;
    acedInitGet(RSG_NOZERO | RSG_NONEG, nullptr);
    qv::input::push(Answer::of(AnswerKind::Real, {0}));
    qv::input::push(Answer::of(AnswerKind::Real, {-2}));
    qv::input::push(Answer::of(AnswerKind::Integer, {3}));
    EXPECT_EQ(acedGetReal("\nSize:", &r), RTNORM);
    EXPECT_EQ(r, 3.0);
    qv::input::push(Answer::of(AnswerKind::Integer, {40000}));
    qv::input::push(Answer::of(AnswerKind::Integer, {-4}));
    EXPECT_EQ(acedGetInt("\nCount:", &i), RTNORM);
    EXPECT_EQ(i, -4);
    ads_point base = {0, 0, 0};
    qv::input::push(Answer::point(3, 4));
    EXPECT_EQ(acedGetDist(base, "\nDistance:", &r), RTNORM);
    EXPECT_EQ(r, 5.0);

    char text[6];
    qv::input::push(Answer::of(AnswerKind::Text, {}, "two words"));
    EXPECT_EQ(acedGetString(0, "\nName:", text, sizeof text), RTNORM);
    EXPECT_STREQ(text, "two");
    qv::input::push(Answer::of(AnswerKind::Text, {}, "two words"));
    EXPECT_EQ(acedGetString(1, "\nName:", text, sizeof text), RTNORM);
    EXPECT_STREQ(text, "two w");  // cut to the buffer, terminated
    qv::input::push(Answer::enter());
    EXPECT_EQ(acedGetString(1, "\nName:", text, sizeof text), RTNORM);
    EXPECT_STREQ(text, "");
}

// acedTrans between the world and a UCS turned a quarter about z and moved to (10, 0, 0).
TEST_F(Editor, UcsTransforms) {
    ASSERT_TRUE(qv::ucs::setFromAxes(AcGePoint3d(10, 0, 0), AcGeVector3d(0, 2, 0), AcGeVector3d(-1, 1, 0)));
    resbuf world{}, ucs{}, bad{};
    world.restype = RTSHORT, world.resval.rint = 0;
    ucs.restype = RTLONG, ucs.resval.rlong = 1;
    bad.restype = RTSHORT, bad.resval.rint = 2;
    struct Case {
        ads_point in;
        const resbuf* from;
        const resbuf* to;
        int disp;
        double out[3];
    } cases[] = {
        {{1, 0, 0}, &ucs, &world, 0, {10, 1, 0}},
        {{0, 1, 0}, &ucs, &world, 0, {9, 0, 0}},
        {{10, 1, 0}, &world, &ucs, 0, {1, 0, 0}},
        {{1, 0, 0}, &ucs, &world, 1, {0, 1, 0}},  // a displacement is not moved
        {{0, 0, 5}, &ucs, &world, 0, {10, 0, 5}},
        {{3, 4, 5}, &world, &world, 0, {3, 4, 5}},
    };
    for (const auto& c : cases) {
        ads_point out;
        ASSERT_EQ(acedTrans(c.in, c.from, c.to, c.disp, out), RTNORM);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(out[k], c.out[k], 1e-12) << c.in[0] << "," << c.in[1] << " " << k;
    }
    ads_point p = {1, 2, 3}, out = {7, 7, 7};
    EXPECT_EQ(acedTrans(p, &bad, &world, 0, out), RTERROR);
    EXPECT_EQ(out[0], 7);  // untouched
    qv::ucs::setRefused(true);
    EXPECT_EQ(acedTrans(p, &ucs, &world, 0, out), RTERROR);
    qv::ucs::setRefused(false);
    // Parallel or zero axes are refused and leave the UCS as it was.
    AcGeMatrix3d before = qv::ucs::current();
    EXPECT_FALSE(qv::ucs::setFromAxes(AcGePoint3d(0, 0, 0), AcGeVector3d(1, 0, 0), AcGeVector3d(2, 0, 0)));
    EXPECT_FALSE(qv::ucs::setFromAxes(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 0), AcGeVector3d(0, 1, 0)));
    EXPECT_TRUE(qv::ucs::current() == before);
}

}  // namespace
