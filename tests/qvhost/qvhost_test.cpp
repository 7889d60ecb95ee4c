// qvhost as a separate process on scripts in a temporary folder.
#include "fixture.h"
#include "platform/host/dbdatabase.h"

namespace {

// The function doubles 21, so "twice 42" shows that both the definition and the call worked. The
// value after "flag" is not checked; calling the module's function without an error is enough for
// the zero status.
TEST_F(Qvhost, RunsAScriptAgainstTheModuleAndEchoesTheCommandLine) {
    write("job.lsp",
          "(defun twice (x) (* 2 x))\n"
          "(princ (strcat \"flag \" (if (qv_elec-setDoDocumentActivated nil) \"T\" \"nil\")))\n"
          "(princ (strcat \" twice \" (itoa (twice 21))))\n");
    Outcome r = run("job.lsp");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Loading Quorvane Electrical ARX"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("twice 42"), std::string::npos) << r.out;
    // nothing is saved unless a script asks
    EXPECT_FALSE(fs::exists(dir / "job.qvd"));
}

TEST_F(Qvhost, ScriptsRunInOrderAndShareTheirDefinitions) {
    write("one.lsp", "(defun shared () \"from one\")");
    write("two.lsp", "(princ (shared)) (princ (qv:getvar \"no-such-variable\"))");
    // The unknown variable prints as nil directly after the shared function's "from one", which
    // gives "from onenil".
    Outcome r = run("one.lsp two.lsp");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("from onenil"), std::string::npos) << r.out;
}

TEST_F(Qvhost, AScriptErrorGivesAClearMessageAndANonZeroExit) {
    write("bad.lsp", "(princ \"before\")\n(undefined-thing 1 2)\n(princ \"after\")\n");
    write("good.lsp", "(princ \"second script ran\")");
    // The error abandons the rest of bad.lsp, so "after" must not appear, but good.lsp still runs.
    // The exit status stays non-zero although the last script succeeded.
    Outcome r = run("bad.lsp good.lsp");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find("; error: no function definition: UNDEFINED-THING in (undefined-thing 1 2)"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("after"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("second script ran"), std::string::npos) << r.out;
}

TEST_F(Qvhost, UnreadableInputIsRefusedClearly) {
    Outcome missing = run("nowhere.lsp");
    EXPECT_NE(missing.status, 0);
    EXPECT_NE(missing.out.find("cannot read the script nowhere.lsp"), std::string::npos) << missing.out;

    // A wrong option has its own status, 2; the other refusals here are only required to be
    // non-zero.
    Outcome usage = run("--bogus x.lsp");
    EXPECT_EQ(usage.status, 2);
    EXPECT_NE(usage.out.find("usage: qvhost"), std::string::npos) << usage.out;

    write("s.lsp", "(princ)");
    // What is refused is the missing folder of the drawing, which is checked even though the
    // script itself is readable.
    Outcome noFolder = run("--drawing '" + (dir / "missing" / "d.qvd").string() + "' s.lsp");
    EXPECT_NE(noFolder.status, 0);
    EXPECT_NE(noFolder.out.find("does not exist"), std::string::npos) << noFolder.out;
}

TEST_F(Qvhost, OpensAnExistingDrawingAndRefusesABrokenOne) {
    {
        // The scope ends the database object before the separate process opens the file.
        AcDbDatabase drawing(true);
        ASSERT_EQ(drawing.saveAs((dir / "existing.qvd").c_str()), Acad::eOk);
    }
    write("s.lsp", "(princ \"ran\")");
    Outcome good = run("--drawing existing.qvd s.lsp");
    EXPECT_EQ(good.status, 0) << good.out;
    EXPECT_NE(good.out.find("ran"), std::string::npos) << good.out;

    write("broken.qvd", "not a drawing at all");
    // The same script printed "ran" with the good drawing, so its absence here shows that no
    // script starts once the drawing is refused.
    Outcome bad = run("--drawing broken.qvd s.lsp");
    EXPECT_NE(bad.status, 0);
    EXPECT_NE(bad.out.find("cannot open the drawing"), std::string::npos) << bad.out;
    EXPECT_EQ(bad.out.find("ran"), std::string::npos) << bad.out;
}

TEST_F(Qvhost, HostFunctionsQueueInputAndReadTheCommandLine) {
    // Four inputs are queued, so the count prints 4, and the variable set as MYVAR is read back as
    // myvar, which gives "4abc". The script exits early if the command line text lacks "abc", and
    // then the final error would be missing. So that error also proves that qv:cmdline returned
    // what was printed.
    write("input.lsp",
          "(qv:input 'point 1 2)\n"
          "(qv:input \"keyword\" \"Yes\")\n"
          "(qv:input 'message-box 'no)\n"
          "(qv:input 'file \"\")\n"
          "(princ (qv:input-count))\n"
          "(qv:setvar \"MYVAR\" \"abc\")\n"
          "(princ (qv:getvar \"myvar\"))\n"
          "(if (not (vl-string-search \"abc\" (qv:cmdline))) (exit))\n"
          "(qv:input 'nonsense)\n");
    Outcome r = run("input.lsp");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find("4abc"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("; error: bad argument value: unknown input kind NONSENSE in (qv:input 'nonsense)"),
              std::string::npos)
        << r.out;
}

}  // namespace
