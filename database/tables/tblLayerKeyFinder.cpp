#include "database/tables/row_support.h"
#include "database/tables/tblLayerKey.h"
#include "host/geometry_utils.h"

// Layer system 0 stands for no layer system: it is sought as an empty key part, which finds only
// the rows whose ixLayerSystem is NULL.
bool tblLayerKey::FindByIsxLayerSystemKey(long ixLayerSystem, CString sKey) {
    static constexpr qv::rows::TableRef table{"tblLayerKey", "ixLayerKey"};
    const VARIANT system =
        ixLayerSystem == 0 ? VARIANT(makeEmptyVariant()) : qv::rows::longKey(ixLayerSystem);
    if (!qv::rows::findRow(pDatabase, table, "isxLayerSystemKey", system, qv::rows::textKey(sKey),
                           loader())) {
        return false;
    }
    ClearDirty();
    return true;
}
