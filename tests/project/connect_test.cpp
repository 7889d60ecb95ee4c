// Finding, opening, repairing, sharing and dropping the project database of a drawing folder.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <vector>

#include "database/tables/tblGlobal.h"
#include "database/tables/tblLayerKey.h"
#include "database/tables/tblPanel.h"
#include "project_fixture.h"

namespace {

class Connect : public ProjectTest {};

// Follows one project from its first drawing to its last. The pointers taken on the way are
// compared by identity, because an equal file name alone would not show that the database was kept
// rather than reopened.
TEST_F(Connect, DrawingsOfOneFolderShareOneProjectAndDatabase) {
    std::string file = createDatabase("qv_elecTower.qv");
    createApplication();
    AcApDocument* a = open("a.qvd");
    AcApDocument* b = open("b.qvd");
    open("other/c.qvd");  // another folder, without a database
    CApplicationElec* app = getApplication();
    // Three drawings in two folders give two projects, and the folder without a database still
    // gets one.
    ASSERT_EQ(app->Projects().size(), 2u);

    // The last drawing opened is the one in the other folder, so the first must be made active
    // before current() speaks of the shared project.
    acDocManager->activateDocument(a);
    CProject* project = current()->GetProject();
    EXPECT_EQ(project->GetFolderKey(), folder_.string().c_str());
    EXPECT_EQ(project->GetDrawingCount(), 2);
    ASSERT_NE(project->GetDatabase(), nullptr) << "opened when the project was made";
    EXPECT_EQ(project->GetDatabase()->GetName(), file.c_str());
    EXPECT_NE(project->GetTblLayerKey(), nullptr) << "caches made with the open";
    EXPECT_NE(app->GetTblPanel(), nullptr) << "table objects made when the document was created";

    EXPECT_TRUE(current()->Connect(true));
    // An empty command line shows that connecting an already open project reports nothing.
    EXPECT_EQ(qv::cmdline::text(), "");
    EXPECT_NE(app->GetTblGlobal(), nullptr);
    CProjectDatabase* database = app->GetProjectDatabase();

    acDocManager->activateDocument(b);
    EXPECT_EQ(app->GetProjectDatabase(), database) << "one database for the folder";
    EXPECT_TRUE(current()->Connect(true));
    EXPECT_EQ(app->GetProjectDatabase(), database) << "a connected project is not reopened";

    // The second drawing still holds the project here, so the pointer stays usable. After the next
    // destroy the project is gone and must not be touched.
    acDocManager->destroyDocument(a);
    EXPECT_EQ(project->GetDrawingCount(), 1);
    EXPECT_EQ(app->GetProjectDatabase(), database);
    acDocManager->destroyDocument(b);
    EXPECT_EQ(app->Projects().size(), 1u) << "the last drawing took its project along";

    // The file is free again: a new project of the folder opens it afresh.
    open("d.qvd");
    ASSERT_NE(app->GetProjectDatabase(), nullptr);
    // Being able to update shows that the earlier connection no longer holds the file in a way
    // that prevents writing.
    EXPECT_TRUE(app->GetProjectDatabase()->CanUpdate());
}

struct CandidateCase {
    const char* name;
    std::vector<const char*> files;
    const char* opened;  // "" when none is found
};
// Makes the test framework print the case by name instead of dumping the bytes of the struct.
void PrintTo(const CandidateCase& c, std::ostream* os) { *os << c.name; }

class Candidates : public ProjectTest, public ::testing::WithParamInterface<CandidateCase> {};

// Each extension is judged by itself: .qv is tried first and opens when there is exactly one
// candidate, otherwise .mdb gets the same chance. With several of both, none is picked.
TEST_P(Candidates, OnlyASingleCandidateOfAnExtensionOpens) {
    const CandidateCase& c = GetParam();
    for (const char* f : c.files) createDatabase(f);
    createApplication();
    open("plan.qvd");
    bool connected = current()->Connect(true);
    // An empty name has the terminator as its first character, so this is false for the cases that
    // expect no database.
    if (*c.opened) {
        EXPECT_TRUE(connected);
        EXPECT_EQ(qv::cmdline::text(), "");
        EXPECT_EQ(getApplication()->GetProjectDatabase()->GetName(), path(c.opened).c_str());
    } else {
        EXPECT_FALSE(connected);
        // Stays empty when the folder has no candidate at all. When there are several, the message
        // lists the .qv files and then the .mdb files, joined by commas, in the order of the
        // case's list.
        std::string several;
        if (std::string(c.name) == "TwoOfEach") {  // several candidates, each named
            several = "\nThe folder " + folder_.string() + " holds more than one electrical database: ";
            for (std::size_t i = 0; i < c.files.size(); ++i) several += (i ? ", " : "") + std::string(c.files[i]);
            several += ".";
        }
        // The text is compared as a whole, so a message that is missing, repeated or out of order
        // fails the case.
        EXPECT_EQ(qv::cmdline::text(), "\nError finding the electrical database." + several +
                                           "\nCannot connect to the electrical database (Connection Error Code 1).");
        EXPECT_EQ(getApplication()->GetProjectDatabase(), nullptr);
        EXPECT_EQ(getApplication()->GetTblLayer(), nullptr);
    }
}

// TwoQvFallBackToTheMdb has two .qv files, which rule each other out, and one .mdb that opens. In
// the last case one name lacks the product's prefix and the other ends in a different extension,
// so neither counts.
INSTANTIATE_TEST_SUITE_P(
    Cases, Candidates,
    ::testing::Values(
        CandidateCase{"NoDatabase", {}, ""},
        CandidateCase{"QvBeforeMdb", {"qv_elecA.qv", "qv_elecB.mdb"}, "qv_elecA.qv"},
        CandidateCase{"TwoQvFallBackToTheMdb", {"qv_elecA.qv", "qv_elecB.qv", "qv_elecC.mdb"},
                      "qv_elecC.mdb"},
        CandidateCase{"TwoOfEach", {"qv_elecA.qv", "qv_elecB.qv", "qv_elecC.mdb", "qv_elecD.mdb"}, ""},
        CandidateCase{"LetterCaseOfNameAndExtensionIgnored", {"QV_Elec_Annex.QV"}, "QV_Elec_Annex.QV"},
        CandidateCase{"OtherProductsFilesAreNoCandidates", {"qv_hvac.qv", "qv_elec.qv.bak"}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The journal's name starts with the full name of the database, so a search by prefix alone would
// find two files and refuse both.
TEST_F(Connect, JournalBesideTheDatabaseIsNoSecondCandidate) {
    std::string file = createDatabase("qv_elec.qv");
    std::ofstream(file + "-journal") << "";
    createApplication();
    open("plan.qvd");
    EXPECT_TRUE(current()->Connect(true));
    EXPECT_EQ(qv::cmdline::text(), "");
}

// The drawing name has no folder part, which leaves the folder key empty. The database in the test
// folder must not be picked up, and the message about finding a database is not printed, only the
// one about connecting.
TEST_F(Connect, DrawingNeverSavedHasNoProjectDatabase) {
    createDatabase("qv_elec.qv");
    createApplication();
    openDocument("Drawing1.qvd");
    EXPECT_EQ(current()->GetProject()->GetFolderKey(), "");
    EXPECT_FALSE(current()->Connect(true));
    EXPECT_EQ(qv::cmdline::text(),
              "\nCannot connect to the electrical database (Connection Error Code 1).");
}

// The folder key is the path as the file system names it, in one normal form: "proj " and
// "proj" are two folders, "proj/./x/.." is "proj".
TEST_F(Connect, FolderKeyHasOneForm) {
    createApplication();
    CApplicationElec* app = getApplication();
    openDocument("/srv/p1 /a.qvd");
    openDocument("/srv/p1/./x/../b.qvd");
    openDocument("/srv/p1//c.qvd");
    ASSERT_EQ(app->Projects().size(), 2u);
    // The positions are read before the first detach, since removing a project changes the
    // collection they point into.
    CApplication::ProjectPosition blank, plain;
    ASSERT_TRUE(app->FindProject("/srv/p1 ", blank));
    ASSERT_TRUE(app->FindProject("/srv/p1", plain));
    EXPECT_EQ((*blank)->GetDrawingCount(), 1);
    EXPECT_EQ((*plain)->GetDrawingCount(), 2);
    // Detaching takes the path as it was given on opening and must bring it to the same normal
    // form, or the drawing would not be found. The project goes with its last drawing.
    app->DetachDrawing("/srv/p1 /a.qvd");
    EXPECT_EQ(app->Projects().size(), 1u);
    app->DetachDrawing("/srv/p1/./x/../b.qvd");
    app->DetachDrawing("/srv/p1//c.qvd");
    EXPECT_TRUE(app->Projects().empty());
}

TEST_F(Connect, SecondOpenOfAConnectedProjectChangesNothing) {
    createDatabase("qv_elec.qv");
    std::string other = createDatabase("elsewhere/qv_elec.qv");
    createApplication();
    open("plan.qvd");
    CProject* project = current()->GetProject();
    CProjectDatabase* database = project->GetDatabase();
    // The call is refused and leaves the database and the folder key as they were, although the
    // other folder holds a valid file.
    EXPECT_FALSE(project->OpenDatabase(path("elsewhere"), kElecProductKey, true));
    EXPECT_EQ(project->GetDatabase(), database);
    EXPECT_EQ(project->GetFolderKey(), folder_.string().c_str());
    // Both files have the same base name, so the full paths are what tells them apart.
    EXPECT_NE(database->GetName(), other.c_str());
}

// A connection lost under the project (the database object no longer connected) is replaced on
// the next connect; the caches and table objects follow the new object instead of keeping the
// closed one.
TEST_F(Connect, LostConnectionIsReplacedWithFreshCachesAndTables) {
    std::string file = createDatabase("qv_elec.qv");
    // These rows are written before the project opens and read back after the reconnect, which
    // shows that the new cache and table objects reach the file.
    exec(file, {"INSERT INTO tblLayerKey (ixLayerSystem, ixLayer, sKey) VALUES (NULL, 7, 'K')",
                "INSERT INTO tblGlobal (sKey, bNumeric, sText) VALUES ('Units', 0, 'Feet')"});
    createApplication();
    open("plan.qvd");
    ASSERT_TRUE(current()->Connect(true));
    CApplicationElec* app = getApplication();
    // Closes the database behind the project's back: the project still holds the object, but it is
    // no longer connected.
    app->GetProjectDatabase()->Close();

    ASSERT_TRUE(current()->Connect(true));
    EXPECT_EQ(qv::cmdline::text(), "");
    ASSERT_TRUE(app->GetProjectDatabase()->IsConnected());
    ASSERT_NE(app->GetTblLayerKey(), nullptr);
    // The row was stored with a NULL layer system and is found with 0, so the lookup treats the
    // two alike.
    EXPECT_TRUE(app->GetTblLayerKey()->FindByIsxLayerSystemKey(0, "K"));
    EXPECT_EQ(app->GetTblLayerKey()->GetIxLayer(), 7);
    EXPECT_EQ(getGlobalText(app->GetTblGlobal(), "Units"), "Feet");
    ASSERT_NE(app->GetTblPanel(), nullptr);
    // No panel was inserted, so finding none is right. The error check that follows tells this
    // apart from a query that failed on a closed connection.
    EXPECT_FALSE(app->GetTblPanel()->FindByIx(1));
    EXPECT_FALSE(app->GetProjectDatabase()->HasError());
}

// --- the repair through the LISP layer ---------------------------------------------------------

class Repair : public ProjectTest {
protected:
    // The base set-up runs first because the paths below depend on it. The good file sits in a
    // subfolder and is therefore no candidate, while the damaged one lies in the project folder
    // under a name that is.
    void SetUp() override {
        ProjectTest::SetUp();
        good_ = createDatabase("spare/qv_elec.qv");
        damaged_ = path("qv_elec.qv");
        std::ofstream(damaged_) << "this is not a database file, it only carries its name";
    }
    // The LISP layer's compactDatabase: records its call; answers T or nil, and with mend
    // replaces the damaged file by a good one first.
    void answerRepair(bool answerT, bool mend) {
        // The lambda copies both flags, since it runs later, when the drawing is opened, after
        // this method has returned. A call to some other function is answered with RTERROR and not
        // recorded.
        qv::lisp::setInvokeHandler([=, this](const resbuf* call, resbuf** result) {
            if (std::string(call->resval.rstring) != "compactDatabase") return RTERROR;
            std::vector<std::string> items;
            // Turns the call into text for easy comparison. The first item is the function's name,
            // and a type other than string or nil shows up as "?" and spoils the match.
            for (const resbuf* rb = call; rb; rb = rb->rbnext)
                items.push_back(rb->restype == RTSTR ? rb->resval.rstring
                                : rb->restype == RTNIL ? "nil" : "?");
            calls.push_back(items);
            // The copy happens before the answer is returned, because the caller tries the file
            // again as soon as it gets T.
            if (mend) std::filesystem::copy_file(good_, damaged_,
                                                 std::filesystem::copy_options::overwrite_existing);
            *result = acutBuildList(answerT ? RTT : RTNIL, 0);
            return RTNORM;
        });
    }
    std::string good_, damaged_;
    // One entry for each repair call, so the size tells how many attempts were made.
    std::vector<std::vector<std::string>> calls;
};

// The handler must be in place before the drawing is opened, as that already starts the repair.
// The later Connect finds a connected project and asks for no second one.
TEST_F(Repair, RepairAnsweringTOpensTheMendedFile) {
    answerRepair(true, true);
    createApplication();
    open("plan.qvd");
    ASSERT_EQ(calls.size(), 1u) << "the project opens as soon as it is made";
    EXPECT_EQ(calls[0], (std::vector<std::string>{"compactDatabase", damaged_, "nil", "Repair"}));
    EXPECT_EQ(qv::cmdline::text(), "");
    ASSERT_NE(getApplication()->GetProjectDatabase(), nullptr);
    EXPECT_TRUE(getApplication()->GetProjectDatabase()->IsConnected());
    EXPECT_TRUE(current()->Connect(true));
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_NE(getApplication()->GetTblPanel(), nullptr);
}

struct FailedRepairCase {
    const char* name;
    bool answerT;  // T without mending the file: it still cannot be opened
    bool defined;  // compactDatabase is defined at all
};
void PrintTo(const FailedRepairCase& c, std::ostream* os) { *os << c.name; }

// Combines the damaged file and the recording handler of Repair with a case parameter.
class FailedRepair : public Repair, public ::testing::WithParamInterface<FailedRepairCase> {};

// The recorded error is printed, the connect fails and no unconnected database object is kept
// as the project's; the next command tries again.
TEST_P(FailedRepair, ReportsTheErrorAndFails) {
    const FailedRepairCase& c = GetParam();
    // Without a handler there is no function to call, and the list of calls stays empty.
    if (c.defined) answerRepair(c.answerT, false);
    createApplication();
    open("plan.qvd");
    // Takes the text of the first attempt and empties the buffer, so that the check below sees
    // what the second attempt printed and nothing else.
    std::string first = qv::cmdline::take();
    // rfind from position 0 matches at the very start or not at all. The wording after the prefix
    // is left open.
    EXPECT_EQ(first.rfind("\nDatabase Error: ", 0), 0u) << first;
    EXPECT_EQ(getApplication()->GetProjectDatabase(), nullptr);

    EXPECT_FALSE(current()->Connect(true));
    // The second attempt repeats the same database error and adds the connect message, which
    // opening the drawing by itself did not print.
    EXPECT_EQ(qv::cmdline::text(),
              first + "\nCannot connect to the electrical database (Connection Error Code 1).");
    EXPECT_EQ(getApplication()->GetProjectDatabase(), nullptr);
    EXPECT_EQ(getApplication()->GetTblLayer(), nullptr);
    // Opening the drawing is one attempt and Connect is another, hence two. A failed open is not
    // remembered as final.
    EXPECT_EQ(calls.size(), c.defined ? 2u : 0u) << "one repair per open attempt";
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedRepair,
                         ::testing::Values(FailedRepairCase{"AnswersNil", false, true},
                                           FailedRepairCase{"AnswersTButTheFileStaysDamaged", true, true},
                                           FailedRepairCase{"NotDefined", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Uses a real interpreter in place of the handler, so the arguments pass through an actual defun.
// It is created before the drawing is opened, because the repair runs during that open.
TEST_F(Repair, DefunAnsweringNilThroughTheEvaluator) {
    qv::lisp::Interpreter lisp;
    lisp.evaluate("(setq asked nil) (defun compactDatabase (file options mode) "
                  "(setq asked (list file options mode)) nil)");
    createApplication();
    open("plan.qvd");
    EXPECT_EQ(getApplication()->GetProjectDatabase(), nullptr);
    // The function stored its three arguments as a list. Its printed form has the strings in
    // quotes, and the symbol is looked up in upper case although the code wrote it in lower case.
    EXPECT_EQ(qv::lisp::prin1Text(lisp.global("ASKED")),
              "(\"" + damaged_ + "\" nil \"Repair\")");
    EXPECT_EQ(qv::cmdline::text().rfind("\nDatabase Error: ", 0), 0u);
}

// --- a file the user may only read ---------------------------------------------------------------

// Root may write any file: the connect runs in a child process as an unprivileged user, which
// reports on a pipe what it saw.
TEST_F(Connect, ReadOnlyFileConnectsReadOnlyWithoutMessages) {
    std::string file = createDatabase("qv_elec.qv");
    exec(file, {"INSERT INTO tblGlobal (sKey, bNumeric, sText) VALUES ('Units', 0, 'Feet')"});
    // Nobody has write permission on the file, and only the owner may create files in the folder.
    // The other user can still enter the folder and read.
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    ASSERT_EQ(chmod(folder_.c_str(), 0755), 0);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // The child must leave through _exit on each of its ways out. Returning would let it carry on
    // with the remaining tests and the parent's clean-up in a second process.
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // The group is changed before the user, since a process that has given up root may no
        // longer change its group. Exit code 3 means that this failed. A run that is not root
        // keeps its own user.
        if (geteuid() == 0 &&
            (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0))
            _exit(3);
        createApplication();
        open("plan.qvd");
        bool connected = current()->Connect(true);
        CProjectDatabase* db = getApplication()->GetProjectDatabase();
        // Assertions in the child would not reach the parent's results, so what it saw is packed
        // into one line that the parent compares.
        std::string report = std::string(connected ? "connected" : "failed") +
                             (db && db->IsReadOnly() ? " read-only" : " writable") + " units=" +
                             getGlobalText(getApplication()->GetTblGlobal(), "Units").str() +
                             " printed=[" + qv::cmdline::text() + "]";
        ssize_t written = write(fds[1], report.data(), report.size());
        // Exit code 4 marks a report that was not written completely.
        _exit(written == static_cast<ssize_t>(report.size()) ? 0 : 4);
    }
    // The parent has to close its copy of the writing end, or read would wait forever for an end
    // of file.
    close(fds[1]);
    std::string report;
    char buffer[256];
    // Reads to the end before waiting for the child. In the other order a report larger than the
    // pipe's buffer would leave both processes waiting for each other.
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, n);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal fails here as well as one that exits with 3 or 4.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(report, "connected read-only units=Feet printed=[]");
}

}  // namespace

namespace {

// The framework chooses its messages by the product key; an unknown key prints none.
TEST_F(Connect, MessagesFollowTheProductKey) {
    struct Case {
        const char* product;
        const char* printed;
    } cases[] = {
        {"qv_elec", "\nError finding the electrical database."
                    "\nCannot connect to the electrical database (Connection Error Code 1)."},
        {"qv_hvac", "\nError finding the HVAC database."
                    "\nCannot connect to the HVAC database (Connection Error Code 1)."},
        {"qv_plumb", "\nError finding the plumbing database."
                     "\nCannot connect to the plumbing database (Connection Error Code 1)."},
        {"qv_other", ""},
    };
    createDatabase("other/qv_elec.qv");  // another folder's file is no candidate
    for (const Case& c : cases) {
        SCOPED_TRACE(c.product);
        // Each case starts with an empty command line, since the whole text is compared.
        qv::cmdline::clear();
        // The drawing is declared after the project it belongs to and is therefore destroyed
        // first, while the project still exists.
        CProject project;
        CDrawingData drawing(path("plan.qvd").c_str(), nullptr, &project);
        // A failed open still sets the folder key, which the next line checks and the connect
        // relies on to look in the same folder again.
        EXPECT_FALSE(project.Open(folder_.string().c_str(), c.product, false)) << "no messages";
        EXPECT_EQ(project.GetFolderKey(), folder_.string().c_str());
        EXPECT_FALSE(drawing.ConnectProject(true, c.product));
        EXPECT_EQ(qv::cmdline::text(), c.printed);
        // The drawing counted itself in when it was constructed, and the failed attempts neither
        // add to the count nor take from it.
        EXPECT_EQ(project.GetDrawingCount(), 1);
    }
}

TEST_F(Connect, TableObjectsNeedAConnectedDatabase) {
    createDatabase("qv_elec.qv");
    // Built before createApplication on purpose: without an application object the tables cannot
    // be made and the call returns false.
    CElecProject orphan(folder_.string().c_str());
    EXPECT_FALSE(orphan.CreateTables(true)) << "no application object";
    createApplication();
    CElecProject project(folder_.string().c_str());
    ASSERT_NE(project.GetDatabase(), nullptr);
    // The project opened its database while being constructed. Closing it leaves an object that is
    // present but not connected, which is a different state from having none.
    project.GetDatabase()->Close();
    // Returns true although no table object is made, so a caller cannot conclude from the result
    // that the pointers are set. CreateCaches returns false in the same state.
    EXPECT_TRUE(project.CreateTables(true));
    EXPECT_EQ(project.m_pTblPanel, nullptr);
    EXPECT_EQ(project.m_pTblDwgOneLine, nullptr);
    EXPECT_FALSE(project.CreateCaches(true));
}

}  // namespace

namespace {

// Held exclusively by another user, the file cannot be opened even read-only: the error is
// printed and the connect fails; once it is free, the next command connects.
TEST_F(Connect, FileHeldExclusivelyFailsUntilItIsFree) {
    std::string file = createDatabase("qv_elec.qv");
    auto holder = std::make_unique<CProjectDatabase>();
    // On success the call returns the path of the opened file, so the comparison proves that the
    // lock is really held before the drawing is opened.
    ASSERT_EQ(holder->OpenChecked(file.c_str(), true, false), file.c_str());
    createApplication();
    open("plan.qvd");
    // Opening the drawing already tries the file once and prints its error. The text is kept
    // because the second attempt must print the same.
    std::string first = qv::cmdline::take();
    EXPECT_EQ(first.rfind("\nDatabase Error: ", 0), 0u) << first;
    EXPECT_FALSE(current()->Connect(true));
    EXPECT_EQ(qv::cmdline::take(),
              first + "\nCannot connect to the electrical database (Connection Error Code 1).");
    EXPECT_EQ(getApplication()->GetProjectDatabase(), nullptr);

    holder->Close();
    holder.reset();
    // The same drawing connects without being opened again, so the earlier failures left nothing
    // behind that prevents a new attempt.
    EXPECT_TRUE(current()->Connect(true));
    EXPECT_EQ(qv::cmdline::text(), "");
    // The new connection can write, so the failed attempts did not leave the project in a
    // read-only state.
    EXPECT_TRUE(getApplication()->GetProjectDatabase()->CanUpdate());
}

}  // namespace
