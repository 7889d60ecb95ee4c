#include "platform/host/entdata.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "platform/host/dbdatabase.h"
#include "platform/host/dbents.h"
#include "platform/host/dbents_curves.h"
#include "platform/host/dbkept.h"
#include "platform/host/dbfiler.h"
#include "platform/host/dbsymtb.h"
#include "platform/host/docman.h"
#include "platform/host/selection.h"

namespace {

const AcDbObject* resident(const AcDbObjectId& id) {
    return id.isValid() && id.slot()->object ? id.slot()->object : nullptr;
}

const char* recordName(const AcDbObjectId& id) {
    auto* record = AcDbSymbolTableRecord::cast(resident(id));
    return record ? record->getName() : "";
}

const char* styleName(const AcDbObjectId& id) {
    const char* name = recordName(id);
    return *name ? name : "Standard";
}

// The block table record that holds an entity of a layout or block; NULL for an attribute or
// vertex, whose owner is an entity.
const AcDbBlockTableRecord* ownerRecord(const AcDbObject* object) {
    return AcDbBlockTableRecord::cast(resident(object->ownerId()));
}

void textFields(AcDbDxfFiler& f, const AcDbText& t) {
    f.writeItem(AcDb::kDxfSubclass, "AcDbText");
    f.writeItem(10, t.position());
    f.writeItem(40, t.height());
    f.writeItem(1, t.textString());
    f.writeItem(50, t.rotation());
    f.writeItem(41, t.widthFactor());
    f.writeItem(51, t.oblique());
    f.writeItem(7, styleName(t.textStyle()));
    f.writeInt16(72, static_cast<Adesk::Int16>(t.horizontalMode()));
    f.writeItem(11, t.isDefaultAlignment() ? t.position() : t.alignmentPoint());
    f.writeItem(210, t.normal());
}

// Arcs, ellipses, splines, points, 2D solids and hatches (angles in radians, as entity data
// has them).
void curveFields(AcDbDxfFiler& f, const AcDbEntity* e) {
    if (auto* a = AcDbArc::cast(e)) {
        f.writeItem(AcDb::kDxfSubclass, "AcDbCircle");
        f.writeItem(10, a->center());
        f.writeItem(40, a->radius());
        f.writeItem(210, a->normal());
        f.writeItem(AcDb::kDxfSubclass, "AcDbArc");
        f.writeItem(50, a->startAngle());
        f.writeItem(51, a->endAngle());
    } else if (auto* el = AcDbEllipse::cast(e)) {
        const AcGeVector3d major = el->majorAxis();
        f.writeItem(AcDb::kDxfSubclass, "AcDbEllipse");
        f.writeItem(10, el->center());
        f.writeItem(11, AcGePoint3d(major.x, major.y, major.z));
        f.writeItem(210, el->normal());
        f.writeItem(40, el->radiusRatio());
        f.writeItem(41, el->startParam());
        f.writeItem(42, el->endParam());
    } else if (auto* p = AcDbPoint::cast(e)) {
        f.writeItem(AcDb::kDxfSubclass, "AcDbPoint");
        f.writeItem(10, p->position());
        f.writeItem(210, p->normal());
    } else if (auto* s = AcDbSolid::cast(e)) {
        f.writeItem(AcDb::kDxfSubclass, "AcDbTrace");
        for (Adesk::UInt16 i = 0; i < 4; ++i) {
            AcGePoint3d q;
            s->getPointAt(i, q);
            f.writeItem(static_cast<Adesk::Int16>(10 + i), q);
        }
        f.writeItem(210, s->normal());
    } else if (auto* sp = AcDbSpline::cast(e)) {
        const auto& d = sp->data();
        f.writeItem(AcDb::kDxfSubclass, "AcDbSpline");
        f.writeInt16(70, static_cast<Adesk::Int16>(d.flags));
        f.writeInt16(71, static_cast<Adesk::Int16>(d.degree));
        f.writeInt16(72, static_cast<Adesk::Int16>(d.knots.size()));
        f.writeInt16(73, static_cast<Adesk::Int16>(d.controlPoints.size()));
        f.writeInt16(74, static_cast<Adesk::Int16>(d.fitPoints.size()));
        for (double k : d.knots) f.writeItem(40, k);
        for (const auto& c : d.controlPoints) f.writeItem(10, c);
        for (const auto& q : d.fitPoints) f.writeItem(11, q);
    } else if (auto* h = AcDbHatch::cast(e)) {
        f.writeItem(AcDb::kDxfSubclass, "AcDbHatch");
        f.writeItem(2, h->data().patternName.c_str());
        f.writeInt16(70, h->isSolidFill() ? 1 : 0);
        f.writeItem(210, h->data().normal);
        f.writeInt32(91, h->numLoops());
    }
}

// The groups of a standard entity after the common ones; nothing for other classes.
void standardFields(AcDbDxfFiler& f, const AcDbEntity* e) {
    const AcRxClass* cls = e->isA();
    if (cls == AcDbLine::desc()) {
        auto* l = static_cast<const AcDbLine*>(e);
        f.writeItem(AcDb::kDxfSubclass, "AcDbLine");
        f.writeItem(10, l->startPoint());
        f.writeItem(11, l->endPoint());
        f.writeItem(210, l->normal());
    } else if (cls == AcDbCircle::desc()) {
        auto* c = static_cast<const AcDbCircle*>(e);
        f.writeItem(AcDb::kDxfSubclass, "AcDbCircle");
        f.writeItem(10, c->center());
        f.writeItem(40, c->radius());
        f.writeItem(210, c->normal());
    } else if (cls == AcDbPolyline::desc()) {
        auto* p = static_cast<const AcDbPolyline*>(e);
        f.writeItem(AcDb::kDxfSubclass, "AcDbPolyline");
        f.writeInt32(90, static_cast<Adesk::Int32>(p->qvVertices().size()));
        f.writeInt16(70, p->isClosed() ? 1 : 0);
        f.writeItem(38, p->elevation());
        for (const auto& v : p->qvVertices()) {
            f.writeItem(10, v.point);
            f.writeItem(40, v.startWidth);
            f.writeItem(41, v.endWidth);
            f.writeItem(42, v.bulge);
        }
        f.writeItem(210, p->normal());
    } else if (cls == AcDb2dPolyline::desc()) {
        auto* p = static_cast<const AcDb2dPolyline*>(e);
        bool spline =
            p->polyType() == AcDb::k2dCubicSplinePoly || p->polyType() == AcDb::k2dQuadSplinePoly;
        f.writeInt16(66, 1);
        f.writeItem(AcDb::kDxfSubclass, "AcDb2dPolyline");
        f.writeItem(10, AcGePoint3d(0, 0, p->elevation()));
        f.writeInt16(70, static_cast<Adesk::Int16>((p->isClosed() ? 1 : 0) | (spline ? 4 : 0)));
        f.writeItem(40, p->defaultStartWidth());
        f.writeItem(41, p->defaultEndWidth());
        f.writeItem(210, p->normal());
    } else if (cls == AcDb2dVertex::desc()) {
        auto* v = static_cast<const AcDb2dVertex*>(e);
        int flags = v->vertexType() == AcDb::k2dSplineCtlVertex   ? 16
                    : v->vertexType() == AcDb::k2dSplineFitVertex ? 8
                                                                  : 0;
        f.writeItem(AcDb::kDxfSubclass, "AcDbVertex");
        f.writeItem(AcDb::kDxfSubclass, "AcDb2dVertex");
        f.writeItem(10, v->position());
        f.writeItem(40, v->startWidth());
        f.writeItem(41, v->endWidth());
        f.writeItem(42, v->bulge());
        f.writeInt16(70, static_cast<Adesk::Int16>(flags));
    } else if (cls == AcDbText::desc()) {
        auto* t = static_cast<const AcDbText*>(e);
        textFields(f, *t);
        f.writeItem(AcDb::kDxfSubclass, "AcDbText");
        f.writeInt16(73, static_cast<Adesk::Int16>(t->verticalMode()));
    } else if (cls == AcDbAttributeDefinition::desc()) {
        auto* d = static_cast<const AcDbAttributeDefinition*>(e);
        textFields(f, *d);
        f.writeItem(AcDb::kDxfSubclass, "AcDbAttributeDefinition");
        f.writeItem(3, d->prompt());
        f.writeItem(2, d->tag());
        f.writeInt16(
            70, static_cast<Adesk::Int16>((d->isInvisible() ? 1 : 0) | (d->isConstant() ? 2 : 0)));
        f.writeInt16(74, static_cast<Adesk::Int16>(d->verticalMode()));
    } else if (cls == AcDbAttribute::desc()) {
        auto* a = static_cast<const AcDbAttribute*>(e);
        textFields(f, *a);
        f.writeItem(AcDb::kDxfSubclass, "AcDbAttribute");
        f.writeItem(2, a->tag());
        f.writeInt16(
            70, static_cast<Adesk::Int16>((a->isInvisible() ? 1 : 0) | (a->isConstant() ? 2 : 0)));
        f.writeInt16(74, static_cast<Adesk::Int16>(a->verticalMode()));
    } else if (cls == AcDbMText::desc()) {
        auto* m = static_cast<const AcDbMText*>(e);
        f.writeItem(AcDb::kDxfSubclass, "AcDbMText");
        f.writeItem(10, m->location());
        f.writeItem(40, m->textHeight());
        f.writeItem(41, m->width());
        f.writeInt16(71, static_cast<Adesk::Int16>(m->attachment()));
        f.writeItem(1, m->contents());
        f.writeItem(7, styleName(m->textStyle()));
        f.writeItem(210, m->normal());
        f.writeItem(50, m->rotation());
    } else if (cls == AcDbLeader::desc()) {
        auto* l = static_cast<const AcDbLeader*>(e);
        f.writeItem(AcDb::kDxfSubclass, "AcDbLeader");
        f.writeItem(3, "Standard");
        f.writeInt16(71, l->hasArrowHead() ? 1 : 0);
        f.writeInt16(76, static_cast<Adesk::Int16>(l->numVertices()));
        for (int i = 0; i < l->numVertices(); ++i) f.writeItem(10, l->vertexAt(i));
        f.writeItem(210, l->normal());
    } else if (cls == AcDbBlockReference::desc()) {
        auto* r = static_cast<const AcDbBlockReference*>(e);
        bool attributes = false;
        for (auto* a : r->qvAttributes()) attributes = attributes || !a->isErased();
        f.writeItem(AcDb::kDxfSubclass, "AcDbBlockReference");
        if (attributes)
            f.writeInt16(66, 1);
        f.writeItem(2, recordName(r->blockTableRecord()));
        f.writeItem(10, r->position());
        f.writeItem(41, r->scaleFactors().sx);
        f.writeItem(42, r->scaleFactors().sy);
        f.writeItem(43, r->scaleFactors().sz);
        f.writeItem(50, r->rotation());
        f.writeItem(210, r->normal());
    } else {
        curveFields(f, e);
    }
}

resbuf* nameItem(int code, const AcDbObjectId& id) {
    resbuf* rb = acutNewRb(static_cast<short>(code));
    acdbGetAdsName(rb->resval.rlname, id);
    return rb;
}

resbuf* textItem(int code, const char* text) {
    return acutBuildList(code == 0 ? RTDXF0 : code, text, 0);
}

bool isLive(const AcDbObjectId& id) {
    return resident(id) != nullptr && !id.isErased();
}

// The layouts' records in the walk's order, and the entity that follows an entity in it.
struct Walk {
    std::vector<AcDbObjectId> layouts;
    explicit Walk(AcDbDatabase* db) : layouts(qv::selection::layoutIds(db)) {}

    const std::vector<AcDbObjectId>* entitiesOf(const AcDbObjectId& layout) const {
        auto* record = AcDbBlockTableRecord::cast(resident(layout));
        return record ? &record->qvEntities() : nullptr;
    }

    // A walk asks for the entity after the one it was just given: where that one stands in its
    // layout's list is remembered, so that walking a large drawing is not quadratic.
    struct Hint {
        const std::vector<AcDbObjectId>* ids = nullptr;
        std::size_t index = 0;
    };
    static Hint& hint() {
        static Hint h;
        return h;
    }

    // The first live main entity at or after position index of layout number l.
    AcDbObjectId mainFrom(std::size_t l, std::size_t index) const {
        for (; l < layouts.size(); ++l, index = 0) {
            const auto* ids = entitiesOf(layouts[l]);
            if (ids == nullptr)
                continue;
            for (; index < ids->size(); ++index) {
                if (!isLive((*ids)[index]))
                    continue;
                hint() = {ids, index};
                return (*ids)[index];
            }
        }
        return AcDbObjectId::kNull;
    }

    // The first live sub-entity of an object at or after position index.
    static AcDbObjectId subFrom(const AcDbObject* owner, std::size_t index) {
        auto subs = owner->qvSubObjects();
        for (; index < subs.size(); ++index) {
            AcDbObjectId id = subs[index]->objectId();
            if (isLive(id) && AcDbEntity::cast(subs[index]))
                return id;
        }
        return AcDbObjectId::kNull;
    }

    // The main entity after a main entity of the walk.
    AcDbObjectId mainAfter(const AcDbObjectId& id) const {
        const AcDbObject* object = resident(id);
        for (std::size_t l = 0; object != nullptr && l < layouts.size(); ++l) {
            if (object->ownerId() != layouts[l])
                continue;
            const auto* ids = entitiesOf(layouts[l]);
            if (ids == nullptr)
                return AcDbObjectId::kNull;
            const Hint& h = hint();
            std::size_t at = h.ids == ids && h.index < ids->size() && (*ids)[h.index] == id
                                 ? h.index
                                 : ids->size();
            for (std::size_t i = 0; at == ids->size() && i < ids->size(); ++i)
                if ((*ids)[i] == id)
                    at = i;
            return at == ids->size() ? AcDbObjectId::kNull : mainFrom(l, at + 1);
        }
        return AcDbObjectId::kNull;
    }

    AcDbObjectId after(const AcDbObjectId& id) const {
        const AcDbObject* object = resident(id);
        if (object == nullptr)
            return AcDbObjectId::kNull;
        if (ownerRecord(object) != nullptr) {
            AcDbObjectId sub = subFrom(object, 0);
            return sub.isNull() ? mainAfter(id) : sub;
        }
        // A sub-entity: the next one of its owner, else the main entity after the owner.
        const AcDbObject* owner = resident(object->ownerId());
        if (owner == nullptr)
            return AcDbObjectId::kNull;
        auto subs = owner->qvSubObjects();
        for (std::size_t i = 0; i < subs.size(); ++i) {
            if (subs[i] != object)
                continue;
            AcDbObjectId sub = subFrom(owner, i + 1);
            return sub.isNull() ? mainAfter(object->ownerId()) : sub;
        }
        return AcDbObjectId::kNull;
    }
};

int nameOrError(const AcDbObjectId& id, ads_name out) {
    if (id.isNull())
        return RTERROR;
    return acdbGetAdsName(out, id) == Acad::eOk ? RTNORM : RTERROR;
}

}  // namespace

namespace qv::entdata {

bool entityId(const ads_name name, AcDbObjectId& id) {
    if (name == nullptr || acdbGetObjectId(id, name) != Acad::eOk)
        return false;
    return AcDbEntity::cast(resident(id)) != nullptr;
}

resbuf* fields(const AcDbEntity* entity) {
    AcDbDxfFiler filer;
    entity->dxfOutFields(&filer);
    standardFields(filer, entity);
    return qvCopyRbChain(filer.items());
}

}  // namespace qv::entdata

resbuf* acdbEntGet(const ads_name entity) {
    AcDbObjectId id;
    if (!qv::entdata::entityId(entity, id))
        return nullptr;
    AcDbEntity* e = nullptr;
    if (acdbOpenAcDbEntity(e, id, AcDb::kForRead) != Acad::eOk)
        return nullptr;
    const AcRxClass* cls = e->isA();
    resbuf* head = nameItem(-1, id);
    resbuf* tail = head;
    auto add = [&](resbuf* rb) {
        tail->rbnext = rb;
        while (tail->rbnext) tail = tail->rbnext;
    };
    auto* kept = AcDbKeptEntity::cast(e);
    add(textItem(0, kept ? kept->qvType() : cls ? cls->dxfName() : ""));
    add(nameItem(330, e->ownerId()));
    add(textItem(5, e->handleText().c_str()));
    AcDbDatabase* db = e->database();
    const AcDbBlockTableRecord* owner = ownerRecord(e);
    if (db != nullptr && owner != nullptr && owner->objectId() != db->modelSpaceId() &&
        owner->isLayout())
        add(acutBuildList(67, 1, 0));
    add(qv::entdata::fields(e));
    e->close();
    return head;
}

int acdbEntNext(const ads_name entity, ads_name next) {
    if (next == nullptr)
        return RTERROR;
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    if (entity == nullptr) {
        if (db == nullptr)
            return RTERROR;
        return nameOrError(Walk(db).mainFrom(0, 0), next);
    }
    AcDbObjectId id;
    if (!qv::entdata::entityId(entity, id))
        return RTERROR;
    return nameOrError(Walk(id.database()).after(id), next);
}

int acdbEntLast(ads_name entity) {
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    if (db == nullptr || entity == nullptr)
        return RTERROR;
    Walk walk(db);
    AcDbObjectId last;
    for (const auto& layout : walk.layouts) {
        const auto* ids = walk.entitiesOf(layout);
        if (ids == nullptr)
            continue;
        for (auto it = ids->rbegin(); it != ids->rend(); ++it) {
            if (!isLive(*it))
                continue;
            if (last.isNull() || it->handle() > last.handle())
                last = *it;
            break;
        }
    }
    return nameOrError(last, entity);
}

int acdbEntDel(const ads_name entity) {
    AcDbObjectId id;
    if (!qv::entdata::entityId(entity, id))
        return RTERROR;
    if (ownerRecord(resident(id)) == nullptr)
        return RTERROR;
    AcApDocument* document = acDocManager->document(id.database());
    if (document != nullptr && acDocManager->lockDocument(document) != Acad::eOk)
        return RTERROR;
    AcDbEntity* e = nullptr;
    Acad::ErrorStatus es = acdbOpenAcDbEntity(e, id, AcDb::kForWrite, true);
    if (es == Acad::eOk) {
        es = e->erase(!e->isErased());
        e->close();
    }
    if (document != nullptr)
        acDocManager->unlockDocument(document);
    return es == Acad::eOk ? RTNORM : RTERROR;
}

int acdbHandEnt(const char* handle, ads_name entity) {
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    if (db == nullptr || handle == nullptr || entity == nullptr || *handle == '\0' ||
        std::strlen(handle) > 16)
        return RTERROR;
    for (const char* c = handle; *c; ++c)
        if (!std::isxdigit(static_cast<unsigned char>(*c)))
            return RTERROR;
    unsigned long long value = std::strtoull(handle, nullptr, 16);
    if (value == 0)
        return RTERROR;
    AcDbObjectId id = db->qvIdFromHandle(value);
    if (AcDbEntity::cast(resident(id)) == nullptr)
        return RTERROR;
    return nameOrError(id, entity);
}
