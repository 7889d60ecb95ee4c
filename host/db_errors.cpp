/*
 * Reads the pending error of a project database object, puts it on the command line, and looks up
 * option texts by key. reportDatabaseError builds on recordDatabaseError, which leaves the error
 * pending, so both can be called for the same failure.
 */
#include "host/db_errors.h"

#include "database/ProjectDatabase.h"
#include "database/tables/tblGlobal.h"
#include "platform/host/adslisp.h"
#include "platform/host/cmdline.h"

namespace {

constexpr long kNoCurrentRecord = 3021;
constexpr long kDiskOrNetworkError = 3043;

}  // namespace

bool recordDatabaseError(CProjectDatabase* database, DatabaseError* error) {
    if (database == nullptr || !database->HasError()) return false;
    DatabaseError noted;
    BSTR description;
    database->raw_GetLastError(&noted.code, &description);
    noted.description = description;
    if (error) *error = noted;
    return true;
}

bool reportDatabaseError(CProjectDatabase* database) {
    acedRetNil();
    DatabaseError error;
    if (!recordDatabaseError(database, &error)) return false;
    // Code 3021 still gives true, so a caller sees that an error is pending although nothing is
    // printed.
    if (error.code == kNoCurrentRecord) return true;
    if (error.code == kDiskOrNetworkError) {
        acutPrintf("%s", "\nA disk or network error occurred while trying to access the database.");
        acutPrintf("%s",
                   "Try the command again. If it continues to not work, try restarting AutoCAD. "
                   "If that does not fix the error, try restarting your computer.");
        return true;
    }
    acutPrintf("\nDatabase Error: %s", error.description.GetString());
    return true;
}

CString getGlobalText(tblGlobal* table, const CString& key) {
    CString text;
    // The lookup must come first, because GetSText reads from the row that FindBySKey made
    // current.
    if (table == nullptr || !table->FindBySKey(key)) return CString();
    if (!table->GetSText(text)) return CString();
    return text;
}
