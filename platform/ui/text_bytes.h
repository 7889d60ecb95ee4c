// Comparing and copying the short texts of records, inline: readers of many records compare the
// names of fields and copy the values for every record, and std::string's == and assign go
// through general calls (memcmp; a replace that allows for overlap) that cost more than such a
// text.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace qv {

// Whether two texts are the same byte for byte (a word at a time).
inline bool sameBytes(std::string_view a, std::string_view b) {
    const std::size_t n = a.size();
    if (n != b.size()) return false;
    const char* p = a.data();
    const char* q = b.data();
    auto word8 = [](const char* at) {
        std::uint64_t w;
        std::memcpy(&w, at, 8);
        return w;
    };
    auto word4 = [](const char* at) {
        std::uint32_t w;
        std::memcpy(&w, at, 4);
        return w;
    };
    if (n >= 8) {
        // Whole words, then the last eight bytes (overlapping the words before them).
        for (std::size_t i = 0; i + 8 < n; i += 8)
            if (word8(p + i) != word8(q + i)) return false;
        return word8(p + n - 8) == word8(q + n - 8);
    }
    if (n >= 4) return word4(p) == word4(q) && word4(p + n - 4) == word4(q + n - 4);
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] != q[i]) return false;
    return true;
}

// Makes to hold the n bytes at from (which must not lie inside to), reusing its buffer.
inline void copyBytes(std::string& to, const char* from, std::size_t n) {
    to.clear();
    to.append(from, n);
}

}  // namespace qv
