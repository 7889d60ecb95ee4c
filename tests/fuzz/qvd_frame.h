// The frame of the host's drawing file around a body: magic, format version, body length, and
// the CRC-32 of the body after it (the layout dbfile.cpp reads).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace qvfuzz {

inline std::uint32_t crc32(const std::uint8_t* data, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= data[i];
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

inline constexpr std::size_t kQvdHeaderSize = 13 + 4 + 8;

inline std::string frameQvdBody(const std::uint8_t* body, std::size_t size) {
    std::string file("QVDRAWING\r\n\x1a", 13);  // with its NUL
    std::uint32_t version = 1;
    std::uint64_t length = size;
    std::uint32_t crc = crc32(body, size);
    file.append(reinterpret_cast<const char*>(&version), 4);
    file.append(reinterpret_cast<const char*>(&length), 8);
    file.append(reinterpret_cast<const char*>(body), size);
    file.append(reinterpret_cast<const char*>(&crc), 4);
    return file;
}

}  // namespace qvfuzz
