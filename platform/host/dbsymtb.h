// Symbol tables and their records: blocks, layers, linetypes, text styles and registered
// applications. Names compare without regard to case, as on the host.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/geom/point3d.h"
#include "platform/host/dbentity.h"
#include "platform/ui/cstring.h"

class AcDbSymbolTableRecord : public AcDbObject {
    ACRX_DECLARE_MEMBERS(AcDbSymbolTableRecord)
public:
    const char* getName() const { return name_.c_str(); }
    Acad::ErrorStatus getName(CString& name) const;
    // A name that the host accepts: not empty, at most 255 characters, none of <>/\":;?*|,=`.
    Acad::ErrorStatus setName(const char* name);

    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;

private:
    // Tells the owning table, if any, that the name changed from before.
    void renamed(const std::string& before);
    std::string name_;
};

class AcDbSymbolTableIterator;

class AcDbSymbolTable : public AcDbObject {
    ACRX_DECLARE_MEMBERS(AcDbSymbolTable)
public:
    bool has(const char* name) const;
    bool has(AcDbObjectId id) const;
    Acad::ErrorStatus getAt(const char* name, AcDbObjectId& id, bool getErased = false) const;
    Acad::ErrorStatus getAt(const char* name, AcDbSymbolTableRecord*& record, AcDb::OpenMode mode,
                            bool openErased = false) const;
    // Adds a new record (it becomes resident and stays open for write; the caller closes it).
    // Needs the table open for write; eDuplicateRecordName when the name is taken.
    Acad::ErrorStatus add(AcDbSymbolTableRecord* record);
    Acad::ErrorStatus add(AcDbObjectId& id, AcDbSymbolTableRecord* record);
    // Iterates the records in the order they were added; the caller deletes the iterator.
    Acad::ErrorStatus newIterator(AcDbSymbolTableIterator*& iterator, bool atBeginning = true,
                                  bool skipDeleted = true) const;

    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;

    // --- host side --------------------------------------------------------------------------------
    const std::vector<AcDbObjectId>& qvRecords() const { return records_; }
    // Links a record that is already resident (reading a drawing).
    void qvLink(AcDbObjectId id);
    // The class of records this table holds.
    virtual AcRxClass* qvRecordClass() const = 0;
    // A record of this table changed its name (its index entry moves).
    void qvRenamed(AcDbObjectId id, const std::string& before, const std::string& after);

private:
    std::vector<AcDbObjectId> records_;
    // The records by name in upper case (names compare without case), each name's records in the
    // order they were linked, and the records' slots: look-ups take constant time.
    std::unordered_map<std::string, std::vector<AcDbObjectId>> byName_;
    std::unordered_set<const void*> slots_;
};

class AcDbSymbolTableIterator {
public:
    AcDbSymbolTableIterator(std::vector<AcDbObjectId> ids, bool skipDeleted);
    bool done() const { return pos_ >= ids_.size(); }
    void start(bool atBeginning = true, bool skipDeleted = true);
    void step(bool forward = true, bool skipDeleted = true);
    Acad::ErrorStatus getRecordId(AcDbObjectId& id) const;
    Acad::ErrorStatus getRecord(AcDbSymbolTableRecord*& record, AcDb::OpenMode mode,
                                bool openErased = false) const;

private:
    void skip();
    std::vector<AcDbObjectId> ids_;
    std::size_t pos_ = 0;
    bool skipDeleted_ = true;
};

// --- blocks --------------------------------------------------------------------------------------
class AcDbBlockTableRecordIterator;

class AcDbBlockTableRecord : public AcDbSymbolTableRecord {
    ACRX_DECLARE_MEMBERS(AcDbBlockTableRecord)
public:
    AcDbBlockTableRecord();
    ~AcDbBlockTableRecord() override;
    // Makes a new entity resident in the record's database, owned by the record, and leaves it
    // open for write (the caller closes it). Needs the record open for write; an entity already
    // in a database gives eAlreadyInDb.
    Acad::ErrorStatus appendAcDbEntity(AcDbEntity* entity);
    Acad::ErrorStatus appendAcDbEntity(AcDbObjectId& id, AcDbEntity* entity);
    // The caller deletes the iterator.
    Acad::ErrorStatus newIterator(AcDbBlockTableRecordIterator*& iterator, bool atBeginning = true,
                                  bool skipDeleted = true) const;
    AcGePoint3d origin() const { return origin_; }
    Acad::ErrorStatus setOrigin(const AcGePoint3d& origin);
    bool hasAttributeDefinitions() const;
    bool isLayout() const;
    // The file a block was inserted from (set by insert); empty otherwise.
    const char* pathName() const { return path_.c_str(); }

    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;

    // --- host side --------------------------------------------------------------------------------
    const std::vector<AcDbObjectId>& qvEntities() const { return entities_; }
    void qvLink(AcDbObjectId id) { entities_.push_back(id); }
    void qvSetPathName(std::string path) { path_ = std::move(path); }

private:
    AcGePoint3d origin_;
    std::string path_;
    std::vector<AcDbObjectId> entities_;
};

class AcDbBlockTableRecordIterator {
public:
    AcDbBlockTableRecordIterator(std::vector<AcDbObjectId> ids, bool skipDeleted);
    bool done() const { return pos_ >= ids_.size(); }
    void start(bool atBeginning = true, bool skipDeleted = true);
    void step(bool forward = true, bool skipDeleted = true);
    Acad::ErrorStatus getEntityId(AcDbObjectId& id) const;
    Acad::ErrorStatus getEntity(AcDbEntity*& entity, AcDb::OpenMode mode, bool openErased = false) const;

private:
    void skip();
    std::vector<AcDbObjectId> ids_;
    std::size_t pos_ = 0;
    bool skipDeleted_ = true;
};

#define ACDB_MODEL_SPACE "*Model_Space"
#define ACDB_PAPER_SPACE "*Paper_Space"

class AcDbBlockTable : public AcDbSymbolTable {
    ACRX_DECLARE_MEMBERS(AcDbBlockTable)
public:
    using AcDbSymbolTable::getAt;
    Acad::ErrorStatus getAt(const char* name, AcDbBlockTableRecord*& record, AcDb::OpenMode mode,
                            bool openErased = false) const;
    AcRxClass* qvRecordClass() const override;
};

// --- layers --------------------------------------------------------------------------------------
class AcDbLayerTableRecord : public AcDbSymbolTableRecord {
    ACRX_DECLARE_MEMBERS(AcDbLayerTableRecord)
public:
    Adesk::UInt16 colorIndex() const { return color_; }
    Acad::ErrorStatus setColorIndex(Adesk::UInt16 color);
    AcDbObjectId linetypeObjectId() const { return linetype_; }
    Acad::ErrorStatus setLinetypeObjectId(AcDbObjectId id);
    AcDb::LineWeight lineWeight() const { return weight_; }
    Acad::ErrorStatus setLineWeight(AcDb::LineWeight weight);
    bool isPlottable() const { return plottable_; }
    Acad::ErrorStatus setIsPlottable(bool plottable);
    const char* plotStyleName() const { return plotStyle_.c_str(); }
    Acad::ErrorStatus setPlotStyleName(const char* name);
    bool isLocked() const { return locked_; }
    void setIsLocked(bool locked);
    bool isFrozen() const { return frozen_; }
    void setIsFrozen(bool frozen);
    bool isOff() const { return off_; }
    void setIsOff(bool off);

    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;

private:
    Adesk::UInt16 color_ = 7;
    AcDbObjectId linetype_;
    AcDb::LineWeight weight_ = AcDb::kLnWtByLwDefault;
    bool plottable_ = true;
    std::string plotStyle_ = "Normal";
    bool locked_ = false;
    bool frozen_ = false;
    bool off_ = false;
};

class AcDbLayerTable : public AcDbSymbolTable {
    ACRX_DECLARE_MEMBERS(AcDbLayerTable)
public:
    using AcDbSymbolTable::getAt;
    Acad::ErrorStatus getAt(const char* name, AcDbLayerTableRecord*& record, AcDb::OpenMode mode,
                            bool openErased = false) const;
    AcRxClass* qvRecordClass() const override;
};

// --- linetypes -------------------------------------------------------------------------------------
class AcDbLinetypeTableRecord : public AcDbSymbolTableRecord {
    ACRX_DECLARE_MEMBERS(AcDbLinetypeTableRecord)
public:
    const char* comments() const { return comments_.c_str(); }
    Acad::ErrorStatus setComments(const char* text);
    // Dash lengths: positive drawn, negative gaps, 0 dots.
    const std::vector<double>& dashes() const { return dashes_; }
    Acad::ErrorStatus setDashes(std::vector<double> dashes);
    double patternLength() const;

    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;

private:
    std::string comments_;
    std::vector<double> dashes_;
};

class AcDbLinetypeTable : public AcDbSymbolTable {
    ACRX_DECLARE_MEMBERS(AcDbLinetypeTable)
public:
    using AcDbSymbolTable::getAt;
    Acad::ErrorStatus getAt(const char* name, AcDbLinetypeTableRecord*& record, AcDb::OpenMode mode,
                            bool openErased = false) const;
    AcRxClass* qvRecordClass() const override;
};

// --- text styles -------------------------------------------------------------------------------------
class AcDbTextStyleTableRecord : public AcDbSymbolTableRecord {
    ACRX_DECLARE_MEMBERS(AcDbTextStyleTableRecord)
public:
    Acad::ErrorStatus fileName(const char*& name) const;
    const char* fileName() const { return font_.c_str(); }
    Acad::ErrorStatus setFileName(const char* name);
    // Fixed height; 0 lets each text choose.
    double textSize() const { return height_; }
    Acad::ErrorStatus setTextSize(double height);
    double xScale() const { return widthFactor_; }
    Acad::ErrorStatus setXScale(double factor);

    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;

private:
    std::string font_ = "txt";
    double height_ = 0.0;
    double widthFactor_ = 1.0;
};

class AcDbTextStyleTable : public AcDbSymbolTable {
    ACRX_DECLARE_MEMBERS(AcDbTextStyleTable)
public:
    using AcDbSymbolTable::getAt;
    Acad::ErrorStatus getAt(const char* name, AcDbTextStyleTableRecord*& record, AcDb::OpenMode mode,
                            bool openErased = false) const;
    AcRxClass* qvRecordClass() const override;
};

// --- registered applications -------------------------------------------------------------------------------------
class AcDbRegAppTableRecord : public AcDbSymbolTableRecord {
    ACRX_DECLARE_MEMBERS(AcDbRegAppTableRecord)
};

class AcDbRegAppTable : public AcDbSymbolTable {
    ACRX_DECLARE_MEMBERS(AcDbRegAppTable)
public:
    using AcDbSymbolTable::getAt;
    AcRxClass* qvRecordClass() const override;
};
