// The demo's photometric script in qvhost, on a copy of the demo folder: a grid of two fixtures
// with a partition between them, contours and value labels, saved and read back.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/project/project_fixture.h"

namespace {

namespace fs = std::filesystem;

class PhotometricScript : public ProjectTest {};

// The steps depend on each other: the folder is copied, the shell script creates the database in
// it, and then the host runs the scripts against that copy. The demo in the source tree stays
// unchanged.
TEST_F(PhotometricScript, DemoGridInQvhost) {
    fs::copy(fs::path(QV_SOURCE_DIR) / "examples" / "demo", folder_,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // The single quotes keep a path with blanks together as one shell argument.
    std::string make = "QV_BIN_DIR='" QV_BIN_DIR "' bash '" +
                       (folder_ / "make_project_database.sh").string() + "' '" + folder_.string() +
                       "'";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    // Runs last, so the drawing is already complete when it is saved. The probe takes the eighth
    // item of the fixture result, as nth counts from zero, and prints yes when its value is 0.0.
    std::ofstream(folder_ / "check.lsp") << "(qv:save)\n"
                                            "(princ (strcat \"\\nWall blocks: \" (if (= (cdr (nth "
                                            "7 (photo-fixture 1230.0 220.0))) 0.0) \"yes\" "
                                            "\"no\")))\n";
    fs::path output = folder_ / "output.txt";
    // The scripts run in the order given. Error output joins the same file, so the search for
    // "error" below sees it as well.
    std::string command = "cd '" + folder_.string() + "' && QV_CONFIG_DIR='" + configDir_.string() +
                          "' '" QV_BIN_DIR "/qvhost' demo.lsp 60-photometrics.lsp check.lsp > '" +
                          output.string() + "' 2>&1";
    // std::system returns a wait status rather than the exit code, hence the two macros below.
    int raw = std::system(command.c_str());
    std::ifstream in(output);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string out = text.str();
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << out;
    for (const char* line : {"\nPoints calculated: 180", "\nContour lines drawn: 17",
                             "\nValue labels written: 180", "\nWall blocks: yes"})
        EXPECT_NE(out.find(line), std::string::npos) << line;
    // On failure the last 2000 characters are shown at most, where the error of a stopped run is
    // likely to be.
    EXPECT_EQ(out.find("error"), std::string::npos)
        << out.substr(out.size() > 2000 ? out.size() - 2000 : 0);
}

}  // namespace
