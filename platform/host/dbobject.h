// Database objects: ids, the open and close protocol, erasing, extended data and filing.
//
// The host's rules, enforced here so that tests catch what the real host refuses:
// - an object of a database that belongs to a document opens for write only while that
//   document is locked (eLockViolation);
// - an object open for write cannot be opened again (eWasOpenForWrite), and one open for read
//   cannot be opened for write (eWasOpenForRead) until its readers close;
// - an entity on a locked layer does not open for write (eOnLockedLayer);
// - extended data can only be written under a registered application name (eRegappIdNotFound).
// qv::db::openObjectCount tells how many objects are still open.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/host/acadstatus.h"
#include "platform/host/adslisp.h"
#include "platform/host/dbcore.h"
#include "platform/host/dbid.h"
#include "platform/host/gi.h"
#include "platform/host/rxobject.h"

class AcDbDatabase;
class AcDbDwgFiler;
class AcDbDxfFiler;
class AcDbAuditInfo;

class AcDbObject : public AcGiDrawable {
    ACRX_DECLARE_MEMBERS(AcDbObject)
public:
    AcDbObject();
    ~AcDbObject() override;
    AcDbObject(const AcDbObject&) = delete;
    AcDbObject& operator=(const AcDbObject&) = delete;

    AcDbObjectId objectId() const;
    AcDbObjectId ownerId() const { return owner_; }
    AcDbDatabase* database() const;
    // The object's handle in its database, as hexadecimal text; "0" when not resident.
    std::string handleText() const;

    // --- open state -----------------------------------------------------------------------------
    bool isReadEnabled() const;
    bool isWriteEnabled() const;
    bool isNotifyEnabled() const { return false; }
    bool isNewObject() const { return slot() == nullptr; }
    bool isErased() const;
    // Throws qv::db::AccessViolation when the object is not open for that access: the host
    // stops there too. A non-resident object counts as open for write.
    void assertReadEnabled() const {
        if (slot_ != nullptr && readers_ == 0 && !writer_) assertReadThroughParent();
    }
    void assertWriteEnabled() {
        if (slot_ != nullptr && !writer_) assertWriteThroughParent();
    }
    // Ends this opening. A non-resident object ignores it.
    Acad::ErrorStatus close();
    Acad::ErrorStatus upgradeOpen();
    Acad::ErrorStatus downgradeOpen();
    // Erasing needs write access. Unerasing (erase(false)) an object that is not erased gives
    // eWasNotErased.
    Acad::ErrorStatus erase(bool erasing = true);

    // --- extended data -----------------------------------------------------------------------------
    // A copy of the application's extended data ((1001 app) followed by its items), NULL when
    // it has none; with no name, every application's data. The caller releases it.
    resbuf* xData(const char* appName = nullptr) const;
    // Replaces, for each application named by a 1001 item of the list, everything that
    // application had stored. A 1001 item with nothing after it removes the application's data.
    // Needs write access and registered application names.
    Acad::ErrorStatus setXData(const resbuf* xdata);

    // --- filing --------------------------------------------------------------------------------
    virtual Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer);
    virtual Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const;
    virtual Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer);
    virtual Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const;
    virtual Acad::ErrorStatus audit(AcDbAuditInfo* info);
    // Called by erase(): an object may refuse or react.
    virtual Acad::ErrorStatus subErase(Adesk::Boolean erasing);

    Adesk::Boolean worldDraw(AcGiWorldDraw* worldDraw) override;

    // --- host side -------------------------------------------------------------------------------
    qv::db::ObjectSlot* slot() const { return slot_; }
    void qvAttach(qv::db::ObjectSlot* slot, AcDbObjectId owner);
    void qvSetOwner(AcDbObjectId owner) { owner_ = owner; }
    // A sub-object (attribute, vertex) is readable and writable whenever its parent is.
    void qvSetParent(AcDbObject* parent) { parent_ = parent; }
    AcDbObject* qvParent() const { return parent_; }
    // Opens for read without the rules, for the host's own walks (saving, export); the
    // matching qvEndRead ends it. An object open for write is left as it is.
    void qvBeginRead() { if (!writer_) ++readers_; }
    void qvEndRead() { if (!writer_ && readers_ > 0) --readers_; }
    void qvMarkOpenForWrite() { writer_ = true; }
    // Objects held inside this one that have ids of their own (attributes, vertices); they
    // become resident together with it.
    virtual std::vector<AcDbObject*> qvSubObjects() const { return {}; }
    // The extended data as stored (apps in order of first use).
    struct XDataApp {
        std::string app;
        resbuf* items = nullptr;  // the items after the 1001 item
    };
    const std::vector<XDataApp>& qvXData() const { return xdata_; }
    int qvReaders() const { return readers_; }
    bool qvWriter() const { return writer_; }
    // Opens as the host does, with the rules above; used by acdbOpenObject.
    Acad::ErrorStatus qvOpen(AcDb::OpenMode mode, bool openErased);
    // The host filing of AcDbObject's own part (extended data); every object's dwgOutFields
    // starts with it.
    Acad::ErrorStatus qvFileXData(AcDbDwgFiler* filer) const;
    Acad::ErrorStatus qvReadXData(AcDbDwgFiler* filer);

protected:
    // The host's extra check for write opens (layer locks of entities).
    virtual Acad::ErrorStatus qvCanOpenForWrite() const { return Acad::eOk; }

private:
    // The rest of the assertions above: a sub-object's access is its parent's.
    void assertReadThroughParent() const;
    void assertWriteThroughParent() const;
    void clearXData();
    qv::db::ObjectSlot* slot_ = nullptr;
    AcDbObject* parent_ = nullptr;
    AcDbObjectId owner_;
    int readers_ = 0;
    bool writer_ = false;
    std::vector<XDataApp> xdata_;
};

namespace qv::db {
// What assertReadEnabled / assertWriteEnabled throw when the access is missing.
class AccessViolation : public std::logic_error {
public:
    using std::logic_error::logic_error;
};
// Objects of a database (all databases when NULL) that are open now.
int openObjectCount(const AcDbDatabase* database = nullptr);
// Registers the host's own classes in the class dictionary (done once, also on first use).
void registerHostClasses();
}  // namespace qv::db

class AcDbAuditInfo {
public:
    bool fixErrors() const { return fix_; }
    void setFixErrors(bool fix) { fix_ = fix; }
    int numErrors() const { return errors_; }
    void errorsFound(int count) { errors_ += count; }

private:
    bool fix_ = false;
    int errors_ = 0;
};

// Opens the object of an id. eNullObjectId for a null id, eWasErased for an erased object unless
// openErased, eNotThatKindOfClass (and nothing opened) when the object is not a T.
Acad::ErrorStatus qvOpenObjectAs(AcDbObject*& object, AcDbObjectId id, AcDb::OpenMode mode,
                                 bool openErased, const AcRxClass* wanted);
template <class T>
Acad::ErrorStatus acdbOpenObject(T*& object, AcDbObjectId id, AcDb::OpenMode mode,
                                 bool openErased = false) {
    AcDbObject* raw = nullptr;
    // A class not registered (yet) has no objects: none opens as one.
    const AcRxClass* wanted = T::desc();
    if (wanted == nullptr) {
        object = nullptr;
        return id.isNull() ? Acad::eNullObjectId : Acad::eNotThatKindOfClass;
    }
    Acad::ErrorStatus es = qvOpenObjectAs(raw, id, mode, openErased, wanted);
    object = es == Acad::eOk ? static_cast<T*>(raw) : nullptr;
    return es;
}
class AcDbEntity;
Acad::ErrorStatus acdbOpenAcDbEntity(AcDbEntity*& entity, AcDbObjectId id, AcDb::OpenMode mode,
                                     bool openErased = false);
Acad::ErrorStatus acdbOpenAcDbObject(AcDbObject*& object, AcDbObjectId id, AcDb::OpenMode mode,
                                     bool openErased = false);

// The open-object guard: opens in the constructor, closes in the destructor. Also takes an
// object that is not in a database (acquire), and then deletes it unless released.
template <class T>
class AcDbObjectPointer {
public:
    AcDbObjectPointer() = default;
    AcDbObjectPointer(AcDbObjectId id, AcDb::OpenMode mode, bool openErased = false) {
        open(id, mode, openErased);
    }
    ~AcDbObjectPointer() { reset(); }
    AcDbObjectPointer(const AcDbObjectPointer&) = delete;
    AcDbObjectPointer& operator=(const AcDbObjectPointer&) = delete;

    Acad::ErrorStatus open(AcDbObjectId id, AcDb::OpenMode mode, bool openErased = false) {
        reset();
        status_ = acdbOpenObject(object_, id, mode, openErased);
        return status_;
    }
    Acad::ErrorStatus openStatus() const { return status_; }
    // Takes an object that the caller created (not yet in a database) into the guard.
    Acad::ErrorStatus acquire(T*& object) {
        reset();
        object_ = object;
        object = nullptr;
        status_ = object_ ? Acad::eOk : Acad::eNullObjectPointer;
        return status_;
    }
    // Gives the object up without closing it.
    Acad::ErrorStatus release(T*& object) {
        object = object_;
        object_ = nullptr;
        status_ = Acad::eNullObjectPointer;
        return Acad::eOk;
    }
    Acad::ErrorStatus close() {
        reset();
        return Acad::eOk;
    }
    T* object() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    void reset() {
        if (object_) {
            if (object_->isNewObject())
                delete object_;
            else
                object_->close();
        }
        object_ = nullptr;
        status_ = Acad::eNullObjectPointer;
    }
    T* object_ = nullptr;
    Acad::ErrorStatus status_ = Acad::eNullObjectPointer;
};
