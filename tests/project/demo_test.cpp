// The demo folder: its project database, made from its data scripts, is found, connected and
// resolves the demo's keys, and its first script runs in qvhost. Both run on a copy, so the
// repository's files stay as they are.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/host/dbsymtb.h"
#include "project_fixture.h"

namespace {

namespace fs = std::filesystem;

class Demo : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        fs::copy(fs::path(QV_SOURCE_DIR) / "examples" / "demo", folder_,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        std::string make = "QV_BIN_DIR='" QV_BIN_DIR "' bash '" + (folder_ / "make_project_database.sh").string() +
                           "' '" + folder_.string() + "'";
        ASSERT_EQ(std::system(make.c_str()), 0) << make;
    }
};

TEST_F(Demo, ProjectDatabaseResolvesTheDemoKeys) {
    createApplication();
    AcApDocument* document = open("demo.qvd");
    ASSERT_TRUE(current()->Connect(true));
    EXPECT_EQ(getApplication()->GetProjectDatabase()->GetName(), path("qv_elecDemo.qv").c_str());
    acDocManager->lockDocument(document);
    AcDbObjectId styleId;
    double height = 0.2;
    EXPECT_TRUE(getApplication()->GetTextStyleId("ROOM LABELS", styleId, height));
    EXPECT_DOUBLE_EQ(height, 0.125);
    AcDbTextStyleTableRecord* style = nullptr;
    ASSERT_EQ(acdbOpenObject(style, styleId, AcDb::kForRead), Acad::eOk);
    EXPECT_STREQ(style->getName(), "ROMANS");
    style->close();
    AcDbObjectId layerId;
    EXPECT_TRUE(getApplication()->GetLayerId("ROOM OUTLINES", layerId, true, 1));
    acDocManager->unlockDocument(document);
    EXPECT_EQ(qv::cmdline::text(), "");
}

TEST_F(Demo, ScriptConnectsAndResolvesLayers) {
    fs::path output = folder_ / "output.txt";
    std::string command = "cd '" + folder_.string() + "' && QV_CONFIG_DIR='" + configDir_.string() +
                          "' '" QV_BIN_DIR "/qvhost' demo.lsp > '" + output.string() + "' 2>&1";
    int raw = std::system(command.c_str());
    std::ifstream in(output);
    std::ostringstream text;
    text << in.rdbuf();
    std::string out = text.str();
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << out;
    for (const char* line : {"\nLayer of ROOM OUTLINES: E-ROOM-OUTLINE",
                             "\nLayer of ROOM OUTLINES in layer system 1: T-ROOM-OUTLINE",
                             "\nLayer of DEMO NOTES (the DEFAULT key): E-ANNO",
                             "\nAfter a disconnect, ROOM LABELS: E-ROOM-LABEL"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    EXPECT_EQ(out.find("Cannot connect"), std::string::npos) << out;
    EXPECT_EQ(out.find("repair"), std::string::npos) << out;
}

}  // namespace
