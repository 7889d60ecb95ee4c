/*
 * Implements what database objects share: the open and close state, erasing, extended data, its
 * filing, and opening by id. The slot ties an object to its database; without one, the object is
 * nobody else's to see and counts as open for everything. With one, a caller goes through
 * qvOpenObjectAs, which calls qvOpen to count a reader or claim the single writer, and ends with
 * close. Extended data is held as one resbuf chain per application, owned by the object, and the
 * two filing functions must agree on its layout item by item.
 */
#include "platform/host/dbobject.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <cstdlib>
#include <set>

#include "platform/host/dbdatabase.h"
#include "platform/host/dbents.h"
#include "platform/host/dbfiler.h"
#include "platform/host/dbinternal.h"
#include "platform/host/dbsymtb.h"
#include "platform/host/docman.h"

ACRX_DEFINE_MEMBERS(AcDbObject, AcRxObject)

namespace {

// Compares without regard to case, so "Acad" and "ACAD" are one application. A null name matches
// nothing.
bool sameName(const std::string& a, const char* b) {
    if (b == nullptr || a.size() != std::strlen(b)) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

bool lockAllowsWrite(AcAp::DocLockMode mode) {
    return mode == AcAp::kWrite || mode == AcAp::kAutoWrite || mode == AcAp::kProtectedAutoWrite ||
           mode == AcAp::kXWrite;
}

// Extended-data group codes that setXData accepts.
bool isXDataCode(int code) { return code >= 1000 && code <= 1071; }

}  // namespace

AcDbObject::AcDbObject() { qv::db::registerHostClasses(); }

AcDbObject::~AcDbObject() { clearXData(); }

// The chains are raw pointers, so emptying the vector alone would leak them.
void AcDbObject::clearXData() {
    for (auto& app : xdata_) acutRelRb(app.items);
    xdata_.clear();
}

AcDbObjectId AcDbObject::objectId() const { return AcDbObjectId(slot_); }

AcDbDatabase* AcDbObject::database() const { return slot_ ? slot_->database : nullptr; }

// Upper-case hexadecimal without leading zeros: handle 255 gives "FF". An object without a slot
// gives "0".
std::string AcDbObject::handleText() const {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%llX",
                  static_cast<unsigned long long>(slot_ ? slot_->handle : 0));
    return buffer;
}

void AcDbObject::qvAttach(qv::db::ObjectSlot* slot, AcDbObjectId owner) {
    slot_ = slot;
    owner_ = owner;
}

// A writer may read too, and a sub-object that is not open itself follows its parent, up the whole
// chain.
bool AcDbObject::isReadEnabled() const {
    return slot_ == nullptr || readers_ > 0 || writer_ || (parent_ && parent_->isReadEnabled());
}
bool AcDbObject::isWriteEnabled() const {
    return slot_ == nullptr || writer_ || (parent_ && parent_->isWriteEnabled());
}
bool AcDbObject::isErased() const { return slot_ != nullptr && slot_->erased; }

void AcDbObject::assertReadThroughParent() const {
    if (!isReadEnabled()) throw qv::db::AccessViolation(std::string(isA() ? isA()->name() : "object") + " is not open for read");
}

void AcDbObject::assertWriteThroughParent() const {
    if (!isWriteEnabled()) throw qv::db::AccessViolation(std::string(isA() ? isA()->name() : "object") + " is not open for write");
}

// Keeps the rule of many readers or one writer. Every mode except kForWrite counts as a reader, so
// two such opens make readers_ 2 and a write request then gets eWasOpenForRead. Nothing is changed
// until all checks have passed, so a refused open needs no close.
Acad::ErrorStatus AcDbObject::qvOpen(AcDb::OpenMode mode, bool openErased) {
    if (slot_ == nullptr || slot_->database == nullptr) return Acad::eNotInDatabase;
    if (slot_->erased && !openErased) return Acad::eWasErased;
    if (mode != AcDb::kForWrite) {
        if (writer_) return Acad::eWasOpenForWrite;
        ++readers_;
        return Acad::eOk;
    }
    if (writer_) return Acad::eWasOpenForWrite;
    if (readers_ > 0) return Acad::eWasOpenForRead;
    // The lock is asked for only when the database belongs to a document; a database without one
    // is opened for write with no lock.
    if (AcApDocument* doc = acDocManager->document(slot_->database)) {
        if (!doc->isLocked() || !lockAllowsWrite(doc->myLockMode())) return Acad::eLockViolation;
    }
    // The derived class has the last word, before writer_ is set.
    if (Acad::ErrorStatus es = qvCanOpenForWrite(); es != Acad::eOk) return es;
    writer_ = true;
    return Acad::eOk;
}

// Each successful open needs its own close: after three opens for read, the object is free for
// writing only after the third. A writer is released at once, as there is never more than one.
Acad::ErrorStatus AcDbObject::close() {
    if (slot_ == nullptr) return Acad::eOk;
    if (writer_) {
        writer_ = false;
        return Acad::eOk;
    }
    if (readers_ > 0) {
        --readers_;
        return Acad::eOk;
    }
    return Acad::eNotOpenForRead;
}

Acad::ErrorStatus AcDbObject::upgradeOpen() {
    if (slot_ == nullptr) return Acad::eOk;
    if (writer_) return Acad::eWasOpenForWrite;
    if (readers_ == 0) return Acad::eNotOpenForRead;
    // With two readers, the other one would find the object changing under it.
    if (readers_ > 1) return Acad::eHadMultipleReaders;
    if (AcApDocument* doc = acDocManager->document(slot_->database)) {
        if (!doc->isLocked() || !lockAllowsWrite(doc->myLockMode())) return Acad::eLockViolation;
    }
    if (Acad::ErrorStatus es = qvCanOpenForWrite(); es != Acad::eOk) return es;
    // The single reader turns into the writer, so the caller still owes one close, not two.
    readers_ = 0;
    writer_ = true;
    return Acad::eOk;
}

// The reverse of upgradeOpen: the writer becomes one reader, and again one close is owed. No lock
// is needed to give up writing.
Acad::ErrorStatus AcDbObject::downgradeOpen() {
    if (slot_ == nullptr) return Acad::eOk;
    if (!writer_) return Acad::eWasNotOpenForWrite;
    writer_ = false;
    readers_ = 1;
    return Acad::eOk;
}

// Erasing only sets a flag in the slot; the object stays in memory, which is why erase(false) can
// bring it back. It tests writer_ itself, so a sub-object that is writable only through its parent
// is refused. Asking for the state the object already has is an error.
Acad::ErrorStatus AcDbObject::erase(bool erasing) {
    if (slot_ == nullptr) return Acad::eNotInDatabase;
    if (!writer_) return Acad::eNotOpenForWrite;
    if (!erasing && !slot_->erased) return Acad::eWasNotErased;
    if (erasing && slot_->erased) return Acad::eWasErased;
    // A derived class can refuse here while no flag has been changed yet.
    if (Acad::ErrorStatus es = subErase(erasing); es != Acad::eOk) return es;
    slot_->erased = erasing;
    // Sub-objects take the flag directly: they need not be open, and their own subErase is not
    // called.
    for (AcDbObject* sub : qvSubObjects()) {
        if (sub->slot_) sub->slot_->erased = erasing;
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::subErase(Adesk::Boolean) { return Acad::eOk; }

Adesk::Boolean AcDbObject::worldDraw(AcGiWorldDraw*) { return true; }

Acad::ErrorStatus AcDbObject::audit(AcDbAuditInfo*) {
    assertReadEnabled();
    return Acad::eOk;
}

// --- extended data ----------------------------------------------------------------------------------

resbuf* AcDbObject::xData(const char* appName) const {
    // Builds a new chain that the caller must release; a null appName collects every application,
    // and no match gives NULL.
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    for (const auto& app : xdata_) {
        if (appName != nullptr && !sameName(app.app, appName)) continue;
        // Names are stored apart from the items, so the group that opens each application's
        // section is made anew here.
        resbuf* name = acutBuildList(AcDb::kDxfRegAppName, app.app.c_str(), 0);
        name->rbnext = qvCopyRbChain(app.items);
        if (!head) head = name;
        else tail->rbnext = name;
        // Moves past the copied items to the real end, or the next application's section would
        // overwrite the link to them.
        tail = name;
        while (tail->rbnext) tail = tail->rbnext;
    }
    return head;
}

Acad::ErrorStatus AcDbObject::setXData(const resbuf* list) {
    // Replaces the data of the applications named in the list and leaves the others alone. The
    // list stays the caller's; only copies are kept.
    if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
    if (list == nullptr) return Acad::eInvalidInput;
    // The second pass takes a name from the first node without looking at its code, so the list
    // must start with one.
    if (list->restype != AcDb::kDxfRegAppName) return Acad::eInvalidResBuf;
    AcDbDatabase* db = database();
    // An object not yet in a database is checked against the working one. With no database at all,
    // application names are not looked up.
    if (db == nullptr) db = acdbHostApplicationServices()->workingDatabase();
    AcDbObjectId appTable = db ? db->regAppTableId() : AcDbObjectId::kNull;
    const AcDbSymbolTable* apps =
        appTable.isValid() ? static_cast<const AcDbSymbolTable*>(appTable.slot()->object) : nullptr;
    // Check everything first, so that a refused list changes nothing.
    for (const resbuf* rb = list; rb; rb = rb->rbnext) {
        if (rb->restype == AcDb::kDxfRegAppName) {
            const char* name = rb->resval.rstring;
            if (name == nullptr || *name == '\0') return Acad::eInvalidResBuf;
            if (db != nullptr && (apps == nullptr || !apps->has(name))) return Acad::eRegappIdNotFound;
        } else if (!isXDataCode(rb->restype)) {
            return Acad::eInvalidResBuf;
        }
    }
    // Each round handles one application, from its name to the next name. For 1001 "A", 1000 "x",
    // 1001 "B", the first round stores "x" under A and the second finds B without items.
    for (const resbuf* rb = list; rb;) {
        std::string name = rb->resval.rstring;
        const resbuf* first = rb->rbnext;
        const resbuf* end = first;
        while (end && end->restype != AcDb::kDxfRegAppName) end = end->rbnext;
        resbuf* items = nullptr;
        resbuf* tail = nullptr;
        for (const resbuf* it = first; it != end; it = it->rbnext) {
            // Copied with its link cut, because copying from the node itself would take the rest
            // of the list along, including the next applications.
            resbuf one = *it;
            one.rbnext = nullptr;
            resbuf* copy = qvCopyRbChain(&one);
            if (!items) items = copy;
            else tail->rbnext = copy;
            tail = copy;
        }
        auto found = std::find_if(xdata_.begin(), xdata_.end(),
                                  [&](const XDataApp& a) { return sameName(a.app, name.c_str()); });
        // New items replace the old ones as a whole, they are not merged. A name with no items
        // removes that application's data, and when a name occurs twice in the list, the later
        // section wins.
        if (found != xdata_.end()) {
            acutRelRb(found->items);
            if (items) found->items = items;
            else xdata_.erase(found);
        } else if (items) {
            xdata_.push_back(XDataApp{name, items});
        }
        rb = end;
    }
    return Acad::eOk;
}

// --- filing --------------------------------------------------------------------------------------

Acad::ErrorStatus AcDbObject::qvFileXData(AcDbDwgFiler* filer) const {
    // Layout: the number of applications, then for each its name, its item count, and the items as
    // code and value.
    filer->writeInt32(static_cast<Adesk::Int32>(xdata_.size()));
    for (const auto& app : xdata_) {
        filer->writeString(app.app);
        Adesk::Int32 n = 0;
        // The chain has no stored length, and the reader needs the count to know where the items
        // end.
        for (const resbuf* rb = app.items; rb; rb = rb->rbnext) ++n;
        filer->writeInt32(n);
        for (const resbuf* rb = app.items; rb; rb = rb->rbnext) {
            filer->writeInt16(rb->restype);
            // The kind of value is not filed: the reader works it out from the code by the same
            // function. A code moved to another kind would make drawings already filed unreadable
            // from that item on.
            switch (rbValueKind(rb->restype)) {
                case RbValueKind::Real: filer->writeDouble(rb->resval.rreal); break;
                case RbValueKind::Point:
                    filer->writePoint3d(AcGePoint3d(rb->resval.rpoint[0], rb->resval.rpoint[1], rb->resval.rpoint[2]));
                    break;
                case RbValueKind::Short: filer->writeInt16(rb->resval.rint); break;
                case RbValueKind::Long: filer->writeInt32(static_cast<Adesk::Int32>(rb->resval.rlong)); break;
                default: filer->writeString(rb->resval.rstring ? rb->resval.rstring : ""); break;
            }
        }
    }
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbObject::qvReadXData(AcDbDwgFiler* filer) {
    // What is read replaces the present data, even if the read then fails part way.
    clearXData();
    Adesk::Int32 apps = 0;
    if (filer->readInt32(&apps) != Acad::eOk) return filer->filerStatus();
    if (apps < 0) return Acad::eFilerError;
    for (Adesk::Int32 a = 0; a < apps; ++a) {
        std::string name;
        Adesk::Int32 n = 0;
        if (filer->readString(name) != Acad::eOk || filer->readInt32(&n) != Acad::eOk) return filer->filerStatus();
        if (n < 0) return Acad::eFilerError;
        resbuf* items = nullptr;
        resbuf* tail = nullptr;
        for (Adesk::Int32 i = 0; i < n; ++i) {
            Adesk::Int16 code = 0;
            // Leaves only the loop; the status test after it releases the items gathered so far.
            if (filer->readInt16(&code) != Acad::eOk) break;
            const RbValueKind kind = rbValueKind(code);
            if (kind == RbValueKind::Name || kind == RbValueKind::None) {
                acutRelRb(items);  // a code extended data cannot hold: a damaged record
                return Acad::eFilerError;
            }
            // The value reads below are not tested one by one. The node is linked in either way,
            // so the test after the loop can release it with the rest.
            resbuf* rb = acutNewRb(code);
            switch (rbValueKind(code)) {
                case RbValueKind::Real: filer->readDouble(&rb->resval.rreal); break;
                case RbValueKind::Point: {
                    AcGePoint3d p;
                    filer->readPoint3d(&p);
                    rb->resval.rpoint[0] = p.x;
                    rb->resval.rpoint[1] = p.y;
                    rb->resval.rpoint[2] = p.z;
                    break;
                }
                case RbValueKind::Short: filer->readInt16(&rb->resval.rint); break;
                case RbValueKind::Long: {
                    Adesk::Int32 v = 0;
                    filer->readInt32(&v);
                    rb->resval.rlong = v;
                    break;
                }
                default: {
                    char* text = nullptr;
                    filer->readString(&text);
                    std::string s = text ? text : "";
                    delete[] text;
                    // The filer's text comes from new[] while the node's is allocated with malloc,
                    // so the text is copied rather than its pointer handed over.
                    rb->resval.rstring = static_cast<char*>(std::malloc(s.size() + 1));
                    std::memcpy(rb->resval.rstring, s.c_str(), s.size() + 1);
                    break;
                }
            }
            if (!items) items = rb;
            else tail->rbnext = rb;
            tail = rb;
        }
        if (filer->filerStatus() != Acad::eOk) {
            acutRelRb(items);
            return filer->filerStatus();
        }
        // An application without items is not kept, as in setXData.
        if (items) xdata_.push_back(XDataApp{name, items});
    }
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbObject::dwgInFields(AcDbDwgFiler* filer) {
    // Reading fields changes the object, so it must be open for write; an object without a slot
    // passes.
    assertWriteEnabled();
    return qvReadXData(filer);
}

Acad::ErrorStatus AcDbObject::dwgOutFields(AcDbDwgFiler* filer) const {
    assertReadEnabled();
    return qvFileXData(filer);
}

Acad::ErrorStatus AcDbObject::dxfInFields(AcDbDxfFiler* filer) {
    // Extended data is not read here, nor written in dxfOutFields: the base class only checks
    // access and passes the filer's status on.
    assertWriteEnabled();
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbObject::dxfOutFields(AcDbDxfFiler* filer) const {
    assertReadEnabled();
    return filer->filerStatus();
}

// --- opening by id -------------------------------------------------------------------------------

Acad::ErrorStatus qvOpenObjectAs(AcDbObject*& object, AcDbObjectId id, AcDb::OpenMode mode,
                                 bool openErased, const AcRxClass* wanted) {
    // Cleared first, so that every refusal leaves the caller with a null pointer.
    object = nullptr;
    if (id.isNull()) return Acad::eNullObjectId;
    // The slot outlives its database, so an old id can still be asked here and is refused without
    // touching the object.
    if (!id.isValid() || id.slot()->object == nullptr) return Acad::eBadObjectId;
    AcDbObject* target = id.slot()->object;
    // Tested before the open, so an object of the wrong class is not left open with nobody to
    // close it.
    if (wanted != nullptr && !target->isKindOf(wanted)) return Acad::eNotThatKindOfClass;
    Acad::ErrorStatus es = target->qvOpen(mode, openErased);
    if (es == Acad::eOk) object = target;
    return es;
}

Acad::ErrorStatus acdbOpenAcDbEntity(AcDbEntity*& entity, AcDbObjectId id, AcDb::OpenMode mode,
                                     bool openErased) {
    return acdbOpenObject(entity, id, mode, openErased);
}

Acad::ErrorStatus acdbOpenAcDbObject(AcDbObject*& object, AcDbObjectId id, AcDb::OpenMode mode,
                                     bool openErased) {
    return qvOpenObjectAs(object, id, mode, openErased, nullptr);
}

namespace qv::db {

int openObjectCount(const AcDbDatabase* database) {
    // A null database asks for the total over all live databases.
    if (database) return database->numOpenObjects();
    int n = 0;
    for (const AcDbDatabase* db : liveDatabases()) n += db->numOpenObjects();
    return n;
}

}  // namespace qv::db
