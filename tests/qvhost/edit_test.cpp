// Grip edits, move, copy and stretch of standard entities through qvhost scripts on a small plan
// (plan_fixture.h): what each changes, and what the host refuses.
#include "plan_fixture.h"

namespace {

class Edit : public PlanScripts {
  protected:
    void SetUp() override {
        PlanScripts::SetUp();
        write("edit_helpers.lsp",
              "(defun groups (e code / out)\n"  // every value of a group, in order
              "  (foreach g (entget e) (if (= code (car g)) (setq out (cons (cdr g) out))))\n"
              "  (reverse out))\n"
              "(defun pt (e code) (cdr (assoc code (entget e))))\n"
              "(setq ln (first-of \"LINE\") pl (first-of \"LWPOLYLINE\") tx (first-of \"TEXT\")\n"
              "      ins (first-of \"INSERT\") att (first-of \"ATTRIB\") held (entlast))\n");
    }
    Outcome edit(const std::string& text) {
        write("job.lsp", text);
        return run("--drawing plan.qvd helpers.lsp edit_helpers.lsp job.lsp");
    }
};

// Each grip moves what the entity's own grip operation says.
TEST_F(Edit, GripsMoveWhatTheirEntityMoves) {
    const struct {
        const char* name;
        const char* call;
        const char* shown;  // a form shown after the call
        const char* printed;
    } cases[] = {
        {"line start", "(qv:grip ln 0 1 1)", "(list (pt ln 10) (pt ln 11))",
         "((1.0 1.0 0.0) (8.0 3.0 0.0))"},
        {"line middle", "(qv:grip ln 1 1 0)", "(list (pt ln 10) (pt ln 11))",
         "((1.0 0.0 0.0) (9.0 3.0 0.0))"},
        {"line end", "(qv:grip ln 2 0 -3)", "(list (pt ln 10) (pt ln 11))",
         "((0.0 0.0 0.0) (8.0 0.0 0.0))"},
        {"polyline vertex", "(qv:grip pl 2 1 1)", "(groups pl 10)",
         "((10.0 0.0 0.0) (14.0 0.0 0.0) (15.0 5.0 0.0) (10.0 4.0 0.0))"},
        {"block insertion", "(qv:grip ins 0 5 5)", "(list (pt ins 10) (pt att 10))",
         "((35.0 5.0 0.0) (35.6 4.7 0.0))"},
        {"locked layer", "(qv:grip held 0 1 1)", "(pt held 10)", "(0.0 50.0 0.0)"},
    };
    for (const auto& c : cases) {
        Outcome r = edit(std::string("(show \"result\" ") + c.call + ")\n(show \"after\" " +
                         c.shown + ")\n");
        EXPECT_EQ(r.status, 0) << c.name << "\n" << r.out;
        EXPECT_TRUE(has(r, std::string("\nafter=") + c.printed + "\n")) << c.name << "\n" << r.out;
        bool refused = std::string(c.name) == "locked layer";
        EXPECT_TRUE(has(r, refused ? "result=nil" : "result=T")) << c.name << "\n" << r.out;
        EXPECT_EQ(has(r, "1 was on a locked layer."), refused) << c.name << "\n" << r.out;
    }
}

// Move: every entity of the set moves, attributes with their block; the locked one stays and
// is counted; an offset is in the current UCS.
TEST_F(Edit, MoveMovesTheSetButNotWhatIsLocked) {
    Outcome r = edit(
        "(show \"moved\" (qv:move (ssget \"X\") 10 0))\n"
        "(show \"line\" (list (pt ln 10) (pt ln 11)))\n"
        "(show \"text\" (pt tx 10))\n"
        "(show \"attribute\" (pt att 10))\n"
        "(show \"held\" (pt held 10))\n"
        "(qv:ucs '(0 0 0) '(0 1 0) '(-1 0 0))\n"  // the UCS x axis is the world's y axis
        "(show \"one\" (qv:move tx 2 0))\n"
        "(show \"text in ucs\" (pt tx 10))\n"
        "(show \"attribute alone\" (qv:move att 1 1))\n");
    EXPECT_EQ(r.status, 0) << r.out;
    expectAll(r, {
                     "moved=5",
                     "line=((10.0 0.0 0.0) (18.0 3.0 0.0))",
                     "text=(30.0 0.0 0.0)",
                     "attribute=(40.6 -0.3 0.0)",
                     "held=(0.0 50.0 0.0)",
                     "1 was on a locked layer.",
                     "one=1",
                     "text in ucs=(30.0 2.0 0.0)",
                     "attribute alone=0",
                 });
}

// Copy: new entities with their own handles and attributes, moved by the offset; the originals
// stay; what is on a locked layer is not copied.
TEST_F(Edit, CopyMakesMovedCopiesAndLeavesTheOriginals) {
    Outcome r = edit(
        "(setq copies (qv:copy (ssget \"X\" '((0 . \"INSERT,LINE\"))) 0 100))\n"
        "(show \"copies\" (types copies))\n"
        "(setq c (ssname copies 0))\n"
        "(show \"new handle\" (/= (pt c 5) (pt ins 5)))\n"
        "(show \"copy\" (list (pt c 2) (pt c 10)))\n"
        "(show \"copy attribute\" (list (pt (entnext c) 1) (pt (entnext c) 10)))\n"
        "(show \"original\" (pt ins 10))\n"
        "(show \"all\" (sslength (ssget \"X\")))\n"
        "(show \"one entity\" (types (qv:copy ln 1 1)))\n"
        "(show \"nothing\" (qv:copy held 1 1))\n");
    EXPECT_EQ(r.status, 0) << r.out;
    expectAll(r, {
                     "copies= INSERT LINE",
                     "new handle=T",
                     "copy=(DEVICE (30.0 100.0 0.0))",
                     "copy attribute=(4 (30.6 99.7 0.0))",
                     "original=(30.0 0.0 0.0)",
                     "all=8",
                     "one entity= LINE",
                     "nothing=nil",
                     "1 was on a locked layer.",
                 });
}

// Stretch: what lies wholly in the crossing window moves; of what crosses it, only the stretch
// points inside move (a line's ends, a polyline's vertices, a block's insertion point).
TEST_F(Edit, StretchMovesTheStretchPointsInsideTheWindow) {
    const struct {
        const char* window;  // x1 y1 x2 y2
        int changed;
        const char* shown;
        const char* printed;
    } cases[] = {
        {"-1 -1 1 1", 1, "(list (pt ln 10) (pt ln 11))", "((0.0 5.0 0.0) (8.0 3.0 0.0))"},
        {"-1 -1 9 4", 1, "(list (pt ln 10) (pt ln 11))", "((0.0 5.0 0.0) (8.0 8.0 0.0))"},
        {"13 -1 15 5", 1, "(groups pl 10)",
         "((10.0 0.0 0.0) (14.0 5.0 0.0) (14.0 9.0 0.0) (10.0 4.0 0.0))"},
        {"9 -1 15 5", 1, "(groups pl 10)",
         "((10.0 5.0 0.0) (14.0 10.0 0.0) (14.0 9.0 0.0) (10.0 9.0 0.0))"},
        {"29 -1 30.2 1", 1, "(list (pt ins 10) (pt att 10))", "((30.0 5.0 0.0) (30.6 4.7 0.0))"},
        {"-1 49 1 51", 0, "(pt held 10)", "(0.0 50.0 0.0)"},
        {"100 100 200 200", 0, "(pt ln 10)", "(0.0 5.0 0.0)"},
    };
    std::string text;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        std::string n = std::to_string(i);
        text += "(show \"changed " + n + "\" (qv:stretch " + cases[i].window +
                " 0 5))\n(show \"case " + n + "\" " + cases[i].shown + ")\n";
    }
    Outcome r = edit(text);
    EXPECT_EQ(r.status, 0) << r.out;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        std::string n = std::to_string(i);
        EXPECT_TRUE(has(r, "\nchanged " + n + "=" + std::to_string(cases[i].changed) + "\n"))
            << cases[i].window << "\n"
            << r.out;
        EXPECT_TRUE(has(r, "\ncase " + n + "=" + cases[i].printed + "\n"))
            << cases[i].window << "\n"
            << r.out;
    }
    EXPECT_TRUE(has(r, "1 was on a locked layer.")) << r.out;
}

TEST_F(Edit, BadArgumentsStopTheScriptWithAMessage) {
    const struct {
        const char* form;
        const char* message;
    } cases[] = {
        {"(qv:grip ln 3 0 0)", "bad argument value: grip 3 of an entity with 3 grips"},
        {"(qv:grip ln -1 0 0)", "bad argument value: grip -1"},
        {"(qv:grip att 0 0 0)", "an attribute or vertex has no grips of its own"},
        {"(qv:grip \"ln\" 0 0 0)", "bad argument type: lentityp"},
        {"(qv:grip ln 0.5 0 0)", "bad argument type: fixnump"},
        {"(qv:move 'x 1 1)", "bad argument type: lselsetp"},
        {"(qv:move ln \"1\" 1)", "bad argument type: numberp"},
        {"(qv:copy ln 1)", "too few arguments"},
        {"(qv:stretch 0 0 1 1 0)", "too few arguments"},
    };
    for (const auto& c : cases) {
        Outcome r = edit(c.form);
        EXPECT_EQ(r.status, 1) << c.form << "\n" << r.out;
        EXPECT_TRUE(has(r, c.message)) << c.form << "\n" << r.out;
    }
}

}  // namespace
