// A clean host (tests/host/host_fixture.h) with a project folder of this test's own, project
// database files made from the schema, and their fixture rows.
#pragma once

#include <atomic>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "database/ProjectDatabase.h"
#include "database/tables/project_schema.h"
#include "host/db_errors.h"
#include "host/lisp_table.h"
#include "host/registry_settings.h"
#include "platform/host/dbobject.h"
#include "platform/lisp/evaluator.h"
#include "tests/host/host_fixture.h"

class ProjectTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        static std::atomic<int> counter{0};
        folder_ = std::filesystem::temp_directory_path() /
                  ("qv-project-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        EXPECT_EQ(qv::db::openObjectCount(), 0) << "objects left open";
        HostTest::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    std::string path(const std::string& name) const { return (folder_ / name).string(); }

    // A new, empty project database file in the folder (or in a folder below it): a copy of
    // one made from the schema once per test program (making one takes a while).
    std::string createDatabase(const std::string& fileName) {
        std::string file = path(fileName);
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        std::filesystem::copy_file(emptyDatabase(), file);
        return file;
    }
    static const std::filesystem::path& emptyDatabase() {
        static const std::filesystem::path made = [] {
            std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                        ("qv-project-schema-" + std::to_string(::getpid()));
            std::filesystem::create_directories(dir);
            std::filesystem::path file = dir / "qv_elec.qv";
            std::filesystem::remove(file);
            CString error;
            EXPECT_TRUE(qv::schema::createProjectDatabase(file.c_str(), error)) << error.GetString();
            std::atexit([] {
                std::error_code ec;
                std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                                ("qv-project-schema-" + std::to_string(::getpid())),
                                            ec);
            });
            return file;
        }();
        return made;
    }

    // Runs statements on a database file through a connection of its own.
    static void exec(const std::string& file, std::initializer_list<const char*> statements) {
        CProjectDatabase db;
        ASSERT_EQ(db.OpenChecked(file.c_str(), false, false), file.c_str());
        for (const char* sql : statements) EXPECT_TRUE(db.Execute(sql)) << sql;
        db.Close();
    }

    AcApDocument* open(const std::string& name) { return openDocument(path(name)); }

    CDrawingData* current() { return getApplication()->GetCurrentDrawing(); }
    CElecProject* currentProject() { return getApplication()->GetCurrentDrawingElec()->GetElecProject(); }

    std::filesystem::path folder_;
};
