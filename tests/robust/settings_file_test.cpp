// A damaged settings file: what can be read is read, the rest is skipped, and writing works.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/win/winapi.h"

namespace {

// Puts damaged bytes into the settings file behind the registry calls, then checks through those
// same calls that the store still opens, reads and writes. The tests work in a directory named by
// QV_CONFIG_DIR, which is removed afterwards. Settings are also held in memory, so reloadSettings
// has to follow a direct write to the file, and has to come before a query that is meant to answer
// from the file's own bytes.
class DamagedSettings : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("qv_robust_settings_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        ::setenv("QV_CONFIG_DIR", dir_.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("QV_CONFIG_DIR");
        // Comes after the variable is unset, so that settings loaded from this test's directory do
        // not stay in memory for a later test.
        qv::win::reloadSettings();
        std::filesystem::remove_all(dir_);
    }
    void writeFile(const std::string& bytes) {
        std::ofstream(qv::win::settingsFilePath(), std::ios::binary | std::ios::trunc) << bytes;
        qv::win::reloadSettings();
    }
    static std::string query(const char* keyPath, const char* name) {
        HKEY key = nullptr;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return "<no key>";
        char buf[256] = {};
        DWORD size = sizeof buf;
        LSTATUS st = RegQueryValueEx(key, name, nullptr, reinterpret_cast<BYTE*>(buf), &size);
        RegCloseKey(key);
        return st == ERROR_SUCCESS ? std::string(buf) : st == ERROR_MORE_DATA ? "<long>" : "<no value>";
    }
    std::filesystem::path dir_;
};

TEST_F(DamagedSettings, GarbageIsSkippedAndTheStoreStillWorks) {
    const std::string cases[] = {
        "",
        "[",
        "]",
        "[]",
        "=",
        "==\n[\n=\n",
        "\\",
        "[A\\]\nx=\\",
        "name=value before any key\n[K]\nv=1",
        std::string("[K\0ey]\n\0=\0\n", 12),
        "[K]\n" + std::string(100000, 'x') + "=" + std::string(100000, 'y') + "\n",
        "[K]\r\nv=1\r\n",
        "\xff\xfe[\x80]\n\xc3=\xa9\n",
    };
    // The fixed seed gives the same 60 inputs on each run, so an index printed on failure can be
    // tried again; 13 and up are the random ones.
    std::mt19937 random(7);
    std::vector<std::string> all(std::begin(cases), std::end(cases));
    for (int i = 0; i < 60; ++i) {
        std::string bytes(static_cast<std::size_t>(random() % 400), '\0');
        const char alphabet[] = "[]=\\\n\r\0ab ";
        // Odd rounds draw from all byte values, even rounds from the characters of the file's
        // syntax; the - 1 leaves out the literal's closing NUL.
        for (char& c : bytes) c = (i % 2) ? static_cast<char>(random()) : alphabet[random() % (sizeof alphabet - 1)];
        all.push_back(bytes);
    }
    for (std::size_t i = 0; i < all.size(); ++i) {
        writeFile(all[i]);
        (void)query("K", "v");
        (void)query("A\\", "x");
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Robust", &key), ERROR_SUCCESS) << i;
        const char value[] = "kept";
        EXPECT_EQ(RegSetValueEx(key, "Name", REG_SZ, reinterpret_cast<const BYTE*>(value), sizeof value),
                  ERROR_SUCCESS) << i;
        RegCloseKey(key);
        // After the reload the value has to come from the file, so this shows that it was written
        // and parses again.
        qv::win::reloadSettings();
        EXPECT_EQ(query("Software\\Robust", "Name"), "kept") << i;
    }
}

TEST_F(DamagedSettings, WindowsLineEndsKeepTheirKeys) {
    writeFile("[Software\\\\Robust]\r\nName=kept\r\n");  // as the store writes it, with CR LF
    EXPECT_EQ(query("Software\\Robust", "Name"), "kept");
}

}  // namespace
