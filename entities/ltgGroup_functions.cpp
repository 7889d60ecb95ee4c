/*
 * Handles the LISP calls that draw, restore, find, reshape and update ltgGroup entities. Arguments
 * are read in a fixed order through a cursor that moves along the list, so the order of the reads
 * is part of each call's interface. The drawing and point-editing workers set nil first, so an
 * early return leaves nil as the answer. The point edits select ids, settle on one group, open it
 * for write, change its outline and save only if the outline changed. The label, attribute, room
 * and leader updates pass a small lambda to a shared helper.
 */
#include "entities/ltgGroup_functions.h"

#include <vector>

#include "database/tables/tblLtgGroup.h"
#include "entities/CLtgGroupJig.h"
#include "entities/find_entity.h"
#include "entities/ltgGroup.h"
#include "entities/outline_functions.h"
#include "host/application.h"
#include "host/command_wrapper.h"
#include "host/lisp_args.h"
#include "host/modelspace.h"
#include "platform/geom/linear.h"
#include "platform/host/cmdline.h"
#include "platform/host/dbdatabase.h"
#include "platform/host/dbsymtb.h"
#include "platform/host/docman.h"

namespace {

// Each pair is the key looked up, then the name printed when the lookup fails.
const OutlineStyleKeys kLtgGroupStyleKeys = {
    // The keys are singular, the messages name them in the plural.
    .textStyle = {"LIGHTING GROUP LABEL", "LIGHTING GROUP LABELS"},
    .outlineLayer = {"LIGHTING GROUP OUTLINE", "LIGHTING GROUP OUTLINES"},
    .labelLayer = {"LIGHTING GROUP LABEL", "LIGHTING GROUP LABELS"},
    .leaderLayer = {"LIGHTING GROUP LEADER", "LIGHTING GROUP LEADER"},
};

// Whether the row describes an open group: a length stored and no area.
bool rowIsOpenGroup(int index) {
    // FindByIx comes before the two reads because they take no index and depend on the row it
    // found. A length of 12.5 with no area gives true; a missing application, row or length gives
    // false, so the caller treats the group as closed.
    CApplicationElec* application = getApplication();
    tblLtgGroup* row = application ? application->GetTblLtgGroup() : nullptr;
    double area = 0.0, length = 0.0;
    return row != nullptr && row->FindByIx(index) && row->GetDLength(length) &&
           !row->GetDArea(area);
}

bool modelSpaceHasGroup(int index) {
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    AcDbBlockTableRecord* model = nullptr;
    // False also covers a model space that could not be opened, and the redraw then goes ahead as
    // if the group were absent.
    if (db == nullptr || acdbOpenObject(model, db->modelSpaceId(), AcDb::kForRead) != Acad::eOk)
        return false;
    bool found = false;
    AcDbBlockTableRecordIterator* it = nullptr;
    if (model->newIterator(it) == Acad::eOk) {
        for (; !found && !it->done(); it->step()) {
            AcDbObjectId id;
            if (it->getEntityId(id) != Acad::eOk)
                continue;
            // Opening as ltgGroup fails for entities of other classes, which leaves the pointer
            // empty and the search moving on. The pointer closes the entity at the end of each
            // pass.
            AcDbObjectPointer<ltgGroup> group(id, AcDb::kForRead);
            found = group && group->getIndex() == index;
        }
        // The iterator belongs to the caller, and the record opened above stays open until it is
        // closed explicitly, so both are released whether or not a match was found.
        delete it;
    }
    model->close();
    return found;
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
    if (!getLispBool(args.cursor, closed) ||
        !getLeaderBlockArguments(args.cursor, blockName, arrowSize))
        return kLispWrongArgumentType;
    OutlineStyles styles;
    // A missing style or layer has already been reported on the command line, so the call ends
    // normally with nil rather than with an argument error.
    if (!resolveOutlineStyles(kLtgGroupStyleKeys, styles))
        return kLispDone;
    CLtgGroupJig jig(index);
    // Styles and the closed flag are set on the jig's own group before run, so they are in place
    // while the user is picking points. run takes whatever arguments remain at the cursor.
    applyOutlineStyles(*jig.group(), styles, blockName, arrowSize);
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
    // This keeps a repeated redraw from adding a second group with the same index. It comes before
    // the remaining arguments are read, so those go unchecked when the group exists. The result is
    // nil here and after a successful redraw alike.
    if (modelSpaceHasGroup(index))
        return kLispDone;
    CString blockName;
    double arrowSize = 0.0;
    if (!getLeaderBlockArguments(args.cursor, blockName, arrowSize))
        return kLispWrongArgumentType;
    OutlineStyles styles;
    if (!resolveOutlineStyles(kLtgGroupStyleKeys, styles))
        return kLispDone;
    // loadFromDatabase takes no argument, so the index must be set before it is called.
    auto* group = new ltgGroup();
    group->setIndex(index);
    // The group keeps the shape its row was saved with: open when it has a length and no area.
    group->setClosed(!rowIsOpenGroup(index));
    group->loadFromDatabase();
    applyOutlineStyles(*group, styles, blockName, arrowSize);
    group->placeLeaderDefault();
    // The group is closed by this call and must not be used through the pointer afterwards.
    appendToModelSpaceAndClose(group);
    return kLispDone;
}

int lispFindLtgGroup() {
    return findEntityAtPoint(kFindLtgGroup);
}

int lispInsertLtgGroupPoint() {
    acedRetNil();
    const OutlinePick pick = {
        "QV_LTGGROUP",
        "\nMore than one lighting group selected.\nSpecify point inside lighting group desired:",
        false};
    ads_point first, second;
    std::vector<AcDbObjectId> groups;
    AcDbObjectId chosen;
    // The second step runs only if the fence selected something, and chosen is used only when both
    // succeed. Cancelling either leaves the drawing unchanged.
    if (!selectByFence(pick, "\nFirst fence point crossing lighting group boundary:", first, second,
                       groups) ||
        !chooseOutlineEntity<ltgGroup>(groups, pick, chosen))
        return kLispDone;
    AcDbObjectPointer<ltgGroup> group(chosen, AcDb::kForWrite);
    // The picked points are in the user's coordinate system and the outline is in world
    // coordinates, hence worldPlan. isClosed decides whether the edge from the last vertex back to
    // the first can be crossed.
    if (group &&
        insertCrossingPoint(group->outlineForWrite(),
                            AcGeLineSeg2d(worldPlan(first), worldPlan(second)), group->isClosed()))
        group->saveAfterEdit();  // as a removal is: the next document open reloads this outline
    return kLispDone;
}

int lispRemoveLtgGroupPoint() {
    acedRetNil();
    const OutlinePick pick = {
        "QV_LTGGROUP",
        "\nMore than one ltgGroup selected.\nSpecify point inside ltgGroup desired:", false};
    ads_point first, second;
    std::vector<AcDbObjectId> groups;
    AcDbObjectId chosen;
    if (!selectByCrossing(pick, "\nFirst crossing point around lighting group vertex to remove:",
                          first, second, groups) ||
        !chooseOutlineEntity<ltgGroup>(groups, pick, chosen))
        return kLispDone;
    AcDbObjectPointer<ltgGroup> group(chosen, AcDb::kForWrite);
    // One vertex at most goes per call, even if the box holds several; with none inside, nothing
    // is saved.
    if (group && removeVertexInBox(group->outlineForWrite(), worldPlan(first), worldPlan(second)))
        group->saveAfterEdit();
    return kLispDone;
}

int lispUpdateLtgGroupLabel() {
    auto update = [](ltgGroup& group, resbuf*& cursor) { group.updateLabelText(cursor); };
    // A group that cannot be opened gives kLispBadData here, where the other updates use the
    // default OpenFailure.
    return editEntityArgumentThenT<ltgGroup>(AcDb::kForWrite, OpenFailure{kLispBadData}, update);
}

int lispUpdateLtgGroupAttributes() {
    auto update = [](ltgGroup& group, resbuf*& cursor) {
        // The outcome is returned to the helper because this update can fail on its own arguments
        // or styles, unlike the void lambdas used with editEntityArgumentThenT.
        return updateOutlineAttributes(group, cursor, kLtgGroupStyleKeys);
    };
    return editEntityArgument<ltgGroup>(AcDb::kForWrite, OpenFailure{}, update);
}

int lispUpdateLtgGroupRoom() {
    // The cursor is left unnamed because nothing is read after the entity argument.
    auto update = [](ltgGroup& group, resbuf*&) { group.updateRoomAssignment(); };
    return editEntityArgumentThenT<ltgGroup>(AcDb::kForWrite, OpenFailure{}, update);
}

int lispLtgGroupToggleLeader() {
    auto toggle = [](ltgGroup& group, resbuf*&) { group.toggleLeader(); };
    return editEntityArgumentThenT<ltgGroup>(AcDb::kForWrite, OpenFailure{}, toggle);
}
