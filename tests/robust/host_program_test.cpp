// qvhost against hostile paths and values: symbolic-link loops, plots aimed at the drawing,
// numbers that are not finite, values nested too deep to print, and two creators of one project.
#include <sys/wait.h>

#include <thread>
#include <vector>

#include "qvhost/fixture.h"

namespace {

class HostProgram : public Qvhost {};

// A loop of links as the drawing, inside the drawing's path or as a script is an error with
// the system's reason, never an abort.
TEST_F(HostProgram, LinkLoopsAreReportedNotFatal) {
    fs::create_symlink("loop.qvd", dir / "loop.qvd");
    fs::create_symlink("ring", dir / "ring");
    fs::create_symlink("loop.lsp", dir / "loop.lsp");
    write("s.lsp", "(princ \"ran\")");
    struct Case {
        const char* name;
        const char* arguments;
    };
    for (const Case& c : {Case{"Drawing", "--drawing loop.qvd s.lsp"},
                          Case{"InThePath", "--drawing ring/plan.qvd s.lsp"},
                          Case{"Script", "loop.lsp"}, Case{"Plot", "plot loop.qvd out.svg"}}) {
        Outcome r = run(c.arguments);
        EXPECT_EQ(r.status, 1) << c.name << ": " << r.out;
        EXPECT_NE(r.out.find("Too many levels of symbolic links"), std::string::npos)
            << c.name << ": " << r.out;
        EXPECT_EQ(r.out.find("ran"), std::string::npos) << c.name;
    }
}

// A plot never writes over the drawing: an extension other than .svg is refused, none gets .svg.
TEST_F(HostProgram, PlotsNeverReplaceTheDrawing) {
    write("make.lsp", "(qv:save-as \"plan.qvd\")");
    ASSERT_EQ(run("--drawing plan.qvd make.lsp").status, 0);
    const auto size = fs::file_size(dir / "plan.qvd");
    write("plot.lsp", "(qv:plot \"plan.qvd\")");
    Outcome script = run("--drawing plan.qvd plot.lsp");
    EXPECT_NE(script.out.find(".svg"), std::string::npos) << script.out;
    Outcome verb = run("plot plan.qvd plan.qvd");
    EXPECT_EQ(verb.status, 1) << verb.out;
    EXPECT_EQ(fs::file_size(dir / "plan.qvd"), size);
    EXPECT_EQ(run("plot plan.qvd picture").status, 0);
    EXPECT_TRUE(fs::exists(dir / "picture.svg"));
}

// Numbers that are not finite are refused with a message wherever a script hands the host a
// coordinate, distance or scale.
TEST_F(HostProgram, NonFiniteNumbersFromScriptsAreRefused) {
    const char* forms[] = {
        "(qv:pick-aperture 1e999)",
        "(qv:ucs '(0 0 0) '(1e999 0 0) '(0 1 0))",
        "(qv:ucs '(0 0 -1e999) '(1 0 0) '(0 1 0))",
        "(qv:setvar \"DIMSCALE\" \"1e999\")",
        "(qv:setvar \"dimscale\" \"nan\")",
        "(qv:input 'point 1e999 0)",
        "(qv:drag 0 -1e999)",
    };
    for (const char* form : forms) {
        write("n.lsp", std::string(form) + "\n(princ \"accepted\")");
        Outcome r = run("n.lsp");
        EXPECT_EQ(r.status, 1) << form << ": " << r.out;
        EXPECT_NE(r.out.find("finite"), std::string::npos) << form << ": " << r.out;
        EXPECT_EQ(r.out.find("accepted"), std::string::npos) << form;
    }
    write("ok.lsp", "(qv:setvar \"DIMSCALE\" \"48\") (princ (qv:getvar \"DIMSCALE\"))");
    EXPECT_EQ(run("ok.lsp").status, 0);
}

// An error message quoting a value nested far deeper than a printer goes shortens it.
TEST_F(HostProgram, DeeplyNestedQuotesPrintShortened) {
    // The failing form holds the nested quotes, and its error names the form.
    write("deep.lsp",
          "(setq q 1) (repeat 300000 (setq q (list 'quote q)))\n"
          "(princ \"built\")\n"
          "(apply (list 'lambda '() (list '+ 1 q)) nil)");
    Outcome r = run("deep.lsp");
    EXPECT_NE(r.out.find("built"), std::string::npos) << r.out.substr(0, 2000);
    EXPECT_NE(r.out.find("; error:"), std::string::npos) << r.out.substr(0, 2000);
    EXPECT_LT(r.out.size(), 100000u);
    EXPECT_EQ(r.status, 1);
}

// Two creators of one project at once: one wins, the other says the project exists, and
// neither leaves an empty or temporary file behind.
TEST_F(HostProgram, TwoCreatorsOfOneProjectLeaveOneDatabase) {
    for (int round = 0; round < 4; ++round) {
        const fs::path folder = dir / ("p" + std::to_string(round));
        fs::create_directories(folder);
        int statuses[2] = {-1, -1};
        std::vector<std::thread> creators;
        for (int k = 0; k < 2; ++k)
            creators.emplace_back([&, k] {
                const std::string command = "'" QV_BIN_DIR "/qvhost' create-project '" +
                                            folder.string() + "' >/dev/null 2>&1";
                const int raw = std::system(command.c_str());
                statuses[k] = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            });
        for (auto& t : creators) t.join();
        EXPECT_EQ(statuses[0] + statuses[1], 1)
            << "round " << round << ": " << statuses[0] << " " << statuses[1];
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"qv_elecProject.qv"}) << "round " << round;
        EXPECT_GT(fs::file_size(folder / "qv_elecProject.qv"), 0u);
    }
}

}  // namespace
