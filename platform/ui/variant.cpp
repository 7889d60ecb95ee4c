/*
 * Implements the value type VARIANT and its arrays: deep copies, moves, conversion between types,
 * and element access by index. VARIANT and SAFEARRAY contain each other, so copying or freeing a
 * value recurses through nested arrays. The C-style functions report bad input by result code,
 * while the COleVariant and COleSafeArray methods that check these codes throw std::runtime_error
 * instead. Conversion passes numbers through a double and builds its result aside before replacing
 * the destination. Element calls find their place in the flat storage through
 * SAFEARRAY::flatIndex.
 */
#include "platform/ui/variant.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <limits>
#include <stdexcept>

// --- VARIANT -------------------------------------------------------------------------------------

VARIANT::VARIANT(const VARIANT& other) : vt(other.vt), llVal(other.llVal), bstrVal(other.bstrVal) {
    // parray starts as null by its member initializer, so a source without an array needs nothing
    // here. With one, the elements are copied too, and the two variants share nothing.
    if (other.parray) SafeArrayCopy(other.parray, &parray);
}

// Takes over the array pointer. The source must drop it, or both destructors would delete the same
// array.
VARIANT::VARIANT(VARIANT&& other) noexcept
    : vt(other.vt), llVal(other.llVal), bstrVal(std::move(other.bstrVal)), parray(other.parray) {
    other.parray = nullptr;
    other.vt = VT_EMPTY;
    other.llVal = 0;
}

VARIANT& VARIANT::operator=(const VARIANT& other) {
    if (this != &other) {
        // Copying before the old content goes lets other be an element of this variant's own
        // array, which the move assignment frees. It also leaves this variant unchanged if the
        // copy throws.
        VARIANT copy(other);
        *this = std::move(copy);
    }
    return *this;
}

VARIANT& VARIANT::operator=(VARIANT&& other) noexcept {
    if (this != &other) {
        // The old array must be freed before parray is overwritten, or it would leak. The test for
        // self-assignment above keeps this from wiping the value about to be moved.
        clear();
        vt = other.vt;
        llVal = other.llVal;
        bstrVal = std::move(other.bstrVal);
        parray = other.parray;
        other.parray = nullptr;
        other.vt = VT_EMPTY;
        other.llVal = 0;
    }
    return *this;
}

void VARIANT::clear() {
    // Deleting the array destroys its elements, and those that hold arrays themselves come back
    // here through their destructors.
    if (parray) {
        delete parray;
        parray = nullptr;
    }
    bstrVal.Empty();
    vt = VT_EMPTY;
    llVal = 0;
}

// Needs a constructed VARIANT, not raw memory: clear reads parray and deletes what it points to.
void VariantInit(VARIANT* v) {
    if (v) v->clear();
}

HRESULT VariantClear(VARIANT* v) {
    if (!v) return E_INVALIDARG;
    v->clear();
    return S_OK;
}

HRESULT VariantCopy(VARIANT* destination, const VARIANT* source) {
    if (!destination || !source) return E_INVALIDARG;
    *destination = *source;
    return S_OK;
}

namespace {

// Windows rounds half to even when it converts reals to integers.
bool roundToInteger(double value, double low, double high, std::int64_t* out) {
    // Must come first: NaN would pass both range comparisons below, as each is false for it, and
    // reach the integer cast.
    if (!std::isfinite(value)) return false;
    double r = std::nearbyint(value);  // default rounding mode: to nearest, ties to even
    // The range is tested after rounding. For VT_I2, 32767.4 becomes 32767 and fits, while 32767.5
    // becomes 32768 and is refused; -32768.5 goes to the even -32768 and fits.
    if (r < low || r > high) return false;
    *out = static_cast<std::int64_t>(r);
    return true;
}

// Accepts a number with blanks around it, but nothing else: " 12 " gives 12, while "12abc" and
// blank text fail. The decimal separator is "." in any locale.
bool parseNumber(const std::string& text, double* out) {
    std::size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    if (b == e) return false;
    const char* first = text.data() + b;
    const char* last = text.data() + e;
    // from_chars takes a leading minus but no plus, so the plus is skipped here.
    if (*first == '+') ++first;
    auto [ptr, ec] = std::from_chars(first, last, *out);
    // Reaching last proves that the whole text was used. A number too large for a double, such as
    // 1e999, sets ec and fails as well.
    return ec == std::errc() && ptr == last;
}

// Fifteen significant digits hide the noise of binary fractions: 0.1 + 0.2 is written as 0.3.
std::string formatReal(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return buffer;
}

// The value as a double, for the numeric source types.
bool numericValue(const VARIANT& v, double* out) {
    switch (v.vt) {
        case VT_EMPTY: *out = 0; return true;
        case VT_I2: *out = v.iVal; return true;
        case VT_I4: case VT_INT: *out = v.lVal; return true;
        case VT_UI1: *out = v.bVal; return true;
        case VT_R4: *out = v.fltVal; return true;
        case VT_R8: case VT_DATE: *out = v.dblVal; return true;
        // True counts as -1, the value of VARIANT_TRUE, so a true VT_BOOL converted to VT_I4 gives
        // -1.
        case VT_BOOL: *out = v.boolVal ? -1.0 : 0.0; return true;
        // The stored integer holds ten-thousandths: 12500 stands for 1.25.
        case VT_CY: *out = static_cast<double>(v.cyVal.int64) / 10000.0; return true;
        case VT_I8: *out = static_cast<double>(v.llVal); return true;
        case VT_BSTR: return parseNumber(v.bstrVal.str(), out);
        default: return false;
    }
}

}  // namespace

// Source and destination may be the same variant, since the result is built in a local and moved
// over at the end. A failed conversion returns before that and leaves the destination as it was.
// The flags parameter has no effect.
HRESULT VariantChangeType(VARIANT* destination, const VARIANT* source, USHORT, VARTYPE vt) {
    if (!destination || !source) return E_INVALIDARG;
    VARIANT result;
    // An equal type is a plain copy. This is how types without a conversion, such as VT_ERROR, and
    // arrays of the same element type get through, and how a VT_I8 keeps digits that a double
    // would lose.
    if (source->vt == vt) {
        result = *source;
    } else if (source->vt == VT_NULL || (source->vt & VT_ARRAY) || (vt & VT_ARRAY)) {
        return vt == VT_NULL && source->vt == VT_EMPTY ? (destination->clear(),
                                                          destination->vt = VT_NULL, S_OK)
                                                       : DISP_E_TYPEMISMATCH;
    } else if (vt == VT_EMPTY) {
        result.vt = VT_EMPTY;
    } else if (vt == VT_NULL) {
        result.vt = VT_NULL;
    } else if (vt == VT_BSTR) {
        result.vt = VT_BSTR;
        switch (source->vt) {
            // An empty value becomes an empty text, while as a number it counts as 0.
            case VT_EMPTY: break;
            case VT_BOOL: result.bstrVal = source->boolVal ? "True" : "False"; break;
            case VT_I2: result.bstrVal = std::to_string(source->iVal); break;
            case VT_I4: case VT_INT: result.bstrVal = std::to_string(source->lVal); break;
            case VT_UI1: result.bstrVal = std::to_string(source->bVal); break;
            case VT_I8: result.bstrVal = std::to_string(source->llVal); break;
            case VT_R4: result.bstrVal = formatReal(source->fltVal); break;
            case VT_R8: result.bstrVal = formatReal(source->dblVal); break;
            case VT_CY: result.bstrVal = formatReal(source->cyVal.int64 / 10000.0); break;
            // A date is written as its count of days, which the VT_DATE case below can read back
            // from text.
            case VT_DATE: result.bstrVal = formatReal(source->date); break;
            default: return DISP_E_TYPEMISMATCH;
        }
    } else {
        double value = 0;
        if (source->vt == VT_BSTR) {
            std::string t = source->bstrVal.str();
            // The words true and false are understood in any letter case, but only for a VT_BOOL
            // target and without blanks around them. Other text must be a number: "0" gives false
            // and "2" gives true.
            if (vt == VT_BOOL && (strcasecmp(t.c_str(), "true") == 0 ||
                                  strcasecmp(t.c_str(), "false") == 0)) {
                value = strcasecmp(t.c_str(), "true") == 0 ? -1 : 0;
            } else if (!parseNumber(t, &value)) {
                return DISP_E_TYPEMISMATCH;
            }
        } else if (!numericValue(*source, &value)) {
            return DISP_E_TYPEMISMATCH;
        }
        std::int64_t n = 0;
        result.vt = vt;
        switch (vt) {
            case VT_I2:
                if (!roundToInteger(value, -32768, 32767, &n)) return DISP_E_OVERFLOW;
                result.iVal = static_cast<SHORT>(n);
                break;
            case VT_I4: case VT_INT:
                if (!roundToInteger(value, -2147483648.0, 2147483647.0, &n)) return DISP_E_OVERFLOW;
                result.lVal = static_cast<LONG>(n);
                break;
            case VT_UI1:
                if (!roundToInteger(value, 0, 255, &n)) return DISP_E_OVERFLOW;
                result.bVal = static_cast<BYTE>(n);
                break;
            case VT_I8:
                // The limits lie a little inside the range of a 64-bit integer, whose maximum of
                // about 9.223e18 has no exact double. This keeps the cast valid; values between
                // the limit and the true maximum count as overflow.
                if (!roundToInteger(value, -9.2e18, 9.2e18, &n)) return DISP_E_OVERFLOW;
                result.llVal = n;
                break;
            case VT_R4: result.fltVal = static_cast<float>(value); break;
            case VT_R8: result.dblVal = value; break;
            case VT_DATE: result.date = value; break;
            // Any value other than zero is true, without rounding first: 0.5 gives VARIANT_TRUE.
            case VT_BOOL: result.boolVal = value != 0 ? VARIANT_TRUE : VARIANT_FALSE; break;
            case VT_CY:
                // The limit applies before scaling: 9.2e14 times 10,000 is 9.2e18, which still
                // fits 64 bits. The amount is then rounded to four decimals, so 1.23456 is stored
                // as 12346.
                if (!std::isfinite(value) || std::fabs(value) > 9.2e14) return DISP_E_OVERFLOW;
                result.cyVal.int64 = static_cast<std::int64_t>(std::nearbyint(value * 10000.0));
                break;
            default: return DISP_E_TYPEMISMATCH;
        }
    }
    *destination = std::move(result);
    return S_OK;
}

// --- SAFEARRAY -----------------------------------------------------------------------------------

std::size_t SAFEARRAY::flatIndex(const LONG* indices, bool* ok) const {
    // Each step multiplies by the size of the next dimension and adds the offset in it. With 2 by
    // 3 elements and lower bounds of 0, the indices {1, 2} give 1, then 1 * 3 + 2 = 5. The caller
    // must pass one index per dimension, as the count can't be checked here.
    std::size_t flat = 0;
    *ok = indices != nullptr;
    if (!*ok) return 0;
    for (std::size_t d = 0; d < bounds.size(); ++d) {
        LONG offset = indices[d] - bounds[d].lLbound;
        if (offset < 0 || static_cast<ULONG>(offset) >= bounds[d].cElements) {
            *ok = false;
            return 0;
        }
        flat = flat * bounds[d].cElements + static_cast<std::size_t>(offset);
    }
    return flat;
}

// The caller owns the result. Elements start as VT_EMPTY whatever vt says, since vt is only
// recorded as the element type. A dimension may have no elements, but there must be at least one
// dimension.
SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dims, const SAFEARRAYBOUND* bounds) {
    if (dims == 0 || bounds == nullptr) return nullptr;
    auto* array = new SAFEARRAY;
    array->elementType = vt;
    std::size_t total = 1;
    for (UINT d = 0; d < dims; ++d) {
        array->bounds.push_back(bounds[d]);
        total *= bounds[d].cElements;
    }
    array->data.resize(total);
    return array;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements) {
    SAFEARRAYBOUND bound{elements, lowerBound};
    return SafeArrayCreate(vt, 1, &bound);
}

HRESULT SafeArrayDestroy(SAFEARRAY* array) {
    // A locked array stays alive and still belongs to the caller. Null is accepted and gives S_OK.
    if (array && array->locks > 0) return DISP_E_ARRAYISLOCKED;
    delete array;
    return S_OK;
}

UINT SafeArrayGetDim(const SAFEARRAY* array) {
    return array ? static_cast<UINT>(array->bounds.size()) : 0;
}

HRESULT SafeArrayGetLBound(const SAFEARRAY* array, UINT dim, LONG* bound) {
    // Dimensions count from 1 here, while the bounds vector counts from 0.
    if (!array || !bound || dim < 1 || dim > array->bounds.size()) return DISP_E_BADINDEX;
    *bound = array->bounds[dim - 1].lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(const SAFEARRAY* array, UINT dim, LONG* bound) {
    if (!array || !bound || dim < 1 || dim > array->bounds.size()) return DISP_E_BADINDEX;
    // The upper bound is inclusive: 3 elements from lower bound 1 end at 3. An empty dimension
    // gives one less than its lower bound.
    const auto& b = array->bounds[dim - 1];
    *bound = b.lLbound + static_cast<LONG>(b.cElements) - 1;
    return S_OK;
}

// value must point to a constructed VARIANT, whatever the array's element type. It receives its
// own deep copy, and its old content is freed.
HRESULT SafeArrayGetElement(const SAFEARRAY* array, const LONG* indices, void* value) {
    if (!array || !value) return E_INVALIDARG;
    bool ok = false;
    std::size_t at = array->flatIndex(indices, &ok);
    if (!ok) return DISP_E_BADINDEX;
    *static_cast<VARIANT*>(value) = array->data[at];
    return S_OK;
}

HRESULT SafeArrayPutElement(SAFEARRAY* array, const LONG* indices, const void* value) {
    if (!array || !value) return E_INVALIDARG;
    bool ok = false;
    std::size_t at = array->flatIndex(indices, &ok);
    if (!ok) return DISP_E_BADINDEX;
    // Stores a copy, so the caller still owns the value passed in.
    array->data[at] = *static_cast<const VARIANT*>(value);
    return S_OK;
}

HRESULT SafeArrayRedim(SAFEARRAY* array, const SAFEARRAYBOUND* lastBound) {
    if (!array || !lastBound || array->bounds.empty()) return E_INVALIDARG;
    if (array->locks > 0) return DISP_E_ARRAYISLOCKED;
    // Only the last dimension changes; with row-major storage its elements are interleaved, so
    // the data is rebuilt element by element.
    std::vector<SAFEARRAYBOUND> newBounds = array->bounds;
    // Only the count is taken from lastBound; the dimension keeps its lower bound.
    newBounds.back().cElements = lastBound->cElements;
    std::size_t outer = 1;
    for (std::size_t d = 0; d + 1 < newBounds.size(); ++d) outer *= newBounds[d].cElements;
    std::size_t oldInner = array->bounds.back().cElements;
    std::size_t newInner = lastBound->cElements;
    // Elements added by growing stay VT_EMPTY.
    std::vector<VARIANT> data(outer * newInner);
    // outer counts the rows of the last dimension. Shrinking 2 by 3 to 2 by 2 moves old element 3,
    // the start of the second row, to place 2 and drops old elements 2 and 5.
    for (std::size_t o = 0; o < outer; ++o) {
        for (std::size_t i = 0; i < std::min(oldInner, newInner); ++i) {
            data[o * newInner + i] = std::move(array->data[o * oldInner + i]);
        }
    }
    array->bounds = std::move(newBounds);
    array->data = std::move(data);
    return S_OK;
}

HRESULT SafeArrayCopy(const SAFEARRAY* source, SAFEARRAY** destination) {
    if (!destination) return E_INVALIDARG;
    *destination = source ? new SAFEARRAY(*source) : nullptr;
    // Locks belong to the holders of the source, so the copy starts unlocked and can be resized or
    // destroyed at once.
    if (*destination) (*destination)->locks = 0;
    return S_OK;
}

// A lock is only a count: while it is above zero, SafeArrayDestroy and SafeArrayRedim refuse, but
// elements can still be read and written. Each lock needs its own unlock.
HRESULT SafeArrayLock(SAFEARRAY* array) {
    if (!array) return E_INVALIDARG;
    ++array->locks;
    return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* array) {
    if (!array || array->locks == 0) return E_INVALIDARG;
    --array->locks;
    return S_OK;
}

// --- COleVariant ---------------------------------------------------------------------------------

COleVariant::COleVariant(const char* text) {
    vt = VT_BSTR;
    bstrVal = text;
}

COleVariant::COleVariant(const CString& text) {
    vt = VT_BSTR;
    bstrVal = text;
}

// Any type other than VT_BOOL gives a VT_I2. For VT_BOOL, nonzero values are normalized, so 1 is
// stored as -1.
COleVariant::COleVariant(short value, VARTYPE type) {
    if (type == VT_BOOL) {
        vt = VT_BOOL;
        boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    } else {
        vt = VT_I2;
        iVal = value;
    }
}

COleVariant::COleVariant(long value, VARTYPE type) {
    if (type == VT_BOOL) {
        vt = VT_BOOL;
        boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    } else if (type == VT_ERROR) {
        vt = VT_ERROR;
        scode = static_cast<HRESULT>(value);
    } else {
        vt = VT_I4;
        lVal = static_cast<LONG>(value);
    }
}

COleVariant::COleVariant(double value) {
    vt = VT_R8;
    dblVal = value;
}

COleVariant::COleVariant(float value) {
    vt = VT_R4;
    fltVal = value;
}

COleVariant::COleVariant(BYTE value) {
    vt = VT_UI1;
    bVal = value;
}

// Without a source the variant converts its own value. Overflow and mismatch raise the same
// exception, and this variant then keeps its old value.
void COleVariant::ChangeType(VARTYPE type, const VARIANT* source) {
    VARIANT from = source ? *source : static_cast<const VARIANT&>(*this);
    HRESULT hr = VariantChangeType(this, &from, 0, type);
    if (FAILED(hr)) throw std::runtime_error("COleVariant::ChangeType: type mismatch");
}

void COleVariant::SetString(const char* text, VARTYPE) {
    clear();
    vt = VT_BSTR;
    bstrVal = text;
}

// The move hands the text and array to the caller without copying and leaves this variant
// VT_EMPTY.
VARIANT COleVariant::Detach() {
    VARIANT out = std::move(static_cast<VARIANT&>(*this));
    return out;
}

// Frees what this variant held, then takes over the content of v, which is left VT_EMPTY.
void COleVariant::Attach(VARIANT& v) {
    static_cast<VARIANT&>(*this) = std::move(v);
}

// --- COleSafeArray -------------------------------------------------------------------------------

namespace {
[[noreturn]] void throwArray(const char* what) {
    throw std::runtime_error(std::string("COleSafeArray: ") + what);
}
}  // namespace

COleSafeArray::COleSafeArray(const VARIANT& v) : VARIANT(v) {
    // The base has already copied v. If this throws, the base's destructor still runs and frees
    // that copy.
    if (!(vt & VT_ARRAY)) throwArray("not an array");
}

COleSafeArray& COleSafeArray::operator=(const VARIANT& v) {
    // Checked before assigning, so a refused value leaves the present array in place.
    if (!(v.vt & VT_ARRAY)) throwArray("not an array");
    VARIANT::operator=(v);
    return *this;
}

void COleSafeArray::Create(VARTYPE type, DWORD dims, const DWORD* elements) {
    std::vector<SAFEARRAYBOUND> bounds(dims);
    // This form takes element counts only; every lower bound is 0.
    for (DWORD d = 0; d < dims; ++d) bounds[d] = SAFEARRAYBOUND{elements[d], 0};
    Create(type, dims, bounds.data());
}

void COleSafeArray::Create(VARTYPE type, DWORD dims, const SAFEARRAYBOUND* bounds) {
    // The old array goes first, so a failed creation leaves this object VT_EMPTY. vt gets its
    // array bit only once parray is set.
    clear();
    parray = SafeArrayCreate(type, dims, bounds);
    if (!parray) throwArray("cannot create");
    vt = static_cast<VARTYPE>(VT_ARRAY | type);
}

void COleSafeArray::CreateOneDim(VARTYPE type, DWORD elements, const void* source,
                                 long lowerBound) {
    SAFEARRAYBOUND bound{elements, static_cast<LONG>(lowerBound)};
    Create(type, 1, &bound);
    if (source) {
        // source must point to at least as many VARIANTs as elements says, whatever the element
        // type. Without a source the elements stay VT_EMPTY.
        const auto* values = static_cast<const VARIANT*>(source);
        for (DWORD i = 0; i < elements; ++i) parray->data[i] = values[i];
    }
}

DWORD COleSafeArray::GetDim() const { return SafeArrayGetDim(parray); }

long COleSafeArray::GetLBound(DWORD dim) const {
    LONG b = 0;
    if (FAILED(SafeArrayGetLBound(parray, dim, &b))) throwArray("bad dimension");
    return b;
}

long COleSafeArray::GetUBound(DWORD dim) const {
    LONG b = 0;
    if (FAILED(SafeArrayGetUBound(parray, dim, &b))) throwArray("bad dimension");
    return b;
}

DWORD COleSafeArray::GetOneDimSize() const {
    if (!parray || parray->bounds.size() != 1) throwArray("not one-dimensional");
    return parray->bounds[0].cElements;
}

void COleSafeArray::ResizeOneDim(DWORD elements) {
    if (!parray || parray->bounds.size() != 1) throwArray("not one-dimensional");
    // Passes on the present lower bound with the new count. A locked array can't be resized and
    // throws here.
    SAFEARRAYBOUND bound{elements, parray->bounds[0].lLbound};
    if (FAILED(SafeArrayRedim(parray, &bound))) throwArray("cannot resize");
}

void COleSafeArray::GetElement(const long* indices, void* value) const {
    if (!parray) throwArray("empty");
    // Reads one index per dimension from the caller and converts each to LONG, as flatIndex
    // expects. The null test above must come first because the dimension count is read from the
    // array.
    std::vector<LONG> idx(indices, indices + parray->bounds.size());
    if (FAILED(SafeArrayGetElement(parray, idx.data(), value))) throwArray("bad index");
}

void COleSafeArray::PutElement(const long* indices, const void* value) {
    if (!parray) throwArray("empty");
    std::vector<LONG> idx(indices, indices + parray->bounds.size());
    if (FAILED(SafeArrayPutElement(parray, idx.data(), value))) throwArray("bad index");
}

void COleSafeArray::Attach(VARIANT& v) {
    if (!(v.vt & VT_ARRAY)) throwArray("not an array");
    static_cast<VARIANT&>(*this) = std::move(v);
}

VARIANT COleSafeArray::Detach() {
    VARIANT out = std::move(static_cast<VARIANT&>(*this));
    return out;
}

const char* qvVarTypeName(VARTYPE vt) {
    // Array types carry VT_ARRAY combined with the element type and would match no case below, so
    // the bit is tested first. The element type isn't reported.
    if (vt & VT_ARRAY) return "ARRAY";
    switch (vt) {
        case VT_EMPTY: return "EMPTY";
        case VT_NULL: return "NULL";
        case VT_I2: return "I2";
        case VT_I4: return "I4";
        case VT_R4: return "R4";
        case VT_R8: return "R8";
        case VT_CY: return "CY";
        case VT_DATE: return "DATE";
        case VT_BSTR: return "BSTR";
        case VT_ERROR: return "ERROR";
        case VT_BOOL: return "BOOL";
        case VT_VARIANT: return "VARIANT";
        case VT_UI1: return "UI1";
        case VT_I8: return "I8";
        default: return "?";
    }
}
