#include "host/geometry_utils.h"

#include <chrono>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstdio>

#include "host/constants.h"
#include "host/formatting.h"
#include "platform/host/ucs.h"

AcGePoint2d makePoint2d(double x, double y) { return {x, y}; }
AcGePoint3d makePoint3dXY(double x, double y) { return {x, y, 0.0}; }
AcGePoint3d makePoint3d(double x, double y, double z) { return {x, y, z}; }

AcGePoint2d polarPoint2d(AcGePoint2d base, double angle, double distance) {
    return {base.x + distance * std::cos(angle), base.y + distance * std::sin(angle)};
}

AcGePoint3d polarPoint3d(AcGePoint3d base, double angle, double distance) {
    AcGePoint2d plan = polarPoint2d(base.convert2d(), angle, distance);
    return {plan.x, plan.y, base.z};
}

double angleFromToXY(double x1, double y1, double x2, double y2) { return AcGeVector2d(x2 - x1, y2 - y1).angle(); }

double angleFromTo(AcGePoint3d from, AcGePoint3d to) { return angleFromToXY(from.x, from.y, to.x, to.y); }

double distanceXY(AcGePoint3d a, AcGePoint3d b) { return a.convert2d().distanceTo(b.convert2d()); }

double degreesToRadians(double degrees) { return degrees * PI * (1.0 / 180.0); }

double radiansToDegrees(double radians) { return radians * 180.0 / PI; }

bool isEqualWithin(double a, double b, double tolerance) { return std::fabs(a - b) < tolerance; }

int pointToAds(AcGePoint3d point, ads_point out) {
    out[0] = point.x;
    out[1] = point.y;
    out[2] = point.z;
    return RTNORM;
}

int adsToPoint(const ads_point in, AcGePoint3d& out) {
    out.set(in[0], in[1], in[2]);
    return RTNORM;
}

bool ucsToWcsAds(ads_point point) {
    resbuf* from = acutBuildList(RTSHORT, 1, 0);
    resbuf* to = acutBuildList(RTSHORT, 0, 0);
    bool ok = from != nullptr && to != nullptr && acedTrans(point, from, to, 0, point) == RTNORM;
    acutRelRb(from);
    acutRelRb(to);
    return ok;
}

bool ucsToWcs(AcGePoint3d& point) {
    ads_point copy;
    pointToAds(point, copy);
    if (!ucsToWcsAds(copy)) return false;
    adsToPoint(copy, point);
    return true;
}

// ---------------------------------------------------------------------------------------------
namespace {
// Truncation toward zero, held to the range of long (and 0 for not a number), so that no
// stored value can make the conversion undefined.
long truncateToLong(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(LONG_MAX)) return LONG_MAX;
    if (value <= static_cast<double>(LONG_MIN)) return LONG_MIN;
    return static_cast<long>(value);
}

// OLE dates count days from 1899-12-30; the fraction is the time of day, also for dates before
// that day (-1.25 is 1899-12-29 06:00).
CString dateText(DATE date) {
    constexpr double kFirstDay = -657434.0;  // 0100-01-01
    constexpr double kLastDay = 2958465.0;   // 9999-12-31
    if (std::isnan(date) || date < kFirstDay || date >= kLastDay + 1.0) return CString();
    double dayPart = std::trunc(date);
    long long day = static_cast<long long>(dayPart);
    long long seconds = std::llround(std::fabs(date - dayPart) * 86400.0);
    if (seconds >= 86400) {
        seconds -= 86400;
        ++day;
    }
    if (day > static_cast<long long>(kLastDay)) return CString();
    using namespace std::chrono;
    year_month_day ymd{sys_days{days{day - 25569}}};  // 1970-01-01 is OLE day 25569
    CString text;
    if (day != 0) {
        text.Format("%u/%u/%d", static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                    static_cast<int>(ymd.year()));
    }
    if (seconds != 0 || day == 0) {
        int hour = static_cast<int>(seconds / 3600), minute = static_cast<int>(seconds / 60 % 60);
        int second = static_cast<int>(seconds % 60);
        int hour12 = hour % 12 == 0 ? 12 : hour % 12;
        if (!text.IsEmpty()) text += " ";
        text.AppendFormat("%d:%02d:%02d %s", hour12, minute, second, hour < 12 ? "AM" : "PM");
    }
    return text;
}
}  // namespace

long variantToLong(const VARIANT& value) {
    switch (value.vt) {
        case VT_I2: return value.iVal;
        case VT_I4: return value.lVal;
        case VT_R4: return truncateToLong(value.fltVal);
        case VT_R8: return truncateToLong(value.dblVal);
        case VT_BOOL: return value.boolVal != 0 ? -1 : 0;
        case VT_UI1: return value.bVal;
        default: return 0;
    }
}

double variantToDouble(const VARIANT& value) {
    switch (value.vt) {
        case VT_I2: return value.iVal;
        case VT_I4: return value.lVal;
        case VT_R4: return value.fltVal;
        case VT_R8: return value.dblVal;
        case VT_UI1: return value.bVal;
        default: return 0.0;
    }
}

void variantToString(CString& out, const VARIANT& value) {
    if (value.vt == VT_BSTR) out = value.bstrVal;
    else out.Empty();
}

CString variantToText(const VARIANT& value, int places) {
    switch (value.vt) {
        case VT_I2: return formatInt(value.iVal);
        case VT_I4: return formatInt(value.lVal);
        case VT_UI1: return formatInt(value.bVal);
        case VT_R4: return formatNumberWithCommas(value.fltVal, places);
        case VT_R8: return formatNumberWithCommas(value.dblVal, places);
        case VT_DATE: return dateText(value.date).TrimRight();
        case VT_BSTR: return CString(value.bstrVal).TrimRight();
        case VT_BOOL: return CString(value.boolVal != 0 ? "-1" : "0");
        default: return CString();
    }
}

COleVariant makeLongVariant(long value) {
    if (value >= INT32_MIN && value <= INT32_MAX) return COleVariant(value, VT_I4);
    COleVariant whole;
    whole.vt = VT_I8;
    whole.llVal = value;
    return whole;
}

COleVariant makeTextVariant(const char* text) { return COleVariant(text ? text : ""); }

COleVariant makeTextVariantOfType(const CString& text, VARTYPE type) {
    COleVariant key;
    key.SetString(text, type);
    return key;
}

COleVariant makeEmptyVariant() { return COleVariant(); }
