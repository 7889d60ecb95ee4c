/*
 * Turns grid text into numbers for the cells and decides which texts an edit must refuse. The
 * reading and refusing functions share readDecimal and isWholeLong, so a text that passes the
 * refusal check also reads back as the value shown, or as 0 when it holds no number.
 */
#include "customization/cell_numbers.h"

#include <cmath>
#include <cstdint>

#include "host/formatting.h"

namespace {
constexpr double kLongMin = INT32_MIN;
constexpr double kLongMax = INT32_MAX;

// Truncation exposes a fraction: 2.5 becomes 2 and differs. NaN fails the same comparison.
bool isWholeLong(double value) {
    return std::trunc(value) == value && value >= kLongMin && value <= kLongMax;
}
}  // namespace

double realCellValue(const CString& text) {
    double value = 0;
    return readDecimal(text.GetString(), value) == DecimalText::Number ? value : 0.0;
}

long wholeCellValue(const CString& text) {
    const double value = realCellValue(text);
    return isWholeLong(value) ? static_cast<long>(value) : 0;
}

const char* refusedRealText(const CString& text) {
    double value = 0;
    return readDecimal(text.GetString(), value) == DecimalText::Overflow ? "The number is too large."
                                                                        : nullptr;
}

const char* refusedWholeText(const CString& text) {
    double value = 0;
    const DecimalText read = readDecimal(text.GetString(), value);
    // 2147483648 reads as a Number but lies one past the range, so it is refused.
    if (read == DecimalText::NoNumber || (read == DecimalText::Number && isWholeLong(value)))
        return nullptr;
    return "Enter a whole number from -2147483648 to 2147483647.";
}

bool wholeLongOf(double value, long& whole) {
    if (!std::isfinite(value) || value < kLongMin || value > kLongMax)
        return false;
    // The cast drops a fraction toward zero: 7.9 gives 7 and -7.9 gives -7.
    whole = static_cast<long>(value);
    return true;
}
