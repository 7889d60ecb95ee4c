// Number, length and text formatting. Every decimal text uses "." as the decimal point and ","
// between thousands, whatever the user's locale.
#pragma once

#include "platform/ui/cstring.h"

// How readDecimal read a text.
enum class DecimalText { Number, NoNumber, Overflow };

// The decimal number at the start of text: leading white space, one optional sign, digits with
// an optional "." (a digit on at least one side), and an optional exponent ("e" or "E", an
// optional sign, digits); "." is the decimal point whatever the locale, and the number ends at
// the first character that does not belong to it. A text that does not start so (a word, "inf",
// "nan") is no number; "0x10" reads as its "0". A number beyond the range of a double is an
// overflow; one too small to hold reads as 0. value is 0 unless a number was read.
DecimalText readDecimal(const char* text, double& value);

// Decimal text of the value ("-" for negatives).
CString formatInt(int value);
CString formatLong(long value);

// Fixed-point text of value rounded to places decimals (half-way cases of the stored binary
// value round as the C library's fixed-point conversion does). With trimZeros, trailing "0"s of
// the fraction are dropped, and the "." with them when none remains. A value that rounds to zero
// is written without a sign. places is bounded to 0..9 (the fraction never has more than nine
// digits); a place count below 0 counts as 0.
CString formatDecimal(double value, int places, bool trimZeros);

// The number text with "," before every group of three integer digits that has a digit in
// front of it. The integer digits end at the last "." (or the end); a leading "-" is no digit.
CString insertThousandsSeparators(const CString& text);

// insertThousandsSeparators (formatDecimal (value, places, true)).
CString formatNumberWithCommas(double value, int places);

// The label form of a length in inches: feet with a foot mark and, when inches remain, "-", the
// inches (places decimals, trailing zeros dropped) and an inch mark, e.g. 12'-6.5". The length
// is rounded to places before it is split, so the inches never read 12; a negative length has
// one "-" in front.
CString formatFeetInches(double inches, int places);

// The form F-I that parseFeetDashInches reads back: 150.5 gives 12-6.5, -30 gives -2-6, 6 gives
// 0-6. The inches have at most four decimals.
CString formatFeetDashInches(double inches);

// Inches of an F-I text: the number at the start is feet, the number after the first "-" is
// inches (each read by readDecimal); a leading "-" negates the whole. Marks and other text after
// a number are ignored, and a part that does not start with a number, or is too large, counts 0.
double parseFeetDashInches(const CString& text);

// The LISP layer's "rtosRound" (value, mode, precision) through the host; an empty text when the
// function is missing, fails or answers something other than a text.
CString formatRtosRound(double value, int mode, int precision);

// Writes "\r<message> <spinner>" to the command line, the spinner turning -, \, |, / with each
// call, so that the line is overwritten in place.
void printProgress(const CString& message);

// An SQL text literal: every "'" doubled, the whole in "'"s; an empty text gives "' '".
CString quoteSqlText(const CString& text);
