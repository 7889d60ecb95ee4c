// A contiguous sequence that inserts and removes at either end in amortized constant time: the
// items sit at the back of one buffer with free room before them, which doubles when a front
// insert finds none. Elsewhere an insert or removal moves the shorter side. Iterators are
// pointers, invalidated by any insert or removal.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace qv {

template <typename T>
class FrontVector {
  public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    std::size_t size() const { return buffer_.size() - head_; }
    bool empty() const { return size() == 0; }
    std::size_t capacity() const { return buffer_.capacity() - head_; }
    void reserve(std::size_t n) { buffer_.reserve(head_ + n); }

    T* data() { return buffer_.data() + head_; }
    const T* data() const { return buffer_.data() + head_; }
    T* begin() { return data(); }
    T* end() { return data() + size(); }
    const T* begin() const { return data(); }
    const T* end() const { return data() + size(); }
    T& operator[](std::size_t i) { return buffer_[head_ + i]; }
    const T& operator[](std::size_t i) const { return buffer_[head_ + i]; }

    void push_back(const T& value) { buffer_.push_back(value); }
    void clear() {
        buffer_.clear();
        head_ = 0;
    }
    // Growing fills the new items with default values.
    void resize(std::size_t n) { buffer_.resize(head_ + n); }

    // Inserts before pos (begin() to end()); returns the new item.
    T* insert(const T* pos, const T& value) {
        const std::size_t index = static_cast<std::size_t>(pos - data());
        const std::size_t n = size();
        if (index == n) {
            buffer_.push_back(value);
            return data() + index;
        }
        if (index > n / 2) {
            buffer_.insert(buffer_.begin() + static_cast<std::ptrdiff_t>(head_ + index), value);
            return data() + index;
        }
        const T copy = value;  // value may be one of the items, which move below
        if (head_ == 0)
            makeRoomInFront(std::max<std::size_t>(n, 8));
        // The items before pos move one place to the front.
        --head_;
        std::move(buffer_.begin() + static_cast<std::ptrdiff_t>(head_ + 1),
                  buffer_.begin() + static_cast<std::ptrdiff_t>(head_ + 1 + index),
                  buffer_.begin() + static_cast<std::ptrdiff_t>(head_));
        buffer_[head_ + index] = copy;
        return data() + index;
    }

    // Removes the item at pos; returns the item after it.
    T* erase(const T* pos) {
        const std::size_t index = static_cast<std::size_t>(pos - data());
        if (index >= size() / 2) {
            buffer_.erase(buffer_.begin() + static_cast<std::ptrdiff_t>(head_ + index));
        } else {
            // The items before pos move one place to the back.
            std::move_backward(buffer_.begin() + static_cast<std::ptrdiff_t>(head_),
                               buffer_.begin() + static_cast<std::ptrdiff_t>(head_ + index),
                               buffer_.begin() + static_cast<std::ptrdiff_t>(head_ + index + 1));
            buffer_[head_] = T();
            ++head_;
        }
        if (empty())
            clear();
        return data() + index;
    }

    bool operator==(const FrontVector& other) const {
        return std::equal(begin(), end(), other.begin(), other.end());
    }

  private:
    void makeRoomInFront(std::size_t room) {
        // Room reserved behind the items (a quarter of their number at least, so that each
        // move is paid by as many inserts): they move back within the same buffer.
        const std::size_t spare = buffer_.capacity() - buffer_.size();
        if (spare >= room || (spare > 0 && spare * 4 >= size())) {
            room = std::min(room, spare);
            const std::size_t end = buffer_.size();
            buffer_.resize(end + room);
            std::move_backward(buffer_.begin() + static_cast<std::ptrdiff_t>(head_),
                               buffer_.begin() + static_cast<std::ptrdiff_t>(end), buffer_.end());
            head_ += room;
            return;
        }
        std::vector<T> grown;
        grown.reserve(room + size() + (buffer_.capacity() - buffer_.size()));
        grown.resize(room);
        for (T& item : *this) grown.push_back(std::move(item));
        buffer_ = std::move(grown);
        head_ = room;
    }

    std::vector<T> buffer_;
    std::size_t head_ = 0;  // free places before the first item
};

}  // namespace qv
