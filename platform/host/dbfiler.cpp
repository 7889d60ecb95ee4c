/*
 * Two filers built on a cursor or a list. The DWG filer appends tagged items to bytes_ through
 * put, and reads them back from data_ through begin, which checks the tag, and take, which checks
 * the bounds and moves pos_; both directions share status_, so a failure stops the item reads and
 * writes that come after it. Object ids cross as 64-bit handles by way of the two functions in
 * ids_. The DXF filer keeps a resbuf chain that it owns: writes add at tail_, while reads walk
 * next_ from head_ and remember one item in last_ for pushing back.
 */
#include "platform/host/dbfiler.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace qv::db {

using Tag = BinaryDwgFiler::Tag;

// data_ stays null and size_ 0 here, so a read on a filer made for writing ends with eEndOfFile.
BinaryDwgFiler::BinaryDwgFiler(AcDb::FilerType type, AcDbDatabase* database, IdTranslation ids)
    : type_(type), database_(database), ids_(std::move(ids)) {}

// data_ and size_ are taken from bytes_, not from the parameter, which has been moved from by
// then. This relies on bytes_ being declared before data_ and size_ in the class, since members
// are initialized in declaration order.
BinaryDwgFiler::BinaryDwgFiler(AcDb::FilerType type, AcDbDatabase* database, IdTranslation ids,
                               std::vector<std::uint8_t> bytes)
    : type_(type), database_(database), ids_(std::move(ids)), bytes_(std::move(bytes)),
      data_(bytes_.data()), size_(bytes_.size()) {}

// bytes_ stays empty in this form, so bytes() and takeBytes() give nothing of the data being read.
BinaryDwgFiler::BinaryDwgFiler(AcDb::FilerType type, AcDbDatabase* database, IdTranslation ids,
                               const std::uint8_t* data, std::size_t size)
    : type_(type), database_(database), ids_(std::move(ids)), data_(data), size_(size) {}

// Does not look at status_; the typed writes test it before they call. Values go in as they lie in
// memory, so the byte order of the buffer is that of the machine.
void BinaryDwgFiler::put(const void* data, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + n);
}

// The one place where fixed-size data leaves the buffer. On failure neither out nor pos_ changes,
// and once status_ is a failure nothing more is read until it is reset.
bool BinaryDwgFiler::take(void* out, std::size_t n) {
    if (status_ != Acad::eOk) return false;
    // pos_ never passes size_, so the subtraction cannot wrap, whereas pos_ + n could for a huge
    // n.
    if (size_ - pos_ < n) {
        status_ = Acad::eEndOfFile;
        return false;
    }
    std::memcpy(out, data_ + pos_, n);
    pos_ += n;
    return true;
}

bool BinaryDwgFiler::begin(Tag tag) {
    std::uint8_t t = 0;
    if (!take(&t, 1)) return false;
    // The tag byte is already consumed when the types differ. Resetting the status afterwards does
    // not bring the reader back to the start of the item.
    if (t != static_cast<std::uint8_t>(tag)) {
        status_ = Acad::eFilerError;
        return false;
    }
    return true;
}

// --- reading ---------------------------------------------------------------------------------------

Acad::ErrorStatus BinaryDwgFiler::readInt16(Adesk::Int16* value) {
    Adesk::Int16 v = 0;
    // The order of the conditions matters: the item is consumed before value is tested, so a null
    // pointer skips the item, and on failure the caller's variable keeps its old value. The other
    // scalar reads follow the same pattern.
    if (begin(Tag::Int16) && take(&v, sizeof v) && value) *value = v;
    return status_;
}

Acad::ErrorStatus BinaryDwgFiler::readInt32(Adesk::Int32* value) {
    Adesk::Int32 v = 0;
    if (begin(Tag::Int32) && take(&v, sizeof v) && value) *value = v;
    return status_;
}

Acad::ErrorStatus BinaryDwgFiler::readUInt8(Adesk::UInt8* value) {
    Adesk::UInt8 v = 0;
    if (begin(Tag::UInt8) && take(&v, sizeof v) && value) *value = v;
    return status_;
}

Acad::ErrorStatus BinaryDwgFiler::readDouble(double* value) { return readDoubles(Tag::Double, value, 1); }

Acad::ErrorStatus BinaryDwgFiler::readBool(Adesk::Boolean* value) {
    std::uint8_t v = 0;
    if (begin(Tag::Bool) && take(&v, 1)) {
        // writeBool stores only 0 or 1, so a larger byte means damaged data and is not taken as
        // true.
        if (v > 1) status_ = Acad::eFilerError;
        else if (value) *value = v != 0;
    }
    return status_;
}

Acad::ErrorStatus BinaryDwgFiler::readString(std::string& value) {
    const std::uint8_t* data = nullptr;
    std::size_t n = 0;
    if (readSized(Tag::String, data, n) == Acad::eOk) value.assign(reinterpret_cast<const char*>(data), n);
    return status_;
}

// Shared by strings and byte blocks. The length is checked against what is left before a pointer
// is given out: a length of 5 with 3 bytes remaining gives eEndOfFile, and data and size keep what
// the caller had in them. The pointer refers to the buffer itself, so readString and readBytes
// copy from it at once.
Acad::ErrorStatus BinaryDwgFiler::readSized(Tag tag, const std::uint8_t*& data, std::size_t& size) {
    std::uint32_t n = 0;
    if (!begin(tag) || !take(&n, sizeof n)) return status_;
    if (size_ - pos_ < n) {
        status_ = Acad::eEndOfFile;
        return status_;
    }
    data = data_ + pos_;
    size = n;
    pos_ += n;
    return status_;
}

Acad::ErrorStatus BinaryDwgFiler::readString(CString& value) {
    std::string s;
    if (readString(s) == Acad::eOk) value = CString(s);
    return status_;
}

Acad::ErrorStatus BinaryDwgFiler::readString(char** value) {
    std::string s;
    if (readString(s) == Acad::eOk && value) {
        *value = new char[s.size() + 1];
        // The extra byte copies the terminating zero that c_str() guarantees. On failure *value is
        // not assigned, so the caller must not delete it unless it was set beforehand.
        std::memcpy(*value, s.c_str(), s.size() + 1);
    }
    return status_;
}

// Only a file filer is strict; with other filer types NaN and infinity pass through unchanged.
// nonFinite_ is separate from status_ and survives resetFilerStatus, so the cause can still be
// asked for later.
bool BinaryDwgFiler::refuseNonFinite(const double* values, int n) {
    if (type_ != AcDb::kFileFiler) return false;
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(values[i])) {
            nonFinite_ = true;
            status_ = Acad::eInvalidInput;
            return true;
        }
    }
    return false;
}

Acad::ErrorStatus BinaryDwgFiler::readDoubles(Tag tag, double* out, int n) {
    // Three is the largest count the callers ask for (points, vectors and scales); a larger n
    // would overrun this array. The values are collected here first so that out is written only
    // when all of them have been read and accepted.
    double v[3] = {0, 0, 0};
    if (begin(tag) && take(v, sizeof(double) * n) && !refuseNonFinite(v, n) && out) {
        for (int i = 0; i < n; ++i) out[i] = v[i];
    }
    return status_;
}

Acad::ErrorStatus BinaryDwgFiler::readPoint2d(AcGePoint2d* value) {
    // Left uninitialized on purpose of order: readDoubles fills it whenever it returns eOk, and it
    // is not looked at otherwise.
    double v[2];
    if (readDoubles(Tag::Point2d, v, 2) == Acad::eOk && value) *value = AcGePoint2d(v[0], v[1]);
    return status_;
}

Acad::ErrorStatus BinaryDwgFiler::readPoint3d(AcGePoint3d* value) {
    double v[3];
    if (readDoubles(Tag::Point3d, v, 3) == Acad::eOk && value) *value = AcGePoint3d(v[0], v[1], v[2]);
    return status_;
}

Acad::ErrorStatus BinaryDwgFiler::readVector3d(AcGeVector3d* value) {
    double v[3];
    if (readDoubles(Tag::Vector3d, v, 3) == Acad::eOk && value) *value = AcGeVector3d(v[0], v[1], v[2]);
    return status_;
}

Acad::ErrorStatus BinaryDwgFiler::readScale3d(AcGeScale3d* value) {
    double v[3];
    if (readDoubles(Tag::Scale3d, v, 3) == Acad::eOk && value) *value = AcGeScale3d(v[0], v[1], v[2]);
    return status_;
}

Acad::ErrorStatus BinaryDwgFiler::readBytes(std::vector<std::uint8_t>& out) {
    const std::uint8_t* data = nullptr;
    std::size_t n = 0;
    if (readSized(Tag::Bytes, data, n) == Acad::eOk) out.assign(data, data + n);
    return status_;
}

Acad::ErrorStatus BinaryDwgFiler::readBytesInPlace(const std::uint8_t*& data, std::size_t& size) {
    return readSized(Tag::Bytes, data, size);
}

// The stored handle is consumed even when it cannot be translated. Handle 0, or a filer without a
// toId function, gives a null id and is not an error.
Acad::ErrorStatus BinaryDwgFiler::readId(Tag tag, AcDbObjectId* id) {
    std::uint64_t handle = 0;
    if (begin(tag) && take(&handle, sizeof handle) && id) {
        *id = (handle != 0 && ids_.toId) ? ids_.toId(handle) : AcDbObjectId::kNull;
    }
    return status_;
}

Acad::ErrorStatus BinaryDwgFiler::readSoftPointerId(AcDbObjectId* id) { return readId(Tag::SoftPointer, id); }
Acad::ErrorStatus BinaryDwgFiler::readHardPointerId(AcDbObjectId* id) { return readId(Tag::HardPointer, id); }
Acad::ErrorStatus BinaryDwgFiler::readSoftOwnershipId(AcDbObjectId* id) { return readId(Tag::SoftOwnership, id); }
Acad::ErrorStatus BinaryDwgFiler::readHardOwnershipId(AcDbObjectId* id) { return readId(Tag::HardOwnership, id); }

// --- writing ---------------------------------------------------------------------------------------

Acad::ErrorStatus BinaryDwgFiler::writeInt16(Adesk::Int16 value) {
    if (status_ == Acad::eOk) { putTag(Tag::Int16); put(&value, sizeof value); }
    return status_;
}

Acad::ErrorStatus BinaryDwgFiler::writeInt32(Adesk::Int32 value) {
    if (status_ == Acad::eOk) { putTag(Tag::Int32); put(&value, sizeof value); }
    return status_;
}

Acad::ErrorStatus BinaryDwgFiler::writeUInt8(Adesk::UInt8 value) {
    if (status_ == Acad::eOk) { putTag(Tag::UInt8); put(&value, sizeof value); }
    return status_;
}

Acad::ErrorStatus BinaryDwgFiler::writeDoubles(Tag tag, const double* in, int n) {
    // The check comes before the tag is put, so a refused value leaves no half-written item in the
    // buffer.
    if (status_ == Acad::eOk && !refuseNonFinite(in, n)) { putTag(tag); put(in, sizeof(double) * n); }
    return status_;
}

Acad::ErrorStatus BinaryDwgFiler::writeDouble(double value) { return writeDoubles(Tag::Double, &value, 1); }

Acad::ErrorStatus BinaryDwgFiler::writeBool(Adesk::Boolean value) {
    // Reduced to exactly 0 or 1, because readBool rejects anything else.
    std::uint8_t v = value ? 1 : 0;
    if (status_ == Acad::eOk) { putTag(Tag::Bool); put(&v, 1); }
    return status_;
}

// The item is the tag, a 4-byte length and the text without a terminator: "abc" takes 1 + 4 + 3 =
// 8 bytes.
Acad::ErrorStatus BinaryDwgFiler::writeString(const std::string& value) {
    if (status_ != Acad::eOk) return status_;
    auto n = static_cast<std::uint32_t>(value.size());
    putTag(Tag::String);
    put(&n, sizeof n);
    put(value.data(), n);
    return status_;
}

// A null pointer is stored as an empty string, so it reads back as empty text and the difference
// is lost.
Acad::ErrorStatus BinaryDwgFiler::writeString(const char* value) { return writeString(std::string(value ? value : "")); }
Acad::ErrorStatus BinaryDwgFiler::writeString(const CString& value) { return writeString(value.str()); }

Acad::ErrorStatus BinaryDwgFiler::writePoint2d(const AcGePoint2d& v) {
    double d[2] = {v.x, v.y};
    return writeDoubles(Tag::Point2d, d, 2);
}
Acad::ErrorStatus BinaryDwgFiler::writePoint3d(const AcGePoint3d& v) {
    double d[3] = {v.x, v.y, v.z};
    return writeDoubles(Tag::Point3d, d, 3);
}
Acad::ErrorStatus BinaryDwgFiler::writeVector3d(const AcGeVector3d& v) {
    double d[3] = {v.x, v.y, v.z};
    return writeDoubles(Tag::Vector3d, d, 3);
}
Acad::ErrorStatus BinaryDwgFiler::writeScale3d(const AcGeScale3d& v) {
    double d[3] = {v.sx, v.sy, v.sz};
    return writeDoubles(Tag::Scale3d, d, 3);
}

Acad::ErrorStatus BinaryDwgFiler::writeBytes(const std::vector<std::uint8_t>& in) {
    if (status_ != Acad::eOk) return status_;
    std::size_t mark = beginBytes();
    put(in.data(), in.size());
    return endBytes(mark);
}

// Puts the tag and a zero length, and returns the offset of the first content byte; in an empty
// buffer that is 1 + 4 = 5. The mark is an offset and not a pointer, so it stays valid when the
// vector reallocates while the contents are written. Status is not tested here; endBytes reports
// it.
std::size_t BinaryDwgFiler::beginBytes() {
    putTag(Tag::Bytes);
    std::uint32_t placeholder = 0;
    put(&placeholder, sizeof placeholder);
    return bytes_.size();
}

// Fills in the length that beginBytes left open. With mark 5 and 12 content bytes the buffer holds
// 17, so n is 17 - 5 = 12 and goes into offsets 1 to 4. If a write in between failed, the length
// stays 0 and that failure is returned, so the buffer should not be used as a finished item.
Acad::ErrorStatus BinaryDwgFiler::endBytes(std::size_t mark) {
    const std::size_t n = bytes_.size() - mark;
    // The length field has 32 bits, so longer contents cannot be described by it.
    if (n > UINT32_MAX) status_ = Acad::eOutOfMemory;
    if (status_ != Acad::eOk) return status_;
    const auto length = static_cast<std::uint32_t>(n);
    std::memcpy(bytes_.data() + mark - sizeof length, &length, sizeof length);
    return status_;
}

Acad::ErrorStatus BinaryDwgFiler::writeId(Tag tag, const AcDbObjectId& id) {
    if (status_ != Acad::eOk) return status_;
    // An id that cannot be translated is still written, as handle 0. Leaving the item out would
    // shift everything after it for the reader.
    std::uint64_t handle = (!id.isNull() && ids_.toHandle) ? ids_.toHandle(id) : 0;
    putTag(tag);
    put(&handle, sizeof handle);
    return status_;
}

Acad::ErrorStatus BinaryDwgFiler::writeSoftPointerId(const AcDbObjectId& id) { return writeId(Tag::SoftPointer, id); }
Acad::ErrorStatus BinaryDwgFiler::writeHardPointerId(const AcDbObjectId& id) { return writeId(Tag::HardPointer, id); }
Acad::ErrorStatus BinaryDwgFiler::writeSoftOwnershipId(const AcDbObjectId& id) { return writeId(Tag::SoftOwnership, id); }
Acad::ErrorStatus BinaryDwgFiler::writeHardOwnershipId(const AcDbObjectId& id) { return writeId(Tag::HardOwnership, id); }

// Walks the items by their tags alone and rewrites handles in place, so the buffer keeps its
// length. Sizes here must match what the write methods put after each tag; a new tag needs a case
// here too. When false is returned, the handles before the bad spot have already been rewritten.
bool BinaryDwgFiler::remapHandles(std::vector<std::uint8_t>& bytes,
                                  const std::function<std::uint64_t(std::uint64_t)>& map) {
    std::size_t pos = 0;
    // pos stays within bytes.size(), so this subtraction cannot wrap either.
    auto need = [&](std::size_t n) { return bytes.size() - pos >= n; };
    while (pos < bytes.size()) {
        auto tag = static_cast<Tag>(bytes[pos++]);
        std::size_t size = 0;
        switch (tag) {
            case Tag::Int16: size = 2; break;
            case Tag::Int32: size = 4; break;
            case Tag::UInt8: case Tag::Bool: size = 1; break;
            case Tag::Double: size = 8; break;
            case Tag::Point2d: size = 16; break;
            case Tag::Point3d: case Tag::Vector3d: case Tag::Scale3d: size = 24; break;
            // The contents are stepped over as a whole, so handles inside a nested Bytes item are
            // not remapped.
            case Tag::String: case Tag::Bytes: {
                std::uint32_t n = 0;
                if (!need(4)) return false;
                std::memcpy(&n, bytes.data() + pos, 4);
                pos += 4;
                size = n;
                break;
            }
            case Tag::SoftPointer: case Tag::HardPointer: case Tag::SoftOwnership: case Tag::HardOwnership: {
                if (!need(8)) return false;
                std::uint64_t h = 0;
                std::memcpy(&h, bytes.data() + pos, 8);
                // 0 stands for a null id and is never passed to map.
                if (h != 0) h = map(h);
                std::memcpy(bytes.data() + pos, &h, 8);
                size = 8;
                break;
            }
            // An unknown tag has no known size, so the next item cannot be found.
            default: return false;
        }
        // Catches an item cut short at the end of the buffer, such as a Double tag followed by 5
        // bytes.
        if (!need(size)) return false;
        pos += size;
    }
    return true;
}

}  // namespace qv::db

// --- DXF filer -----------------------------------------------------------------------------------------

AcDbDxfFiler::AcDbDxfFiler(const resbuf* items) {
    // The chain is copied so that the destructor can release it without touching the caller's
    // items. tail_ is then moved to the last item, so that later writes append after the copied
    // ones.
    head_ = qvCopyRbChain(items);
    tail_ = head_;
    while (tail_ && tail_->rbnext) tail_ = tail_->rbnext;
    next_ = head_;
    started_ = true;
}

AcDbDxfFiler::~AcDbDxfFiler() { acutRelRb(head_); }

// Takes ownership of item, which must be a single node because tail_ is set to it directly. A null
// item, as acutBuildList returns on failure, sets the status. An earlier failure does not stop
// appending, but it is still what gets returned.
Acad::ErrorStatus AcDbDxfFiler::append(resbuf* item) {
    if (item == nullptr) return status_ = Acad::eInvalidDxfCode;
    if (!head_) head_ = item;
    else tail_->rbnext = item;
    tail_ = item;
    return status_;
}

Acad::ErrorStatus AcDbDxfFiler::writeItem(int code, const char* value) {
    // acutBuildList is variadic and decides from the group code which argument type to fetch. The
    // kind must therefore match the value passed, here and in the other writes; a mismatch would
    // make it read the argument as the wrong type. The final 0 ends the list.
    if (rbValueKind(code) != RbValueKind::String) return status_ = Acad::eInvalidDxfCode;
    return append(acutBuildList(code, value ? value : "", 0));
}

Acad::ErrorStatus AcDbDxfFiler::writeItem(int code, double value, int) {
    if (rbValueKind(code) != RbValueKind::Real) return status_ = Acad::eInvalidDxfCode;
    return append(acutBuildList(code, value, 0));
}

Acad::ErrorStatus AcDbDxfFiler::writeItem(int code, const AcGePoint3d& value, int) {
    if (rbValueKind(code) != RbValueKind::Point) return status_ = Acad::eInvalidDxfCode;
    double p[3] = {value.x, value.y, value.z};
    return append(acutBuildList(code, p, 0));
}

Acad::ErrorStatus AcDbDxfFiler::writeItem(int code, const AcGePoint2d& value, int precision) {
    // Point groups hold three coordinates, so a 2D point goes out with z = 0.
    return writeItem(code, AcGePoint3d(value.x, value.y, 0.0), precision);
}

Acad::ErrorStatus AcDbDxfFiler::writeItem(int code, const AcGeVector3d& value, int precision) {
    return writeItem(code, AcGePoint3d(value.x, value.y, value.z), precision);
}

Acad::ErrorStatus AcDbDxfFiler::writeItem(int code, const AcDbObjectId& id) {
    if (rbValueKind(code) != RbValueKind::Name) return status_ = Acad::eInvalidDxfCode;
    // Entity-name groups take an ads_name, so the id is converted before the list is built.
    ads_name name = {0, 0};
    acdbGetAdsName(name, id);
    return append(acutBuildList(code, name, 0));
}

Acad::ErrorStatus AcDbDxfFiler::writeInt16(int code, Adesk::Int16 value) {
    if (rbValueKind(code) != RbValueKind::Short) return status_ = Acad::eInvalidDxfCode;
    return append(acutBuildList(code, static_cast<int>(value), 0));
}

Acad::ErrorStatus AcDbDxfFiler::writeInt32(int code, Adesk::Int32 value) {
    if (rbValueKind(code) != RbValueKind::Long) return status_ = Acad::eInvalidDxfCode;
    // The cast matters: a 32-bit group is fetched as a long, and varargs do no conversion to the
    // expected type.
    return append(acutBuildList(code, static_cast<long>(value), 0));
}

// A bool goes under a 16-bit or a 32-bit group as that group's integer, 0 or 1.
Acad::ErrorStatus AcDbDxfFiler::writeBool(int code, bool value) {
    const RbValueKind kind = rbValueKind(code);
    // Goes through writeInt32 so that the value is passed as a long, as this kind of group needs;
    // the 16-bit case below passes an int.
    if (kind == RbValueKind::Long) return writeInt32(code, value ? 1 : 0);
    if (kind != RbValueKind::Short) return status_ = Acad::eInvalidDxfCode;
    return append(acutBuildList(code, value ? 1 : 0, 0));
}

Acad::ErrorStatus AcDbDxfFiler::readItem(resbuf* item) {
    // The first read of a filer that was written to starts at the head. Once reading has run past
    // the last item, next_ stays null and items appended later are not picked up, so writing
    // should be finished before reading begins.
    if (!started_) {
        next_ = head_;
        started_ = true;
    }
    // The end is only returned, not stored in status_, so a loop that reads to the end leaves
    // filerStatus unchanged.
    if (next_ == nullptr) return Acad::eEndOfFile;
    // A null item is allowed and just skips ahead.
    if (item) {
        item->restype = next_->restype;
        item->resval = next_->resval;
        item->rbnext = nullptr;
        if (rbValueKind(next_->restype) == RbValueKind::String) {
            const char* s = next_->resval.rstring ? next_->resval.rstring : "";
            // The assignment of resval copied only the pointer. The text gets its own memory,
            // since otherwise the caller and this filer would both free the same string.
            item->resval.rstring = static_cast<char*>(std::malloc(std::strlen(s) + 1));
            std::memcpy(item->resval.rstring, s, std::strlen(s) + 1);
        }
    }
    last_ = next_;
    next_ = next_->rbnext;
    return Acad::eOk;
}

// Only one step back is possible: a second call without a read in between gives eInvalidInput. It
// also undoes a marker consumed by atSubclassData, and after eEndOfFile it makes the final item
// available again.
Acad::ErrorStatus AcDbDxfFiler::pushBackItem() {
    if (last_ == nullptr) return Acad::eInvalidInput;
    next_ = last_;
    last_ = nullptr;
    return Acad::eOk;
}

// Before the first read next_ is still null even if items exist, so head_ is asked instead.
bool AcDbDxfFiler::atEOF() const { return started_ ? next_ == nullptr : head_ == nullptr; }

bool AcDbDxfFiler::atSubclassData(const char* name) {
    if (!started_) {
        next_ = head_;
        started_ = true;
    }
    // restype is tested before rstring because resval is a union whose string member is meaningful
    // only for string groups. When the marker does not match, the position is kept and the item
    // can be read normally.
    if (next_ && next_->restype == AcDb::kDxfSubclass && next_->resval.rstring && name &&
        std::strcmp(next_->resval.rstring, name) == 0) {
        // Recorded as the last item given, so pushBackItem can return to the marker.
        last_ = next_;
        next_ = next_->rbnext;
        return true;
    }
    return false;
}
