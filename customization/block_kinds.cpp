/*
 * Holds the fixed table of block kinds and gives access to it as a whole or by class name.
 * blockKinds() hands out a view for walking the entries, and findBlockKind() searches the same
 * array, so both lead to the same objects. The table is constant, so no set-up call is needed.
 */
#include "customization/block_kinds.h"

#include <array>
#include <cstring>

namespace {
// The array size must equal the number of entries: a tenth one wouldn't compile, and a missing one
// would leave a zeroed entry whose null className reaches strcmp.
constexpr std::array<BlockKind, 9> kBlockKinds{{
    {"CDwgLtgCustomization", 124, "qv_elec-customizeDwgLtg", "qv_elec:dwgLtgCustomization",
     "tblDwgLtg", "ixDwgLtg", "Ltg", "tblLtgS", "tblLtgM", "New Light Fixture Block"},
    {"CDwgRecCustomization", 127, "qv_elec-customizeDwgRec", "qv_elec:dwgRecCustomization",
     "tblDwgRec", "ixDwgRec", "Rec", "tblRecS", "tblRecM", "New Receptacle Block"},
    {"CDwgEquCustomization", 128, "qv_elec-customizeDwgEqu", "qv_elec:dwgEquCustomization",
     "tblDwgEqu", "ixDwgEqu", "Equ", "tblEquL", nullptr, "New Equipment Block"},
    {"CDwgJboxCustomization", 130, "qv_elec-customizeDwgJbox", "qv_elec:dwgJboxCustomization",
     "tblDwgJbox", "ixDwgJbox", "Jbox", "tblJboxS", "tblJboxM", "New Junction Box Block"},
    {"CDwgPanelCustomization", 131, "qv_elec-customizeDwgPanel", "qv_elec:dwgPanelCustomization",
     "tblDwgPanel", "ixDwgPanel", "Panel", "tblPanel", nullptr,
     "New One-Line Device Plan View Block"},
    {"CDwgPanSchCustomization", 132, "qv_elec-customizeDwgPanSch", "qv_elec:dwgPanSchCustomization",
     "tblDwgPanSch", "ixDwgPanSch", "PanSch", "tblPanel", "tblPanel", "New Panel Schedule Block"},
    {"CDwgSwitchCustomization", 133, "qv_elec-customizeDwgSwitch", "qv_elec:dwgSwitchCustomization",
     "tblDwgSwitch", "ixDwgSwitch", "Switch", "tblSwitchS", "tblSwitchM", "New Switch Block"},
    {"CDwgOneLineCustomization", 146, "qv_elec-customizeDwgOneLine",
     "qv_elec:dwgOneLineCustomization", "tblDwgOneLine", "ixDwgOneLine", "OneLine", nullptr,
     nullptr, "New One-Line Device Block"},
    {"CDwgLvdCustomization", 150, "qv_elec-customizeDwgLvd", "qv_elec:dwgLvdCustomization",
     "tblDwgLvd", "ixDwgLvd", "Lvd", "tblLvdS", "tblLvdM", "New Low Voltage Device Block"},
}};
}  // namespace

std::span<const BlockKind> blockKinds() {
    return kBlockKinds;
}

// Names are compared exactly, case included, and null is returned when none matches. The pointer
// leads into the static table, so it stays valid and must not be freed.
const BlockKind* findBlockKind(const char* className) {
    for (const BlockKind& kind : kBlockKinds)
        if (std::strcmp(kind.className, className) == 0)
            return &kind;
    return nullptr;
}
