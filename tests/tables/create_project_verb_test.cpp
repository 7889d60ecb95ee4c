// qvhost create-project: a new project database where the module looks for one.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "database/ProjectDatabase.h"
#include "host/registry_settings.h"
#include "platform/dao/daoengine.h"

namespace {

int qvhost(const std::string& arguments) {
    const std::string command = std::string(QV_BIN_DIR) + "/qvhost " + arguments + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(CreateProjectVerb, MakesTheDatabaseTheModuleFindsAndNeverReplacesIt) {
    char pattern[] = "/tmp/qv_create_project_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    ASSERT_EQ(qvhost("create-project " + folder + " Demo"), 0);
    const CString found = findProjectDatabaseFile((folder + "/qv_elec").c_str());
    EXPECT_EQ(found.str(), folder + "/qv_elecDemo.qv");

    if (!qv::dao::engineRunning()) AfxDaoInit();
    CProjectDatabase db;
    bool inUse = false;
    ASSERT_TRUE(db.Open(found, inUse));
    VARIANT names;
    ASSERT_TRUE(db.GetTableNames(names));
    EXPECT_EQ(names.parray->data.size(), 47u);
    db.Close();

    const auto size = std::filesystem::file_size(found.str());
    EXPECT_EQ(qvhost("create-project " + folder + " Demo"), 1);
    EXPECT_EQ(std::filesystem::file_size(found.str()), size);
    EXPECT_EQ(qvhost("create-project " + folder + "/missing"), 1);
    EXPECT_EQ(qvhost("create-project"), 2);
    EXPECT_EQ(qvhost("create-project " + folder + " a/b"), 2);
    std::filesystem::remove_all(folder);
}

}  // namespace
