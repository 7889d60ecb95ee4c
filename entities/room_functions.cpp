/*
 * Lets LISP code draw, edit and query room entities. Workers that act on one given room mostly
 * pass a lambda to a shared editing helper, with the open mode and the failure to report; the
 * others read their arguments themselves or ask for points on screen. Arguments are taken in turn
 * from one cursor, so the order of the reads is the order in which LISP must pass them. The status
 * code and the LISP result are separate: a worker can return kLispDone and still leave nil as its
 * result.
 */
#include "entities/room_functions.h"

#include <vector>

#include "database/tables/tblRoomL.h"
#include "entities/CRoomJig.h"
#include "entities/RoomLumenTotals.h"
#include "entities/elecRoom.h"
#include "entities/find_entity.h"
#include "entities/outline_functions.h"
#include "host/application.h"
#include "host/command_wrapper.h"
#include "host/lisp_args.h"
#include "host/modelspace.h"
#include "platform/geom/linear.h"
#include "platform/host/cmdline.h"

namespace {

const OutlineStyleKeys kRoomStyleKeys = {
    .textStyle = {"ROOM LABELS", "ROOM LABELS"},
    .outlineLayer = {"ROOM OUTLINES", "ROOM OUTLINES"},
    .labelLayer = {"ROOM LABELS", "ROOM LABELS"},
    .leaderLayer = {"ROOM LEADER", "ROOM LEADER"},
};

const OpenFailure kUpdateFailure = {kLispBadData, "\nCannot update room. Layer is locked."};

const OutlinePick kRoomPick = {
    "QV_ELECROOM", "\nMore than one room selected.\nSpecify point inside room desired:", true};

// Result lists of 2D points.
class PointList {
  public:
    PointList() : head_(acutNewRb(RTLB)), tail_(head_) {}
    ~PointList() { acutRelRb(head_); }
    PointList(const PointList&) = delete;
    PointList& operator=(const PointList&) = delete;
    void add(double x, double y) {
        const double p[2] = {x, y};
        push(acutBuildList(RTPOINT, p, 0));
    }
    void addNil() { push(acutNewRb(RTNIL)); }
    // Closes the list, so it must be the last call and made once. The buffers still belong to this
    // object and are released by its destructor.
    void giveAsResult() {
        push(acutNewRb(RTLE));
        acedRetList(head_);
    }

  private:
    // Walks on to the last buffer after linking, so a chain of several buffers may be added at
    // once, and a null item leaves the list as it was.
    void push(resbuf* item) {
        tail_->rbnext = item;
        while (tail_->rbnext) tail_ = tail_->rbnext;
    }
    // Keep head_ declared before tail_: members are initialised in declaration order, and tail_
    // starts as a copy of head_.
    resbuf* head_;
    resbuf* tail_;
};

}  // namespace

// Takes the room index, the leader block's name and arrow size, and leaves the rest of the
// arguments to the jig. The result is nil until the jig reports success.
int lispDrawRoom() {
    acedRetNil();
    WorkerArguments args;
    int index = 0;
    if (!getLispInt(args.cursor, index)) {
        acutPrintf("%s", "\nArgument was not an integer.");
        return kLispWrongArgumentType;
    }
    CString blockName;
    double arrowSize = 0.0;
    if (!getLeaderBlockArguments(args.cursor, blockName, arrowSize))
        return kLispWrongArgumentType;
    OutlineStyles styles;
    if (!resolveOutlineStyles(kRoomStyleKeys, styles))
        return kLispDone;
    CRoomJig jig(index);
    // The jig's room gets its styles before the run, so it has them from the first drag on.
    applyOutlineStyles(*jig.room(), styles, blockName, arrowSize);
    if (jig.run(args.cursor))
        acedRetT();
    return kLispDone;
}

// Builds a room without prompting, from the index, leader block, arrow size, label location and
// label list, in that order. The result is the new entity, or nil when model space did not take
// it.
int lispRedrawRoom() {
    acedRetNil();
    WorkerArguments args;
    int index = 0;
    CString blockName;
    double arrowSize = 0.0;
    if (!getLispInt(args.cursor, index) ||
        !getLeaderBlockArguments(args.cursor, blockName, arrowSize))
        return kLispWrongArgumentType;
    OutlineStyles styles;
    if (!resolveOutlineStyles(kRoomStyleKeys, styles))
        return kLispDone;
    AcGePoint2d location;
    if (!getLispPoint2d(args.cursor, location))
        return kLispWrongArgumentType;
    AcDbObjectPointer<elecRoom> room;
    elecRoom* made = new elecRoom();
    room.acquire(made);
    // The index must be set before updateLabelText, which looks up the room's row and totals by
    // it.
    room->setIndex(index);
    applyOutlineStyles(*room.object(), styles, blockName, arrowSize);
    room->setLabelLocation(location);
    room->updateLabelText(args.cursor);
    if (appendToModelSpace(room.object()) == 1)
        returnLispEntity(room->objectId());
    return kLispDone;  // the guard closes the appended room, or deletes the one not appended
}

int lispUpdateRoomAttributes() {
    auto update = [](elecRoom& room, resbuf*& cursor) {
        return updateOutlineAttributes(room, cursor, kRoomStyleKeys);
    };
    return editEntityArgument<elecRoom>(AcDb::kForWrite, kUpdateFailure, update);
}

int lispUpdateRoomLabel() {
    auto update = [](elecRoom& room, resbuf*& cursor) { room.updateLabelText(cursor); };
    return editEntityArgumentThenT<elecRoom>(AcDb::kForWrite, kUpdateFailure, update);
}

// The two fence points serve twice: they select the rooms, and as a segment they show where the
// chosen outline gets its new vertex. The LISP result is nil on every path, also after an
// insertion.
int lispInsertRoomPoint() {
    acedRetNil();
    ads_point first, second;
    std::vector<AcDbObjectId> rooms;
    AcDbObjectId chosen;
    if (!selectByFence(kRoomPick, "\nFirst fence point crossing wall:", first, second, rooms) ||
        !chooseOutlineEntity<elecRoom>(rooms, kRoomPick, chosen))
        return kLispDone;
    AcDbObjectPointer<elecRoom> room(chosen, AcDb::kForWrite);
    if (room)
        insertCrossingPoint(room->outlineForWrite(),
                            AcGeLineSeg2d(worldPlan(first), worldPlan(second)), true);
    return kLispDone;
}

int lispRemoveRoomPoint() {
    acedRetNil();
    ads_point first, second;
    std::vector<AcDbObjectId> rooms;
    AcDbObjectId chosen;
    // The choice runs only after a successful selection, since it works on the rooms that fills
    // in.
    if (!selectByCrossing(kRoomPick, "\nFirst crossing point around room vertex to remove:", first,
                          second, rooms) ||
        !chooseOutlineEntity<elecRoom>(rooms, kRoomPick, chosen))
        return kLispDone;
    AcDbObjectPointer<elecRoom> room(chosen, AcDb::kForWrite);
    // The two picked points are reused as the corners of the box in which a vertex is removed.
    if (room)
        removeVertexInBox(room->outlineForWrite(), worldPlan(first), worldPlan(second));
    return kLispDone;
}

// Opening for read is enough: assignDevicesInside writes to project rows and leaves the room
// entity unchanged.
int lispRoomUpdateDevicesInRoom() {
    auto update = [](elecRoom& room, resbuf*&) { room.assignDevicesInside(); };
    return editEntityArgumentThenT<elecRoom>(AcDb::kForRead, kUpdateFailure, update);
}

int lispRoomToggleLeader() {
    const OpenFailure failure = {kLispBadData, "\nCannot toggle room leader. Layer is locked."};
    auto toggle = [](elecRoom& room, resbuf*&) { room.toggleLeader(); };
    return editEntityArgumentThenT<elecRoom>(AcDb::kForWrite, failure, toggle);
}

// Takes the entity, a visibility flag and, only when the flag is true, the leader's end and middle
// points. A bad flag is reported before a failed open, because the open status is looked at after
// the flag is read.
int lispRoomSetLeaderLocation() {
    acedRetNil();
    WorkerArguments args;
    AcDbObjectId id;
    if (!getLispObjectId(args.cursor, id))
        return kLispWrongArgumentType;
    AcDbObjectPointer<elecRoom> room(id, AcDb::kForWrite);
    bool visible = false;
    if (!getLispBool(args.cursor, visible))
        return kLispWrongArgumentType;
    if (!room) {
        // A locked layer is an ordinary outcome, with a message and a nil result; any other failed
        // open is reported as bad data.
        if (room.openStatus() != Acad::eOnLockedLayer)
            return kLispBadData;
        acutPrintf("%s", "\nCannot set room leader location. Layer is locked.");
        return kLispDone;
    }
    // Both points are read before the room changes: a failed call leaves it as it was.
    AcGePoint3d end, middle;
    if (visible && (!getLispPoint(args.cursor, end) || !getLispPoint(args.cursor, middle)))
        return kLispWrongArgumentType;
    room->setLeaderVisible(visible);
    if (!visible) {
        acedRetT();
        return kLispDone;
    }
    room->setLeaderFromPoints(end, middle);
    acedRetT();
    return kLispDone;
}

int lispRoomSetPoints() {
    auto replace = [](elecRoom& room, resbuf*& cursor) {
        // Every point is read before the outline is replaced: a bad item leaves the room as it
        // was.
        AcGePoint2dArray points;
        if (!getLispListBegin(cursor)) skipLispArg(cursor);  // the list's opening
        while (cursor != nullptr) {
            AcGePoint2d point;
            if (!getLispPoint2d(cursor, point))
                return kLispWrongArgumentType;
            points.append(point);
            // Steps over the list's closing when it comes next; left in place, it would be read as
            // another point and fail the call.
            getLispListEnd(cursor);
        }
        AcGePoint2dArray& outline = room.outlineForWrite();
        outline.removeAll();
        outline.append(points);
        return kLispDone;
    };
    return editEntityArgument<elecRoom>(AcDb::kForWrite, OpenFailure{}, replace);
}

int lispRoomGetPoints() {
    auto give = [](elecRoom& room, resbuf*&) {
        PointList list;
        const AcGePoint2dArray& outline = room.outline();
        for (int i = 0; i < outline.length(); ++i) list.add(outline[i].x, outline[i].y);
        list.giveAsResult();
        return kLispDone;
    };
    return editEntityArgument<elecRoom>(AcDb::kForRead, OpenFailure{}, give);
}

// Gives three items: the label corner, the leader's end and its middle. A hidden leader gives nil
// for the last two, so each item keeps its position in the list.
int lispRoomGetLeaderPoints() {
    auto give = [](elecRoom& room, resbuf*&) {
        PointList list;
        AcGePoint2d corner = room.labelCorner();
        list.add(corner.x, corner.y);
        if (room.isLeaderVisible()) {
            AcGePoint3d start, middle, end;
            room.getLeaderPoints(start, middle, end);
            list.add(end.x, end.y);
            list.add(middle.x, middle.y);
        } else {
            list.addNil();
            list.addNil();
        }
        list.giveAsResult();
        return kLispDone;
    };
    return editEntityArgument<elecRoom>(AcDb::kForRead, OpenFailure{}, give);
}

int lispRoomGetArea() {
    auto give = [](elecRoom& room, resbuf*&) {
        double area = 0.0;
        // The lambda sets a result only when the area could be worked out.
        if (room.getArea(area) == Acad::eOk)
            acedRetReal(area);
        return kLispDone;
    };
    return editEntityArgument<elecRoom>(AcDb::kForRead, OpenFailure{}, give);
}

int lispGetRoomInfo() {
    acedRetNil();
    WorkerArguments args;
    int index = 0;
    if (!getLispInt(args.cursor, index))
        return kLispWrongArgumentType;
    CApplicationElec* application = getApplication();
    tblRoomL* row = application ? application->GetTblRoomL() : nullptr;
    RoomLumenTotals totals;
    // The row serves only to prove that the room exists; the values below come from the totals. If
    // either is missing, the result stays nil.
    if (row == nullptr || !row->FindByIx(index) || !totals.Load(index))
        return kLispDone;
    resbuf *head = nullptr, *tail = nullptr;
    beginLispList(head, tail);
    appendLispKeyString("ROOM NUMBER", totals.sNumber.GetString(), tail);
    appendLispKeyString("ROOM NAME", totals.sDescription.GetString(), tail);
    appendLispKeyReal("AREA", totals.dArea, tail);
    appendLispKeyReal("FC DESIRED", totals.dFootCandles, tail);
    appendLispKeyReal("FC ACTUAL", totals.GetAverageIlluminance(), tail);
    appendLispKeyReal("RCR", totals.dRCR, tail);
    appendLispKeyReal("WATTS/SF", totals.GetWattsPerArea(), tail);
    appendLispKeyReal("CU", totals.GetDeliveredRatio(), tail);
    returnLispList(head, tail);
    return kLispDone;
}

int lispFindRoom() {
    return findEntityAtPoint(kFindRoom);
}
