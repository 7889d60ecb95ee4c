// Running Debian's python3-ezdxf on exported drawings: a real DXF reader's view of them.
#pragma once

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace qv::ezdxf {

// The standard output of a shell command.
inline std::string run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    std::array<char, 256> buf{};
    while (fgets(buf.data(), buf.size(), p)) out += buf.data();
    pclose(p);
    return out;
}

// Debian's python3-ezdxf lives with the system interpreter, which need not be first on PATH.
inline std::string python() {
    return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

inline bool available() { return run(python() + " -c 'import ezdxf' 2>&1").empty(); }

}  // namespace qv::ezdxf
