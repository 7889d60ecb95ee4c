// Whether two texts are the same byte for byte, inline and a word at a time: readers of many
// records compare the short names of fields for every record (std::string's == calls memcmp,
// which costs more than such a name).
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace qv {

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

}  // namespace qv
