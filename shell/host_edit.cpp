// The host functions of scripts that edit entities as a user does with grips and the host's
// MOVE, COPY and STRETCH commands (platform/host/edit.h):
//
//   (qv:grip ENAME INDEX dx dy)          drags grip INDEX (0-based) of the entity by (dx, dy); T,
//   or
//                                        nil when the host or the entity refuses
//   (qv:move SELECTION dx dy)            moves a set's entities (or one entity); the number moved
//   (qv:copy SELECTION dx dy)            copies them; a selection set of the copies, nil for none
//   (qv:stretch x1 y1 x2 y2 dx dy)       stretches what the crossing window selects; the number
//                                        changed
//
// Offsets and corners are in the current UCS, as a user types them.
#include "platform/host/adslisp.h"
#include "platform/host/edit.h"
#include "platform/host/entdata.h"
#include "platform/host/selection.h"
#include "platform/host/ucs.h"
#include "platform/lisp/host_functions.h"

namespace {

using qv::lisp::Args;
using qv::lisp::Error;
using qv::lisp::Value;

// The displacement of arguments i, i + 1 in world coordinates.
AcGeVector3d offsetArg(const Args& a, std::size_t i) {
    return AcGeVector3d(a.number(i), a.number(i + 1), 0.0).transformBy(qv::ucs::current());
}

// A selection set's entities, or the one entity of an entity name.
std::vector<AcDbObjectId> selectionArg(const Args& a, std::size_t i) {
    std::vector<AcDbObjectId> ids;
    if (qv::lisp::is(a[i], qv::lisp::Kind::PickSet)) {
        if (!qv::selection::members(a[i]->ename.data(), ids))
            throw Error("bad argument value: the selection set is no longer there");
        return ids;
    }
    AcDbObjectId id;
    if (!qv::lisp::is(a[i], qv::lisp::Kind::Ename) ||
        !qv::entdata::entityId(a[i]->ename.data(), id))
        a.badType("lselsetp", i);
    ids.push_back(id);
    return ids;
}

Value count(const qv::edit::Result& result) {
    return qv::lisp::makeInt(result.changed);
}

qv::lisp::HostFunctionRegistrar gripFn("qv:grip", [](const Args& a) {
    a.expectCount(4);
    AcDbObjectId id;
    if (!qv::lisp::is(a[0], qv::lisp::Kind::Ename) ||
        !qv::entdata::entityId(a[0]->ename.data(), id))
        a.badType("lentityp", 0);
    int index = a.integer(1);
    int grips = 0;
    Acad::ErrorStatus es = qv::edit::grip(id, index, offsetArg(a, 2), &grips);
    if (es == Acad::eInvalidIndex)
        throw Error("bad argument value: grip " + std::to_string(index) + " of an entity with " +
                    std::to_string(grips) + " grips");
    if (es == Acad::eInvalidInput)
        throw Error("bad argument value: an attribute or vertex has no grips of its own");
    return es == Acad::eOk ? qv::lisp::truth() : nullptr;
});

qv::lisp::HostFunctionRegistrar moveFn("qv:move", [](const Args& a) {
    a.expectCount(3);
    return count(qv::edit::move(selectionArg(a, 0), offsetArg(a, 1)));
});

qv::lisp::HostFunctionRegistrar copyFn("qv:copy", [](const Args& a) {
    a.expectCount(3);
    qv::edit::Result result = qv::edit::copy(selectionArg(a, 0), offsetArg(a, 1));
    if (result.copies.empty())
        return Value();
    ads_name set, name;
    acedSSAdd(nullptr, nullptr, set);
    for (const auto& id : result.copies) {
        acdbGetAdsName(name, id);
        acedSSAdd(name, set, set);
    }
    return qv::lisp::makePickSet(set, true);
});

qv::lisp::HostFunctionRegistrar stretchFn("qv:stretch", [](const Args& a) {
    a.expectCount(6);
    auto window = qv::selection::windowOf(AcGePoint3d(a.number(0), a.number(1), 0.0),
                                          AcGePoint3d(a.number(2), a.number(3), 0.0));
    return count(qv::edit::stretch(window, offsetArg(a, 4)));
});

}  // namespace
