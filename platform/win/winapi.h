// Stand-ins for the Windows calls the module makes: last error, sleep, the registry (a settings
// file), and ShellExecute (recorded, answered from scripted input).
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/wintypes.h"

DWORD GetLastError();
void SetLastError(DWORD code);

// Sleep goes through a replaceable hook so that tests can record waits instead of waiting.
void Sleep(DWORD milliseconds);
using SleepHook = std::function<void(DWORD)>;
// Installs a hook (an empty function restores real sleeping); returns the previous hook.
SleepHook setSleepHook(SleepHook hook);

// --- Registry stand-in ------------------------------------------------------------------------
// Keys live under HKEY_CURRENT_USER only. Like the registry, a value can only be written under a
// key that exists: RegCreateKey makes it (with its parents), RegSetValue fails on a missing key.
// The store is a text file in the user's configuration folder ($QV_CONFIG_DIR, else
// $XDG_CONFIG_HOME/qvelec, else ~/.config/qvelec), file "settings.ini"; it is read at first use
// and written (temporary file + rename) after every change.
#define HKEY_CURRENT_USER reinterpret_cast<HKEY>(static_cast<std::intptr_t>(0x80000001))
struct QvRegKey_;
using HKEY = QvRegKey_*;
using LSTATUS = LONG;
constexpr LSTATUS ERROR_SUCCESS = 0;
constexpr LSTATUS ERROR_FILE_NOT_FOUND = 2;
constexpr LSTATUS ERROR_ACCESS_DENIED = 5;
constexpr LSTATUS ERROR_INVALID_HANDLE = 6;
constexpr LSTATUS ERROR_MORE_DATA = 234;
constexpr DWORD REG_SZ = 1;
constexpr DWORD KEY_READ = 0x20019;
constexpr DWORD KEY_WRITE = 0x20006;
constexpr DWORD KEY_ALL_ACCESS = 0xF003F;

LSTATUS RegOpenKeyEx(HKEY root, LPCTSTR subKey, DWORD options, DWORD access, HKEY* result);
LSTATUS RegCreateKeyEx(HKEY root, LPCTSTR subKey, HKEY* result);
LSTATUS RegCloseKey(HKEY key);
// Reads a string value; size is in bytes including the terminating zero, as on Windows.
LSTATUS RegQueryValueEx(HKEY key, LPCTSTR valueName, DWORD* type, BYTE* data, DWORD* size);
LSTATUS RegSetValueEx(HKEY key, LPCTSTR valueName, DWORD type, const BYTE* data, DWORD size);

namespace qv::win {
// Direct access for tests and the host program: where the file lives, and a reset that forgets
// everything loaded (the next use reads the file again).
std::string settingsFilePath();
void reloadSettings();
}  // namespace qv::win

// --- ShellExecute stand-in --------------------------------------------------------------------
// Every call is recorded; the answer (a value > 32 for success, as on Windows) comes from the
// scripted input queue ("shell" answers), success when no answer is queued.
HINSTANCE ShellExecute(HWND hwnd, LPCTSTR operation, LPCTSTR file, LPCTSTR parameters,
                       LPCTSTR directory, int showCommand);
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWNOACTIVATE = 4;

namespace qv::win {
struct ShellCall {
    std::string operation;
    std::string file;
};
const std::vector<ShellCall>& shellCalls();
void clearShellCalls();
}  // namespace qv::win
