/*
 * Puts entities and block definitions into the current drawing, reads and draws what blocks hold,
 * and answers LISP queries about model space. Most functions start from the current document's
 * database, open the block or layer table for reading and go on to a record, closing what they
 * opened on each way out, since the host refuses conflicting opens of an object left open. The
 * drawing helpers at the end work on plain coordinates instead: ticks and their centres share one
 * point calculation, so both land on the same spots. The extents checks build trial references in
 * memory and add nothing to the drawing.
 */
#include "host/modelspace.h"

#include <cmath>
#include <memory>

#include "host/constants.h"
#include "host/geometry_utils.h"
#include "host/lisp_args.h"
#include "platform/host/cmdline.h"
#include "platform/host/dbhostapp.h"
#include "platform/host/docman.h"
#include "platform/ui/msgbox.h"

AcDbDatabase* getCurrentDocumentDatabase() {
    AcApDocument* doc = acDocManager->curDocument();
    return doc ? doc->database() : nullptr;
}

double getDrawingScale() {
    AcDbDatabase* db = getCurrentDocumentDatabase();
    return db ? db->dimscale() : 1.0;
}

// The block table is opened only for reading because just the model space record is written. The
// document lock is held from before the table is opened until after it is closed, and the failure
// branch has to release it too.
int appendToModelSpace(AcDbEntity* entity) {
    AcApDocument* doc = acDocManager->document(acdbHostApplicationServices()->workingDatabase());
    acDocManager->lockDocument(doc, AcAp::kWrite, nullptr, nullptr, true);
    AcDbDatabase* db = getCurrentDocumentDatabase();
    AcDbBlockTable* table = nullptr;
    if (db == nullptr || db->getBlockTable(table, AcDb::kForRead) != Acad::eOk) {
        acDocManager->unlockDocument(doc);
        acedAlert("Failed to get block table!");
        return 0;
    }
    int result = appendToModelSpaceOf(entity, table);
    table->close();
    acDocManager->unlockDocument(doc);
    return result;
}

// Success leaves the record closed but the entity open for write, so the caller can still set
// properties before closing it. The numeric host status is printed only when the record cannot be
// opened, for example while something else holds it open.
int appendToModelSpaceOf(AcDbEntity* entity, AcDbBlockTable* table) {
    AcDbBlockTableRecord* record = nullptr;
    Acad::ErrorStatus es = table->getAt(ACDB_MODEL_SPACE, record, AcDb::kForWrite);
    if (es != Acad::eOk) {
        acedAlert("Failed to get block table record!");
        acutPrintf("\n%i", static_cast<int>(es));
        return 0;
    }
    if (record->appendAcDbEntity(entity) != Acad::eOk) {
        acedAlert("Failed to append entity!");
        record->close();
        return 0;
    }
    record->close();
    return 1;
}

void appendToModelSpaceAndClose(AcDbEntity* entity) {
    if (entity == nullptr) return;
    // After a failed append, isNewObject tells whether the entity is still free of a database.
    // Only then may it be deleted, because a database owns its resident objects and deleting one
    // here would leave it a dangling pointer.
    if (appendToModelSpace(entity) == 1) entity->close();
    else if (entity->isNewObject()) delete entity;
}

namespace {

// A block name from LISP becomes a file name on the support path: only a plain name may.
bool isPlainBlockName(const CString& name) {
    // The ".." test refuses the pair anywhere, so "A..B" fails while "LAMP.1" passes. Together
    // with the separator and colon tests it keeps the later search for name + ".dwg" from naming
    // another folder or drive.
    const std::string& s = name.str();
    if (s.empty()) return false;
    if (s.find_first_of("/\\:") != std::string::npos) return false;
    return s.find("..") == std::string::npos;
}

}  // namespace

// A definition already in the drawing wins, and the file is not looked at again. Otherwise the
// file is read into a temporary database and inserted as a block called name. A file that cannot
// be found brings a message box, whereas a failed read or insert just returns false.
bool ensureBlockDefined(CString name, AcDbObjectId& blockId) {
    if (!isPlainBlockName(name)) {
        acutPrintf("\nInvalid block name \"%s\".", name.GetString());
        return false;
    }
    AcDbDatabase* db = getCurrentDocumentDatabase();
    AcDbBlockTable* table = nullptr;
    if (db == nullptr || db->getBlockTable(table, AcDb::kForRead) != Acad::eOk) return false;
    if (table->getAt(name, blockId) == Acad::eOk) {
        table->close();
        return true;
    }
    char found[1024];
    CString file = name + ".dwg";
    if (acdbHostApplicationServices()->findFile(found, sizeof found, file) != Acad::eOk) {
        CString text = "Block " + name +
                       " could not be found.\nLocate this drawing and place it in your AutoCAD support path.";
        MessageBox(nullptr, text, "Quorvane", MB_OK | MB_ICONERROR);
        table->close();
        return false;
    }
    // The table must be closed before the insert below, which has to write a new record into it.
    table->close();
    // The arguments false and true make an empty database without a document, the form readDwgFile
    // needs. The unique_ptr frees it on both returns, and the last insert argument keeps the
    // source intact during the copy.
    auto side = std::make_unique<AcDbDatabase>(false, true);
    if (side->readDwgFile(found, _SH_DENYNO, false, nullptr) != Acad::eOk) return false;
    return db->insert(blockId, name, side.get(), true) == Acad::eOk;
}

void copyBlockPlacement(const AcDbBlockReference* source, AcDbBlockReference* target) {
    target->setBlockTableRecord(source->blockTableRecord());
    target->setNormal(source->normal());
    target->setPosition(source->position());
    target->setRotation(source->rotation());
    // A null layer id, as on a source that was never given a layer, leaves the target's layer as
    // it was.
    if (!source->layerId().isNull()) target->setLayer(source->layerId(), true);
    target->setScaleFactors(source->scaleFactors());
}

// Place the reference first: its block transform is read once here and carries each definition's
// position into the drawing. Constant definitions are skipped because their text belongs to the
// block itself. Calling this twice would add a second set of attributes, as existing ones are not
// checked.
void appendBlockAttributes(AcDbBlockReference* reference) {
    AcDbBlockTableRecord* record = nullptr;
    if (acdbOpenObject(record, reference->blockTableRecord(), AcDb::kForRead) != Acad::eOk) return;
    AcGeMatrix3d xform = reference->blockTransform();
    AcDbBlockTableRecordIterator* it = nullptr;
    record->newIterator(it, true, true);
    for (; !it->done(); it->step()) {
        AcDbEntity* entity = nullptr;
        if (it->getEntity(entity, AcDb::kForRead) != Acad::eOk) continue;
        auto* def = AcDbAttributeDefinition::cast(entity);
        if (def && !def->isConstant()) {
            auto* attribute = new AcDbAttribute();
            attribute->setAttributeFromBlock(def, xform);
            reference->appendAttribute(attribute);
            attribute->close();
        }
        entity->close();
    }
    delete it;
    record->close();
}

AcGePoint3d getAttributePosition(const AcDbBlockReference* reference, const CString& tag) {
    AcGePoint3d position = reference->position();
    AcDbObjectIterator* it = reference->attributeIterator();
    for (; !it->done(); it->step()) {
        AcDbAttribute* attribute = nullptr;
        bool opened = false;
        // A null id means the attribute is not in a database, so the iterator hands out the object
        // itself. That one was never opened and must not be closed, which is what opened keeps
        // track of.
        if (it->objectId().isNull()) {
            attribute = AcDbAttribute::cast(it->entity());
        } else if (acdbOpenObject(attribute, it->objectId(), AcDb::kForRead) == Acad::eOk) {
            opened = true;
        }
        if (attribute == nullptr) continue;
        bool match = tag == attribute->tag();
        // The point is copied before the attribute is closed, and the loop stops at the first
        // match, so a repeated tag yields the earliest attribute.
        if (match) position = attribute->alignmentPoint();
        if (opened) attribute->close();
        if (match) break;
    }
    delete it;
    return position;
}

// Nested references recurse with the same layerId, and their transforms stack on the pushed one,
// so a block within a block lands where both placements put it. Layer and colour traits are saved
// first and restored at the end, so neither the caller nor the enclosing level sees the changes
// made here.
void drawBlockContents(AcDbBlockReference* reference, AcGiWorldDraw* worldDraw, const AcDbObjectId* layerId) {
    AcDbBlockTableRecord* record = nullptr;
    if (acdbOpenObject(record, reference->blockTableRecord(), AcDb::kForRead) != Acad::eOk) return;
    AcGiSubEntityTraits& traits = worldDraw->subEntityTraits();
    AcDbObjectId previousLayer = traits.layerId();
    Adesk::UInt16 previousColor = traits.color();
    worldDraw->geometry().pushModelTransform(reference->blockTransform());
    AcDbBlockTableRecordIterator* it = nullptr;
    record->newIterator(it, true, true);
    for (; !it->done(); it->step()) {
        AcDbEntity* entity = nullptr;
        if (it->getEntity(entity, AcDb::kForRead) != Acad::eOk) continue;
        if (auto* nested = AcDbBlockReference::cast(entity)) {
            drawBlockContents(nested, worldDraw, layerId);
        } else if (!AcDbAttributeDefinition::cast(entity)) {
            // Layer "0" contents take the given layer, as they do in an ordinary insert. With no
            // layerId they stay on "0", and contents of other layers keep their own.
            bool onZero = std::string(entity->layer()) == "0";
            traits.setLayer(onZero && layerId ? *layerId : entity->layerId());
            traits.setColor(entity->colorIndex());
            worldDraw->geometry().draw(entity);
        }
        entity->close();
    }
    delete it;
    worldDraw->geometry().popModelTransform();
    traits.setLayer(previousLayer);
    traits.setColor(previousColor);
    record->close();
}

bool findLayerId(CString name, AcDbObjectId& id) {
    AcDbDatabase* db = getCurrentDocumentDatabase();
    AcDbLayerTable* table = nullptr;
    if (db == nullptr || db->getLayerTable(table, AcDb::kForRead) != Acad::eOk) return false;
    bool found = table->getAt(name, id) == Acad::eOk;
    table->close();
    return found;
}

void returnLispModelSpaceEntities(bool (*predicate)(AcDbObject*)) {
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    AcDbBlockTable* table = nullptr;
    if (db == nullptr || db->getBlockTable(table, AcDb::kForRead) != Acad::eOk) return;
    AcDbBlockTableRecord* model = nullptr;
    Acad::ErrorStatus es = table->getAt(ACDB_MODEL_SPACE, model, AcDb::kForRead);
    // The table is no longer needed once the record is open, so it is closed before the status is
    // checked, which covers both outcomes.
    table->close();
    if (es != Acad::eOk) return;
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    beginLispList(head, tail);
    AcDbBlockTableRecordIterator* it = nullptr;
    model->newIterator(it, true, true);
    for (; !it->done(); it->step()) {
        AcDbEntity* entity = nullptr;
        if (it->getEntity(entity, AcDb::kForRead) != Acad::eOk) continue;
        ads_name name;
        if (predicate(entity) && acdbGetAdsName(name, entity->objectId()) == Acad::eOk) {
            // Each match is linked behind tail, so the list keeps the iteration order and no walk
            // from head is needed.
            tail->rbnext = acutBuildList(RTENAME, name, 0);
            tail = tail->rbnext;
        }
        entity->close();
    }
    delete it;
    model->close();
    returnLispList(head, tail);
}

void drawCirclePolyline(AcGiWorldDraw* worldDraw, AcGePoint3d center, double radius) {
    AcGePoint3d points[13];
    for (int i = 0; i <= 12; ++i) {
        double angle = i * (PI / 6);
        // Step 3 is PI/2: with radius 2 it gives the point 2 above the centre. Step 12 is a full
        // turn and closes the outline, and all points keep the centre's z.
        points[i] = AcGePoint3d(center.x + radius * std::cos(angle), center.y + radius * std::sin(angle), center.z);
    }
    worldDraw->geometry().polyline(13, points, nullptr, -1);
}

namespace {

// The centre of the tick at plan distance m along the run (z on the slope).
AcGePoint3d hangerPoint(AcGePoint3d start, AcGePoint3d end, double runAngle, double runLength, double m) {
    AcGePoint3d p = polarPoint3d(start, runAngle, m);
    // Height grows linearly with plan distance: from z 0 to z 10 over a run of 20, m = 5 gives
    // 2.5. Callers pass only m below runLength, so a run of zero length never reaches this
    // division.
    if (start.z != end.z) p.z = start.z + (end.z - start.z) / runLength * m;
    return p;
}

void segment(AcGiWorldDraw* worldDraw, AcGePoint3d a, AcGePoint3d b) {
    AcGePoint3d points[2] = {a, b};
    worldDraw->geometry().polyline(2, points);
}

}  // namespace

void drawHangerTicks(AcGiWorldDraw* worldDraw, const AcGeDoubleArray& distances, AcGePoint3d start,
                     AcGePoint3d end, double size) {
    double length = distanceXY(start, end);
    double angle = angleFromTo(start, end);
    for (double d : distances) {
        double m = std::fabs(d);
        if (m >= length) continue;
        AcGePoint3d p = hangerPoint(start, end, angle, length, m);
        // Both ends lie a quarter of size from the run, so a tick is half of size long: 4 for size
        // 8.
        AcGePoint3d a = polarPoint3d(p, angle + PI / 2, size * 0.25);
        AcGePoint3d b = polarPoint3d(p, angle - PI / 2, size * 0.25);
        if (d >= 0) {
            segment(worldDraw, a, b);
        } else {
            double slant = size * 0.025;
            // The ends are shifted along the run in opposite directions, and the second segment
            // mirrors the first, giving a narrow cross. For size 8 each shift is 0.2.
            segment(worldDraw, polarPoint3d(a, angle, slant), polarPoint3d(b, angle, -slant));
            segment(worldDraw, polarPoint3d(a, angle, -slant), polarPoint3d(b, angle, slant));
        }
    }
}

void addHangerPoints(AcGePoint3dArray& points, const AcGeDoubleArray& distances, AcGePoint3d start,
                     AcGePoint3d end) {
    double length = distanceXY(start, end);
    double angle = angleFromTo(start, end);
    for (double d : distances) {
        double m = std::fabs(d);
        // The same limit as in drawHangerTicks, with the sign dropped, so there is one point for
        // each tick drawn, in the same order.
        if (m < length) points.append(hangerPoint(start, end, angle, length, m));
    }
}

void returnLispDistanceList(const AcGeDoubleArray& distances) {
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    beginLispList(head, tail);
    // Signs are kept, so 4 and -6 become (("d" . 4.0) ("d" . -6.0)) and the double slanted kind
    // can still be told apart.
    for (double d : distances) appendLispKeyReal("d", d, tail);
    returnLispList(head, tail);
}

bool hasFiniteExtents(const AcDbEntity& entity) {
    AcDbExtents extents;
    if (entity.getGeomExtents(extents) != Acad::eOk || extents.isEmpty())
        return true;
    for (const AcGePoint3d& corner : {extents.minPoint(), extents.maxPoint()})
        if (!std::isfinite(corner.x) || !std::isfinite(corner.y) || !std::isfinite(corner.z))
            return false;
    return true;
}

bool blockScaleFits(AcDbObjectId blockId, double scale) {
    if (blockId.isNull())
        return true;
    // The reference lives on the stack and never joins a database, so it vanishes on return.
    AcDbBlockReference reference;
    reference.setBlockTableRecord(blockId);
    reference.setScaleFactors(AcGeScale3d(scale));
    return hasFiniteExtents(reference);
}

bool blockScaleFits(const AcDbEntity& entity, double scale) {
    AcDbVoidPtrArray parts;
    const bool exploded = entity.explode(parts) == Acad::eOk;
    bool fits = true;
    // The exploded parts belong to this function, so the loop runs on to delete them all even
    // after one has failed to fit. An entity that cannot be exploded counts as fitting.
    for (int i = 0; i < parts.length(); ++i) {
        auto* part = static_cast<AcDbEntity*>(parts[i]);
        auto* reference = AcDbBlockReference::cast(part);
        if (exploded && fits && reference != nullptr) {
            reference->setScaleFactors(AcGeScale3d(scale));
            fits = hasFiniteExtents(*reference);
        }
        delete part;
    }
    return fits;
}
