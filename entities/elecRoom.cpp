#include "entities/elecRoom.h"

#include <vector>

#include "database/ProjectDatabase.h"
#include "database/tables/tblRoomL.h"
#include "entities/entity_class.h"
#include "entities/id_field.h"
#include "host/application.h"
#include "host/geometry_utils.h"
#include "host/modelspace.h"
#include "platform/host/dbdatabase.h"
#include "platform/host/dbfiler.h"

namespace {

AcGePoint3d at0(const AcGePoint2d& p) {
    return AcGePoint3d(p.x, p.y, 0.0);
}
AcGePoint2d plan(const AcGePoint3d& p) {
    return AcGePoint2d(p.x, p.y);
}

}  // namespace

AcRxClass* elecRoom::gpDesc = nullptr;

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

void elecRoom::rxInit() {
    registerEntityClass(gpDesc, "elecRoom", "AcDbEntity", &elecRoom::create, "QV_ELECROOM", "Room");
}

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
    if (id.isValid())
        leader_.setLayer(id, true);
    leaderLayer_ = id;
}

void elecRoom::setTextHeight(double height) {
    assertWriteEnabled();
    textHeight_ = height;
    // The label is laid out at this height from now on, not only when it is drawn, so that its
    // frame and leader are placed from the size it is drawn at.
    if (height != 0.0)
        label_.setTextHeight(height);
}

void elecRoom::setLabelLocation(const AcGePoint2d& point) {
    assertWriteEnabled();
    label_.setLocation(at0(point));
}

void elecRoom::setLeaderBlock(const CString& blockName, double arrowSize) {
    assertWriteEnabled();
    leader_.setArrowBlock(blockName);
    leader_.setArrowSize(arrowSize);
}

bool elecRoom::isLeaderVisible() const {
    assertReadEnabled();
    return leaderVisible_;
}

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

elecRoom::RowState elecRoom::roomRowState() const {
    tblRoomL* table = getApplication()->GetTblRoomL();
    if (table->FindByIx(index_))
        return RowState::Found;
    // A seek that failed on a database error says nothing about the row.
    CProjectDatabase* database = getApplication()->GetProjectDatabase();
    if (database != nullptr && database->HasError())
        return RowState::Unreadable;
    return RowState::Missing;
}

bool elecRoom::hasRoomRow() const {
    assertReadEnabled();
    if (index_ == -1 || !isRoomTableConnected())
        return false;
    return roomRowState() == RowState::Found;
}

// --- outline
// -----------------------------------------------------------------------------------------

bool elecRoom::containsPoint(const AcGePoint2d& point) const {
    assertReadEnabled();
    int n = outline_.length();
    if (n < 2)
        return false;
    bool inside = false;
    // Edges i to i+1, then the closing edge from the last vertex back to vertex 0.
    for (int i = 0, previous = n - 1; i < n; previous = i++) {
        const AcGePoint2d& a = outline_[previous];
        const AcGePoint2d& b = outline_[i];
        // Over [min x, max x): a vertex shared by two edges counts for exactly one of them when
        // the outline passes through, and for both or neither where it turns back.
        if ((a.x <= point.x) == (b.x <= point.x))
            continue;
        double y = a.y + (point.x - a.x) * (b.y - a.y) / (b.x - a.x);
        if (y > point.y)
            inside = !inside;
    }
    return inside;
}

Acad::ErrorStatus elecRoom::getArea(double& area) const {
    assertReadEnabled();
    AcDbPolyline polyline(static_cast<unsigned int>(outline_.length()));
    for (int i = 0; i < outline_.length(); ++i) polyline.addVertexAt(0, outline_[i]);
    polyline.setClosed(true);
    return polyline.getArea(area);
}

// --- label geometry
// -------------------------------------------------------------------------------

double elecRoom::labelWidth() const {
    assertReadEnabled();
    double width = label_.width();
    return width == kNoFixedWidth ? label_.actualWidth() : width;
}

AcGePoint2d elecRoom::labelCenter() const {
    AcGePoint3d location = label_.location();
    return AcGePoint2d(location.x + labelWidth() / 2.0, location.y - label_.actualHeight() / 2.0);
}

AcGePoint2d elecRoom::labelCorner() const {
    assertReadEnabled();
    AcGePoint3d location = label_.location();
    return AcGePoint2d(location.x - textHeight_ / 2.0, location.y + textHeight_ / 2.0);
}

void elecRoom::labelFrame(AcGePoint3d frame[5]) const {
    double w = labelWidth();
    double h = textHeight_;
    AcGePoint2d tl = labelCorner();
    AcGePoint2d tr(tl.x + w + h, tl.y);
    AcGePoint2d br(tr.x, tr.y - (label_.actualHeight() + h));
    AcGePoint2d bl(br.x - (w + h), br.y);
    frame[0] = at0(tl);
    frame[1] = at0(tr);
    frame[2] = at0(br);
    frame[3] = at0(bl);
    frame[4] = at0(tl);
}

void elecRoom::labelSideMidpoints(AcGePoint2d sides[4]) const {
    AcGePoint2d c = labelCenter();
    double w = labelWidth();
    double height = label_.actualHeight();
    double h = textHeight_;
    sides[0] = AcGePoint2d(c.x + w / 2.0 + h / 2.0, c.y);
    sides[1] = AcGePoint2d(c.x, c.y + height / 2.0 + h / 2.0);
    sides[2] = AcGePoint2d(c.x - w / 2.0 - h / 2.0, c.y);
    sides[3] = AcGePoint2d(c.x, c.y - height / 2.0 - h / 2.0);
}

int elecRoom::nearestLabelSideMidpoint(const AcGePoint2d& point, AcGePoint2d& side) const {
    AcGePoint2d sides[4];
    labelSideMidpoints(sides);
    int best = 0;
    for (int i = 1; i < 4; ++i) {
        if (sides[i].distanceTo(point) < sides[best].distanceTo(point))
            best = i;
    }
    side = sides[best];
    return best;
}

// --- leader placement
// ---------------------------------------------------------------------------------

void elecRoom::placeLeaderDefault() {
    placeLeaderDefaultWithScale(getDrawingScale());
}

void elecRoom::placeLeaderDefaultWithScale(double drawingScale) {
    assertWriteEnabled();
    leaderVisible_ = true;
    AcGePoint2d center = labelCenter();
    int n = outline_.length();
    AcGePoint2d target(0.0, 0.0);
    if (n == 1) {
        target = outline_[0];
    } else if (n > 1) {
        auto quarter = [](const AcGePoint2d& from, const AcGePoint2d& to) {
            return from + (to - from) * 0.25;
        };
        target = quarter(outline_[0], outline_[n - 1]);
        for (int i = 0; i + 1 < n; ++i) {
            AcGePoint2d candidate = quarter(outline_[i], outline_[i + 1]);
            if (candidate.distanceTo(center) < target.distanceTo(center))
                target = candidate;
        }
    }
    AcGePoint2d start;
    nearestLabelSideMidpoint(target, start);
    AcGePoint2d middle = polarPoint2d(start, angleFromToXY(center.x, center.y, start.x, start.y),
                                      0.1 * drawingScale);
    leader_.setPoints(at0(start), at0(middle), at0(target));
}

void elecRoom::reattachLeader() {
    assertWriteEnabled();
    AcGePoint3d start, middle, end;
    leader_.getPoints(start, middle, end);
    AcGePoint2d side;
    int which = nearestLabelSideMidpoint(plan(middle), side);
    if (which == 0 || which == 2)
        middle.y = side.y;
    else
        middle.x = side.x;
    leader_.setStartPoint(at0(side));
    leader_.setMiddlePoint(middle);
}

// --- grips, stretch, transform
// ---------------------------------------------------------------------

Acad::ErrorStatus elecRoom::subGetGripPoints(AcGePoint3dArray& points, AcDbIntArray&,
                                             AcDbIntArray&) const {
    assertReadEnabled();
    points.append(at0(labelCorner()));
    if (leaderVisible_) {
        AcGePoint3d start, middle, end;
        leader_.getPoints(start, middle, end);
        points.append(AcGePoint3d(end.x, end.y, 0.0));
        points.append(AcGePoint3d(middle.x, middle.y, 0.0));
    }
    int n = outline_.length();
    for (int i = 0; i < n; ++i) points.append(at0(outline_[i]));
    if (n > 0)
        points.append(at0(outline_[0] + (outline_[n - 1] - outline_[0]) * 0.5));
    for (int i = 0; i + 1 < n; ++i)
        points.append(at0(outline_[i] + (outline_[i + 1] - outline_[i]) * 0.5));
    return Acad::eOk;
}

Acad::ErrorStatus elecRoom::getStretchPoints(AcGePoint3dArray& points) const {
    AcDbIntArray modes, ids;
    return subGetGripPoints(points, modes, ids);
}

Acad::ErrorStatus elecRoom::movePoints(const AcDbIntArray& indices, const AcGeVector3d& offset,
                                       bool includeEdgeMidpoints) {
    assertWriteEnabled();
    int n = outline_.length();
    std::vector<bool> moved(static_cast<std::size_t>(n), false);
    AcGeVector2d planOffset(offset.x, offset.y);
    auto moveVertex = [&](int v) {
        if (v < 0 || v >= n || moved[static_cast<std::size_t>(v)])
            return;
        outline_[v] += planOffset;
        moved[static_cast<std::size_t>(v)] = true;
    };
    for (int i = 0; i < indices.length(); ++i) {
        int d = indices[i];
        if (d < 0)
            continue;
        if (d == 0) {
            label_.transformBy(AcGeMatrix3d::translation(offset));
            if (leaderVisible_) {
                AcGePoint3d start, middle, end;
                leader_.getPoints(start, middle, end);
                leader_.setStartPoint(start + offset);
                leader_.setMiddlePoint(middle + offset);
            }
            continue;
        }
        if (leaderVisible_ && d == 1) {
            AcGePoint3d start, middle, end;
            leader_.getPoints(start, middle, end);
            leader_.setEndPoint(end + offset);
            continue;
        }
        if (leaderVisible_ && d == 2) {
            AcGePoint3d start, middle, end;
            leader_.getPoints(start, middle, end);
            leader_.setMiddlePoint(middle + offset);
            reattachLeader();
            continue;
        }
        int a = leaderVisible_ ? d - 3 : d - 1;
        if (a < n) {
            moveVertex(a);
            continue;
        }
        int k = a - n;
        if (!includeEdgeMidpoints || k >= n)
            continue;
        if (k == 0) {
            moveVertex(0);
            moveVertex(n - 1);
        } else {
            moveVertex(k);
            moveVertex(k - 1);
        }
    }
    return Acad::eOk;
}

Acad::ErrorStatus elecRoom::subMoveGripPointsAt(const AcDbIntArray& indices,
                                                const AcGeVector3d& offset) {
    return movePoints(indices, offset, true);
}

Acad::ErrorStatus elecRoom::moveStretchPointsAt(const AcDbIntArray& indices,
                                                const AcGeVector3d& offset) {
    return movePoints(indices, offset, false);
}

Acad::ErrorStatus elecRoom::transformBy(const AcGeMatrix3d& transform) {
    assertWriteEnabled();
    for (int i = 0; i < outline_.length(); ++i) {
        AcGePoint3d p = at0(outline_[i]);
        p.transformBy(transform);
        outline_[i] = plan(p);
    }
    AcGePoint3d location = label_.location();
    location.transformBy(transform);
    location.z = 0.0;
    label_.setLocation(location);
    if (leaderVisible_) {
        leader_.subTransformBy(transform);
        reattachLeader();
    }
    return Acad::eOk;
}

// --- drawing, extents and snaps
// -----------------------------------------------------------------------

Adesk::Boolean elecRoom::subWorldDraw(AcGiWorldDraw* worldDraw) {
    assertReadEnabled();
    if (isRoomTableConnected() && index_ != -1 && !hasRoomRow())
        return Adesk::kTrue;
    AcGiWorldGeometry& geometry = worldDraw->geometry();
    AcGiSubEntityTraits& traits = worldDraw->subEntityTraits();
    int n = outline_.length();
    if (n >= 2) {
        for (int i = 0; i + 1 < n; ++i) {
            AcGePoint3d edge[2] = {at0(outline_[i]), at0(outline_[i + 1])};
            geometry.polyline(2, edge, nullptr, i + 1);
        }
        if (n > 2) {
            AcGePoint3d closing[2] = {at0(outline_[0]), at0(outline_[n - 1])};
            geometry.polyline(2, closing, nullptr, n);
        }
    }
    traits.setSelectionMarker(0);
    if (index_ == -1)
        return Adesk::kTrue;

    AcGePoint3d origin(0, 0, 0), xAxis(1, 0, 0);
    ucsToWcs(origin);
    ucsToWcs(xAxis);
    double rotation = -angleFromTo(origin, xAxis);

    if (leaderVisible_) {
        if (leaderLayer_.isValid())
            traits.setLayer(leaderLayer_);
        leader_.subWorldDraw(worldDraw);
    }
    if (labelLayer_.isValid())
        traits.setLayer(labelLayer_);
    AcGePoint3d frame[5];
    labelFrame(frame);
    geometry.polyline(5, frame, nullptr, -1);

    if (textStyle_.isValid())
        label_.setTextStyle(textStyle_);
    if (textHeight_ != 0.0)
        label_.setTextHeight(textHeight_);
    label_.setRotation(rotation);
    label_.setColorIndex(256, true);
    if (labelLayer_.isValid())
        label_.setLayer(labelLayer_, true);
    geometry.draw(&label_);
    return Adesk::kTrue;
}

Acad::ErrorStatus elecRoom::subGetGeomExtents(AcDbExtents& extents) const {
    assertReadEnabled();
    for (int i = 0; i < outline_.length(); ++i) extents.addPoint(at0(outline_[i]));
    AcDbExtents own;
    Acad::ErrorStatus es = label_.getGeomExtents(own);
    if (es == Acad::eOk)
        extents.addExt(own);
    return es;
}

Acad::ErrorStatus elecRoom::subGetOsnapPoints(AcDb::OsnapMode mode, Adesk::GsMarker marker,
                                              const AcGePoint3d& pick, const AcGePoint3d& last,
                                              const AcGeMatrix3d& view, AcGePoint3dArray& points,
                                              AcDbIntArray& geomIds) const {
    assertReadEnabled();
    auto snapsOf = [&](const AcGePoint3d& from, const AcGePoint3d& to) {
        AcDbLine line(from, to);
        return line.getOsnapPoints(mode, marker, pick, last, view, points, geomIds);
    };
    int n = outline_.length();
    for (int i = 0; i + 1 < n; ++i) {
        if (Acad::ErrorStatus es = snapsOf(at0(outline_[i]), at0(outline_[i + 1])); es != Acad::eOk)
            return es;
    }
    if (n > 0) {
        if (Acad::ErrorStatus es = snapsOf(at0(outline_[n - 1]), at0(outline_[0])); es != Acad::eOk)
            return es;
    }
    AcGePoint3d frame[5];
    labelFrame(frame);
    for (int i = 0; i < 4; ++i) {
        if (Acad::ErrorStatus es = snapsOf(frame[i], frame[i + 1]); es != Acad::eOk)
            return es;
    }
    return Acad::eOk;
}

// --- erase
// --------------------------------------------------------------------------------------------

Acad::ErrorStatus elecRoom::subErase(Adesk::Boolean erasing) {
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
    if (Acad::ErrorStatus es = AcDbEntity::dwgOutFields(filer); es != Acad::eOk)
        return es;
    if (Acad::ErrorStatus es = filer->writeInt32(kFormatVersion); es != Acad::eOk)
        return es;
    if (index_ == -1)
        return filer->writeInt32(-1);
    // Only a row that is really gone makes the short record: a seek that failed on a database
    // error keeps the room's data.
    if (isRoomTableConnected() && roomRowState() == RowState::Missing)
        return filer->writeInt32(0);
    if (Acad::ErrorStatus es = filer->writeInt32(index_); es != Acad::eOk)
        return es;
    if (Acad::ErrorStatus es = filer->writeInt32(outline_.length()); es != Acad::eOk)
        return es;
    for (int i = 0; i < outline_.length(); ++i) {
        if (Acad::ErrorStatus es = filer->writePoint2d(outline_[i]); es != Acad::eOk)
            return es;
    }
    if (Acad::ErrorStatus es = writeIdField(filer, labelLayer_); es != Acad::eOk)
        return es;
    if (Acad::ErrorStatus es = writeIdField(filer, textStyle_); es != Acad::eOk)
        return es;
    if (Acad::ErrorStatus es = filer->writeDouble(textHeight_); es != Acad::eOk)
        return es;
    if (Acad::ErrorStatus es = label_.dwgOutFields(filer); es != Acad::eOk)
        return es;
    if (Acad::ErrorStatus es = filer->writeBool(leaderVisible_); es != Acad::eOk)
        return es;
    if (Acad::ErrorStatus es = leader_.dwgOutFields(filer); es != Acad::eOk)
        return es;
    if (Acad::ErrorStatus es = writeIdField(filer, leaderLayer_); es != Acad::eOk)
        return es;
    return Acad::eOk;
}

Acad::ErrorStatus elecRoom::dwgInFields(AcDbDwgFiler* filer) {
    assertWriteEnabled();
    if (Acad::ErrorStatus es = AcDbEntity::dwgInFields(filer); es != Acad::eOk)
        return es;
    Adesk::Int32 version = 0;
    if (Acad::ErrorStatus es = filer->readInt32(&version); es != Acad::eOk)
        return es;
    if (version > kFormatVersion)
        return Acad::eMakeMeProxy;
    switch (version) {
        case 1:
            return dwgInFieldsV1(filer);
        case 2:
            return dwgInFieldsV2(filer);
        case 3:
            return dwgInFieldsV3(filer);
        default:
            // A version below 1 was never written: refuse it rather than keep a default room.
            filer->setFilerStatus(Acad::eFilerError);
            return Acad::eFilerError;
    }
}

Acad::ErrorStatus elecRoom::readCommonFields(AcDbDwgFiler* filer, bool& done) {
    done = false;
    Adesk::Int32 index = 0;
    if (Acad::ErrorStatus es = filer->readInt32(&index); es != Acad::eOk)
        return es;
    if (index == 0) {
        // Written while the room's row was gone: the room is gone after loading.
        erase();
        done = true;
        return Acad::eOk;
    }
    if (index == -1) {
        // The writer stops after an unset index: the room stays, with no outline.
        index_ = -1;
        outline_.removeAll();
        done = true;
        return Acad::eOk;
    }
    index_ = index;
    outline_.removeAll();
    Adesk::Int32 n = 0;
    if (Acad::ErrorStatus es = filer->readInt32(&n); es != Acad::eOk)
        return es;
    if (n < 0) {
        filer->setFilerStatus(Acad::eFilerError);
        return Acad::eFilerError;
    }
    for (Adesk::Int32 i = 0; i < n; ++i) {
        AcGePoint2d p;
        if (Acad::ErrorStatus es = filer->readPoint2d(&p); es != Acad::eOk)
            return es;
        outline_.append(p);
    }
    if (Acad::ErrorStatus es = readIdField(filer, labelLayer_); es != Acad::eOk)
        return es;
    if (Acad::ErrorStatus es = readIdField(filer, textStyle_); es != Acad::eOk)
        return es;
    if (Acad::ErrorStatus es = filer->readDouble(&textHeight_); es != Acad::eOk)
        return es;
    return label_.dwgInFields(filer);
}

Acad::ErrorStatus elecRoom::dwgInFieldsV1(AcDbDwgFiler* filer) {
    bool done = false;
    if (Acad::ErrorStatus es = readCommonFields(filer, done); es != Acad::eOk || done)
        return es;
    leaderVisible_ = true;
    leaderLayer_ = labelLayer_;
    placeLeaderDefaultWithScale(recordDrawingScale(filer));
    return Acad::eOk;
}

Acad::ErrorStatus elecRoom::dwgInFieldsV2(AcDbDwgFiler* filer) {
    bool done = false;
    if (Acad::ErrorStatus es = readCommonFields(filer, done); es != Acad::eOk || done)
        return es;
    Adesk::Boolean visible = false;
    if (Acad::ErrorStatus es = filer->readBool(&visible); es != Acad::eOk)
        return es;
    leaderVisible_ = visible;
    AcDbLeader stored;
    if (Acad::ErrorStatus es = stored.dwgInFields(filer); es != Acad::eOk)
        return es;
    if (stored.numVertices() < 3) {
        filer->setFilerStatus(Acad::eFilerError);
        return Acad::eFilerError;
    }
    leader_.setPoints(stored.vertexAt(0), stored.vertexAt(1), stored.vertexAt(2));
    if (Acad::ErrorStatus es = readIdField(filer, leaderLayer_); es != Acad::eOk)
        return es;
    AcDbObjectId unused;
    if (Acad::ErrorStatus es = readIdField(filer, unused); es != Acad::eOk)
        return es;
    return Acad::eOk;
}

Acad::ErrorStatus elecRoom::dwgInFieldsV3(AcDbDwgFiler* filer) {
    bool done = false;
    if (Acad::ErrorStatus es = readCommonFields(filer, done); es != Acad::eOk || done)
        return es;
    Adesk::Boolean visible = false;
    if (Acad::ErrorStatus es = filer->readBool(&visible); es != Acad::eOk)
        return es;
    leaderVisible_ = visible;
    if (Acad::ErrorStatus es = leader_.dwgInFields(filer); es != Acad::eOk)
        return es;
    if (Acad::ErrorStatus es = readIdField(filer, leaderLayer_); es != Acad::eOk)
        return es;
    return Acad::eOk;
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
    return AcDbEntity::dxfInFields(filer);
}
