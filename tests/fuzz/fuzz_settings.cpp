// The settings file reader: any bytes as the settings file; reads, a write (which saves the file
// again) and a second read must neither crash nor lose the value just written.
#include <cstdlib>
#include <cstring>

#include "platform/win/winapi.h"
#include "tests/fuzz/support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qvfuzz::workDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qvfuzz::writeFile("settings.ini", data, size);
    qv::win::reloadSettings();
    const char* keys[] = {"Software\\Quorvane\\Electrical", "Software", "", "a\\b\\c"};
    for (const char* path : keys) {
        HKEY key = nullptr;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
            continue;
        char buffer[64];
        DWORD bytes = sizeof buffer;
        RegQueryValueEx(key, "Path", nullptr, reinterpret_cast<BYTE*>(buffer), &bytes);
        RegCloseKey(key);
    }
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Quorvane\\Fuzz", &key) == ERROR_SUCCESS) {
        const char value[] = "kept";
        RegSetValueEx(key, "Value", REG_SZ, reinterpret_cast<const BYTE*>(value), sizeof value);
        RegCloseKey(key);
        qv::win::reloadSettings();
        if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Quorvane\\Fuzz", 0, KEY_READ, &key) !=
            ERROR_SUCCESS)
            std::abort();  // a key written is a key kept
        char buffer[16] = {};
        DWORD bytes = sizeof buffer;
        if (RegQueryValueEx(key, "Value", nullptr, reinterpret_cast<BYTE*>(buffer), &bytes) !=
                ERROR_SUCCESS ||
            std::strcmp(buffer, "kept") != 0)
            std::abort();
        RegCloseKey(key);
    }
    return 0;
}
