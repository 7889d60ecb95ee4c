/*
 * Reads, writes and hands out records that are held only as a type name and a list of coded
 * groups. The entity and object classes each wrap one KeptRecord: their dwgInFields and
 * dwgOutFields let the base class file its part first and then pass the same filer to the record,
 * so both directions must keep that order. Access to the record goes through a check that the
 * object is open for read or write.
 */
#include "platform/host/dbkept.h"

#include "platform/host/cmdline.h"
#include "platform/host/dbfiler.h"

ACRX_DXF_DEFINE_MEMBERS(AcDbKeptEntity, AcDbEntity, "", "")
ACRX_DXF_DEFINE_MEMBERS(AcDbKeptObject, AcDbObject, "", "")

namespace qv::db {

// Both dwgIn and dwgOut ask this to know whether an object id follows the group's text. Code 330
// has one, 370 has none. A change to the ranges would put the reader out of step with drawings
// already filed.
bool isReferenceCode(int code) {
    return (code >= 320 && code <= 369) || (code >= 390 && code <= 399) || code == 480 || code == 481;
}

// Per group: code, value, and for a reference group the object (a soft pointer, so that the
// drawing file's ids are translated like any other's).
Acad::ErrorStatus KeptRecord::dwgIn(AcDbDwgFiler* f) {
    // Filled aside and moved into place at the end, so a failed read leaves the record as it was.
    KeptRecord r;
    f->readString(r.type);
    Adesk::Int32 n = 0;
    if (f->readInt32(&n) != Acad::eOk) return f->filerStatus();
    if (n < 0 || r.type.empty()) return Acad::eFilerError;
    // The filer's status is tested on each round, so a damaged count stops at the first failed
    // read instead of adding empty groups up to n.
    for (Adesk::Int32 i = 0; i < n && f->filerStatus() == Acad::eOk; ++i) {
        KeptGroup g;
        Adesk::Int32 code = 0;
        f->readInt32(&code);
        g.code = code;
        f->readString(g.value);
        if (isReferenceCode(g.code)) f->readSoftPointerId(&g.ref);
        r.groups.push_back(std::move(g));
    }
    if (f->filerStatus() != Acad::eOk) return f->filerStatus();
    *this = std::move(r);
    return Acad::eOk;
}

void KeptRecord::dwgOut(AcDbDwgFiler* f) const {
    f->writeString(type);
    f->writeInt32(static_cast<Adesk::Int32>(groups.size()));
    for (const auto& g : groups) {
        f->writeInt32(g.code);
        f->writeString(g.value);
        if (isReferenceCode(g.code)) f->writeSoftPointerId(g.ref);
    }
}

std::string classRecordName(const KeptRecord& r) {
    // A CLASS record carries its DXF name in group 1; the first such group decides.
    if (r.type != "CLASS") return "";
    for (const auto& g : r.groups) {
        if (g.code == 1) return g.value;
    }
    return "";
}

}  // namespace qv::db

const qv::db::KeptRecord& AcDbKeptEntity::qvRecord() const { assertReadEnabled(); return record_; }
qv::db::KeptRecord& AcDbKeptEntity::qvMutableRecord() { assertWriteEnabled(); return record_; }

Adesk::Boolean AcDbKeptEntity::worldDraw(AcGiWorldDraw*) { return true; }

void AcDbKeptEntity::list() const {
    AcDbEntity::list();
    acutPrintf("%18s%s, kept as read (not drawn)\n", "", record_.type.c_str());
}

Acad::ErrorStatus AcDbKeptEntity::dwgInFields(AcDbDwgFiler* f) {
    if (Acad::ErrorStatus es = AcDbEntity::dwgInFields(f); es != Acad::eOk) return es;
    return record_.dwgIn(f);
}

Acad::ErrorStatus AcDbKeptEntity::dwgOutFields(AcDbDwgFiler* f) const {
    if (Acad::ErrorStatus es = AcDbEntity::dwgOutFields(f); es != Acad::eOk) return es;
    record_.dwgOut(f);
    return f->filerStatus();
}

const qv::db::KeptRecord& AcDbKeptObject::qvRecord() const { assertReadEnabled(); return record_; }
qv::db::KeptRecord& AcDbKeptObject::qvMutableRecord() { assertWriteEnabled(); return record_; }

Acad::ErrorStatus AcDbKeptObject::dwgInFields(AcDbDwgFiler* f) {
    if (Acad::ErrorStatus es = AcDbObject::dwgInFields(f); es != Acad::eOk) return es;
    return record_.dwgIn(f);
}

Acad::ErrorStatus AcDbKeptObject::dwgOutFields(AcDbDwgFiler* f) const {
    if (Acad::ErrorStatus es = AcDbObject::dwgOutFields(f); es != Acad::eOk) return es;
    record_.dwgOut(f);
    return f->filerStatus();
}
