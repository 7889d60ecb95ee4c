// Selection sets over a small drawing: crossing windows, windows and fences against the drawn
// geometry (entities touched only at a corner included), "X" with DXF-name filters, the host's
// order, set names, interactive selection and entity picks.
#include <gmock/gmock.h>

#include "dwg/fixture.h"
#include "platform/host/cmdline.h"
#include "platform/host/editor.h"
#include "platform/host/scripted_input.h"
#include "platform/host/selection.h"
#include "platform/host/ucs.h"

namespace {

using qv::input::Answer;
using qv::input::AnswerKind;

class Selection : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        qv::input::clear();
        qv::input::clearPrompts();
        qv::editor::reset();
        qv::ucs::setCurrent(AcGeMatrix3d::kIdentity);
        baseSets_ = qv::selection::openSetCount();
        // L: a line; C: a circle; P: a closed lightweight square; T: a text; R: an old-style
        // closed triangle. Created in this order.
        ids_["L"] = add(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0)));
        ids_["C"] = add(new AcDbCircle(AcGePoint3d(20, 0, 0), AcGeVector3d::kZAxis, 2));
        auto* square = new AcDbPolyline();
        square->addVertexAt(0, AcGePoint2d(30, 0));
        square->addVertexAt(1, AcGePoint2d(40, 0));
        square->addVertexAt(2, AcGePoint2d(40, 10));
        square->addVertexAt(3, AcGePoint2d(30, 10));
        square->setClosed(true);
        ids_["P"] = add(square);
        ids_["T"] = add(new AcDbText(AcGePoint3d(0, 20, 0), "AB", AcDbObjectId::kNull, 1.0));
        AcGePoint3dArray corners;
        corners.append(AcGePoint3d(50, 0, 0));
        corners.append(AcGePoint3d(60, 0, 0));
        corners.append(AcGePoint3d(55, 5, 0));
        ids_["R"] = add(new AcDb2dPolyline(AcDb::k2dSimplePoly, corners, 0.0, true));
    }
    void TearDown() override {
        EXPECT_EQ(qv::selection::openSetCount(), baseSets_) << "selection sets left allocated";
        qv::ucs::setCurrent(AcGeMatrix3d::kIdentity);
        qv::input::clear();
        DrawingTest::TearDown();
    }

    // The letters of a set's entities in set order; frees the set.
    std::string letters(ads_name set) {
        long n = 0;
        EXPECT_EQ(acedSSLength(set, &n), RTNORM);
        std::string out;
        for (long i = 0; i < n; ++i) {
            ads_name e;
            EXPECT_EQ(acedSSName(set, i, e), RTNORM);
            out += letterOf(e);
        }
        EXPECT_EQ(acedSSFree(set), RTNORM);
        return out;
    }
    std::string letterOf(const ads_name e) {
        AcDbObjectId id;
        EXPECT_EQ(acdbGetObjectId(id, e), Acad::eOk);
        for (const auto& [letter, each] : ids_)
            if (each == id) return letter;
        return "?";
    }
    // What a selection gives: the letters, or "" when it selects nothing (RTERROR).
    std::string select(const char* mode, const void* p1, const void* p2, const resbuf* filter = nullptr) {
        ads_name set;
        int rc = acedSSGet(mode, p1, p2, filter, set);
        if (rc != RTNORM) {
            EXPECT_EQ(rc, RTERROR);
            return "";
        }
        return letters(set);
    }

    std::map<std::string, AcDbObjectId> ids_;
    int baseSets_ = 0;
};

struct WindowCase {
    const char* mode;
    double x1, y1, x2, y2;
    const char* expected;  // newest first
};

TEST_F(Selection, WindowsSelectFromTheDrawnGeometry) {
    const WindowCase cases[] = {
        {"C", 9, -1, 11, 1, "L"},          // the line's end inside
        {"C", 10, 0, 12, 5, "L"},          // touching only at the window's corner
        {"C", 5, -1, 6, 1, "L"},           // crossing the middle, no end inside
        {"C", 31, 1, 39, 9, ""},           // inside the square, touching nothing
        {"C", 40, 10, 45, 15, "P"},        // corner on corner
        {"C", 22, 0, 23, 1, "C"},          // touching the circle's rightmost point
        {"C", 0.5, 20.5, 0.6, 20.6, "T"},  // inside the text's box
        {"C", 45, 15, 40, 10, "P"},        // corners in any order
        {"C", -5, -5, 100, 100, "RTPCL"},  // everything, most recent first
        {"W", -1, -1, 11, 1, "L"},
        {"W", -1, -1, 10, 0, "L"},         // on the window's edges counts as inside
        {"W", -1, -1, 9, 1, ""},
        {"W", 17, -3, 41, 11, "PC"},
    };
    for (const auto& c : cases) {
        ads_point a = {c.x1, c.y1, 0}, b = {c.x2, c.y2, 0};
        EXPECT_EQ(select(c.mode, a, b), c.expected) << c.mode << " " << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
}

TEST_F(Selection, FencesSelectWhatTheyMeet) {
    struct Case {
        std::vector<std::pair<double, double>> points;
        const char* expected;
    } cases[] = {
        {{{5, -5}, {5, 5}}, "L"},
        {{{10, -5}, {10, 0}}, "L"},              // ends on the line's end point
        {{{25, 5}, {30, 10}}, "P"},              // ends on the square's corner
        {{{0, -5}, {100, -5}}, ""},
        {{{15, 1}, {35, 1}}, "PC"},
        {{{0.5, 19}, {0.5, 22}}, "T"},
        {{{-1, 1}, {5, -1}, {5, 25}, {0.5, 25}, {0.5, 20.5}}, "TL"},  // a path of several legs
    };
    for (const auto& c : cases) {
        resbuf* list = nullptr;
        resbuf* last = nullptr;
        for (const auto& [x, y] : c.points) {
            resbuf* rb = acutNewRb(RTPOINT);
            rb->resval.rpoint[0] = x, rb->resval.rpoint[1] = y;
            (last ? last->rbnext : list) = rb;
            last = rb;
        }
        EXPECT_EQ(select("F", list, nullptr), c.expected) << c.points.size() << " points from " << c.points[0].first;
        acutRelRb(list);
    }
}

TEST_F(Selection, AllWithATypeFilterInTheHostsOrder) {
    struct Case {
        const char* type;
        const char* expected;
    } cases[] = {
        {"POLYLINE", "R"}, {"LWPOLYLINE", "P"}, {"line", "L"}, {"*LINE", "RPL"},
        {"CIRCLE,TEXT", "TC"}, {"QV_ELECROOM", ""}, {"?INE", "L"},
    };
    for (const auto& c : cases) {
        resbuf* filter = acutBuildList(RTDXF0, c.type, 0);
        EXPECT_EQ(select("X", nullptr, nullptr, filter), c.expected) << c.type;
        acutRelRb(filter);
    }
    EXPECT_EQ(select("X", nullptr, nullptr), "RTPCL");
    EXPECT_EQ(select("_X", nullptr, nullptr), "RTPCL");

    // An erased entity is no longer selected.
    AcDbEntity* e = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(e, ids_["T"], AcDb::kForWrite), Acad::eOk);
    e->erase();
    e->close();
    EXPECT_EQ(select("X", nullptr, nullptr), "RPCL");
}

TEST_F(Selection, WindowsAreInTheCurrentUcs) {
    // A UCS whose origin is the square's corner (30, 0), turned a quarter: its x axis is the
    // world's y axis.
    ASSERT_TRUE(qv::ucs::setFromAxes(AcGePoint3d(30, 0, 0), AcGeVector3d(0, 1, 0), AcGeVector3d(-1, 0, 0)));
    ads_point a = {-1, -1, 0}, b = {0, 0, 0};
    EXPECT_EQ(select("C", a, b), "P");
    ads_point c = {3, 3, 0}, d = {9, 9, 0};  // world x 21..27, y 3..9: above the circle
    EXPECT_EQ(select("C", c, d), "");
}

TEST_F(Selection, BadRequestsFailCleanly) {
    qv::cmdline::clear();
    resbuf* colorFilter = acutBuildList(62, 1, 0);
    ads_name set;
    EXPECT_EQ(acedSSGet("X", nullptr, nullptr, colorFilter, set), RTERROR);
    EXPECT_THAT(qv::cmdline::text(), ::testing::HasSubstr("selection filter group 62 is not supported"));
    acutRelRb(colorFilter);
    EXPECT_EQ(acedSSGet("Q", nullptr, nullptr, nullptr, set), RTERROR);
    EXPECT_THAT(qv::cmdline::text(), ::testing::HasSubstr("selection mode \"Q\" is not supported"));
    ads_point only = {1, 1, 0};
    resbuf* one = acutBuildList(RTPOINT, only, 0);
    EXPECT_EQ(acedSSGet("F", one, nullptr, nullptr, set), RTERROR);
    acutRelRb(one);
    EXPECT_EQ(acedSSGet("C", nullptr, nullptr, nullptr, set), RTERROR);

    // Set names: a freed set, one that never was, and indexes out of range all fail.
    ASSERT_EQ(acedSSGet("X", nullptr, nullptr, nullptr, set), RTNORM);
    long n = 0;
    ads_name e;
    EXPECT_EQ(acedSSName(set, 5, e), RTERROR);
    EXPECT_EQ(acedSSName(set, -1, e), RTERROR);
    EXPECT_EQ(acedSSFree(set), RTNORM);
    EXPECT_EQ(acedSSFree(set), RTERROR);
    EXPECT_EQ(acedSSLength(set, &n), RTERROR);
    EXPECT_EQ(acedSSName(set, 0, e), RTERROR);
    ads_name entityName;
    acdbGetAdsName(entityName, ids_["L"]);
    EXPECT_EQ(acedSSLength(entityName, &n), RTERROR);  // an entity name is not a set
}

TEST_F(Selection, InteractiveSelectionAddsAndRemoves) {
    const char* prompts[2] = {"\nSelect one-line feeder:  ", "\nRemove one-line feeder:  "};
    qv::input::push(Answer::entityAt(5, 0.2));
    qv::input::push(Answer::of(AnswerKind::Selection, {-5, -5, 100, 100}, "C"));
    qv::input::push(Answer::keyword("R"));
    qv::input::push(Answer::entityAt(22.1, 0));
    qv::input::push(Answer::enter());
    ads_name set;
    ASSERT_EQ(acedSSGet(":$", prompts, nullptr, nullptr, set), RTNORM);
    EXPECT_EQ(letters(set), "LRTP");
    EXPECT_THAT(qv::input::prompts(), ::testing::ElementsAre(prompts[0], prompts[0], prompts[0], prompts[1], prompts[1]));

    // With a filter only matching entities are taken; nothing taken is no set.
    resbuf* filter = acutBuildList(RTDXF0, "CIRCLE", 0);
    qv::input::push(Answer::entityAt(5, 0));
    qv::input::push(Answer::enter());
    EXPECT_EQ(acedSSGet(nullptr, nullptr, nullptr, filter, set), RTERROR);
    acutRelRb(filter);

    // Cancel drops the selection; so does an answer of the wrong kind (reported).
    qv::input::push(Answer::entityAt(5, 0));
    qv::input::push(Answer::cancel());
    EXPECT_EQ(acedSSGet(nullptr, nullptr, nullptr, nullptr, set), RTCAN);
    int faults = qv::input::mismatchCount();
    qv::input::push(Answer::messageBox(1));
    EXPECT_EQ(acedSSGet(nullptr, nullptr, nullptr, nullptr, set), RTCAN);
    EXPECT_EQ(qv::input::mismatchCount(), faults + 1);
    qv::input::push(Answer::of(AnswerKind::Selection, {1, 2, 3}, "C"));
    EXPECT_EQ(acedSSGet(nullptr, nullptr, nullptr, nullptr, set), RTCAN);
    EXPECT_EQ(qv::input::mismatchCount(), faults + 2);
}

TEST_F(Selection, EntityPicks) {
    ads_name e;
    ads_point at;
    ads_name lineName;
    acdbGetAdsName(lineName, ids_["L"]);

    qv::input::push(Answer::entity({lineName[0], lineName[1]}));
    ASSERT_EQ(acedEntSel(nullptr, e, at), RTNORM);
    EXPECT_EQ(letterOf(e), "L");
    EXPECT_EQ(qv::input::prompts().back(), "\nSelect object: ");

    // A point picks the nearest entity within the aperture; the pick point comes back.
    qv::input::push(Answer::entityAt(21.9, 0.3));
    ASSERT_EQ(acedEntSel("\nSpecify break point:", e, at), RTNORM);
    EXPECT_EQ(letterOf(e), "C");
    EXPECT_EQ(at[0], 21.9);
    EXPECT_EQ(at[1], 0.3);
    EXPECT_EQ(qv::input::prompts().back(), "\nSpecify break point:");

    // A miss and Enter answer RTERROR at once; Cancel and an empty queue RTCAN.
    qv::input::push(Answer::entityAt(5, 3));
    EXPECT_EQ(acedEntSel(nullptr, e, at), RTERROR);
    qv::input::push(Answer::enter());
    EXPECT_EQ(acedEntSel(nullptr, e, at), RTERROR);
    qv::input::push(Answer::cancel());
    EXPECT_EQ(acedEntSel(nullptr, e, at), RTCAN);
    EXPECT_EQ(acedEntSel(nullptr, e, at), RTCAN);

    // The name of an erased entity, or of nothing, is reported and fails.
    AcDbEntity* line = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(line, ids_["L"], AcDb::kForWrite), Acad::eOk);
    line->erase();
    line->close();
    qv::cmdline::clear();
    qv::input::push(Answer::entity({lineName[0], lineName[1]}));
    EXPECT_EQ(acedEntSel(nullptr, e, at), RTERROR);
    EXPECT_THAT(qv::cmdline::text(), ::testing::HasSubstr("bad scripted answer for acedEntSel"));
    qv::input::push(Answer::entity({999999, 0}));
    EXPECT_EQ(acedEntSel(nullptr, e, at), RTERROR);
    // The erased line is not hit by a point either.
    qv::input::push(Answer::entityAt(5, 0));
    EXPECT_EQ(acedEntSel(nullptr, e, at), RTERROR);
}

}  // namespace
