/*
 * Stores a text key and value as extended data on a drawing object and reads a value back by its
 * key. setXDataValue writes the string pair under the application name; getXDataValue walks such a
 * list, uses dxfCodeToResType to tell strings from other values, and returns a copy made by
 * copyValue, because the list itself is released.
 */
#include "host/entity_tags.h"

#include <cstdlib>
#include <cstring>

namespace {
constexpr const char* kApplication = "QUORVANE";

bool within(int code, int low, int high) { return code >= low && code <= high; }
}  // namespace

int dxfCodeToResType(int code) {
    // Codes outside 0 to 4999 come back unchanged, so a buffer that already carries a host result
    // type such as RTSTR (5005) keeps it, while group code 40 becomes RTREAL.
    if (code < 0 || code > 4999) return code;
    if (code == 1004) return 1004;
    if (within(code, 0, 9) || within(code, 100, 102) || code == 105 || within(code, 110, 112) ||
        within(code, 300, 309) || within(code, 410, 419) || within(code, 999, 1003) || within(code, 1005, 1009))
        return RTSTR;
    if (within(code, 10, 17) || within(code, 210, 219) || within(code, 1010, 1013)) return RT3DPOINT;
    if (within(code, 38, 59) || within(code, 140, 149) || within(code, 1038, 1059)) return RTREAL;
    if (within(code, 60, 79) || within(code, 170, 179) || within(code, 270, 299) || within(code, 370, 389) ||
        within(code, 400, 409) || within(code, 1060, 1070))
        return RTSHORT;
    if (within(code, 90, 99) || code == 1071) return RTLONG;
    if (within(code, 310, 369) || within(code, 390, 399)) return RTENAME;
    return RTNONE;
}

void setXDataValue(AcDbObject* object, CString key, CString value) {
    resbuf* list = acutBuildList(AcDb::kDxfRegAppName, kApplication, AcDb::kDxfXdAsciiString, key.GetString(),
                                 AcDb::kDxfXdAsciiString, value.GetString(), 0);
    object->setXData(list);
    acutRelRb(list);
}

namespace {

// A copy of one value as a buffer of the given type.
resbuf* copyValue(const resbuf* value, int type) {
    resbuf* out = acutNewRb(type);
    switch (rbValueKind(type)) {
        case RbValueKind::String: {
            // A binary chunk (1004) is kept as the host stores it: as text.
            const char* text = value->resval.rstring ? value->resval.rstring : "";
            // The copy needs storage of its own, since the source list is released before the
            // caller sees the result. The extra byte holds the terminator: "abc" takes 4 bytes.
            out->resval.rstring = static_cast<char*>(std::malloc(std::strlen(text) + 1));
            std::memcpy(out->resval.rstring, text, std::strlen(text) + 1);
            break;
        }
        case RbValueKind::Real: out->resval.rreal = value->resval.rreal; break;
        case RbValueKind::Point: std::memcpy(out->resval.rpoint, value->resval.rpoint, sizeof out->resval.rpoint); break;
        case RbValueKind::Short: out->resval.rint = value->resval.rint; break;
        case RbValueKind::Long: out->resval.rlong = value->resval.rlong; break;
        case RbValueKind::Name: std::memcpy(out->resval.rlname, value->resval.rlname, sizeof out->resval.rlname); break;
        default: break;
    }
    return out;
}

}  // namespace

resbuf* getXDataValue(AcDbObject* object, CString key, resbuf* xdata) {
    // A list given in xdata takes precedence over the object and is released here too, so the
    // caller must not use it afterwards.
    resbuf* list = xdata ? xdata : (object ? object->xData(kApplication) : nullptr);
    if (list == nullptr) return nullptr;
    resbuf* result = nullptr;
    for (resbuf* item = list->rbnext; item != nullptr;) {
        if (dxfCodeToResType(item->restype) != RTSTR) {
            item = item->rbnext;
            continue;
        }
        resbuf* value = item->rbnext;
        if (key == (item->resval.rstring ? item->resval.rstring : "")) {
            // The first matching key ends the walk; when it is the last item and has no value, the
            // result stays NULL.
            if (value) {
                int type = dxfCodeToResType(value->restype);
                result = copyValue(value, type == RTSTR ? RTSTR : type);
            }
            break;
        }
        // A key that does not match is skipped together with its value: in "A", "1", "B", "2" a
        // search for "B" steps from "A" straight to "B", so the value "1" is not taken for a key.
        item = value ? value->rbnext : nullptr;
    }
    acutRelRb(list);
    return result;
}
