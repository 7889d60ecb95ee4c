// Group values as a DXF file holds them: texts with their control characters in caret form,
// numbers and handles parsed.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/host/dxf_records.h"

namespace qv::dxf {

// Parsing stops at the first character that cannot belong to a number, and text with no number at
// its start gives 0.
double Group::real() const { return std::strtod(value.c_str(), nullptr); }

int Group::integer() const {
    const long v = std::strtol(value.c_str(), nullptr, 10);
    // strtol saturates at the limits of long, which may be wider than int, so the clamp comes
    // before the cast: -2147483648 becomes -2147483647.
    return static_cast<int>(std::clamp<long>(v, -std::numeric_limits<int>::max(), std::numeric_limits<int>::max()));
}

bool isTextCode(int code) {
    return (code >= 0 && code <= 9) || (code >= 100 && code <= 109) || (code >= 300 && code <= 369) ||
           (code >= 390 && code <= 399) || (code >= 410 && code <= 419) || (code >= 430 && code <= 439) ||
           (code >= 470 && code <= 479) || code == 999 || (code >= 1000 && code <= 1009);
}

std::string encodeText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the test below as
        // control characters.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20) {
            out += '^';
            // A line feed, 0x0A, becomes 0x4A, the letter J.
            out += static_cast<char>(u + 0x40);
        } else if (c == '^') {
            // The added space keeps a literal "^J" apart from an encoded line feed: it is written
            // "^ J".
            out += "^ ";
        } else {
            out += c;
        }
    }
    return out;
}

std::string decodeText(std::string_view value) {
    if (value.find('^') == std::string_view::npos) return std::string(value);
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // A caret that ends the value or precedes any other character, as in "^a", stays as it is.
        if (c == '^' && i + 1 < value.size()) {
            const char next = value[i + 1];
            if (next == ' ') {
                out += '^';
                ++i;
                continue;
            }
            if (next >= '@' && next <= '_') {
                out += static_cast<char>(next - 0x40);
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

std::string mtextLineBreaks(std::string_view contents) {
    std::string out;
    out.reserve(contents.size());
    for (std::size_t i = 0; i < contents.size(); ++i) {
        const char c = contents[i];
        if (c == '\r' || c == '\n') {
            out += "\\P";
            // CR LF counts as one break, so its LF is skipped here; LF CR gives two.
            if (c == '\r' && i + 1 < contents.size() && contents[i + 1] == '\n') ++i;
        } else {
            out += c;
        }
    }
    return out;
}

std::string handleText(std::uint64_t handle) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(handle));
    return buf;
}

std::uint64_t parseHandle(const std::string& text) {
    // Sixteen hex digits fill 64 bits, so a longer text is refused before it can overflow.
    if (text.empty() || text.size() > 16) return 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text.c_str(), &end, 16);
    // Anything left after the digits voids the whole value: "1G" gives 0, not 1.
    return *end == '\0' ? v : 0;
}

}  // namespace qv::dxf
