// Reopening the explorer tree at the remembered item after a build: the walk goes down from the
// device type's header, opening each row on the path with its expander and recognising the next
// row by its hidden cells.
//
// A scan looks only inside the branch of the row it starts from (its descendants), so that a row
// of another device type or of another parent that happens to carry the same values is never
// opened; a record that cannot be found ends the walk instead of going on with old values.
#include <cstdlib>

#include "database/tables/tblCableTray.h"
#include "database/tables/tblConduit3d.h"
#include "database/tables/tblEquL.h"
#include "database/tables/tblJbox.h"
#include "database/tables/tblLtgL.h"
#include "database/tables/tblLvdL.h"
#include "database/tables/tblLvdS.h"
#include "database/tables/tblPanel.h"
#include "database/tables/tblRecL.h"
#include "database/tables/tblSwitch.h"
#include "explorer/ExplorerKinds.h"
#include "explorer/ProjectExplorer.h"
#include "host/formatting.h"

namespace {

// Text that does not start with a number gives 0, which the callers' "t < 1" and "p < 1" tests
// treat as no key.
int toInt(const CString& text) {
    return std::atoi(text.GetString());
}

// The first row inside the branch of parent (its descendants) that matches; -1 when none.
template <typename Match>
int scanBranch(CGridCtrl& grid, int parent, Match match) {
    // branchEnd is used as an exclusive bound, and the scan starts one below parent, so parent
    // itself is never a match.
    const int end = grid.treeColumn().branchEnd(parent);
    for (int row = parent + 1; row < end; ++row)
        if (match(row))
            return row;
    return -1;
}

}  // namespace

// The level test matters as much as the type: a deeper row may carry the same devType. Gives -1
// when the type has no header.
int CDialogProjectExplorerElec::findHeader(int type) const {
    for (int row = 1; row < grid.GetRowCount(); ++row)
        if (cellInt(row, "level") == 1 && cellInt(row, "devType") == type)
            return row;
    return -1;
}

// Makes the row visible, fills its branch and shows one level of it. reopenPath scans the branch
// straight afterwards, so the child rows must be in the grid by the time this returns.
void CDialogProjectExplorerElec::openRow(int row) {
    grid.treeColumn().SetHidden(row, FALSE);
    // A header whose type has no records keeps its "None in database" row, as a click leaves it.
    if (cellInt(row, "ixList") != -1)
        ExpandRow(row);
    grid.treeColumn().ExpandOneLevel(row);
    grid.treeColumn().RefreshRows();
}

void CDialogProjectExplorerElec::focusRow(int row) {
    grid.SetFocusCell(row, 0);
    grid.EnsureVisible(row, 0);
}

// One stop on the way down the tree: how to treat the row, and the test that recognises it. A
// skipped step still gets a match when the list is built, but the match is not called.
struct CDialogProjectExplorerElec::PathStep {
    enum How {
        open,     // opened; the path goes on inside its branch
        enter,    // left as it is; the path goes on inside its branch
        tryOpen,  // opened when found; when not, the path goes on from the row before
        skip,     // not on the path this time (the sort order, or nothing remembered)
    };
    How how;
    RowMatch match;
};

// Steps must be listed from the top of the tree down, because each one is searched for only below
// the row found by the step before. The last row found gets the focus; when every step was skipped
// or was a tryOpen that missed, that is the header.
void CDialogProjectExplorerElec::reopenPath(int type, std::initializer_list<PathStep> path) {
    const int header = findHeader(type);
    if (header < 0)
        return;
    openRow(header);
    int parent = header;
    for (const PathStep& step : path) {
        if (step.how == PathStep::skip)
            continue;
        // The branch is measured anew for each step, since opening the parent may just have added
        // the rows being looked for.
        const int row = scanBranch(grid, parent, step.match);
        // parent stays as it was, so the next step searches the wider branch.
        if (row < 0 && step.how == PathStep::tryOpen)
            continue;
        // A required row is missing: rows opened so far stay open, but the focus is not moved.
        if (row < 0)
            return;
        if (step.how != PathStep::enter)
            openRow(row);
        parent = row;
    }
    focusRow(parent);
}

// Focuses the header without opening it, for when there is no path to follow below it.
void CDialogProjectExplorerElec::focusHeader(int type) {
    const int header = findHeader(type);
    if (header >= 0)
        focusRow(header);
}

// name is captured as a pointer and its text is not copied, so it must outlive the match; string
// literals do. The level test keeps out deeper rows that carry the same key.
CDialogProjectExplorerElec::RowMatch CDialogProjectExplorerElec::keyAt(int level, const char* name,
                                                                       long value) const {
    return [=, this](int row) {
        return cellInt(row, "level") == level && cellInt(row, name) == value;
    };
}

// Capturing by value copies the string itself although it comes in by reference, so the match does
// not depend on the caller's variable.
CDialogProjectExplorerElec::RowMatch CDialogProjectExplorerElec::drawingAt(
    int level, const CString& drawing) const {
    return [=, this](int row) {
        return cellInt(row, "level") == level && cell(row, "dwg") == drawing;
    };
}

// For the row where callout and drawing meet. Whichever of the two is the outer level, this row is
// known by carrying both values.
CDialogProjectExplorerElec::RowMatch CDialogProjectExplorerElec::keyOnDrawing(
    int level, const char* name, long value, const CString& drawing) const {
    return [=, this](int row) {
        return cellInt(row, "level") == level && cellInt(row, name) == value &&
               cell(row, "dwg") == drawing;
    };
}

// Tests the row type instead of the level, so the same match works in both sort orders, where a
// callout lies at different depths.
CDialogProjectExplorerElec::RowMatch CDialogProjectExplorerElec::rowOf(const char* rowType,
                                                                       const char* name,
                                                                       long value) const {
    return [=, this](int row) {
        return cell(row, "rowType") == rowType && cellInt(row, name) == value;
    };
}

// The row type keeps out devices and callouts that carry the same dwg text. An empty drawing
// matches a drawing row whose dwg cell is empty.
CDialogProjectExplorerElec::RowMatch CDialogProjectExplorerElec::drawingRow(
    const CString& drawing) const {
    return [=, this](int row) {
        return cell(row, "rowType") == "drawing" && cell(row, "dwg") == drawing;
    };
}

// Only the type is used: the callout is found from the remembered ixSch, ixGroup and sDrawing
// members, so those must be set before the call.
void CDialogProjectExplorerElec::ReselectCallout(int type, int, int, CString) {
    if (typedKind(type) || type == kDevEquipment)
        reselectTypedCallout(type);
    if (type == kDevLowVoltage)
        reselectLowVoltageCallout();
    if (type == kDevConduits || type == kDevCableTrays)
        reselectGroupCallout(type);
    if (type == kDevOneLine)
        reselectOneLineCallout();
}

// Only the one-line branch uses list, apa and drawing; the others work from the remembered
// members.
void CDialogProjectExplorerElec::ReselectDrawing(int type, int list, int apa, CString drawing) {
    if (typedKind(type) || type == kDevEquipment)
        reselectTypedDrawing(type);
    if (type == kDevLowVoltage)
        reselectLowVoltageDrawing();
    if (type == kDevConduits || type == kDevCableTrays)
        reselectGroupDrawing(type);
    if (type == kDevOneLine)
        reselectOneLineDrawing(list, apa, drawing);
}

// The device key is enough for most types, because the record supplies callout and drawing. A
// panel can have several insertions, so the one-line branch also needs to be told the drawing and
// the alignment point area.
void CDialogProjectExplorerElec::ReselectDevice(int type, int list, int apa, CString drawing) {
    if (typedKind(type) || type == kDevEquipment || type == kDevConduits || type == kDevCableTrays)
        reselectTypedDevice(type, list);
    if (type == kDevLowVoltage)
        reselectLowVoltageDevice(list);
    if (type == kDevOneLine)
        reselectOneLineDevice(list, apa, drawing);
}

// Light fixtures, receptacles, junction boxes, switches, equipment, conduits and cable trays: the
// device under its callout (type or group) and its drawing, in either order.
void CDialogProjectExplorerElec::reselectTypedDevice(int type, int list) {
    long t = 0;
    CString d;
    const char* typeCell = "ixSch";
    bool groupFirst = false;  // conduits and cable trays put the group first in both orders
    long value = 0;
    switch (type) {
        case kDevEquipment:
            if (!pEquL->FindByIx(list))
                return;
            // Equipment without a group counts as group 0, and without a drawing as the empty
            // drawing.
            t = pEquL->GetIxEquSGroup(value) ? value : 0;
            if (!pEquL->GetSDrawing(d))
                d = "";
            typeCell = "ixGroup";
            break;
        case kDevConduits:
            if (!pConduit3d->FindByIx(list))
                return;
            t = pConduit3d->GetIxConduit3dGroup();
            d = pConduit3d->GetSDrawing();
            typeCell = "ixGroup";
            groupFirst = true;
            break;
        case kDevCableTrays:
            if (!pCableTray->FindByIx(list))
                return;
            t = pCableTray->GetIxCableTrayGroup();
            d = pCableTray->GetSDrawing();
            typeCell = "ixGroup";
            groupFirst = true;
            break;
        default: {
            const TypedKind* kind = typedKind(type);
            if (!kind)
                return;
            // The look-up fills these two as well, but the path does not need them.
            long room = 0, circuit = 0;
            if (!kind->item(*this, list, t, d, room, circuit))
                return;
        }
    }
    // Level 2 may be the callout or the drawing, level 3 carries both, and the device comes last.
    // For type 7 on E1.dwg, the callout order opens the level 2 row with ixSch 7 and the drawing
    // order the one with dwg E1.dwg; both then open the level 3 row holding 7 and E1.dwg. The
    // lambdas refer to locals, which is fine because the walk ends before this method returns.
    reopenPath(type, {
                         {PathStep::open,
                          [&](int row) {
                              if (cellInt(row, "level") != 2)
                                  return false;
                              // Conduits and cable trays have groups at level 2 in both orders, so
                              // only the group key is compared for them.
                              return cellInt(row, typeCell) == t ||
                                     (!groupFirst && cell(row, "dwg") == d);
                          }},
                         {PathStep::open, keyOnDrawing(3, typeCell, t, d)},
                         {PathStep::enter, [&](int row) { return cellInt(row, "ixList") == list; }},
                     });
}

// In callout order the callout is searched for directly below the header. In drawing order a
// drawing must be opened first, so one is looked up when none is remembered.
void CDialogProjectExplorerElec::reselectTypedCallout(int type) {
    CString d = sDrawing;
    const int t = type == kDevEquipment ? ixGroup : ixSch;
    const char* typeCell = type == kDevEquipment ? "ixGroup" : "ixSch";
    if (!calloutFirst() && d.IsEmpty()) {
        // Equipment has no TypedKind entry, so a null kind selects its own statement.
        const TypedKind* kind = typedKind(type);
        const CString prefix =
            kind ? CString(kind->missingDrawing)
                 : CString("Select * from tblEquL where bDeleted = 0 and ixEquSGroup = ");
        CStringArray values;
        SqlQuery(prefix + formatLong(t), values, "sDrawing", "sDrawing");
        if (values.GetSize() > 0)
            d = values[0];
    }
    // Without a drawing there is no branch to open, so the header gets the focus. Equipment goes
    // on and looks for a level 2 row whose dwg cell is empty.
    if (!calloutFirst() && d.IsEmpty() && type != kDevEquipment) {
        focusHeader(type);
        return;
    }
    // The callout row is entered, not opened, so its own branch is left as it was.
    reopenPath(type, {
                         {calloutFirst() ? PathStep::skip : PathStep::open, drawingAt(2, d)},
                         {PathStep::enter, rowOf("callout", typeCell, t)},
                     });
}

// The counterpart of reselectTypedCallout: here the callout order needs an outer row, so when no
// type or group is remembered, the first one with items on the drawing is taken.
void CDialogProjectExplorerElec::reselectTypedDrawing(int type) {
    const CString d = sDrawing;
    int t = type == kDevEquipment ? ixGroup : ixSch;
    const char* typeCell = type == kDevEquipment ? "ixGroup" : "ixSch";
    if (calloutFirst() && t < 1) {
        CString sql;
        const char* field;
        const char* order;
        if (const TypedKind* kind = typedKind(type)) {
            sql = CString(kind->onDrawingPrefix) + quoteSqlText(d) + kind->onDrawingSuffix;
            field = kind->typeField;
            order = kind->typeOrder;
        } else {
            sql =
                "Select tblEquL.ixEquSGroup, tblEquSGroup.sName from tblEquL, tblEquSGroup where "
                "tblEquL.sDrawing ";
            // In SQL a comparison with "=" is never true for NULL, so equipment without a drawing
            // needs its own condition.
            sql += d.IsEmpty() ? CString(" is NULL ") : CString("= ") + quoteSqlText(d);
            sql += " and tblEquL.bDeleted = 0 and tblEquL.ixEquSGroup = tblEquSGroup.ixEquSGroup";
            field = "ixEquSGroup";
            order = "sName";
        }
        CStringArray values;
        SqlQuery(sql, values, field, order);
        if (values.GetSize() == 0)
            return;
        t = toInt(values[0]);
    }
    // In drawing order the first step is skipped, and the drawing row is looked for directly below
    // the header.
    reopenPath(type, {
                         {calloutFirst() ? PathStep::open : PathStep::skip, keyAt(2, typeCell, t)},
                         {PathStep::enter, drawingRow(d)},
                     });
}

// The group is opened as well as focused, unlike the callouts of the typed kinds, which are only
// entered.
void CDialogProjectExplorerElec::reselectGroupCallout(int type) {
    reopenPath(type, {{PathStep::open, keyAt(2, "ixGroup", ixGroup)}});
}

// When the remembered group is not in the tree, the search for the drawing goes on from the header
// instead of giving up.
void CDialogProjectExplorerElec::reselectGroupDrawing(int type) {
    // The drawing lies under its group: open the remembered group first when there is one.
    reopenPath(type,
               {
                   {ixGroup > 0 ? PathStep::tryOpen : PathStep::skip, keyAt(2, "ixGroup", ixGroup)},
                   {PathStep::enter, drawingRow(sDrawing)},
               });
}

// Two look-ups lead to the path: the device gives its type and drawing, and the type gives its
// group. Groups take level 2, so callout and drawing lie one level deeper than for the typed
// kinds.
void CDialogProjectExplorerElec::reselectLowVoltageDevice(int list) {
    if (!pLvdL->FindByIx(list))
        return;
    const long t = pLvdL->GetIxLvdS();
    const CString d = pLvdL->GetSDrawing();
    if (!pLvdS->FindByIx(t))
        return;
    const long g = pLvdS->GetIxLvdSGroup();
    reopenPath(kDevLowVoltage,
               {
                   {PathStep::enter, keyAt(2, "ixGroup", g)},
                   {PathStep::open,
                    [&](int row) {
                        // Level 3 is the type in one sort order and the drawing in the other, so
                        // either value is accepted here; the level 4 step then asks for both.
                        return cellInt(row, "level") == 3 &&
                               (cellInt(row, "ixSch") == t || cell(row, "dwg") == d);
                    }},
                   {PathStep::open, keyOnDrawing(4, "ixSch", t, d)},
                   {PathStep::enter, [&](int row) { return cellInt(row, "ixList") == list; }},
               });
}

void CDialogProjectExplorerElec::reselectLowVoltageCallout() {
    CString d = sDrawing;
    const int t = ixSch;
    // The type's row is needed in both orders, because the group above it opens the path.
    if (!pLvdS->FindByIx(t))
        return;
    const long g = pLvdS->GetIxLvdSGroup();
    if (!calloutFirst() && d.IsEmpty()) {
        CStringArray values;
        SqlQuery(CString("Select * from tblLvdL where bDeleted = 0 and ixLvdS = ") + formatLong(t),
                 values, "sDrawing", "sDrawing");
        if (values.GetSize() > 0)
            d = values[0];
    }
    // The type has no remembered drawing and the query found none either, so there is no drawing
    // row to go through.
    if (!calloutFirst() && d.IsEmpty()) {
        focusHeader(kDevLowVoltage);
        return;
    }
    reopenPath(kDevLowVoltage,
               {
                   {PathStep::open, keyAt(2, "ixGroup", g)},
                   {calloutFirst() ? PathStep::skip : PathStep::open, drawingAt(3, d)},
                   {PathStep::enter, rowOf("callout", "ixSch", t)},
               });
}

void CDialogProjectExplorerElec::reselectLowVoltageDrawing() {
    const CString d = sDrawing;
    long t = ixSch, g = 0;
    // Both a group and a type row stand above the drawing in this order. With no type remembered,
    // the first query picks a group that has items on the drawing and the second picks a type
    // inside that group, so the two belong together.
    if (calloutFirst() && t < 1) {
        CStringArray values;
        SqlQuery(CString("Select tblLvdSGroup.ixLvdSGroup, tblLvdSGroup.sName from tblLvdL, "
                         "tblLvdS, tblLvdSGroup  "
                         "where tblLvdL.ixLvdS = tblLvdS.ixLvdS and tblLvdS.ixLvdSGroup = "
                         "tblLvdSGroup.ixLvdSGroup  "
                         "and tblLvdL.sDrawing = ") +
                     quoteSqlText(d) + " and tblLvdL.bDeleted = 0",
                 values, "ixLvdSGroup", "sName");
        if (values.GetSize() == 0)
            return;
        g = toInt(values[0]);
        SqlQuery(CString("Select tblLvdL.ixLvdS, tblLvdS.sDescription from tblLvdL, tblLvdS  where "
                         "tblLvdL.ixLvdS = "
                         "tblLvdS.ixLvdS and tblLvdS.ixLvdSGroup = ") +
                     formatLong(g) + " and tblLvdL.sDrawing = " + quoteSqlText(d) +
                     " and tblLvdL.bDeleted = 0",
                 values, "ixLvdS", "sDescription");
        if (values.GetSize() == 0)
            return;
        t = toInt(values[0]);
    } else {
        // The group is not taken from ixGroup but from the remembered type, so a type that cannot
        // be found ends the walk.
        if (!pLvdS->FindByIx(t))
            return;
        g = pLvdS->GetIxLvdSGroup();
    }
    reopenPath(kDevLowVoltage,
               {
                   {PathStep::open, keyAt(2, "ixGroup", g)},
                   {calloutFirst() ? PathStep::open : PathStep::skip, keyAt(3, "ixSch", t)},
                   {PathStep::enter, drawingRow(d)},
               });
}

void CDialogProjectExplorerElec::reselectOneLineCallout() {
    reopenPath(kDevOneLine, {{PathStep::enter, keyAt(2, "ixGroup", ixGroup)}});
}

// An apa of -1 stands for a panel without an insertion. In drawing order, a call with no drawing
// and another apa has both filled in from the panel's insertions; in callout order neither is
// needed, as the panel is looked for below its group.
void CDialogProjectExplorerElec::reselectOneLineDevice(int list, int apa, CString drawing) {
    if (!pPanel->FindByIx(list))
        return;
    const long g = pPanel->GetIPanelType();
    if (!calloutFirst() && drawing.IsEmpty() && apa != -1) {
        CStringArray values;
        SqlQuery(CString("Select * from tblPanelInsertion where ixPanel = ") + formatLong(list),
                 values, "sDrawing", "sDrawing");
        if (values.GetSize() == 0) {
            apa = -1;
        } else {
            drawing = values[0];
            // The area is read from the drawing just chosen, so that the two describe the same
            // insertion.
            SqlQuery(CString("Select * from tblPanelInsertion where ixPanel = ") +
                         formatLong(list) + " and sDrawing = " + quoteSqlText(drawing),
                     values, "iAlignmentPointArea", "iAlignmentPointArea");
            apa = values.GetSize() > 0 ? toInt(values[0]) : -1;
            // The drawing is cleared along with the area: -1 beside a drawing name would describe
            // no insertion at all.
            if (values.GetSize() == 0)
                drawing = "";
        }
    }
    reopenPath(kDevOneLine, {
                                {PathStep::open, keyAt(2, "ixGroup", g)},
                                {calloutFirst() ? PathStep::skip : PathStep::open,
                                 [&](int row) {
                                     // The same drawing can have a row for each alignment point
                                     // area, so the name alone does not settle which one to open.
                                     return cellInt(row, "level") == 3 &&
                                            cell(row, "dwg") == drawing &&
                                            cellInt(row, "iAPA") == apa;
                                 }},
                                {PathStep::enter, rowOf("device", "ixList", list)},
                            });
}

// In callout order the drawing lies below a panel. When list names none, a panel of the remembered
// group that fits the drawing and area is looked up first.
void CDialogProjectExplorerElec::reselectOneLineDrawing(int list, int apa, CString drawing) {
    const int g = ixGroup;
    int p = list;
    if (calloutFirst() && p < 1) {
        CStringArray values;
        // Panels without an insertion cannot be asked for by drawing, so they are found by
        // subtraction: with panels 3, 5 and 8 in the group and 5 placed, 3 and 8 remain.
        if (apa == -1) {
            CStringArray all, placed;
            SqlQuery(CString("Select * from tblPanel  where iPanelType = ") + formatLong(g), all,
                     "ixPanel", "sDescription");
            SqlQuery(CString("Select tblPanel.ixPanel, tblPanel.sDescription from tblPanel, "
                             "tblPanelInsertion where "
                             "tblPanel.iPanelType = ") +
                         formatLong(g) + " and tblPanel.ixPanel = tblPanelInsertion.ixPanel",
                     placed, "ixPanel", "sDescription");
            SubtractStringArray(all, placed, values);
        } else {
            // Placed panels are matched on drawing, area and group together, so the panel chosen
            // has an insertion at that very place.
            SqlQuery(CString("Select tblPanelInsertion.ixPanel, tblPanel.sDescription from "
                             "tblPanelInsertion, tblPanel "
                             "where tblPanelInsertion.sDrawing = ") +
                         quoteSqlText(drawing) + " and tblPanel.iPanelType = " + formatLong(g) +
                         " and tblPanelInsertion.iAlignmentPointArea = " + formatLong(apa) +
                         " and tblPanel.ixPanel = tblPanelInsertion.ixPanel",
                     values, "ixPanel", "sDescription");
        }
        if (values.GetSize() == 0)
            return;
        p = toInt(values[0]);
    }
    // Kept in a local because the last step's lambda refers to it and adds the area test; it has
    // to live until reopenPath returns.
    const RowMatch onDrawing = drawingRow(drawing);
    reopenPath(kDevOneLine,
               {
                   {PathStep::open, keyAt(2, "ixGroup", g)},
                   {calloutFirst() ? PathStep::open : PathStep::skip, keyAt(3, "ixList", p)},
                   {PathStep::enter,
                    [&](int row) { return onDrawing(row) && cellInt(row, "iAPA") == apa; }},
               });
}
