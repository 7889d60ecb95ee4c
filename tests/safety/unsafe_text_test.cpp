// Hostile text from outside (LISP arguments: keys, drawing names, descriptions, block names)
// never becomes part of a statement and changes no row it should not: every statement a
// connection runs is watched, and the whole database is compared before and after.
#include <sqlite3.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/lisp_table.h"
#include "platform/dao/dao.h"
#include "platform/host/dbsymtb.h"
#include "platform/lisp/value.h"
#include "tests/project/project_fixture.h"

namespace {

// Texts that would change a statement if they were pasted into one, each with a marker that
// no statement the module writes contains.
const std::vector<std::string> kHostile = {
    "QVX' OR '1'='1",
    "QVX\"; DROP TABLE tblLayer; --",
    "QVX'); DELETE FROM tblLayerKey; --",
    "QVX sName",  // a column's name
    "QVX;",
    std::string("QVX") + std::string(5000, 'x'),  // very long
    "QVX\xff\xfe\xc3(",                           // not UTF-8
    "QVX\\' /* */ ",
};

// Every row of every table, as text, to compare a database before and after.
std::map<std::string, std::multiset<std::string>> dump(const std::string& file) {
    std::map<std::string, std::multiset<std::string>> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return rows;
    std::vector<std::string> tables;
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &q, nullptr);
    while (sqlite3_step(q) == SQLITE_ROW)
        tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
    sqlite3_finalize(q);
    for (const std::string& table : tables) {
        auto& set = rows[table];
        sqlite3_prepare_v2(db, ("SELECT * FROM \"" + table + "\"").c_str(), -1, &q, nullptr);
        while (q && sqlite3_step(q) == SQLITE_ROW) {
            std::string row;
            for (int i = 0; i < sqlite3_column_count(q); ++i) {
                const unsigned char* t = sqlite3_column_text(q, i);
                row += t ? reinterpret_cast<const char*>(t) : "<null>";
                row += '|';
            }
            set.insert(row);
        }
        sqlite3_finalize(q);
    }
    sqlite3_close(db);
    return rows;
}

// A LISP form with the hostile text in the place of %s (as a LISP string), and the tables whose
// rows the call may add (none for a look-up).
struct Call {
    const char* name;
    const char* form;
    std::set<std::string> mayChange;
};

std::string lispString(const std::string& text) {
    std::string s = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            s += '\\';
        s += c;
    }
    return s + "\"";
}

std::string fill(const char* form, const std::string& text) {
    std::string out = form;
    std::size_t at = out.find("%s");
    while (at != std::string::npos) {
        out.replace(at, 2, lispString(text));
        at = out.find("%s", at + 1);
    }
    return out;
}

class UnsafeText : public ProjectTest, public ::testing::WithParamInterface<Call> {
  protected:
    void SetUp() override {
        ProjectTest::SetUp();
        file_ = createDatabase("qv_elec.qv");
        exec(file_,
             {
                 "INSERT INTO tblLayer (ixLayer, sName, bRGBColor, iColor, sLinetype, bPlot) "
                 "VALUES (1, 'E-ROOM', 0, 3, 'Continuous', -1)",
                 "INSERT INTO tblLayerKey (ixLayerSystem, ixLayer, sKey) VALUES (NULL, 1, "
                 "'DEFAULT')",
                 "INSERT INTO tblTextStyle (sKey, sStyleName, dHeight) VALUES ('DEFAULT', "
                 "'ROMANS', 0.125)",
             });
        previous_ = qv::dao::setStatementObserver(
            [this](const std::string& sql) { statements_.push_back(sql); });
        createApplication();
        document_ = open("plan.qvd");
        ASSERT_TRUE(current()->Connect(true));
        registerMainLispTable();
    }
    void TearDown() override {
        qv::dao::setStatementObserver(previous_);
        ProjectTest::TearDown();
    }

    std::string file_;
    AcApDocument* document_ = nullptr;
    std::vector<std::string> statements_;
    qv::dao::StatementObserver previous_;
    qv::lisp::Interpreter lisp_;
};

TEST_P(UnsafeText, ReachesNoStatementAndChangesNoOtherRow) {
    const Call& call = GetParam();
    std::size_t watched = 0;
    for (const std::string& text : kHostile) {
        auto before = dump(file_);
        statements_.clear();
        try {
            lisp_.evaluate(fill(call.form, text));
        } catch (const std::exception&) {
            // A refusal is an answer; what matters is what reached the database.
        }
        watched += statements_.size();
        for (const std::string& sql : statements_)
            EXPECT_EQ(sql.find("QVX"), std::string::npos) << "outside text in a statement: " << sql;
        auto after = dump(file_);
        for (const auto& [table, rows] : before) {
            if (call.mayChange.count(table))
                continue;
            EXPECT_EQ(after[table], rows)
                << "table " << table << " changed by " << fill(call.form, text).substr(0, 200);
        }
        EXPECT_EQ(after.size(), before.size()) << "a table came or went";
    }
    EXPECT_GT(watched, 0u) << "the calls reached no statement: the test watched nothing";
}

const Call kCalls[] = {
    {"LayerByKey", "(qv_elec-getLayer %s nil)", {}},
    {"LayerByKeyInASystem", "(qv_elec-getLayer %s 1)", {}},
};

INSTANTIATE_TEST_SUITE_P(LispFunctions, UnsafeText, ::testing::ValuesIn(kCalls),
                         [](const ::testing::TestParamInfo<Call>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace

namespace {

// Block names from LISP name blocks on the support path, never files elsewhere: a drawing file
// beside the support folder is not reached through a relative or absolute path in the name.
class BlockNames : public ProjectTest {};

TEST_F(BlockNames, NeverLeaveTheSupportPath) {
    std::filesystem::create_directories(folder_ / "blocks");
    std::filesystem::create_directories(folder_ / "secret");
    {
        AcDbDatabase secret(true, true);
        ASSERT_EQ(secret.saveAs((folder_ / "secret" / "EVIL.qvd").c_str()), Acad::eOk);
        ASSERT_EQ(secret.saveAs((folder_ / "blocks" / "GOOD.qvd").c_str()), Acad::eOk);
    }
    createDatabase("qv_elec.qv");
    createApplication();
    AcApDocument* document = open("plan.qvd");
    ASSERT_TRUE(current()->Connect(true));
    registerMainLispTable();
    registerOneLineDiagramFunctions();
    acdbHostApplicationServices()->setSupportPath({(folder_ / "blocks").string()});
    qv::lisp::Interpreter lisp;
    const std::string absolute = (folder_ / "secret" / "EVIL").string();
    for (const std::string& name :
         {std::string("../secret/EVIL"), absolute, std::string("..\\secret\\EVIL"),
          std::string("secret/../../secret/EVIL"), std::string("GOOD")}) {
        try {
            lisp.evaluate("(qv_elec-oneLineDiagram-insertBlock \"Panel\" 1 " + lispString(name) +
                          " '(0 0 0))");
        } catch (const std::exception&) {
        }
    }
    AcDbBlockTable* blocks = nullptr;
    ASSERT_EQ(document->database()->getBlockTable(blocks, AcDb::kForRead), Acad::eOk);
    EXPECT_TRUE(blocks->has("GOOD")) << "a block of the support path is found (the calls ran)";
    AcDbSymbolTableIterator* it = nullptr;
    blocks->newIterator(it);
    for (; !it->done(); it->step()) {
        AcDbSymbolTableRecord* record = nullptr;
        ASSERT_EQ(it->getRecord(record, AcDb::kForRead), Acad::eOk);
        std::string blockName = record->getName();
        record->close();
        EXPECT_EQ(blockName.find("EVIL"), std::string::npos)
            << "a block came from outside the support path";
    }
    delete it;
    blocks->close();
}

}  // namespace
