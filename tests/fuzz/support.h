// What the fuzz targets share: a private work folder, inputs written as files, the module
// started in this process, and a clean host between inputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qvfuzz {

// A folder of this process's own below the temporary folder, removed when the process ends.
// Settings ($QV_CONFIG_DIR) live in it, so no fuzz run touches the user's.
const std::string& workDir();

// Writes bytes to workDir()/name (replacing the file) and returns its path.
std::string writeFile(const std::string& name, std::string_view bytes);
inline std::string writeFile(const std::string& name, const std::uint8_t* data, std::size_t size) {
    return writeFile(name, std::string_view(reinterpret_cast<const char*>(data), size));
}

// Starts the module as the host does (start message: its entity classes registered), once.
void startModule();

// Forgets the documents, the command line, scripted input and message boxes of the last input.
void resetHost();

}  // namespace qvfuzz
