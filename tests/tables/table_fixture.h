// A new project database in a temporary folder of its own, made by the same function as qvhost's
// create-project verb, and opened through the project database object.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "database/ProjectDatabase.h"
#include "database/tables/project_schema.h"
#include "platform/dao/daoengine.h"
#include "platform/ui/variant.h"

namespace qv::tabletest {

class ProjectDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!qv::dao::engineRunning()) AfxDaoInit();
        char pattern[] = "/tmp/qv_tables_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        path = (folder + "/").c_str() + qv::schema::projectDatabaseFileName("Test");
        CString error;
        ASSERT_TRUE(qv::schema::createProjectDatabase(path, error)) << error.GetString();
        bool inUse = false;
        ASSERT_TRUE(db.Open(path, inUse));
        ASSERT_FALSE(inUse);
    }

    void TearDown() override {
        db.Close();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // Runs an action statement that must succeed.
    void exec(const std::string& sql) {
        ASSERT_TRUE(db.Execute(sql.c_str())) << sql << ": " << lastError();
    }

    std::string lastError() {
        long code = 0;
        BSTR description;
        db.raw_GetLastError(&code, &description);
        return std::to_string(code) + " " + description.GetString();
    }

    long lastErrorCode() {
        long code = 0;
        BSTR description;
        db.raw_GetLastError(&code, &description);
        return code;
    }

    // The values of a one-column query, as VARIANTs.
    std::vector<VARIANT> column(const std::string& sql) {
        VARIANT rows;
        EXPECT_TRUE(db.QueryRows(sql.c_str(), rows)) << sql << ": " << lastError();
        if (!(rows.vt & VT_ARRAY) || rows.parray == nullptr) return {};
        return rows.parray->data;
    }

    std::string folder;
    CString path;
    CProjectDatabase db;
};

// Collects the row transfers that Update sends while it lives.
class WriteLog {
public:
    struct Write {
        std::string table;
        std::vector<std::pair<std::string, VARIANT>> pairs;
        const VARIANT* find(const std::string& name) const {
            for (const auto& [n, v] : pairs)
                if (n == name) return &v;
            return nullptr;
        }
    };

    WriteLog();
    ~WriteLog();
    WriteLog(const WriteLog&) = delete;
    WriteLog& operator=(const WriteLog&) = delete;

    std::vector<Write> writes;
};

}  // namespace qv::tabletest
