// Layers and text styles by key: the application object resolves a key through the current
// project's layer-key, layer and text-style tables to a host layer or text style, and creates
// what the current document lacks from the project's definition.
#include <cstdlib>

#include "database/tables/tblLayer.h"
#include "database/tables/tblLayerKey.h"
#include "database/tables/tblTextStyle.h"
#include "host/application.h"
#include "host/command_wrapper.h"
#include "host/formatting.h"
#include "host/lisp_args.h"
#include "host/modelspace.h"
#include "platform/host/adslisp.h"
#include "platform/host/cmdline.h"
#include "platform/host/dbsymtb.h"

namespace {

constexpr const char* kDefaultKey = "DEFAULT";
constexpr double kDefaultTextHeight = 0.1;
constexpr const char* kDefaultFontStyle = "SIMPLEX";
constexpr const char* kLastResortStyle = "Standard";
constexpr const char* kDefaultLinetype = "CONTINUOUS";

// The host's lineweight codes run from -3 (by default) to 211 (2.11 mm).
bool toLineWeight(const CString& text, AcDb::LineWeight& weight) {
    char* end = nullptr;
    long code = std::strtol(text.GetString(), &end, 10);
    if (end == text.GetString() || code < -3 || code > 211) return false;
    weight = static_cast<AcDb::LineWeight>(code);
    return true;
}

// Opens the layer for write and clears its locked flag: a resolved layer is always usable.
void unlockLayer(AcDbObjectId layerId) {
    AcDbLayerTableRecord* layer = nullptr;
    if (acdbOpenObject(layer, layerId, AcDb::kForWrite) != Acad::eOk) return;
    layer->setIsLocked(false);
    layer->close();
}

// A new layer record from the definition tblLayer holds; NULL when the linetype table, needed
// for a linetype other than the default, cannot be opened.
AcDbLayerTableRecord* newLayerRecord(tblLayer& definition, AcDbDatabase* database) {
    auto* record = new AcDbLayerTableRecord();
    long color = 0;
    if (definition.GetIColor(color)) record->setColorIndex(static_cast<Adesk::UInt16>(color));
    record->setName(definition.GetSName());
    record->setIsPlottable(definition.GetBPlot());
    CString linetype = definition.GetSLinetype();
    linetype.MakeUpper();
    if (linetype != kDefaultLinetype) {
        AcDbLinetypeTable* linetypes = nullptr;
        if (database->getLinetypeTable(linetypes, AcDb::kForRead) != Acad::eOk) {
            delete record;
            return nullptr;
        }
        AcDbObjectId linetypeId;
        if (linetypes->getAt(linetype, linetypeId) == Acad::eOk)
            record->setLinetypeObjectId(linetypeId);
        linetypes->close();
    }
    CString lineweight;
    AcDb::LineWeight weight = AcDb::kLnWtByLwDefault;
    if (definition.GetSLineweight(lineweight) && !lineweight.IsEmpty() &&
        toLineWeight(lineweight, weight))
        record->setLineWeight(weight);
    return record;
}

// Adds the new layer to the table (open for read; left open for read). The plot style is set
// once the record is in the database.
bool addLayerRecord(AcDbLayerTable* table, AcDbLayerTableRecord* record, tblLayer& definition) {
    WorkingDocumentLock lock;
    if (table->upgradeOpen() != Acad::eOk) {
        delete record;
        return false;
    }
    AcDbObjectId id;
    bool added = table->add(id, record) == Acad::eOk;
    if (added) {
        CString plotStyle;
        if (definition.GetSPlotstyle(plotStyle)) record->setPlotStyleName(plotStyle);
        record->close();
    } else {
        delete record;
    }
    table->downgradeOpen();
    return added;
}

}  // namespace

bool CApplication::GetLayerId(const CString& key, AcDbObjectId& layerId, bool useLayerSystem,
                              int ixLayerSystem) {
    int ix = useLayerSystem ? ixLayerSystem : 0;
    tblLayerKey* keys = GetTblLayerKey();
    tblLayer* layers = GetTblLayer();
    if (keys == nullptr || layers == nullptr) return false;
    if (!keys->FindByIsxLayerSystemKey(ix, key) && !keys->FindByIsxLayerSystemKey(ix, kDefaultKey)) {
        acutPrintf("\nLayer key %s:%s does not exist in the database.", key.GetString(),
                   formatInt(ix).GetString());
        return false;
    }
    if (!layers->FindByIx(keys->GetIxLayer())) {
        acutPrintf("\nLayer corresponding to layer key %s:%s does not exist in the database.",
                   key.GetString(), formatInt(ix).GetString());
        return false;
    }
    CString name = layers->GetSName();

    AcDbDatabase* database = getCurrentDocumentDatabase();
    AcDbLayerTable* table = nullptr;
    if (database == nullptr || database->getLayerTable(table, AcDb::kForRead) != Acad::eOk)
        return false;
    AcDbObjectId found;
    if (table->getAt(name, found) != Acad::eOk) {
        AcDbLayerTableRecord* record = newLayerRecord(*layers, database);
        if (record == nullptr || !addLayerRecord(table, record, *layers)) {
            table->close();
            return false;
        }
        if (table->getAt(name, found) != Acad::eOk) {
            table->close();
            return false;
        }
    }
    table->close();
    layerId = found;
    unlockLayer(layerId);
    return true;
}

bool CApplication::GetTextStyleId(const CString& key, AcDbObjectId& styleId, double& height) {
    tblTextStyle* styles = GetTblTextStyle();
    if (styles == nullptr) return false;

    CString name;
    if (styles->FindBySKey(key)) {
        bool nameMissing = !styles->GetSStyleName(name);
        bool heightMissing = !styles->GetDHeight(height);
        // Only what the key's row lacks comes from the DEFAULT row.
        if ((nameMissing || heightMissing) && styles->FindBySKey(kDefaultKey)) {
            if (nameMissing && !styles->GetSStyleName(name)) name = kDefaultFontStyle;
            if (heightMissing && !styles->GetDHeight(height)) height = kDefaultTextHeight;
        }
    }
    if (name.IsEmpty()) name = kLastResortStyle;
    if (height == 0.0) height = kDefaultTextHeight;
    height *= getDrawingScale();

    AcDbDatabase* database = getCurrentDocumentDatabase();
    AcDbTextStyleTable* table = nullptr;
    if (database == nullptr || database->getTextStyleTable(table, AcDb::kForRead) != Acad::eOk)
        return false;
    AcDbObjectId found;
    if (table->getAt(name, found) == Acad::eOk) {
        table->close();
        styleId = found;
        return true;
    }

    WorkingDocumentLock lock;
    auto* record = new AcDbTextStyleTableRecord();
    bool ok = record->setName(name) == Acad::eOk &&
              record->setFileName(name + ".shx") == Acad::eOk &&
              table->upgradeOpen() == Acad::eOk;
    if (ok && table->add(record) == Acad::eOk) {
        record->close();
    } else {
        delete record;  // built but not added
        ok = false;
    }
    ok = ok && table->getAt(name, found) == Acad::eOk;
    table->close();
    if (ok) styleId = found;
    return ok;
}

void CApplication::GetLayerForLisp() {
    acedRetNil();
    WorkerArguments args;
    resbuf*& cursor = args.cursor;
    CString key;
    bool resolve = getLispString(cursor, key);
    bool useLayerSystem = false;
    int ixLayerSystem = 0;
    if (resolve) {
        if (getLispInt(cursor, ixLayerSystem)) {
            useLayerSystem = true;
        } else {
            // Only nil means "no layer system"; T, any other value or no argument give nil.
            resolve = cursor != nullptr && cursor->restype == RTNIL;
        }
    }
    AcDbObjectId layerId;
    if (resolve && GetLayerId(key, layerId, useLayerSystem, ixLayerSystem)) {
        AcDbLayerTableRecord* layer = nullptr;
        if (acdbOpenObject(layer, layerId, AcDb::kForRead) == Acad::eOk) {
            acedRetStr(layer->getName());
            layer->close();
        }
    }
}
