// Points, sizes and rectangles of windows (RECT, POINT, SIZE and MFC's CRect, CPoint, CSize).
#pragma once

#include "platform/win/wintypes.h"

// Plain coordinate structs whose members start at zero; the classes derived from them add
// constructors and helpers but no data, so a CRect can be used wherever a RECT is expected.
struct POINT {
    LONG x = 0;
    LONG y = 0;
};
struct SIZE {
    LONG cx = 0;
    LONG cy = 0;
};
struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
};
using LPRECT = RECT*;
using LPCRECT = const RECT*;

class CPoint : public POINT {
  public:
    CPoint() = default;
    CPoint(LONG px, LONG py) {
        x = px;
        y = py;
    }
};
class CSize : public SIZE {
  public:
    CSize() = default;
    CSize(LONG w, LONG h) {
        cx = w;
        cy = h;
    }
};
class CRect : public RECT {
  public:
    CRect() = default;
    CRect(LONG l, LONG t, LONG r, LONG b) {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    // Left implicit so that a plain RECT can be passed where a CRect is wanted.
    CRect(const RECT& r) : RECT(r) {}  // NOLINT: as MFC's
    // Negative when right lies left of left; nothing here swaps the edges.
    LONG Width() const { return right - left; }
    LONG Height() const { return bottom - top; }
    // Looser than IsRectNull: (5, 5, 5, 9) has no width and so is empty, but it is not null.
    BOOL IsRectEmpty() const { return right <= left || bottom <= top; }
    BOOL IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    void SetRect(LONG l, LONG t, LONG r, LONG b) { *this = CRect(l, t, r, b); }
    void SetRectEmpty() { *this = CRect(); }
    void OffsetRect(LONG dx, LONG dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    // The right and bottom edges are outside: (0, 0, 10, 10) holds (9, 9) but not (10, 10).
    BOOL PtInRect(POINT p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    friend bool operator==(const CRect& a, const CRect& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
};
