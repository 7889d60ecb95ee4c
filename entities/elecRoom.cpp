/*
 * Implements the room entity as a thin layer over OutlineLabel<elecRoom>, which does the geometry,
 * drawing and most of the filing on this object's own members. The methods here mostly assert read
 * or write access and then hand the object to that template. What is decided here is how the room
 * index and its row in tblRoomL affect drawing, saving and erasing, and which record versions are
 * accepted. rxInit and rxUninit register and remove the class, and desc shares the class pointer
 * with them.
 */
#include "entities/elecRoom.h"

#include "database/tables/tblRoomL.h"
#include "entities/entity_class.h"
#include "host/application.h"
#include "host/modelspace.h"
#include "platform/host/dbfiler.h"

namespace {

// The outline and the label sides are 2D while the label and leader take 3D points, so plan points
// are lifted to z = 0.
AcGePoint3d at0(const AcGePoint2d& p) {
    return AcGePoint3d(p.x, p.y, 0.0);
}
// Drops z, so that distances to the label frame are measured in plan.
AcGePoint2d plan(const AcGePoint3d& p) {
    return AcGePoint2d(p.x, p.y);
}

using Shape = OutlineLabel<elecRoom>;

}  // namespace

AcRxClass* elecRoom::gpDesc = nullptr;

// The pointer is looked up by class name on first use and then kept. While the class is not
// registered the result stays null, and the next call looks again.
AcRxClass* elecRoom::desc() {
    if (gpDesc == nullptr)
        gpDesc = acrxClassDictionary->classAt("elecRoom");
    return gpDesc;
}

AcRxClass* elecRoom::isA() const {
    return elecRoom::desc();
}

AcRxObject* elecRoom::create() {
    return new elecRoom();
}

// If a class of this name already exists and no pointer is kept, it is adopted when its DXF name
// and parent match; a mismatch aborts.
void elecRoom::rxInit() {
    registerEntityClass(gpDesc, "elecRoom", "AcDbEntity", &elecRoom::create, "QV_ELECROOM", "Room");
}

// Also clears gpDesc, so desc does not hand out the deleted class.
void elecRoom::rxUninit() {
    removeEntityClass(gpDesc, "elecRoom");
}

elecRoom::elecRoom() = default;
elecRoom::~elecRoom() = default;

// --- members ------------------------------------------------------------------------------------

void elecRoom::setIndex(int index) {
    assertWriteEnabled();
    index_ = index;
}

int elecRoom::getIndex() const {
    assertReadEnabled();
    return index_;
}

// Changes the stored id only; label_ itself is not touched here. The same holds for the label
// layer below.
void elecRoom::setTextStyleId(AcDbObjectId id) {
    assertWriteEnabled();
    textStyle_ = id;
}

void elecRoom::setLabelLayerId(AcDbObjectId id) {
    assertWriteEnabled();
    labelLayer_ = id;
}

void elecRoom::setLeaderLayerId(AcDbObjectId id) {
    assertWriteEnabled();
    Shape::setLeaderLayer(*this, id);
}

void elecRoom::setTextHeight(double height) {
    assertWriteEnabled();
    Shape::setTextHeight(*this, height);
}

// The leader is not moved along. With a leader shown, reattachLeader has to follow to bring its
// start back to the label frame.
void elecRoom::setLabelLocation(const AcGePoint2d& point) {
    assertWriteEnabled();
    label_.setLocation(at0(point));
}

void elecRoom::setLeaderBlock(const CString& blockName, double arrowSize) {
    assertWriteEnabled();
    Shape::setLeaderBlock(*this, blockName, arrowSize);
}

bool elecRoom::isLeaderVisible() const {
    assertReadEnabled();
    return leaderVisible_;
}

// Passing true replaces the leader's points even when it is already visible, so a hand-placed
// leader is lost. Hiding it keeps the points.
void elecRoom::setLeaderVisible(bool visible) {
    assertWriteEnabled();
    leaderVisible_ = visible;
    if (visible)
        placeLeaderDefault();
}

void elecRoom::toggleLeader() {
    setLeaderVisible(!isLeaderVisible());
}

void elecRoom::getLeaderPoints(AcGePoint3d& start, AcGePoint3d& middle, AcGePoint3d& end) const {
    assertReadEnabled();
    leader_.getPoints(start, middle, end);
}

// The caller gives only the end and the bend; the start is the frame side midpoint nearest the
// bend. reattachLeader then lines the bend up with that side, so the stored middle point can
// differ from the one passed in. Visibility is unchanged.
void elecRoom::setLeaderFromPoints(const AcGePoint3d& end, const AcGePoint3d& middle) {
    assertWriteEnabled();
    AcGePoint2d side;
    nearestLabelSideMidpoint(plan(middle), side);
    leader_.setPoints(at0(side), middle, end);
    reattachLeader();
}

const AcGePoint2dArray& elecRoom::outline() const {
    assertReadEnabled();
    return outline_;
}

// Write access is checked only when the reference is taken, so use it only while the entity stays
// open for write.
AcGePoint2dArray& elecRoom::outlineForWrite() {
    assertWriteEnabled();
    return outline_;
}

AcDbMText& elecRoom::labelForWrite() {
    assertWriteEnabled();
    return label_;
}

AcDbObjectId elecRoom::labelLayerId() const {
    assertReadEnabled();
    return labelLayer_;
}

AcDbObjectId elecRoom::textStyleId() const {
    assertReadEnabled();
    return textStyle_;
}

AcDbObjectId elecRoom::leaderLayerId() const {
    assertReadEnabled();
    return leaderLayer_;
}

double elecRoom::textHeight() const {
    assertReadEnabled();
    return textHeight_;
}

bool elecRoom::isRoomTableConnected() {
    CApplicationElec* application = getApplication();
    return application != nullptr && application->GetTblRoomL() != nullptr;
}

// Uses the application and table pointers without testing them, so callers check
// isRoomTableConnected first.
elecRoom::RowState elecRoom::roomRowState() const {
    return rowStateAfterSeek(getApplication()->GetTblRoomL()->FindByIx(index_));
}

bool elecRoom::hasRoomRow() const {
    assertReadEnabled();
    // False here can mean that the row cannot be looked up at all, not just that it is gone;
    // subWorldDraw tells the two apart.
    if (index_ == -1 || !isRoomTableConnected())
        return false;
    return roomRowState() == RowState::Found;
}

// --- outline
// -----------------------------------------------------------------------------------------

bool elecRoom::containsPoint(const AcGePoint2d& point) const {
    assertReadEnabled();
    // For a rectangle from (0,0) to (10,10), points (0,5) and (5,0) are inside, while (10,5) and
    // (5,10) are outside. Two rooms sharing an edge therefore do not both claim a point on it.
    return Shape::containsPoint(*this, point);
}

Acad::ErrorStatus elecRoom::getArea(double& area) const {
    assertReadEnabled();
    return Shape::area(*this, area);
}

// --- label geometry
// -------------------------------------------------------------------------------

double elecRoom::labelWidth() const {
    assertReadEnabled();
    return Shape::labelWidth(*this);
}

AcGePoint2d elecRoom::labelCenter() const {
    assertReadEnabled();
    return Shape::labelCenter(*this);
}

AcGePoint2d elecRoom::labelCorner() const {
    assertReadEnabled();
    return Shape::labelCorner(*this);
}

void elecRoom::labelFrame(AcGePoint3d frame[5]) const {
    assertReadEnabled();
    Shape::labelFrame(*this, frame);
}

void elecRoom::labelSideMidpoints(AcGePoint2d sides[4]) const {
    assertReadEnabled();
    Shape::labelSideMidpoints(*this, sides);
}

int elecRoom::nearestLabelSideMidpoint(const AcGePoint2d& point, AcGePoint2d& side) const {
    assertReadEnabled();
    return Shape::nearestLabelSideMidpoint(*this, point, side);
}

// --- leader placement
// ---------------------------------------------------------------------------------

void elecRoom::placeLeaderDefault() {
    // The bend offset follows the drawing scale: at a scale of 48 it is 0.1 * 48 = 4.8 drawing
    // units.
    placeLeaderDefaultWithScale(getDrawingScale());
}

void elecRoom::placeLeaderDefaultWithScale(double drawingScale) {
    assertWriteEnabled();
    Shape::placeLeaderDefault(*this, drawingScale);
}

void elecRoom::reattachLeader() {
    assertWriteEnabled();
    Shape::reattachLeader(*this);
}

// --- grips, stretch, transform
// ---------------------------------------------------------------------

Acad::ErrorStatus elecRoom::subGetGripPoints(AcGePoint3dArray& points, AcDbIntArray&,
                                             AcDbIntArray&) const {
    assertReadEnabled();
    // The order of the points is what movePoints decodes. With a visible leader and four vertices,
    // 0 is the label, 1 and 2 the leader, 3 to 6 the vertices, 7 the closing edge and 8 to 10 the
    // other edges; hiding the leader shifts all after 0 down by two.
    Shape::appendGripPoints(*this, points);
    return Acad::eOk;
}

// Offers the same points as the grips, so both kinds of move share one index numbering.
Acad::ErrorStatus elecRoom::getStretchPoints(AcGePoint3dArray& points) const {
    AcDbIntArray modes, ids;
    return subGetGripPoints(points, modes, ids);
}

Acad::ErrorStatus elecRoom::movePoints(const AcDbIntArray& indices, const AcGeVector3d& offset,
                                       bool includeEdgeMidpoints) {
    assertWriteEnabled();
    Shape::movePoints(*this, indices, offset, includeEdgeMidpoints);
    return Acad::eOk;
}

Acad::ErrorStatus elecRoom::subMoveGripPointsAt(const AcDbIntArray& indices,
                                                const AcGeVector3d& offset) {
    return movePoints(indices, offset, true);
}

Acad::ErrorStatus elecRoom::moveStretchPointsAt(const AcDbIntArray& indices,
                                                const AcGeVector3d& offset) {
    // Edge midpoints are listed as stretch points but do not move their edge here; only a grip
    // edit does that.
    return movePoints(indices, offset, false);
}

Acad::ErrorStatus elecRoom::transformBy(const AcGeMatrix3d& transform) {
    assertWriteEnabled();
    Shape::transformBy(*this, transform);
    return Acad::eOk;
}

// --- drawing, extents and snaps
// -----------------------------------------------------------------------

Adesk::Boolean elecRoom::subWorldDraw(AcGiWorldDraw* worldDraw) {
    assertReadEnabled();
    // Nothing is drawn when the table is connected but the row is not found. A room with no index
    // yet, or one opened without the project's table, is still drawn, because its row cannot be
    // judged.
    if (isRoomTableConnected() && index_ != -1 && !hasRoomRow())
        return Adesk::kTrue;
    Shape::draw(*this, worldDraw);
    return Adesk::kTrue;
}

Acad::ErrorStatus elecRoom::subGetGeomExtents(AcDbExtents& extents) const {
    assertReadEnabled();
    return Shape::geomExtents(*this, extents);
}

Acad::ErrorStatus elecRoom::subGetOsnapPoints(AcDb::OsnapMode mode, Adesk::GsMarker marker,
                                              const AcGePoint3d& pick, const AcGePoint3d& last,
                                              const AcGeMatrix3d& view, AcGePoint3dArray& points,
                                              AcDbIntArray& geomIds) const {
    assertReadEnabled();
    return Shape::osnapPoints(*this, mode, marker, pick, last, view, points, geomIds);
}

// --- erase
// --------------------------------------------------------------------------------------------

Acad::ErrorStatus elecRoom::subErase(Adesk::Boolean erasing) {
    // Index -1 (unset) and 0 (the row was gone at saving) link to no room, so there are no devices
    // to release or assign.
    if (index_ <= 0)
        return Acad::eOk;
    if (erasing)
        releaseDevices();
    else
        assignDevicesInside();
    return Acad::eOk;
}

Acad::ErrorStatus elecRoom::audit(AcDbAuditInfo*) {
    assertReadEnabled();
    return Acad::eOk;
}

// --- filing
// -----------------------------------------------------------------------------------------

// Record, version 3: host entity fields; Int32 version; Int32 room index (-1: the record ends;
// 0: the row is gone and the record ends); Int32 n; n Point2d; label layer id field; text style
// id field; Double text height; the label's own fields; Bool leader visible; the leader's own
// record; leader layer id field.
Acad::ErrorStatus elecRoom::dwgOutFields(AcDbDwgFiler* filer) const {
    assertReadEnabled();
    // The connection test must come first, since roomRowState needs the table. It also means that
    // saving without the project's table keeps the index and the full record instead of marking
    // the row as gone.
    auto rowGone = [](const elecRoom& room) {
        return isRoomTableConnected() && room.roomRowState() == RowState::Missing;
    };
    bool ended = false;
    // A record that ends at the index is a success: ended is set, es is eOk, and no shape is
    // written.
    if (Acad::ErrorStatus es = Shape::writeRecordStart(*this, filer, rowGone, ended);
        es != Acad::eOk || ended)
        return es;
    return Shape::writeRecordShape(*this, filer);
}

Acad::ErrorStatus elecRoom::dwgInFields(AcDbDwgFiler* filer) {
    assertWriteEnabled();
    // The host entity's fields come first in the record, so they must be read before the version.
    if (Acad::ErrorStatus es = AcDbEntity::dwgInFields(filer); es != Acad::eOk)
        return es;
    Adesk::Int32 version = 0;
    if (Acad::ErrorStatus es = filer->readInt32(&version); es != Acad::eOk)
        return es;
    // With version 3 current, a 4 makes the host keep the object as a proxy, 1 to 3 go on to
    // readBody, and 0 is refused below.
    if (version > kFormatVersion)
        return Acad::eMakeMeProxy;
    if (version < 1) {
        // A version below 1 was never written: refuse it rather than keep a default room.
        filer->setFilerStatus(Acad::eFilerError);
        return Acad::eFilerError;
    }
    return readBody(filer, version);
}

Acad::ErrorStatus elecRoom::readBody(AcDbDwgFiler* filer, Adesk::Int32 version) {
    bool ended = false;
    if (Acad::ErrorStatus es = Shape::readIndex(*this, filer, ended); es != Acad::eOk || ended)
        return es;
    // The host can read into an object that already holds an outline, as undo does, so the old
    // vertices are cleared first. A record that ended at the index has returned by now and leaves
    // them as they were.
    outline_.removeAll();
    if (Acad::ErrorStatus es = Shape::readOutlineAndLabel(*this, filer); es != Acad::eOk)
        return es;
    // Only the leader part is told the version; the index, outline and label are read the same way
    // for versions 1 to 3.
    return Shape::readLeader(*this, filer, version);
}

// Exchange record: the host entity fields, then 90 the room index. Reading takes the host entity
// fields only.
Acad::ErrorStatus elecRoom::dxfOutFields(AcDbDxfFiler* filer) const {
    assertReadEnabled();
    if (Acad::ErrorStatus es = AcDbEntity::dxfOutFields(filer); es != Acad::eOk)
        return es;
    return filer->writeInt32(90, index_);
}

Acad::ErrorStatus elecRoom::dxfInFields(AcDbDxfFiler* filer) {
    assertWriteEnabled();
    // The index is not taken from group 90, so a newly created room read this way still has index
    // -1 and an empty outline.
    return AcDbEntity::dxfInFields(filer);
}
