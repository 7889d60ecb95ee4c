/*
 * Checks the readers that take LISP arguments off a resbuf list one at a time. Each table row
 * describes a list in short form; build turns it into real resbufs, one reader is applied to it,
 * and the test compares the success flag, the value and the place where the cursor ends up. The
 * readers share one contract: a success moves the cursor past what was consumed, with one
 * exception for flags at a list end, while a failure moves nothing and writes nothing. Callers
 * depend on that to try another reader on the same item.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/lisp_args.h"
#include "platform/host/adslisp.h"

namespace {

// One item of an argument list: its type and value.
struct Item {
    short type;
    // A single number sits in a, and an entity name uses a and b for its two parts. Double holds
    // every short and the long values used here exactly, so one field type serves all kinds.
    double a = 0, b = 0, c = 0;  // number, or point coordinates
    const char* text = nullptr;
};
Item real(double v) { return {RTREAL, v}; }
Item shortInt(int v) { return {RTSHORT, static_cast<double>(v)}; }
Item longInt(long v) { return {RTLONG, static_cast<double>(v)}; }
Item text(const char* s) { return {RTSTR, 0, 0, 0, s}; }
Item point2(double x, double y) { return {RTPOINT, x, y}; }
Item point3(double x, double y, double z) { return {RT3DPOINT, x, y, z}; }
// The type is a DXF group code instead of one of the RT constants, as in entity data. It lets a
// row offer an item that stores a suitable value under a type the reader has to refuse.
Item dxf(short code, double x = 0, double y = 0, double z = 0) { return {code, x, y, z}; }
// For items that carry no value: nil, T and the list brackets.
Item mark(short type) { return {type}; }

// Appends through a pointer to the last link, so the items keep their order and an empty vector
// gives a null list. The caller owns the result and releases it with acutRelRb.
resbuf* build(const std::vector<Item>& items) {
    resbuf* head = nullptr;
    resbuf** link = &head;
    for (const Item& item : items) {
        resbuf* rb = acutNewRb(item.type);
        // resval is a union, so the type decides which member may be written. Group code 10 counts
        // as a point and fills all three coordinates, just as RT3DPOINT does.
        switch (rbValueKind(item.type)) {
            case RbValueKind::Real: rb->resval.rreal = item.a; break;
            case RbValueKind::Short: rb->resval.rint = static_cast<short>(item.a); break;
            case RbValueKind::Long: rb->resval.rlong = static_cast<long>(item.a); break;
            case RbValueKind::Point:
                rb->resval.rpoint[0] = item.a;
                rb->resval.rpoint[1] = item.b;
                rb->resval.rpoint[2] = item.c;
                break;
            case RbValueKind::String: {
                const char* s = item.text ? item.text : "";
                // The list owns its own copy of the text, ending zero included, because the
                // literal in the table must not be released with the list.
                rb->resval.rstring = static_cast<char*>(std::malloc(std::strlen(s) + 1));
                std::strcpy(rb->resval.rstring, s);
                break;
            }
            case RbValueKind::Name:
                rb->resval.rlname[0] = static_cast<long>(item.a);
                rb->resval.rlname[1] = static_cast<long>(item.b);
                break;
            // Markers have no value to fill in.
            default: break;
        }
        *link = rb;
        link = &rb->rbnext;
    }
    return head;
}

enum class Reader { Int, Real, RealStrict, String, Bool, Point, Point2d, ListBegin, ListEnd,
                    Ename, ObjectId, Skip };

struct ReaderCase {
    const char* name;
    Reader reader;
    std::vector<Item> items;
    bool ok;
    std::vector<double> value;  // number, flag (0/1) or coordinates
    // The index counts from 0. A failed read gives 0 because the cursor has not moved, or -1 if
    // the list was empty from the start.
    int cursorAfter;            // index of the cursor item afterwards; -1 = end of the list
    const char* textValue = nullptr;
};

void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

class LispReaders : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(LispReaders, ValueAndCursor) {
    const ReaderCase& c = GetParam();
    resbuf* list = build(c.items);
    // The readers move this copy, while list keeps the head for the walk and the release below.
    resbuf* cursor = list;
    bool ok = false;
    std::vector<double> got;
    CString gotText;
    switch (c.reader) {
        case Reader::Int: {
            // Copied to got only on success, so whatever a failed read leaves in v is not examined
            // here.
            int v = -777;
            ok = getLispInt(cursor, v);
            if (ok) got = {static_cast<double>(v)};
            break;
        }
        case Reader::Real: {
            double v = 0;
            ok = getLispReal(cursor, v);
            if (ok) got = {v};
            break;
        }
        case Reader::RealStrict: {
            double v = 0;
            ok = getLispRealStrict(cursor, v);
            if (ok) got = {v};
            break;
        }
        case Reader::String: ok = getLispString(cursor, gotText); break;
        case Reader::Bool: {
            bool v = false;
            ok = getLispBool(cursor, v);
            if (ok) got = {v ? 1.0 : 0.0};
            break;
        }
        case Reader::Point: {
            AcGePoint3d p;
            ok = getLispPoint(cursor, p);
            if (ok) got = {p.x, p.y, p.z};
            break;
        }
        case Reader::Point2d: {
            AcGePoint2d p;
            ok = getLispPoint2d(cursor, p);
            if (ok) got = {p.x, p.y};
            break;
        }
        case Reader::ListBegin: ok = getLispListBegin(cursor); break;
        case Reader::ListEnd: ok = getLispListEnd(cursor); break;
        case Reader::Ename: {
            ads_name n = {0, 0};
            ok = getLispEname(cursor, n);
            if (ok) got = {static_cast<double>(n[0]), static_cast<double>(n[1])};
            break;
        }
        // The rows for this reader all expect failure, so there is no id to compare.
        case Reader::ObjectId: {
            AcDbObjectId id;
            ok = getLispObjectId(cursor, id);
            break;
        }
        // Skipping returns nothing and cannot fail, even at the end of a list, so success is
        // filled in by hand.
        case Reader::Skip:
            skipLispArg(cursor);
            ok = true;
            break;
    }
    EXPECT_EQ(ok, c.ok);
    if (c.ok) {
        EXPECT_EQ(got.size(), c.value.size());
        // Bounded by both sizes: the size check above does not stop the test, and a mismatch must
        // not read past the shorter vector.
        for (std::size_t i = 0; i < got.size() && i < c.value.size(); ++i) {
            EXPECT_DOUBLE_EQ(got[i], c.value[i]) << i;
        }
        if (c.textValue) {
            EXPECT_STREQ(gotText.GetString(), c.textValue);
        }
    }
    // Turns the cursor back into an index by walking from the head. In SkipNestedList the inner
    // list closes at item 4 and the outer one at item 5, so the cursor stops at item 6, the text
    // "b". A null cursor lets the walk run to the end, and its count is then replaced by -1.
    int index = 0;
    const resbuf* walk = list;
    while (walk && walk != cursor) {
        walk = walk->rbnext;
        ++index;
    }
    EXPECT_EQ(cursor == nullptr ? -1 : index, c.cursorAfter);
    acutRelRb(list);
}

// Gives a null list, so the reader starts with a null cursor.
const std::vector<Item> kNone{};

// Types are matched strictly: group code 62 stores a short, yet the integer reader refuses it.
// Three-dimensional points take as many numbers as they can use: four reals give (1, 2, 3) and
// leave the cursor at 3, while two reals before a text give z = 0 and leave it at 2. A short
// followed by a text fails and puts the cursor back at 0. An infinite third number fails the whole
// point instead of falling back to two numbers. A z that the item type or the reader does not use
// may be infinite.
INSTANTIATE_TEST_SUITE_P(
    Cases, LispReaders,
    ::testing::Values(
        // Integers: shorts sign-extended, longs, reals truncated toward zero.
        ReaderCase{"IntFromRealTruncates", Reader::Int, {real(2.9), text("x")}, true, {2}, 1},
        ReaderCase{"IntFromNegativeReal", Reader::Int, {real(-2.9)}, true, {-2}, -1},
        ReaderCase{"IntFromShort", Reader::Int, {shortInt(-5)}, true, {-5}, -1},
        ReaderCase{"IntFromLong", Reader::Int, {longInt(100000)}, true, {100000}, -1},
        ReaderCase{"IntFromHugeRealFails", Reader::Int, {real(1e12)}, false, {}, 0},
        ReaderCase{"IntFromTextFails", Reader::Int, {text("5")}, false, {}, 0},
        ReaderCase{"IntFromDxfCodeFails", Reader::Int, {dxf(62), shortInt(1)}, false, {}, 0},
        ReaderCase{"IntFromNegativeDxfCodeFails", Reader::Int, {dxf(-1)}, false, {}, 0},
        ReaderCase{"IntAtEndFails", Reader::Int, kNone, false, {}, -1},
        // Reals: reals, or integers converted.
        ReaderCase{"RealFromReal", Reader::Real, {real(2.5)}, true, {2.5}, -1},
        ReaderCase{"RealFromShort", Reader::Real, {shortInt(3), real(1)}, true, {3}, 1},
        ReaderCase{"RealFromLong", Reader::Real, {longInt(-70000)}, true, {-70000}, -1},
        ReaderCase{"RealFromDxfCodeFails", Reader::Real, {dxf(40)}, false, {}, 0},
        ReaderCase{"RealFromTextFails", Reader::Real, {text("1")}, false, {}, 0},
        ReaderCase{"RealStrictFromReal", Reader::RealStrict, {real(1.5)}, true, {1.5}, -1},
        ReaderCase{"RealStrictFromShortFails", Reader::RealStrict, {shortInt(1)}, false, {}, 0},
        // Texts and entity names.
        ReaderCase{"String", Reader::String, {text("abc"), real(1)}, true, {}, 1, "abc"},
        ReaderCase{"StringFromShortFails", Reader::String, {shortInt(1)}, false, {}, 0},
        ReaderCase{"Ename", Reader::Ename, {{RTENAME, 7, 9}}, true, {7, 9}, -1},
        ReaderCase{"EnameFromTextFails", Reader::Ename, {text("e")}, false, {}, 0},
        ReaderCase{"ObjectIdOfUnknownNameFails", Reader::ObjectId, {{RTENAME, 123456789, 0}},
                   false, {}, 0},
        ReaderCase{"ObjectIdFromShortFails", Reader::ObjectId, {shortInt(1)}, false, {}, 0},
        // Flags.
        ReaderCase{"BoolNil", Reader::Bool, {mark(RTNIL), mark(RTT)}, true, {0}, 1},
        ReaderCase{"BoolListEndStays", Reader::Bool, {mark(RTLE)}, true, {0}, 0},
        ReaderCase{"BoolListBeginFails", Reader::Bool, {mark(RTLB), mark(RTLE)}, false, {}, 0},
        ReaderCase{"BoolT", Reader::Bool, {mark(RTT)}, true, {1}, -1},
        ReaderCase{"BoolZeroIsTrue", Reader::Bool, {shortInt(0)}, true, {1}, -1},
        ReaderCase{"BoolText", Reader::Bool, {text("")}, true, {1}, -1},
        ReaderCase{"BoolAtEndFails", Reader::Bool, kNone, false, {}, -1},
        // 3D points: point items, DXF points, two or three numbers.
        ReaderCase{"Point3dItem", Reader::Point, {point3(1, 2, 3)}, true, {1, 2, 3}, -1},
        ReaderCase{"Point2dItemGetsZeroZ", Reader::Point, {point2(1, 2)}, true, {1, 2, 0}, -1},
        ReaderCase{"PointDxf10", Reader::Point, {dxf(10, 4, 5, 6), real(1)}, true, {4, 5, 6}, 1},
        ReaderCase{"PointDxf17", Reader::Point, {dxf(17, 1, 1, 1)}, true, {1, 1, 1}, -1},
        ReaderCase{"PointDxf18IsNoPoint", Reader::Point, {dxf(18, 1, 1, 1)}, false, {}, 0},
        ReaderCase{"PointThreeMixedNumbers", Reader::Point,
                   {shortInt(1), shortInt(-2), real(3.5)}, true, {1, -2, 3.5}, -1},
        ReaderCase{"PointTwoRealsThenText", Reader::Point, {real(1), real(2), text("t")}, true,
                   {1, 2, 0}, 2},
        ReaderCase{"PointTwoLongsAtEnd", Reader::Point, {longInt(70000), longInt(5)}, true,
                   {70000, 5, 0}, -1},
        ReaderCase{"PointFourNumbersLeavesFourth", Reader::Point,
                   {real(1), real(2), real(3), real(4)}, true, {1, 2, 3}, 3},
        ReaderCase{"PointShortThenTextFails", Reader::Point, {shortInt(1), text("t")}, false, {},
                   0},
        ReaderCase{"PointOneNumberFails", Reader::Point, {real(1)}, false, {}, 0},
        ReaderCase{"PointFromTextFails", Reader::Point, {text("1,2")}, false, {}, 0},
        // 2D points: point items or two reals, never integers.
        ReaderCase{"Point2dTwoShortsFail", Reader::Point2d, {shortInt(1), shortInt(2)}, false,
                   {}, 0},
        ReaderCase{"Point2dTwoReals", Reader::Point2d, {real(1), real(2), real(3)}, true, {1, 2},
                   2},
        ReaderCase{"Point2dRealThenShortFails", Reader::Point2d, {real(1), shortInt(2)}, false,
                   {}, 0},
        ReaderCase{"Point2dFrom3dItem", Reader::Point2d, {point3(1, 2, 3)}, true, {1, 2}, -1},
        ReaderCase{"Point2dFromDxf11", Reader::Point2d, {dxf(11, 5, 6, 7)}, true, {5, 6}, -1},
        // Lists and skipping.
        ReaderCase{"ListBegin", Reader::ListBegin, {mark(RTLB), mark(RTLE)}, true, {}, 1},
        ReaderCase{"ListBeginOnEndFails", Reader::ListBegin, {mark(RTLE)}, false, {}, 0},
        ReaderCase{"ListEnd", Reader::ListEnd, {mark(RTLE), real(1)}, true, {}, 1},
        ReaderCase{"ListEndOnNilFails", Reader::ListEnd, {mark(RTNIL)}, false, {}, 0},
        ReaderCase{"SkipOne", Reader::Skip, {text("a"), text("b")}, true, {}, 1},
        ReaderCase{"SkipAtEnd", Reader::Skip, kNone, true, {}, -1},
        // A list is skipped to its matching end, nested lists included; a list end alone is
        // one item; an unclosed list runs to the end.
        ReaderCase{"SkipNestedList", Reader::Skip,
                   {mark(RTLB), shortInt(1), mark(RTLB), text("a"), mark(RTLE), mark(RTLE),
                    text("b")},
                   true, {}, 6},
        ReaderCase{"SkipListEndAlone", Reader::Skip, {mark(RTLE), mark(RTLE)}, true, {}, 1},
        ReaderCase{"SkipUnclosedList", Reader::Skip, {mark(RTLB), real(1)}, true, {}, -1},
        // Numbers that are not finite are of the wrong type for every number and point reader.
        ReaderCase{"RealInfinite", Reader::Real, {real(HUGE_VAL)}, false, {}, 0},
        ReaderCase{"RealNotANumber", Reader::Real, {real(NAN)}, false, {}, 0},
        ReaderCase{"RealStrictInfinite", Reader::RealStrict, {real(-HUGE_VAL)}, false, {}, 0},
        ReaderCase{"IntInfinite", Reader::Int, {real(HUGE_VAL)}, false, {}, 0},
        ReaderCase{"PointItemInfiniteZ", Reader::Point, {point3(1, 2, HUGE_VAL)}, false, {}, 0},
        ReaderCase{"Point2dItemUnusedZIgnored", Reader::Point, {{RTPOINT, 1, 2, HUGE_VAL}}, true,
                   {1, 2, 0}, -1},
        ReaderCase{"PointNumbersNotANumberY", Reader::Point, {real(1), real(NAN), real(3)},
                   false, {}, 0},
        ReaderCase{"PointNumbersInfiniteZ", Reader::Point, {real(1), real(2), real(HUGE_VAL)},
                   false, {}, 0},
        ReaderCase{"PointDxfInfinite", Reader::Point, {dxf(10, HUGE_VAL, 0, 0)}, false, {}, 0},
        ReaderCase{"Point2dItemNotANumber", Reader::Point2d, {point3(NAN, 2, 0)}, false, {}, 0},
        ReaderCase{"Point2dItemInfiniteZIgnored", Reader::Point2d, {point3(1, 2, HUGE_VAL)},
                   true, {1, 2}, -1},
        ReaderCase{"Point2dRealsInfinite", Reader::Point2d, {real(1), real(-HUGE_VAL)}, false,
                   {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A missing last argument inside a list reads as nil. Had the flag reader consumed the list end,
// the list end reader after it would find nothing and the whole list would be rejected.
TEST(LispReaders, FlagAtListEndLeavesTheEndForTheNextReader) {
    resbuf* list = build({mark(RTLB), mark(RTLE)});
    // Starts behind the opening bracket, on the list end itself.
    resbuf* cursor = list->rbnext;
    // Starts as true, so the false below proves that the reader wrote it.
    bool flag = true;
    EXPECT_TRUE(getLispBool(cursor, flag));
    EXPECT_FALSE(flag);
    EXPECT_TRUE(getLispListEnd(cursor));
    EXPECT_EQ(cursor, nullptr);
    acutRelRb(list);
}

// Covers what the table test leaves out, since that one ignores the value after a failure. Callers
// can thus preset a default and keep it when the argument has the wrong type.
TEST(LispReaders, FailedReadLeavesOutputUnchanged) {
    resbuf* list = build({text("x")});
    resbuf* cursor = list;
    int value = 42;
    EXPECT_FALSE(getLispInt(cursor, value));
    EXPECT_EQ(value, 42);
    AcGePoint3d p(7, 8, 9);
    // Uses the same cursor as the failed integer read, which is still on the text item. The point
    // reader must refuse that too and leave all three coordinates alone.
    EXPECT_FALSE(getLispPoint(cursor, p));
    EXPECT_EQ(p, AcGePoint3d(7, 8, 9));
    acutRelRb(list);
}

}  // namespace
