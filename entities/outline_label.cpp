/*
 * Does the geometry, drawing, grip editing, snapping and filing of an outline with a framed label
 * and a leader, directly on the fields of the entity passed in; the class holds no state of its
 * own. The frame, its side midpoints and the leader's start are derived from the label's location,
 * its laid-out size and textHeight_, so the label must be in place before the leader is fitted to
 * it. Grips are listed and moved by one shared numbering, which shifts by two when the leader is
 * shown. Writing and reading follow one field order: index, outline and label, then leader; once
 * ended comes back true, nothing more of the record may be written or read.
 */
#include "entities/outline_label.h"

#include <vector>

#include "database/ProjectDatabase.h"
#include "entities/elecRoom.h"
#include "entities/id_field.h"
#include "entities/ltgGroup.h"
#include "host/application.h"
#include "host/geometry_utils.h"
#include "platform/host/dbfiler.h"

namespace {

AcGePoint3d at0(const AcGePoint2d& p) {
    return AcGePoint3d(p.x, p.y, 0.0);
}
// Drops z, so a point that a transform lifts out of the plane is projected back onto it.
AcGePoint2d plan(const AcGePoint3d& p) {
    return AcGePoint2d(p.x, p.y);
}

}  // namespace

// The error state is asked for here rather than passed in, so call this straight after the seek. A
// found row wins over an error. Without a project database there is no error to report, and the
// answer is Missing.
ProjectRowState rowStateAfterSeek(bool found) {
    if (found)
        return ProjectRowState::Found;
    CProjectDatabase* database = getApplication()->GetProjectDatabase();
    if (database != nullptr && database->HasError())
        return ProjectRowState::Unreadable;
    return ProjectRowState::Missing;
}

// --- label geometry
// -------------------------------------------------------------------------------

template <class Entity>
double OutlineLabel<Entity>::labelWidth(const Entity& entity) {
    // A label without a fixed width reports a sentinel instead of a size, which would ruin every
    // position derived from it; the laid-out width stands in for it.
    double width = entity.label_.width();
    return width == Entity::kNoFixedWidth ? entity.label_.actualWidth() : width;
}

// The location is the top-left corner and y grows upward, so the centre lies half a width to the
// right and half a height below. With location (10, 20), width 8 and height 3 it is (14, 18.5).
template <class Entity>
AcGePoint2d OutlineLabel<Entity>::labelCenter(const Entity& entity) {
    AcGePoint3d location = entity.label_.location();
    return AcGePoint2d(location.x + labelWidth(entity) / 2.0,
                       location.y - entity.label_.actualHeight() / 2.0);
}

// The top-left corner of the frame, which stands half a text height clear of the label on each
// side. It is also grip 0, the one that moves the label.
template <class Entity>
AcGePoint2d OutlineLabel<Entity>::labelCorner(const Entity& entity) {
    AcGePoint3d location = entity.label_.location();
    double h = entity.textHeight_;
    return AcGePoint2d(location.x - h / 2.0, location.y + h / 2.0);
}

// Five points, the first repeated at the end, so that they draw as a closed polyline and give four
// consecutive edges for snapping. With location (10, 20), width 8, height 3 and text height 2 the
// frame runs from (9, 21) to (19, 16): the margin of half a text height on both sides adds one
// whole text height to each dimension.
template <class Entity>
void OutlineLabel<Entity>::labelFrame(const Entity& entity, AcGePoint3d frame[5]) {
    double w = labelWidth(entity);
    double h = entity.textHeight_;
    AcGePoint2d tl = labelCorner(entity);
    AcGePoint2d tr(tl.x + w + h, tl.y);
    AcGePoint2d br(tr.x, tr.y - (entity.label_.actualHeight() + h));
    AcGePoint2d bl(br.x - (w + h), br.y);
    frame[0] = at0(tl);
    frame[1] = at0(tr);
    frame[2] = at0(br);
    frame[3] = at0(bl);
    frame[4] = at0(tl);
}

// The order is right, top, left, bottom, and reattachLeader relies on it: even indices are the
// vertical sides, odd ones the horizontal. The points lie on the frame, not on the text, so the
// margins here must stay equal to those of labelFrame. For its example they are (19, 18.5), (14,
// 21), (9, 18.5) and (14, 16).
template <class Entity>
void OutlineLabel<Entity>::labelSideMidpoints(const Entity& entity, AcGePoint2d sides[4]) {
    AcGePoint2d c = labelCenter(entity);
    double w = labelWidth(entity);
    double height = entity.label_.actualHeight();
    double h = entity.textHeight_;
    sides[0] = AcGePoint2d(c.x + w / 2.0 + h / 2.0, c.y);
    sides[1] = AcGePoint2d(c.x, c.y + height / 2.0 + h / 2.0);
    sides[2] = AcGePoint2d(c.x - w / 2.0 - h / 2.0, c.y);
    sides[3] = AcGePoint2d(c.x, c.y - height / 2.0 - h / 2.0);
}

// Distance is measured to the midpoints, not to the sides themselves. On a tie the lower index
// stays, as only a strictly shorter distance replaces it.
template <class Entity>
int OutlineLabel<Entity>::nearestLabelSideMidpoint(const Entity& entity, const AcGePoint2d& point,
                                                   AcGePoint2d& side) {
    AcGePoint2d sides[4];
    labelSideMidpoints(entity, sides);
    int best = 0;
    for (int i = 1; i < 4; ++i) {
        if (sides[i].distanceTo(point) < sides[best].distanceTo(point))
            best = i;
    }
    side = sides[best];
    return best;
}

// --- members ----------------------------------------------------------------------------------

template <class Entity>
void OutlineLabel<Entity>::setLeaderLayer(Entity& entity, AcDbObjectId id) {
    // A null id is recorded but not passed to the leader, which keeps the layer it had; draw
    // likewise leaves the layer alone for a null id.
    if (id.isValid())
        entity.leader_.setLayer(id, true);
    entity.leaderLayer_ = id;
}

// A height of 0 is stored and takes away the frame's margin, but the label keeps its own height,
// as it also does in draw.
template <class Entity>
void OutlineLabel<Entity>::setTextHeight(Entity& entity, double height) {
    entity.textHeight_ = height;
    // The label is laid out at this height from now on, not only when it is drawn, so that its
    // frame and leader are placed from the size it is drawn at.
    if (height != 0.0)
        entity.label_.setTextHeight(height);
}

template <class Entity>
void OutlineLabel<Entity>::setLeaderBlock(Entity& entity, const CString& blockName,
                                          double arrowSize) {
    entity.leader_.setArrowBlock(blockName);
    entity.leader_.setArrowSize(arrowSize);
}

// --- outline ------------------------------------------------------------------------------------

template <class Entity>
bool OutlineLabel<Entity>::containsPoint(const Entity& entity, const AcGePoint2d& point) {
    const AcGePoint2dArray& outline = entity.outline_;
    int n = outline.length();
    if (!entity.outlineClosed() || n < 2)
        return false;
    bool inside = false;
    // Edges i to i+1, then the closing edge from the last vertex back to vertex 0.
    for (int i = 0, previous = n - 1; i < n; previous = i++) {
        const AcGePoint2d& a = outline[previous];
        const AcGePoint2d& b = outline[i];
        // Over [min x, max x): a vertex shared by two edges counts for exactly one of them when
        // the outline passes through, and for both or neither where it turns back.
        if ((a.x <= point.x) == (b.x <= point.x))
            continue;
        // The test above lets through only edges whose ends lie on different sides of point.x, so
        // b.x - a.x is not 0 here, and vertical edges never reach the division.
        double y = a.y + (point.x - a.x) * (b.y - a.y) / (b.x - a.x);
        if (y > point.y)
            inside = !inside;
    }
    return inside;
}

// Measured by a temporary host polyline, whose own status is passed on.
template <class Entity>
Acad::ErrorStatus OutlineLabel<Entity>::area(const Entity& entity, double& area) {
    if (!entity.outlineClosed())
        return Acad::eInvalidInput;
    const AcGePoint2dArray& outline = entity.outline_;
    AcDbPolyline polyline(static_cast<unsigned int>(outline.length()));
    // Inserting each vertex at 0 reverses the outline, which does not change the area it encloses.
    for (int i = 0; i < outline.length(); ++i) polyline.addVertexAt(0, outline[i]);
    polyline.setClosed(true);
    return polyline.getArea(area);
}

// --- leader -------------------------------------------------------------------------------------

template <class Entity>
void OutlineLabel<Entity>::placeLeaderDefault(Entity& entity, double drawingScale) {
    entity.leaderVisible_ = true;
    const AcGePoint2dArray& outline = entity.outline_;
    AcGePoint2d center = labelCenter(entity);
    int n = outline.length();
    AcGePoint2d target(0.0, 0.0);
    auto quarter = [](const AcGePoint2d& from, const AcGePoint2d& to) {
        return from + (to - from) * 0.25;
    };
    if (n == 1) {
        target = outline[0];
    } else if (n > 1) {
        // Without a closing edge there is none to point at: the first candidate is on edge 0-1.
        target = entity.outlineClosed() ? quarter(outline[0], outline[n - 1])
                                        : quarter(outline[0], outline[1]);
        for (int i = 0; i + 1 < n; ++i) {
            AcGePoint2d candidate = quarter(outline[i], outline[i + 1]);
            if (candidate.distanceTo(center) < target.distanceTo(center))
                target = candidate;
        }
    }
    AcGePoint2d start;
    // The target must be settled first, as it decides which side of the frame the leader leaves
    // from.
    nearestLabelSideMidpoint(entity, target, start);
    // The direction from the label's centre through the start carries the bend out of the frame.
    // At a drawing scale of 50 the bend is 5 units from the start.
    AcGePoint2d middle = polarPoint2d(start, angleFromToXY(center.x, center.y, start.x, start.y),
                                      0.1 * drawingScale);
    entity.leader_.setPoints(at0(start), at0(middle), at0(target));
}

// Fits the leader to the frame again after the label or the bend has moved. The bend picks the
// side, the start goes to that side's midpoint, and the bend is then lined up with it so that the
// first segment meets the frame at a right angle. With the frame from (9, 21) to (19, 16), a bend
// at (25, 22) takes the right side, the start becomes (19, 18.5) and the bend (25, 18.5). The end
// on the outline stays as it is.
template <class Entity>
void OutlineLabel<Entity>::reattachLeader(Entity& entity) {
    AcGePoint3d start, middle, end;
    entity.leader_.getPoints(start, middle, end);
    AcGePoint2d side;
    int which = nearestLabelSideMidpoint(entity, plan(middle), side);
    if (which == 0 || which == 2)
        middle.y = side.y;
    else
        middle.x = side.x;
    entity.leader_.setStartPoint(at0(side));
    entity.leader_.setMiddlePoint(middle);
}

// --- grips, stretch, transform ------------------------------------------------------------------

template <class Entity>
void OutlineLabel<Entity>::appendGripPoints(const Entity& entity, AcGePoint3dArray& points) {
    points.append(at0(labelCorner(entity)));
    if (entity.leaderVisible_) {
        AcGePoint3d start, middle, end;
        entity.leader_.getPoints(start, middle, end);
        points.append(AcGePoint3d(end.x, end.y, 0.0));
        points.append(AcGePoint3d(middle.x, middle.y, 0.0));
    }
    const AcGePoint2dArray& outline = entity.outline_;
    int n = outline.length();
    for (int i = 0; i < n; ++i) points.append(at0(outline[i]));
    if (entity.outlineClosed() && n > 0)
        points.append(at0(outline[0] + (outline[n - 1] - outline[0]) * 0.5));
    for (int i = 0; i + 1 < n; ++i)
        points.append(at0(outline[i] + (outline[i + 1] - outline[i]) * 0.5));
}

// Decodes positions in the list of appendGripPoints. Negative indices and indices past the end are
// ignored, and midpoints move nothing unless includeEdgeMidpoints is set.
template <class Entity>
void OutlineLabel<Entity>::movePoints(Entity& entity, const AcDbIntArray& indices,
                                      const AcGeVector3d& offset, bool includeEdgeMidpoints) {
    AcGePoint2dArray& outline = entity.outline_;
    QVLeader& leader = entity.leader_;
    bool leaderVisible = entity.leaderVisible_;
    bool closed = entity.outlineClosed();
    int n = outline.length();
    // Marks vertices already shifted in this call. Two selected edges can share a vertex, and a
    // vertex can be selected together with the midpoint beside it; without the marks it would take
    // the offset twice.
    std::vector<bool> moved(static_cast<std::size_t>(n), false);
    AcGeVector2d planOffset(offset.x, offset.y);
    auto moveVertex = [&](int v) {
        if (v < 0 || v >= n || moved[static_cast<std::size_t>(v)])
            return;
        outline[v] += planOffset;
        moved[static_cast<std::size_t>(v)] = true;
    };
    for (int i = 0; i < indices.length(); ++i) {
        int d = indices[i];
        if (d < 0)
            continue;
        // Read again for every index, since an earlier one may have moved the leader.
        AcGePoint3d start, middle, end;
        leader.getPoints(start, middle, end);
        // The start and the bend travel with the label while the end keeps pointing at the same
        // place on the outline.
        if (d == 0) {
            entity.label_.transformBy(AcGeMatrix3d::translation(offset));
            if (leaderVisible) {
                leader.setStartPoint(start + offset);
                leader.setMiddlePoint(middle + offset);
            }
            continue;
        }
        if (leaderVisible && d == 1) {
            leader.setEndPoint(end + offset);
            continue;
        }
        // The bend is moved first because reattachLeader chooses the side from its new position,
        // then pulls it level with that side.
        if (leaderVisible && d == 2) {
            leader.setMiddlePoint(middle + offset);
            reattachLeader(entity);
            continue;
        }
        // Strips the label grip and, when shown, the two leader grips, leaving a vertex number. In
        // a closed outline of 4 vertices with a leader, grip 8 gives a = 5 and k = 1, so vertices
        // 1 and 0 move; grip 7 gives k = 0, so vertices 0 and 3 move.
        int a = leaderVisible ? d - 3 : d - 1;
        if (a < n) {
            moveVertex(a);
            continue;
        }
        int k = a - n;
        if (!includeEdgeMidpoints)
            continue;
        if (closed) {
            // k 0 is the closing edge; k names the edge from k-1 to k.
            if (k < n) {
                moveVertex(k);
                moveVertex(k == 0 ? n - 1 : k - 1);
            }
        } else if (k + 1 < n) {
            // Without a closing edge k names the edge from k to k+1.
            moveVertex(k);
            moveVertex(k + 1);
        }
    }
}

// The outline and the label's insertion point are transformed and brought back to z = 0. The
// label's rotation is not touched here, as draw sets it each time.
template <class Entity>
void OutlineLabel<Entity>::transformBy(Entity& entity, const AcGeMatrix3d& transform) {
    AcGePoint2dArray& outline = entity.outline_;
    for (int i = 0; i < outline.length(); ++i) {
        AcGePoint3d p = at0(outline[i]);
        p.transformBy(transform);
        outline[i] = plan(p);
    }
    AcGePoint3d location = entity.label_.location();
    location.transformBy(transform);
    location.z = 0.0;
    entity.label_.setLocation(location);
    if (entity.leaderVisible_) {
        entity.leader_.subTransformBy(transform);
        // Has to come after the label's new location is set, because the start is taken from the
        // frame at that place.
        reattachLeader(entity);
    }
}

// --- drawing, extents and snaps -----------------------------------------------------------------

template <class Entity>
void OutlineLabel<Entity>::draw(Entity& entity, AcGiWorldDraw* worldDraw) {
    AcGiWorldGeometry& geometry = worldDraw->geometry();
    AcGiSubEntityTraits& traits = worldDraw->subEntityTraits();
    const AcGePoint2dArray& outline = entity.outline_;
    int n = outline.length();
    if (n >= 2) {
        for (int i = 0; i + 1 < n; ++i) {
            AcGePoint3d edge[2] = {at0(outline[i]), at0(outline[i + 1])};
            // The marker tells a picked edge apart: edges i to i+1 carry 1 to n-1, and the closing
            // edge carries n.
            geometry.polyline(2, edge, nullptr, i + 1);
        }
        // With two vertices the closing edge would only repeat edge 0-1.
        if (entity.outlineClosed() && n > 2) {
            AcGePoint3d closing[2] = {at0(outline[0]), at0(outline[n - 1])};
            geometry.polyline(2, closing, nullptr, n);
        }
    }
    traits.setSelectionMarker(0);
    // An entity with an unset index shows its bare outline. OutlineJig sets the index once the
    // points are picked, before the label is dragged.
    if (entity.index_ == -1)
        return;

    AcGePoint3d origin(0, 0, 0), xAxis(1, 0, 0);
    // A direction cannot be converted by itself here, so the UCS origin and a point on its x axis
    // are both taken to world and the angle is measured between them.
    ucsToWcs(origin);
    ucsToWcs(xAxis);
    double rotation = -angleFromTo(origin, xAxis);

    if (entity.leaderVisible_) {
        if (entity.leaderLayer_.isValid())
            traits.setLayer(entity.leaderLayer_);
        entity.leader_.subWorldDraw(worldDraw);
    }
    const AcDbObjectId& labelLayer = entity.labelLayer_;
    if (labelLayer.isValid())
        traits.setLayer(labelLayer);
    AcGePoint3d frame[5];
    labelFrame(entity, frame);
    geometry.polyline(5, frame, nullptr, -1);

    AcDbMText& label = entity.label_;
    if (entity.textStyle_.isValid())
        label.setTextStyle(entity.textStyle_);
    if (entity.textHeight_ != 0.0)
        label.setTextHeight(entity.textHeight_);
    label.setRotation(rotation);
    // Index 256 is the host's colour by layer, so the label follows the layer set below.
    label.setColorIndex(256, true);
    if (labelLayer.isValid())
        label.setLayer(labelLayer, true);
    geometry.draw(&label);
}

// Adds to the extents it is given without resetting them. The outline is already in when the
// label's status is known, so a failing label still leaves the outline's points there.
template <class Entity>
Acad::ErrorStatus OutlineLabel<Entity>::geomExtents(const Entity& entity, AcDbExtents& extents) {
    const AcGePoint2dArray& outline = entity.outline_;
    for (int i = 0; i < outline.length(); ++i) extents.addPoint(at0(outline[i]));
    AcDbExtents own;
    Acad::ErrorStatus es = entity.label_.getGeomExtents(own);
    if (es == Acad::eOk)
        extents.addExt(own);
    return es;
}

// Each edge is handed to a temporary host line, which does the snapping for the mode and appends
// its points to the caller's arrays. The first status other than eOk ends the search and is
// returned, with what was appended before it left in place.
template <class Entity>
Acad::ErrorStatus OutlineLabel<Entity>::osnapPoints(const Entity& entity, AcDb::OsnapMode mode,
                                                    Adesk::GsMarker marker, const AcGePoint3d& pick,
                                                    const AcGePoint3d& last,
                                                    const AcGeMatrix3d& view,
                                                    AcGePoint3dArray& points,
                                                    AcDbIntArray& geomIds) {
    auto snapsOf = [&](const AcGePoint3d& from, const AcGePoint3d& to) {
        AcDbLine line(from, to);
        return line.getOsnapPoints(mode, marker, pick, last, view, points, geomIds);
    };
    const AcGePoint2dArray& outline = entity.outline_;
    int n = outline.length();
    for (int i = 0; i + 1 < n; ++i) {
        if (Acad::ErrorStatus es = snapsOf(at0(outline[i]), at0(outline[i + 1])); es != Acad::eOk)
            return es;
    }
    // The closing edge snaps whether the outline is closed or not.
    if (n > 0) {
        if (Acad::ErrorStatus es = snapsOf(at0(outline[n - 1]), at0(outline[0])); es != Acad::eOk)
            return es;
    }
    AcGePoint3d frame[5];
    labelFrame(entity, frame);
    for (int i = 0; i < 4; ++i) {
        if (Acad::ErrorStatus es = snapsOf(frame[i], frame[i + 1]); es != Acad::eOk)
            return es;
    }
    return Acad::eOk;
}

// --- filing -------------------------------------------------------------------------------------

template <class Entity>
Acad::ErrorStatus OutlineLabel<Entity>::writeRecordStart(const Entity& entity, AcDbDwgFiler* filer,
                                                         bool (*rowGone)(const Entity& entity),
                                                         bool& ended) {
    // Set before anything is written, so that every early return, failures included, tells the
    // caller to stop; only the full record clears it.
    ended = true;
    // Names the base class explicitly, so that only the host's own fields are written and no
    // override of the entity is entered.
    if (Acad::ErrorStatus es = entity.AcDbEntity::dwgOutFields(filer); es != Acad::eOk)
        return es;
    if (Acad::ErrorStatus es = filer->writeInt32(Entity::kFormatVersion); es != Acad::eOk)
        return es;
    // Tested before rowGone, since an unset index has no row to look for. The reader takes 0 as
    // the mark of a gone row, so 0 cannot serve as a real index.
    if (entity.index_ == -1)
        return filer->writeInt32(-1);
    // Only a row that is really gone makes the short record: a seek that failed on a database
    // error keeps the entity's data.
    if (rowGone(entity))
        return filer->writeInt32(0);
    ended = false;
    return filer->writeInt32(entity.index_);
}

// The field order is the file format. readOutlineAndLabel takes it up to the label and readLeader
// takes the rest, so a change here needs a new version and a branch there.
template <class Entity>
Acad::ErrorStatus OutlineLabel<Entity>::writeRecordShape(const Entity& entity,
                                                         AcDbDwgFiler* filer) {
    const AcGePoint2dArray& outline = entity.outline_;
    if (Acad::ErrorStatus es = filer->writeInt32(outline.length()); es != Acad::eOk)
        return es;
    for (int i = 0; i < outline.length(); ++i) {
        if (Acad::ErrorStatus es = filer->writePoint2d(outline[i]); es != Acad::eOk)
            return es;
    }
    if (Acad::ErrorStatus es = writeIdField(filer, entity.labelLayer_); es != Acad::eOk)
        return es;
    if (Acad::ErrorStatus es = writeIdField(filer, entity.textStyle_); es != Acad::eOk)
        return es;
    if (Acad::ErrorStatus es = filer->writeDouble(entity.textHeight_); es != Acad::eOk)
        return es;
    if (Acad::ErrorStatus es = entity.label_.dwgOutFields(filer); es != Acad::eOk)
        return es;
    if (Acad::ErrorStatus es = filer->writeBool(entity.leaderVisible_); es != Acad::eOk)
        return es;
    if (Acad::ErrorStatus es = entity.leader_.dwgOutFields(filer); es != Acad::eOk)
        return es;
    return writeIdField(filer, entity.leaderLayer_);
}

// Expects the filer to stand just past the version. When the read fails, ended is false and the
// entity keeps its index, so the status has to be checked before ended.
template <class Entity>
Acad::ErrorStatus OutlineLabel<Entity>::readIndex(Entity& entity, AcDbDwgFiler* filer,
                                                  bool& ended) {
    ended = false;
    Adesk::Int32 index = 0;
    if (Acad::ErrorStatus es = filer->readInt32(&index); es != Acad::eOk)
        return es;
    if (index == 0) {
        entity.erase();
        ended = true;
        return Acad::eOk;
    }
    if (index == -1) {
        // The writer stops after an unset index.
        entity.index_ = -1;
        entity.outline_.removeAll();
        ended = true;
        return Acad::eOk;
    }
    entity.index_ = index;
    return Acad::eOk;
}

template <class Entity>
Acad::ErrorStatus OutlineLabel<Entity>::readOutlineAndLabel(Entity& entity, AcDbDwgFiler* filer) {
    Adesk::Int32 n = 0;
    if (Acad::ErrorStatus es = filer->readInt32(&n); es != Acad::eOk)
        return es;
    // The filer is marked as failed as well, so the damage shows in its status and not only in
    // this return value.
    if (n < 0) {
        filer->setFilerStatus(Acad::eFilerError);
        return Acad::eFilerError;
    }
    // The count is trusted only as far as the record holds points: nothing is reserved for it,
    // and the first point that is not there ends the read.
    AcGePoint2dArray& outline = entity.outline_;
    // The entity may already hold points, for example when it is read again, and they must not be
    // mixed with those of the record. A failure further on leaves the points read so far.
    outline.removeAll();
    for (Adesk::Int32 i = 0; i < n; ++i) {
        AcGePoint2d p;
        if (Acad::ErrorStatus es = filer->readPoint2d(&p); es != Acad::eOk)
            return es;
        outline.append(p);
    }
    if (Acad::ErrorStatus es = readIdField(filer, entity.labelLayer_); es != Acad::eOk)
        return es;
    if (Acad::ErrorStatus es = readIdField(filer, entity.textStyle_); es != Acad::eOk)
        return es;
    // Goes straight into the field instead of through setTextHeight, as the label brings its own
    // height with the fields read next.
    if (Acad::ErrorStatus es = filer->readDouble(&entity.textHeight_); es != Acad::eOk)
        return es;
    return entity.label_.dwgInFields(filer);
}

// Call it after readOutlineAndLabel: version 1 takes the label's layer, and its default place
// depends on the outline and the label. Every version other than 1 and 2 is read in the layout
// that writeRecordShape writes.
template <class Entity>
Acad::ErrorStatus OutlineLabel<Entity>::readLeader(Entity& entity, AcDbDwgFiler* filer,
                                                   Adesk::Int32 version) {
    if (version == 1) {
        entity.leaderLayer_ = entity.labelLayer_;
        entity.placeLeaderDefaultWithScale(recordDrawingScale(filer));
        return Acad::eOk;
    }
    Adesk::Boolean visible = false;
    if (Acad::ErrorStatus es = filer->readBool(&visible); es != Acad::eOk)
        return es;
    entity.leaderVisible_ = visible;
    if (version == 2) {
        AcDbLeader stored;
        if (Acad::ErrorStatus es = stored.dwgInFields(filer); es != Acad::eOk)
            return es;
        // The start, bend and end are taken from the first three vertices, so a shorter leader
        // cannot be converted and fails the read. Vertices after the third are dropped.
        if (stored.numVertices() < 3) {
            filer->setFilerStatus(Acad::eFilerError);
            return Acad::eFilerError;
        }
        entity.leader_.setPoints(stored.vertexAt(0), stored.vertexAt(1), stored.vertexAt(2));
        if (Acad::ErrorStatus es = readIdField(filer, entity.leaderLayer_); es != Acad::eOk)
            return es;
        // Nothing keeps this second id, but it has to be read to leave the filer at the end of the
        // record.
        AcDbObjectId unused;
        return readIdField(filer, unused);
    }
    if (Acad::ErrorStatus es = entity.leader_.dwgInFields(filer); es != Acad::eOk)
        return es;
    return readIdField(filer, entity.leaderLayer_);
}

// The member templates are defined in this source file, so other files can link only to the
// instantiations made here. A further entity class needs its own line.
template class OutlineLabel<elecRoom>;
template class OutlineLabel<ltgGroup>;
