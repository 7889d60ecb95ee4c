// A generic handle on every row class, so that one test can run over all the table descriptions:
// per table its columns as described, a loader (FindByIx, then every getter) and, for writable
// classes, a writer (AddNew or FindByIx + Edit, setters, Update). probes_generated.cpp holds one
// entry per table, written by database/tables/generate.py.
#pragma once

#include <vector>

#include "platform/ui/cstring.h"

class CProjectDatabase;

namespace qv::tabletest {

enum class Kind { Long, Double, Text, YesNo };

struct Value {
    bool isNull = false;
    long l = 0;
    double d = 0.0;
    CString s;
    bool b = false;
};
using Values = std::vector<Value>;

struct ProbeColumn {
    const char* name;
    Kind kind;
    bool nullable;
    bool setter;
    bool setNull;
    bool emptyGetter;  // text getter that gives "" for NULL
    bool keepNull;     // setter leaves the NULL flag; written as a value
};

// A column and the value to set it to (isNull: SetNull<Column>).
struct Assignment {
    int column;
    Value value;
};

struct TableProbe {
    const char* table;
    int ctor;  // 1 or 2 constructor arguments
    bool canAdd;
    bool (*load)(CProjectDatabase* db, bool master, long key, Values& values);
    // key 0 adds a row; newKey is the key getter's value after Update.
    bool (*write)(CProjectDatabase* db, bool master, long key,
                  const std::vector<Assignment>& assignments, long& newKey);
    std::vector<ProbeColumn> columns;
};

const std::vector<TableProbe>& tableProbes();

}  // namespace qv::tabletest
