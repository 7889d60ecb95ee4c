// The module's settings in the user's registry hive, the folder part of a path, the project
// database file of a folder, and the offers to download a repair when a dialog cannot be created
// or the database drivers cannot be loaded.
#pragma once

#include "platform/ui/cstring.h"

// Settings live under HKEY_CURRENT_USER\Software\Quorvane Software\<section>. The module never
// creates that key: writing to a section whose key does not exist fails.
// Returns the Windows result code (0 on success).
long writeRegistryString(const CString& section, const CString& valueName, const CString& value);
// The value, or an empty text when the key or value is missing or is not a string.
CString readRegistryString(const CString& section, const CString& valueName);

// The folder part of a path: the text before its last "/" or "\", without that separator; the
// root keeps its separator ("/x.qvd" gives "/"). A path without a separator gives an empty text.
CString getPathFolder(const CString& path);

// The full path of the only file matching base + "*." + extension (the file name starts with
// the last part of base and has exactly that extension, both compared without regard to case, as
// the Windows file search does). No match or several matches give an empty text.
CString findSingleFile(const CString& base, const CString& extension);
// findSingleFile(base, "qv"), else findSingleFile(base, "mdb").
CString findProjectDatabaseFile(const CString& base);

// Returns result unchanged; a result of -1 or 3 (the dialog could not be created) first offers
// the download of the missing components.
int checkDialogResult(int result);
// Offers the download of the database-driver installer (the database engine could not start).
void offerDatabaseDriverFix();

// The repair settings, read from the "Repair" section: the download addresses and installer
// names of the components and database-driver fixes, and the support telephone number. An empty
// download address (the default) means no download is offered.
namespace qv::repair {
constexpr const char* kSection = "Repair";
constexpr const char* kComponentsAddress = "ComponentsDownloadAddress";
constexpr const char* kComponentsInstaller = "ComponentsInstaller";
constexpr const char* kDriverAddress = "DriverDownloadAddress";
constexpr const char* kDriverInstaller = "DriverInstaller";
constexpr const char* kSupportPhone = "SupportPhone";
}  // namespace qv::repair
