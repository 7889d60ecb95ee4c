// Creating a new, empty project database from the schema.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "database/tables/project_schema.h"
#include "platform/dao/daoengine.h"
#include "platform/win/files.h"

namespace qv::schema {

namespace {

bool fileExists(const CString& path) {
    struct stat info {};
    return ::stat(path, &info) == 0;
}

CDaoFieldInfo fieldInfo(const Field& field) {
    CDaoFieldInfo info;
    info.m_strName = field.name;
    info.m_nType = field.type;
    info.m_lSize = field.size;
    info.m_lCollatingOrder = 1033;
    if (field.counter) {
        // A counter is filled by the engine: never required of the caller.
        info.m_lAttributes = dbAutoIncrField | dbFixedField;
        return info;
    }
    info.m_lAttributes = field.type == dbText ? dbVariableField : dbFixedField;
    info.m_bAllowZeroLength = field.type == dbText ? TRUE : FALSE;
    info.m_bRequired = field.required ? TRUE : FALSE;
    // A required column a writer leaves out gets the type's empty value, so that rows added by
    // statements that name only some columns are accepted.
    if (field.required) info.m_strDefaultValue = field.type == dbText ? "\"\"" : "0";
    return info;
}

CDaoIndexInfo indexInfo(const Index& index) {
    CDaoIndexInfo info;
    info.m_strName = index.name;
    for (const char* part : index.fields) {
        if (part == nullptr) continue;
        CDaoIndexFieldInfo field;
        field.m_strName = part;
        info.m_pFieldInfos.push_back(field);
    }
    info.m_nFields = static_cast<short>(info.m_pFieldInfos.size());
    info.m_bPrimary = index.primary ? TRUE : FALSE;
    info.m_bUnique = index.primary || index.unique ? TRUE : FALSE;
    return info;
}

void createTable(CDaoDatabase& database, const Table& table) {
    CDaoTableDef definition(&database);
    definition.Create(table.name);
    for (const Field& field : table.fields) {
        CDaoFieldInfo info = fieldInfo(field);
        definition.CreateField(info);
    }
    for (const Index& index : table.indexes) {
        CDaoIndexInfo info = indexInfo(index);
        definition.CreateIndex(info);
    }
    definition.Append();
    definition.Close();
}

}  // namespace

const Table* findTable(const CString& name) {
    for (const Table& table : projectTables()) {
        if (name == table.name) return &table;
    }
    return nullptr;
}

CString projectDatabaseFileName(const CString& name) { return "qv_elec" + name + ".qv"; }

bool createProjectDatabase(const CString& path, CString& error) {
    error.Empty();
    if (path.IsEmpty()) {
        error = "No file name was given for the project database.";
        return false;
    }
    if (fileExists(path)) {
        error = "The file " + path + " already exists.";
        return false;
    }
    // The database is made under a temporary name of its own and linked into place only when
    // complete: of two creators at once exactly one wins, and no empty or half-made file is ever
    // left under the project's name.
    const std::string target = path.str();
    qv::files::removeStaleTemporaries(target);
    std::string temp = target + "." + std::to_string(::getpid()) + ".XXXXXX.tmp";
    int fd = ::mkstemps(temp.data(), 4);
    if (fd < 0) {
        error = "Cannot create " + path + ": " + qv::files::reason(errno).c_str();
        return false;
    }
    ::close(fd);
    ::unlink(temp.c_str());  // the engine makes the file itself; the name stays ours
    auto removeTemp = [&] {
        ::unlink(temp.c_str());
        ::unlink((temp + "-journal").c_str());
    };
    try {
        CDaoDatabase database;
        database.Create(temp.c_str());
        try {
            for (const Table& table : projectTables()) createTable(database, table);
        } catch (...) {
            database.Close();
            throw;
        }
        database.Close();
    } catch (const CDaoException& e) {
        error = e.m_pErrorInfo ? e.m_pErrorInfo->m_strDescription : CString("Database error.");
        removeTemp();
        return false;
    }
    // A file system without hard links takes an exclusive rename instead.
    bool linked = ::link(temp.c_str(), target.c_str()) == 0;
    int why = errno;
    if (!linked && (why == EPERM || why == EOPNOTSUPP)) {
        linked = ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0;
        why = errno;
    }
    removeTemp();
    if (linked) return true;
    error = why == EEXIST ? "The file " + path + " already exists."
                          : "Cannot create " + path + ": " + qv::files::reason(why).c_str();
    return false;
}

}  // namespace qv::schema

// For qvhost, which loads the module and finds this by name: creates folder/qv_elec<name>.qv.
// Returns 0 with the file's path in message, or 1 with the reason (cut to messageSize - 1
// characters).
extern "C" int qvelecCreateProjectDatabase(const char* folder, const char* name, char* message,
                                           int messageSize) {
    CString path = folder ? folder : "";
    if (!path.IsEmpty() && path[path.GetLength() - 1] != '/') path += "/";
    path += qv::schema::projectDatabaseFileName(name ? name : "");
    CString reason;
    // Outside the host nothing has started the database engine yet.
    bool started = false;
    if (!qv::dao::engineRunning()) {
        try {
            AfxDaoInit();
            started = true;
        } catch (const std::exception& e) {
            reason = e.what();
        }
    }
    const bool created = reason.IsEmpty() && qv::schema::createProjectDatabase(path, reason);
    if (started) AfxDaoTerm();
    if (message != nullptr && messageSize > 0) {
        std::strncpy(message, created ? path.GetString() : reason.GetString(),
                     static_cast<std::size_t>(messageSize - 1));
        message[messageSize - 1] = '\0';
    }
    return created ? 0 : 1;
}
