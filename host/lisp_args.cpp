/*
 * Reads a worker's LISP arguments item by item and builds the list it gives back. Readers check an
 * item's type and value before they store anything or move the cursor, so after a failure the
 * worker can try another reader on the same item. Builders make a small chain for one element and
 * link it at the tail through append. A list is started with beginLispList, grown by the append
 * functions and finished by returnLispList, which also releases it.
 */
#include "host/lisp_args.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>

namespace {

bool isDxfPoint(int type) { return type >= 10 && type <= 17; }
bool isPointItem(int type) { return type == RTPOINT || type == RT3DPOINT || isDxfPoint(type); }
bool isNumber(int type) { return type == RTREAL || type == RTLONG || type == RTSHORT; }

// Valid only for an item that passed isNumber, since any type other than real or long is read as a
// short.
double numberOf(const resbuf* item) {
    switch (item->restype) {
        case RTREAL: return item->resval.rreal;
        case RTLONG: return static_cast<std::int32_t>(item->resval.rlong);
        default: return item->resval.rint;
    }
}

bool allFinite(std::initializer_list<double> values) {
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

// Links a new chain after the tail and moves the tail to the chain's last item.
void append(resbuf*& tail, resbuf* chain) {
    // With no list to grow, the chain is released here because the callers keep no pointer to it.
    // A null chain leaves the list as it was.
    if (chain == nullptr || tail == nullptr) {
        acutRelRb(chain);
        return;
    }
    tail->rbnext = chain;
    while (chain->rbnext != nullptr) chain = chain->rbnext;
    // The tail must be the true last item: a (key . value) chain has five items, and linking at an
    // earlier one would cut off the rest.
    tail = chain;
}

}  // namespace

bool getLispInt(resbuf*& cursor, int& value) {
    if (cursor == nullptr) return false;
    switch (cursor->restype) {
        case RTSHORT: value = cursor->resval.rint; break;
        case RTLONG: value = static_cast<std::int32_t>(cursor->resval.rlong); break;
        case RTREAL: {
            // Written as a negated range test so that not-a-number, which fails both comparisons,
            // is rejected too. The bounds are open and one beyond the int range: 2147483647.9
            // passes and becomes 2147483647, while 2147483648.0 fails.
            double real = cursor->resval.rreal;
            // Truncation toward zero is defined only for values that fit.
            if (!(real > static_cast<double>(std::numeric_limits<int>::min()) - 1.0 &&
                  real < static_cast<double>(std::numeric_limits<int>::max()) + 1.0))
                return false;
            value = static_cast<int>(real);
            break;
        }
        default: return false;
    }
    cursor = cursor->rbnext;
    return true;
}

bool getLispReal(resbuf*& cursor, double& value) {
    if (cursor == nullptr) return false;
    // Reals are taken out first, as getLispInt would accept 2.5 and cut it to 2.
    if (cursor->restype == RTREAL) return getLispRealStrict(cursor, value);
    int integer = 0;
    if (!getLispInt(cursor, integer)) return false;
    value = integer;
    return true;
}

bool getLispRealStrict(resbuf*& cursor, double& value) {
    if (cursor == nullptr || cursor->restype != RTREAL || !std::isfinite(cursor->resval.rreal))
        return false;
    value = cursor->resval.rreal;
    cursor = cursor->rbnext;
    return true;
}

bool getLispString(resbuf*& cursor, CString& value) {
    if (cursor == nullptr || cursor->restype != RTSTR) return false;
    value = cursor->resval.rstring;
    cursor = cursor->rbnext;
    return true;
}

bool getLispEname(resbuf*& cursor, ads_name value) {
    if (cursor == nullptr || cursor->restype != RTENAME) return false;
    value[0] = cursor->resval.rlname[0];
    value[1] = cursor->resval.rlname[1];
    cursor = cursor->rbnext;
    return true;
}

bool getLispObjectId(resbuf*& cursor, AcDbObjectId& value) {
    if (cursor == nullptr || cursor->restype != RTENAME) return false;
    // Converted into a local id, so value keeps its old content when the name cannot be resolved.
    AcDbObjectId id;
    if (acdbGetObjectId(id, cursor->resval.rlname) != Acad::eOk) return false;
    value = id;
    cursor = cursor->rbnext;
    return true;
}

bool getLispBool(resbuf*& cursor, bool& value) {
    if (cursor == nullptr) return false;
    switch (cursor->restype) {
        case RTNIL:
            value = false;
            cursor = cursor->rbnext;
            return true;
        // The list end is not consumed, so a following getLispListEnd still finds it.
        case RTLE:
            value = false;
            return true;
        case RTLB: return false;
        // As in LISP, only nil is false: the number 0 and an empty string read as true.
        default:
            value = true;
            cursor = cursor->rbnext;
            return true;
    }
}

bool getLispPoint(resbuf*& cursor, AcGePoint3d& value) {
    if (cursor == nullptr) return false;
    if (isPointItem(cursor->restype)) {
        const double* p = cursor->resval.rpoint;
        // An RTPOINT item counts as 2D, so its third coordinate is neither used nor checked. The
        // other point types must have a finite z.
        const double z = cursor->restype == RTPOINT ? 0.0 : p[2];
        if (!allFinite({p[0], p[1], z})) return false;
        value.set(p[0], p[1], z);
        cursor = cursor->rbnext;
        return true;
    }
    resbuf* second = cursor->rbnext;
    if (!isNumber(cursor->restype) || second == nullptr || !isNumber(second->restype))
        return false;
    double z = 0.0;
    resbuf* next = second->rbnext;
    // A third number is always taken as z. From 4, 5, 6, 7 the point is (4, 5, 6) and the cursor
    // ends on 7, so a separate number cannot directly follow a point given as two numbers.
    if (next != nullptr && isNumber(next->restype)) {
        z = numberOf(next);
        next = next->rbnext;
    }
    const double x = numberOf(cursor), y = numberOf(second);
    // A third number that is not finite fails the whole read instead of being left over, and the
    // cursor is still on x.
    if (!allFinite({x, y, z})) return false;
    value.set(x, y, z);
    cursor = next;
    return true;
}

bool getLispPoint2d(resbuf*& cursor, AcGePoint2d& value) {
    if (cursor == nullptr) return false;
    if (isPointItem(cursor->restype)) {
        // Only x and y are checked, because the z of the item is dropped.
        if (!allFinite({cursor->resval.rpoint[0], cursor->resval.rpoint[1]})) return false;
        value.set(cursor->resval.rpoint[0], cursor->resval.rpoint[1]);
        cursor = cursor->rbnext;
        return true;
    }
    resbuf* second = cursor->rbnext;
    if (cursor->restype != RTREAL || second == nullptr || second->restype != RTREAL) return false;
    if (!allFinite({cursor->resval.rreal, second->resval.rreal})) return false;
    value.set(cursor->resval.rreal, second->resval.rreal);
    cursor = second->rbnext;
    return true;
}

bool getLispListBegin(resbuf*& cursor) {
    if (cursor == nullptr || cursor->restype != RTLB) return false;
    cursor = cursor->rbnext;
    return true;
}

bool getLispListEnd(resbuf*& cursor) {
    if (cursor == nullptr || cursor->restype != RTLE) return false;
    cursor = cursor->rbnext;
    return true;
}

// Counts open lists until the depth is back at 0. For ( a ( b ) ) c the depth runs 1, 1, 2, 2, 1,
// 0 and the cursor stops on c. A list end met at depth 0 is passed as a single item, and an
// unclosed list runs to the end of the arguments.
void skipLispArg(resbuf*& cursor) {
    int depth = 0;
    while (cursor != nullptr) {
        if (cursor->restype == RTLB)
            ++depth;
        else if (cursor->restype == RTLE && depth > 0)
            --depth;
        cursor = cursor->rbnext;
        if (depth == 0) return;
    }
}

void beginLispList(resbuf*& head, resbuf*& tail) {
    head = acutNewRb(RTLB);
    tail = head;
}

void beginLispList2(resbuf*& head, resbuf*& tail) { beginLispList(head, tail); }

void appendLispKeyLong(const char* key, long value, resbuf*& tail) {
    // The closing 0 ends the variable argument list. Each type code must be followed by a value of
    // exactly its C type, here a long after RTLONG.
    append(tail, acutBuildList(RTLB, RTSTR, key, RTDOTE, RTLONG, value, RTLE, 0));
}

void appendLispKeyString(const char* key, const char* value, resbuf*& tail) {
    append(tail, acutBuildList(RTLB, RTSTR, key, RTDOTE, RTSTR, value, RTLE, 0));
}

void appendLispKeyReal(const char* key, double value, resbuf*& tail) {
    append(tail, acutBuildList(RTLB, RTSTR, key, RTDOTE, RTREAL, value, RTLE, 0));
}

void appendLispKeyEname(const char* key, const AcDbObjectId& id, resbuf*& tail) {
    if (id.isNull()) {
        append(tail, acutBuildList(RTLB, RTSTR, key, RTDOTE, RTNIL, RTLE, 0));
        return;
    }
    ads_name name = {0, 0};
    if (acdbGetAdsName(name, id) != Acad::eOk) return;
    append(tail, acutBuildList(RTLB, RTSTR, key, RTDOTE, RTENAME, name, RTLE, 0));
}

void appendLispLongPair(long a, long b, resbuf*& tail) {
    append(tail, acutBuildList(RTLB, RTLONG, a, RTDOTE, RTLONG, b, RTLE, 0));
}

void appendLispPoint(const AcGePoint3d& point, resbuf*& tail) {
    const double p[3] = {point.x, point.y, point.z};
    append(tail, acutBuildList(RT3DPOINT, p, 0));
}

void appendLispPointRealPair(const AcGePoint3d& point, double value, resbuf*& tail) {
    const double p[3] = {point.x, point.y, point.z};
    append(tail, acutBuildList(RTLB, RT3DPOINT, p, RTDOTE, RTREAL, value, RTLE, 0));
}

void returnLispList(resbuf*& head, resbuf*& tail) {
    // Without a list the result is nil. This also covers a second call with the same pointers,
    // since the first one cleared them.
    if (head == nullptr) {
        acedRetNil();
        tail = nullptr;
        return;
    }
    append(tail, acutNewRb(RTLE));
    // The list is handed over before it is released; the host keeps its own copy of the result.
    acedRetList(head);
    acutRelRb(head);
    head = nullptr;
    tail = nullptr;
}

void returnLispList2(resbuf*& head, resbuf*& tail) { returnLispList(head, tail); }

void returnLispEntity(const AcDbObjectId& id) {
    ads_name name = {0, 0};
    if (acdbGetAdsName(name, id) != Acad::eOk) {
        acedRetNil();
        return;
    }
    acedRetName(name);
}

void returnLispInt(int value) {
    // LISP integers returned through acedRetInt are 16 bits wide. 40000 is returned as 40000.0,
    // which is exact because a double holds every 32-bit int.
    if (value >= -32768 && value <= 32767)
        acedRetInt(value);
    else
        acedRetReal(static_cast<double>(value));
}
