// The host's entity and selection-set functions, the support path and message boxes, through
// qvhost scripts on a small plan (plan_fixture.h).
#include "plan_fixture.h"

namespace {

class EntityFunctions : public PlanScripts {};

// The walk gives every entity once, in creation order, with the attributes after their block
// reference; entlast is the last main entity; a handle leads back to its entity.
TEST_F(EntityFunctions, TheWalkVisitsEveryEntityInOrderAndHandlesLeadBack) {
    Outcome r = script(
        "(setq e (entnext) walk \"\")\n"
        "(while e (setq walk (strcat walk \" \" (cdr (assoc 0 (entget e)))) e (entnext e)))\n"
        "(show \"walk\" walk)\n"
        "(show \"last\" (cdr (assoc 0 (entget (entlast)))))\n"
        "(show \"after last\" (entnext (entlast)))\n"
        "(setq ins (first-of \"INSERT\"))\n"
        "(show \"handent\" (equal ins (handent (cdr (assoc 5 (entget ins))))))\n"
        "(show \"lower handle\" (equal ins (handent (strcase (cdr (assoc 5 (entget ins))) T))))\n"
        "(show \"no handle\" (list (handent \"FFFFFF\") (handent \"-1\") (handent \"\")))\n"
        "(show \"attribute owner\" (equal ins (cdr (assoc 330 (entget (entnext ins))))))\n");
    EXPECT_EQ(r.status, 0) << r.out;
    expectAll(r, {
                     "walk= LINE LWPOLYLINE TEXT INSERT ATTRIB ATTRIB CIRCLE LINE",
                     "last=LINE",
                     "after last=nil",
                     "handent=T",
                     "lower handle=T",
                     "no handle=(nil nil nil)",
                     "attribute owner=T",
                 });
}

// entget: the groups of each standard entity as the host lists them.
TEST_F(EntityFunctions, EntgetListsTheGroupsOfEachKind) {
    const struct {
        const char* type;
        int code;
        const char* printed;
    } cases[] = {
        {"LINE", 8, "E-POWER"},
        {"LINE", 10, "(0.0 0.0 0.0)"},
        {"LINE", 11, "(8.0 3.0 0.0)"},
        {"LINE", 62, "nil"},  // by layer: no group 62
        {"LWPOLYLINE", 90, "4"},
        {"LWPOLYLINE", 70, "1"},
        {"LWPOLYLINE", 10, "(10.0 0.0 0.0)"},
        {"TEXT", 1, "R-2"},
        {"TEXT", 40, "0.25"},
        {"TEXT", 10, "(20.0 0.0 0.0)"},
        {"TEXT", 7, "Standard"},
        {"INSERT", 2, "DEVICE"},
        {"INSERT", 10, "(30.0 0.0 0.0)"},
        {"INSERT", 66, "1"},
        {"INSERT", 41, "1.0"},
        {"INSERT", 50, "0.0"},
        {"ATTRIB", 2, "CKT"},
        {"ATTRIB", 1, "4"},
        {"CIRCLE", 62, "1"},
        {"CIRCLE", 40, "2.0"},
        {"CIRCLE", 8, "0"},
        {"CIRCLE", -1, "<Entity name:"},
        {"CIRCLE", 67, "nil"},  // model space
    };
    std::string text;
    for (const auto& c : cases) {
        std::string label = std::string(c.type) + " " + std::to_string(c.code);
        text += "(show \"" + label + "\" (cdr (assoc " + std::to_string(c.code) +
                " (entget (first-of \"" + c.type + "\")))))\n";
    }
    Outcome r = script(text);
    EXPECT_EQ(r.status, 0) << r.out;
    for (const auto& c : cases) {
        std::string expected =
            std::string("\n") + c.type + " " + std::to_string(c.code) + "=" + c.printed;
        EXPECT_TRUE(has(r, expected)) << expected << "\n" << r.out;
    }
}

// entdel erases, and erases back; an erased entity has no data and is not selected; an entity on
// a locked layer and an attribute are refused and stay.
TEST_F(EntityFunctions, EntdelTogglesAndTheHostsRefusalsStand) {
    Outcome r = script(
        "(setq c (first-of \"CIRCLE\"))\n"
        "(show \"erase\" (equal c (entdel c)))\n"
        "(show \"data\" (entget c))\n"
        "(show \"selected\" (types (ssget \"X\" '((0 . \"CIRCLE\")))))\n"
        "(show \"walk skips\" (first-of \"CIRCLE\"))\n"
        "(show \"unerase\" (equal c (entdel c)))\n"
        "(show \"back\" (cdr (assoc 40 (entget c))))\n"
        "(setq held (entlast))\n"
        "(show \"locked\" (entdel held))\n"
        "(show \"still\" (cdr (assoc 8 (entget held))))\n"
        "(show \"attribute\" (entdel (first-of \"ATTRIB\")))\n"
        "(show \"text\" (cdr (assoc 0 (entget (first-of \"ATTRIB\")))))\n"
        "(qv:save-as \"after\")\n");
    EXPECT_EQ(r.status, 0) << r.out;
    expectAll(r, {
                     "erase=T",
                     "data=nil",
                     "selected=nil",
                     "walk skips=nil",
                     "unerase=T",
                     "back=2.0",
                     "locked=nil",
                     "still=FIXED",
                     "attribute=nil",
                     "text=ATTRIB",
                 });
}

// ssget: every mode with filters on the type and the layer.
TEST_F(EntityFunctions, SsgetSelectsByModeAndFilter) {
    const struct {
        const char* call;
        const char* types;
    } cases[] = {
        {"(ssget \"X\")", " LINE CIRCLE INSERT TEXT LWPOLYLINE LINE"},
        {"(ssget \"X\" '((0 . \"LINE\")))", " LINE LINE"},
        {"(ssget \"_X\" '((0 . \"line,circle\")))", " LINE CIRCLE LINE"},
        {"(ssget \"X\" '((8 . \"E-*\")))", " INSERT TEXT LWPOLYLINE LINE"},
        {"(ssget \"X\" '((0 . \"LINE\") (8 . \"e-power\")))", " LINE"},
        {"(ssget \"X\" '((8 . \"NONE\")))", "nil"},
        {"(ssget \"C\" '(9 -1) '(11 1))", " LWPOLYLINE"},
        {"(ssget \"C\" '(-1 -1) '(12 5))", " LWPOLYLINE LINE"},
        {"(ssget \"W\" '(-1 -1) '(12 5))", " LINE"},
        {"(ssget \"W\" '(-1 -1) '(60 60) '((8 . \"0,FIXED\")))", " LINE CIRCLE"},
        {"(ssget \"F\" '((-1 0.2) (100 0.2)))", " INSERT TEXT LWPOLYLINE LINE"},
        {"(ssget \"F\" '((-1 0.2) (100 0.2)) '((0 . \"INSERT\")))", " INSERT"},
        {"(progn (qv:input 'entity 50 48) (qv:input 'entity 0 0) (qv:input 'enter) (ssget))",
         " CIRCLE LINE"},
        {"(progn (qv:select \"W\" -1 -1 60 60) (qv:input 'enter) (ssget '((0 . \"CIRCLE\"))))",
         " CIRCLE"},
        {"(progn (qv:input 'cancel) (ssget))", "nil"},
        {"(ssget \"X\" '((62 . 1)))", "nil"},  // a group the host's selection does not take
    };
    std::string text;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        text += "(show \"case " + std::to_string(i) + "\" (types " + cases[i].call + "))\n";
    Outcome r = script(text);
    EXPECT_EQ(r.status, 0) << r.out;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        std::string expected = "\ncase " + std::to_string(i) + "=" + cases[i].types + "\n";
        EXPECT_TRUE(has(r, expected)) << cases[i].call << " should give" << cases[i].types << "\n"
                                      << r.out;
    }
    EXPECT_TRUE(has(r, "the selection filter group 62 is not supported")) << r.out;
}

// Sets made in scripts grow and shrink with ssadd and ssdel, and are freed when no value holds
// them any longer.
TEST_F(EntityFunctions, SetsGrowShrinkAndAreFreedWithTheirLastValue) {
    Outcome r = script(
        "(setq s (ssadd))\n"
        "(show \"empty\" (sslength s))\n"
        "(setq c (first-of \"CIRCLE\") l (first-of \"LINE\"))\n"
        "(show \"same set\" (eq s (ssadd c s)))\n"
        "(ssadd c s) (ssadd l s)\n"
        "(show \"two\" (types s))\n"
        "(show \"out of range\" (list (ssname s 2) (ssname s -1)))\n"
        "(show \"del\" (eq s (ssdel c s)))\n"
        "(show \"del again\" (ssdel c s))\n"
        "(show \"left\" (types s))\n"
        "(show \"new with one\" (types (ssadd c)))\n"
        "(setq x (ssget \"X\"))\n"
        "(show \"held\" (qv:open-selection-sets))\n"
        "(setq s nil x nil)\n"
        "(show \"freed\" (qv:open-selection-sets))\n"
        "(show \"type\" (type (ssget \"X\")))\n");
    EXPECT_EQ(r.status, 0) << r.out;
    expectAll(r, {
                     "empty=0",
                     "same set=T",
                     "two= CIRCLE LINE",
                     "out of range=(nil nil)",
                     "del=T",
                     "del again=nil",
                     "left= LINE",
                     "new with one= CIRCLE",
                     "held=2",
                     "freed=0",
                     "type=PICKSET",
                 });
}

TEST_F(EntityFunctions, BadArgumentsStopTheScriptWithAMessage) {
    const struct {
        const char* form;
        const char* message;
    } cases[] = {
        {"(entget nil)", "bad argument type: lentityp: nil"},
        {"(entdel \"x\")", "bad argument type: lentityp: \"x\""},
        {"(entnext 5)", "bad argument type: lentityp: 5"},
        {"(sslength (entlast))", "bad argument type: lselsetp"},
        {"(ssname nil 0)", "bad argument type: lselsetp: nil"},
        {"(ssget \"C\" '(0 0))", "bad argument type: pointp: nil"},
        {"(ssget \"W\" '(0 0) '(1 \"a\"))", "bad argument type: pointp"},
        {"(ssget \"X\" '(0 . \"LINE\"))", "bad argument type: filter list"},
        {"(ssget \"X\" '((0 . 5)))", "bad argument type: filter list"},
        {"(ssget \"F\" '((0 0)))", "bad argument type: point list"},
        {"(handent 12)", "bad argument type: stringp: 12"},
    };
    for (const auto& c : cases) {
        Outcome r = script(c.form);
        EXPECT_EQ(r.status, 1) << c.form << "\n" << r.out;
        EXPECT_TRUE(has(r, c.message)) << c.form << "\n" << r.out;
    }
}

// Block files are looked for in the drawing's folder, then the folders of QV_SUPPORT_PATH, then
// each --support folder, in that order; a drawing asked for as NAME.dwg is found as NAME.qvd
// or NAME.dxf.
TEST_F(EntityFunctions, TheSupportPathIsTheDrawingsFolderThenTheVariableThenTheOptions) {
    for (const char* folder : {"env1", "env2", "opt1", "opt2"})
        fs::create_directories(dir / folder);
    write("HERE.dxf", "");
    write("env2/HERE.dxf", "");
    write("env2/ENV.dxf", "");
    write("opt1/ENV.qvd", "");
    write("opt1/OPT.dxf", "");
    write("opt2/OPT.dxf", "");
    write("opt2/LAST.dxf", "");
    const struct {
        const char* name;
        const char* found;  // relative to the test folder; "" for nil
    } cases[] = {
        {"HERE.dwg", "HERE.dxf"},      {"ENV.dwg", "env2/ENV.dxf"}, {"OPT.dwg", "opt1/OPT.dxf"},
        {"LAST.dxf", "opt2/LAST.dxf"}, {"MISSING.dwg", ""},
    };
    std::string text;
    for (const auto& c : cases)
        text += "(show \"" + std::string(c.name) + "\" (findfile \"" + c.name + "\"))\n";
    write("job.lsp", text);
    Outcome r = run("--drawing plan.qvd --support opt1 --support '" + (dir / "opt2").string() +
                        "' helpers.lsp job.lsp",
                    "QV_SUPPORT_PATH='" + (dir / "env1").string() + "::env2' ");
    EXPECT_EQ(r.status, 0) << r.out;
    for (const auto& c : cases) {
        std::string expected =
            "\n" + std::string(c.name) + "=" +
            (*c.found ? (dir / c.found).lexically_normal().string() : std::string("nil")) + "\n";
        EXPECT_TRUE(has(r, expected)) << expected << r.out;
    }
    EXPECT_EQ(run("--drawing plan.qvd --support").status, 2);
}

}  // namespace

namespace {

// Message boxes (the module's, and the host's alert box) have no window: qvhost prints them with
// their caption, and the unattended answer closes them.
TEST_F(EntityFunctions, MessageBoxesArePrintedWithTheirCaption) {
    Outcome r = script("(show \"alert\" (alert \"Block X could not be found.\"))");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has(r, "] Block X could not be found.\nalert=nil")) << r.out;
}

}  // namespace
