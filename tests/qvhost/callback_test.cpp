// The module calling back into a script: a damaged project database is repaired through the
// script's own compactDatabase.
#include "tests/qvhost/fixture.h"

namespace {

class Callback : public Qvhost {};

TEST_F(Callback, TheModuleReachesTheScriptsRepairFunctionThroughInvoke) {
    write("qv_elecBroken.qv", "this is not a database file, it only has the name of one\n");
    write("repair.lsp",
          "(defun compactDatabase (path options how)\n"
          "  (princ (strcat \"\\nrepair asked: \" how \" of \" path))\n"
          "  nil)\n"
          "(qv_elec-clearRoomList)\n"
          "(princ \"\\nscript went on\")\n");
    Outcome r = run("repair.lsp");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("repair asked: Repair of " + (dir / "qv_elecBroken.qv").string()),
              std::string::npos)
        << r.out;
    // The repair answered nil: the connection fails and the worker does not run.
    EXPECT_NE(r.out.find("Cannot connect to the electrical database (Connection Error Code 1)."),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("script went on"), std::string::npos) << r.out;
}

}  // namespace
