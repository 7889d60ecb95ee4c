/*
 * Turns evaluator values into linked resbuf items for external functions, and such items back into
 * values. Outward, append walks a value and adds its items to a Chain, which release hands over at
 * the end. Inward, readValue and readList call each other and move one shared cursor along the
 * items. A round trip can change a value: the list (1 2) travels as a point and returns as (1.0
 * 2.0).
 */
#include "platform/lisp/convert.h"

#include <cstdlib>
#include <cstring>

namespace qv::lisp {

namespace {

// Owns the items while they are being built, so an Error thrown halfway frees them. tail is the
// address of the link to fill next, at first that of head, so a copy of a Chain would still write
// into the original.
struct Chain {
    resbuf* head = nullptr;
    resbuf** tail = &head;
    ~Chain() { acutRelRb(head); }
    resbuf* add(int type) {
        resbuf* rb = acutNewRb(type);
        *tail = rb;
        tail = &rb->rbnext;
        return rb;
    }
    resbuf* release() {
        resbuf* out = head;
        // Clearing head keeps the destructor from freeing what the caller now owns. Nothing may be
        // added afterwards, as tail still points into the items handed over.
        head = nullptr;
        return out;
    }
};

// A proper list of two or three numbers travels as a point.
bool asPoint(const Value& v, double xyz[3], int& count) {
    count = 0;
    Value p = v;
    while (isCons(p)) {
        // A fourth element or a non-number rules a point out. The final test also refuses a single
        // number and a dotted pair such as (1 . 2).
        if (count == 3 || !isNumber(p->car)) return false;
        xyz[count++] = numberOf(p->car);
        p = p->cdr;
    }
    return p == nullptr && count >= 2;
}

void append(Chain& chain, const Value& v, int depth = 0) {
    if (!v) {
        chain.add(RTNIL);
        return;
    }
    switch (v->kind) {
        case Kind::Int: {
            // The smaller item is used where the value fits: 32767 goes as RTSHORT, 32768 as
            // RTLONG.
            if (v->integer >= -32768 && v->integer <= 32767) {
                chain.add(RTSHORT)->resval.rint = static_cast<short>(v->integer);
            } else {
                chain.add(RTLONG)->resval.rlong = v->integer;
            }
            return;
        }
        case Kind::Real: chain.add(RTREAL)->resval.rreal = v->real; return;
        case Kind::String: {
            resbuf* rb = chain.add(RTSTR);
            rb->resval.rstring = static_cast<char*>(std::malloc(v->text.size() + 1));
            // The extra byte copies the terminating zero.
            std::memcpy(rb->resval.rstring, v->text.c_str(), v->text.size() + 1);
            return;
        }
        case Kind::Ename:
        case Kind::PickSet: {
            resbuf* rb = chain.add(v->kind == Kind::Ename ? RTENAME : RTPICKS);
            rb->resval.rlname[0] = v->ename[0];
            rb->resval.rlname[1] = v->ename[1];
            return;
        }
        case Kind::Symbol:
            // T is the one symbol with an item of its own; others fall through to the error at the
            // end.
            if (v == truth()) {
                chain.add(RTT);
                return;
            }
            break;
        case Kind::Cons: {
            double xyz[3] = {0.0, 0.0, 0.0};
            int count = 0;
            if (asPoint(v, xyz, count)) {
                resbuf* rb = chain.add(count == 2 ? RTPOINT : RT3DPOINT);
                // For two numbers the third coordinate is the zero set above.
                for (int i = 0; i < 3; ++i) rb->resval.rpoint[i] = xyz[i];
                return;
            }
            if (depth > 1000) throw Error("lists nested too deeply for an external function");
            chain.add(RTLB);
            Value p = v;
            while (isCons(p)) {
                append(chain, p->car, depth + 1);
                p = p->cdr;
            }
            // What is left after the last cell is a dotted tail: (1 . 2) becomes RTLB, 1, RTDOTE,
            // 2, RTLE.
            if (p) {
                chain.add(RTDOTE);
                append(chain, p, depth + 1);
            }
            chain.add(RTLE);
            return;
        }
        default: break;
    }
    throw Error("bad argument type for an external function: " + prin1Text(v));
}

Value pointValue(const resbuf* rb, int count) {
    std::vector<Value> xyz;
    for (int i = 0; i < count; ++i) xyz.push_back(makeReal(rb->resval.rpoint[i]));
    return list(xyz);
}

// Reads one value starting at rb; leaves rb on the item after it.
Value readValue(const resbuf*& rb, int depth, bool adoptSets);

// Entered with rb just behind the list begin, and leaves it just behind the matching list end.
Value readList(const resbuf*& rb, int depth, bool adoptSets) {
    std::vector<Value> values;
    Value tail;
    for (;;) {
        if (!rb) throw Error("malformed result list: no list end");
        if (rb->restype == RTLE) {
            rb = rb->rbnext;
            break;
        }
        if (rb->restype == RTDOTE) {
            rb = rb->rbnext;
            // A dot needs an element before it and exactly one value between it and the list end.
            if (values.empty() || !rb) throw Error("malformed result list: misplaced dot");
            tail = readValue(rb, depth + 1, adoptSets);
            if (!rb || rb->restype != RTLE) throw Error("malformed result list: misplaced dot");
            rb = rb->rbnext;
            break;
        }
        values.push_back(readValue(rb, depth + 1, adoptSets));
    }
    // Builds from the back, so each cell gets its finished rest. tail starts as nil for a proper
    // list or as the value after the dot.
    for (auto it = values.rbegin(); it != values.rend(); ++it) tail = cons(*it, tail);
    return tail;
}

Value readValue(const resbuf*& rb, int depth, bool adoptSets) {
    if (depth > 1000) throw Error("malformed result list: nested too deeply");
    const resbuf* item = rb;
    // Moves on before the switch, so that for RTLB readList already starts at the first element.
    rb = rb->rbnext;
    switch (item->restype) {
        case RTSHORT: return makeInt(item->resval.rint);
        case RTLONG: return makeInt(static_cast<std::int32_t>(item->resval.rlong));
        case RTREAL:
        case RTANG:
        case RTORINT: return makeReal(item->resval.rreal);
        case RTPOINT: return pointValue(item, 2);
        case RT3DPOINT: return pointValue(item, 3);
        case RTSTR: return makeString(item->resval.rstring ? item->resval.rstring : "");
        case RTENAME: return makeEname(item->resval.rlname);
        case RTPICKS: return makePickSet(item->resval.rlname, adoptSets);
        case RTT: return truth();
        case RTNIL:
        case RTVOID:
        case RTNONE: return nullptr;
        case RTLB: return readList(rb, depth, adoptSets);
        case RTLE: throw Error("malformed result list: list end without list begin");
        case RTDOTE: throw Error("malformed result list: dot outside a list");
        default: break;
    }
    if (item->restype < 1000 || (item->restype >= 1000 && item->restype <= 1071)) {
        // A DXF group-code item, as in entity data lists: (code . value).
        Value code = makeInt(item->restype);
        // The kind tells which member of resval is filled; code 40 with the real 2.5 becomes (40 .
        // 2.5).
        switch (rbValueKind(item->restype)) {
            case RbValueKind::Real: return cons(code, makeReal(item->resval.rreal));
            case RbValueKind::Point: return cons(code, pointValue(item, 3));
            case RbValueKind::Short: return cons(code, makeInt(item->resval.rint));
            case RbValueKind::Long:
                return cons(code, makeInt(static_cast<std::int32_t>(item->resval.rlong)));
            case RbValueKind::String:
                return cons(code, makeString(item->resval.rstring ? item->resval.rstring : ""));
            case RbValueKind::Name: return cons(code, makeEname(item->resval.rlname));
            // No value is converted for these, so the result is a list of the code alone.
            case RbValueKind::None:
            case RbValueKind::Binary: return list({code});
        }
    }
    throw Error("unknown result type " + std::to_string(item->restype));
}

}  // namespace

// The caller owns the returned items and has to release them.
resbuf* toResbuf(const Value& value) {
    Chain chain;
    append(chain, value);
    return chain.release();
}

resbuf* toResbufs(const std::vector<Value>& values) {
    Chain chain;
    for (const auto& v : values) append(chain, v);
    return chain.release();
}

std::vector<Value> fromResbufs(const resbuf* chain, bool adoptSets) {
    std::vector<Value> values;
    // A list spans several links but gives one value, so this can reserve too much but not too
    // little.
    std::size_t links = 0;  // at least as many as the values
    for (const resbuf* p = chain; p != nullptr; p = p->rbnext) ++links;
    values.reserve(links);
    const resbuf* rb = chain;
    while (rb) values.push_back(readValue(rb, 0, adoptSets));
    return values;
}

// No value gives nil, one stands for itself, and several are wrapped in a list.
Value resultValue(const resbuf* chain, bool adoptSets) {
    auto values = fromResbufs(chain, adoptSets);
    if (values.empty()) return nullptr;
    if (values.size() == 1) return values.front();
    return list(values);
}

}  // namespace qv::lisp
