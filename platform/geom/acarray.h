// The host's growable array (value semantics, indices are int). Index errors throw
// std::out_of_range instead of corrupting memory. Inserting or removing at either end is
// amortized constant time (a loop that inserts every item at index 0 stays linear).
#pragma once

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/geom/front_vector.h"

// Keeps its items in a qv::FrontVector and puts an int-indexed interface over it. The length is
// read from that container each time, so no separate count has to be kept in step. Methods that
// take the index of an existing item pass it through check() before touching storage, while
// iterators and asArrayPtr() go straight to the container. Many of the changing methods return the
// array itself, so calls can be chained.
template <typename T>
class AcArray {
public:
    explicit AcArray(int physicalLength = 0, int growLength = 8) : growLength_(growLength) {
        // Only reserves room: length() stays 0 after AcArray(10). Testing for a positive value
        // first keeps a negative one from becoming a huge size_t in the cast.
        if (physicalLength > 0) items_.reserve(static_cast<size_t>(physicalLength));
    }

    int length() const { return static_cast<int>(items_.size()); }
    int logicalLength() const { return length(); }
    int physicalLength() const { return static_cast<int>(items_.capacity()); }
    int growLength() const { return growLength_; }
    bool isEmpty() const { return items_.empty(); }

    // Appends and returns the new item's index.
    int append(const T& value) {
        items_.push_back(value);
        return length() - 1;
    }
    AcArray& append(const AcArray& other) {
        items_.reserve(items_.size() + other.items_.size());
        for (const T& item : other.items_) items_.push_back(item);
        return *this;
    }
    // index may be length() (the same as append).
    AcArray& insertAt(int index, const T& value) {
        // Doesn't use check(), because one past the last item is valid here: with 3 items, index 3
        // appends and 4 throws.
        if (index < 0 || index > length()) throw std::out_of_range("AcArray::insertAt");
        items_.insert(items_.begin() + index, value);
        return *this;
    }
    AcArray& removeAt(int index) {
        check(index, "AcArray::removeAt");
        items_.erase(items_.begin() + index);
        return *this;
    }
    AcArray& removeFirst() { return removeAt(0); }
    // On an empty array this passes -1, which check() rejects, so it throws.
    AcArray& removeLast() { return removeAt(length() - 1); }
    AcArray& removeAll() {
        items_.clear();
        return *this;
    }
    // Removes the first item equal to value at or after start; false when there is none.
    bool remove(const T& value, int start = 0) {
        int index = -1;
        if (!find(value, index, start)) return false;
        removeAt(index);
        return true;
    }
    AcArray& setAt(int index, const T& value) {
        check(index, "AcArray::setAt");
        items_[static_cast<size_t>(index)] = value;
        return *this;
    }
    // Growing fills the new items with default values.
    AcArray& setLogicalLength(int n) {
        // A negative n counts as 0 and empties the array; a smaller n drops items from the end.
        items_.resize(static_cast<size_t>(std::max(n, 0)));
        return *this;
    }
    AcArray& setPhysicalLength(int n) {
        // Can discard data: with 10 items, n = 4 drops the last 6 before the reserve.
        if (n < length()) items_.resize(static_cast<size_t>(std::max(n, 0)));
        items_.reserve(static_cast<size_t>(std::max(n, 0)));
        return *this;
    }
    AcArray& setGrowLength(int n) {
        growLength_ = n;
        return *this;
    }

    T& at(int index) {
        check(index, "AcArray::at");
        return items_[static_cast<size_t>(index)];
    }
    const T& at(int index) const {
        check(index, "AcArray::at");
        return items_[static_cast<size_t>(index)];
    }
    T& operator[](int index) { return at(index); }
    const T& operator[](int index) const { return at(index); }
    T& first() { return at(0); }
    const T& first() const { return at(0); }
    T& last() { return at(length() - 1); }
    const T& last() const { return at(length() - 1); }

    bool contains(const T& value, int start = 0) const {
        int index = -1;
        return find(value, index, start);
    }
    // foundAt is written only on success, so callers must test the result, not the index. A
    // negative start searches from 0, and one past the end finds nothing.
    bool find(const T& value, int& foundAt, int start = 0) const {
        for (int i = std::max(start, 0); i < length(); ++i) {
            if (items_[static_cast<size_t>(i)] == value) {
                foundAt = i;
                return true;
            }
        }
        return false;
    }
    AcArray& reverse() {
        std::reverse(items_.begin(), items_.end());
        return *this;
    }
    void swap(int i, int j) {
        // Both indices are checked before anything moves, so a throw leaves the array unchanged.
        check(i, "AcArray::swap");
        check(j, "AcArray::swap");
        std::swap(items_[static_cast<size_t>(i)], items_[static_cast<size_t>(j)]);
    }
    // Has no bounds check; fetch the pointer again after calls that add, remove or reserve, since
    // the storage may move.
    T* asArrayPtr() { return items_.data(); }
    const T* asArrayPtr() const { return items_.data(); }

    // Compares the items; growLength_ plays no part.
    bool operator==(const AcArray& other) const { return items_ == other.items_; }

    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    void check(int index, const char* what) const {
        if (index < 0 || index >= length()) throw std::out_of_range(what);
    }
    qv::FrontVector<T> items_;
    // Reported by growLength(); the methods here leave growth to items_.
    int growLength_;
};

using AcGeDoubleArray = AcArray<double>;
using AcGeIntArray = AcArray<int>;
