#include "entities/ltgGroup.h"

#include <vector>

#include "database/ProjectDatabase.h"
#include "database/tables/tblLtgGroup.h"
#include "entities/entity_class.h"
#include "entities/id_field.h"
#include "host/application.h"
#include "host/geometry_utils.h"
#include "host/modelspace.h"
#include "platform/host/dbdatabase.h"
#include "platform/host/dbfiler.h"
#include "platform/host/dbsymtb.h"

namespace {

AcGePoint3d at0(const AcGePoint2d& p) {
    return AcGePoint3d(p.x, p.y, 0.0);
}
AcGePoint2d plan(const AcGePoint3d& p) {
    return AcGePoint2d(p.x, p.y);
}

// The drawing scale of the database a record is read into; the current document's when the
// filer has none.
double drawingScaleOf(const AcDbDwgFiler* filer) {
    if (AcDbDatabase* db = filer->database())
        return db->dimscale();
    return getDrawingScale();
}

}  // namespace

AcRxClass* ltgGroup::gpDesc = nullptr;

AcRxClass* ltgGroup::desc() {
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
    if (id.isValid())
        leader_.setLayer(id, true);
    leaderLayer_ = id;
}

void ltgGroup::setTextHeight(double height) {
    assertWriteEnabled();
    textHeight_ = height;
    // Laid out at this height from now on, so that frame and leader follow the drawn size.
    if (height != 0.0)
        label_.setTextHeight(height);
}

void ltgGroup::setLabelLocation(const AcGePoint2d& point) {
    assertWriteEnabled();
    label_.setLocation(at0(point));
}

void ltgGroup::setLeaderBlock(const CString& blockName, double arrowSize) {
    assertWriteEnabled();
    leader_.setArrowBlock(blockName);
    leader_.setArrowSize(arrowSize);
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

AcGePoint2dArray& ltgGroup::outlineForWrite() {
    assertWriteEnabled();
    return outline_;
}

bool ltgGroup::isGroupTableConnected() {
    CApplicationElec* application = getApplication();
    return application != nullptr && application->GetTblLtgGroup() != nullptr;
}

ltgGroup::RowState ltgGroup::groupRowState() const {
    CApplicationElec* application = getApplication();
    if (application->GetTblLtgGroup()->FindByIx(index_))
        return RowState::Found;
    // A seek that failed on a database error says nothing about the row.
    CProjectDatabase* database = application->GetProjectDatabase();
    if (database != nullptr && database->HasError())
        return RowState::Unreadable;
    return RowState::Missing;
}

bool ltgGroup::hasGroupRow() const {
    assertReadEnabled();
    if (index_ == -1 || !isGroupTableConnected())
        return false;
    return groupRowState() == RowState::Found;
}

// --- outline ------------------------------------------------------------------------------------

bool ltgGroup::containsPoint(const AcGePoint2d& point) const {
    assertReadEnabled();
    int n = outline_.length();
    if (!closed_ || n < 2)
        return false;
    // Crossings of the vertical line above the point, each edge over [min x, max x).
    bool inside = false;
    for (int i = 0; i < n; ++i) {
        const AcGePoint2d& a = outline_[i];
        const AcGePoint2d& b = outline_[(i + 1) % n];
        if ((a.x <= point.x) == (b.x <= point.x))
            continue;
        double y = a.y + (point.x - a.x) * (b.y - a.y) / (b.x - a.x);
        if (y > point.y)
            inside = !inside;
    }
    return inside;
}

Acad::ErrorStatus ltgGroup::getArea(double& area) const {
    assertReadEnabled();
    if (!closed_)
        return Acad::eInvalidInput;
    AcDbPolyline polyline(static_cast<unsigned int>(outline_.length()));
    for (int i = 0; i < outline_.length(); ++i) polyline.addVertexAt(0, outline_[i]);
    polyline.setClosed(true);
    return polyline.getArea(area);
}

Acad::ErrorStatus ltgGroup::getLength(double& length) const {
    assertReadEnabled();
    if (closed_)
        return Acad::eInvalidInput;
    length = 0.0;
    for (int i = 0; i + 1 < outline_.length(); ++i)
        length += outline_[i].distanceTo(outline_[i + 1]);
    return Acad::eOk;
}

// --- label geometry ---------------------------------------------------------------------------

double ltgGroup::labelWidth() const {
    assertReadEnabled();
    double width = label_.width();
    return width == kNoFixedWidth ? label_.actualWidth() : width;
}

AcGePoint2d ltgGroup::labelCenter() const {
    AcGePoint3d location = label_.location();
    return AcGePoint2d(location.x + labelWidth() / 2.0, location.y - label_.actualHeight() / 2.0);
}

AcGePoint2d ltgGroup::labelCorner() const {
    assertReadEnabled();
    AcGePoint3d location = label_.location();
    return AcGePoint2d(location.x - textHeight_ / 2.0, location.y + textHeight_ / 2.0);
}

void ltgGroup::labelFrame(AcGePoint3d frame[5]) const {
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

void ltgGroup::labelSideMidpoints(AcGePoint2d sides[4]) const {
    AcGePoint2d c = labelCenter();
    double w = labelWidth();
    double height = label_.actualHeight();
    double h = textHeight_;
    sides[0] = AcGePoint2d(c.x + w / 2.0 + h / 2.0, c.y);
    sides[1] = AcGePoint2d(c.x, c.y + height / 2.0 + h / 2.0);
    sides[2] = AcGePoint2d(c.x - w / 2.0 - h / 2.0, c.y);
    sides[3] = AcGePoint2d(c.x, c.y - height / 2.0 - h / 2.0);
}

int ltgGroup::nearestLabelSideMidpoint(const AcGePoint2d& point, AcGePoint2d& side) const {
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

// --- leader -------------------------------------------------------------------------------------

void ltgGroup::placeLeaderDefault() {
    placeLeaderDefaultWithScale(getDrawingScale());
}

void ltgGroup::placeLeaderDefaultWithScale(double drawingScale) {
    assertWriteEnabled();
    leaderVisible_ = true;
    AcGePoint2d center = labelCenter();
    int n = outline_.length();
    AcGePoint2d target(0.0, 0.0);
    auto quarter = [](const AcGePoint2d& from, const AcGePoint2d& to) {
        return from + (to - from) * 0.25;
    };
    if (n == 1) {
        target = outline_[0];
    } else if (n > 1) {
        // An open group has no closing edge to point at: its first candidate is on edge 0-1.
        target =
            closed_ ? quarter(outline_[0], outline_[n - 1]) : quarter(outline_[0], outline_[1]);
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

void ltgGroup::reattachLeader() {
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

void ltgGroup::toggleLeader() {
    assertWriteEnabled();
    leaderVisible_ = !leaderVisible_;
    if (leaderVisible_)
        placeLeaderDefault();
    saveAfterEdit();
}

// --- grips, stretch, transform ----------------------------------------------------------------

Acad::ErrorStatus ltgGroup::subGetGripPoints(AcGePoint3dArray& points, AcDbIntArray&,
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
    if (closed_ && n > 0)
        points.append(at0(outline_[0] + (outline_[n - 1] - outline_[0]) * 0.5));
    for (int i = 0; i + 1 < n; ++i)
        points.append(at0(outline_[i] + (outline_[i + 1] - outline_[i]) * 0.5));
    return Acad::eOk;
}

Acad::ErrorStatus ltgGroup::getStretchPoints(AcGePoint3dArray& points) const {
    AcDbIntArray modes, ids;
    return subGetGripPoints(points, modes, ids);
}

Acad::ErrorStatus ltgGroup::movePoints(const AcDbIntArray& indices, const AcGeVector3d& offset,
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
        AcGePoint3d start, middle, end;
        leader_.getPoints(start, middle, end);
        if (d == 0) {
            label_.transformBy(AcGeMatrix3d::translation(offset));
            if (leaderVisible_) {
                leader_.setStartPoint(start + offset);
                leader_.setMiddlePoint(middle + offset);
            }
            continue;
        }
        if (leaderVisible_ && d == 1) {
            leader_.setEndPoint(end + offset);
            continue;
        }
        if (leaderVisible_ && d == 2) {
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
        if (!includeEdgeMidpoints)
            continue;
        if (closed_) {
            // k 0 is the closing edge; k names the edge from k-1 to k.
            if (k < n) {
                moveVertex(k);
                moveVertex(k == 0 ? n - 1 : k - 1);
            }
        } else if (k + 1 < n) {
            // An open group has no closing edge: k names the edge from k to k+1.
            moveVertex(k);
            moveVertex(k + 1);
        }
    }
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
    saveAfterEdit();
    return Acad::eOk;
}

// --- drawing, extents and snaps ---------------------------------------------------------------

Adesk::Boolean ltgGroup::subWorldDraw(AcGiWorldDraw* worldDraw) {
    assertReadEnabled();
    if (isGroupTableConnected() && index_ != -1 && !hasGroupRow())
        return Adesk::kTrue;
    AcGiWorldGeometry& geometry = worldDraw->geometry();
    AcGiSubEntityTraits& traits = worldDraw->subEntityTraits();
    int n = outline_.length();
    if (n >= 2) {
        for (int i = 0; i + 1 < n; ++i) {
            AcGePoint3d edge[2] = {at0(outline_[i]), at0(outline_[i + 1])};
            geometry.polyline(2, edge, nullptr, i + 1);
        }
        if (closed_ && n > 2) {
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

Acad::ErrorStatus ltgGroup::subGetGeomExtents(AcDbExtents& extents) const {
    assertReadEnabled();
    for (int i = 0; i < outline_.length(); ++i) extents.addPoint(at0(outline_[i]));
    AcDbExtents own;
    Acad::ErrorStatus es = label_.getGeomExtents(own);
    if (es == Acad::eOk)
        extents.addExt(own);
    return es;
}

Acad::ErrorStatus ltgGroup::subGetOsnapPoints(AcDb::OsnapMode mode, Adesk::GsMarker marker,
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
    // The closing edge snaps whether the group is closed or not.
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
    if (Acad::ErrorStatus es = AcDbEntity::dwgOutFields(filer); es != Acad::eOk)
        return es;
    if (Acad::ErrorStatus es = filer->writeInt32(kFormatVersion); es != Acad::eOk)
        return es;
    if (index_ == -1)
        return filer->writeInt32(-1);
    // Only a row that is really gone makes the short record: a seek that failed on a database
    // error keeps the group's data.
    if (isGroupTableConnected() && groupRowState() == RowState::Missing)
        return filer->writeInt32(0);
    if (Acad::ErrorStatus es = filer->writeInt32(index_); es != Acad::eOk)
        return es;
    if (Acad::ErrorStatus es = filer->writeBool(closed_); es != Acad::eOk)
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
    return writeIdField(filer, leaderLayer_);
}

Acad::ErrorStatus ltgGroup::dwgInFields(AcDbDwgFiler* filer) {
    assertWriteEnabled();
    if (Acad::ErrorStatus es = AcDbEntity::dwgInFields(filer); es != Acad::eOk)
        return es;
    Adesk::Int32 version = 0;
    if (Acad::ErrorStatus es = filer->readInt32(&version); es != Acad::eOk)
        return es;
    if (version > kFormatVersion)
        return Acad::eMakeMeProxy;
    // A version below 1 is read as the current one.
    return readBody(filer, version < 1 ? kFormatVersion : version);
}

// Versions 1 to 3 in one routine: they share everything up to the label; version 1 has no
// leader (it is shown, on the label's layer, at its default place), version 2 stores the leader
// as a host leader followed by two id fields, version 3 as the module's own leader record.
Acad::ErrorStatus ltgGroup::readBody(AcDbDwgFiler* filer, Adesk::Int32 version) {
    Adesk::Int32 index = 0;
    if (Acad::ErrorStatus es = filer->readInt32(&index); es != Acad::eOk)
        return es;
    if (index == 0) {
        // Written while the group's row was gone: the group is gone after loading.
        erase();
        return Acad::eOk;
    }
    if (index == -1) {
        // The writer stops after an unset index: the group stays as the record says, unset.
        index_ = -1;
        outline_.removeAll();
        return Acad::eOk;
    }
    index_ = index;
    Adesk::Boolean closed = true;
    if (Acad::ErrorStatus es = filer->readBool(&closed); es != Acad::eOk)
        return es;
    closed_ = closed;
    Adesk::Int32 n = 0;
    if (Acad::ErrorStatus es = filer->readInt32(&n); es != Acad::eOk)
        return es;
    if (n < 0) {
        filer->setFilerStatus(Acad::eFilerError);
        return Acad::eFilerError;
    }
    // The count is trusted only as far as the record holds points: nothing is reserved for it,
    // and the first point that is not there ends the read.
    outline_.removeAll();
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
    if (Acad::ErrorStatus es = label_.dwgInFields(filer); es != Acad::eOk)
        return es;
    if (version == 1) {
        leaderLayer_ = labelLayer_;
        placeLeaderDefaultWithScale(drawingScaleOf(filer));
        return Acad::eOk;
    }
    Adesk::Boolean visible = false;
    if (Acad::ErrorStatus es = filer->readBool(&visible); es != Acad::eOk)
        return es;
    leaderVisible_ = visible;
    if (version == 2) {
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
        return readIdField(filer, unused);
    }
    if (Acad::ErrorStatus es = leader_.dwgInFields(filer); es != Acad::eOk)
        return es;
    return readIdField(filer, leaderLayer_);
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
