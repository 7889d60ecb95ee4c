// Table definitions of the project database object: the field-definition array, tables, fields,
// indexes, relations, links, and the schema reports.
#include <cctype>

#include "database/ProjectDatabase.h"
#include "database/ProjectDatabaseRows.h"

using qv::projectdb::ArrayView;
using qv::projectdb::makeArray;
using qv::projectdb::textVariant;

// A VT_BOOL counts by its value and any other type by its presence: VT_EMPTY is false, while a
// VT_I4 of 0 or an empty text is true. The argument is passed by value, so the clear acts on this
// function's own VARIANT.
bool variantToBool(VARIANT v) {
    bool result = v.vt == VT_BOOL ? v.boolVal != 0 : v.vt != VT_EMPTY;
    v.clear();
    return result;
}

// The type is tested first because bstrVal has a meaning only in a VT_BSTR.
bool isListEndMarker(VARIANT v) { return v.vt == VT_BSTR && v.bstrVal == "*RTLE*"; }

namespace {
bool isText(const VARIANT& v) { return v.vt == VT_BSTR; }

struct TypeWord {
    const char* word;
    short type;
};
// The words must be in capitals, since the parser turns its input into capitals before comparing;
// a lower-case entry would never match.
constexpr TypeWord kTypeWords[] = {
    {"BOOL", dbBoolean}, {"BYTE", dbByte},  {"INT", dbInteger}, {"LONG", dbLong},  {"CURRENCY", dbCurrency},
    {"REAL", dbDouble},  {"DATE", dbDate},  {"TEXT", dbText},   {"MEMO", dbMemo},
};

VARIANT shortVariant(short n) {
    VARIANT v;
    v.vt = VT_I2;
    v.iVal = n;
    return v;
}

VARIANT longVariant(long n) {
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = static_cast<LONG>(n);
    return v;
}
}  // namespace

// Reads a flat list and creates a field for each description, with an index if asked. The order is
// *RTLB*, name, type word, size for TEXT only, required, default, then *RTLE* or an index marker
// with its flags. For example *RTLB*, Code, TEXT, 20, true, VT_EMPTY, *RTLE* makes a required text
// field of size 20. Parsing stops with false at the first bad element, and fields already created
// are not taken back.
bool CProjectDatabase::AppendFieldDefinitions(CDaoTableDef& tableDef, const VARIANT& definitions) {
    ArrayView defs(definitions);
    if (!defs.valid()) return false;
    LONG i = defs.lower();
    const LONG last = defs.upper();
    // Each step advances i and asks this before it calls at(), which has no range check of its
    // own.
    auto inside = [&] { return i <= last; };
    while (i <= last) {
        // 1. begin marker (end markers between descriptions are skipped)
        const VARIANT& begin = defs.at(i);
        if (!isText(begin)) return false;
        // A description that gave both index flags also comes through here, as its own end marker
        // has not been consumed yet.
        if (begin.bstrVal == "*RTLE*") {
            ++i;
            continue;
        }
        if (begin.bstrVal != "*RTLB*") return false;
        // 2. a fresh field description
        CDaoFieldInfo field;
        field.m_nOrdinalPosition = 0;
        field.m_bAllowZeroLength = FALSE;
        field.m_lCollatingOrder = 1033;
        field.m_lSize = 0;
        // 3. name, after a doubled begin marker
        if (++i, !inside() || !isText(defs.at(i))) return false;
        // One extra begin marker is skipped, as in *RTLB*, *RTLB*, Code. A third would be taken as
        // the field's name.
        if (defs.at(i).bstrVal == "*RTLB*") {
            if (++i, !inside() || !isText(defs.at(i))) return false;
        }
        field.m_strName = defs.at(i).bstrVal;
        // 4. type word, and the size of a text
        if (++i, !inside() || !isText(defs.at(i))) return false;
        CString word = defs.at(i).bstrVal;
        // Makes the type word independent of case: text, Text and TEXT all match.
        word.MakeUpper();
        bool known = false;
        for (const TypeWord& t : kTypeWords) {
            if (word == t.word) {
                field.m_nType = t.type;
                known = true;
            }
        }
        if (!known) return false;
        // Only TEXT carries a size, and it must be a VT_I4; a VT_I2 is refused. For the other
        // types the next element is already the required flag.
        if (field.m_nType == dbText) {
            if (++i, !inside() || defs.at(i).vt != VT_I4) return false;
            field.m_lSize = defs.at(i).lVal;
        }
        if (field.m_nType == dbText || field.m_nType == dbMemo) field.m_bAllowZeroLength = TRUE;
        // 5. required
        if (++i, !inside()) return false;
        // By the rule of variantToBool, VT_EMPTY means not required, and any value that is not a
        // boolean means required.
        field.m_bRequired = variantToBool(defs.at(i));
        // 6. default value
        if (++i, !inside()) return false;
        // A default that is not text is passed over without an error, but its place in the list
        // must be filled.
        if (isText(defs.at(i))) field.m_strDefaultValue = defs.at(i).bstrVal;
        // 7. index marker or end
        if (++i, !inside() || !isText(defs.at(i))) return false;
        CString marker = defs.at(i).bstrVal;
        // An end marker here means that no index follows. Emptying the marker skips step 9, and
        // step 10 then moves past the element.
        if (marker == "*RTLE*") marker.Empty();
        field.m_lAttributes = 0;
        if (marker == "I") {
            field.m_lAttributes = dbAutoIncrField;
            field.m_nType = dbLong;
        }
        // 8. the field
        try {
            tableDef.CreateField(field);
        } catch (const CDaoException& e) {
            RecordDaoError(e);
            return false;
        }
        // 9. its index
        if (!marker.IsEmpty()) {
            CDaoIndexInfo index;
            index.m_strName = field.m_strName;
            CDaoIndexFieldInfo part;
            part.m_strName = field.m_strName;
            part.m_bDescending = marker == "D";
            index.m_pFieldInfos.push_back(part);
            index.m_nFields = 1;
            index.m_bPrimary = FALSE;
            index.m_bUnique = FALSE;
            if (++i, !inside()) return false;
            // The flags are optional and read in order. D, *RTLE* sets neither; D, true, *RTLE*
            // sets unique only; D, true, true sets both and leaves the end marker to the next
            // round.
            if (!isListEndMarker(defs.at(i))) {
                index.m_bUnique = variantToBool(defs.at(i));
                if (++i, !inside()) return false;
                if (!isListEndMarker(defs.at(i))) index.m_bPrimary = variantToBool(defs.at(i));
            }
            try {
                tableDef.CreateIndex(index);
            } catch (const CDaoException& e) {
                RecordDaoError(e);
                return false;
            }
        }
        // 10. on to the next element
        ++i;
    }
    return true;
}

bool CProjectDatabase::CreateTable(const CString& table, const VARIANT& definitions) {
    ClearError();
    if (!IsOpen()) return false;
    // The table is closed before its definition is touched; AddFields, RenameTable and DeleteTable
    // keep the same order.
    raw_CloseTable(table);
    try {
        CDaoTableDef tableDef(&database);
        // The null source and connect arguments make this a local table rather than a link;
        // compare AttachTable.
        tableDef.Create(table, 0, nullptr, nullptr);
        bool ok = AppendFieldDefinitions(tableDef, definitions);
        // Until this call the table exists only in memory. Its fields have to be in place by now,
        // since Jet does not store a table without fields.
        tableDef.Append();
        tableDef.Close();
        return ok;
    } catch (const CDaoException& e) {
        RecordDaoError(e);
        return false;
    }
}

bool CProjectDatabase::AddFields(const CString& table, const VARIANT& definitions) {
    ClearError();
    if (!IsOpen()) return false;
    raw_CloseTable(table);
    try {
        CDaoTableDef tableDef(&database);
        tableDef.Open(table);
        // The opened definition is already part of the database, so each CreateField takes effect
        // at once and no Append follows.
        bool ok = AppendFieldDefinitions(tableDef, definitions);
        tableDef.Close();
        return ok;
    } catch (const CDaoException& e) {
        RecordDaoError(e);
        return false;
    }
}

bool CProjectDatabase::CreateIndex(const CString& table, const CString& field, bool bUnique,
                                   bool bPrimary) {
    ClearError();
    if (!IsOpen()) return false;
    try {
        CDaoIndexInfo index;
        // The index is named after its field, as in AppendFieldDefinitions, so a second call for
        // the same field asks for a name that is already taken.
        index.m_strName = field;
        CDaoIndexFieldInfo part;
        part.m_strName = field;
        part.m_bDescending = FALSE;
        index.m_pFieldInfos.push_back(part);
        index.m_nFields = 1;
        index.m_bPrimary = bPrimary;
        index.m_bUnique = bUnique;
        CDaoTableDef tableDef(&database);
        tableDef.Open(table);
        tableDef.CreateIndex(index);
        tableDef.Close();
        return true;
    } catch (const CDaoException& e) {
        RecordDaoError(e);
        return false;
    }
}

bool CProjectDatabase::RenameTable(const CString& oldName, const CString& newName) {
    ClearError();
    if (!IsOpen()) return false;
    raw_CloseTable(oldName);
    try {
        CDaoTableDef tableDef(&database);
        tableDef.Open(oldName);
        tableDef.SetName(newName);
        tableDef.Close();
        return true;
    } catch (const CDaoException& e) {
        RecordDaoError(e);
        return false;
    }
}

namespace {
// Names of the relations whose tables match (an empty text matches any table).
std::vector<CString> relationsOf(CDaoDatabase& database, const CString& table,
                                 const CString& foreignTable, bool either) {
    // The names are gathered before anything is deleted, because a deletion during this loop would
    // shift the positions and make it miss relations. With either set, table may stand on either
    // side and foreignTable is not looked at; otherwise both sides must be equal.
    std::vector<CString> names;
    short n = database.GetRelationCount();
    CDaoRelationInfo info;
    for (short i = 0; i < n; ++i) {
        database.GetRelationInfo(i, info, AFX_DAO_PRIMARY_INFO);
        bool match = either ? (info.m_strTable == table || info.m_strForeignTable == table)
                            : (info.m_strTable == table && info.m_strForeignTable == foreignTable);
        if (match) names.push_back(info.m_strName);
    }
    return names;
}
}  // namespace

bool CProjectDatabase::DeleteTable(const CString& table, bool bDeleteRelations) {
    ClearError();
    if (!IsOpen()) return false;
    raw_CloseTable(table);
    try {
        // The relations have to go first, since Jet does not drop a table that takes part in one.
        // No transaction surrounds these steps, so a failure partway leaves the earlier relations
        // deleted.
        if (bDeleteRelations)
            for (const CString& name : relationsOf(database, table, CString(), true))
                database.DeleteRelation(name);
        database.DeleteTableDef(table);
        return true;
    } catch (const CDaoException& e) {
        RecordDaoError(e);
        return false;
    }
}

bool CProjectDatabase::DeleteRelations(const CString& table, const CString& foreignTable) {
    ClearError();
    if (!IsOpen()) return false;
    try {
        // Finding no match is not an error: the loop does not run and the result is true.
        for (const CString& name : relationsOf(database, table, foreignTable, false))
            database.DeleteRelation(name);
        return true;
    } catch (const CDaoException& e) {
        RecordDaoError(e);
        return false;
    }
}

bool CProjectDatabase::RelationExists(const CString& name, bool& exists) {
    exists = false;
    ClearError();
    if (!IsOpen()) return false;
    try {
        CDaoRelationInfo info;
        database.GetRelationInfo(name, info, AFX_DAO_PRIMARY_INFO);
        exists = true;
        return true;
    } catch (const CDaoException& e) {
        // The lookup by name throws when the relation does not exist. That is an answer and not a
        // failure, so it gives true with exists false and records nothing; any other code is
        // recorded.
        if (e.m_pErrorInfo->m_lErrorCode == daoerrors::kItemNotFound) return true;
        RecordDaoError(e);
        return false;
    }
}

bool CProjectDatabase::AttachTable(const CString& localName, const CString& path,
                                   const CString& sourceTable, bool& ok) {
    ClearError();
    if (!IsOpen()) {
        ok = false;
        return false;
    }
    try {
        // In a Jet connect string, nothing before the semicolon means a Jet database. The path
        // parts.mdb gives ;DATABASE=parts.mdb.
        CString connect = ";DATABASE=" + path;
        CDaoTableDef tableDef(&database);
        tableDef.Create(localName, 0, sourceTable, connect);
        tableDef.Append();
        // The link has to be stored by Append before it can be refreshed.
        tableDef.RefreshLink();
        tableDef.Close();
        ok = true;
    } catch (const CDaoException& e) {
        RecordDaoError(e);
        ok = false;
    }
    // A failed link still returns true, with ok false. The return value is false only when no
    // database is open.
    return true;
}

bool CProjectDatabase::TableExists(const CString& table, bool& exists) {
    ClearError();
    if (!IsOpen()) return false;
    try {
        // This comes after the open check, so without a database the caller's value stands. A
        // failure during the scan leaves false.
        exists = false;
        short n = database.GetTableDefCount();
        CDaoTableDefInfo info;
        for (short i = 0; i < n && !exists; ++i) {
            database.GetTableDefInfo(i, info, AFX_DAO_PRIMARY_INFO);
            if (info.m_strName == table) exists = true;
        }
        return true;
    } catch (const CDaoException& e) {
        RecordDaoError(e);
        return false;
    }
}

bool CProjectDatabase::GetTableNames(VARIANT& names) {
    ClearError();
    if (!IsOpen()) return false;
    try {
        // When no table qualifies the result is still an array, with bounds 0 and -1, unlike the
        // cleared VARIANT of an empty query.
        std::vector<VARIANT> kept;
        short n = database.GetTableDefCount();
        CDaoTableDefInfo info;
        for (short i = 0; i < n; ++i) {
            database.GetTableDefInfo(i, info, AFX_DAO_PRIMARY_INFO);
            // The engine's system tables begin with the capitals "MS".
            if (info.m_strName.Left(2) == "MS") continue;
            kept.push_back(textVariant(info.m_strName));
        }
        names = makeArray(std::move(kept));
        return true;
    } catch (const CDaoException& e) {
        RecordDaoError(e);
        return false;
    }
}

bool CProjectDatabase::GetIndexNames(VARIANT& names) {
    ClearError();
    CDaoRecordset* rs = currentRecordset();
    if (!rs) return false;
    try {
        std::vector<VARIANT> list;
        // The indexes are those of the current recordset, not of a table named by the caller, so
        // the wanted table must be made current first.
        short n = rs->GetIndexCount();
        CDaoIndexInfo info;
        for (short i = 0; i < n; ++i) {
            rs->GetIndexInfo(i, info, AFX_DAO_PRIMARY_INFO);
            list.push_back(textVariant(info.m_strName));
        }
        names = makeArray(std::move(list));
        return true;
    } catch (const CDaoException& e) {
        RecordDaoError(e);
        return false;
    }
}

bool CProjectDatabase::GetFieldInfo(const CString& field, VARIANT& info) {
    ClearError();
    CDaoRecordset* rs = currentRecordset();
    if (!rs) return false;
    try {
        CDaoFieldInfo f;
        // The full request is needed because the default value is in neither the primary nor the
        // secondary information.
        rs->GetFieldInfo(field, f, AFX_DAO_ALL_INFO);
        // Eight names, each followed by its value, make sixteen elements. Short values go out as
        // VT_I2 and long ones as VT_I4.
        std::vector<VARIANT> e;
        e.push_back(textVariant("strName"));
        e.push_back(textVariant(f.m_strName));
        e.push_back(textVariant("nType"));
        e.push_back(shortVariant(f.m_nType));
        e.push_back(textVariant("lSize"));
        e.push_back(longVariant(f.m_lSize));
        e.push_back(textVariant("lAttributes"));
        e.push_back(longVariant(f.m_lAttributes));
        e.push_back(textVariant("nOrdinalPosition"));
        e.push_back(shortVariant(f.m_nOrdinalPosition));
        e.push_back(textVariant("bRequired"));
        // The flags go out as 1 or 0 in a VT_I2, not as a VT_BOOL of -1, so a comparison with
        // VARIANT_TRUE would fail.
        e.push_back(shortVariant(f.m_bRequired ? 1 : 0));
        e.push_back(textVariant("bAllowZeroLength"));
        e.push_back(shortVariant(f.m_bAllowZeroLength ? 1 : 0));
        e.push_back(textVariant("strDefaultValue"));
        e.push_back(textVariant(f.m_strDefaultValue));
        info = makeArray(std::move(e));
        return true;
    } catch (const CDaoException& e) {
        RecordDaoError(e);
        return false;
    }
}

bool CProjectDatabase::IsFieldRequired(const CString& table, const CString& field, bool& required) {
    ClearError();
    required = false;
    if (!IsOpen()) return false;
    // This has a lasting effect: the named table stays current after the call. The front() below
    // relies on its recordset being first in openRecordsets.
    if (!makeTableCurrent(table)) return false;
    // With an empty field name the call only makes the table current and reports not required.
    if (field.IsEmpty()) return true;
    try {
        CDaoFieldInfo info;
        // The required flag is not part of the primary information, so the smaller request used
        // elsewhere would not fetch it.
        openRecordsets.front()->GetFieldInfo(field, info, AFX_DAO_ALL_INFO);
        required = info.m_bRequired != 0;
        return true;
    } catch (const CDaoException& e) {
        RecordDaoError(e);
        return false;
    }
}
