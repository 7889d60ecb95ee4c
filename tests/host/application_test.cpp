/*
 * Drives the application object through document events (open, activate, save, destroy) and checks
 * the drawings and projects it keeps. The head of the drawing list is the current drawing, and
 * drawings are grouped into projects by folder, a project lasting as long as it has a drawing.
 * createApplication registers the reactors that carry these events and takes in documents already
 * open; getApplication is the way to the state afterwards. The last two tests need no application:
 * they check coordinate conversion and the angle constants.
 */
#include <vector>

#include "host/constants.h"
#include "host/reactors.h"
#include "host_fixture.h"

namespace {

// Keeps the list's own order, so the comparisons also check which drawing is at the head.
std::vector<std::string> drawingNames() {
    std::vector<std::string> names;
    for (const CDrawingData* d : getApplication()->Drawings()) names.push_back(d->GetFileName().str());
    return names;
}

// The key is the folder without a closing slash, "/p1", whereas GetFolder returns "/p1/". A null
// result means that no such project exists.
CProject* projectOf(const std::string& folderKey) {
    for (CProject* p : getApplication()->Projects())
        if (p->GetFolderKey() == folderKey.c_str()) return p;
    return nullptr;
}

class Application : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        // Answers each Lisp call with T and success, and records the function name, which is the
        // first element of the call list.
        qv::lisp::setInvokeHandler([this](const resbuf* call, resbuf** result) {
            invoked.push_back(call->resval.rstring);
            *result = acutBuildList(RTT, 0);
            return RTNORM;
        });
    }
    std::vector<std::string> invoked;
};

// Each attached drawing goes to the head, so a then b ends as b, a, just as if they had been
// opened later.
TEST_F(Application, DocumentsOpenBeforeStartAreAttachedInOrder) {
    openDocument("/p1/a.qvd");
    openDocument("/p1/b.qvd");
    createApplication();
    ASSERT_NE(getApplication(), nullptr);
    EXPECT_EQ(drawingNames(), (std::vector<std::string>{"/p1/b.qvd", "/p1/a.qvd"}));
    ASSERT_EQ(getApplication()->Projects().size(), 1u);
    EXPECT_EQ(projectOf("/p1")->GetDrawingCount(), 2);
}

TEST_F(Application, DocumentLifeCycle) {
    createApplication();
    CApplicationElec* app = getApplication();
    // Without a document all three getters return null, so callers have to check.
    EXPECT_EQ(app->GetCurrentDrawing(), nullptr);
    EXPECT_EQ(app->GetCurrentDrawingElec(), nullptr);
    EXPECT_EQ(app->GetTblPanel(), nullptr);

    AcApDocument* a = openDocument("/p1/a.qvd");
    AcApDocument* b = openDocument("/p1/b.qvd");
    AcApDocument* c = openDocument("/p2/c.qvd");
    EXPECT_EQ(drawingNames(), (std::vector<std::string>{"/p2/c.qvd", "/p1/b.qvd", "/p1/a.qvd"}));
    EXPECT_EQ(app->Projects().size(), 2u);
    EXPECT_EQ(projectOf("/p1")->GetDrawingCount(), 2) << "drawings of one folder share a project";
    EXPECT_EQ(app->GetCurrentDrawingElec()->GetElecProject(), projectOf("/p2"));
    EXPECT_EQ(app->GetCurrentDrawing()->GetDatabase(), c->database());
    EXPECT_EQ(app->GetCurrentDrawing()->GetFolder(), "/p2/");

    // Activating an attached document exchanges it with the head.
    acDocManager->activateDocument(a);
    // The exchange leaves b in the middle; a move to the front would have given a, c, b.
    EXPECT_EQ(drawingNames(), (std::vector<std::string>{"/p1/a.qvd", "/p1/b.qvd", "/p2/c.qvd"}));

    // Destroying one drawing of a folder keeps the project; the last one takes it along.
    acDocManager->destroyDocument(b);
    EXPECT_EQ(projectOf("/p1")->GetDrawingCount(), 1);
    acDocManager->destroyDocument(c);
    EXPECT_EQ(projectOf("/p2"), nullptr);
    EXPECT_EQ(drawingNames(), (std::vector<std::string>{"/p1/a.qvd"}));
    acDocManager->destroyDocument(a);
    EXPECT_TRUE(app->Drawings().empty());
    EXPECT_TRUE(app->Projects().empty());
}

// The head b is removed and a takes its place. Detaching a name that is not in the list also
// returns true.
TEST_F(Application, CurrentDrawingDetachedMakesTheNextCurrent) {
    createApplication();
    openDocument("/p1/a.qvd");
    openDocument("/p1/b.qvd");
    getApplication()->DetachDrawing("/p1/b.qvd");
    EXPECT_EQ(getApplication()->GetCurrentDrawing()->GetFileName(), "/p1/a.qvd");
    EXPECT_TRUE(getApplication()->DetachDrawing("/p1/unknown.qvd"));
}

// Names are compared with their exact case: three drawings, but only the two folder keys "/P" and
// "/p".
TEST_F(Application, LetterCaseMakesDifferentDrawingsAndProjects) {
    createApplication();
    openDocument("/P/a.qvd");
    openDocument("/p/a.qvd");
    openDocument("/p/A.qvd");
    EXPECT_EQ(getApplication()->Drawings().size(), 3u);
    EXPECT_EQ(getApplication()->Projects().size(), 2u);
}

// A name without a folder still gets a project, under the empty key. Connecting then fails with
// code 1 and says so on the command line.
TEST_F(Application, DrawingWithoutFolderHasAnEmptyProjectKey) {
    createApplication();
    openDocument("Drawing1.qvd");
    CDrawingData* d = getApplication()->GetCurrentDrawing();
    EXPECT_EQ(d->GetFolder(), "");
    EXPECT_EQ(d->GetProject()->GetFolderKey(), "");
    EXPECT_FALSE(d->Connect(true));
    EXPECT_EQ(qv::cmdline::text(),
              "\nCannot connect to the electrical database (Connection Error Code 1).")
        << "an empty folder is not searched";
}

TEST_F(Application, SaveUnderNewNameMovesTheDrawing) {
    createApplication();
    AcApDocument* a = openDocument("/p1/a.qvd");
    openDocument("/p1/b.qvd");
    // Makes a the head and the active document, since only a save of the active document's
    // database can rename a drawing.
    acDocManager->activateDocument(a);
    AcEditor* editor = AcEditor::cast(acrxSysRegistry()->at("AcEditor"));
    ASSERT_NE(editor, nullptr);

    // A plain save and an autosave change nothing.
    editor->notifySaveComplete(a->database(), "/p1/a.qvd");
    // The savefile variable holds the name of the autosave file, so it is set before the save is
    // announced under that name.
    qv::host::setSysVarString("savefile", "/tmp/a_1_1_0001.sv$");
    editor->notifySaveComplete(a->database(), "/tmp/a_1_1_0001.sv$");
    EXPECT_EQ(drawingNames(), (std::vector<std::string>{"/p1/a.qvd", "/p1/b.qvd"}));

    // A save of a database that is not the active document's changes nothing either.
    AcDbDatabase other;
    editor->notifySaveComplete(&other, "/p3/x.qvd");
    EXPECT_EQ(drawingNames().size(), 2u);

    // Save as into another folder: the drawing moves to the new folder's project.
    editor->notifySaveComplete(a->database(), "/p2/renamed.qvd");
    // The entry is renamed where it stands: it stays at the head and keeps its database, while b
    // keeps project "/p1" alive.
    EXPECT_EQ(drawingNames(), (std::vector<std::string>{"/p2/renamed.qvd", "/p1/b.qvd"}));
    EXPECT_EQ(projectOf("/p1")->GetDrawingCount(), 1);
    ASSERT_NE(projectOf("/p2"), nullptr);
    EXPECT_EQ(getApplication()->GetCurrentDrawing()->GetDatabase(), a->database());
}

// Only the folder changes here. The move empties "/p1", so that project must go, and "/p2" is
// created for the one drawing.
TEST_F(Application, SaveAsOfTheOnlyDrawingDeletesItsOldProject) {
    createApplication();
    AcApDocument* a = openDocument("/p1/a.qvd");
    AcEditor::cast(acrxSysRegistry()->at("AcEditor"))->notifySaveComplete(a->database(),
                                                                          "/p2/a.qvd");
    EXPECT_EQ(projectOf("/p1"), nullptr);
    ASSERT_NE(projectOf("/p2"), nullptr);
    EXPECT_EQ(projectOf("/p2")->GetDrawingCount(), 1);
}

// Opening a document already makes one call, so the record is cleared before the single conditions
// are tried. An activation calls Lisp only when the document is quiescent and the switch is on.
TEST_F(Application, ActivationCallsTheLispLayerBack) {
    createApplication();
    AcApDocument* a = openDocument("/p1/a.qvd");
    EXPECT_EQ(invoked, (std::vector<std::string>{"c:qv_elec-doToDo"}));
    invoked.clear();

    a->setQuiescent(false);  // a command is running
    acDocManager->activateDocument(a);
    EXPECT_TRUE(invoked.empty());
    a->setQuiescent(true);

    setDoDocumentActivated(false);
    acDocManager->activateDocument(a);
    EXPECT_TRUE(invoked.empty());

    setDoDocumentActivated(true);
    acDocManager->activateDocument(a);
    EXPECT_EQ(invoked.size(), 1u);
}

// The counts are taken before creation and must be reached again after deletion, with a drawing
// still attached. A reactor left behind would be notified after its application is gone.
TEST_F(Application, DeleteRemovesReactorsAndEntries) {
    std::size_t before = acDocManager->reactorCount();
    AcEditor* editor = AcEditor::cast(acrxSysRegistry()->at("AcEditor"));
    std::size_t editorBefore = editor->reactorCount();
    openDocument("/p1/a.qvd");
    createApplication();
    EXPECT_EQ(acDocManager->reactorCount(), before + 2);
    EXPECT_EQ(editor->reactorCount(), editorBefore + 1);
    deleteApplication();
    EXPECT_EQ(getApplication(), nullptr);
    EXPECT_EQ(acDocManager->reactorCount(), before);
    EXPECT_EQ(editor->reactorCount(), editorBefore);
}

TEST_F(Application, CreationFlagIsSetOnlyWhileADocumentIsCreated) {
    createApplication();
    // Added after the application's reactor, so it hears each notification after it.
    struct Probe : AcApDocManagerReactor {
        bool duringCreation = false;
        void documentCreateStarted(AcApDocument*) override {
            duringCreation = getApplication()->IsCreatingDocument();
        }
    } probe;
    acDocManager->addReactor(&probe);
    EXPECT_FALSE(getApplication()->IsCreatingDocument());
    openDocument("/p1/a.qvd");
    // The probe is a local object, so it has to leave the manager before the test ends.
    acDocManager->removeReactor(&probe);
    EXPECT_TRUE(probe.duringCreation);
    EXPECT_FALSE(getApplication()->IsCreatingDocument());
}

TEST(DrawingData, AlignmentPointConversions) {
    // This test does not use the host fixture, so it empties the command line itself before
    // comparing its text.
    qv::cmdline::clear();
    CElecProject* project = nullptr;
    CDrawingData drawing("/p/a.qvd", nullptr, project);
    AcGePoint3d p(10, 0, 7);
    EXPECT_EQ(drawing.ProjectToDrawing(p), p) << "without an alignment point nothing changes";
    EXPECT_EQ(drawing.DrawingToProject2d(AcGePoint2d(3, 4)), AcGePoint2d(3, 4));
    // Two calls leave just one message: the argument decides whether a missing point is reported.
    EXPECT_FALSE(drawing.IsAlignmentPointSet(false));
    EXPECT_FALSE(drawing.IsAlignmentPointSet(true));
    EXPECT_EQ(qv::cmdline::take(),
              "\nAlignment point not set yet!\nIt must be set before ducts can be inserted.");

    // A quarter turn takes (10, 0) to (0, 10), and adding the point (100, 50) gives (100, 60). The
    // z of 7 becomes 0, whereas without an alignment point it was kept.
    drawing.SetAlignmentPoint(100, 50, ANGLE_90);
    AcGePoint3d d = drawing.ProjectToDrawing(p);
    EXPECT_NEAR(d.x, 100, 1e-6);
    EXPECT_NEAR(d.y, 60, 1e-6);
    EXPECT_EQ(d.z, 0.0);
    // The way back subtracts the point first, giving (0, 10), and then turns by -90 degrees to
    // (10, 0).
    AcGePoint3d back = drawing.DrawingToProject(AcGePoint3d(100, 60, 7));
    EXPECT_NEAR(back.x, 10, 1e-6);
    EXPECT_NEAR(back.y, 0, 1e-6);
    EXPECT_EQ(back.z, 0.0);
    // (0, 10) turns to (-10, 0) and moves to (90, 50).
    AcGePoint2d d2 = drawing.ProjectToDrawing2d(AcGePoint2d(0, 10));
    EXPECT_NEAR(d2.x, 90, 1e-6);
    EXPECT_NEAR(d2.y, 50, 1e-6);
}

// The angles must be fractions of this shortened PI. With the full value, 45 degrees would differ
// by about 9e-10, far more than the tolerance of 1e-12.
TEST(Constants, AnglesDerivedFromTheProductsPi) {
    EXPECT_EQ(PI, 3.14159265);
    struct Angle {
        double value, expected;
    } angles[] = {{ANGLE_45, 0.7853981625},  {ANGLE_90, 1.570796325},   {ANGLE_135, 2.3561944875},
                  {ANGLE_180, 3.14159265},    {ANGLE_225, 3.9269908125}, {ANGLE_270, 4.712388975},
                  {ANGLE_315, 5.4977871375}, {ANGLE_360, 6.2831853}};
    for (const Angle& a : angles) EXPECT_NEAR(a.value, a.expected, 1e-12);
}

}  // namespace
