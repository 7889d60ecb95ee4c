// (qv:polyline2d POINTS CLOSED [TAGS]) draws an old-style 2D polyline in model space of the
// current drawing, as the LISP layer does with entmake for walls and solids that stop light:
//
//   (qv:polyline2d '((1140 40) (1140 260)) nil '(("LOO LINE" . "YES") ("Z1" . 0.0) ("Z2" . 84.0)))
//
// POINTS is a list of (x y) or (x y z) lists (world plan; z is ignored), CLOSED nil or not, TAGS
// a list of (key . value) pairs kept in the extended data of the application "QUORVANE" as a
// text, then the value (a text, a real, or an integer as a 32-bit integer), which the host
// registers in the drawing when it lacks it. Returns the polyline's entity name.
#include "platform/host/dbdatabase.h"
#include "platform/host/dbents.h"
#include "platform/host/dbsymtb.h"
#include "platform/host/docman.h"
#include "platform/lisp/host_functions.h"

namespace qv::lisp {
namespace {

constexpr const char* kApplication = "QUORVANE";

struct Chain {
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    ~Chain() { acutRelRb(head); }
    void add(resbuf* rb) {
        if (!head)
            head = rb;
        else
            tail->rbnext = rb;
        tail = rb;
    }
};

bool registerApplication(AcDbDatabase* db) {
    AcDbRegAppTable* table = nullptr;
    if (db->getRegAppTable(table, AcDb::kForWrite) != Acad::eOk)
        return false;
    bool ok = table->has(kApplication);
    if (!ok) {
        auto* record = new AcDbRegAppTableRecord();
        record->setName(kApplication);
        AcDbObjectId id;
        ok = table->add(id, record) == Acad::eOk;
        if (ok)
            record->close();
        else
            delete record;
    }
    table->close();
    return ok;
}

HostFunctionRegistrar polyline2dFn("qv:polyline2d", [](const Args& a) -> Value {
    a.expectCount(2, 3);
    AcGePoint3dArray vertices;
    for (const Value& item : items(a.list(0))) {
        std::vector<Value> xyz = isCons(item) ? items(item) : std::vector<Value>{};
        if (xyz.size() < 2 || xyz.size() > 3 || !isNumber(xyz[0]) || !isNumber(xyz[1]))
            a.badType("pointp", 0);
        vertices.append(AcGePoint3d(numberOf(xyz[0]), numberOf(xyz[1]), 0.0));
    }
    if (vertices.length() < 2)
        throw Error("qv:polyline2d: at least two points");
    Chain xdata;
    if (a.size() > 2) {
        xdata.add(acutBuildList(AcDb::kDxfRegAppName, kApplication, 0));
        for (const Value& pair : items(a.list(2))) {
            if (!isCons(pair) || !is(pair->car, Kind::String))
                a.badType("tag pair", 2);
            xdata.add(acutBuildList(AcDb::kDxfXdAsciiString, pair->car->text.c_str(), 0));
            const Value& value = pair->cdr;
            if (is(value, Kind::String))
                xdata.add(acutBuildList(AcDb::kDxfXdAsciiString, value->text.c_str(), 0));
            else if (is(value, Kind::Real))
                xdata.add(acutBuildList(AcDb::kDxfXdReal, value->real, 0));
            else if (is(value, Kind::Int))
                xdata.add(
                    acutBuildList(AcDb::kDxfXdInteger32, static_cast<long>(value->integer), 0));
            else
                a.badType("tag value", 2);
        }
    }

    AcApDocument* document = acDocManager->curDocument();
    AcDbDatabase* db = document ? document->database() : nullptr;
    if (!db)
        throw Error("qv:polyline2d: no drawing");
    acDocManager->lockDocument(document);
    struct Unlock {
        AcApDocument* document;
        ~Unlock() { acDocManager->unlockDocument(document); }
    } unlock{document};
    if (xdata.head && !registerApplication(db))
        throw Error("qv:polyline2d: the application cannot be registered");
    AcDbBlockTableRecord* space = nullptr;
    if (acdbOpenObject(space, db->modelSpaceId(), AcDb::kForWrite) != Acad::eOk)
        throw Error("qv:polyline2d: model space cannot be opened");
    auto* polyline = new AcDb2dPolyline(AcDb::k2dSimplePoly, vertices, 0.0, !isNil(a[1]));
    AcDbObjectId id;
    const Acad::ErrorStatus es = space->appendAcDbEntity(id, polyline);
    space->close();
    if (es != Acad::eOk) {
        delete polyline;
        throw Error("qv:polyline2d: model space refused the polyline");
    }
    if (xdata.head)
        polyline->setXData(xdata.head);
    polyline->close();
    ads_name name;
    acdbGetAdsName(name, id);
    return makeEname(name);
});

}  // namespace
}  // namespace qv::lisp
