// Filers: how objects write themselves to a drawing file (DWG filer, binary items in order) and
// to the exchange format (DXF filer, group-code items). Objects file their fields through the
// abstract classes; the host supplies the implementations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/geom/matrix3d.h"
#include "platform/geom/point3d.h"
#include "platform/host/acadstatus.h"
#include "platform/host/adslisp.h"
#include "platform/host/dbcore.h"
#include "platform/host/dbid.h"
#include "platform/host/rxobject.h"
#include "platform/ui/cstring.h"

class AcDbDatabase;

// The drawing-file filer. Every read and write returns the filer's status; after the first
// failure every further call fails with the same status (filerStatus), so an object may test
// once at the end.
class AcDbDwgFiler : public AcRxObject {
public:
    virtual Acad::ErrorStatus filerStatus() const = 0;
    virtual AcDb::FilerType filerType() const = 0;
    virtual void setFilerStatus(Acad::ErrorStatus status) = 0;
    virtual void resetFilerStatus() = 0;
    // The database the objects belong to (on reading: the one they are read into).
    virtual AcDbDatabase* database() const = 0;

    virtual Acad::ErrorStatus readInt16(Adesk::Int16* value) = 0;
    virtual Acad::ErrorStatus readInt32(Adesk::Int32* value) = 0;
    virtual Acad::ErrorStatus readUInt8(Adesk::UInt8* value) = 0;
    virtual Acad::ErrorStatus readDouble(double* value) = 0;
    virtual Acad::ErrorStatus readBool(Adesk::Boolean* value) = 0;
    // The text is allocated with new[]; the caller deletes it (delete[]).
    virtual Acad::ErrorStatus readString(char** value) = 0;
    virtual Acad::ErrorStatus readString(CString& value) = 0;
    virtual Acad::ErrorStatus readString(std::string& value) = 0;
    virtual Acad::ErrorStatus readPoint2d(AcGePoint2d* value) = 0;
    virtual Acad::ErrorStatus readPoint3d(AcGePoint3d* value) = 0;
    virtual Acad::ErrorStatus readVector3d(AcGeVector3d* value) = 0;
    virtual Acad::ErrorStatus readScale3d(AcGeScale3d* value) = 0;
    virtual Acad::ErrorStatus readBytes(std::vector<std::uint8_t>& bytes) = 0;
    // Ids: a soft pointer does not keep its object alive; a hard pointer does. Both come back
    // translated into the database being read; an id of an object that is not there reads null.
    virtual Acad::ErrorStatus readSoftPointerId(AcDbObjectId* id) = 0;
    virtual Acad::ErrorStatus readHardPointerId(AcDbObjectId* id) = 0;
    virtual Acad::ErrorStatus readSoftOwnershipId(AcDbObjectId* id) = 0;
    virtual Acad::ErrorStatus readHardOwnershipId(AcDbObjectId* id) = 0;

    virtual Acad::ErrorStatus writeInt16(Adesk::Int16 value) = 0;
    virtual Acad::ErrorStatus writeInt32(Adesk::Int32 value) = 0;
    virtual Acad::ErrorStatus writeUInt8(Adesk::UInt8 value) = 0;
    virtual Acad::ErrorStatus writeDouble(double value) = 0;
    virtual Acad::ErrorStatus writeBool(Adesk::Boolean value) = 0;
    virtual Acad::ErrorStatus writeString(const char* value) = 0;
    virtual Acad::ErrorStatus writeString(const CString& value) = 0;
    virtual Acad::ErrorStatus writeString(const std::string& value) = 0;
    virtual Acad::ErrorStatus writePoint2d(const AcGePoint2d& value) = 0;
    virtual Acad::ErrorStatus writePoint3d(const AcGePoint3d& value) = 0;
    virtual Acad::ErrorStatus writeVector3d(const AcGeVector3d& value) = 0;
    virtual Acad::ErrorStatus writeScale3d(const AcGeScale3d& value) = 0;
    virtual Acad::ErrorStatus writeBytes(const std::vector<std::uint8_t>& bytes) = 0;
    virtual Acad::ErrorStatus writeSoftPointerId(const AcDbObjectId& id) = 0;
    virtual Acad::ErrorStatus writeHardPointerId(const AcDbObjectId& id) = 0;
    virtual Acad::ErrorStatus writeSoftOwnershipId(const AcDbObjectId& id) = 0;
    virtual Acad::ErrorStatus writeHardOwnershipId(const AcDbObjectId& id) = 0;

    // The same, by overload.
    Acad::ErrorStatus readItem(Adesk::Int16* v) { return readInt16(v); }
    Acad::ErrorStatus readItem(Adesk::Int32* v) { return readInt32(v); }
    Acad::ErrorStatus readItem(double* v) { return readDouble(v); }
    Acad::ErrorStatus readItem(Adesk::Boolean* v) { return readBool(v); }
    Acad::ErrorStatus readItem(CString* v) { return readString(*v); }
    Acad::ErrorStatus readItem(AcGePoint2d* v) { return readPoint2d(v); }
    Acad::ErrorStatus readItem(AcGePoint3d* v) { return readPoint3d(v); }
    Acad::ErrorStatus readItem(AcGeVector3d* v) { return readVector3d(v); }
    Acad::ErrorStatus readItem(AcGeScale3d* v) { return readScale3d(v); }
    Acad::ErrorStatus writeItem(Adesk::Int16 v) { return writeInt16(v); }
    Acad::ErrorStatus writeItem(Adesk::Int32 v) { return writeInt32(v); }
    Acad::ErrorStatus writeItem(double v) { return writeDouble(v); }
    Acad::ErrorStatus writeItem(Adesk::Boolean v) { return writeBool(v); }
    Acad::ErrorStatus writeItem(const char* v) { return writeString(v); }
    Acad::ErrorStatus writeItem(const CString& v) { return writeString(v); }
    Acad::ErrorStatus writeItem(const AcGePoint2d& v) { return writePoint2d(v); }
    Acad::ErrorStatus writeItem(const AcGePoint3d& v) { return writePoint3d(v); }
    Acad::ErrorStatus writeItem(const AcGeVector3d& v) { return writeVector3d(v); }
    Acad::ErrorStatus writeItem(const AcGeScale3d& v) { return writeScale3d(v); }
};

namespace qv::db {

// How ids cross a filer: on writing an id becomes a handle (0 for null, erased or foreign ids);
// on reading a handle becomes an id of the target database (null when it has no such object).
struct IdTranslation {
    std::function<std::uint64_t(const AcDbObjectId&)> toHandle;
    std::function<AcDbObjectId(std::uint64_t)> toId;
};

// The host's DWG filer: a byte buffer of typed items. Each item starts with a one-byte type tag,
// so a reader that asks for another type than was written stops with eFilerError instead of
// reading garbage, and a buffer can be walked (and its ids rewritten) without knowing the class
// that wrote it. Little-endian; strings are a 32-bit length and UTF-8 bytes.
class BinaryDwgFiler : public AcDbDwgFiler {
public:
    enum class Tag : std::uint8_t {
        Int16 = 1, Int32, UInt8, Double, Bool, String, Point2d, Point3d, Vector3d, Scale3d, Bytes,
        SoftPointer, HardPointer, SoftOwnership, HardOwnership,
    };
    // A filer that writes into an empty buffer.
    BinaryDwgFiler(AcDb::FilerType type, AcDbDatabase* database, IdTranslation ids);
    // A filer that reads the given bytes.
    BinaryDwgFiler(AcDb::FilerType type, AcDbDatabase* database, IdTranslation ids,
                   std::vector<std::uint8_t> bytes);
    // A filer that reads size bytes at data in place; they must outlive the filer.
    BinaryDwgFiler(AcDb::FilerType type, AcDbDatabase* database, IdTranslation ids,
                   const std::uint8_t* data, std::size_t size);

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::vector<std::uint8_t> takeBytes() { return std::move(bytes_); }
    // True when every byte has been read.
    bool atEnd() const { return pos_ >= size_; }
    std::size_t position() const { return pos_; }
    // True once a file filer met a number that is not finite: reading one, or asked to write
    // one, fails with eInvalidInput (a drawing file never holds one).
    bool metNonFinite() const { return nonFinite_; }

    Acad::ErrorStatus filerStatus() const override { return status_; }
    AcDb::FilerType filerType() const override { return type_; }
    void setFilerStatus(Acad::ErrorStatus status) override { status_ = status; }
    void resetFilerStatus() override { status_ = Acad::eOk; }
    AcDbDatabase* database() const override { return database_; }

    Acad::ErrorStatus readInt16(Adesk::Int16* value) override;
    Acad::ErrorStatus readInt32(Adesk::Int32* value) override;
    Acad::ErrorStatus readUInt8(Adesk::UInt8* value) override;
    Acad::ErrorStatus readDouble(double* value) override;
    Acad::ErrorStatus readBool(Adesk::Boolean* value) override;
    Acad::ErrorStatus readString(char** value) override;
    Acad::ErrorStatus readString(CString& value) override;
    Acad::ErrorStatus readString(std::string& value) override;
    Acad::ErrorStatus readPoint2d(AcGePoint2d* value) override;
    Acad::ErrorStatus readPoint3d(AcGePoint3d* value) override;
    Acad::ErrorStatus readVector3d(AcGeVector3d* value) override;
    Acad::ErrorStatus readScale3d(AcGeScale3d* value) override;
    Acad::ErrorStatus readBytes(std::vector<std::uint8_t>& bytes) override;
    // A Bytes item without a copy: data points into the bytes being read.
    Acad::ErrorStatus readBytesInPlace(const std::uint8_t*& data, std::size_t& size);
    Acad::ErrorStatus readSoftPointerId(AcDbObjectId* id) override;
    Acad::ErrorStatus readHardPointerId(AcDbObjectId* id) override;
    Acad::ErrorStatus readSoftOwnershipId(AcDbObjectId* id) override;
    Acad::ErrorStatus readHardOwnershipId(AcDbObjectId* id) override;

    Acad::ErrorStatus writeInt16(Adesk::Int16 value) override;
    Acad::ErrorStatus writeInt32(Adesk::Int32 value) override;
    Acad::ErrorStatus writeUInt8(Adesk::UInt8 value) override;
    Acad::ErrorStatus writeDouble(double value) override;
    Acad::ErrorStatus writeBool(Adesk::Boolean value) override;
    Acad::ErrorStatus writeString(const char* value) override;
    Acad::ErrorStatus writeString(const CString& value) override;
    Acad::ErrorStatus writeString(const std::string& value) override;
    Acad::ErrorStatus writePoint2d(const AcGePoint2d& value) override;
    Acad::ErrorStatus writePoint3d(const AcGePoint3d& value) override;
    Acad::ErrorStatus writeVector3d(const AcGeVector3d& value) override;
    Acad::ErrorStatus writeScale3d(const AcGeScale3d& value) override;
    Acad::ErrorStatus writeBytes(const std::vector<std::uint8_t>& bytes) override;
    // A Bytes item whose contents are what is written between the two calls (e.g. an object's
    // fields written straight into a file's body): begin gives the mark that end needs.
    std::size_t beginBytes();
    Acad::ErrorStatus endBytes(std::size_t mark);
    Acad::ErrorStatus writeSoftPointerId(const AcDbObjectId& id) override;
    Acad::ErrorStatus writeHardPointerId(const AcDbObjectId& id) override;
    Acad::ErrorStatus writeSoftOwnershipId(const AcDbObjectId& id) override;
    Acad::ErrorStatus writeHardOwnershipId(const AcDbObjectId& id) override;

    // Rewrites every id item of a buffer through map (old handle -> new handle); false when the
    // buffer is not a well-formed item sequence. Proxies keep their bytes this way when they are
    // copied into another database.
    static bool remapHandles(std::vector<std::uint8_t>& bytes,
                             const std::function<std::uint64_t(std::uint64_t)>& map);

private:
    bool begin(Tag tag);  // reads and checks a tag; sets the status on failure
    bool take(void* out, std::size_t n);
    // A String or Bytes item: its length, then its bytes (given in place).
    Acad::ErrorStatus readSized(Tag tag, const std::uint8_t*& data, std::size_t& size);
    void put(const void* data, std::size_t n);
    void putTag(Tag tag) { put(&tag, 1); }
    Acad::ErrorStatus readId(Tag tag, AcDbObjectId* id);
    Acad::ErrorStatus writeId(Tag tag, const AcDbObjectId& id);
    Acad::ErrorStatus readDoubles(Tag tag, double* out, int n);
    // For a file filer: true (and the status set) when one of the values is not finite.
    bool refuseNonFinite(const double* values, int n);
    Acad::ErrorStatus writeDoubles(Tag tag, const double* in, int n);

    AcDb::FilerType type_;
    AcDbDatabase* database_;
    IdTranslation ids_;
    std::vector<std::uint8_t> bytes_;   // written, or owned for reading
    const std::uint8_t* data_ = nullptr;  // reading: the bytes read
    std::size_t size_ = 0;
    std::size_t pos_ = 0;
    Acad::ErrorStatus status_ = Acad::eOk;
    bool nonFinite_ = false;
};

}  // namespace qv::db

// The exchange-format filer: items are (group code, value) pairs. Writing appends items; reading
// hands them out in order, readItem giving eEndOfFile after the last.
class AcDbDxfFiler : public AcRxObject {
public:
    AcDbDxfFiler() = default;
    // A filer that reads the given items (they are copied).
    explicit AcDbDxfFiler(const resbuf* items);
    ~AcDbDxfFiler() override;
    AcDbDxfFiler(const AcDbDxfFiler&) = delete;
    AcDbDxfFiler& operator=(const AcDbDxfFiler&) = delete;

    Acad::ErrorStatus filerStatus() const { return status_; }
    AcDb::FilerType filerType() const { return AcDb::kFileFiler; }
    void setFilerStatus(Acad::ErrorStatus status) { status_ = status; }
    void resetFilerStatus() { status_ = Acad::eOk; }
    // Decimal places for reals; -1 means the host's default (16 significant digits).
    int precision() const { return precision_; }
    void setPrecision(int places) { precision_ = places; }

    Acad::ErrorStatus writeItem(int code, const char* value);
    Acad::ErrorStatus writeItem(int code, const CString& value) { return writeItem(code, value.GetString()); }
    Acad::ErrorStatus writeItem(int code, double value, int precision = -1);
    Acad::ErrorStatus writeItem(int code, const AcGePoint3d& value, int precision = -1);
    Acad::ErrorStatus writeItem(int code, const AcGePoint2d& value, int precision = -1);
    Acad::ErrorStatus writeItem(int code, const AcGeVector3d& value, int precision = -1);
    Acad::ErrorStatus writeItem(int code, const AcDbObjectId& id);
    Acad::ErrorStatus writeString(int code, const char* value) { return writeItem(code, value); }
    Acad::ErrorStatus writeDouble(int code, double value, int precision = -1) { return writeItem(code, value, precision); }
    Acad::ErrorStatus writePoint3d(int code, const AcGePoint3d& value, int precision = -1) { return writeItem(code, value, precision); }
    Acad::ErrorStatus writePoint2d(int code, const AcGePoint2d& value, int precision = -1) { return writeItem(code, value, precision); }
    Acad::ErrorStatus writeInt16(int code, Adesk::Int16 value);
    Acad::ErrorStatus writeInt32(int code, Adesk::Int32 value);
    Acad::ErrorStatus writeBool(int code, bool value);
    Acad::ErrorStatus writeObjectId(int code, const AcDbObjectId& id) { return writeItem(code, id); }

    // The next item, copied into item (a resbuf of the caller; strings are allocated and the
    // caller frees them, e.g. with acutRelRb on a heap item). eEndOfFile after the last item.
    Acad::ErrorStatus readItem(resbuf* item);
    Acad::ErrorStatus readResBuf(resbuf* item) { return readItem(item); }
    // The item last read is given again by the next readItem.
    Acad::ErrorStatus pushBackItem();
    bool atEOF() const;
    // True, and the marker consumed, when the next item is the subclass marker (100) name.
    bool atSubclassData(const char* name);

    // The items written (or left to read), as a chain owned by the filer.
    const resbuf* items() const { return head_; }
    int precisionFor(int precision) const { return precision >= 0 ? precision : precision_; }

private:
    Acad::ErrorStatus append(resbuf* item);
    resbuf* head_ = nullptr;
    resbuf* tail_ = nullptr;
    resbuf* next_ = nullptr;   // reading: the item readItem gives next
    resbuf* last_ = nullptr;   // reading: the item given last
    bool started_ = false;
    int precision_ = -1;
    Acad::ErrorStatus status_ = Acad::eOk;
};
