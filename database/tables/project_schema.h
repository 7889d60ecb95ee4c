// The schema of a project database: every table the module reads or writes, with its fields and
// indexes, as generate.py writes it from tables.py (project_schema.cpp). createProjectDatabase
// makes a new, empty project database file from it.
#pragma once

#include <array>
#include <span>

#include "platform/dao/dao.h"
#include "platform/ui/cstring.h"

namespace qv::schema {

struct Field {
    const char* name;
    short type;       // DAO type code: dbLong, dbDouble, dbText or dbBoolean
    long size;        // characters, for text fields; 0 otherwise
    bool required;    // NOT NULL (with the type's empty value as default)
    bool counter;     // the table's counter key
};

struct Index {
    const char* name;                   // DAO index name, belonging to its table
    std::array<const char*, 2> fields;  // one or two key parts; the second may be null
    bool primary;
    bool unique;
};

struct Table {
    const char* name;
    std::span<const Field> fields;
    std::span<const Index> indexes;
};

std::span<const Table> projectTables();
const Table* findTable(const CString& name);

// The file name the module looks for in a project folder: "qv_elec" + name + ".qv".
CString projectDatabaseFileName(const CString& name);

// Creates a new project database file at path with every table and index of the schema. Fails,
// with the reason in error, when the file exists or cannot be made; a file it could not finish
// is removed.
bool createProjectDatabase(const CString& path, CString& error);

}  // namespace qv::schema
