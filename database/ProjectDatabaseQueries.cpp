// Queries, row arrays, action statements, the blank record and the field writer of the project
// database object.
#include <algorithm>

#include "database/ProjectDatabase.h"
#include "database/ProjectDatabaseRows.h"
#include "platform/host/cmdline.h"

using qv::projectdb::ArrayView;
using qv::projectdb::makeArray;
using qv::projectdb::textVariant;

// Turns an open recordset into one flat array. With one field the elements are the bare values;
// otherwise each record gives a marker followed by name and value pairs. Two records of three
// fields give 2 * (1 + 2 * 3) = 14 elements. The recordset stays open, and closing it is the
// caller's task.
bool CProjectDatabase::RecordsetToRows(CDaoRecordset& recordset, VARIANT& rows) {
    try {
        // Both ends at once means that there are no records. This must be settled before
        // MoveFirst, which DAO refuses on an empty recordset.
        if (recordset.IsEOF() && recordset.IsBOF()) {
            rows.clear();
            return true;
        }
        short n = recordset.GetFieldCount();
        const VARIANT marker = textVariant("*NewRecord*");
        // The names are fetched once and copied into each record, so the field information is not
        // read again for every row.
        std::vector<VARIANT> names(static_cast<std::size_t>(n));
        CDaoFieldInfo info;
        for (short i = 0; i < n; ++i) {
            recordset.GetFieldInfo(i, info, AFX_DAO_PRIMARY_INFO);
            names[static_cast<std::size_t>(i)] = textVariant(info.m_strName);
        }
        // One allocation of the final size; each value is read straight into its element.
        std::vector<VARIANT> elements;
        // The count only sizes the reservation. The loop ends on IsEOF, so a count that is too low
        // costs a reallocation and loses no rows.
        long count = recordset.GetRecordCount();
        elements.reserve(static_cast<std::size_t>(count) * (n == 1 ? 1 : 1 + 2 * static_cast<std::size_t>(n)));
        recordset.MoveFirst();
        while (!recordset.IsEOF()) {
            if (n == 1) {
                recordset.GetFieldValues(&elements.emplace_back(), 1);
            } else {
                elements.push_back(marker);
                // An index, unlike a pointer, stays good if the vector reallocates while the pairs
                // are added.
                const std::size_t first = elements.size();
                for (short i = 0; i < n; ++i) {
                    elements.push_back(names[static_cast<std::size_t>(i)]);
                    elements.emplace_back();
                }
                // Each value follows its name, hence first + 1 and a stride of 2: in the first
                // record of three fields first is 1 and the values land in 2, 4 and 6. Without the
                // test, a recordset with no fields would index past the end.
                if (n > 0) recordset.GetFieldValues(&elements[first + 1], 2);
            }
            recordset.MoveNext();
        }
        rows = makeArray(std::move(elements));
        return true;
    } catch (const CDaoException& e) {
        RecordDaoError(e);
        return false;
    }
}

bool CProjectDatabase::snapshotRows(CDaoQueryDef& query, VARIANT& rows) {
    // A failure to open the recordset escapes to the caller's catch. A failure while reading has
    // already been recorded by RecordsetToRows and comes back as false.
    CDaoRecordset recordset(&database);
    recordset.Open(&query, dbOpenSnapshot, 0);
    bool ok = RecordsetToRows(recordset, rows);
    recordset.Close();
    return ok;
}

// Caches statements by their SQL text, ordered from least to most recently used. The cache owns
// the query that is returned, and a later call may evict it, so a caller must finish with the
// reference before asking for another statement.
CDaoQueryDef& CProjectDatabase::preparedQuery(const CString& sql, const Parameters& parameters) {
    auto sameNames = [&](const Prepared& p) {
        // Order counts: the same names in another order are treated as different and rebuild the
        // query.
        if (p.names.size() != parameters.size()) return false;
        for (std::size_t i = 0; i < parameters.size(); ++i)
            if (p.names[i] != parameters[i].first) return false;
        return true;
    };
    auto at = std::find_if(prepared.begin(), prepared.end(), [&](const Prepared& p) { return p.sql == sql; });
    if (at != prepared.end()) {
        // Moves the hit to the end, where back() finds it: with A, B, C and a hit on A the order
        // becomes B, C, A.
        std::rotate(at, at + 1, prepared.end());
    } else {
        auto query = std::make_unique<CDaoQueryDef>(&database);
        // Creation comes before eviction, so a statement that the engine rejects throws here and
        // leaves the cache as it was.
        query->Create(nullptr, sql);
        if (prepared.size() >= kPreparedStatements) prepared.erase(prepared.begin());
        prepared.push_back({sql, {}, std::move(query)});
    }
    Prepared& p = prepared.back();
    if (!sameNames(p)) {
        // Other names than last time: none of the earlier values may stay bound.
        p.names.clear();
        // The names are cleared before this call and stored after it. If it throws, the entry does
        // not claim names that were never set.
        p.query->Create(nullptr, sql);
        for (const auto& [name, value] : parameters) p.names.push_back(name);
    }
    // Values are set on each call, even when the names match, because the query still holds those
    // of its last run.
    for (const auto& [name, value] : parameters) p.query->SetParamValue(name, value);
    return *p.query;
}

bool CProjectDatabase::QueryRows(const CString& sql, VARIANT& rows) { return QueryRows(sql, {}, rows); }

bool CProjectDatabase::QueryRows(const CString& sql, const Parameters& parameters, VARIANT& rows) {
    ClearError();
    if (!IsOpen()) return false;
    try {
        return snapshotRows(preparedQuery(sql, parameters), rows);
    } catch (const CDaoException& e) {
        RecordDaoError(e);
        return false;
    }
}

bool CProjectDatabase::RunQueryDef(const CString& name, const VARIANT& parameters, VARIANT& rows) {
    ClearError();
    if (!IsOpen()) {
        // Here rows is cleared when no database is open, while QueryRows leaves it alone in that
        // case.
        rows.clear();
        return false;
    }
    try {
        CDaoQueryDef query(&database);
        query.Open(name);
        ArrayView params(parameters);
        if (params.valid()) {
            // Names and values alternate. The test on i + 1 passes over a last name without a
            // value: with bounds 0 to 4 the pairs at 0 and 2 are set and element 4 is not read.
            for (LONG i = params.lower(); i + 1 <= params.upper(); i += 2) {
                const VARIANT& paramName = params.at(i);
                // A name that is not text ends the call before the query runs, with false and no
                // recorded error.
                if (paramName.vt != VT_BSTR) return false;
                query.SetParamValue(paramName.bstrVal, COleVariant(params.at(i + 1)));
            }
        }
        bool ok = snapshotRows(query, rows);
        query.Close();
        return ok;
    } catch (const CDaoException& e) {
        RecordDaoError(e);
        return false;
    }
}

bool CProjectDatabase::ExecuteCount(const CString& sql, long& count) { return ExecuteCount(sql, {}, count); }

bool CProjectDatabase::ExecuteCount(const CString& sql, const Parameters& parameters, long& count) {
    ClearError();
    if (!IsOpen()) {
        count = 0;
        return false;
    }
    if (!database.CanUpdate()) {
        // A statement refused by a read-only file leaves an error the caller can report.
        recordError(daoerrors::kReadOnly, "Cannot update. Database or object is read-only.");
        return false;
    }
    try {
        CDaoQueryDef& query = preparedQuery(sql, parameters);
        // Without dbFailOnError the engine would skip rows it cannot change and report nothing;
        // with it, the failure is raised and the changes are rolled back.
        query.Execute(dbFailOnError);
        count = query.GetRecordsAffected();
        return true;
    } catch (const CDaoException& e) {
        RecordDaoError(e);
        return false;
    }
}

bool CProjectDatabase::Execute(const CString& sql) {
    long count = 0;
    return ExecuteCount(sql, count);
}

bool CProjectDatabase::Execute(const CString& sql, const Parameters& parameters) {
    long count = 0;
    return ExecuteCount(sql, parameters, count);
}

bool CProjectDatabase::SetQueryDefSQL(const CString& name, const CString& sql) {
    ClearError();
    if (!IsOpen()) return false;
    try {
        CDaoQueryDef query(&database);
        query.Open(name);
        query.SetSQL(sql);
        query.Close();
        return true;
    } catch (const CDaoException& e) {
        // There is no return here: the failure leads on to the second attempt, which creates a
        // query of this name.
        RecordDaoError(e);
    }
    try {
        CDaoQueryDef query(&database);
        query.Create(name, sql);
        // Create only builds the definition in memory, and Append stores it under its name. The
        // queries of preparedQuery have no name and are not appended.
        query.Append();
        query.Close();
        return true;
    } catch (const CDaoException& e) {
        RecordDaoError(e);
        return false;
    }
}

bool CProjectDatabase::GetBlankRecord(VARIANT& row) {
    ClearError();
    CDaoRecordset* rs = currentRecordset();
    if (!rs) return false;
    try {
        short n = rs->GetFieldCount();
        std::vector<VARIANT> elements;
        CDaoFieldInfo info;
        for (short i = 0; i < n; ++i) {
            rs->GetFieldInfo(i, info, AFX_DAO_PRIMARY_INFO);
            elements.push_back(textVariant(info.m_strName));
            VARIANT value;
            switch (info.m_nType) {
                // Booleans and whole numbers share a 32-bit zero, so a caller sees VT_I4 even for
                // a dbByte field.
                case dbBoolean: case dbByte: case dbInteger: case dbLong:
                    value.vt = VT_I4;
                    value.lVal = 0;
                    break;
                case dbSingle: case dbDouble:
                    value.vt = VT_R8;
                    value.dblVal = 0.0;
                    break;
                // A date starts as empty text, since a numeric zero would stand for a real day.
                case dbDate: case dbText: case dbMemo:
                    value = textVariant("");
                    break;
                // Types without a case, currency among them, stay VT_EMPTY but keep their place,
                // so names and values go on alternating.
                default:
                    break;
            }
            elements.push_back(std::move(value));
        }
        row = makeArray(std::move(elements));
        return true;
    } catch (const CDaoException& e) {
        RecordDaoError(e);
        return false;
    }
}

// DAO accepts SetFieldValue only after AddNew or Edit, so the caller must have started one. A
// false result can come after earlier pairs have already been set.
bool CProjectDatabase::SetFieldValues(const VARIANT& values, CDaoRecordset& recordset) {
    ArrayView pairs(values);
    // No array means nothing to write and counts as success, whereas AppendFieldDefinitions treats
    // it as a refusal.
    if (!pairs.valid()) return true;
    CDaoFieldInfo info;
    for (LONG i = pairs.lower(); i <= pairs.upper(); i += 2) {
        const VARIANT& name = pairs.at(i);
        if (name.vt != VT_BSTR) return false;
        try {
            recordset.GetFieldInfo(name.bstrVal, info, AFX_DAO_PRIMARY_INFO);
            // Counter keys are the engine's to assign.
            if (info.m_lAttributes & dbAutoIncrField) continue;
            // This follows the counter test, so a counter's name may end the list without a value,
            // while the name of another field may not.
            if (i + 1 > pairs.upper()) return false;
            const VARIANT& value = pairs.at(i + 1);
            if (value.vt == VT_BSTR) {
                // The cut to the field size comes before the test for empty text, so a text that
                // is cut down to nothing also ends up as one space.
                std::string text = value.bstrVal.str();
                if (info.m_nType == dbText)
                    text = qv::dao::utf8Prefix(text, static_cast<std::size_t>(info.m_lSize));
                // Text columns never receive an empty text.
                if (text.empty()) text.assign(1, ' ');
                recordset.SetFieldValue(name.bstrVal, COleVariant(CString(text)));
            } else {
                recordset.SetFieldValue(name.bstrVal, COleVariant(value));
            }
        } catch (const CDaoException&) {
            // The failure goes to the command line with the field's name; it is not recorded as
            // the last error.
            acutPrintf("\nAppend error: %s", name.bstrVal.GetString());
            return false;
        }
    }
    return true;
}
