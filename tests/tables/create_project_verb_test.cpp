// qvhost create-project: a new project database where the module looks for one.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "database/ProjectDatabase.h"
#include "host/registry_settings.h"
#include "platform/dao/daoengine.h"

namespace {

// The standard output of a qvhost run.
std::string qvhostOutput(const std::string& arguments) {
    // The arguments are joined unquoted, so the shell splits them at blanks and one string can
    // carry several. Error output is merged in, which lets a failed expectation show the host's
    // messages.
    const std::string command = std::string(QV_BIN_DIR) + "/qvhost " + arguments + " 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
        // Waits for the host to end. If the pipe could not be opened, the result is an empty
        // string.
        pclose(pipe);
    }
    return output;
}

// Runs the host silently and gives its exit code, or -1 when it did not end normally, so a crash
// cannot pass for one of the expected codes.
int qvhost(const std::string& arguments) {
    const std::string command = std::string(QV_BIN_DIR) + "/qvhost " + arguments + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(CreateProjectVerb, MakesTheDatabaseTheModuleFindsAndNeverReplacesIt) {
    char pattern[] = "/tmp/qv_create_project_XXXXXX";
    // mkdtemp writes the unique name into the array itself, so the pattern must be a writable
    // array and is read only afterwards.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    ASSERT_EQ(qvhost("create-project " + folder + " Demo"), 0);
    // The search gets the path only up to "qv_elec" and must find the file with the project name
    // added.
    const CString found = findProjectDatabaseFile((folder + "/qv_elec").c_str());
    EXPECT_EQ(found.str(), folder + "/qv_elecDemo.qv");

    // The engine is started once per process, and another test may have done it already.
    if (!qv::dao::engineRunning()) AfxDaoInit();
    CProjectDatabase db;
    bool inUse = false;
    ASSERT_TRUE(db.Open(found, inUse));
    VARIANT names;
    ASSERT_TRUE(db.GetTableNames(names));
    EXPECT_EQ(names.parray->data.size(), 47u);
    db.Close();

    const auto size = std::filesystem::file_size(found.str());
    // A second run on the same name fails with 1, as does a missing folder, and the file keeps its
    // size. Wrong arguments, such as no folder or a name with a slash, give 2.
    EXPECT_EQ(qvhost("create-project " + folder + " Demo"), 1);
    EXPECT_EQ(std::filesystem::file_size(found.str()), size);
    EXPECT_EQ(qvhost("create-project " + folder + "/missing"), 1);
    EXPECT_EQ(qvhost("create-project"), 2);
    EXPECT_EQ(qvhost("create-project " + folder + " a/b"), 2);
    std::filesystem::remove_all(folder);
}

TEST(CreateProjectVerb, AScriptInTheFolderReachesTheNewProject) {
    char pattern[] = "/tmp/qv_create_project_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    // Without a name the file becomes qv_elecProject.qv, which is opened below.
    ASSERT_EQ(qvhost("create-project " + folder), 0);
    {
        if (!qv::dao::engineRunning()) AfxDaoInit();
        CProjectDatabase db;
        bool inUse = false;
        ASSERT_TRUE(db.Open((folder + "/qv_elecProject.qv").c_str(), inUse));
        // The expected ratios follow from 2.5 x height x perimeter / area, with lengths in inches
        // and the area in square feet. Height is 120 - 30 = 90 in, or 7.5 ft, and the perimeter 40
        // ft: 2.5 x 7.5 x 40 / 100 = 7.5. A ceiling of 150 gives 10 ft and so 10.0.
        ASSERT_TRUE(db.Execute("insert into tblRoomL (ixRoomL, ixRoomS, ixFloor, sNumber, "
                               "dCeilingHeight, dWorkspaceHeight, dPerimeter, dArea) "
                               "values (12, 1, 1, '101', 120, 30, 480, 100)"));
        db.Close();
    }
    // The temporary stream closes at the end of the statement, so the script is complete on disk
    // before the host reads it. Room 99 is not stored and must print nil.
    std::ofstream(folder + "/rcr.lsp") << "(princ (qv_elec-getRoomRCR 12))\n(princ \" \")\n"
                                          "(princ (qv_elec-getRoomRCR 12 150.0))\n(princ \" \")\n"
                                          "(princ (qv_elec-getRoomRCR 99))\n";
    const std::string output =
        qvhostOutput("--drawing " + folder + "/plan.qvd " + folder + "/rcr.lsp");
    EXPECT_NE(output.find("7.5 10.0 nil"), std::string::npos) << output;
    std::filesystem::remove_all(folder);
}

}  // namespace
