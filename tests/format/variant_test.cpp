/*
 * Checks what the host's variant readers give for many kinds of stored value, and which type its
 * key makers choose. Small builders set a type tag and the matching payload, and one loop runs a
 * table of values through four readers. Dates and seek keys have their own tests, which probe the
 * ends of the accepted ranges.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "host/geometry_utils.h"

namespace {
VARIANT make(VARTYPE vt) {
    VARIANT v;
    v.vt = vt;
    return v;
}
VARIANT i2(short x) { VARIANT v = make(VT_I2); v.iVal = x; return v; }
VARIANT i4(LONG x) { VARIANT v = make(VT_I4); v.lVal = x; return v; }
VARIANT r4(float x) { VARIANT v = make(VT_R4); v.fltVal = x; return v; }
VARIANT r8(double x) { VARIANT v = make(VT_R8); v.dblVal = x; return v; }
// VARIANT_TRUE is -1, which is why the table expects -1 and not 1 for true.
VARIANT boolean(bool x) { VARIANT v = make(VT_BOOL); v.boolVal = x ? VARIANT_TRUE : VARIANT_FALSE; return v; }
VARIANT byte(BYTE x) { VARIANT v = make(VT_UI1); v.bVal = x; return v; }
VARIANT date(DATE x) { VARIANT v = make(VT_DATE); v.date = x; return v; }
VARIANT text(const char* x) { VARIANT v = make(VT_BSTR); v.bstrVal = x; return v; }
// Currency is an integer scaled by 10,000, so 12345 stands for 1.2345; the readers are expected to
// give 0 and empty text for it.
VARIANT currency(long long x) { VARIANT v = make(VT_CY); v.cyVal.int64 = x; return v; }

struct ReaderCase {
    const char* name;
    VARIANT value;
    long asLong;
    double asDouble;
    const char* asString;
    const char* asText;  // two places; NULL: not checked
};

TEST(VariantReaders, EveryTypeThroughEachReader) {
    // Fractions are cut toward zero for a long (-2.7 gives -2), text is not parsed as a number
    // ("12" gives 0), and display text loses trailing blanks but keeps leading ones.
    const ReaderCase cases[] = {
        {"empty", make(VT_EMPTY), 0, 0.0, "", ""},
        {"null", make(VT_NULL), 0, 0.0, "", ""},
        {"short", i2(-5), -5, -5.0, "", "-5"},
        {"long", i4(70000), 70000, 70000.0, "", "70000"},
        {"float", r4(-2.75f), -2, -2.75, "", "-2.75"},
        {"double", r8(-2.7), -2, -2.7, "", "-2.7"},
        {"doubleWithThousands", r8(1234.5), 1234, 1234.5, "", "1,234.5"},
        {"doubleRoundsUp", r8(999.999), 999, 999.999, "", "1,000"},
        {"doubleTooLarge", r8(1e300), LONG_MAX, 1e300, "", nullptr},
        {"true", boolean(true), -1, 0.0, "", "-1"},
        {"false", boolean(false), 0, 0.0, "", "0"},
        {"byte", byte(200), 200, 200.0, "", "200"},
        {"text", text("  Panel A  "), 0, 0.0, "  Panel A  ", "  Panel A"},
        {"numericText", text("12"), 0, 0.0, "12", "12"},
        {"date", date(45658.75), 0, 0.0, "", "1/1/2025 6:00:00 PM"},
        {"currency", currency(12345), 0, 0.0, "", ""},
    };
    for (const ReaderCase& c : cases) {
        EXPECT_EQ(variantToLong(c.value), c.asLong) << c.name;
        EXPECT_DOUBLE_EQ(variantToDouble(c.value), c.asDouble) << c.name;
        // Starts non-empty so that a reader that leaves the string untouched for a type without
        // text fails the test.
        CString s = "left over";
        variantToString(s, c.value);
        EXPECT_EQ(s.str(), c.asString) << c.name;
        if (c.asText != nullptr) {
            EXPECT_EQ(variantToText(c.value, 2).str(), c.asText) << c.name;
        }
    }
    EXPECT_EQ(variantToLong(r8(-1e300)), LONG_MIN);
    EXPECT_EQ(variantToText(r8(1234.5678), 0).str(), "1,235");
}

TEST(VariantReaders, DatesInOneFixedForm) {
    // Day 0 is 12/30/1899 and the fraction counts forward from midnight even for negative days:
    // -1.25 is 12/29/1899 plus a quarter day, 6:00 AM. A whole day shows no time, except day 0,
    // which shows only the time. Values outside years 100 to 9999 give empty text.
    const std::pair<DATE, const char*> cases[] = {
        {45658.0, "1/1/2025"},
        {2.5, "1/1/1900 12:00:00 PM"},
        {-1.25, "12/29/1899 6:00:00 AM"},
        {0.0, "12:00:00 AM"},
        {0.5, "12:00:00 PM"},
        {3661.0 / 86400.0, "1:01:01 AM"},
        {36526.999999, "1/2/2000"},  // rounded to the second, into the next day
        {2958465.0, "12/31/9999"},
        {-657434.0, "1/1/100"},
        {2958466.0, ""},
        {-657435.0, ""},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(variantToText(date(value), 0).str(), expected) << value;
}

TEST(SeekKeys, TypesAndValues) {
    COleVariant key = makeLongVariant(42);
    EXPECT_EQ(key.vt, VT_I4);
    EXPECT_EQ(key.lVal, 42);
    // Beyond 32 bits the value is kept whole, never wrapped into another key.
    key = makeLongVariant(5000000000L);
    EXPECT_EQ(key.vt, VT_I8);
    EXPECT_EQ(key.llVal, 5000000000LL);
    EXPECT_EQ(makeLongVariant(INT32_MIN).vt, VT_I4);
    key = makeTextVariant("Main Panel");
    EXPECT_EQ(key.vt, VT_BSTR);
    EXPECT_EQ(key.bstrVal.str(), "Main Panel");
    EXPECT_EQ(makeTextVariant(nullptr).bstrVal.str(), "");
    key = makeTextVariantOfType(CString("sKey"), VT_BSTR);
    EXPECT_EQ(key.vt, VT_BSTR);
    EXPECT_EQ(key.bstrVal.str(), "sKey");
    EXPECT_EQ(makeEmptyVariant().vt, VT_EMPTY);
}
}  // namespace
