/*
 * Implements the lighting group as a host entity: access to its state, its geometry, its edits and
 * its drawing record. The methods assert that the entity is open for the access they need and pass
 * the shape work to the OutlineLabel template, which operates on this object's outline, label and
 * leader. Moves, transforms and the leader toggle change the members first and then call
 * saveAfterEdit, which carries the result into the project database. The plain setters save
 * nothing. Reading a record takes the fields in the order they were written and then reports the
 * group index to the model-space index.
 */
#include "entities/ltgGroup.h"

#include "database/tables/tblLtgGroup.h"
#include "entities/entity_class.h"
#include "entities/model_space_index.h"
#include "host/application.h"
#include "host/modelspace.h"
#include "platform/host/dbfiler.h"

namespace {

AcGePoint3d at0(const AcGePoint2d& p) {
    return AcGePoint3d(p.x, p.y, 0.0);
}

using Shape = OutlineLabel<ltgGroup>;

}  // namespace

AcRxClass* ltgGroup::gpDesc = nullptr;

AcRxClass* ltgGroup::desc() {
    // A lookup that finds nothing leaves the pointer null, so a call made before registration does
    // no harm: the next call looks again.
    if (gpDesc == nullptr)
        gpDesc = acrxClassDictionary->classAt("ltgGroup");
    return gpDesc;
}

AcRxClass* ltgGroup::isA() const {
    return ltgGroup::desc();
}

AcRxObject* ltgGroup::create() {
    return new ltgGroup();
}

void ltgGroup::rxInit() {
    // The host uses create to make an empty group, which dwgInFields then fills. The class name
    // must stay the same here, in desc and in rxUninit.
    registerEntityClass(gpDesc, "ltgGroup", "AcDbEntity", &ltgGroup::create, "QV_LTGGROUP",
                        "Lighting Group");
}

void ltgGroup::rxUninit() {
    removeEntityClass(gpDesc, "ltgGroup");
}

ltgGroup::ltgGroup() = default;
ltgGroup::~ltgGroup() = default;

// --- members ------------------------------------------------------------------------------------

bool ltgGroup::isClosed() const {
    assertReadEnabled();
    return closed_;
}

void ltgGroup::setClosed(bool closed) {
    assertWriteEnabled();
    closed_ = closed;
}

void ltgGroup::setIndex(int index) {
    assertWriteEnabled();
    index_ = index;
    // isCopy asks the model-space index which group holds a group index, so the index has to hear
    // of the change.
    qv::model_index::noteGroupIndex(*this);
}

int ltgGroup::getIndex() const {
    assertReadEnabled();
    return index_;
}

void ltgGroup::setTextStyleId(AcDbObjectId id) {
    assertWriteEnabled();
    textStyle_ = id;
}

void ltgGroup::setLabelLayerId(AcDbObjectId id) {
    assertWriteEnabled();
    labelLayer_ = id;
}

void ltgGroup::setLeaderLayerId(AcDbObjectId id) {
    assertWriteEnabled();
    Shape::setLeaderLayer(*this, id);
}

void ltgGroup::setTextHeight(double height) {
    assertWriteEnabled();
    Shape::setTextHeight(*this, height);
}

void ltgGroup::setLabelLocation(const AcGePoint2d& point) {
    assertWriteEnabled();
    label_.setLocation(at0(point));
}

void ltgGroup::setLeaderBlock(const CString& blockName, double arrowSize) {
    assertWriteEnabled();
    Shape::setLeaderBlock(*this, blockName, arrowSize);
}

bool ltgGroup::isLeaderVisible() const {
    assertReadEnabled();
    return leaderVisible_;
}

void ltgGroup::getLeaderPoints(AcGePoint3d& start, AcGePoint3d& middle, AcGePoint3d& end) const {
    assertReadEnabled();
    leader_.getPoints(start, middle, end);
}

const AcGePoint2dArray& ltgGroup::outline() const {
    assertReadEnabled();
    return outline_;
}

// Hands out the array itself. The write assertion runs once, at the call, so the reference must
// not be used after the entity is closed.
AcGePoint2dArray& ltgGroup::outlineForWrite() {
    assertWriteEnabled();
    return outline_;
}

bool ltgGroup::isGroupTableConnected() {
    CApplicationElec* application = getApplication();
    return application != nullptr && application->GetTblLtgGroup() != nullptr;
}

ltgGroup::RowState ltgGroup::groupRowState() const {
    // The seek moves the current row of a table object that other groups use too. Call this only
    // after isGroupTableConnected has answered true, because neither pointer is tested here.
    return rowStateAfterSeek(getApplication()->GetTblLtgGroup()->FindByIx(index_));
}

bool ltgGroup::hasGroupRow() const {
    assertReadEnabled();
    // The connection is tested before groupRowState follows the pointers. Callers that go on to
    // read or edit the row depend on the seek made here.
    if (index_ == -1 || !isGroupTableConnected())
        return false;
    return groupRowState() == RowState::Found;
}

// --- outline ------------------------------------------------------------------------------------

bool ltgGroup::containsPoint(const AcGePoint2d& point) const {
    assertReadEnabled();
    return Shape::containsPoint(*this, point);
}

Acad::ErrorStatus ltgGroup::getArea(double& area) const {
    assertReadEnabled();
    return Shape::area(*this, area);
}

Acad::ErrorStatus ltgGroup::getLength(double& length) const {
    assertReadEnabled();
    if (closed_)
        return Acad::eInvalidInput;
    // An open outline (0,0), (3,0), (3,4) gives 3 + 4 = 7. With fewer than two vertices the loop
    // does not run and the length is 0.
    length = 0.0;
    for (int i = 0; i + 1 < outline_.length(); ++i)
        length += outline_[i].distanceTo(outline_[i + 1]);
    return Acad::eOk;
}

// --- label geometry ---------------------------------------------------------------------------

double ltgGroup::labelWidth() const {
    assertReadEnabled();
    return Shape::labelWidth(*this);
}

AcGePoint2d ltgGroup::labelCenter() const {
    assertReadEnabled();
    return Shape::labelCenter(*this);
}

AcGePoint2d ltgGroup::labelCorner() const {
    assertReadEnabled();
    return Shape::labelCorner(*this);
}

void ltgGroup::labelFrame(AcGePoint3d frame[5]) const {
    assertReadEnabled();
    Shape::labelFrame(*this, frame);
}

void ltgGroup::labelSideMidpoints(AcGePoint2d sides[4]) const {
    assertReadEnabled();
    Shape::labelSideMidpoints(*this, sides);
}

int ltgGroup::nearestLabelSideMidpoint(const AcGePoint2d& point, AcGePoint2d& side) const {
    assertReadEnabled();
    return Shape::nearestLabelSideMidpoint(*this, point, side);
}

// --- leader -------------------------------------------------------------------------------------

void ltgGroup::placeLeaderDefault() {
    placeLeaderDefaultWithScale(getDrawingScale());
}

// The scale is a parameter so that a caller can place the leader for a drawing other than the
// current document.
void ltgGroup::placeLeaderDefaultWithScale(double drawingScale) {
    assertWriteEnabled();
    Shape::placeLeaderDefault(*this, drawingScale);
}

void ltgGroup::reattachLeader() {
    assertWriteEnabled();
    Shape::reattachLeader(*this);
}

void ltgGroup::toggleLeader() {
    assertWriteEnabled();
    // Hiding keeps the leader's points in the member, while the save below writes its database
    // columns as null. Showing it again places it afresh and does not return to the old points.
    leaderVisible_ = !leaderVisible_;
    if (leaderVisible_)
        placeLeaderDefault();
    saveAfterEdit();
}

// --- grips, stretch, transform ----------------------------------------------------------------

Acad::ErrorStatus ltgGroup::subGetGripPoints(AcGePoint3dArray& points, AcDbIntArray&,
                                             AcDbIntArray&) const {
    assertReadEnabled();
    // The order in which the points are appended is the numbering that the host hands back to
    // movePoints as indices, so both must change together.
    Shape::appendGripPoints(*this, points);
    return Acad::eOk;
}

Acad::ErrorStatus ltgGroup::getStretchPoints(AcGePoint3dArray& points) const {
    // The stretch points are the grip points, edge midpoints included, so an index names the same
    // point in both lists. moveStretchPointsAt then passes false for the midpoints, while a grip
    // move passes true.
    AcDbIntArray modes, ids;
    return subGetGripPoints(points, modes, ids);
}

Acad::ErrorStatus ltgGroup::movePoints(const AcDbIntArray& indices, const AcGeVector3d& offset,
                                       bool includeEdgeMidpoints) {
    assertWriteEnabled();
    Shape::movePoints(*this, indices, offset, includeEdgeMidpoints);
    // The save writes the members as they stand, so it has to follow the move. For a drag copy it
    // returns without writing.
    saveAfterEdit();
    return Acad::eOk;
}

Acad::ErrorStatus ltgGroup::subMoveGripPointsAt(const AcDbIntArray& indices,
                                                const AcGeVector3d& offset) {
    return movePoints(indices, offset, true);
}

Acad::ErrorStatus ltgGroup::moveStretchPointsAt(const AcDbIntArray& indices,
                                                const AcGeVector3d& offset) {
    return movePoints(indices, offset, false);
}

Acad::ErrorStatus ltgGroup::transformBy(const AcGeMatrix3d& transform) {
    assertWriteEnabled();
    Shape::transformBy(*this, transform);
    // A host copy may be transformed here too; saveAfterEdit keeps it from writing over the rows
    // of the group it was copied from.
    saveAfterEdit();
    return Acad::eOk;
}

// --- drawing, extents and snaps ---------------------------------------------------------------

Adesk::Boolean ltgGroup::subWorldDraw(AcGiWorldDraw* worldDraw) {
    assertReadEnabled();
    // With the table connected, a group with index 7 and no row 7 draws nothing. A group with
    // index -1, or one without a table to ask, is still drawn. The connection has to be tested
    // separately because hasGroupRow is false in that case as well.
    if (isGroupTableConnected() && index_ != -1 && !hasGroupRow())
        return Adesk::kTrue;
    Shape::draw(*this, worldDraw);
    return Adesk::kTrue;
}

Acad::ErrorStatus ltgGroup::subGetGeomExtents(AcDbExtents& extents) const {
    assertReadEnabled();
    return Shape::geomExtents(*this, extents);
}

Acad::ErrorStatus ltgGroup::subGetOsnapPoints(AcDb::OsnapMode mode, Adesk::GsMarker marker,
                                              const AcGePoint3d& pick, const AcGePoint3d& last,
                                              const AcGeMatrix3d& view, AcGePoint3dArray& points,
                                              AcDbIntArray& geomIds) const {
    assertReadEnabled();
    return Shape::osnapPoints(*this, mode, marker, pick, last, view, points, geomIds);
}

Acad::ErrorStatus ltgGroup::audit(AcDbAuditInfo*) {
    assertReadEnabled();
    return Acad::eOk;
}

// --- filing -----------------------------------------------------------------------------------

// Record, version 3: host entity fields; Int32 version; Int32 group index (-1: the record
// ends; 0: the row is gone and the record ends); Bool closed; Int32 n; n Point2d; label layer
// id field; text style id field; Double text height; the label's own fields; Bool leader
// visible; the leader's own record; leader layer id field.
Acad::ErrorStatus ltgGroup::dwgOutFields(AcDbDwgFiler* filer) const {
    assertReadEnabled();
    // Writing 0 for the index drops the outline and label from the file, so it takes a definite
    // Missing from a connected table. A group saved without the project open is written whole.
    auto rowGone = [](const ltgGroup& group) {
        return isGroupTableConnected() && group.groupRowState() == RowState::Missing;
    };
    bool ended = false;
    // ended is true when the index was the last field of the record; nothing may be written after
    // it then.
    if (Acad::ErrorStatus es = Shape::writeRecordStart(*this, filer, rowGone, ended);
        es != Acad::eOk || ended)
        return es;
    if (Acad::ErrorStatus es = filer->writeBool(closed_); es != Acad::eOk)
        return es;
    return Shape::writeRecordShape(*this, filer);
}

Acad::ErrorStatus ltgGroup::dwgInFields(AcDbDwgFiler* filer) {
    assertWriteEnabled();
    if (Acad::ErrorStatus es = AcDbEntity::dwgInFields(filer); es != Acad::eOk)
        return es;
    Adesk::Int32 version = 0;
    if (Acad::ErrorStatus es = filer->readInt32(&version); es != Acad::eOk)
        return es;
    // A record of version 4 or above has a layout this code does not know; eMakeMeProxy asks the
    // host to keep the object as a proxy.
    if (version > kFormatVersion)
        return Acad::eMakeMeProxy;
    // A version below 1 is read as the current one.
    Acad::ErrorStatus es = readBody(filer, version < 1 ? kFormatVersion : version);
    // Done even when readBody failed, since the index may have been read before a later field
    // broke off.
    qv::model_index::noteGroupIndex(*this);
    return es;
}

// Versions 1 to 3 in one routine: they differ only after the label.
Acad::ErrorStatus ltgGroup::readBody(AcDbDwgFiler* filer, Adesk::Int32 version) {
    bool ended = false;
    if (Acad::ErrorStatus es = Shape::readIndex(*this, filer, ended); es != Acad::eOk || ended)
        return es;
    // A failed read leaves closed_ as it was, because the value goes through this local first.
    Adesk::Boolean closed = true;
    if (Acad::ErrorStatus es = filer->readBool(&closed); es != Acad::eOk)
        return es;
    closed_ = closed;
    // The fields carry no tags, so they must be read in exactly the order writeRecordShape wrote
    // them. One read left out or swapped would shift all that follow.
    if (Acad::ErrorStatus es = Shape::readOutlineAndLabel(*this, filer); es != Acad::eOk)
        return es;
    return Shape::readLeader(*this, filer, version);
}

// Exchange record: the host entity fields, 90 the group index, 91 the closed flag. Reading
// takes the host entity fields only.
Acad::ErrorStatus ltgGroup::dxfOutFields(AcDbDxfFiler* filer) const {
    assertReadEnabled();
    if (Acad::ErrorStatus es = AcDbEntity::dxfOutFields(filer); es != Acad::eOk)
        return es;
    if (Acad::ErrorStatus es = filer->writeInt32(90, index_); es != Acad::eOk)
        return es;
    return filer->writeBool(91, closed_);
}

Acad::ErrorStatus ltgGroup::dxfInFields(AcDbDxfFiler* filer) {
    assertWriteEnabled();
    return AcDbEntity::dxfInFields(filer);
}
