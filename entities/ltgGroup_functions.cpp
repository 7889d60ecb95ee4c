#include "entities/ltgGroup_functions.h"

#include <algorithm>
#include <vector>

#include "database/tables/tblLtgGroup.h"
#include "entities/CLtgGroupJig.h"
#include "entities/find_entity.h"
#include "entities/ltgGroup.h"
#include "entities/worker_arguments.h"
#include "host/application.h"
#include "host/command_wrapper.h"
#include "host/geometry_utils.h"
#include "host/lisp_args.h"
#include "host/modelspace.h"
#include "platform/geom/linear.h"
#include "platform/host/cmdline.h"
#include "platform/host/dbdatabase.h"
#include "platform/host/dbsymtb.h"
#include "platform/host/docman.h"
#include "platform/host/editor.h"
#include "platform/host/selection.h"

namespace {

// Opens the group named by the next argument for write. A missing argument or one that is no
// entity name gives status 2; a group that does not open gives false with status 0.
bool openGroupArgument(WorkerArguments& args, AcDbObjectPointer<ltgGroup>& group, int& status) {
    AcDbObjectId id;
    if (!getLispObjectId(args.cursor, id)) {
        status = kLispWrongArgumentType;
        return false;
    }
    status = kLispDone;
    return group.open(id, AcDb::kForWrite) == Acad::eOk;
}

// The text style, its height and the three layers of lighting groups, by their keys.
struct LtgGroupStyles {
    AcDbObjectId textStyle;
    double textHeight = 0.0;
    AcDbObjectId outlineLayer;
    AcDbObjectId labelLayer;
    AcDbObjectId leaderLayer;
};

// Prints the message of the first key that cannot be resolved. The keys are singular, the
// messages name them in the plural.
bool resolveLtgGroupKeys(LtgGroupStyles& styles) {
    CApplicationElec* application = getApplication();
    if (application == nullptr)
        return false;
    if (!application->GetTextStyleId("LIGHTING GROUP LABEL", styles.textStyle, styles.textHeight)) {
        acutPrintf("%s", "\nCould not find LIGHTING GROUP LABELS text style.");
        return false;
    }
    if (!application->GetLayerId("LIGHTING GROUP OUTLINE", styles.outlineLayer, false, 0)) {
        acutPrintf("%s", "\nCould not find LIGHTING GROUP OUTLINES layer definition.");
        return false;
    }
    if (!application->GetLayerId("LIGHTING GROUP LABEL", styles.labelLayer, false, 0)) {
        acutPrintf("%s", "\nCould not find LIGHTING GROUP LABELS layer definition.");
        return false;
    }
    if (!application->GetLayerId("LIGHTING GROUP LEADER", styles.leaderLayer, false, 0)) {
        acutPrintf("%s", "\nCould not find LIGHTING GROUP LEADER layer definition.");
        return false;
    }
    return true;
}

void applyLtgGroupStyles(ltgGroup* group, const LtgGroupStyles& styles, const CString& blockName,
                         double arrowSize) {
    group->setLayer(styles.outlineLayer, true);
    group->setTextStyleId(styles.textStyle);
    group->setLabelLayerId(styles.labelLayer);
    group->setTextHeight(styles.textHeight);
    group->setLeaderLayerId(styles.leaderLayer);
    group->setLeaderBlock(blockName, arrowSize);
}

// Whether the row describes an open group: a length stored and no area.
bool rowIsOpenGroup(int index) {
    CApplicationElec* application = getApplication();
    tblLtgGroup* row = application ? application->GetTblLtgGroup() : nullptr;
    double area = 0.0, length = 0.0;
    return row != nullptr && row->FindByIx(index) && row->GetDLength(length) &&
           !row->GetDArea(area);
}

bool modelSpaceHasGroup(int index) {
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    AcDbBlockTableRecord* model = nullptr;
    if (db == nullptr || acdbOpenObject(model, db->modelSpaceId(), AcDb::kForRead) != Acad::eOk)
        return false;
    bool found = false;
    AcDbBlockTableRecordIterator* it = nullptr;
    if (model->newIterator(it) == Acad::eOk) {
        for (; !found && !it->done(); it->step()) {
            AcDbObjectId id;
            if (it->getEntityId(id) != Acad::eOk)
                continue;
            AcDbObjectPointer<ltgGroup> group(id, AcDb::kForRead);
            found = group && group->getIndex() == index;
        }
        delete it;
    }
    model->close();
    return found;
}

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

AcGePoint2d worldPlan(const ads_point point) {
    AcGePoint3d p;
    adsToPoint(point, p);
    ucsToWcs(p);
    return AcGePoint2d(p.x, p.y);
}

// The group to edit among the selected ones: the only one, or the first that contains a point
// the user gives. False when there is none.
bool chooseGroup(const std::vector<AcDbObjectId>& groups, const char* prompt,
                 AcDbObjectId& chosen) {
    if (groups.empty())
        return false;
    if (groups.size() == 1) {
        chosen = groups.front();
        return true;
    }
    ads_point inside;
    if (acedGetPoint(nullptr, prompt, inside) != RTNORM)
        return false;
    AcGePoint2d point = worldPlan(inside);
    for (const AcDbObjectId& id : groups) {
        AcDbObjectPointer<ltgGroup> group(id, AcDb::kForRead);
        if (group && group->containsPoint(point)) {
            chosen = id;
            return true;
        }
    }
    return false;
}

resbuf* groupFilter() {
    return acutBuildList(RTDXF0, "QV_LTGGROUP", 0);
}


}  // namespace

int lispDrawLtgGroup() {
    acedRetNil();
    WorkerArguments args;
    int index = 0;
    if (!getLispInt(args.cursor, index)) {
        acutPrintf("%s", "\nArgument was not an integer.");
        return kLispWrongArgumentType;
    }
    bool closed = false;
    CString blockName;
    double arrowSize = 0.0;
    if (!getLispBool(args.cursor, closed) || !getLispString(args.cursor, blockName) ||
        !getLispReal(args.cursor, arrowSize))
        return kLispWrongArgumentType;
    LtgGroupStyles styles;
    if (!resolveLtgGroupKeys(styles))
        return kLispDone;
    CLtgGroupJig jig(index);
    applyLtgGroupStyles(jig.group(), styles, blockName, arrowSize);
    jig.group()->setClosed(closed);
    if (jig.run(args.cursor))
        acedRetT();
    return kLispDone;
}

int lispRedrawLtgGroup() {
    acedRetNil();
    WorkerArguments args;
    int index = 0;
    if (!getLispInt(args.cursor, index))
        return kLispWrongArgumentType;
    if (modelSpaceHasGroup(index))
        return kLispDone;
    CString blockName;
    double arrowSize = 0.0;
    if (!getLispString(args.cursor, blockName) || !getLispReal(args.cursor, arrowSize))
        return kLispWrongArgumentType;
    LtgGroupStyles styles;
    if (!resolveLtgGroupKeys(styles))
        return kLispDone;
    auto* group = new ltgGroup();
    group->setIndex(index);
    // The group keeps the shape its row was saved with: open when it has a length and no area.
    group->setClosed(!rowIsOpenGroup(index));
    group->loadFromDatabase();
    applyLtgGroupStyles(group, styles, blockName, arrowSize);
    group->placeLeaderDefault();
    appendToModelSpaceAndClose(group);
    return kLispDone;
}

int lispFindLtgGroup() {
    return findEntityAtPoint(kFindLtgGroup);
}

int lispInsertLtgGroupPoint() {
    acedRetNil();
    ads_point first, second;
    if (acedGetPoint(nullptr, "\nFirst fence point crossing lighting group boundary:", first) !=
        RTNORM)
        return kLispDone;
    if (acedGetPoint(first, "\nSecond fence point:", second) != RTNORM)
        return kLispDone;
    resbuf* fence = acutBuildList(RT3DPOINT, first, RT3DPOINT, second, 0);
    resbuf* filter = groupFilter();
    ads_name set;
    int found = acedSSGet("F", fence, nullptr, filter, set);
    acutRelRb(fence);
    acutRelRb(filter);
    if (found != RTNORM)
        return kLispDone;
    AcDbObjectId chosen;
    if (!chooseGroup(takeSelection(set),
                     "\nMore than one lighting group selected.\nSpecify point inside lighting "
                     "group desired:",
                     chosen))
        return kLispDone;

    AcDbObjectPointer<ltgGroup> group(chosen, AcDb::kForWrite);
    if (!group)
        return kLispDone;
    AcGeLineSeg2d fenceLine(worldPlan(first), worldPlan(second));
    AcGePoint2dArray& outline = group->outlineForWrite();
    int n = outline.length();
    if (n == 0)
        return kLispDone;
    // Edges i to i+1, then the closing edge between vertex 0 and the last vertex, which only a
    // closed group has.
    int edges = group->isClosed() ? n : n - 1;
    for (int i = 0; i < edges; ++i) {
        bool closing = i == n - 1;
        AcGeLineSeg2d edge = closing ? AcGeLineSeg2d(outline[0], outline[n - 1])
                                     : AcGeLineSeg2d(outline[i], outline[i + 1]);
        AcGePoint2d crossing;
        if (!fenceLine.intersectWith(edge, crossing))
            continue;
        if (closing)
            outline.append(crossing);
        else
            outline.insertAt(i + 1, crossing);
        // Saved as a removal is: the next document open reloads this outline.
        group->saveAfterEdit();
        break;
    }
    return kLispDone;
}

int lispRemoveLtgGroupPoint() {
    acedRetNil();
    ads_point first, second;
    if (acedGetPoint(nullptr, "\nFirst crossing point around lighting group vertex to remove:",
                     first) != RTNORM)
        return kLispDone;
    if (acedGetCorner(first, "\nSecond crossing point:", second) != RTNORM)
        return kLispDone;
    resbuf* filter = groupFilter();
    ads_name set;
    int found = acedSSGet("C", first, second, filter, set);
    acutRelRb(filter);
    if (found != RTNORM)
        return kLispDone;
    AcDbObjectId chosen;
    if (!chooseGroup(
            takeSelection(set),
            "\nMore than one ltgGroup selected.\nSpecify point inside ltgGroup desired:", chosen))
        return kLispDone;

    AcDbObjectPointer<ltgGroup> group(chosen, AcDb::kForWrite);
    if (!group)
        return kLispDone;
    AcGePoint2d a = worldPlan(first), b = worldPlan(second);
    double left = std::min(a.x, b.x), right = std::max(a.x, b.x);
    double bottom = std::min(a.y, b.y), top = std::max(a.y, b.y);
    AcGePoint2dArray& outline = group->outlineForWrite();
    for (int i = 0; i < outline.length(); ++i) {
        const AcGePoint2d& v = outline[i];
        if (v.x >= left && v.x <= right && v.y >= bottom && v.y <= top) {
            outline.removeAt(i);
            group->saveAfterEdit();
            break;
        }
    }
    return kLispDone;
}

int lispUpdateLtgGroupLabel() {
    acedRetNil();
    WorkerArguments args;
    AcDbObjectId id;
    if (!getLispObjectId(args.cursor, id))
        return kLispWrongArgumentType;
    AcDbObjectPointer<ltgGroup> group(id, AcDb::kForWrite);
    if (!group)
        return kLispBadData;
    group->updateLabelText(args.cursor);
    acedRetT();
    return kLispDone;
}

int lispUpdateLtgGroupAttributes() {
    acedRetNil();
    WorkerArguments args;
    AcDbObjectPointer<ltgGroup> group;
    int status = kLispDone;
    if (!openGroupArgument(args, group, status))
        return status;
    CString blockName;
    double arrowSize = 0.0;
    if (!getLispString(args.cursor, blockName) || !getLispReal(args.cursor, arrowSize))
        return kLispWrongArgumentType;
    LtgGroupStyles styles;
    if (!resolveLtgGroupKeys(styles))
        return kLispDone;
    applyLtgGroupStyles(group.object(), styles, blockName, arrowSize);
    acedRetT();
    return kLispDone;
}

int lispUpdateLtgGroupRoom() {
    acedRetNil();
    WorkerArguments args;
    AcDbObjectPointer<ltgGroup> group;
    int status = kLispDone;
    if (!openGroupArgument(args, group, status))
        return status;
    group->updateRoomAssignment();
    acedRetT();
    return kLispDone;
}

int lispLtgGroupToggleLeader() {
    acedRetNil();
    WorkerArguments args;
    AcDbObjectPointer<ltgGroup> group;
    int status = kLispDone;
    if (!openGroupArgument(args, group, status))
        return status;
    group->toggleLeader();
    acedRetT();
    return kLispDone;
}
