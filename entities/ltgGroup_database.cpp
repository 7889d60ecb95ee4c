// The lighting group and the project database: its label from the group's row, the room it
// lies in, and its outline, area, length, label and leader kept in tblLtgGroup and
// tblLtgGroupBoundary.
#include <map>
#include <memory>
#include <vector>

#include "database/ProjectDatabase.h"
#include "database/project.h"
#include "database/tables/tblLtgGroup.h"
#include "entities/elecRoom.h"
#include "entities/ltgGroup.h"
#include "entities/model_space_index.h"
#include "host/application.h"
#include "host/db_errors.h"
#include "host/formatting.h"
#include "host/geometry_utils.h"
#include "host/lisp_args.h"
#include "platform/host/dbdatabase.h"
#include "platform/host/dbsymtb.h"
#include "platform/host/docman.h"

namespace {

AcGePoint3d at0(const AcGePoint2d& p) {
    return AcGePoint3d(p.x, p.y, 0.0);
}

// The ids of a drawing's model-space entities (the working database's by default), in order;
// empty when model space cannot be opened.
std::vector<AcDbObjectId> modelSpaceIds(AcDbDatabase* db = nullptr) {
    std::vector<AcDbObjectId> ids;
    if (db == nullptr)
        db = acdbHostApplicationServices()->workingDatabase();
    if (db == nullptr)
        return ids;
    // The ids are gathered and model space is closed before the caller opens an entity, so model
    // space is not held open while entities are changed.
    AcDbBlockTableRecord* model = nullptr;
    if (acdbOpenObject(model, db->modelSpaceId(), AcDb::kForRead) != Acad::eOk)
        return ids;
    AcDbBlockTableRecordIterator* it = nullptr;
    if (model->newIterator(it) == Acad::eOk) {
        for (; !it->done(); it->step()) {
            AcDbObjectId id;
            if (it->getEntityId(id) == Acad::eOk)
                ids.push_back(id);
        }
        delete it;
    }
    model->close();
    return ids;
}

// For each group index, the lighting group of model space that holds its rows: the one made
// first (the lowest handle).
std::map<int, AcDbObjectId> rowHolders(const std::vector<AcDbObjectId>& ids) {
    std::map<int, AcDbObjectId> holders;
    for (const AcDbObjectId& id : ids) {
        // Entities of other classes fail this typed open and drop out here.
        AcDbObjectPointer<ltgGroup> group(id, AcDb::kForRead);
        if (!group)
            continue;
        const int index = group->getIndex();
        if (index == -1)
            continue;
        // If handles 2A and 1F both carry index 7 and 2A comes first, 2A is stored, the second
        // emplace adds nothing, and 1F replaces it as the lower handle. The result therefore does
        // not depend on the order of the ids.
        auto [at, added] = holders.emplace(index, id);
        if (!added && id.handle() < at->second.handle())
            at->second = id;
    }
    return holders;
}

// The field values of a row array's records, in order: each record is "*NewRecord*" followed
// by name and value pairs; fields is how many pairs a record holds.
std::vector<const VARIANT*> recordValues(const VARIANT& rows, int fields) {
    // The pointers lead into the array of rows, so rows must outlive them and stay unchanged. A
    // result that is no array gives an empty list.
    std::vector<const VARIANT*> values;
    if (!(rows.vt & VT_ARRAY) || rows.parray == nullptr)
        return values;
    const std::vector<VARIANT>& items = rows.parray->data;
    // With two fields the stride is 5: the marker at i, names at i + 1 and i + 3, values at i + 2
    // and i + 4. The loop's bound leaves out a record that is cut short at the end.
    const std::size_t stride = 1 + 2 * static_cast<std::size_t>(fields);
    for (std::size_t i = 0; i + stride <= items.size(); i += stride) {
        for (int f = 0; f < fields; ++f)
            values.push_back(&items[i + 2 + 2 * static_cast<std::size_t>(f)]);
    }
    return values;
}

CString formatField(const CString& caption, const CString& value) {
    // \P is the paragraph break of multiline text, so each field starts a line of its own.
    return CString("\\P") + caption + " " + value;
}

}  // namespace

// --- label --------------------------------------------------------------------------------------

void ltgGroup::updateLabelText(resbuf*& cursor) {
    assertWriteEnabled();
    // This also seeks the row that the getters below read. Without a row the label keeps its text
    // and width, and the cursor is not moved.
    if (hasGroupRow()) {
        tblLtgGroup* row = getApplication()->GetTblLtgGroup();
        if (!getLispListBegin(cursor)) skipLispArg(cursor);  // the list's opening
        double width = kNoFixedWidth;
        // The list's first item is the label width. When it cannot be read as a number the width
        // is set back to kNoFixedWidth, whatever the failed read left in it.
        if (!getLispReal(cursor, width))
            width = kNoFixedWidth;
        label_.setWidth(width);

        CString text;
        // What follows is pairs of key and caption, and their order is the order of the label's
        // lines. Items that are not strings, such as the list's end, are stepped over. An unknown
        // key uses up its caption and adds nothing.
        while (cursor != nullptr) {
            CString key, caption;
            if (!getLispString(cursor, key)) {
                skipLispArg(cursor);
                continue;
            }
            if (!getLispString(cursor, caption))
                continue;  // a key without its caption
            CString value;
            double number = 0.0, other = 0.0;
            if (key == "Name") {
                text += formatField(caption, row->GetSName());
            } else if (key == "ID") {
                text += formatField(caption, formatInt(row->GetINumber()));
            } else if (key == "IC") {
                // Here and below, a getter that answers false leaves out the whole line, caption
                // included, so the label shows no captions without values.
                if (row->GetSIlluminanceCategory(value))
                    text += formatField(caption, value);
            } else if (key == "Horizontal Area") {
                // The column already holds square feet, because saveToDatabase divides the area by
                // 144 before storing it.
                if (row->GetDArea(number))
                    text += formatField(caption, formatNumberWithCommas(number, 1)) + " sf";
            } else if (key == "Vertical Area") {
                // Height and length are in inches, so their product is divided by 144: 96 by 240
                // is 23040 square inches, shown as 160 sf. Both values must be present.
                if (row->GetDHeight(number) && row->GetDLength(other))
                    text +=
                        formatField(caption, formatNumberWithCommas(number * other / 144.0, 1)) +
                        " sf";
            } else if (key == "Length") {
                if (row->GetDLength(number))
                    text += formatField(caption, formatFeetInches(number, 0));
            } else if (key == "Mounting Height") {
                if (row->GetDMountingHeight(number))
                    text += formatField(caption, formatFeetInches(number, 0));
            } else if (key == "Throw Distance") {
                if (row->GetDThrowDistance(number))
                    text += formatField(caption, formatFeetInches(number, 0));
            } else if (key == "LPD") {
                if (row->GetDLightingPowerDensity(number))
                    text += formatField(caption, formatNumberWithCommas(number, 2));
            }
        }
        // Takes off the break in front of the first field, which is two characters long: "\PName
        // A\PID 3" becomes "Name A\PID 3".
        if (!text.IsEmpty())
            text = text.Mid(2);
        label_.setContents(text.GetString());
    }
    // New text or a new width changes the label's frame, and the leader is attached to that frame.
    // This also runs when the group has no row.
    reattachLeader();
}

// --- room ---------------------------------------------------------------------------------------

void ltgGroup::updateRoomAssignment() {
    // Read access is enough, since the result goes into the table's row and not into the entity.
    assertReadEnabled();
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    AcDbBlockTableRecord* model = nullptr;
    if (db == nullptr || acdbOpenObject(model, db->modelSpaceId(), AcDb::kForRead) != Acad::eOk)
        return;
    // Model space is opened only to see that it can be, and is not held while the rooms are opened
    // one by one.
    model->close();
    for (const AcDbObjectId& id : qv::model_index::rooms(db)) {
        AcDbObjectPointer<elecRoom> room(id, AcDb::kForRead);
        // Passes over rooms that cannot be opened and those that lie in a block other than model
        // space.
        if (!room || room->ownerId() != db->modelSpaceId())
            continue;
        // The rooms form the outer loop, so the earlier room wins: if the first room holds one
        // vertex and the second holds three, the first is assigned.
        for (int i = 0; i < outline_.length(); ++i) {
            if (!room->containsPoint(outline_[i]))
                continue;
            // The row is sought right before Edit, because Edit and Update work on whichever row
            // the shared table object stands on.
            if (hasGroupRow()) {
                tblLtgGroup* row = getApplication()->GetTblLtgGroup();
                row->Edit();
                row->SetIxRoomL(room->getIndex());
                row->Update();
            }
            return;
        }
    }
    // Reached when no room holds a vertex. Writing null clears the room of an earlier position,
    // which would otherwise remain in the row.
    if (hasGroupRow()) {
        tblLtgGroup* row = getApplication()->GetTblLtgGroup();
        row->Edit();
        row->SetNullIxRoomL();
        row->Update();
    }
}

// --- saving and loading -----------------------------------------------------------------------

bool ltgGroup::isCopy() const {
    assertReadEnabled();
    // Without an index there are no rows to share. A drag copy has a null id and also answers
    // false, so saveAfterEdit has to test for it separately.
    if (index_ == -1 || objectId().isNull())
        return false;
    AcDbObjectId holder = qv::model_index::groupHolder(database(), index_, this);
    // A group for which no holder is known counts as the original and may therefore write its
    // rows.
    return !holder.isNull() && holder != objectId();
}

void ltgGroup::saveAfterEdit() {
    // A drag copy is no group of the drawing; a host copy is not the group of its rows.
    if (objectId().isNull() || isErased() || isCopy())
        return;
    saveToDatabase();
    // The room is assigned after the save has ended its own transaction, so it is attempted even
    // when the save gave up early.
    updateRoomAssignment();
}

void ltgGroup::saveToDatabase() const {
    assertReadEnabled();
    if (!hasGroupRow())
        return;
    CApplicationElec* application = getApplication();
    CDrawingData* drawing = application->GetCurrentDrawing();
    CProjectDatabase* database = application->GetProjectDatabase();
    tblLtgGroup* groups = application->GetTblLtgGroup();
    if (drawing == nullptr || database == nullptr)
        return;
    // The rows of one group change together: a failed write leaves them all as they were. A
    // caller that saves many groups holds the transaction itself.
    std::unique_ptr<ProjectTransaction> transaction;
    // A transaction is opened only when none is running. Each return before the Commit at the end
    // destroys it uncommitted, which undoes the rows written so far. Inside a caller's transaction
    // nothing is undone or committed here; that is left to the caller.
    if (!database->InTransaction())
        transaction = std::make_unique<ProjectTransaction>(*database);

    // Vertex i goes to the group's first boundary row numbered i, or to a new row. The
    // statements' texts stay the same from vertex to vertex and group to group (the database
    // object keeps them compiled); the keys and coordinates are bound, every bit of each double
    // kept.
    const int n = outline_.length();
    const COleVariant group(static_cast<long>(index_));
    const COleVariant count(static_cast<long>(n));
    VARIANT rows;
    if (!database->QueryRows("select ixLtgGroupBoundary, iNumber from tblLtgGroupBoundary "
                             "where ixLtgGroup = [pGroup] and iNumber >= 0 and iNumber < [pCount] "
                             "order by iNumber, ixLtgGroupBoundary",
                             {{"pGroup", group}, {"pCount", count}}, rows))
        return;  // rolled back
    // One slot for each vertex; 0 means that the vertex has no boundary row yet.
    std::vector<long> keys(static_cast<std::size_t>(n), 0);
    std::vector<const VARIANT*> found = recordValues(rows, 2);
    for (std::size_t r = 0; r + 1 < found.size(); r += 2) {
        long number = variantToLong(*found[r + 1]);
        // With three vertices, rows of key 11 for number 0, key 15 for number 0 and key 12 for
        // number 1 give the keys 11, 12, 0. The query sorts by number and then key, so the lowest
        // key wins among duplicates, and vertex 2 gets a new row.
        if (number >= 0 && number < n && keys[static_cast<std::size_t>(number)] == 0)
            keys[static_cast<std::size_t>(number)] = variantToLong(*found[r]);
    }
    for (int i = 0; i < n; ++i) {
        // The rows hold project coordinates, so that they do not depend on where this drawing lies
        // in the project. loadFromDatabase converts them back.
        AcGePoint2d p = drawing->DrawingToProject2d(outline_[i]);
        long key = keys[static_cast<std::size_t>(i)];
        bool written =
            key != 0
                ? database->Execute("update tblLtgGroupBoundary set dX = [pX], dY = [pY] "
                                    "where ixLtgGroupBoundary = [pKey]",
                                    {{"pX", COleVariant(p.x)},
                                     {"pY", COleVariant(p.y)},
                                     {"pKey", COleVariant(key)}})
                : database->Execute("insert into tblLtgGroupBoundary (ixLtgGroup, iNumber, dX, dY) "
                                    "values ([pGroup], [pNumber], [pX], [pY])",
                                    {{"pGroup", group},
                                     {"pNumber", COleVariant(static_cast<long>(i))},
                                     {"pX", COleVariant(p.x)},
                                     {"pY", COleVariant(p.y)}});
        if (!written)
            return;
    }

    // The group's row is the table object's current row since hasGroupRow.
    if (!groups->Edit())
        return;
    double value = 0.0;
    // An open group has no area and a closed one no length, so the measure that does not apply is
    // set to null and a value from before a change of the closed flag cannot linger. An area of
    // 14400 square inches is stored as 100.
    if (getArea(value) == Acad::eOk)
        groups->SetDArea(value / 144.0);
    else
        groups->SetNullDArea();
    AcGePoint3d label = drawing->DrawingToProject(label_.location());
    groups->SetDLabelX(label.x);
    groups->SetDLabelY(label.y);
    // Four nulls stand for a hidden leader, and loadFromDatabase reads them that way. The start
    // point is not stored, because it can be found again from the label.
    if (leaderVisible_) {
        AcGePoint3d start, middle, end;
        leader_.getPoints(start, middle, end);
        AcGePoint3d e = drawing->DrawingToProject(end);
        AcGePoint3d m = drawing->DrawingToProject(middle);
        groups->SetDLeaderEndX(e.x);
        groups->SetDLeaderEndY(e.y);
        groups->SetDLeaderKinkX(m.x);
        groups->SetDLeaderKinkY(m.y);
    } else {
        groups->SetNullDLeaderEndX();
        groups->SetNullDLeaderEndY();
        groups->SetNullDLeaderKinkX();
        groups->SetNullDLeaderKinkY();
    }
    // Stored in drawing units, without the division that the area gets.
    if (getLength(value) == Acad::eOk)
        groups->SetDLength(value);
    else
        groups->SetNullDLength();
    if (!groups->Update())
        return;

    // An outline that shrank from six vertices to four leaves rows 4 and 5 behind. They must go,
    // because a later load would append them to the outline again.
    if (!database->Execute(
            "delete from tblLtgGroupBoundary where ixLtgGroup = [pGroup] and iNumber >= [pCount]",
            {{"pGroup", group}, {"pCount", count}})) {
        recordDatabaseError(database);
        return;
    }
    // Without a transaction of its own the save leaves the commit to the caller that opened one.
    if (transaction)
        transaction->Commit();
}

void ltgGroup::loadFromDatabase() {
    assertWriteEnabled();
    if (!hasGroupRow())
        return;
    CApplicationElec* application = getApplication();
    CDrawingData* drawing = application->GetCurrentDrawing();
    CProjectDatabase* database = application->GetProjectDatabase();
    if (drawing == nullptr || database == nullptr)
        return;
    // The group's boundary rows from vertex 0 on, in vertex order; nothing without a vertex 0.
    VARIANT rows;
    if (!database->QueryRows("select iNumber, dX, dY from tblLtgGroupBoundary where ixLtgGroup = " +
                                 formatInt(index_) +
                                 " and iNumber >= 0 order by iNumber, ixLtgGroupBoundary",
                             rows))
        return;
    // Three values for each row: the vertex number, x and y. They point into rows, which therefore
    // has to stay alive through the loop below.
    std::vector<const VARIANT*> values = recordValues(rows, 3);
    if (values.empty() || variantToLong(*values[0]) != 0)
        return;
    bool sameVertexSeen = false;
    bool unchanged = true;
    for (std::size_t r = 0; r + 2 < values.size(); r += 3) {
        // r counts values, so r = 6 is the third row and goes to vertex 2.
        int i = static_cast<int>(r / 3);
        AcGePoint2d p = drawing->ProjectToDrawing2d(
            AcGePoint2d(variantToDouble(*values[r + 1]), variantToDouble(*values[r + 2])));
        if (i < outline_.length()) {
            // The comparison allows the geometry library's tolerance, so tiny differences from the
            // conversion to project coordinates and back do not count as a move.
            if (outline_[i].isEqualTo(p)) {
                sameVertexSeen = true;
            } else {
                outline_[i] = p;
                unchanged = false;
            }
        } else {
            // Rows beyond the present outline add vertices. A group with an empty outline is
            // filled this way, and as no vertex matched, its label and leader are loaded too.
            outline_.append(p);
            unchanged = false;
        }
    }
    // If one of four vertices was moved, three still match and the label stays where the drawing
    // has it. If all four were shifted, none matches and the label follows.
    if (!sameVertexSeen) {
        // The group moved as a whole: its label and leader follow the row.
        tblLtgGroup* row = application->GetTblLtgGroup();
        // The table object is shared, so it is put back on this group's row before the getters
        // read from it.
        row->FindByIx(index_);
        double x = 0.0, y = 0.0;
        // A row without a label location leaves both the label and the leader as they are.
        if (row->GetDLabelX(x) && row->GetDLabelY(y)) {
            label_.setLocation(drawing->ProjectToDrawing(AcGePoint3d(x, y, 0.0)));
            double ex = 0.0, ey = 0.0, kx = 0.0, ky = 0.0;
            // The leader is shown only when all four coordinates are present; a single null hides
            // it.
            if (row->GetDLeaderEndX(ex) && row->GetDLeaderEndY(ey) && row->GetDLeaderKinkX(kx) &&
                row->GetDLeaderKinkY(ky)) {
                leaderVisible_ = true;
                AcGePoint3d end = drawing->ProjectToDrawing(AcGePoint3d(ex, ey, 0.0));
                AcGePoint3d middle = drawing->ProjectToDrawing(AcGePoint3d(kx, ky, 0.0));
                AcGePoint2d side;
                // The start point is worked out as the label side nearest to the middle point. The
                // label must already be at its new location, or the side would be taken from the
                // old frame.
                nearestLabelSideMidpoint(AcGePoint2d(middle.x, middle.y), side);
                leader_.setPoints(at0(side), middle, end);
                reattachLeader();
            } else {
                leaderVisible_ = false;
            }
        }
    }
    // The room depends on the vertices alone, so an outline that matched throughout saves the
    // search through the rooms and a write to the row.
    if (!unchanged)
        updateRoomAssignment();
}

void forEachOriginalLightingGroup(AcDb::OpenMode mode, void (*visit)(ltgGroup* group),
                                  AcDbDatabase* database) {
    std::vector<AcDbObjectId> ids = modelSpaceIds(database);
    // The holders are settled before any group is opened in the requested mode, since a group that
    // is open for write could not be opened for read here.
    std::map<int, AcDbObjectId> holders = rowHolders(ids);
    for (const AcDbObjectId& id : ids) {
        AcDbObjectPointer<ltgGroup> group(id, mode);
        if (!group)
            continue;
        int index = group->getIndex();
        auto at = holders.find(index);
        // Groups with index -1 share no rows with one another, so each of them is visited.
        if (index != -1 && at != holders.end() && at->second != id)
            continue;  // a copy
        // The smart pointer closes the group at the end of the pass, so the visitor must neither
        // close it nor keep the pointer.
        visit(group.object());
    }
}

void reloadLightingGroupsFromDatabase(AcDbDatabase* database) {
    CApplicationElec* application = getApplication();
    CProjectDatabase* project = application ? application->GetProjectDatabase() : nullptr;
    std::unique_ptr<ProjectTransaction> transaction;
    // One transaction covers the whole walk, in place of a separate write for each group. Without
    // a project database none is opened, and loadFromDatabase returns before it changes anything.
    if (project != nullptr && !project->InTransaction())
        transaction = std::make_unique<ProjectTransaction>(*project);
    // The visitor is a plain function pointer, so this lambda cannot capture anything.
    forEachOriginalLightingGroup(
        AcDb::kForWrite, [](ltgGroup* group) { group->loadFromDatabase(); }, database);
    if (transaction)
        transaction->Commit();
}
