// MFC's array collections as the module uses them: CArray, CStringArray, CDWordArray, CUIntArray.
// Indices are checked: an index outside the array throws std::out_of_range (MFC asserts).
#pragma once

#include <stdexcept>
#include <vector>

#include "platform/ui/cstring.h"

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray {
  public:
    CArray() = default;
    CArray(const CArray&) = default;
    CArray& operator=(const CArray&) = default;
    virtual ~CArray() = default;

    INT_PTR GetSize() const { return static_cast<INT_PTR>(items_.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    INT_PTR GetUpperBound() const { return GetSize() - 1; }
    BOOL IsEmpty() const { return items_.empty(); }
    // growBy is accepted for MFC's signature; storage grows as needed.
    void SetSize(INT_PTR newSize, INT_PTR growBy = -1) {
        (void)growBy;
        items_.resize(static_cast<std::size_t>(newSize < 0 ? 0 : newSize));
    }
    void RemoveAll() { items_.clear(); }
    const TYPE& GetAt(INT_PTR index) const { return items_.at(check(index)); }
    TYPE& ElementAt(INT_PTR index) { return items_.at(check(index)); }
    void SetAt(INT_PTR index, ARG_TYPE value) { items_.at(check(index)) = value; }
    // Sets an element, growing the array when index is past the end.
    void SetAtGrow(INT_PTR index, ARG_TYPE value) {
        if (index >= GetSize())
            SetSize(index + 1);
        SetAt(index, value);
    }
    INT_PTR Add(ARG_TYPE value) {
        items_.push_back(value);
        return GetSize() - 1;
    }
    INT_PTR Append(const CArray& other) {
        INT_PTR first = GetSize();
        items_.insert(items_.end(), other.items_.begin(), other.items_.end());
        return first;
    }
    void Copy(const CArray& other) { items_ = other.items_; }
    void InsertAt(INT_PTR index, ARG_TYPE value, INT_PTR count = 1) {
        if (index < 0)
            throw std::out_of_range("CArray::InsertAt");
        if (index > GetSize())
            SetSize(index);
        items_.insert(items_.begin() + index, static_cast<std::size_t>(count), value);
    }
    void RemoveAt(INT_PTR index, INT_PTR count = 1) {
        if (index < 0 || count < 0 || index + count > GetSize())
            throw std::out_of_range("CArray::RemoveAt");
        items_.erase(items_.begin() + index, items_.begin() + index + count);
    }
    const TYPE& operator[](INT_PTR index) const { return GetAt(index); }
    TYPE& operator[](INT_PTR index) { return ElementAt(index); }

    // For code of our own: the elements as a vector.
    const std::vector<TYPE>& items() const { return items_; }

  private:
    std::size_t check(INT_PTR index) const {
        if (index < 0 || index >= GetSize())
            throw std::out_of_range("CArray index");
        return static_cast<std::size_t>(index);
    }
    std::vector<TYPE> items_;
};

class CStringArray : public CArray<CString, const CString&> {
  public:
    INT_PTR Add(const char* text) { return CArray::Add(CString(text)); }
    INT_PTR Add(const CString& text) { return CArray::Add(text); }
};
class CDWordArray : public CArray<DWORD, DWORD> {};
class CUIntArray : public CArray<UINT, UINT> {};
