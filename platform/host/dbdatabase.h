// The drawing database of the host: its objects (each with a handle and an id), the symbol
// tables, the drawing settings, and its files: the host's own drawing file (.qvd) read and
// written through the DWG filer, and DXF export and import.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/host/acadstatus.h"
#include "platform/host/dbcore.h"
#include "platform/host/dbid.h"

class AcDbObject;
class AcDbBlockTable;
class AcDbLayerTable;
class AcDbLinetypeTable;
class AcDbTextStyleTable;
class AcDbRegAppTable;
class AcDbSymbolTable;

// Share modes of readDwgFile (the values of the C runtime's share flags).
constexpr int _SH_DENYRW = 0x10;
constexpr int _SH_DENYWR = 0x20;
constexpr int _SH_DENYRD = 0x30;
constexpr int _SH_DENYNO = 0x40;

class AcDbDatabase {
public:
    // With buildDefaultDrawing, the database has what a new drawing has: the tables, model and
    // paper space, layer "0", the linetypes "ByBlock", "ByLayer" and "Continuous", the text
    // style "Standard" and the application "ACAD". Without, only the empty tables (readDwgFile
    // fills them).
    explicit AcDbDatabase(bool buildDefaultDrawing = true, bool noDocument = false);
    virtual ~AcDbDatabase();
    AcDbDatabase(const AcDbDatabase&) = delete;
    AcDbDatabase& operator=(const AcDbDatabase&) = delete;

    // --- symbol tables ------------------------------------------------------------------------
    Acad::ErrorStatus getBlockTable(AcDbBlockTable*& table, AcDb::OpenMode mode);
    Acad::ErrorStatus getLayerTable(AcDbLayerTable*& table, AcDb::OpenMode mode);
    Acad::ErrorStatus getLinetypeTable(AcDbLinetypeTable*& table, AcDb::OpenMode mode);
    Acad::ErrorStatus getTextStyleTable(AcDbTextStyleTable*& table, AcDb::OpenMode mode);
    Acad::ErrorStatus getRegAppTable(AcDbRegAppTable*& table, AcDb::OpenMode mode);
    Acad::ErrorStatus getSymbolTable(AcDbBlockTable*& table, AcDb::OpenMode mode) { return getBlockTable(table, mode); }
    Acad::ErrorStatus getSymbolTable(AcDbLayerTable*& table, AcDb::OpenMode mode) { return getLayerTable(table, mode); }
    Acad::ErrorStatus getSymbolTable(AcDbLinetypeTable*& table, AcDb::OpenMode mode) { return getLinetypeTable(table, mode); }
    Acad::ErrorStatus getSymbolTable(AcDbTextStyleTable*& table, AcDb::OpenMode mode) { return getTextStyleTable(table, mode); }
    Acad::ErrorStatus getSymbolTable(AcDbRegAppTable*& table, AcDb::OpenMode mode) { return getRegAppTable(table, mode); }
    AcDbObjectId blockTableId() const { return blockTable_; }
    AcDbObjectId layerTableId() const { return layerTable_; }
    AcDbObjectId linetypeTableId() const { return linetypeTable_; }
    AcDbObjectId textStyleTableId() const { return textStyleTable_; }
    AcDbObjectId regAppTableId() const { return regAppTable_; }
    AcDbObjectId layerZero() const;
    AcDbObjectId modelSpaceId() const;
    AcDbObjectId clayer() const { return clayer_.isNull() ? layerZero() : clayer_; }
    Acad::ErrorStatus setClayer(AcDbObjectId layer);
    AcDbObjectId textstyle() const { return textstyle_; }
    Acad::ErrorStatus setTextstyle(AcDbObjectId style);
    AcDbObjectId byLayerLinetype() const;
    AcDbObjectId continuousLinetype() const;

    // --- drawing settings ---------------------------------------------------------------------------
    // DIMSCALE: the drawing's annotation scale, model units per plotted unit (default 1).
    double dimscale() const { return dimscale_; }
    Acad::ErrorStatus setDimscale(double scale);
    // LTSCALE: the global linetype scale (default 1).
    double ltscale() const { return ltscale_; }
    Acad::ErrorStatus setLtscale(double scale);
    // TEXTSIZE: default height of new texts (default 0.2).
    double textsize() const { return textsize_; }
    Acad::ErrorStatus setTextsize(double size);

    // --- objects --------------------------------------------------------------------------------------
    // Makes a new object resident, owned by the database; it stays open for write.
    Acad::ErrorStatus addAcDbObject(AcDbObjectId& id, AcDbObject* object);
    // The object of a handle; eUnknownHandle when there is none.
    Acad::ErrorStatus getAcDbObjectId(AcDbObjectId& id, bool createIfNotFound, std::uint64_t handle) const;
    std::uint64_t handseed() const { return nextHandle_; }
    // Objects now resident (erased ones included).
    std::size_t objectCount() const { return objects_.size(); }
    // Objects of this database that are open now.
    int numOpenObjects() const;

    // --- files ------------------------------------------------------------------------------------------
    // Reads a drawing file (.qvd, or DXF by its extension .dxf) into this database, which must
    // have been made without a default drawing. A file that is missing gives eFileNotFound; one
    // that is truncated, corrupt or of another format gives eDwgNotRecoverable (or
    // eInvalidDwgVersion / eDxfReadAborted) and leaves the database empty.
    Acad::ErrorStatus readDwgFile(const char* fileName, int shareMode = _SH_DENYWR,
                                  bool allowCodePageConversion = false,
                                  const char* password = nullptr);
    // Writes the host's drawing file: first to a temporary file beside the target, which is
    // renamed over it only when complete. Objects open for write are written as they are.
    Acad::ErrorStatus saveAs(const char* fileName);
    // Writes the drawing file under the name it was read from or last saved under.
    Acad::ErrorStatus save();
    const char* filename() const { return fileName_.c_str(); }
    // DXF export of the whole drawing (standard entities as they are, custom entities as the
    // geometry they draw), written through a temporary file too.
    Acad::ErrorStatus dxfOut(const char* fileName, int precision = 16);
    // Saves the drawing as DXF, as the host's save does: like dxfOut, but the module's entities
    // are written as their own records (their classes in the CLASSES section, their DXF fields
    // and their drawing-file record), so that dxfIn with the module loaded gives them back. The
    // drawing takes the name.
    Acad::ErrorStatus qvDxfSaveAs(const char* fileName, int precision = 16);
    // Reads a DXF file's tables, blocks and entities into this database (empty, no default
    // drawing), as readDwgFile does for .dxf names.
    Acad::ErrorStatus dxfIn(const char* fileName);
    // Copies the model space of source into this database as a new block named name (with the
    // layers, linetypes, text styles, applications and blocks it uses that this database lacks).
    // With preserveSourceDatabase the source is left as it was. eDuplicateRecordName when this
    // database has a block of that name already.
    Acad::ErrorStatus insert(AcDbObjectId& blockId, const char* name, AcDbDatabase* source,
                             bool preserveSourceDatabase = true);

    // Text of the last file error (for messages): what was wrong with the file.
    const std::string& lastFileError() const { return lastFileError_; }

    // --- host side --------------------------------------------------------------------------------
    // Makes an object resident with the given handle (0: the next free one) and owner.
    AcDbObjectId qvAdd(AcDbObject* object, AcDbObjectId owner, std::uint64_t handle = 0);
    // Makes an object held inside a resident one (attribute, vertex) resident too; the parent
    // owns it. With open, it is left open for write.
    AcDbObjectId qvAddSubObject(AcDbObject* object, AcDbObject* parent, bool open = false);
    AcDbObjectId qvIdFromHandle(std::uint64_t handle) const;
    // Every resident object in handle order (erased ones included).
    std::vector<AcDbObjectId> qvObjects() const;
    bool qvHasDefaultDrawing() const { return !blockTable_.isNull(); }
    void qvSetFileName(std::string name) { fileName_ = std::move(name); }
    void qvSetLastFileError(std::string text) { lastFileError_ = std::move(text); }
    // Builds the empty tables (when absent) and, with defaults, the standard records.
    void qvBuildTables(bool defaults);
    // Forgets every object (a failed read).
    void qvClear();
    // The settings as the drawing file keeps them.
    struct Settings {
        double dimscale = 1.0;
        double ltscale = 1.0;
        double textsize = 0.2;
        std::uint64_t clayer = 0;
        std::uint64_t textstyle = 0;
    };
    Settings qvSettings() const;
    void qvApplySettings(const Settings& settings);
    void qvSetTableIds(AcDbObjectId blocks, AcDbObjectId layers, AcDbObjectId linetypes,
                       AcDbObjectId styles, AcDbObjectId apps);

private:
    struct Entry {
        qv::db::ObjectSlot* slot = nullptr;  // slot->object is the object (NULL once dropped)
        bool ownedHere = true;               // false for sub-objects, which their parent owns
    };
    void destroyObjects();
    std::vector<Entry> objects_;
    std::unordered_map<std::uint64_t, std::size_t> byHandle_;
    std::uint64_t nextHandle_ = 1;
    AcDbObjectId blockTable_, layerTable_, linetypeTable_, textStyleTable_, regAppTable_;
    AcDbObjectId clayer_, textstyle_;
    double dimscale_ = 1.0;
    double ltscale_ = 1.0;
    double textsize_ = 0.2;
    std::string fileName_;
    std::string lastFileError_;
};
