#include "host/formatting.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <system_error>

#include "host/lisp_call.h"
#include "platform/host/adslisp.h"
#include "platform/host/cmdline.h"

namespace {
constexpr int kMaxPlaces = 9;

template <typename Integer>
CString integerText(Integer value) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return CString(std::string(buffer, end));
}

// The fixed-point digits of |value| rounded to places, with no sign ("0.50", "12", "inf").
std::string unsignedFixed(double value, int places) {
    // The longest double in fixed notation has 309 integer digits.
    char buffer[330];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed, places);
    if (ec != std::errc()) return "0";
    return std::string(buffer, end);
}

// The decimal number at the start of text (readDecimal); 0 when none starts there or it is too
// large.
double parseDecimal(const char* text) {
    double value = 0.0;
    return readDecimal(text, value) == DecimalText::Number ? value : 0.0;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool allZeros(const std::string& digits) {
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c == '0' || c == '.'; });
}
}  // namespace

DecimalText readDecimal(const char* text, double& value) {
    value = 0.0;
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    const char* const start = p;
    while (isDigit(*p)) ++p;
    const char* const intEnd = p;
    const char* fracStart = p;
    if (*p == '.') {
        fracStart = ++p;
        while (isDigit(*p)) ++p;
    }
    const char* const fracEnd = p;
    if (intEnd == start && fracEnd == fracStart) return DecimalText::NoNumber;
    const char* end = p;
    long exponent = 0;  // only to tell an overflow from an underflow; bounded
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        const bool negativeExponent = *q == '-';
        if (*q == '-' || *q == '+') ++q;
        if (isDigit(*q)) {
            for (; isDigit(*q); ++q)
                if (exponent < 1000000) exponent = exponent * 10 + (*q - '0');
            if (negativeExponent) exponent = -exponent;
            end = q;
        }
    }
    double magnitude = 0.0;
    auto [stop, ec] = std::from_chars(start, end, magnitude, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: the place of the first significant digit tells.
        long place = 0;
        const char* digit = start;
        while (digit < intEnd && *digit == '0') ++digit;
        if (digit < intEnd) {
            place = static_cast<long>(intEnd - digit) - 1;
        } else {
            digit = fracStart;
            while (digit < fracEnd && *digit == '0') ++digit;
            place = -static_cast<long>(digit - fracStart) - 1;
        }
        if (place + exponent > 0) return DecimalText::Overflow;
        return DecimalText::Number;  // a value too small to hold reads as 0
    }
    if (ec != std::errc() || stop != end) return DecimalText::NoNumber;
    value = negative ? -magnitude : magnitude;
    return DecimalText::Number;
}

CString formatInt(int value) { return integerText(value); }

CString formatLong(long value) { return integerText(value); }

CString formatDecimal(double value, int places, bool trimZeros) {
    places = std::clamp(places, 0, kMaxPlaces);
    std::string text = unsignedFixed(value, places);
    if (trimZeros && text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
    }
    bool negative = std::signbit(value) && !std::isnan(value) && !allZeros(text);
    return CString(negative ? "-" + text : text);
}

CString insertThousandsSeparators(const CString& text) {
    std::string s = text.str();
    std::size_t point = s.rfind('.');
    std::size_t end = point == std::string::npos ? s.size() : point;
    std::size_t first = (!s.empty() && s[0] == '-') ? 1 : 0;
    for (std::size_t at = end; at >= first + 4; at -= 3) s.insert(at - 3, 1, ',');
    return CString(s);
}

CString formatNumberWithCommas(double value, int places) {
    return insertThousandsSeparators(formatDecimal(value, places, true));
}

CString formatFeetInches(double inches, int places) {
    places = std::clamp(places, 0, kMaxPlaces);
    // The length as it will be shown, so that feet and inches come from the same rounded value.
    double length = parseDecimal(unsignedFixed(inches, places).c_str());
    double feet = std::trunc(length / 12.0);
    double remainder = length - 12.0 * feet;
    CString inchText = formatDecimal(remainder, places, true);
    CString result = formatDecimal(feet, 0, true) + "'";
    if (inchText != "0") result += "-" + inchText + "\"";
    bool negative = inches < 0.0 && (feet != 0.0 || inchText != "0");
    return negative ? "-" + result : result;
}

CString formatFeetDashInches(double inches) {
    bool negative = inches < 0.0;
    double a = std::fabs(inches);
    double feet = std::floor(std::trunc(a) / 12.0);
    double remainder = a - 12.0 * feet;
    CString feetText = feet == 0.0 ? CString("0") : formatDecimal(feet, 0, true);
    CString inchText = remainder == 0.0 ? CString("0") : formatDecimal(remainder, 4, true);
    CString result = feetText + "-" + inchText;
    return negative ? "-" + result : result;
}

double parseFeetDashInches(const CString& text) {
    const char* rest = text.GetString();
    bool negative = *rest == '-';
    if (negative) ++rest;
    const char* dash = std::strchr(rest, '-');
    double inches = dash ? parseDecimal(dash + 1) : 0.0;
    double total = parseDecimal(rest) * 12.0 + inches;
    return negative ? -total : total;
}

CString formatRtosRound(double value, int mode, int precision) {
    LispCall call("rtosRound");
    call.withReal(value).withLong(mode).withLong(precision);
    const resbuf* answer = call.invoke();
    if (answer != nullptr && answer->restype == RTSTR && answer->resval.rstring != nullptr)
        return CString(answer->resval.rstring);
    return CString();
}

void printProgress(const CString& message) {
    static CString spinner;
    if (spinner == "-") spinner = "\\";
    else if (spinner == "\\") spinner = "|";
    else if (spinner == "|") spinner = "/";
    else spinner = "-";
    acutPrintf("\r%s %s", message.GetString(), spinner.GetString());
}

CString quoteSqlText(const CString& text) {
    if (text.IsEmpty()) return CString("' '");
    std::string quoted = "'";
    for (char c : text.str()) {
        quoted += c;
        if (c == '\'') quoted += '\'';
    }
    return CString(quoted + "'");
}
