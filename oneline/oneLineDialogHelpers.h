// The controls shared by the one-line dialogs: the feed tree of devices, the flat list of panels,
// the block lists of tblDwgOneLine and the preview of the block chosen in such a list.
//
// Trees and lists carry a device identity as item data: +ixPanel for a panel-type device,
// -ixEquL for a piece of equipment, 0 for none. Block lists carry a block choice: an
// ixDwgOneLine, or a negative pseudo row whose meaning depends on the list (kDeviceBlock... in
// device block lists, kWireBlock... in wire block lists).
#pragma once

#include "host/grid/slide.h"
#include "platform/ui/controls.h"
#include "platform/ui/cstring.h"

// Block list kinds of fillOneLineBlockList.
constexpr int kOneLineDeviceBlocks = 0;
constexpr int kBranchCircuitDeviceBlocks = 1;
constexpr int kWireBlocks = 2;

// Pseudo rows of the device block lists (always rows 0 and 1).
constexpr long kPanelBoxAndBus = -1;
constexpr long kPanelBox = -2;
// Pseudo rows of the wire block lists.
constexpr long kNoBlock = -1;
constexpr long kNoChange = -2;

// Adds under parent the panels fed from panel ixPanel (the tops of the feed tree when ixPanel is
// below 1), recursively, optionally with the equipment shown on the one-line diagram; with
// onlyShown a panel hidden from the one-line diagram gets no item and what it feeds moves up to
// its parent. A feed loop in the database is followed once. When parent is the root, the item of
// selectIdentity is selected once the tree is filled, else the first top-level item.
void fillPanelTree(CTreeCtrl& tree, long ixPanel, HTREEITEM parent, long selectIdentity,
                   bool withEquipment, bool onlyShown);
// Adds under parent the equipment shown on the one-line diagram that a circuit of panel ixPanel
// feeds (the unfed such equipment when ixPanel is below 1); deleted equipment is left out.
void addOneLineEquipmentToTree(CTreeCtrl& tree, long ixPanel, HTREEITEM parent,
                               long selectIdentity);
// Every panel, "description (type name)", selectIxPanel selected (else row 0).
void fillPanelList(CListBox& list, long selectIxPanel);
// The blocks of a kind with the device's default preselected (see the kinds above).
void fillOneLineBlockList(CListBox& list, int kind, long deviceTypeCode,
                          const CString& branchCircuitDefault);
// The wire blocks with "<No Change>" and "<No Block>" on top as asked.
void fillWireBlockList(CListBox& list, bool withNoBlock, bool withNoChange);
// Shows in the preview the image of the table row keyed by the selected row's item data; the
// preview is cleared when the row has nothing to show.
void showBlockPreview(CListBox& list, CSlide& preview, const CString& table,
                      const CString& indexColumn);
void showOneLineBlockPreview(CListBox& list, CSlide& preview);
// As showOneLineBlockPreview, with the fixed slides of "Panel Box and Bus" and "Panel Box".
void showOneLineDeviceBlockPreview(CListBox& list, CSlide& preview);

// The identity of a tree's selected item; 0 when none is selected.
long selectedIdentity(const CTreeCtrl& tree);
// The item data of a list's selected row; fallback when none is selected.
long selectedItemData(const CListBox& list, long fallback);
