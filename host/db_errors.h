// The one place that reports a project-database error on the command line, and the reading of
// an option's text from the options table.
#pragma once

#include "platform/ui/cstring.h"

class CProjectDatabase;
class tblGlobal;

// The pending error of a database object: its code and description. The error stays pending.
struct DatabaseError {
    long code = 0;
    CString description;
};

// Takes note of the pending error (code and description) without reporting it; the error stays
// pending in the object. False, with nothing noted, when no error is pending or there is no
// object.
bool recordDatabaseError(CProjectDatabase* database, DatabaseError* error = nullptr);

// Sets the LISP result to nil, then reports the pending error of the database object: nothing
// for 3021 (no current record), the disk-or-network text for 3043, "Database Error: " with the
// description for every other code. False when no error is pending (nothing printed). The error
// stays pending until the object's next operation clears it.
bool reportDatabaseError(CProjectDatabase* database);

// The text value of an option: the sText of the tblGlobal row of the key; an empty text when
// there is no table, no such row or its text is NULL. The table's current row is left on the key.
CString getGlobalText(tblGlobal* table, const CString& key);
