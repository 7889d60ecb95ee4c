/*
 * Fills tree and list controls with panels, equipment and symbol blocks read from the project
 * database, reads the user's choice back, and shows a slide of the chosen block. Rows carry an
 * identity as item data, and the selection and preview functions work from that number, not from
 * the text. In the trees a panel is its positive ixPanel and a piece of equipment its negated
 * ixEquL, so one signed number tells them apart; in the device block lists a negative number marks
 * a built-in entry. A list has to be filled before its selection or preview is asked for.
 */
#include "oneline/oneLineDialogHelpers.h"

#include <cctype>
#include <cstdint>
#include <algorithm>
#include <vector>

#include "database/ProjectDatabase.h"
#include "database/tables/tblGlobal.h"
#include "database/tables/tblPanel.h"
#include "host/application.h"
#include "host/db_errors.h"
#include "host/formatting.h"
#include "host/geometry_utils.h"
#include "platform/host/docman.h"

namespace {

CProjectDatabase* projectDatabase() {
    CApplicationElec* application = getApplication();
    return application ? application->GetProjectDatabase() : nullptr;
}

// The records of a query of several columns: each record's values in SELECT order.
std::vector<std::vector<VARIANT>> queryRecords(const CString& sql) {
    // Returned empty when there is no database, the query fails or the result is not an array, so
    // callers cannot tell a failure from a query without rows and simply add nothing.
    std::vector<std::vector<VARIANT>> records;
    CProjectDatabase* db = projectDatabase();
    VARIANT rows;
    if (db == nullptr || !db->QueryRows(sql, rows) || !(rows.vt & VT_ARRAY) ||
        rows.parray == nullptr)
        return records;
    // The result is one flat array: a marker, then names and values in turn. With a marker at 5,
    // the names at 6 and 8 are skipped and the values at 7 and 9 (distances 2 and 4) are kept.
    const std::vector<VARIANT>& data = rows.parray->data;
    std::size_t marker = 0;
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (data[i].vt == VT_BSTR && data[i].bstrVal == "*NewRecord*") {
            records.emplace_back();
            marker = i;
            continue;
        }
        // Each value stands after its name: two, four ... places after the marker.
        if (!records.empty() && (i - marker) % 2 == 0)
            records.back().push_back(data[i]);
    }
    return records;
}

bool isNull(const VARIANT& v) {
    return v.vt == VT_NULL || v.vt == VT_EMPTY;
}

CString textOf(const VARIANT& v) {
    return isNull(v) ? CString() : variantToText(v, 0);
}

// Going through the signed intptr_t keeps the sign where a pointer is wider than a long, so that
// equipment stored as -12 comes back as -12 from fromItemData.
DWORD_PTR asItemData(long identity) {
    return static_cast<DWORD_PTR>(static_cast<std::intptr_t>(identity));
}

long fromItemData(DWORD_PTR data) {
    return static_cast<long>(static_cast<std::intptr_t>(data));
}

// The host's file search; empty when the file is not found.
CString findSupportFile(const CString& name) {
    char found[1024] = {};
    if (acdbHostApplicationServices()->findFile(found, sizeof found, name.GetString()) != Acad::eOk)
        return CString();
    return CString(found);
}

// The window is shown first because showBlockPreview may have hidden it for an earlier row.
void showSlide(CSlide& preview, const CString& path) {
    preview.ShowWindow(SW_SHOW);
    preview.SetSlideFile(path.GetString());
}

void clearPreview(CSlide& preview) {
    preview.ShowWindow(SW_SHOW);
    preview.SetSlideFile("");
}

// ancestors: the panels on the way from the top to ixPanel (ixPanel among them). A panel is
// listed wherever it is fed (a Low Voltage Panel fed from another panel also among the tops),
// except among its own ancestors, where a feed loop is cut.
void fillPanelBranch(CTreeCtrl& tree, long ixPanel, HTREEITEM parent, bool withEquipment,
                     bool onlyShown, std::vector<long>& ancestors) {
    // A local list, so the recursion below cannot disturb the panels still to be visited. If it
    // cannot be read, the branch gets no panels but still gets its equipment.
    std::vector<long> panels;
    if (!tblPanel::GetFedPanelList(ixPanel, panels))
        panels.clear();
    CApplicationElec* application = getApplication();
    tblPanel* table = application ? application->GetTblPanel() : nullptr;
    for (long ix : panels) {
        // FindByIx comes last because it also moves the table to the row that the getters below
        // read. With panel 3 feeding 7 and 7 feeding 3, the ancestors are 3 and 7 when 3 turns up
        // again, so it is skipped.
        if (table == nullptr || std::find(ancestors.begin(), ancestors.end(), ix) != ancestors.end() ||
            !table->FindByIx(ix))
            continue;
        // Pushed before the test for hidden panels, so a loop that runs through a hidden panel is
        // cut too. Both ways out of this loop body have to pop it again.
        ancestors.push_back(ix);
        // A hidden panel gets no item of its own; what it feeds is hung on the item above it, so
        // shown devices further down stay reachable.
        if (onlyShown && !table->GetBShowInOneLineDiagram()) {
            fillPanelBranch(tree, ix, parent, withEquipment, onlyShown, ancestors);
            ancestors.pop_back();
            continue;
        }
        long subType = 0;
        table->GetISubType(subType);
        // The text is built before the recursion, which moves the same panel table to other rows.
        const CString text = table->GetSDescription() + " (" +
                             tblPanel::GetPanelTypeName(table->GetIPanelType(), subType) + ")";
        HTREEITEM item = tree.InsertItem(text.GetString(), parent, TVI_LAST);
        tree.SetItemData(item, asItemData(ix));
        fillPanelBranch(tree, ix, item, withEquipment, onlyShown, ancestors);
        ancestors.pop_back();
    }
    // Equipment follows the panels of the branch. The 0 means no selection here, since
    // fillPanelTree selects once at the end.
    if (withEquipment)
        addOneLineEquipmentToTree(tree, ixPanel, parent, 0);
    // Done after the children are in, because a tree item without children cannot be expanded.
    tree.Expand(parent, TVE_EXPAND);
}

// The first item in display order (parents before children) that carries identity.
HTREEITEM findIdentity(const CTreeCtrl& tree, HTREEITEM item, long identity) {
    // Each item is tested before its children, and its children before its next sibling, which
    // gives display order. A null item, as for a leaf's children, ends the search at once.
    for (; item != nullptr; item = tree.GetNextSiblingItem(item)) {
        if (fromItemData(tree.GetItemData(item)) == identity)
            return item;
        if (HTREEITEM inside = findIdentity(tree, tree.GetChildItem(item), identity))
            return inside;
    }
    return nullptr;
}

}  // namespace

void fillPanelTree(CTreeCtrl& tree, long ixPanel, HTREEITEM parent, long selectIdentity,
                   bool withEquipment, bool onlyShown) {
    // A start panel counts as its own ancestor, so it cannot appear again inside its branch. A
    // value below 1 names no panel and adds nothing here.
    std::vector<long> ancestors;
    if (ixPanel > 0)
        ancestors.push_back(ixPanel);
    fillPanelBranch(tree, ixPanel, parent, withEquipment, onlyShown, ancestors);
    // Selected once the tree is whole, so that neither a hidden top panel nor the order of the
    // branches can move the selection off the wanted device (its first place in display order).
    HTREEITEM first =
        parent == TVI_ROOT || parent == nullptr ? tree.GetRootItem() : tree.GetChildItem(parent);
    HTREEITEM wanted = selectIdentity != 0 ? findIdentity(tree, first, selectIdentity) : nullptr;
    // Only a fill of the whole tree falls back to its first item; a fill below an existing item
    // leaves the current selection alone when the wanted device is not there.
    if (wanted == nullptr && (parent == TVI_ROOT || parent == nullptr))
        wanted = first;
    if (wanted != nullptr)
        tree.Select(wanted, TVGN_CARET);
}

void addOneLineEquipmentToTree(CTreeCtrl& tree, long ixPanel, HTREEITEM parent,
                               long selectIdentity) {
    // Equipment the LISP layer removed stays in its table marked deleted; a row whose mark is
    // NULL was never removed.
    const CString notDeleted = "(tblEquL.bDeleted = 0 or tblEquL.bDeleted Is Null) and ";
    // Column order matters: the loop below takes the first value as the identity and the second as
    // the text. The parentheses in notDeleted are needed too, as AND binds tighter than OR and the
    // NULL case would otherwise escape the conditions around it.
    CString sql = "select tblEquL.ixEquL, tblEquL.EQU_CALLOUT ";
    // Without a panel, only equipment that has no first circuit is listed; with one, the equipment
    // whose first circuit belongs to that panel.
    if (ixPanel < 1) {
        sql += "from tblEquL ";
        sql +=
            "where tblEquL.bShowOnOneLine = -1 and " +
            notDeleted + "tblEquL.ixCircuit1 Is Null ";
    } else {
        sql += "from tblEquL, tblCircuit ";
        sql +=
            "where tblEquL.bShowOnOneLine = -1 and " + notDeleted +
            "tblEquL.ixCircuit1 = tblCircuit.ixCircuit and tblCircuit.ixPanel = ";
        sql += formatInt(static_cast<int>(ixPanel));
    }
    for (const std::vector<VARIANT>& record : queryRecords(sql)) {
        if (record.size() < 2)
            continue;
        // Negated to keep it apart from panels: equipment 12 becomes -12, while panel 12 stays 12.
        // A selectIdentity for equipment must be passed negated as well.
        const long identity = -variantToLong(record[0]);
        HTREEITEM item =
            tree.InsertItem((textOf(record[1]) + " (Equipment)").GetString(), parent, TVI_LAST);
        tree.SetItemData(item, asItemData(identity));
        if (selectIdentity != 0 && identity == selectIdentity)
            tree.Select(item, TVGN_CARET);
    }
}

void fillPanelList(CListBox& list, long selectIxPanel) {
    list.ResetContent();
    const CString sql = CString("SELECT ixPanel, iPanelType, iSubType, sDescription") +
                        " FROM tblPanel" + " ORDER BY iPanelType, iSubType, sDescription";
    bool selected = false;
    for (const std::vector<VARIANT>& record : queryRecords(sql)) {
        if (record.size() < 4)
            continue;
        const long ix = variantToLong(record[0]);
        const long subType = isNull(record[2]) ? 0 : variantToLong(record[2]);
        const CString text = textOf(record[3]).TrimRight() + " (" +
                             tblPanel::GetPanelTypeName(variantToLong(record[1]), subType) + ")";
        const int row = list.AddString(text.GetString());
        list.SetItemData(row, asItemData(ix));
        if (ix == selectIxPanel) {
            list.SetCurSel(row);
            selected = true;
        }
    }
    // A sorted list moves rows as they are added: the selection is made again on the final row.
    if (selected) {
        for (int row = 0; row < list.GetCount(); ++row)
            if (fromItemData(list.GetItemData(row)) == selectIxPanel) {
                list.SetCurSel(row);
                break;
            }
    } else {
        // The wanted panel is not in the list, so the first row is taken.
        list.SetCurSel(0);
    }
}

void fillOneLineBlockList(CListBox& list, int kind, long deviceTypeCode,
                          const CString& branchCircuitDefault) {
    list.ResetContent();
    const char* filter = nullptr;
    switch (kind) {
        case kOneLineDeviceBlocks:
            filter = " WHERE bOneLineDevice <> 0";
            break;
        case kBranchCircuitDeviceBlocks:
            filter = " WHERE bBranchCircuitDevice <> 0";
            break;
        case kWireBlocks:
            filter = " WHERE bWireBlock <> 0";
            break;
        // An unknown kind leaves the list empty, as it was cleared above.
        default:
            return;
    }
    const CString sql = CString(
                            "select ixDwgOneLine, sDescription, iOneLineDeviceDefault, "
                            "sBranchCircuitDeviceDefault") +
                        " FROM tblDwgOneLine" + filter + " ORDER BY iSortOrder";
    int selected = -1;
    for (const std::vector<VARIANT>& record : queryRecords(sql)) {
        if (record.size() < 4)
            continue;
        const int row = list.AddString(textOf(record[1]).TrimRight().GetString());
        list.SetItemData(row, asItemData(variantToLong(record[0])));
        // The default is matched by device type code for one-line devices and by text for branch
        // circuits; a NULL default matches nothing. If several rows match, the last one wins.
        const bool isDefault = (kind == kOneLineDeviceBlocks && !isNull(record[2]) &&
                                variantToLong(record[2]) == deviceTypeCode) ||
                               (kind == kBranchCircuitDeviceBlocks && !isNull(record[3]) &&
                                textOf(record[3]).TrimRight() == branchCircuitDefault);
        if (isDefault)
            selected = row;
    }
    // Wire lists stop here, before the two panel entries are put in.
    if (kind == kWireBlocks) {
        if (selected >= 0)
            list.SetCurSel(selected);
        return;
    }
    list.InsertString(0, "Panel Box and Bus");
    list.SetItemData(0, asItemData(kPanelBoxAndBus));
    list.InsertString(1, "Panel Box");
    list.SetItemData(1, asItemData(kPanelBox));
    if (selected >= 0) {
        // The two entries inserted at the top pushed the rows down: a default found at row 3 is
        // now at row 5.
        list.SetCurSel(selected + 2);
    } else if (kind == kOneLineDeviceBlocks) {
        CApplicationElec* application = getApplication();
        const CString showBus =
            getGlobalText(application ? application->GetTblGlobal() : nullptr, "OLD-SHOWBUS");
        // Rows 0 and 1 are the entries with and without the bus, so any setting other than YES
        // selects the plain box.
        list.SetCurSel(showBus == "YES" ? 0 : 1);
    } else {
        list.SetCurSel(1);
    }
}

void fillWireBlockList(CListBox& list, bool withNoBlock, bool withNoChange) {
    fillOneLineBlockList(list, kWireBlocks, 0, CString());
    if (withNoBlock) {
        list.InsertString(0, "<No Block>");
        list.SetItemData(0, asItemData(kNoBlock));
    }
    // Inserted at row 0 after the other entry, so with both flags set <No Change> comes first and
    // <No Block> second.
    if (withNoChange) {
        list.InsertString(0, "<No Change>");
        list.SetItemData(0, asItemData(kNoChange));
    }
}

void showBlockPreview(CListBox& list, CSlide& preview, const CString& table,
                      const CString& indexColumn) {
    // An image name takes precedence over the block name: once a row has one, the block's own
    // slide is not tried, even if the image cannot be shown.
    const int row = list.GetCurSel();
    if (row < 0) {
        clearPreview(preview);
        return;
    }
    const long key = fromItemData(list.GetItemData(row));
    const CString sql = "select sImageName, sBlockName from " + table + " where " + indexColumn +
                        " = " + formatInt(static_cast<int>(key));
    const std::vector<std::vector<VARIANT>> records = queryRecords(sql);
    if (records.empty() || records[0].size() < 2) {
        clearPreview(preview);
        return;
    }
    CString image = textOf(records[0][0]);
    image.Trim();
    CString block = textOf(records[0][1]);
    block.Trim();
    if (!image.IsEmpty()) {
        CString found = findSupportFile(image);
        if (!found.IsEmpty()) {
            // The upper-case copy is only for comparing the ending; the path itself is passed on
            // with its case unchanged. A file found with another ending is not shown.
            CString upper = found;
            upper.MakeUpper();
            if (upper.Right(3) == "SLD") {
                showSlide(preview, found);
                return;
            }
        } else {
            // The name may be stored without its ending: "motor" is tried again as "motor.sld".
            found = findSupportFile(image + ".sld");
            if (!found.IsEmpty()) {
                showSlide(preview, found);
                return;
            }
        }
        // Nothing to show for this row: never the picture of the previous choice.
        clearPreview(preview);
        return;
    }
    const CString slide = findSupportFile(block + ".sld");
    if (!slide.IsEmpty()) {
        showSlide(preview, slide);
        return;
    }
    // With no slide, the preview is hidden if the block's drawing file is found, and otherwise
    // stays visible but blank.
    const bool drawing = !findSupportFile(block + ".dwg").IsEmpty();
    preview.ShowWindow(drawing ? SW_HIDE : SW_SHOW);
    preview.SetSlideFile("");
}

void showOneLineBlockPreview(CListBox& list, CSlide& preview) {
    showBlockPreview(list, preview, "tblDwgOneLine", "ixDwgOneLine");
}

void showOneLineDeviceBlockPreview(CListBox& list, CSlide& preview) {
    // The fallback 0 sends an empty selection to the ordinary preview, which clears the picture.
    // The built-in entries must have negative codes to get past this test.
    const long data = selectedItemData(list, 0);
    if (data >= 0 || list.GetCurSel() < 0) {
        showOneLineBlockPreview(list, preview);
        return;
    }
    const char* name = data == kPanelBoxAndBus ? "qv_elec-old-panelWithBus.sld"
                       : data == kPanelBox     ? "qv_elec-old-panelWithoutBus.sld"
                                               : nullptr;
    if (name == nullptr)
        return;
    const CString found = findSupportFile(name);
    if (found.IsEmpty())
        clearPreview(preview);
    else
        showSlide(preview, found);
}

// Returns 0 when nothing is selected, the same value that fillPanelTree takes as no wanted device.
long selectedIdentity(const CTreeCtrl& tree) {
    HTREEITEM item = tree.GetSelectedItem();
    return item ? fromItemData(tree.GetItemData(item)) : 0;
}

// The fallback should be a value that no row carries if the caller has to recognise an empty
// selection.
long selectedItemData(const CListBox& list, long fallback) {
    const int row = list.GetCurSel();
    return row >= 0 ? fromItemData(list.GetItemData(row)) : fallback;
}
