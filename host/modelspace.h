// Model space, blocks and attributes: how the module touches the host drawing.
//
// Ownership when appending: an entity that appendToModelSpace could not append is still the
// caller's (it is never deleted here); the caller deletes it or keeps it. An appended entity is
// database-resident and still open for write; the caller closes it.
#pragma once

#include "platform/geom/acarray.h"
#include "platform/geom/point3d.h"
#include "platform/host/dbdatabase.h"
#include "platform/host/dbents.h"
#include "platform/host/dbsymtb.h"
#include "platform/host/gi.h"
#include "platform/ui/cstring.h"

// The database of the document manager's current document; NULL without documents.
AcDbDatabase* getCurrentDocumentDatabase();
// The drawing scale: the current document database's DIMSCALE (model units per plotted unit);
// 1.0 without a current document. Read fresh at every use.
double getDrawingScale();

// 1 when the entity was appended to model space of the current document database, else 0 (the
// entity is then still the caller's). Locks the working database's document for the append.
int appendToModelSpace(AcDbEntity* entity);
// Appends to model space of a block table the caller opened for reading (and closes).
int appendToModelSpaceOf(AcDbEntity* entity, AcDbBlockTable* table);
// appendToModelSpace, then closes the entity. An entity that was not appended is deleted: the
// caller gave it up to this call. NULL does nothing.
void appendToModelSpaceAndClose(AcDbEntity* entity);

// True when every corner of the entity's extents is finite (an entity that draws nothing counts
// as finite): a scale or size that overflows drawing it makes this false.
bool hasFiniteExtents(const AcDbEntity& entity);

// True when every block reference the entity explodes into keeps finite extents at the scale:
// the scale times the size of each of its blocks fits in a double. The entity is not changed.
bool blockScaleFits(const AcDbEntity& entity, double scale);
// Whether a reference to the block blockId at scale has finite extents (true for no block).
bool blockScaleFits(AcDbObjectId blockId, double scale);

// True with the block's record id when the current document database has the block, or it
// could be inserted from the drawing file name + ".dwg" on the support path. A name that is not
// a plain name (empty, with a path separator, a drive colon or "..") is refused without a search.
bool ensureBlockDefined(CString name, AcDbObjectId& blockId);

// Sets on target, in this order: source's block, normal, position, rotation, layer (with its
// sub-entities) and scale factors.
void copyBlockPlacement(const AcDbBlockReference* source, AcDbBlockReference* target);
// Gives an open reference one attribute per non-constant attribute definition of its block.
void appendBlockAttributes(AcDbBlockReference* reference);
// The alignment point of the reference's attribute with this tag (exact, case-sensitive); the
// reference's position when there is none.
AcGePoint3d getAttributePosition(const AcDbBlockReference* reference, const CString& tag);
// Draws what the reference's block holds, placed by the reference's block transform. Contents
// on layer "0" are drawn on layerId (when given) through the sub-entity traits; the block
// definition is not changed. Attribute definitions are not drawn.
void drawBlockContents(AcDbBlockReference* reference, AcGiWorldDraw* worldDraw, const AcDbObjectId* layerId);
// A layer of the current document database by name; creates nothing.
bool findLayerId(CString name, AcDbObjectId& id);
// Sets the LISP result to the entity names of the working database's model-space entities for
// which predicate is true; leaves the result alone when model space cannot be opened.
void returnLispModelSpaceEntities(bool (*predicate)(AcDbObject*));

// A circle as a 13-point polyline (12 steps of PI/6, the last point on the first).
void drawCirclePolyline(AcGiWorldDraw* worldDraw, AcGePoint3d center, double radius);
// Hanger ticks along the run start-end at the given plan distances (a negative distance is a
// double slanted tick at its absolute value); distances at or beyond the run's plan length are
// not drawn.
void drawHangerTicks(AcGiWorldDraw* worldDraw, const AcGeDoubleArray& distances, AcGePoint3d start,
                     AcGePoint3d end, double size);
// The centres of those ticks, appended to points.
void addHangerPoints(AcGePoint3dArray& points, const AcGeDoubleArray& distances, AcGePoint3d start,
                     AcGePoint3d end);
// Sets the LISP result to (("d" . d1) ("d" . d2) ...).
void returnLispDistanceList(const AcGeDoubleArray& distances);
