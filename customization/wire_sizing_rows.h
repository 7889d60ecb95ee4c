// Row steps the Wire Sizing dialog's saves share. Each answers false on a database error, which
// the save's transaction then rolls back; a row that is simply not there is no error.
#pragma once

#include <vector>

#include "database/ProjectDatabase.h"
#include "host/formatting.h"

namespace wiresizing {

// Deletes the rows of the queued keys (first, with the statement, the rows that refer to each
// key, when there is a statement: it is followed by the key) and empties the queue.
template <class Table>
bool deleteQueuedRows(CProjectDatabase& database, Table& table, std::vector<int>& queue,
                      const char* referencesStatement) {
    for (int key : queue) {
        if (referencesStatement && !database.Execute(referencesStatement + formatInt(key)))
            return false;
        if (table.FindByIx(key)) {
            if (!table.Delete())
                return false;
        } else if (database.HasError()) {
            return false;
        }
    }
    queue.clear();
    return true;
}

// Makes the row object ready to write the row of the key: the row found and in edit, or a new
// row when the table does not hold the key (then added is set).
template <class Table>
bool editOrAddRow(CProjectDatabase& database, Table& table, long key, bool& added) {
    added = !table.FindByIx(key);
    if (!added)
        return table.Edit();
    if (database.HasError())
        return false;
    table.AddNew();
    return true;
}

// The same for a standards row of (key, option), found by the table's two-key finder; a new row
// gets the key and the option.
template <class Table, class Find, class SetKey>
bool editOrAddStandard(CProjectDatabase& database, Table& table, long key, long option, Find find,
                       SetKey setKey) {
    if ((table.*find)(key, option))
        return table.Edit();
    if (database.HasError())
        return false;
    table.AddNew();
    (table.*setKey)(key);
    table.SetIxWireSizingOption(option);
    return true;
}

}  // namespace wiresizing
