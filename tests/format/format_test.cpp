/*
 * Holds the number, length and SQL text functions to tables of expected texts. Decimal formatting
 * is also compared with a second implementation built on fcvt, over a few thousand values. Lengths
 * in the dash form are formatted and parsed back, so the two directions have to agree. The last
 * tests work with state outside the functions: the spinner's position, the captured command line
 * text and the handler that answers Lisp calls.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "host/formatting.h"
#include "platform/host/adslisp.h"
#include "platform/host/cmdline.h"

namespace {
// With trim set, trailing zeros go, and the point goes too when no decimals are left: 4.0 at two
// places gives "4" instead of "4.00".
struct DecimalCase {
    double value;
    int places;
    bool trim;
    const char* expected;
};

TEST(FormatDecimal, Table) {
    // An exact half goes to the even digit: 0.5 gives "0" and 1.5 gives "2" at zero places.
    // Rounding can also lengthen the whole part, as 999.999 gives "1000.00". A place count of -1
    // is taken as 0, so 2.75 gives "3", and 12 is taken as 9.
    const DecimalCase cases[] = {
        {3.14159, 2, true, "3.14"},      {3.14159, 2, false, "3.14"},    {2.5, 3, true, "2.5"},
        {2.5, 3, false, "2.500"},        {0.05, 2, true, "0.05"},        {0.05, 2, false, "0.05"},
        {4.0, 2, true, "4"},             {4.0, 2, false, "4.00"},        {123.456, 0, true, "123"},
        {123.456, 0, false, "123"},      {999.999, 2, false, "1000.00"}, {-3.14159, 3, false, "-3.142"},
        {-2.5, 3, true, "-2.5"},         {0.0, 2, false, "0.00"},        {0.0, 0, true, "0"},
        {0.00001, 5, false, "0.00001"},  {0.000015, 5, true, "0.00002"}, {1234567.5, 1, false, "1234567.5"},
        {100.0, 2, true, "100"},         {10.10, 5, true, "10.1"},       {0.5, 0, true, "0"},
        {1.5, 0, true, "2"},             {-0.6, 0, true, "-1"},
        // Values that round to zero carry no sign.
        {-0.001, 2, false, "0.00"},      {-0.001, 2, true, "0"},         {-0.0, 3, false, "0.000"},
        {-0.4, 0, false, "0"},           {-0.004, 2, true, "0"},         {-1e-9, 5, false, "0.00000"},
        // Places outside 0..9 are bounded.
        {1.0 / 3.0, 12, false, "0.333333333"}, {0.000000001, 9, false, "0.000000001"},
        {2.75, -1, false, "3"},
    };
    for (const DecimalCase& c : cases) {
        EXPECT_EQ(formatDecimal(c.value, c.places, c.trim).str(), c.expected)
            << c.value << " places " << c.places << (c.trim ? " trimmed" : "");
    }
}

// The text built digit by digit from the C library's fixed-point conversion, reading only the
// digits it produced; a rounded zero loses its sign.
std::string referenceDecimal(double value, int places, bool trim) {
    int point = 0, negative = 0;
    // Copied into a string at once, because fcvt returns a buffer that its next call overwrites.
    // The digits carry no point and no sign; those come back through the other two arguments.
    std::string digits = fcvt(value, places, &point, &negative);
    // The point is a position in the digits: "12346" with point 3 splits into "123" and "46". At
    // zero or below there is no whole part, so "0" stands in.
    std::string whole = point >= 1 ? digits.substr(0, static_cast<size_t>(point)) : "0";
    if (point < 1 && places < -point) return "0";
    // Starts as nine zeros, so places for which fcvt gave no digit read as zero. It can serve up
    // to nine places.
    std::string field(9, '0');
    std::string after = point >= 1 ? digits.substr(static_cast<size_t>(point)) : digits;
    // A negative point counts the zeros between the decimal point and the first digit. For 0.05 at
    // two places the digits are "5" and the point is -1, so the 5 goes to index 1 and the field
    // becomes "05".
    size_t offset = point < 0 ? static_cast<size_t>(-point) : 0;
    for (size_t i = 0; i < after.size() && offset + i < field.size(); ++i) field[offset + i] = after[i];
    field.resize(static_cast<size_t>(places));
    // Cuts after the last digit that is not zero: "500" becomes "5". When the field is all zeros
    // the search finds nothing and the whole field goes, which also drops the point below.
    if (trim) field.erase(field.find_last_not_of('0') == std::string::npos ? 0 : field.find_last_not_of('0') + 1);
    std::string text = whole + (field.empty() ? "" : "." + field);
    // Judged on the finished text and not on the value: -0.004 at two places reads "0.00" and
    // loses its sign, while -0.006 reads "0.01" and keeps it.
    bool zero = text.find_first_not_of("0.") == std::string::npos;
    return (negative && !zero ? "-" : "") + text;
}

TEST(FormatDecimal, AgreesWithTheFixedPointConversionForPlacesZeroToFive) {
    // A fixed seed gives the same values on each run with the same library, so a mismatch can be
    // repeated.
    std::mt19937_64 random(20261221);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::vector<double> values = {0.5, 1.5, 2.5, 0.125, 0.0625, 1e-6, 123456.789, -7.77777};
    // The exponent runs from -3 to 5, so the values range from thousandths to a hundred thousand,
    // with both signs.
    for (int i = 0; i < 3000; ++i) values.push_back(unit(random) * std::pow(10.0, i % 9 - 3));
    // Eighths end within three decimals, so the added 0.0005 lands on half of the third place: 1 /
    // 8 + 0.0005 = 0.1255. Whether it rounds up or down depends on the double's exact binary
    // value, where a shortcut such as scaling by 1000 could go wrong.
    for (int k = -200; k <= 200; ++k) values.push_back(k / 8.0 + 0.0005);  // near half-way cases
    for (double v : values) {
        for (int places = 0; places <= 5; ++places) {
            for (bool trim : {false, true}) {
                // Stops at the first mismatch; a faulty rounding rule could otherwise print
                // thousands of failures.
                ASSERT_EQ(formatDecimal(v, places, trim).str(), referenceDecimal(v, places, trim))
                    << v << " places " << places << " trim " << trim;
            }
        }
    }
}

// INT_MIN has no positive counterpart in an int, so a formatter that negates first would overflow.
// The text for LONG_MAX comes from the library because the width of long differs between
// platforms.
TEST(Integers, DecimalTexts) {
    EXPECT_EQ(formatInt(0).str(), "0");
    EXPECT_EQ(formatInt(-42).str(), "-42");
    EXPECT_EQ(formatInt(INT_MIN).str(), "-2147483648");
    EXPECT_EQ(formatLong(LONG_MAX).str(), std::to_string(LONG_MAX));
    EXPECT_EQ(formatLong(-7).str(), "-7");
}

TEST(ThousandsSeparators, Table) {
    // Grouping counts whole digits from the point to the left. The sign is not a digit, so "-123"
    // gets no comma in front, and decimals stay ungrouped however many there are. Texts without
    // digits come back as they are.
    const std::pair<const char*, const char*> cases[] = {
        {"1234567", "1,234,567"}, {"-123", "-123"},       {"12345.5", "12,345.5"},   {"-1234", "-1,234"},
        {"123", "123"},           {"1000", "1,000"},      {"", ""},                  {"0.12345", "0.12345"},
        {"1234.5678", "1,234.5678"}, {"-123456", "-123,456"}, {"100000000", "100,000,000"}, {"-", "-"},
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(insertThousandsSeparators(input).str(), expected) << input;
}

// The number is rounded and trimmed before it is grouped: 999.999 at two places becomes "1000" and
// then "1,000". Grouping first would miss the new digit.
TEST(ThousandsSeparators, NumbersWithCommas) {
    EXPECT_EQ(formatNumberWithCommas(1234.5, 2).str(), "1,234.5");
    EXPECT_EQ(formatNumberWithCommas(999.999, 2).str(), "1,000");
    EXPECT_EQ(formatNumberWithCommas(-1234567.891, 2).str(), "-1,234,567.89");
    EXPECT_EQ(formatNumberWithCommas(-0.001, 2).str(), "0");
    EXPECT_EQ(formatNumberWithCommas(12.0, 5).str(), "12");
}

// The places apply to the inches; the feet are whole.
struct FeetCase {
    double inches;
    int places;
    const char* expected;
};

TEST(FeetInches, LabelForm) {
    // 143.999 at two places becomes 144.00, which is 12 feet and no inches; split first, it would
    // give 11 feet and 12.00 inches. 143.994 becomes 143.99, which is 132 + 11.99. Zero inches are
    // left out, but zero feet are written: "0'-6\"".
    const FeetCase cases[] = {
        {150.5, 2, "12'-6.5\""}, {144.0, 2, "12'"},        {0.0, 2, "0'"},          {6.0, 0, "0'-6\""},
        {11.25, 2, "0'-11.25\""}, {150.25, 1, "12'-6.2\""}, {13.0, 3, "1'-1\""},      {11.6, 0, "1'"},
        // Rounded before the split: never 12 inches.
        {143.999, 2, "12'"},     {143.994, 2, "11'-11.99\""}, {23.9999, 3, "2'"},    {-143.999, 2, "-12'"},
        // One sign for a negative length; a length that rounds to zero has none.
        {-150.5, 2, "-12'-6.5\""}, {-6.0, 0, "-0'-6\""},    {-0.001, 2, "0'"},       {-144.0, 0, "-12'"},
    };
    for (const FeetCase& c : cases) {
        EXPECT_EQ(formatFeetInches(c.inches, c.places).str(), c.expected) << c.inches << " places " << c.places;
    }
}

TEST(FeetInches, DashFormAndItsParser) {
    // Unlike the label form, both parts are written even when zero, as in "12-0" and "0-0". The
    // sign stands in front of the feet and covers the whole length, so -0.5 gives "-0-0.5", where
    // the feet alone could not carry it.
    const std::pair<double, const char*> formatted[] = {
        {150.5, "12-6.5"}, {30.0, "2-6"},   {-30.0, "-2-6"},        {6.0, "0-6"},
        {0.0, "0-0"},      {144.0, "12-0"}, {12.0625, "1-0.0625"}, {-0.5, "-0-0.5"},
    };
    for (const auto& [inches, text] : formatted) EXPECT_EQ(formatFeetDashInches(inches).str(), text) << inches;

    // A leading minus covers the whole length: "-2-6" is -(2 * 12 + 6) = -30. A second minus
    // belongs to the inches, so "2--6" is 24 - 6 = 18, and "--6" comes to -(-6 * 12 + 6) = 66. A
    // part that is no number or overflows counts as 0 and the other part still stands: "1-x" is 12
    // and "1e400-3" is 3.
    const std::pair<const char*, double> parsed[] = {
        {"12-6.5", 150.5}, {"-2-6", -30.0}, {"12", 144.0},  {"12'-6.5\"", 150.5}, {"abc", 0.0},
        {"", 0.0},         {"-", 0.0},      {"1-x", 12.0},  {" 3-2", 38.0},       {"0-6", 6.0},
        {"x-6", 6.0},      {"1-1e1", 22.0}, {"2--6", 18.0}, {"--6", 66.0}, {"1---6", 12.0},
        {"inf", 0.0},      {"nan-2", 2.0},  {"1e400-3", 3.0},
    };
    for (const auto& [text, inches] : parsed) EXPECT_DOUBLE_EQ(parseFeetDashInches(text), inches) << text;
}

// Decimal numbers only: words, "inf", "nan" and hexadecimal texts are no number (or their "0"),
// and a number beyond a double is an overflow, never infinity.
TEST(ReadDecimal, DecimalTextsOnly) {
    struct Case {
        const char* text;
        DecimalText read;
        double value;
    };
    // Reading stops where the number ends: "1,5" gives 1, and an exponent without digits is
    // ignored, so "1e" gives 1. Overflow is judged on the value and not on the exponent:
    // "0.000e999" is zero, while "0.001e312" is 1e309, beyond the largest double of about 1.8e308.
    // A number too small for a double reads as 0 and is still a number.
    const Case cases[] = {
        {"12", DecimalText::Number, 12},          {" -3.5e2 A", DecimalText::Number, -350},
        {"+.5", DecimalText::Number, 0.5},        {"5.", DecimalText::Number, 5},
        {"1e3", DecimalText::Number, 1000},       {"1e", DecimalText::Number, 1},
        {"2E+", DecimalText::Number, 2},          {"1,5", DecimalText::Number, 1},
        {"0x10", DecimalText::Number, 0},         {"1e-400", DecimalText::Number, 0},
        {"0.000e999", DecimalText::Number, 0},    {"1e400", DecimalText::Overflow, 0},
        {"-1e400", DecimalText::Overflow, 0},     {"0.001e312", DecimalText::Overflow, 0},
        {"", DecimalText::NoNumber, 0},           {"abc", DecimalText::NoNumber, 0},
        {"nan", DecimalText::NoNumber, 0},        {"inf", DecimalText::NoNumber, 0},
        {"-infinity", DecimalText::NoNumber, 0},  {".", DecimalText::NoNumber, 0},
        {"+-5", DecimalText::NoNumber, 0},        {"e5", DecimalText::NoNumber, 0},
    };
    for (const Case& c : cases) {
        // Starts at a value that no case expects, so the check below shows that 0 is written also
        // for overflow and for texts without a number.
        double value = -1;
        EXPECT_EQ(readDecimal(c.text, value), c.read) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

// Sixteenths are exact in binary and need at most four decimals (1 / 16 = 0.0625), so the parsed
// length can be compared for equality. The range is 100 feet to either side of zero and takes in
// lengths under a foot, where the sign is easiest to lose.
TEST(FeetInches, DashFormRoundTripsEverySixteenth) {
    for (int sixteenths = -1200 * 16; sixteenths <= 1200 * 16; ++sixteenths) {
        double inches = sixteenths / 16.0;
        CString text = formatFeetDashInches(inches);
        ASSERT_EQ(parseFeetDashInches(text), inches) << text.str();
    }
}

TEST(FeetInches, ZeroStaysUnsignedWhenTrimmed) {
    // Fault guard: a rounded zero at any place count is unsigned in both forms that use it.
    for (int places = 0; places <= 5; ++places) {
        // One ten-millionth rounds to zero at up to five places, so a sign taken from the value
        // before rounding would show here.
        EXPECT_EQ(formatDecimal(-0.0000001, places, true).str(), "0");
        EXPECT_EQ(formatFeetInches(-0.0000001, places).str(), "0'");
    }
}

TEST(QuoteSqlText, Table) {
    // Quotes inside the text are doubled and one pair goes around it, so two quotes become 4 + 2 =
    // 6. An empty text is written as a single space, which gives the same result as the input " ".
    const std::pair<const char*, const char*> cases[] = {
        {"O'Brien", "'O''Brien'"}, {"", "' '"},           {"''", "''''''"},
        {"abc", "'abc'"},          {"' OR '1'='1", "''' OR ''1''=''1'"}, {" ", "' '"},
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(quoteSqlText(input).str(), expected) << input;
}

TEST(Progress, SpinnerTurnsInOrder) {
    // The turning below stops at the first "/" in the captured text, so text left by an earlier
    // test must go first.
    qv::cmdline::clear();
    // The spinner is module-wide; turn it until "/" shows, then watch five calls.
    for (int i = 0; i < 4 && qv::cmdline::text().find("/") == std::string::npos; ++i) printProgress("Working");
    if (qv::cmdline::text().find("/") == std::string::npos) printProgress("Working");
    // Drops the output of the turning, so that take() returns just the five calls made next. The
    // spinner now stands at "/", which makes "-" the next character.
    qv::cmdline::clear();
    for (int i = 0; i < 5; ++i) printProgress("Calculating");
    // The carriage return lets each call write over the last one on the same line. The fifth call
    // shows the cycle of four starting again.
    EXPECT_EQ(qv::cmdline::take(), "\rCalculating -\rCalculating \\\rCalculating |\rCalculating /\rCalculating -");
}

// Lets a test play the Lisp side of formatRtosRound by installing a handler that gets the call as
// a linked list and hands back a result list.
class RtosRound : public ::testing::Test {
protected:
    void TearDown() override { qv::lisp::setInvokeHandler(previous_); }
    void answer(qv::lisp::InvokeHandler handler) { previous_ = qv::lisp::setInvokeHandler(std::move(handler)); }
    qv::lisp::InvokeHandler previous_;
};

TEST_F(RtosRound, PassesValueModeAndPrecisionAndReturnsTheText) {
    std::string seen;
    answer([&seen](const resbuf* call, resbuf** result) {
        // The list starts with the function's name, followed by the value, the mode and the
        // precision. Each step checks the one before, so a list that is too short ends in RTERROR
        // and not in a null pointer.
        const resbuf* value = call->rbnext;
        const resbuf* mode = value ? value->rbnext : nullptr;
        const resbuf* precision = mode ? mode->rbnext : nullptr;
        if (!precision || value->restype != RTREAL || mode->restype != RTLONG || precision->restype != RTLONG)
            return RTERROR;
        seen = std::string(call->resval.rstring) + " " + std::to_string(value->resval.rreal) + " " +
               std::to_string(mode->resval.rlong) + " " + std::to_string(precision->resval.rlong);
        *result = acutBuildList(RTSTR, "12.346", 0);
        return RTNORM;
    });
    EXPECT_EQ(formatRtosRound(12.3456, 2, 3).str(), "12.346");
    // std::to_string writes six decimals, hence 12.345600: the value is passed unrounded and the
    // rounding is left to the Lisp function. The 2 and the 3 differ so that swapped arguments
    // would show.
    EXPECT_EQ(seen, "rtosRound 12.345600 2 3");
}

// Goes through three ways to get no text: an answer that succeeds but holds a real, a call that
// fails, and no handler at all. The result is an empty text in each case, not a number formatted
// some other way.
TEST_F(RtosRound, EmptyTextWhenTheAnswerIsNoTextOrTheCallFails) {
    answer([](const resbuf*, resbuf** result) {
        *result = acutBuildList(RTREAL, 12.5, 0);
        return RTNORM;
    });
    EXPECT_EQ(formatRtosRound(12.5, 2, 1).str(), "");
    answer([](const resbuf*, resbuf**) { return RTERROR; });
    EXPECT_EQ(formatRtosRound(12.5, 2, 1).str(), "");
    answer(nullptr);
    // Cleared just before the call without a handler, so the last check looks at what that call
    // prints.
    qv::cmdline::clear();
    EXPECT_EQ(formatRtosRound(12.5, 2, 1).str(), "");
    EXPECT_EQ(qv::cmdline::text(), "") << "nothing is printed";
}
}  // namespace
