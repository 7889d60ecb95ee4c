// The module-state LISP functions, the lighting-group reload at document creation and the
// alignment point found from its block.
#include "database/tables/tblPanel.h"
#include "host/command_wrapper.h"
#include "host/constants.h"
#include "host/module_state.h"
#include "platform/host/dbents.h"
#include "platform/host/dbsymtb.h"
#include "project_fixture.h"

namespace {

// Evaluates the module-state LISP functions in an interpreter with one drawing open, and checks
// the printed result together with the C++ state they change. SetUp writes the project database
// before it opens the drawing, because creating the document is what connects the project. Tests
// that build entities by hand lock the document, open a record for write, append, close what they
// opened and unlock; the base fixture's TearDown fails if an object is still open.
class ModuleState : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        createDatabase("qv_elec.qv");
        createApplication();
        document_ = open("plan.qvd");
        registerMainLispTable();
    }
    std::string eval(const char* form) { return qv::lisp::prin1Text(lisp_.evaluate(form)); }

    qv::lisp::Interpreter lisp_;
    // Owned by the document manager, not by the test; after destroyDocument it must not be used
    // again.
    AcApDocument* document_ = nullptr;
};

TEST_F(ModuleState, SetDoDocumentActivatedReadsAFlag) {
    // Where a call must set the flag, before is the opposite of after, so a call that did nothing
    // would fail: 0 and "no" count as true because they are not nil. The two list rows start from
    // true and from false and keep both, so a list leaves the flag alone.
    struct Case {
        const char* form;
        bool before, after;
    } cases[] = {
        {"(qv_elec-setDoDocumentActivated nil)", true, false},
        {"(qv_elec-setDoDocumentActivated T)", false, true},
        {"(qv_elec-setDoDocumentActivated nil)", true, false},
        {"(qv_elec-setDoDocumentActivated 0)", false, true},
        {"(qv_elec-setDoDocumentActivated \"no\")", false, true},
        {"(qv_elec-setDoDocumentActivated '(\"a\" \"b\"))", true, true},
        {"(qv_elec-setDoDocumentActivated '(\"a\" \"b\"))", false, false},
        {"(qv_elec-setDoDocumentActivated)", false, false},
    };
    for (const Case& c : cases) {
        setDoDocumentActivated(c.before);
        EXPECT_EQ(eval(c.form), "nil") << c.form;
        EXPECT_EQ(getDoDocumentActivated(), c.after) << c.form;
    }
}

TEST_F(ModuleState, DisconnectThenAFunctionWithTheApplicationReconnects) {
    // Fetched before the disconnect and used after it, so the checks show that the same project
    // object loses its connection and gets it back.
    CElecProject* project = currentProject();
    ASSERT_TRUE(current()->Connect(true));
    current()->GetRoomList().push_back(AcDbObjectId());
    EXPECT_EQ(eval("(qv_elec-disconnect)"), "nil");
    EXPECT_EQ(project->GetDatabase(), nullptr);
    EXPECT_EQ(project->GetTblLayer(), nullptr);
    EXPECT_EQ(project->m_pTblPanel, nullptr);
    EXPECT_EQ(project->GetFolderKey(), folder_.string().c_str()) << "the project stays";
    EXPECT_EQ(getApplication()->Projects().size(), 1u);

    EXPECT_EQ(eval("(qv_elec-clearRoomList)"), "nil");
    EXPECT_TRUE(current()->GetRoomList().empty());
    ASSERT_NE(project->GetDatabase(), nullptr);
    EXPECT_TRUE(project->GetDatabase()->IsConnected());
    EXPECT_NE(project->GetTblTextStyle(), nullptr);
    ASSERT_NE(project->m_pTblPanel, nullptr);
    // The lookup runs against the reopened database; it finds nothing, as no panel rows were
    // added.
    EXPECT_FALSE(project->m_pTblPanel->FindByIx(1));
    EXPECT_NE(project->m_pTblDwgOneLine, nullptr);
    EXPECT_NE(project->m_pTblLtgL, nullptr);
    EXPECT_EQ(qv::cmdline::text(), "");
}

TEST_F(ModuleState, DisconnectWithoutADrawingDoesNothing) {
    acDocManager->destroyDocument(document_);
    EXPECT_EQ(getApplication()->GetCurrentDrawing(), nullptr);
    EXPECT_EQ(runLispWorker(lispDisconnect, nullptr), RSRSLT);
}

TEST_F(ModuleState, OneLineListsAndResetAlignWithoutOneLineEntitiesOrLightingGroups) {
    // A plain line in model space is neither a feeder nor a one-line symbol.
    acDocManager->lockDocument(document_);
    AcDbBlockTableRecord* modelSpace = nullptr;
    ASSERT_EQ(acdbOpenObject(modelSpace, document_->database()->modelSpaceId(), AcDb::kForWrite),
              Acad::eOk);
    auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0));
    // After the append the database owns the line, so it is closed below and not deleted.
    ASSERT_EQ(modelSpace->appendAcDbEntity(line), Acad::eOk);
    EXPECT_FALSE(isOneLineConnection(line));
    EXPECT_FALSE(isOneLineDevice(line));
    line->close();
    modelSpace->close();
    acDocManager->unlockDocument(document_);

    EXPECT_EQ(eval("(ssgetx-oneLineConnection)"), "nil");
    EXPECT_EQ(eval("(ssgetx-oneLineDevice)"), "nil");
    EXPECT_EQ(eval("(qv_elec-resetAlign)"), "nil");
    EXPECT_FALSE(isOneLineDevice(nullptr));
}

// The first drawing of a folder is connected when its document is created, so that the
// lighting groups it holds can be reloaded from the project's tables. A project whose database
// could not be opened is not tried a second time for the reload.
TEST_F(ModuleState, DocumentCreationConnectsTheNewDrawing) {
    std::string other = createDatabase("second/qv_elec.qv");
    open("second/plan.qvd");
    CElecProject* project = currentProject();
    EXPECT_EQ(project->GetFolderKey(), path("second").c_str());
    EXPECT_NE(project->m_pTblLtgGroup, nullptr);
    EXPECT_NE(project->m_pTblLtgGroupBoundary, nullptr);
    EXPECT_EQ(qv::cmdline::text(), "");
}

TEST_F(ModuleState, AlignmentPointFromTheFirstReferenceOfItsBlock) {
    AcDbDatabase* db = document_->database();
    acDocManager->lockDocument(document_);
    AcDbBlockTable* blocks = nullptr;
    ASSERT_EQ(db->getBlockTable(blocks, AcDb::kForWrite), Acad::eOk);
    auto* block = new AcDbBlockTableRecord();
    block->setName("qv_elec-AlignmentPoint");
    AcDbObjectId blockId;
    ASSERT_EQ(blocks->add(blockId, block), Acad::eOk);
    // The id stays valid after the close, and the references below need it to name their block.
    block->close();
    blocks->close();
    AcDbBlockTableRecord* modelSpace = nullptr;
    ASSERT_EQ(acdbOpenObject(modelSpace, db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    // The two references differ in x alone, so x tells which one was used.
    for (double x : {100.0, 500.0}) {
        auto* reference = new AcDbBlockReference(AcGePoint3d(x, 50, 3), blockId);
        reference->setRotation(ANGLE_90);
        ASSERT_EQ(modelSpace->appendAcDbEntity(reference), Acad::eOk);
        reference->close();
    }
    modelSpace->close();
    acDocManager->unlockDocument(document_);

    CElecDrawingData* drawing = getApplication()->GetCurrentDrawingElec();
    EXPECT_FALSE(drawing->FindAlignmentBlock("QV_QV-ALIGNMENTPOINT"));
    // The failed search leaves the point unset, so the success that follows comes from
    // FindAlignmentPoint itself.
    EXPECT_FALSE(drawing->IsAlignmentPointSet(false));
    ASSERT_TRUE(drawing->FindAlignmentPoint()) << "the second name, in another letter case";
    EXPECT_EQ(drawing->GetAlignmentPoint().x, 100.0) << "the first reference wins";
    EXPECT_EQ(drawing->GetAlignmentPoint().y, 50.0);
    // The reference is turned by 90 degrees, so 10 along the project's x becomes 10 along the
    // drawing's y: (100, 50 + 10) = (100, 60). The input z of 7 and the reference's z of 3 are
    // both dropped.
    AcGePoint3d p = drawing->ProjectToDrawing(AcGePoint3d(10, 0, 7));
    EXPECT_NEAR(p.x, 100, 1e-6);
    EXPECT_NEAR(p.y, 60, 1e-6);
    EXPECT_EQ(p.z, 0.0);
}

}  // namespace
