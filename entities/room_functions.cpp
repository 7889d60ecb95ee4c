#include "entities/room_functions.h"

#include <vector>

#include "database/tables/tblRoomL.h"
#include "entities/CRoomJig.h"
#include "entities/RoomLumenTotals.h"
#include "entities/elecRoom.h"
#include "entities/find_entity.h"
#include "host/application.h"
#include "host/command_wrapper.h"
#include "host/geometry_utils.h"
#include "host/lisp_args.h"
#include "host/modelspace.h"
#include "platform/geom/linear.h"
#include "platform/host/cmdline.h"
#include "platform/host/editor.h"
#include "platform/host/selection.h"

namespace {

// The worker's argument list, released on every path.
class Arguments {
  public:
    Arguments() : head_(acedGetArgs()), cursor(head_) {}
    ~Arguments() { acutRelRb(head_); }
    Arguments(const Arguments&) = delete;
    Arguments& operator=(const Arguments&) = delete;

  private:
    resbuf* head_;

  public:
    resbuf* cursor;
};

// Opens the room named by the next argument. On failure status is the worker's status: 2 for a
// missing or wrong argument, 0 after the locked-layer message (when one is given), 3 for any
// other opening failure.
bool openRoomArgument(Arguments& args, AcDbObjectPointer<elecRoom>& room, AcDb::OpenMode mode,
                      const char* lockedMessage, int& status) {
    AcDbObjectId id;
    if (!getLispObjectId(args.cursor, id)) {
        status = kLispWrongArgumentType;
        return false;
    }
    Acad::ErrorStatus es = room.open(id, mode);
    if (es == Acad::eOk)
        return true;
    if (es == Acad::eOnLockedLayer && lockedMessage != nullptr) {
        acutPrintf("%s", lockedMessage);
        status = kLispDone;
    } else {
        status = kLispBadData;
    }
    return false;
}

// The text style, its height and the three layers of rooms, by their keys.
struct RoomStyles {
    AcDbObjectId textStyle;
    double textHeight = 0.0;
    AcDbObjectId outlineLayer;
    AcDbObjectId labelLayer;
    AcDbObjectId leaderLayer;
};

// Prints the message of the first key that cannot be resolved.
bool resolveRoomStyles(RoomStyles& styles) {
    CApplicationElec* application = getApplication();
    if (application == nullptr)
        return false;
    if (!application->GetTextStyleId("ROOM LABELS", styles.textStyle, styles.textHeight)) {
        acutPrintf("%s", "\nCould not find ROOM LABELS text style.");
        return false;
    }
    if (!application->GetLayerId("ROOM OUTLINES", styles.outlineLayer, false, 0)) {
        acutPrintf("%s", "\nCould not find ROOM OUTLINES layer definition.");
        return false;
    }
    if (!application->GetLayerId("ROOM LABELS", styles.labelLayer, false, 0)) {
        acutPrintf("%s", "\nCould not find ROOM LABELS layer definition.");
        return false;
    }
    if (!application->GetLayerId("ROOM LEADER", styles.leaderLayer, false, 0)) {
        acutPrintf("%s", "\nCould not find ROOM LEADER layer definition.");
        return false;
    }
    return true;
}

void applyRoomStyles(elecRoom* room, const RoomStyles& styles, const CString& blockName,
                     double arrowSize) {
    room->setLayer(styles.outlineLayer, true);
    room->setTextStyleId(styles.textStyle);
    room->setLabelLayerId(styles.labelLayer);
    room->setTextHeight(styles.textHeight);
    room->setLeaderLayerId(styles.leaderLayer);
    room->setLeaderBlock(blockName, arrowSize);
}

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
    void giveAsResult() {
        push(acutNewRb(RTLE));
        acedRetList(head_);
    }

  private:
    void push(resbuf* item) {
        tail_->rbnext = item;
        while (tail_->rbnext) tail_ = tail_->rbnext;
    }
    resbuf* head_;
    resbuf* tail_;
};

// The selection's entity ids in selection order; the set is freed.
std::vector<AcDbObjectId> takeSelection(ads_name set) {
    std::vector<AcDbObjectId> ids;
    long length = 0;
    acedSSLength(set, &length);
    for (long i = 0; i < length; ++i) {
        ads_name name;
        AcDbObjectId id;
        if (acedSSName(set, i, name) == RTNORM && acdbGetObjectId(id, name) == Acad::eOk)
            ids.push_back(id);
    }
    acedSSFree(set);
    return ids;
}

// Chooses the room to edit among the selected rooms: the only one (which also becomes the
// result), or the first that contains a point the user gives. False when there is none.
bool chooseRoom(const std::vector<AcDbObjectId>& rooms, AcDbObjectId& chosen) {
    if (rooms.empty())
        return false;
    if (rooms.size() == 1) {
        chosen = rooms.front();
        returnLispEntity(chosen);
        return true;
    }
    ads_point inside;
    if (acedGetPoint(nullptr, "\nMore than one room selected.\nSpecify point inside room desired:",
                     inside) != RTNORM)
        return false;
    AcGePoint3d point;
    adsToPoint(inside, point);
    ucsToWcs(point);
    for (const AcDbObjectId& id : rooms) {
        AcDbObjectPointer<elecRoom> room(id, AcDb::kForRead);
        if (room && room->containsPoint(AcGePoint2d(point.x, point.y))) {
            chosen = id;
            return true;
        }
    }
    return false;
}

resbuf* roomFilter() {
    return acutBuildList(RTDXF0, "QV_ELECROOM", 0);
}

AcGePoint2d worldPlan(const ads_point point) {
    AcGePoint3d p;
    adsToPoint(point, p);
    ucsToWcs(p);
    return AcGePoint2d(p.x, p.y);
}

}  // namespace

int lispDrawRoom() {
    acedRetNil();
    Arguments args;
    int index = 0;
    if (!getLispInt(args.cursor, index)) {
        acutPrintf("%s", "\nArgument was not an integer.");
        return kLispWrongArgumentType;
    }
    CString blockName;
    double arrowSize = 0.0;
    if (!getLispString(args.cursor, blockName) || !getLispReal(args.cursor, arrowSize))
        return kLispWrongArgumentType;
    RoomStyles styles;
    if (!resolveRoomStyles(styles))
        return kLispDone;
    CRoomJig jig(index);
    applyRoomStyles(jig.room(), styles, blockName, arrowSize);
    if (jig.run(args.cursor))
        acedRetT();
    return kLispDone;
}

int lispRedrawRoom() {
    acedRetNil();
    Arguments args;
    int index = 0;
    CString blockName;
    double arrowSize = 0.0;
    if (!getLispInt(args.cursor, index) || !getLispString(args.cursor, blockName) ||
        !getLispReal(args.cursor, arrowSize))
        return kLispWrongArgumentType;
    RoomStyles styles;
    if (!resolveRoomStyles(styles))
        return kLispDone;
    AcGePoint2d location;
    if (!getLispPoint2d(args.cursor, location))
        return kLispWrongArgumentType;
    AcDbObjectPointer<elecRoom> room;
    elecRoom* made = new elecRoom();
    room.acquire(made);
    room->setIndex(index);
    applyRoomStyles(room.object(), styles, blockName, arrowSize);
    room->setLabelLocation(location);
    room->updateLabelText(args.cursor);
    if (appendToModelSpace(room.object()) == 1)
        returnLispEntity(room->objectId());
    return kLispDone;  // the guard closes the appended room, or deletes the one not appended
}

int lispUpdateRoomAttributes() {
    acedRetNil();
    Arguments args;
    AcDbObjectPointer<elecRoom> room;
    int status = kLispDone;
    if (!openRoomArgument(args, room, AcDb::kForWrite, "\nCannot update room. Layer is locked.",
                          status))
        return status;
    CString blockName;
    double arrowSize = 0.0;
    if (!getLispString(args.cursor, blockName) || !getLispReal(args.cursor, arrowSize))
        return kLispWrongArgumentType;
    RoomStyles styles;
    if (!resolveRoomStyles(styles))
        return kLispDone;
    applyRoomStyles(room.object(), styles, blockName, arrowSize);
    acedRetT();
    return kLispDone;
}

int lispUpdateRoomLabel() {
    acedRetNil();
    Arguments args;
    AcDbObjectPointer<elecRoom> room;
    int status = kLispDone;
    if (!openRoomArgument(args, room, AcDb::kForWrite, "\nCannot update room. Layer is locked.",
                          status))
        return status;
    room->updateLabelText(args.cursor);
    acedRetT();
    return kLispDone;
}

int lispInsertRoomPoint() {
    acedRetNil();
    ads_point first, second;
    if (acedGetPoint(nullptr, "\nFirst fence point crossing wall:", first) != RTNORM)
        return kLispDone;
    if (acedGetPoint(first, "\nSecond fence point:", second) != RTNORM)
        return kLispDone;
    resbuf* fence = acutBuildList(RT3DPOINT, first, RT3DPOINT, second, 0);
    resbuf* filter = roomFilter();
    ads_name set;
    int found = acedSSGet("F", fence, nullptr, filter, set);
    acutRelRb(fence);
    acutRelRb(filter);
    if (found != RTNORM)
        return kLispDone;
    AcDbObjectId chosen;
    if (!chooseRoom(takeSelection(set), chosen))
        return kLispDone;

    AcDbObjectPointer<elecRoom> room(chosen, AcDb::kForWrite);
    if (!room)
        return kLispDone;
    AcGeLineSeg2d wall(worldPlan(first), worldPlan(second));
    AcGePoint2dArray& outline = room->outlineForWrite();
    int n = outline.length();
    if (n == 0)
        return kLispDone;
    for (int i = 0; i < n; ++i) {
        // Edges i to i+1, then the closing edge between vertex 0 and the last vertex.
        bool closing = i == n - 1;
        AcGeLineSeg2d edge = closing ? AcGeLineSeg2d(outline[0], outline[n - 1])
                                     : AcGeLineSeg2d(outline[i], outline[i + 1]);
        AcGePoint2d crossing;
        if (!wall.intersectWith(edge, crossing))
            continue;
        if (closing)
            outline.append(crossing);
        else
            outline.insertAt(i + 1, crossing);
        break;
    }
    return kLispDone;
}

int lispRemoveRoomPoint() {
    acedRetNil();
    ads_point first, second;
    if (acedGetPoint(nullptr, "\nFirst crossing point around room vertex to remove:", first) !=
        RTNORM)
        return kLispDone;
    if (acedGetCorner(first, "\nSecond crossing point:", second) != RTNORM)
        return kLispDone;
    resbuf* filter = roomFilter();
    ads_name set;
    int found = acedSSGet("C", first, second, filter, set);
    acutRelRb(filter);
    if (found != RTNORM)
        return kLispDone;
    AcDbObjectId chosen;
    if (!chooseRoom(takeSelection(set), chosen))
        return kLispDone;

    AcDbObjectPointer<elecRoom> room(chosen, AcDb::kForWrite);
    if (!room)
        return kLispDone;
    AcGePoint2d a = worldPlan(first), b = worldPlan(second);
    double left = std::min(a.x, b.x), right = std::max(a.x, b.x);
    double bottom = std::min(a.y, b.y), top = std::max(a.y, b.y);
    AcGePoint2dArray& outline = room->outlineForWrite();
    for (int i = 0; i < outline.length(); ++i) {
        const AcGePoint2d& v = outline[i];
        if (v.x >= left && v.x <= right && v.y >= bottom && v.y <= top) {
            outline.removeAt(i);
            break;
        }
    }
    return kLispDone;
}

int lispRoomUpdateDevicesInRoom() {
    acedRetNil();
    Arguments args;
    AcDbObjectPointer<elecRoom> room;
    int status = kLispDone;
    if (!openRoomArgument(args, room, AcDb::kForRead, "\nCannot update room. Layer is locked.",
                          status))
        return status;
    room->assignDevicesInside();
    acedRetT();
    return kLispDone;
}

int lispRoomToggleLeader() {
    acedRetNil();
    Arguments args;
    AcDbObjectPointer<elecRoom> room;
    int status = kLispDone;
    if (!openRoomArgument(args, room, AcDb::kForWrite,
                          "\nCannot toggle room leader. Layer is locked.", status))
        return status;
    room->toggleLeader();
    acedRetT();
    return kLispDone;
}

int lispRoomSetLeaderLocation() {
    acedRetNil();
    Arguments args;
    AcDbObjectId id;
    if (!getLispObjectId(args.cursor, id))
        return kLispWrongArgumentType;
    AcDbObjectPointer<elecRoom> room(id, AcDb::kForWrite);
    bool visible = false;
    if (!getLispBool(args.cursor, visible))
        return kLispWrongArgumentType;
    if (!room) {
        if (room.openStatus() != Acad::eOnLockedLayer)
            return kLispBadData;
        acutPrintf("%s", "\nCannot set room leader location. Layer is locked.");
        return kLispDone;
    }
    room->setLeaderVisible(visible);
    if (!visible) {
        acedRetT();
        return kLispDone;
    }
    AcGePoint3d end, middle;
    if (!getLispPoint(args.cursor, end) || !getLispPoint(args.cursor, middle))
        return kLispWrongArgumentType;
    room->setLeaderFromPoints(end, middle);
    acedRetT();
    return kLispDone;
}

int lispRoomSetPoints() {
    acedRetNil();
    Arguments args;
    AcDbObjectId id;
    if (!getLispObjectId(args.cursor, id))
        return kLispWrongArgumentType;
    AcDbObjectPointer<elecRoom> room(id, AcDb::kForWrite);
    if (!room)
        return kLispDone;
    // Every point is read before the outline is replaced: a bad item leaves the room as it was.
    AcGePoint2dArray points;
    skipLispArg(args.cursor);  // the list's opening
    while (args.cursor != nullptr) {
        AcGePoint2d point;
        if (!getLispPoint2d(args.cursor, point))
            return kLispWrongArgumentType;
        points.append(point);
        getLispListEnd(args.cursor);
    }
    AcGePoint2dArray& outline = room->outlineForWrite();
    outline.removeAll();
    outline.append(points);
    return kLispDone;
}

int lispRoomGetPoints() {
    acedRetNil();
    Arguments args;
    AcDbObjectId id;
    if (!getLispObjectId(args.cursor, id))
        return kLispWrongArgumentType;
    AcDbObjectPointer<elecRoom> room(id, AcDb::kForRead);
    if (!room)
        return kLispDone;
    PointList list;
    const AcGePoint2dArray& outline = room->outline();
    for (int i = 0; i < outline.length(); ++i) list.add(outline[i].x, outline[i].y);
    list.giveAsResult();
    return kLispDone;
}

int lispRoomGetLeaderPoints() {
    acedRetNil();
    Arguments args;
    AcDbObjectId id;
    if (!getLispObjectId(args.cursor, id))
        return kLispWrongArgumentType;
    AcDbObjectPointer<elecRoom> room(id, AcDb::kForRead);
    if (!room)
        return kLispDone;
    PointList list;
    AcGePoint2d corner = room->labelCorner();
    list.add(corner.x, corner.y);
    if (room->isLeaderVisible()) {
        AcGePoint3d start, middle, end;
        room->getLeaderPoints(start, middle, end);
        list.add(end.x, end.y);
        list.add(middle.x, middle.y);
    } else {
        list.addNil();
        list.addNil();
    }
    list.giveAsResult();
    return kLispDone;
}

int lispRoomGetArea() {
    acedRetNil();
    Arguments args;
    AcDbObjectId id;
    if (!getLispObjectId(args.cursor, id))
        return kLispWrongArgumentType;
    AcDbObjectPointer<elecRoom> room(id, AcDb::kForRead);
    if (!room)
        return kLispDone;
    double area = 0.0;
    if (room->getArea(area) == Acad::eOk)
        acedRetReal(area);
    return kLispDone;
}

int lispGetRoomInfo() {
    acedRetNil();
    Arguments args;
    int index = 0;
    if (!getLispInt(args.cursor, index))
        return kLispWrongArgumentType;
    CApplicationElec* application = getApplication();
    tblRoomL* row = application ? application->GetTblRoomL() : nullptr;
    RoomLumenTotals totals;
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
