// Bad scripts and odd calls of the module's LISP functions, run through qvhost: each gives a
// clear error or the module's message, and the host goes on to the next script.
#include <string>
#include <vector>

#include "dwg/sample_drawing.h"
#include "host/lisp_table.h"
#include "qvhost/fixture.h"

namespace {

// Runs the scripts in one qvhost, followed by one that marks the end: every script must have
// been run and answered (no crash, no hang, no sanitizer report).
void runAll(Qvhost& host, Outcome (Qvhost::*run)(const std::string&, const std::string&),
            fs::path (Qvhost::*write)(const std::string&, const std::string&), const std::vector<std::string>& scripts,
            const std::string& options) {
    // The script names are appended straight onto the options, so options that are not empty must
    // end in a space: "--drawing job/plan.qvd " gives "--drawing job/plan.qvd s0.lsp s1.lsp ".
    std::string arguments = options;
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        // The number is the index in scripts, so a name in the host's output leads back to its
        // text. A second call in the same test writes over the files of the first.
        const std::string name = "s" + std::to_string(i) + ".lsp";
        (host.*write)(name, scripts[i]);
        arguments += name + " ";
    }
    (host.*write)("end.lsp", "(princ \"ALL-SCRIPTS-RAN\")");
    // The limit is 120 seconds of processor time for the whole batch, not for each script. A
    // script that loops without end gets the host killed, and the missing end marker then fails
    // the test.
    Outcome r = (host.*run)(arguments + "end.lsp", "ulimit -t 120; ");
    // Only the last 4000 characters are shown, as the end of the output tells where the host
    // stopped. The size test matters: for shorter output the unsigned subtraction would wrap, and
    // substr would throw.
    EXPECT_NE(r.out.find("ALL-SCRIPTS-RAN"), std::string::npos) << r.out.substr(r.out.size() > 4000 ? r.out.size() - 4000 : 0);
    // The undefined behaviour sanitizer can report and carry on, so the end marker alone does not
    // prove a good run and the text is searched too.
    EXPECT_EQ(r.out.find("runtime error"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Sanitizer"), std::string::npos) << r.out;
    // Scripts here are meant to fail, so a nonzero status is accepted and only -1 is ruled out.
    EXPECT_NE(r.status, -1);
}

class RobustScripts : public Qvhost {
protected:
    // The members are named through RobustScripts because a derived class may form pointers to
    // protected members of its base only that way; runAll, a free function, then needs no access
    // of its own.
    void runScripts(const std::vector<std::string>& scripts, const std::string& options = "") {
        runAll(*this, &RobustScripts::run, &RobustScripts::write, scripts, options);
    }
};

TEST_F(RobustScripts, BrokenScriptsAreRefusedClearly) {
    const std::string sample =
        "(defun area (w h / a) (setq a (* w h)) a)\n"
        "(setq l '(1 2.5 \"three\" (4 . 5) nil))\n"
        "(princ (strcat \"area \" (rtos (area 2 3.5) 2 2) \" \\\"q\\\"\\n\"))\n"
        ";| block |; (princ (length l)) ; comment\n";
    std::vector<std::string> scripts;
    // Cuts the sample after 0, 2, 4 and so on bytes, so the reader meets its end inside strings,
    // escapes, lists and comments. The first script is empty, and none is the whole sample.
    for (std::size_t n = 0; n < sample.size(); n += 2) scripts.push_back(sample.substr(0, n));
    const std::string deep(100000, '(');
    // The entry with a NUL byte gives its length, 22, because a string built from the bare literal
    // would stop after the 12 characters before the NUL.
    const std::vector<std::string> odd = {
        "(princ (+ 1 2)",
        "(princ 1))",
        ")",
        "(princ \"open string)",
        "(princ \"ends in a backslash\\",
        "(princ 99999999999999999999999999) (princ 1e999) (princ -1e999) (princ 1e-999)",
        "(princ (* 2147483647 2147483647)) (princ (/ 1 0)) (princ (/ -2147483648 -1)) (princ (rem 5 0))",
        "(princ (itoa -2147483648)) (princ (abs -2147483648)) (princ (- -2147483648))",
        deep + std::string(100000, ')'),
        deep,
        std::string(50000, '\'') + "x",
        "(princ \"\xff\xfe\xc3\") (princ '\xe2\x82) (setq \xc0\xaf 1) (princ (strlen \"\xf0\x9f\"))",
        "(princ (substr \"abc\" 0 -5)) (princ (substr \"abc\" 100 2)) (princ (nth -1 '(1 2))) (princ (nth 99 '(1)))",
        "(princ (chr -1)) (princ (chr 100000)) (princ (ascii \"\")) (princ (atoi \"99999999999\"))",
        "(setq x nil) (repeat 100000 (setq x (list x))) (princ (length x)) (princ x)",
        "(setq y nil) (repeat 200000 (setq y (cons 1 y))) (princ (length y)) (princ (vl-prin1-to-string y))",
        "(defun f (n) (if (> n 0) (+ 1 (f (- n 1))) 0)) (princ (f 1000000))",
        "(apply 'princ) (apply) (mapcar) (eval) (eval '(eval '(eval))) (car 1) (cdr \"x\") (cons)",
        "(setq) (setq a) (defun) (defun g) (lambda) (if) (while) (repeat \"x\") (repeat -5 1) (foreach)",
        "(princ (. 1)) (princ '(1 . )) (princ '( . 1)) (princ '(1 . 2 3)) (princ #) (princ |x|)",
        "(princ (read \"(1 2\")) (princ (read \")\")) (princ (read \"\")) (princ (read 5))",
        "(princ (strcat \"a\" 1)) (princ (rtos \"x\")) (princ (rtos 1.0 99 99)) (princ (rtos 1e308 2 50))",
        "(princ (expt 10 1000)) (princ (sqrt -1)) (princ (log 0)) (princ (fix 1e300)) (princ (fix -1e300))",
        "(princ (atof \"nan\")) (princ (fix (atof \"nan\"))) (princ (distof \"1e999\"))",
        std::string("(princ \"nul \0 inside\")", 22),
        "(princ (getvar nil)) (princ (setvar \"\" 1)) (princ (command \"LINE\" 'bad))",
    };
    scripts.insert(scripts.end(), odd.begin(), odd.end());
    runScripts(scripts);
}

// On Linux a folder can be opened for reading and fails only when read, so a check of the open
// alone would miss it. The script of the second run is valid, which leaves the drawing as the
// cause of the failure.
TEST_F(RobustScripts, AFolderIsNoScriptNorDrawing) {
    fs::create_directories(dir / "folder");
    Outcome script = run("folder", "");
    EXPECT_NE(script.status, 0) << script.out;
    EXPECT_NE(script.out.find("cannot read the script folder"), std::string::npos) << script.out;
    write("s.lsp", "(princ 1)");
    Outcome drawing = run("--drawing folder s.lsp", "");
    EXPECT_NE(drawing.status, 0) << drawing.out;
    EXPECT_NE(drawing.out.find("is a folder"), std::string::npos) << drawing.out;
}

TEST_F(RobustScripts, ModuleFunctionsTakeOddArgumentsWithoutHarm) {
    const LispFunctionTable& table = getMainLispTable();
    const std::string deepList = std::string(3000, '(') + "1" + std::string(3000, ')');
    const std::vector<std::string> arguments = {
        "", "\"x\"", "'((1 2) (\"a\" (3.5 . 4)) nil)", "nil", "2147483647", "-1e308", "'x",
        "\"\" \"\" \"\" \"\"", "'" + deepList, "(list (list (list)))",
    };
    std::vector<std::string> names = {"qv:cmdline", "qv:cmdline-clear", "qv:getvar", "qv:input", "qv:input-count",
                                      "qv:prompts", "qv:setvar", "qv:export-dxf", "qv:save", "qv:save-as", "qv:drag",
                                      "qv:open-selection-sets", "qv:pick-aperture", "qv:plot", "qv:select", "qv:ucs",
                                      "entlast", "entnext", "entget", "entdel", "handent", "ssget", "sslength",
                                      "ssname", "ssadd", "ssdel", "findfile", "alert", "strcase", "read",
                                      "vl-princ-to-string", "qv:grip", "qv:move", "qv:copy", "qv:stretch",
                                      "qv:sql-select"};
    for (int i = 0; i < table.size; ++i) {
        // Rows without a worker are passed over; the others join the names listed by hand, so a
        // function added to the table is covered without a change here.
        if (table.rows[i].worker != nullptr) names.push_back(table.rows[i].name);
    }
    std::vector<std::string> scripts;
    for (const auto& name : names) {
        // Scripts go name by name with ten arguments each, so s57.lsp is names[5] with
        // arguments[7]: qv:prompts with four empty strings. The empty argument makes a call with
        // none, such as (qv:save).
        for (const auto& a : arguments) scripts.push_back("(princ (" + name + (a.empty() ? "" : " ") + a + "))");
    }
    ASSERT_FALSE(scripts.empty());
    runScripts(scripts);  // no project: the module says so
    // In a project's folder, with a drawing of devices: the workers see the arguments.
    fs::create_directories(dir / "job");
    // Asserted because without a project the second batch would only repeat the first.
    ASSERT_EQ(run("create-project job", "").status, 0);
    {
        // The block ends the database's life before qvhost opens the saved file.
        AcDbDatabase drawing(true, true);
        qv::sample::appendPlanEntities(drawing, 8);
        ASSERT_EQ(drawing.saveAs((dir / "job" / "plan.qvd").c_str()), Acad::eOk);
    }
    runScripts(scripts, "--drawing job/plan.qvd ");
}

}  // namespace
