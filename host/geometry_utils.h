// Points, plan angles and distances, angle units, host and LISP points, the UCS-to-world
// transformation, reading VARIANTs and building the seek keys of the table-row classes.
#pragma once

#include "platform/geom/point2d.h"
#include "platform/geom/point3d.h"
#include "platform/host/adslisp.h"
#include "platform/ui/cstring.h"
#include "platform/ui/variant.h"

AcGePoint2d makePoint2d(double x, double y);
AcGePoint3d makePoint3dXY(double x, double y);  // z = 0
AcGePoint3d makePoint3d(double x, double y, double z);
// base moved by distance in the plan direction angle; a 3D point keeps its z.
AcGePoint2d polarPoint2d(AcGePoint2d base, double angle, double distance);
AcGePoint3d polarPoint3d(AcGePoint3d base, double angle, double distance);
// The plan angle of (x2 - x1, y2 - y1), counter-clockwise from the x axis, in [0, 2 PI); equal
// points give 0.
double angleFromToXY(double x1, double y1, double x2, double y2);
double angleFromTo(AcGePoint3d from, AcGePoint3d to);
double distanceXY(AcGePoint3d a, AcGePoint3d b);
// With the module's PI (3.14159265), not full precision.
double degreesToRadians(double degrees);
double radiansToDegrees(double radians);
// abs(a - b) < tolerance, strictly.
bool isEqualWithin(double a, double b, double tolerance);

// Copies between the host's point and the LISP point; both return RTNORM.
int pointToAds(AcGePoint3d point, ads_point out);
int adsToPoint(const ads_point in, AcGePoint3d& out);
// Converts a point in place from the current UCS to world coordinates; false when the host
// refuses. ucsToWcs changes the point only on success.
bool ucsToWcsAds(ads_point point);
bool ucsToWcs(AcGePoint3d& point);

// Numbers and texts out of database values. Integers, reals, bytes and yes/no values (-1, 0)
// give their number (reals truncated toward zero, and held to the range of long); texts and
// values without a number give 0. variantToDouble gives 0.0 for a yes/no value.
long variantToLong(const VARIANT& value);
double variantToDouble(const VARIANT& value);
// The text of a VT_BSTR value; any other value gives an empty text.
void variantToString(CString& out, const VARIANT& value);
// The display text: integers as formatInt, reals as formatNumberWithCommas (value, places),
// texts right-trimmed, yes/no as "-1" or "0", dates as below, other values empty.
// Dates are shown in one fixed form, the US one, whatever the locale: "M/D/YYYY" when the
// value has no time of day, "h:mm:ss AM" (or PM) when it has no date part (day 0, 1899-12-30,
// midnight included: "12:00:00 AM"), else both: "M/D/YYYY h:mm:ss PM". Time is rounded to the second. A date outside the years 100
// to 9999 (or not a number) gives an empty text.
CString variantToText(const VARIANT& value, int places);

// Seek keys.
// VT_I4; a value beyond 32 bits is kept whole as VT_I8 (never cut), so that the database refuses
// it as an overflow instead of writing or seeking another number.
COleVariant makeLongVariant(long value);
COleVariant makeTextVariant(const char* text);  // VT_BSTR; NULL gives an empty text
COleVariant makeTextVariantOfType(const CString& text, VARTYPE type);
COleVariant makeEmptyVariant();  // VT_EMPTY
