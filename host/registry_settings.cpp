/*
 * Reads and writes text settings in the current user's registry hive, finds a lone file by prefix
 * and extension, and turns a failed dialog or database driver into an offer to download an
 * installer. Both offers share one path: a constant record holds the wording and the names of the
 * registry values, and offerRepair looks those values up through readRegistryString. The registry
 * therefore decides at run time whether a download can be offered. Nothing is kept between calls,
 * and each read or write opens and closes its own key.
 */
#include "host/registry_settings.h"

#include <strings.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/host/cmdline.h"
#include "platform/ui/cwnd.h"
#include "platform/ui/msgbox.h"
#include "platform/win/winapi.h"
#include "platform/host/docman.h"

namespace {

// The fixed part already ends in a backslash, so a section is given without one: "Repair" becomes
// Software\Quorvane Software\Repair.
CString settingsKey(const CString& section) { return "Software\\Quorvane Software\\" + section; }

}  // namespace

long writeRegistryString(const CString& section, const CString& valueName, const CString& value) {
    HKEY key = nullptr;
    LSTATUS status = RegOpenKeyEx(HKEY_CURRENT_USER, settingsKey(section), 0, KEY_WRITE, &key);
    if (status != ERROR_SUCCESS) return status;
    // The size counts the terminating zero, which REG_SZ data has to include: "abc" is stored as 4
    // bytes.
    status = RegSetValueEx(key, valueName, REG_SZ, reinterpret_cast<const BYTE*>(value.GetString()),
                           static_cast<DWORD>(value.GetLength() + 1));
    RegCloseKey(key);
    return status;
}

CString readRegistryString(const CString& section, const CString& valueName) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, settingsKey(section), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return CString();
    CString result;
    DWORD type = 0;
    DWORD size = 0;
    // With no buffer this call only reports type and size. A value of another type, such as
    // REG_DWORD, stops here and leaves the result empty.
    if (RegQueryValueEx(key, valueName, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ) {
        // Twice the reported size leaves room for a value that grew since it was asked.
        std::vector<BYTE> buffer(static_cast<std::size_t>(size) * 2 + 1, 0);
        // The call is offered one byte less than the buffer holds, so the last byte stays zero and
        // ends the text even if the stored data has no terminator. A reported size of 4 gives a
        // 9-byte buffer, of which 8 are offered.
        DWORD bufferSize = static_cast<DWORD>(buffer.size() - 1);
        // A value that has outgrown even the doubled buffer fails here, and the result stays empty
        // rather than cut short.
        if (RegQueryValueEx(key, valueName, &type, buffer.data(), &bufferSize) == ERROR_SUCCESS)
            result = reinterpret_cast<const char*>(buffer.data());  // up to its terminating zero
    }
    RegCloseKey(key);
    return result;
}

CString getPathFolder(const CString& path) {
    std::size_t cut = path.str().find_last_of("/\\");
    if (cut == std::string::npos) return CString();
    // For "C:\jobs\a.qvd" the last separator is at index 7, which gives "C:\jobs".
    return path.Left(cut == 0 ? 1 : static_cast<int>(cut));
}

CString findSingleFile(const CString& base, const CString& extension) {
    const std::string& text = base.str();
    // A base of "/jobs/plant" searches "/jobs" for names starting with "plant". A base of "/jobs/"
    // leaves the prefix empty, so any file there with the extension qualifies.
    std::size_t cut = text.find_last_of("/\\");
    std::string folder = cut == std::string::npos ? "." : text.substr(0, cut == 0 ? 1 : cut);
    std::string prefix = cut == std::string::npos ? text : text.substr(cut + 1);
    std::string suffix = "." + extension.str();

    std::error_code ec;
    // Passing an error code makes a missing or unreadable folder an empty result instead of an
    // exception.
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) return CString();
    std::string found;
    int matches = 0;
    for (const auto& entry : it) {
        if (!entry.is_regular_file(ec)) continue;
        std::string name = entry.path().filename().string();
        // Prefix and extension must not overlap, and the subtraction below must not run past the
        // start of the name. With "plant" and ".qv" a name needs at least 8 characters.
        if (name.size() < prefix.size() + suffix.size()) continue;
        if (strncasecmp(name.c_str(), prefix.c_str(), prefix.size()) != 0) continue;
        if (strcasecmp(name.c_str() + name.size() - suffix.size(), suffix.c_str()) != 0) continue;
        if (++matches > 1) return CString();
        // The folder is repeated as the caller wrote it, so a relative base gives a relative path
        // and a bare name gives a bare name.
        found = (cut == std::string::npos ? std::string() : text.substr(0, cut + 1)) + name;
    }
    return matches == 1 ? CString(found) : CString();
}

CString findProjectDatabaseFile(const CString& base) {
    CString file = findSingleFile(base, "qv");
    // The first search is also empty when several files match, so the second extension is tried
    // then too, not only when the first is absent.
    if (file.IsEmpty()) file = findSingleFile(base, "mdb");
    return file;
}

namespace {

struct RepairOffer {
    const char* problem;           // what went wrong, the first lines of the question
    const char* addressSetting;    // the download address
    const char* installerSetting;  // the installer's file name
    const char* installerDefault;
    bool contactOnFailedDownload;  // the command-line line of a failed download names support
};

constexpr RepairOffer kComponentsOffer{
    "Dialog box could not be created.\nComponents need to be installed.",
    qv::repair::kComponentsAddress, qv::repair::kComponentsInstaller,
    "the components installer", true};

constexpr RepairOffer kDriverOffer{"Error loading database drivers.", qv::repair::kDriverAddress,
                                   qv::repair::kDriverInstaller,
                                   "the database driver installer", false};

constexpr const char* kCaption = "Quorvane Error";

// Asks whether to download the fix, opens the download address on Yes and tells the user what to
// do next. Without a download address there is nothing to open: the user is only told whom to
// contact.
void offerRepair(const RepairOffer& offer) {
    using namespace qv::repair;
    CString address = readRegistryString(kSection, offer.addressSetting);
    // An address made of blanks counts as no address after this.
    address.Trim();
    CString installer = readRegistryString(kSection, offer.installerSetting);
    // The default is a phrase, not a file name, so that the messages below still read as
    // sentences.
    if (installer.IsEmpty()) installer = offer.installerDefault;
    CString phone = readRegistryString(kSection, kSupportPhone);
    CString support = "Quorvane technical support";
    if (!phone.IsEmpty()) support += " at " + phone;

    if (address.IsEmpty()) {
        MessageBox(nullptr, CString(offer.problem) + "\nPlease contact " + support + ".", kCaption,
                   MB_OK | MB_ICONERROR);
        return;
    }
    CString question =
        CString(offer.problem) + "\nWould you like to download a fix to this error?";
    if (MessageBox(nullptr, question, kCaption, MB_YESNO | MB_ICONERROR) != IDYES) return;

    HWND frame = acedGetAcadFrame() ? acedGetAcadFrame()->GetSafeHwnd() : nullptr;
    HINSTANCE opened = ShellExecute(frame, "OPEN", address, nullptr, nullptr, SW_SHOWNOACTIVATE);
    CString text;
    // ShellExecute returns a number dressed as a handle, and values above 32 mean success. Success
    // only says the address was opened, so the text below asks the user to finish the download.
    if (reinterpret_cast<std::intptr_t>(opened) <= 32) {
        if (offer.contactOnFailedDownload)
            acutPrintf("\nDownloading %s failed. Please contact %s.", address.GetString(),
                       support.GetString());
        else
            acutPrintf("\nDownloading %s failed.", address.GetString());
        text = "Downloading " + installer + " failed.\nPlease contact " + support + ".";
    } else {
        acutPrintf("\nDownloading %s", address.GetString());
        text = "Finish downloading " + installer + ", then close AutoCAD, run " + installer +
               " and restart AutoCAD.\nIf problems continue, contact " + support + ".";
    }
    MessageBox(nullptr, text, kCaption, MB_OK);
}

}  // namespace

int checkDialogResult(int result) {
    if (result != -1 && result != 3) return result;
    offerRepair(kComponentsOffer);
    // The failure code goes back whatever the user answered, so the caller still has to treat it
    // as a dialog that did not run.
    return result;
}

void offerDatabaseDriverFix() { offerRepair(kDriverOffer); }
