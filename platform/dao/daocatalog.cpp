// The catalog of Jet schema facts that SQLite does not keep, and the table loads and links.
#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <cstdlib>

#include "platform/dao/dao_internal.h"

namespace qv::dao {

namespace {
// Keeps Jet schema facts in seven MSys tables and pairs each schema change with the catalog rows
// that describe it. createTableInTx, addFieldInTx and createIndexInTx check the request, run the
// SQLite DDL and then insert the rows, all in the caller's write transaction so that both halves
// commit or roll back together. loadTable goes the other way and builds a TableSchema from those
// rows. For a linked table it first goes through attachOne, which records the attached file's
// alias in the connection, and then reads fields and indexes from that file's own catalog.
const char* const kCatalogDdl[] = {
    "CREATE TABLE MSysTables(name TEXT PRIMARY KEY COLLATE NOCASE, attributes INTEGER NOT NULL "
    "DEFAULT 0, connect TEXT NOT NULL DEFAULT '', source TEXT NOT NULL DEFAULT '')",
    "CREATE TABLE MSysFields(tbl TEXT NOT NULL COLLATE NOCASE, name TEXT NOT NULL COLLATE NOCASE,"
    " ord INTEGER NOT NULL, type INTEGER NOT NULL, size INTEGER NOT NULL, attributes INTEGER NOT "
    "NULL, required INTEGER NOT NULL, allowZeroLength INTEGER NOT NULL, defaultValue TEXT NOT "
    "NULL DEFAULT '', collatingOrder INTEGER NOT NULL DEFAULT 1033, PRIMARY KEY(tbl, name))",
    "CREATE TABLE MSysIndexes(tbl TEXT NOT NULL COLLATE NOCASE, name TEXT NOT NULL COLLATE "
    "NOCASE, ord INTEGER NOT NULL, sqlName TEXT NOT NULL, isPrimary INTEGER NOT NULL, isUnique "
    "INTEGER NOT NULL, ignoreNulls INTEGER NOT NULL, required INTEGER NOT NULL, PRIMARY KEY(tbl,"
    " name))",
    "CREATE TABLE MSysIndexFields(tbl TEXT NOT NULL COLLATE NOCASE, idx TEXT NOT NULL COLLATE "
    "NOCASE, pos INTEGER NOT NULL, field TEXT NOT NULL, descending INTEGER NOT NULL, PRIMARY "
    "KEY(tbl, idx, pos))",
    "CREATE TABLE MSysRelations(name TEXT PRIMARY KEY COLLATE NOCASE, tbl TEXT NOT NULL COLLATE "
    "NOCASE, foreignTable TEXT NOT NULL COLLATE NOCASE, attributes INTEGER NOT NULL)",
    "CREATE TABLE MSysRelationFields(rel TEXT NOT NULL COLLATE NOCASE, pos INTEGER NOT NULL, "
    "field TEXT NOT NULL, foreignField TEXT NOT NULL, PRIMARY KEY(rel, pos))",
    "CREATE TABLE MSysQueries(name TEXT PRIMARY KEY COLLATE NOCASE, sql TEXT NOT NULL)",
};

// NULL becomes an empty string. The text call must come before the byte count, so that the count
// is that of the UTF-8 form.
std::string columnText(sqlite3_stmt* s, int col) {
    const unsigned char* t = sqlite3_column_text(s, col);
    return t ? std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(s, col)) : "";
}

bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
}  // namespace

void createCatalog(Connection& c) {
    for (const char* ddl : kCatalogDdl) c.exec(ddl, Op::Ddl);
}

// Asks for exactly the tables that kCatalogDdl creates. A table added there must be added to this
// list and to the count of 7 as well.
bool hasCatalog(Connection& c, const std::string& schema) {
    StmtGuard q(c, "SELECT count(*) FROM " + quoteIdent(schema) +
                       ".sqlite_master WHERE type='table' AND name IN ('MSysTables','MSysFields',"
                       "'MSysIndexes','MSysIndexFields','MSysRelations','MSysRelationFields',"
                       "'MSysQueries')",
                Op::Read);
    return q.step() && sqlite3_column_int(q.get(), 0) == 7;
}

// Gives the position in fields, which IndexDef::fieldPos and counterField also use.
int TableSchema::fieldIndex(std::string_view n) const {
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (sameName(fields[i].m_strName.str(), n)) return static_cast<int>(i);
    return -1;
}

int TableSchema::indexIndex(std::string_view n) const {
    for (std::size_t i = 0; i < indexes.size(); ++i)
        if (sameName(indexes[i].info.m_strName.str(), n)) return static_cast<int>(i);
    return -1;
}

// The reference points into fields, so it lasts only as long as this schema and an unchanged
// vector.
const CDaoFieldInfo& TableSchema::field(std::string_view n) const {
    int i = fieldIndex(n);
    if (i < 0) raise(daoerrors::kItemNotFound);
    return fields[static_cast<std::size_t>(i)];
}

// The name column is NOCASE, so a name typed in another case is found too, and the result is the
// spelling stored in the catalog.
std::optional<std::string> catalogTableName(Connection& c, std::string_view name) {
    StmtGuard q(c, "SELECT name FROM main.MSysTables WHERE name = ?", Op::Read);
    q.bindText(1, std::string(name));
    if (!q.step()) return std::nullopt;
    return columnText(q.get(), 0);
}

namespace {
// Makes one link usable: finds or attaches its file, checks that the source table is there, and
// creates the local view. Each failure raises before linkAliases is filled, so a later call tries
// the link again.
void attachOne(Connection& c, const std::string& local, const std::string& connect,
               const std::string& source) {
    std::string key = lower(local);
    // Once a link is recorded, its connect and source texts are not looked at again on this
    // connection.
    if (c.linkAliases.count(key)) return;
    const std::string prefix = ";DATABASE=";
    if (connect.compare(0, prefix.size(), prefix) != 0) raise(daoerrors::kInvalidArgument);
    // The prefix has 10 characters, so ";DATABASE=/data/stock.mdb" gives the path
    // "/data/stock.mdb".
    std::string path = connect.substr(prefix.size());
    // Checked before ATTACH, which can create an empty database for a missing path when the
    // connection may create files.
    if (!fileExists(path)) raise(daoerrors::kFileNotFound, "Could not find file '" + path + "'.");
    std::string alias;
    auto known = c.pathAliases.find(path);
    if (known != c.pathAliases.end()) {
        alias = known->second;
    } else {
        // One file is attached once: two attachments of it would lock each other out.
        alias = "link" + std::to_string(c.pathAliases.size() + 1);
        {
            StmtGuard a(c, "ATTACH DATABASE ? AS " + quoteIdent(alias), Op::Open);
            a.bindText(1, path);
            a.step();
        }
        if (!hasCatalog(c, alias)) {
            // The guards of the ATTACH and of the catalog query have ended by now. SQLite refuses
            // to detach a database that a running statement still reads.
            c.exec("DETACH DATABASE " + quoteIdent(alias), Op::Open);
            raise(daoerrors::kUnrecognizedFormat);
        }
        c.pathAliases[path] = alias;
    }
    {
        // SQLite does not look up a view's tables when it creates the view, so without this query
        // a missing source would show only when the view is first read.
        StmtGuard q(c, "SELECT 1 FROM " + quoteIdent(alias) + ".MSysTables WHERE name = ?", Op::Read);
        q.bindText(1, source);
        if (!q.step())
            raise(daoerrors::kObjectNotFound,
                  "The Microsoft Jet database engine could not find the object '" + source + "'.");
    }
    // The view has to be TEMP: a view stored in main may not refer to another attached database.
    // IF NOT EXISTS lets an attempt that got this far be repeated.
    c.exec("CREATE TEMP VIEW IF NOT EXISTS " + quoteIdent(local) + " AS SELECT * FROM " +
               quoteIdent(alias) + "." + quoteIdent(source),
           Op::Ddl);
    c.linkAliases[key] = alias;
}
}  // namespace

// Reads all the links into memory first, so that no SELECT on the catalog is part-way through its
// rows while attachOne attaches files and creates views.
void attachLinks(Connection& c) {
    std::vector<std::array<std::string, 3>> links;
    {
        StmtGuard q(c, "SELECT name, connect, source FROM main.MSysTables WHERE connect <> ''",
                    Op::Read);
        while (q.step())
            links.push_back({columnText(q.get(), 0), columnText(q.get(), 1), columnText(q.get(), 2)});
    }
    for (auto& l : links) {
        // The try is inside the loop, so one link that fails does not keep the later ones from
        // being attached.
        try {
            attachOne(c, l[0], l[1], l[2]);
        } catch (const CDaoException&) {
            // A link whose file is gone fails when the table is used, not when the file opens.
        }
    }
}

// Unlike attachLinks, lets the error reach the caller. It writes no catalog row.
void attachLink(Connection& c, const std::string& local, const std::string& connect,
                const std::string& source) {
    attachOne(c, local, connect, source);
}

// Builds a new TableSchema on each call, in the order table row, fields, indexes, index parts. The
// later steps need the earlier ones: the schema name decides which catalog is read, and the parts
// are looked up among the fields.
std::shared_ptr<TableSchema> loadTable(Connection& c, std::string_view name) {
    auto t = std::make_shared<TableSchema>();
    {
        StmtGuard q(c, "SELECT name, attributes, connect, source FROM main.MSysTables WHERE name = ?",
                    Op::Read);
        q.bindText(1, std::string(name));
        if (!q.step())
            raise(daoerrors::kInputTableNotFound,
                  "The Microsoft Jet database engine cannot find the input table or query '" +
                      std::string(name) + "'.");
        t->name = columnText(q.get(), 0);
        t->attributes = sqlite3_column_int(q.get(), 1);
        t->connect = columnText(q.get(), 2);
        t->source = columnText(q.get(), 3);
    }
    if (t->connect.empty()) {
        t->schema = "main";
        t->sqlName = t->name;
    } else {
        // attachOne either records the alias under this same lower-case name or raises. Without
        // that call first, the [] below would insert an empty schema name.
        attachOne(c, t->name, t->connect, t->source);
        t->schema = c.linkAliases[lower(t->name)];
        t->sqlName = t->source;
    }
    const std::string s = quoteIdent(t->schema);
    {
        StmtGuard q(c, "SELECT name, type, size, attributes, required, allowZeroLength, "
                       "defaultValue, collatingOrder FROM " + s +
                           ".MSysFields WHERE tbl = ? ORDER BY ord",
                    Op::Read);
        // For a linked table this is the source name, since the other file's catalog knows nothing
        // of the local name.
        q.bindText(1, t->sqlName);
        while (q.step()) {
            CDaoFieldInfo f;
            f.m_strName = columnText(q.get(), 0);
            f.m_nType = static_cast<short>(sqlite3_column_int(q.get(), 1));
            f.m_lSize = sqlite3_column_int(q.get(), 2);
            f.m_lAttributes = sqlite3_column_int(q.get(), 3);
            f.m_bRequired = sqlite3_column_int(q.get(), 4) != 0;
            f.m_bAllowZeroLength = sqlite3_column_int(q.get(), 5) != 0;
            f.m_strDefaultValue = columnText(q.get(), 6);
            f.m_lCollatingOrder = sqlite3_column_int(q.get(), 7);
            // Counted from the rows read, starting at 0, not taken from ord, so position and
            // vector index agree even if ord has gaps.
            f.m_nOrdinalPosition = static_cast<short>(t->fields.size());
            // Taken before the push_back, when the size is still this field's own index.
            if (f.m_lAttributes & dbAutoIncrField) t->counterField = static_cast<int>(t->fields.size());
            t->fields.push_back(f);
        }
    }
    {
        StmtGuard q(c, "SELECT name, sqlName, isPrimary, isUnique, ignoreNulls, required FROM " +
                           s + ".MSysIndexes WHERE tbl = ? ORDER BY ord",
                    Op::Read);
        q.bindText(1, t->sqlName);
        while (q.step()) {
            IndexDef d;
            d.info.m_strName = columnText(q.get(), 0);
            d.sqlName = columnText(q.get(), 1);
            d.info.m_bPrimary = sqlite3_column_int(q.get(), 2) != 0;
            d.info.m_bUnique = sqlite3_column_int(q.get(), 3) != 0;
            d.info.m_bIgnoreNulls = sqlite3_column_int(q.get(), 4) != 0;
            d.info.m_bRequired = sqlite3_column_int(q.get(), 5) != 0;
            t->indexes.push_back(d);
        }
    }
    // A separate loop, so the index query is finished before its parts are read. Each guard ends
    // before the next begins, which matters because equal SQL text shares one cached statement.
    for (IndexDef& d : t->indexes) {
        StmtGuard q(c, "SELECT field, descending FROM " + s +
                           ".MSysIndexFields WHERE tbl = ? AND idx = ? ORDER BY pos",
                    Op::Read);
        q.bindText(1, t->sqlName);
        q.bindText(2, d.info.m_strName.str());
        while (q.step()) {
            CDaoIndexFieldInfo part;
            part.m_strName = columnText(q.get(), 0);
            part.m_bDescending = sqlite3_column_int(q.get(), 1) != 0;
            d.info.m_pFieldInfos.push_back(part);
            // Pushed together with the part, so fieldPos[i] belongs to m_pFieldInfos[i]. A part
            // whose field is not in the table gets -1.
            d.fieldPos.push_back(t->fieldIndex(part.m_strName.str()));
        }
        d.info.m_nFields = static_cast<short>(d.info.m_pFieldInfos.size());
    }
    return t;
}

// --- schema changes ------------------------------------------------------------------------------

namespace {
// Raises for a type it does not list, which normalised uses as its type check. NOCASE on text
// makes comparisons, sorting and unique indexes ignore the case of ASCII letters.
const char* sqlType(short type) {
    switch (type) {
        case dbBoolean: case dbByte: case dbInteger: case dbLong: return "INTEGER";
        case dbCurrency: case dbSingle: case dbDouble: case dbDate: return "REAL";
        case dbText: case dbMemo: return "TEXT COLLATE NOCASE";
        case dbBinary: case dbLongBinary: return "BLOB";
        default: raise(daoerrors::kInvalidArgument, "Invalid field data type.");
    }
}

// Doubles each single quote, so O'Brien becomes 'O''Brien'.
std::string sqlStringLiteral(std::string_view text) {
    std::string out = "'";
    for (char ch : text) {
        if (ch == '\'') out += '\'';
        out += ch;
    }
    return out + "'";
}

// A field's default value as an SQL literal; only literals are accepted (a quoted or plain text
// for text fields, a number or yes/no word for the others).
std::optional<std::string> defaultLiteral(const CDaoFieldInfo& f) {
    // No default gives nullopt, and columnDef then writes no DEFAULT clause. A text default of
    // ="N/A" loses the equals sign and then its quotes and ends as 'N/A'; =5 on a long field ends
    // as 5.
    std::string d = f.m_strDefaultValue.str();
    if (d.empty()) return std::nullopt;
    if (!d.empty() && d[0] == '=') d.erase(0, 1);
    if (f.m_nType == dbText || f.m_nType == dbMemo) {
        if (d.size() >= 2 && (d.front() == '"' || d.front() == '\'') && d.back() == d.front())
            d = d.substr(1, d.size() - 2);
        return sqlStringLiteral(d);
    }
    std::string w = lower(d);
    // The words are tried before the number and for every type that is not text, so "yes" on a
    // long field gives -1.
    if (w == "true" || w == "yes" || w == "on") return std::string("-1");
    if (w == "false" || w == "no" || w == "off") return std::string("0");
    char* end = nullptr;
    double v = std::strtod(d.c_str(), &end);
    // The number must use up the whole text: "12abc" stops at the a and raises. The empty test
    // catches a default that was only "=", where strtod would stop at the terminator.
    if (d.empty() || !end || *end != '\0')
        raise(daoerrors::kInvalidArgument,
              "The default value of field '" + f.m_strName.str() + "' is not a literal.");
    // Stored truth is -1, so a default of 1 on a yes/no field becomes -1.
    if (f.m_nType == dbBoolean) return std::string(v != 0 ? "-1" : "0");
    char buf[64];
    // 17 significant digits are enough to read back the same double; 0.1 is written as
    // 0.10000000000000001.
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return std::string(buf);
}

// Expects a field that has been through normalised. A counter must be declared exactly INTEGER
// PRIMARY KEY to be the table's rowid, which createIndexInTx relies on; AUTOINCREMENT keeps
// numbers of deleted rows from being given out again.
std::string columnDef(const CDaoFieldInfo& f) {
    std::string def = quoteIdent(f.m_strName.str()) + " ";
    if (f.m_lAttributes & dbAutoIncrField) return def + "INTEGER PRIMARY KEY AUTOINCREMENT";
    def += sqlType(f.m_nType);
    if (auto lit = defaultLiteral(f)) def += " DEFAULT " + *lit;
    return def;
}

// Brings a field to the form that both the DDL and the catalog row are made from, so the two
// agree. A text size of 0 becomes 50 and 256 raises; other types get a fixed size whatever the
// caller gave.
CDaoFieldInfo normalised(CDaoFieldInfo f) {
    checkName(f.m_strName.str());
    // Called only for its error on an unknown type; the result is not needed here.
    sqlType(f.m_nType);
    if (f.m_lAttributes & dbAutoIncrField) f.m_nType = dbLong;
    if (f.m_nType == dbText) {
        if (f.m_lSize <= 0) f.m_lSize = 50;
        if (f.m_lSize > 255) raise(daoerrors::kInvalidArgument, "Text fields hold at most 255 characters.");
    } else {
        static const long sizes[] = {0, 1, 1, 2, 4, 8, 4, 8, 8, 0, 0, 0, 0};
        f.m_lSize = f.m_nType >= 0 && f.m_nType <= 12 ? sizes[f.m_nType] : 0;
    }
    if (f.m_lCollatingOrder == 0) f.m_lCollatingOrder = 1033;
    return f;
}

void insertFieldRow(Connection& c, const std::string& table, const CDaoFieldInfo& f, int ord) {
    StmtGuard q(c, "INSERT INTO main.MSysFields(tbl, name, ord, type, size, attributes, required,"
                   " allowZeroLength, defaultValue, collatingOrder) VALUES (?,?,?,?,?,?,?,?,?,?)",
                Op::Write);
    q.bindText(1, table);
    q.bindText(2, f.m_strName.str());
    q.bindInt(3, ord);
    q.bindInt(4, f.m_nType);
    q.bindInt(5, f.m_lSize);
    q.bindInt(6, f.m_lAttributes);
    q.bindInt(7, f.m_bRequired ? 1 : 0);
    q.bindInt(8, f.m_bAllowZeroLength ? 1 : 0);
    q.bindText(9, f.m_strDefaultValue.str());
    q.bindInt(10, f.m_lCollatingOrder);
    q.step();
}

// SQLite keeps tables, indexes and views of a schema under one set of names, so any kind of object
// counts. NOCASE is given because sqlite_master compares names by exact case.
bool sqliteObjectExists(Connection& c, const std::string& name) {
    StmtGuard q(c, "SELECT 1 FROM main.sqlite_master WHERE name = ? COLLATE NOCASE", Op::Read);
    q.bindText(1, name);
    return q.step();
}
}  // namespace

void createTableInTx(Connection& c, const std::string& name, std::vector<CDaoFieldInfo> fields) {
    checkName(name);
    // Both look-ups are needed: a linked table has a catalog row but no object in main, while an
    // index has an object but no row in MSysTables.
    if (catalogTableName(c, name) || sqliteObjectExists(c, name))
        raise(daoerrors::kTableExists, "Table '" + name + "' already exists.");
    if (fields.empty()) raise(3264, "No field defined--cannot append TableDef or Index.");
    std::string ddl = "CREATE TABLE main." + quoteIdent(name) + " (";
    int counters = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        fields[i] = normalised(fields[i]);
        // Compares with the earlier fields only, which meets each pair once.
        for (std::size_t j = 0; j < i; ++j)
            if (sameName(fields[j].m_strName.str(), fields[i].m_strName.str()))
                raise(daoerrors::kFieldDefinedTwice);
        if (fields[i].m_lAttributes & dbAutoIncrField) ++counters;
        ddl += (i ? ", " : "") + columnDef(fields[i]);
    }
    if (counters > 1) raise(daoerrors::kInvalidOperation, "A table can have only one counter field.");
    c.exec(ddl + ")", Op::Ddl);
    {
        // The other columns take their defaults. The empty connect is what makes loadTable treat
        // the table as local.
        StmtGuard q(c, "INSERT INTO main.MSysTables(name) VALUES (?)", Op::Write);
        q.bindText(1, name);
        q.step();
    }
    for (std::size_t i = 0; i < fields.size(); ++i)
        insertFieldRow(c, name, fields[i], static_cast<int>(i));
}

// Works from t as loaded and does not update it, so the caller must load the table again before a
// further change. The new field's ord is the old field count: 3 for a table with fields 0 to 2.
void addFieldInTx(Connection& c, const TableSchema& t, CDaoFieldInfo field) {
    field = normalised(field);
    if (t.schema != "main") raise(daoerrors::kInvalidOperation, "Cannot change a linked table.");
    if (t.fieldIndex(field.m_strName.str()) >= 0) raise(daoerrors::kFieldDefinedTwice);
    // SQLite cannot add a PRIMARY KEY column to an existing table.
    if (field.m_lAttributes & dbAutoIncrField)
        raise(daoerrors::kInvalidOperation, "A counter field can only be defined with its table.");
    c.exec("ALTER TABLE main." + quoteIdent(t.sqlName) + " ADD COLUMN " + columnDef(field), Op::Ddl);
    insertFieldRow(c, t.sqlName, field, static_cast<int>(t.fields.size()));
}

void createIndexInTx(Connection& c, const TableSchema& t, const CDaoIndexInfo& info) {
    std::string name = info.m_strName.str();
    checkName(name);
    if (t.schema != "main") raise(daoerrors::kInvalidOperation, "Cannot change a linked table.");
    if (t.indexIndex(name) >= 0) raise(daoerrors::kIndexExists);
    if (info.m_bPrimary)
        for (const IndexDef& d : t.indexes)
            if (d.info.m_bPrimary) raise(daoerrors::kPrimaryKeyExists);
    std::size_t parts = info.m_pFieldInfos.size();
    // m_nFields can shorten the list: 1 with two parts given uses only the first. Zero, or more
    // than the parts given, uses them all.
    if (info.m_nFields > 0 && static_cast<std::size_t>(info.m_nFields) < parts) parts = info.m_nFields;
    if (parts == 0) raise(3264, "No field defined--cannot append TableDef or Index.");
    std::string cols;
    for (std::size_t i = 0; i < parts; ++i) {
        const CDaoIndexFieldInfo& p = info.m_pFieldInfos[i];
        // Raises for a field the table lacks, and supplies the stored spelling for the DDL.
        const CDaoFieldInfo& f = t.field(p.m_strName.str());
        cols += (i ? ", " : "") + quoteIdent(f.m_strName.str()) + (p.m_bDescending ? " DESC" : "");
    }
    std::string sqlName;
    // An ascending index on the counter alone needs no SQLite index, since the rowid is already
    // unique and in order. Its catalog row then carries an empty sqlName. A descending one gets an
    // index of its own.
    bool onCounter = parts == 1 && t.counterField >= 0 && !info.m_pFieldInfos[0].m_bDescending &&
                     sameName(info.m_pFieldInfos[0].m_strName.str(),
                              t.fields[static_cast<std::size_t>(t.counterField)].m_strName.str());
    if (!onCounter) {
        // DAO index names belong to their table; SQLite's are global.
        std::string base = "qvidx_" + t.sqlName + "_" + name;
        sqlName = base;
        // Joined names can meet: table A_B with index C and table A with index B_C both give
        // qvidx_A_B_C, so the second becomes qvidx_A_B_C_2.
        for (int n = 2; sqliteObjectExists(c, sqlName); ++n) sqlName = base + "_" + std::to_string(n);
        // A primary key is made UNIQUE even when m_bUnique is not set, and its row below says the
        // same. If existing rows hold duplicates this raises before any catalog row is written.
        c.exec(std::string("CREATE ") + (info.m_bUnique || info.m_bPrimary ? "UNIQUE " : "") +
                   "INDEX main." + quoteIdent(sqlName) + " ON " + quoteIdent(t.sqlName) + " (" +
                   cols + ")",
               Op::Ddl);
    }
    {
        StmtGuard q(c, "INSERT INTO main.MSysIndexes(tbl, name, ord, sqlName, isPrimary, isUnique,"
                       " ignoreNulls, required) VALUES (?,?,?,?,?,?,?,?)",
                    Op::Write);
        q.bindText(1, t.sqlName);
        q.bindText(2, name);
        q.bindInt(3, static_cast<sqlite3_int64>(t.indexes.size()));
        q.bindText(4, sqlName);
        q.bindInt(5, info.m_bPrimary ? 1 : 0);
        q.bindInt(6, info.m_bUnique || info.m_bPrimary ? 1 : 0);
        q.bindInt(7, info.m_bIgnoreNulls ? 1 : 0);
        q.bindInt(8, info.m_bRequired ? 1 : 0);
        q.step();
    }
    for (std::size_t i = 0; i < parts; ++i) {
        // A new guard for each part, so the cached statement is reset and its bindings cleared
        // before the next insert. pos counts from 0 and gives the order in which loadTable reads
        // the parts.
        StmtGuard q(c, "INSERT INTO main.MSysIndexFields(tbl, idx, pos, field, descending) VALUES "
                       "(?,?,?,?,?)",
                    Op::Write);
        q.bindText(1, t.sqlName);
        q.bindText(2, name);
        q.bindInt(3, static_cast<sqlite3_int64>(i));
        q.bindText(4, t.field(info.m_pFieldInfos[i].m_strName.str()).m_strName.str());
        q.bindInt(5, info.m_pFieldInfos[i].m_bDescending ? 1 : 0);
        q.step();
    }
}

}  // namespace qv::dao
