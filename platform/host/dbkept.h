// Records the host reads from a DXF file but has no class for, kept whole: an entity of a type
// it does not draw (a 3D face, a ray, an image, a custom entity of a module that is not loaded)
// and the objects such entities point to (an image's definition). Each keeps its type name and
// its groups as read and is written back unchanged, to the drawing file and to DXF, in the
// space or block it came from.
#pragma once

#include <string>
#include <vector>

#include "platform/host/dbentity.h"

namespace qv::db {

// One group of a kept record. A group that refers to another object by handle (codes 320-369,
// 390-399, 480-481) holds that object too, when the file had it: a DXF export writes the
// object's handle there, and "0" when it is gone.
struct KeptGroup {
    int code = 0;
    std::string value;
    AcDbObjectId ref;
};

bool isReferenceCode(int code);

// The record: its type name (the DXF 0 group) and its groups without the record's own handle
// (5) and owner (the 330 outside the 102 sections), which the writer supplies.
struct KeptRecord {
    std::string type;
    std::vector<KeptGroup> groups;
    Acad::ErrorStatus dwgIn(AcDbDwgFiler* filer);
    void dwgOut(AcDbDwgFiler* filer) const;
};

// The DXF name a kept CLASS record is for (the class of the kept entities of that type, as the
// file they came from listed it); empty for any other record.
std::string classRecordName(const KeptRecord& record);

}  // namespace qv::db

// An entity kept whole. It draws nothing and refuses to be transformed (its geometry is not
// known); its layer and colour are the host's like any entity's, and written in place of the
// ones read.
class AcDbKeptEntity : public AcDbEntity {
    ACRX_DECLARE_MEMBERS(AcDbKeptEntity)
public:
    AcDbKeptEntity() = default;
    explicit AcDbKeptEntity(qv::db::KeptRecord record) : record_(std::move(record)) {}
    const qv::db::KeptRecord& qvRecord() const;
    qv::db::KeptRecord& qvMutableRecord();
    // The type as read, open or not (as a proxy answers with the type it stands for).
    const char* qvType() const { return record_.type.c_str(); }

    Adesk::Boolean worldDraw(AcGiWorldDraw* worldDraw) override;
    void list() const override;
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;

private:
    qv::db::KeptRecord record_;
};

// An object of the OBJECTS section that a kept entity points to, kept whole with it.
class AcDbKeptObject : public AcDbObject {
    ACRX_DECLARE_MEMBERS(AcDbKeptObject)
public:
    AcDbKeptObject() = default;
    explicit AcDbKeptObject(qv::db::KeptRecord record) : record_(std::move(record)) {}
    const qv::db::KeptRecord& qvRecord() const;
    qv::db::KeptRecord& qvMutableRecord();

    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;

private:
    qv::db::KeptRecord record_;
};
