/*
 * Keeps a registry in memory as a map from key path to named string values, backed by a text file.
 * The registry calls load the file on first use, and each one that changes something writes the
 * whole store back before it returns. A key handle is a small heap object that holds just the
 * path, created by open or create and freed by RegCloseKey, so each access looks the key up anew.
 * Beside this stand a last-error value per thread, a sleep that a hook can take over, and a log of
 * ShellExecute calls whose results can be queued beforehand.
 */
#include "platform/win/winapi.h"

#include "platform/win/files.h"

#include <strings.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "platform/host/scripted_input.h"

namespace {
// Each thread has its own value. The registry functions below return their status directly and
// leave this one untouched.
thread_local DWORD lastError = 0;
// A static inside a function is constructed on first use, so code that runs during static
// initialization can already install a hook.
SleepHook& sleepHook() {
    static SleepHook hook;
    return hook;
}
}  // namespace

DWORD GetLastError() { return lastError; }
void SetLastError(DWORD code) { lastError = code; }

void Sleep(DWORD milliseconds) {
    if (sleepHook()) {
        sleepHook()(milliseconds);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// The previous hook is moved out and handed back, so a caller can put it back by passing it in
// again.
SleepHook setSleepHook(SleepHook hook) {
    SleepHook old = std::move(sleepHook());
    sleepHook() = std::move(hook);
    return old;
}

// --- Registry ------------------------------------------------------------------------------------

struct QvRegKey_ {
    // The handle holds a path and no pointer into the store, so it outlives a reload; if the key
    // is gone by then, queries and writes return ERROR_FILE_NOT_FOUND.
    std::string path;  // "Software\\Quorvane Software\\Electrical", without the root
};

namespace {

// Key paths compare without case, as the registry's do; they are stored as first written.
struct KeyLess {
    // Used for key paths and for value names alike, so "Grid" and "GRID" name the same entry and
    // the spelling stored first is the one written to the file.
    bool operator()(const std::string& a, const std::string& b) const {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    }
};

struct Store {
    bool loaded = false;
    std::map<std::string, std::map<std::string, std::string, KeyLess>, KeyLess> keys;
};

Store& store() {
    static Store s;
    return s;
}

// Hides the characters that carry meaning in the file: line ends separate entries, "=" separates
// name from value, and "[" opens a key heading. The value C:\a=b is stored as C:\\a\eb. A "]" can
// stay as it is, because a heading must also begin with "[".
std::string escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '=': out += "\\e"; break;
            case '[': out += "\\b"; break;
            default: out += c;
        }
    }
    return out;
}

std::string unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            char n = text[++i];
            // An unknown escape gives the character after the backslash, which is also how a
            // doubled backslash becomes a single one. A lone backslash at the end of the text is
            // kept. Each code added in escape needs its counterpart here.
            out += n == 'n' ? '\n' : n == 'r' ? '\r' : n == 'e' ? '=' : n == 'b' ? '[' : n;
        } else {
            out += text[i];
        }
    }
    return out;
}

void load() {
    Store& s = store();
    if (s.loaded) return;
    // Set before reading, so a missing file means an empty store and is not looked for again until
    // reloadSettings is called.
    s.loaded = true;
    s.keys.clear();
    std::ifstream in(qv::win::settingsFilePath());
    std::string line;
    std::string current;
    bool haveKey = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();  // a file edited on Windows
        if (line.empty()) continue;
        if (line.front() == '[' && line.back() == ']') {
            current = unescape(line.substr(1, line.size() - 2));
            // The bare subscript below creates the key even if no values follow, so empty keys
            // survive a save and a load. Entries before the first heading belong to no key and are
            // skipped.
            s.keys[current];
            haveKey = true;
        } else if (haveKey) {
            auto eq = line.find('=');
            if (eq == std::string::npos) continue;
            // The first "=" is the separator, since one inside a name is written as \e. If a name
            // occurs twice under a key, the later line wins.
            s.keys[current][unescape(line.substr(0, eq))] = unescape(line.substr(eq + 1));
        }
    }
}

// Rewrites the whole file from the store. Lines that load skipped, such as blank ones or ones
// without "=", are therefore gone after the first change.
bool save() {
    namespace fs = std::filesystem;
    std::string path = qv::win::settingsFilePath();
    std::error_code ec;
    // The error code is not looked at: if the folder is still missing, replaceFile fails and save
    // returns false.
    fs::create_directories(fs::path(path).parent_path(), ec);
    std::string text;
    for (const auto& [key, values] : store().keys) {
        text += '[' + escape(key) + "]\n";
        for (const auto& [name, value] : values) text += escape(name) + '=' + escape(value) + '\n';
    }
    std::string error;
    return qv::files::replaceFile(path, {text}, error);
}

// HKEY_CURRENT_USER is a number cast to a pointer and must not be dereferenced, so it counts as an
// empty base. Trailing backslashes are cut because the map would take "A\B\" and "A\B" for
// different keys: a root of "A" with "B\" gives "A\B".
std::string joinKey(HKEY root, LPCTSTR subKey) {
    std::string base = (root != HKEY_CURRENT_USER && root != nullptr) ? root->path : "";
    std::string sub = subKey ? subKey : "";
    while (!sub.empty() && sub.back() == '\\') sub.pop_back();
    if (base.empty()) return sub;
    if (sub.empty()) return base;
    return base + "\\" + sub;
}

bool validRoot(HKEY root) { return root == HKEY_CURRENT_USER || (root != nullptr); }

}  // namespace

namespace qv::win {
// A variable that is set but empty counts as unset. The environment is read on every call, so a
// change of folder affects the next save at once, while the values in memory stay until
// reloadSettings is called.
std::string settingsFilePath() {
    if (const char* dir = std::getenv("QV_CONFIG_DIR"); dir && *dir) {
        return std::string(dir) + "/settings.ini";
    }
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
        return std::string(xdg) + "/qvelec/settings.ini";
    }
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.config/qvelec/settings.ini";
}

// Just clears the flag; the old entries are dropped when the next registry call runs load.
void reloadSettings() { store().loaded = false; }
}  // namespace qv::win

// The result is nulled before the lookup, so it is null when the key is not found. The two unnamed
// parameters, options and access, have no effect. A returned handle belongs to the caller, who
// frees it with RegCloseKey.
LSTATUS RegOpenKeyEx(HKEY root, LPCTSTR subKey, DWORD, DWORD, HKEY* result) {
    if (!result || !validRoot(root)) return ERROR_INVALID_HANDLE;
    *result = nullptr;
    load();
    std::string path = joinKey(root, subKey);
    auto it = store().keys.find(path);
    if (it == store().keys.end()) return ERROR_FILE_NOT_FOUND;
    *result = new QvRegKey_{it->first};
    return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyEx(HKEY root, LPCTSTR subKey, HKEY* result) {
    if (!result || !validRoot(root)) return ERROR_INVALID_HANDLE;
    load();
    std::string path = joinKey(root, subKey);
    // The parents come into being with the key, as in the registry.
    bool changed = false;
    std::size_t pos = 0;
    while (true) {
        // Each round takes the path up to the next backslash: "A\B\C" gives "A", then "A\B", then
        // the whole path. Going from left to right creates a parent before its child.
        pos = path.find('\\', pos);
        std::string prefix = pos == std::string::npos ? path : path.substr(0, pos);
        if (!prefix.empty() && store().keys.find(prefix) == store().keys.end()) {
            store().keys[prefix];
            changed = true;
        }
        if (pos == std::string::npos) break;
        ++pos;
    }
    // The file is written only if a key was added, so creating a key that already exists acts as a
    // plain open.
    if (changed && !save()) return ERROR_ACCESS_DENIED;
    *result = new QvRegKey_{store().keys.find(path)->first};
    return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY key) {
    // The predefined root was not allocated with new, so it must not reach the delete. A closed
    // handle is freed memory and must not be used again.
    if (key == nullptr || key == HKEY_CURRENT_USER) return ERROR_INVALID_HANDLE;
    delete key;
    return ERROR_SUCCESS;
}

// Callers can ask for the size first by passing null data, then call again with a buffer. The
// value "abc" needs 4 bytes; a smaller or missing size gives ERROR_MORE_DATA, with the needed size
// stored if there is a place for it and nothing copied.
LSTATUS RegQueryValueEx(HKEY key, LPCTSTR valueName, DWORD* type, BYTE* data, DWORD* size) {
    if (key == nullptr || key == HKEY_CURRENT_USER) return ERROR_INVALID_HANDLE;
    load();
    auto k = store().keys.find(key->path);
    if (k == store().keys.end()) return ERROR_FILE_NOT_FOUND;
    auto v = k->second.find(valueName ? valueName : "");
    if (v == k->second.end()) return ERROR_FILE_NOT_FOUND;
    // Every value is kept as a string, since RegSetValueEx ignores the type it is given. The type
    // is set even when the buffer turns out to be too small.
    if (type) *type = REG_SZ;
    DWORD needed = static_cast<DWORD>(v->second.size() + 1);
    if (data == nullptr) {
        if (size) *size = needed;
        return ERROR_SUCCESS;
    }
    if (size == nullptr || *size < needed) {
        if (size) *size = needed;
        return ERROR_MORE_DATA;
    }
    std::memcpy(data, v->second.c_str(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

LSTATUS RegSetValueEx(HKEY key, LPCTSTR valueName, DWORD, const BYTE* data, DWORD size) {
    if (key == nullptr || key == HKEY_CURRENT_USER) return ERROR_INVALID_HANDLE;
    load();
    auto k = store().keys.find(key->path);
    if (k == store().keys.end()) return ERROR_FILE_NOT_FOUND;
    std::string value;
    if (data && size > 0) {
        const char* text = reinterpret_cast<const char*>(data);
        // Stops at the first zero byte or at size, whichever comes first. The terminator that
        // callers count in size is not stored, and data without one is not read past its end:
        // "abc" with size 4 stores three characters.
        value.assign(text, strnlen(text, size));
    }
    // A null name stands for the unnamed value of the key, stored under the empty name and written
    // to the file as a line that starts with "=".
    k->second[valueName ? valueName : ""] = value;
    return save() ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

// --- ShellExecute ------------------------------------------------------------------------------------

namespace {
std::vector<qv::win::ShellCall>& calls() {
    static std::vector<qv::win::ShellCall> c;
    return c;
}
}  // namespace

HINSTANCE ShellExecute(HWND, LPCTSTR operation, LPCTSTR file, LPCTSTR, LPCTSTR, int) {
    // The call is recorded before the answer is known, so failed calls appear in the log too. Null
    // texts become empty strings.
    calls().push_back({operation ? operation : "", file ? file : ""});
    long result = 42;  // > 32: success
    auto next = qv::input::peek();
    // Only an answer of the Shell kind is taken from the queue; another kind stays there for the
    // call it is meant for. A Shell answer without a number leaves the result at 42, a success.
    if (next && next->kind == qv::input::AnswerKind::Shell) {
        qv::input::pop();
        if (!next->numbers.empty()) result = static_cast<long>(next->numbers[0]);
    }
    // The handle just carries a number, as in Windows, where callers compare it with 32; it must
    // not be dereferenced.
    return reinterpret_cast<HINSTANCE>(result);
}

namespace qv::win {
// Returns the live list, not a copy, so later calls show up in it and clearShellCalls empties it
// for holders of the reference as well.
const std::vector<ShellCall>& shellCalls() { return calls(); }
void clearShellCalls() { calls().clear(); }
}  // namespace qv::win
