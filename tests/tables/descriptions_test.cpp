// One pass over every table description: the database made from the schema has the class's
// columns with their types and nullability; rows stored with values, with NULLs, with trailing
// blanks and with yes/no values load as described; Update sends exactly the dirty columns with
// the written types and never the master-link columns.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "probes.h"
#include "table_fixture.h"

namespace qv::tabletest {
namespace {

// The two columns that no write may contain; the update test checks each sent name against them.
bool isMasterLink(const char* name) {
    return std::string(name) == "ixMasterDatabase" || std::string(name) == "iMasterDatabaseIndex";
}

// The type code that the engine's field information must report for a column of this kind.
short daoType(Kind kind) {
    switch (kind) {
        case Kind::Long:
            return dbLong;
        case Kind::Double:
            return dbDouble;
        case Kind::Text:
            return dbText;
        case Kind::YesNo:
            return dbBoolean;
    }
    return 0;
}

// The variant type a value of this kind must have when it is sent. Yes/no differs from its column
// type: the column is dbBoolean, but the value goes out as a 16-bit integer.
VARTYPE writtenType(Kind kind) {
    switch (kind) {
        case Kind::Long:
            return VT_I4;
        case Kind::Double:
            return VT_R8;
        case Kind::Text:
            return VT_BSTR;
        case Kind::YesNo:
            return VT_I2;
    }
    return VT_EMPTY;
}

// Values stored in row 1 by column position: every column set, texts with trailing blanks.
std::string storedLiteral(const ProbeColumn& c, std::size_t i) {
    // The value depends on the column's position, so a class that mixes up two columns of one kind
    // fails. Column 3 gets 103, 3.25 or "v3" followed by blanks and a tab, by its kind.
    switch (c.kind) {
        case Kind::Long:
            return std::to_string(100 + i);
        case Kind::Double:
            return std::to_string(i) + ".25";
        case Kind::Text:
            return "'v" + std::to_string(i) + " \t  '";
        case Kind::YesNo:
            return "-1";
    }
    return "NULL";
}

// Values the writer sets by column position.
Value writtenValue(const ProbeColumn& c, std::size_t i) {
    // Sets every member, whatever the column's kind. The numbers and texts differ from
    // storedLiteral's, so a write that never arrived shows: column 3 holds 503, 3.75 or "w3" here,
    // against 103, 3.25 or "v3" there.
    Value v;
    v.l = 500 + static_cast<long>(i);
    v.d = static_cast<double>(i) + 0.75;
    v.s = ("w" + std::to_string(i)).c_str();
    v.b = true;
    (void)c;
    return v;
}

// Runs each test once per table. The probe supplies the table's name, its columns with the key
// first, and the functions that load and write a row, so no test names a table itself.
class TableDescriptions : public ProjectDatabaseTest,
                          public ::testing::WithParamInterface<const TableProbe*> {
protected:
    const TableProbe& probe() const { return *GetParam(); }

    // Inserts a row with the key and, per column, the literal given (or NULL).
    void insertRow(long key, const std::function<std::string(const ProbeColumn&, std::size_t)>& f) {
        // Column 0 is the key and comes from the argument; the function is asked for the others
        // only. Its result is put into the statement as SQL text, so texts must bring their own
        // quotes.
        std::ostringstream names, values;
        names << probe().columns[0].name;
        values << key;
        for (std::size_t i = 1; i < probe().columns.size(); ++i) {
            names << ", " << probe().columns[i].name;
            values << ", " << f(probe().columns[i], i);
        }
        exec(std::string("insert into ") + probe().table + " (" + names.str() + ") values (" +
             values.str() + ")");
    }

    // A failed load is recorded but does not stop the test, so callers that index the result by
    // position check its size first where they can.
    Values load(long key) {
        Values values;
        EXPECT_TRUE(probe().load(&db, false, key, values)) << probe().table << " key " << key;
        return values;
    }
};

TEST_P(TableDescriptions, SchemaHasTheClassColumnsTypesAndNullability) {
    // The table must be open first, since the field and index queries below name no table.
    ASSERT_TRUE(db.OpenTable(probe().table, ""));
    for (const ProbeColumn& c : probe().columns) {
        VARIANT info;
        ASSERT_TRUE(db.GetFieldInfo(c.name, info)) << probe().table << "." << c.name;
        const std::vector<VARIANT>& f = info.parray->data;
        // The field information is an array read by position: 3 holds the type, 7 the attribute
        // flags and 11 whether a value is required.
        EXPECT_EQ(f[3].iVal, daoType(c.kind)) << probe().table << "." << c.name;
        const bool required = f[11].iVal != 0;
        // Compares addresses to pick out the key. It must be a counter, and its nullability is not
        // compared.
        if (&c == &probe().columns[0]) {
            EXPECT_TRUE(f[7].lVal & dbAutoIncrField) << probe().table << " key is a counter";
        } else {
            EXPECT_EQ(required, !c.nullable) << probe().table << "." << c.name;
        }
    }
    const qv::schema::Table* table = qv::schema::findTable(probe().table);
    ASSERT_NE(table, nullptr);
    VARIANT names;
    ASSERT_TRUE(db.GetIndexNames(names));
    std::set<std::string> indexes;
    for (const VARIANT& n : names.parray->data) indexes.insert(n.bstrVal.str());
    // Each index of the schema must exist in the database, but further ones are allowed, such as
    // the primary-key index checked next.
    for (const qv::schema::Index& index : table->indexes) EXPECT_TRUE(indexes.count(index.name));
    EXPECT_TRUE(indexes.count(probe().columns[0].name)) << "primary-key index named as the key";
    // Columns that other code reaches by SQL alone are there too.
    for (const qv::schema::Field& field : table->fields) {
        VARIANT fieldInfo;
        EXPECT_TRUE(db.GetFieldInfo(field.name, fieldInfo)) << probe().table << "." << field.name;
    }
}

// Reads row 1 back through the class and compares each column with the value its position gave it,
// so column 3 as text must come back as "v3" without the blanks and the tab.
TEST_P(TableDescriptions, StoredValuesLoadTrimmedAndTyped) {
    insertRow(1, storedLiteral);
    const Values values = load(1);
    ASSERT_EQ(values.size(), probe().columns.size());
    EXPECT_EQ(values[0].l, 1);
    for (std::size_t i = 1; i < values.size(); ++i) {
        const ProbeColumn& c = probe().columns[i];
        SCOPED_TRACE(std::string(probe().table) + "." + c.name);
        EXPECT_FALSE(values[i].isNull);
        switch (c.kind) {
            case Kind::Long:
                EXPECT_EQ(values[i].l, static_cast<long>(100 + i));
                break;
            case Kind::Double:
                EXPECT_DOUBLE_EQ(values[i].d, static_cast<double>(i) + 0.25);
                break;
            case Kind::Text:
                EXPECT_EQ(values[i].s.str(), "v" + std::to_string(i));
                break;
            case Kind::YesNo:
                EXPECT_TRUE(values[i].b);
                break;
        }
    }
}

TEST_P(TableDescriptions, NullsBlanksAndYesNoLoadAsEmptyValues) {
    insertRow(2, [](const ProbeColumn&, std::size_t) { return std::string("NULL"); });
    // Row 3: a text of blanks is empty; zeros and no.
    insertRow(3, [](const ProbeColumn& c, std::size_t) {
        return std::string(c.kind == Kind::Text ? "'   '" : "0");
    });
    for (long key : {2L, 3L}) {
        const Values values = load(key);
        ASSERT_EQ(values.size(), probe().columns.size());
        for (std::size_t i = 1; i < values.size(); ++i) {
            const ProbeColumn& c = probe().columns[i];
            SCOPED_TRACE(std::string(probe().table) + "." + c.name + " key " + std::to_string(key));
            // A column reports NULL only if it is nullable and its getter does not turn NULL into
            // an empty value. Such a column is NULL in row 2 but not in row 3, where a zero or
            // blank text was stored.
            const bool reportsNull = c.nullable && !c.emptyGetter;
            EXPECT_EQ(values[i].isNull, reportsNull && key == 2);
            // All members are checked whatever the column's kind, so the ones a column does not
            // use must stay at zero or empty as well.
            EXPECT_EQ(values[i].l, 0);
            EXPECT_EQ(values[i].d, 0.0);
            EXPECT_TRUE(values[i].s.IsEmpty());
            EXPECT_FALSE(values[i].b);
        }
    }
}

// A suite of its own, so that the update test can be instantiated with just the tables that have a
// write function. The tests of the base class are not run again for it.
class WritableTableDescriptions : public TableDescriptions {};

// Works in two parts: first all settable columns in one write, then each of them alone on row 2.
TEST_P(WritableTableDescriptions, UpdateSendsExactlyTheDirtyColumnsWithTheirTypes) {
    insertRow(1, storedLiteral);
    // Row 2: every nullable column NULL, the others empty (the engine refuses to store a row
    // whose required columns are NULL).
    insertRow(2, [](const ProbeColumn& c, std::size_t) {
        return std::string(c.nullable ? "NULL" : c.kind == Kind::Text ? "' '" : "0");
    });
    std::vector<Assignment> all;
    for (std::size_t i = 0; i < probe().columns.size(); ++i) {
        // Columns without a setter cannot be made dirty, so they are left out and must not turn up
        // among the sent pairs.
        if (probe().columns[i].setter)
            all.push_back({static_cast<int>(i), writtenValue(probe().columns[i], i)});
    }
    ASSERT_FALSE(all.empty());
    for (const bool master : {false, true}) {
        // The second pass runs only for classes whose probe has ctor 2. It uses the same database
        // object with the master flag set.
        if (master && probe().ctor != 2) continue;
        SCOPED_TRACE(std::string(probe().table) + (master ? " (standards database)" : ""));
        // A new log for each pass, so the single write expected below belongs to this pass.
        WriteLog log;
        long key = 0;
        // A new row when the class can add one, else an edit of row 1.
        const long target = probe().canAdd ? 0 : 1;
        ASSERT_TRUE(probe().write(&db, master, target, all, key)) << lastError();
        ASSERT_EQ(log.writes.size(), 1u);
        const WriteLog::Write& w = log.writes[0];
        EXPECT_EQ(w.table, probe().table);
        // The equal count and the look-up of each column below together show that nothing was left
        // out and nothing added.
        EXPECT_EQ(w.pairs.size(), all.size());
        for (const Assignment& a : all) {
            const ProbeColumn& c = probe().columns[static_cast<std::size_t>(a.column)];
            const VARIANT* sent = w.find(c.name);
            ASSERT_NE(sent, nullptr) << c.name;
            EXPECT_EQ(sent->vt, writtenType(c.kind)) << c.name;
            if (c.kind == Kind::YesNo) {
                EXPECT_EQ(sent->iVal, -1) << c.name;
            }
        }
        for (const auto& [name, value] : w.pairs) EXPECT_FALSE(isMasterLink(name.c_str())) << name;
        // The object holds the stored row, with the engine's key for a new one.
        if (target == 0) {
            // Keys 1 and 2 are taken by the rows inserted above, so a new row must get a higher
            // one.
            EXPECT_GT(key, 2);
        } else {
            EXPECT_EQ(key, 1);
        }
        const Values stored = load(key);
        for (const Assignment& a : all) {
            const ProbeColumn& c = probe().columns[static_cast<std::size_t>(a.column)];
            SCOPED_TRACE(c.name);
            EXPECT_FALSE(stored[static_cast<std::size_t>(a.column)].isNull);
            // A column that is not a number must load with 0 here, and one that is not a text with
            // an empty string below. Column 3 as a number gives 503 and "", as a text 0 and "w3".
            EXPECT_EQ(stored[static_cast<std::size_t>(a.column)].l, c.kind == Kind::Long ? a.value.l : 0);
            EXPECT_EQ(stored[static_cast<std::size_t>(a.column)].s.str(),
                      c.kind == Kind::Text ? a.value.s.str() : "");
        }
        if (target == 0) {
            // Takes the added row out again, so the next pass starts with rows 1 and 2 alone.
            exec(std::string("delete from ") + probe().table + " where " +
                 probe().columns[0].name + " = " + std::to_string(key));
        }
    }

    // An edit of one column sends that column alone; a NULL setter sends VT_NULL; a column that
    // keeps its NULL flag is written as a number.
    for (const Assignment& a : all) {
        const ProbeColumn& c = probe().columns[static_cast<std::size_t>(a.column)];
        SCOPED_TRACE(std::string(probe().table) + "." + c.name + " alone");
        std::vector<Assignment> one{a};
        // Columns with a NULL setter are tried with NULL here, as the first part has already sent
        // their values.
        if (c.setNull) one[0].value.isNull = true;
        WriteLog log;
        long key = 0;
        // Always an edit of row 2, even where the class can add rows. Its nullable columns start
        // as NULL, so writing a value must clear that state.
        ASSERT_TRUE(probe().write(&db, false, 2, one, key)) << lastError();
        ASSERT_EQ(log.writes.size(), 1u);
        ASSERT_EQ(log.writes[0].pairs.size(), 1u);
        EXPECT_EQ(log.writes[0].pairs[0].first, c.name);
        const VARTYPE expected = c.setNull ? VT_NULL : writtenType(c.kind);
        EXPECT_EQ(log.writes[0].pairs[0].second.vt, expected);
        const Values stored = load(2);
        if (c.nullable && !c.emptyGetter) {
            // After a NULL write the column must still report NULL, and after a value it must not.
            // Columns whose getter hides NULL are skipped by the condition above.
            EXPECT_EQ(stored[static_cast<std::size_t>(a.column)].isNull, c.setNull);
        }
    }
}

// The result points into the container that tableProbes() gives, so that container has to outlive
// the tests. A probe without a write function is a read-only table.
std::vector<const TableProbe*> probes(bool writableOnly) {
    std::vector<const TableProbe*> all;
    for (const TableProbe& p : tableProbes()) {
        if (!writableOnly || p.write != nullptr) all.push_back(&p);
    }
    return all;
}

// The table name becomes part of the test name, so it must be unique and hold only characters that
// GoogleTest accepts there.
std::string tableName(const ::testing::TestParamInfo<const TableProbe*>& info) {
    return info.param->table;
}

INSTANTIATE_TEST_SUITE_P(AllTables, TableDescriptions, ::testing::ValuesIn(probes(false)),
                         tableName);
INSTANTIATE_TEST_SUITE_P(WritableTables, WritableTableDescriptions,
                         ::testing::ValuesIn(probes(true)), tableName);

TEST(TableDescriptionsCount, EveryTableOfTheProjectHasARowClass) {
    // A new table needs both a probe and a schema entry, and both counts here raised; the
    // create-project test expects the same number of tables.
    EXPECT_EQ(tableProbes().size(), 47u);
    EXPECT_EQ(qv::schema::projectTables().size(), 47u);
}

}  // namespace
}  // namespace qv::tabletest
