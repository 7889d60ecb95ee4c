// VARIANT and SAFEARRAY as the module uses them (VT numbers as on Windows), with MFC's
// COleVariant and COleSafeArray. Here a VARIANT is a value type: it owns its text and array and
// frees them itself, so copies and clears never leak or share.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/cstring.h"
#include "platform/win/wintypes.h"

using VARTYPE = std::uint16_t;
using VARIANT_BOOL = std::int16_t;
using DATE = double;  // days since 1899-12-30, as OLE dates

constexpr VARTYPE VT_EMPTY = 0;
constexpr VARTYPE VT_NULL = 1;
constexpr VARTYPE VT_I2 = 2;
constexpr VARTYPE VT_I4 = 3;
constexpr VARTYPE VT_R4 = 4;
constexpr VARTYPE VT_R8 = 5;
constexpr VARTYPE VT_CY = 6;
constexpr VARTYPE VT_DATE = 7;
constexpr VARTYPE VT_BSTR = 8;
constexpr VARTYPE VT_ERROR = 10;
constexpr VARTYPE VT_BOOL = 11;
constexpr VARTYPE VT_VARIANT = 12;
constexpr VARTYPE VT_DECIMAL = 14;
constexpr VARTYPE VT_I1 = 16;
constexpr VARTYPE VT_UI1 = 17;
constexpr VARTYPE VT_UI2 = 18;
constexpr VARTYPE VT_UI4 = 19;
constexpr VARTYPE VT_I8 = 20;
constexpr VARTYPE VT_UI8 = 21;
constexpr VARTYPE VT_INT = 22;
constexpr VARTYPE VT_UINT = 23;
constexpr VARTYPE VT_ARRAY = 0x2000;
constexpr VARTYPE VT_BYREF = 0x4000;

constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// Result codes of the variant and safe-array calls.
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005);
constexpr HRESULT DISP_E_BADINDEX = static_cast<HRESULT>(0x8002000B);
constexpr HRESULT DISP_E_OVERFLOW = static_cast<HRESULT>(0x8002000A);
constexpr HRESULT DISP_E_ARRAYISLOCKED = static_cast<HRESULT>(0x8002000D);
inline bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline bool FAILED(HRESULT hr) { return hr < 0; }

// A currency value: the amount times 10,000.
struct CY {
    std::int64_t int64 = 0;
};

struct SAFEARRAYBOUND {
    ULONG cElements = 0;
    LONG lLbound = 0;
};

struct VARIANT;
struct SAFEARRAY;
using LPVARIANT = VARIANT*;
using LPCVARIANT = const VARIANT*;

// Text values are kept as CString; the name stays for the places the module reads v.bstrVal.
using BSTR = CString;

struct VARIANT {
    VARTYPE vt = VT_EMPTY;
    union {
        LONG lVal;
        SHORT iVal;
        BYTE bVal;
        float fltVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        DATE date;
        CY cyVal;
        std::int64_t llVal;
        HRESULT scode;
    };
    BSTR bstrVal;               // VT_BSTR
    SAFEARRAY* parray = nullptr;  // VT_ARRAY | element type; owned

    VARIANT() : llVal(0) {}
    VARIANT(const VARIANT& other);
    VARIANT(VARIANT&& other) noexcept;
    VARIANT& operator=(const VARIANT& other);
    VARIANT& operator=(VARIANT&& other) noexcept;
    // Frees the array (the text frees itself); inline, so that destroying large arrays of values
    // costs no call per value.
    ~VARIANT() {
        if (parray) clear();
    }

    // Frees the text and array; vt becomes VT_EMPTY.
    void clear();
};

void VariantInit(VARIANT* v);
HRESULT VariantClear(VARIANT* v);
HRESULT VariantCopy(VARIANT* destination, const VARIANT* source);
// Converts between the scalar types and text (locale-free: "." as the decimal separator).
HRESULT VariantChangeType(VARIANT* destination, const VARIANT* source, USHORT flags, VARTYPE vt);

// An array of VARIANTs (the only element type the module uses) with one or more dimensions,
// each with its own lower bound. Element data are stored in row-major order of the indices as
// given (first index varies slowest).
struct SAFEARRAY {
    VARTYPE elementType = VT_VARIANT;
    std::vector<SAFEARRAYBOUND> bounds;  // one per dimension, first dimension first
    std::vector<VARIANT> data;
    int locks = 0;

    std::size_t flatIndex(const LONG* indices, bool* ok) const;
};

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dims, const SAFEARRAYBOUND* bounds);
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements);
HRESULT SafeArrayDestroy(SAFEARRAY* array);
UINT SafeArrayGetDim(const SAFEARRAY* array);
HRESULT SafeArrayGetLBound(const SAFEARRAY* array, UINT dim, LONG* bound);
HRESULT SafeArrayGetUBound(const SAFEARRAY* array, UINT dim, LONG* bound);
// Copies an element out (into a VARIANT) or in; indices has one entry per dimension.
HRESULT SafeArrayGetElement(const SAFEARRAY* array, const LONG* indices, void* value);
HRESULT SafeArrayPutElement(SAFEARRAY* array, const LONG* indices, const void* value);
// Changes the element count of the last dimension, keeping what fits.
HRESULT SafeArrayRedim(SAFEARRAY* array, const SAFEARRAYBOUND* lastBound);
HRESULT SafeArrayCopy(const SAFEARRAY* source, SAFEARRAY** destination);
HRESULT SafeArrayLock(SAFEARRAY* array);
HRESULT SafeArrayUnlock(SAFEARRAY* array);

// MFC's COleVariant: a VARIANT with constructors for each value type.
class COleVariant : public VARIANT {
public:
    COleVariant() = default;
    COleVariant(const VARIANT& v) : VARIANT(v) {}  // NOLINT
    COleVariant(const COleVariant& v) = default;
    COleVariant(const char* text);                   // NOLINT
    COleVariant(const CString& text);                // NOLINT
    COleVariant(short value, VARTYPE vt = VT_I2);    // VT_I2 or VT_BOOL
    COleVariant(long value, VARTYPE vt = VT_I4);     // VT_I4, VT_BOOL or VT_ERROR
    COleVariant(int value, VARTYPE vt = VT_I4) : COleVariant(static_cast<long>(value), vt) {}
    COleVariant(double value);                       // NOLINT
    COleVariant(float value);                        // NOLINT
    COleVariant(BYTE value);                         // NOLINT
    COleVariant& operator=(const COleVariant& v) = default;
    COleVariant& operator=(const VARIANT& v) {
        VARIANT::operator=(v);
        return *this;
    }

    void Clear() { clear(); }
    // Converts in place (or from source); throws COleException-like std::runtime_error on
    // failure, as MFC throws.
    void ChangeType(VARTYPE vt, const VARIANT* source = nullptr);
    void SetString(const char* text, VARTYPE vt = VT_BSTR);
    operator const VARIANT*() const { return this; }  // NOLINT
    operator VARIANT*() { return this; }              // NOLINT
    VARIANT Detach();
    void Attach(VARIANT& v);
};

// MFC's COleSafeArray: a VARIANT that holds an array.
class COleSafeArray : public VARIANT {
public:
    COleSafeArray() = default;
    COleSafeArray(const VARIANT& v);  // NOLINT: copies the array (v must hold one)
    COleSafeArray(const COleSafeArray& v) = default;
    COleSafeArray& operator=(const VARIANT& v);

    void Create(VARTYPE vt, DWORD dims, const DWORD* elements);
    void Create(VARTYPE vt, DWORD dims, const SAFEARRAYBOUND* bounds);
    void CreateOneDim(VARTYPE vt, DWORD elements, const void* source = nullptr, long lowerBound = 0);
    DWORD GetDim() const;
    long GetLBound(DWORD dim) const;
    long GetUBound(DWORD dim) const;
    void GetLBound(DWORD dim, long* bound) const { *bound = GetLBound(dim); }
    void GetUBound(DWORD dim, long* bound) const { *bound = GetUBound(dim); }
    DWORD GetOneDimSize() const;
    void ResizeOneDim(DWORD elements);
    void GetElement(const long* indices, void* value) const;
    void PutElement(const long* indices, const void* value);
    void Destroy() { clear(); }
    void Attach(VARIANT& v);
    VARIANT Detach();
    void Clear() { clear(); }
    operator const VARIANT*() const { return this; }  // NOLINT
    operator VARIANT*() { return this; }              // NOLINT
};

// Human-readable type name of a VT code (for messages).
const char* qvVarTypeName(VARTYPE vt);
