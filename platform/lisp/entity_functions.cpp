// The host's own LISP functions on entities, selection sets and the support path, over the host's
// entity functions (platform/host/entdata.h) and selection sets (platform/host/selection.h):
//
//   (entlast)  (entnext [ENAME])  (entget ENAME)  (entdel ENAME)  (handent "HANDLE")
//   (ssget)  (ssget FILTER)  (ssget "X" [FILTER])  (ssget "C"|"W" PT1 PT2 [FILTER])
//   (ssget "F" POINTS [FILTER])  (sslength SS)  (ssname SS INDEX)  (ssadd [ENAME [SS]])
//   (ssdel ENAME SS)  (findfile "NAME")  (alert "TEXT")
//
// As in the host, they answer nil where there is nothing to give (no entity, an empty selection,
// an index past the end, an entity that the host refuses to erase); arguments of the wrong type
// stop the script ("bad argument type: lentityp ...").
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/host/dbhostapp.h"
#include "platform/host/docman.h"
#include "platform/host/entdata.h"
#include "platform/host/selection.h"
#include "platform/lisp/convert.h"
#include "platform/lisp/host_functions.h"

namespace qv::lisp {
namespace {

struct Chain {
    resbuf* head = nullptr;
    ~Chain() { acutRelRb(head); }
};

Value nameOrNil(int rc, const ads_name name) {
    return rc == RTNORM ? makeEname(name) : nullptr;
}

const long* entityArg(const Args& a, std::size_t i) {
    if (i >= a.size() || !is(a[i], Kind::Ename))
        a.badType("lentityp", i);
    return a[i]->ename.data();
}

const long* setArg(const Args& a, std::size_t i) {
    if (i >= a.size() || !is(a[i], Kind::PickSet))
        a.badType("lselsetp", i);
    return a[i]->ename.data();
}

// A point argument: a list of two or three numbers (z = 0 for two).
void pointArg(const Args& a, std::size_t i, ads_point out) {
    auto xyz = i < a.size() && isCons(a[i]) ? items(a[i]) : std::vector<Value>{};
    if (xyz.size() < 2 || xyz.size() > 3)
        a.badType("pointp", i);
    for (std::size_t k = 0; k < 3; ++k) {
        if (k < xyz.size() && !isNumber(xyz[k]))
            a.badType("pointp", i);
        out[k] = k < xyz.size() ? numberOf(xyz[k]) : 0.0;
    }
}

// A selection filter: a list of (code . value) pairs, e.g. ((0 . "LINE") (8 . "E-*")).
resbuf* filterArg(const Args& a, std::size_t i) {
    Chain chain;
    resbuf** tail = &chain.head;
    Value rest;
    std::vector<Value> pairs = items(a.list(i), rest);
    if (rest)
        a.badType("filter list", i);
    for (const auto& item : pairs) {
        if (!isCons(item) || !is(item->car, Kind::Int))
            a.badType("filter list", i);
        int code = item->car->integer;
        const Value& v = item->cdr;
        resbuf* rb = acutNewRb(code);
        *tail = rb;
        tail = &rb->rbnext;
        switch (rbValueKind(code)) {
            case RbValueKind::String:
                if (!is(v, Kind::String))
                    a.badType("filter list", i);
                rb->resval.rstring = static_cast<char*>(std::malloc(v->text.size() + 1));
                std::memcpy(rb->resval.rstring, v->text.c_str(), v->text.size() + 1);
                break;
            case RbValueKind::Short:
                if (!is(v, Kind::Int))
                    a.badType("filter list", i);
                rb->resval.rint = static_cast<short>(v->integer);
                break;
            case RbValueKind::Long:
                if (!is(v, Kind::Int))
                    a.badType("filter list", i);
                rb->resval.rlong = v->integer;
                break;
            case RbValueKind::Real:
                if (!isNumber(v))
                    a.badType("filter list", i);
                rb->resval.rreal = numberOf(v);
                break;
            default:
                // Points and names: the selection refuses these groups with its own message.
                break;
        }
    }
    resbuf* out = chain.head;
    chain.head = nullptr;
    return out;
}

HostFunctionRegistrar entlastFn("entlast", [](const Args& a) {
    a.expectCount(0);
    ads_name name;
    return nameOrNil(acdbEntLast(name), name);
});

HostFunctionRegistrar entnextFn("entnext", [](const Args& a) {
    a.expectCount(0, 1);
    ads_name name;
    if (a.empty() || !a[0])
        return nameOrNil(acdbEntNext(nullptr, name), name);
    return nameOrNil(acdbEntNext(entityArg(a, 0), name), name);
});

HostFunctionRegistrar entgetFn("entget", [](const Args& a) {
    a.expectCount(1);
    Chain data{acdbEntGet(entityArg(a, 0))};
    return data.head ? list(fromResbufs(data.head)) : nullptr;
});

HostFunctionRegistrar entdelFn("entdel", [](const Args& a) {
    a.expectCount(1);
    return acdbEntDel(entityArg(a, 0)) == RTNORM ? a[0] : nullptr;
});

HostFunctionRegistrar handentFn("handent", [](const Args& a) {
    a.expectCount(1);
    ads_name name;
    return nameOrNil(acdbHandEnt(a.string(0).c_str(), name), name);
});

HostFunctionRegistrar ssgetFn("ssget", [](const Args& a) {
    a.expectCount(0, 4);
    std::string mode;
    std::size_t next = 0;
    if (!a.empty() && is(a[0], Kind::String)) {
        mode = upperCase(a.string(0));
        next = 1;
    }
    std::string key = !mode.empty() && mode[0] == '_' ? mode.substr(1) : mode;
    ads_point p1{}, p2{};
    Chain fence;
    const void* pt1 = nullptr;
    const void* pt2 = nullptr;
    if (key == "C" || key == "W") {
        pointArg(a, 1, p1);
        pointArg(a, 2, p2);
        pt1 = p1;
        pt2 = p2;
        next = 3;
    } else if (key == "F") {
        std::vector<Value> points = items(a.list(1));
        if (points.size() < 2)
            a.badType("point list", 1);
        resbuf** tail = &fence.head;
        for (const auto& p : points) {
            const std::vector<Value> point{p};
            Args one(a.function(), point);
            resbuf* rb = acutNewRb(RT3DPOINT);
            *tail = rb;
            tail = &rb->rbnext;
            pointArg(one, 0, rb->resval.rpoint);
        }
        pt1 = fence.head;
        next = 2;
    }
    if (a.size() > next + 1)
        throw Error("too many arguments");
    Chain filter{a.size() > next ? filterArg(a, next) : nullptr};
    ads_name set;
    int rc = acedSSGet(mode.empty() ? nullptr : mode.c_str(), pt1, pt2, filter.head, set);
    return rc == RTNORM ? makePickSet(set, true) : nullptr;
});

HostFunctionRegistrar sslengthFn("sslength", [](const Args& a) {
    a.expectCount(1);
    long length = 0;
    if (acedSSLength(setArg(a, 0), &length) != RTNORM)
        return Value();
    return makeInt(static_cast<std::int32_t>(length));
});

HostFunctionRegistrar ssnameFn("ssname", [](const Args& a) {
    a.expectCount(2);
    const long* set = setArg(a, 0);
    double index = a.number(1);
    if (!(index >= 0.0) || index >= 2147483648.0)
        return Value();
    ads_name name;
    return nameOrNil(acedSSName(set, static_cast<long>(std::floor(index)), name), name);
});

HostFunctionRegistrar ssaddFn("ssadd", [](const Args& a) {
    a.expectCount(0, 2);
    const long* entity = a.empty() ? nullptr : entityArg(a, 0);
    ads_name result;
    if (a.size() < 2) {
        if (acedSSAdd(entity, nullptr, result) != RTNORM)
            return Value();
        return makePickSet(result, true);
    }
    return acedSSAdd(entity, setArg(a, 1), result) == RTNORM ? a[1] : nullptr;
});

HostFunctionRegistrar ssdelFn("ssdel", [](const Args& a) {
    a.expectCount(2);
    const long* entity = entityArg(a, 0);
    return acedSSDel(entity, setArg(a, 1)) == RTNORM ? a[1] : nullptr;
});

HostFunctionRegistrar findfileFn("findfile", [](const Args& a) {
    a.expectCount(1);
    char found[4096];
    if (acdbHostApplicationServices()->findFile(found, sizeof found, a.string(0).c_str()) !=
        Acad::eOk)
        return Value();
    return makeString(found);
});

HostFunctionRegistrar alertFn("alert", [](const Args& a) {
    a.expectCount(1);
    acedAlert(a.string(0).c_str());
    return Value();
});

}  // namespace
}  // namespace qv::lisp
