// Label values from a project database: every family of keys on fixture rows, the LISP
// call-backs with their arguments (and their absence), and the restyling of label lists.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "database/ProjectDatabase.h"
#include "database/tables/project_schema.h"
#include "database/tables/tblCircuit.h"
#include "database/tables/tblEquL.h"
#include "database/tables/tblPanel.h"
#include "host/application.h"
#include "host/command_wrapper.h"
#include "oneline/oneLineDevice.h"
#include "oneline/oneLineRecord.h"
#include "oneline/oneLineWorkers.h"
#include "platform/dao/daoengine.h"
#include "platform/host/dbdatabase.h"
#include "platform/host/dbents.h"
#include "platform/host/dbsymtb.h"
#include "platform/host/docman.h"
#include "platform/lisp/evaluator.h"
#include "rows.h"
#include "tests/gfx/blocks.h"

namespace {

// Renders a call list as text: name and arguments, e.g. "panel-getWireSize 2L 2L".
std::string callText(const resbuf* call) {
    // The first node of the list must be the function's name: it is read as a string without a
    // look at its type, and the arguments start at the node after it.
    std::string text = call->resval.rstring;
    for (const resbuf* rb = call->rbnext; rb; rb = rb->rbnext) {
        // The suffix keeps the integer types apart in the expected texts, so 2 passed as a long
        // gives "2L" and 0 passed as a short gives "0S". A real gets six decimals from
        // std::to_string, e.g. 112.5 becomes "112.500000". Arguments of other types add nothing to
        // the text.
        if (rb->restype == RTLONG)
            text += " " + std::to_string(rb->resval.rlong) + "L";
        if (rb->restype == RTSHORT)
            text += " " + std::to_string(rb->resval.rint) + "S";
        if (rb->restype == RTREAL)
            text += " " + std::to_string(rb->resval.rreal);
    }
    return text;
}

// Gives each test a folder of its own with a copy of the fixture database and a drawing beside it,
// so rows can be changed or deleted without touching other tests. LISP calls end in a handler that
// logs them in calls and gives fixed answers.
class LabelValues : public ::testing::Test {
  protected:
    void SetUp() override {
        // The engine outlives a single test, so it is started only if no earlier test or
        // fixtureDatabase() has done so.
        if (!qv::dao::engineRunning())
            AfxDaoInit();
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/qv_oneline_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        ::setenv("QV_CONFIG_DIR", folder.c_str(), 1);
        // The copy keeps its file name and lies in the folder of the drawing created below; it is
        // there before the application and the drawing exist, and the assertion that follows
        // depends on the project being found.
        std::filesystem::copy_file(fixtureDatabase(), folder / fixtureDatabase().filename());
        createApplication();
        document = acDocManager->createDocument((folder / "oneline.qvd").string(),
                                                std::make_unique<AcDbDatabase>());
        ASSERT_NE(getApplication()->GetProjectDatabase(), nullptr)
            << "the drawing's project connects";
        // The handler captures this, so it may not outlive the fixture: the one it replaces is
        // kept and put back in TearDown.
        previous_ = qv::lisp::setInvokeHandler([this](const resbuf* call, resbuf** result) {
            // The call is logged before the check of defined, so attempts to call a missing
            // function are counted too.
            calls.push_back(callText(call));
            if (duringCallBack)
                duringCallBack();
            // With defined off the call fails and the result pointer is left untouched, as if the
            // function did not exist.
            if (!defined)
                return RTERROR;
            std::string name = call->resval.rstring;
            // rtosRound answers "r" and the first seven characters of its number, so 112.5 gives
            // "r112.500" and a label shows that its value went through rounding. Names without a
            // branch of their own answer with their name and ",x"; the comma reveals whether a key
            // puts a blank after commas, as equipmentWireCallout does and the wire sizes do not.
            if (name == "panel-getTotalCalculatedKVA") {
                *result = acutBuildList(RTREAL, 98.7654, 0);
            } else if (name == "rtosRound") {
                *result = acutBuildList(
                    RTSTR, ("r" + std::to_string(call->rbnext->resval.rreal).substr(0, 7)).c_str(),
                    0);
            } else if (name == "equ-getOneLineHP") {
                *result = acutBuildList(RTREAL, 5.0, 0);  // not a text: it does not count
            } else {
                *result = acutBuildList(RTSTR, (name + ",x").c_str(), 0);
            }
            return RTNORM;
        });
    }
    void TearDown() override {
        qv::lisp::setInvokeHandler(previous_);
        deleteApplication();
        acDocManager->destroyAllDocuments();
        // With an error_code the removal reports failure instead of throwing out of TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    void exec(const char* sql) {
        EXPECT_TRUE(getApplication()->GetProjectDatabase()->Execute(sql)) << sql;
    }

    // Builds the record that getLabelValue reads. The three tables are always set, but only the
    // one that matches the kind is moved to the row with this index; a kind such as "Nothing"
    // moves none and still counts as found.
    COneLineRecord recordOf(const char* kind, long index) {
        COneLineRecord record;
        record.kind = kind;
        CApplicationElec* app = getApplication();
        record.panels = app->GetTblPanel();
        record.equipment = app->GetTblEquL();
        record.circuits = app->GetTblCircuit();
        bool found = true;
        if (record.kind == "Panel")
            found = record.panels->FindByIx(index);
        if (record.kind == "EquL")
            found = record.equipment->FindByIx(index);
        if (record.kind == "Circuit")
            found = record.circuits->FindByIx(index);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function must
        // return a record.
        EXPECT_TRUE(found);
        return record;
    }

    std::filesystem::path folder;
    AcApDocument* document = nullptr;
    std::vector<std::string> calls;
    // Set to false, this makes LISP calls fail as undefined.
    bool defined = true;
    // Optional hook that runs inside each LISP call, after it is logged and before it is answered.
    std::function<void()> duringCallBack;
    qv::lisp::InvokeHandler previous_;
};

// One key looked up on one row: kind selects the table, index the row in it, and name becomes the
// test's suffix.
struct KeyCase {
    const char* name;
    const char* kind;
    long index;
    const char* key;
    const char* value;
    const char* call;  // the call-back made, or "" for none
};

class LabelKeys : public LabelValues, public ::testing::WithParamInterface<KeyCase> {};

// Only the first call is compared. KVA_CAL makes a second one, since the total of 98.7654 is
// passed on to rtosRound, which shows in the expected value "r98.7654". An empty expected call
// demands that none was made.
TEST_P(LabelKeys, GiveTheirValue) {
    const KeyCase& c = GetParam();
    EXPECT_EQ(getLabelValue(recordOf(c.kind, c.index), c.key).str(), c.value);
    std::string made = calls.empty() ? "" : calls.front();
    EXPECT_EQ(made, c.call);
}

// The values follow from the rows in rows.h. FAULT_PN is 10000 + 1234.4, shown as "11,234"; a null
// motor share adds nothing. SEC_LENGTH1 holds 25.9 and sends 300 inches, so the fraction is cut
// before the multiplication by 12. Circuit 4 starts at number 5 with 2 poles, hence "LP1-5,7", and
// its breaker of 20 amps gives "20/2". A null main breaker reads "MLO". A comma that already has a
// blank after it gets a second one.
INSTANTIATE_TEST_SUITE_P(
    Keys, LabelKeys,
    ::testing::Values(
        KeyCase{"TextColumnTrimmed", "Panel", 1, "sDescription", "MSB", ""},
        KeyCase{"FreeNote", "Panel", 1, "", "", ""},
        KeyCase{"MissingColumn", "Panel", 1, "sNoSuchColumn", "", ""},
        KeyCase{"RealWithCommas", "Panel", 1, "dKW", "1,234.56789", ""},
        KeyCase{"RealShort", "Panel", 2, "dKW", "2.5", ""},
        KeyCase{"IntegerWithoutSign", "Panel", 1, "iBusAmps", "3", ""},
        KeyCase{"MainLugsOnly", "Panel", 1, "ixBreakerMain", "MLO", ""},
        KeyCase{"MainBreaker", "Panel", 2, "ixBreakerMain", "225", ""},
        KeyCase{"FaultWithMotor", "Panel", 1, "FAULT_PN", "11,234", ""},
        KeyCase{"FaultWithoutMotor", "Panel", 2, "FAULT_PN", "10,000", ""},
        KeyCase{"CalculatedKva", "Panel", 2, "KVA_CAL", "r98.7654",
                "panel-getTotalCalculatedKVA 2L"},
        KeyCase{"ConnectedKva", "Panel", 1, "KVA_CON", "r112.500", "rtosRound 112.500000 3L 3L"},
        KeyCase{"SecondaryLengthInInches", "Panel", 1, "SEC_LENGTH1", "rtolength,x",
                "rtolength 300.000000 0S"},
        KeyCase{"PanelWireSize", "Panel", 2, "panelWireSize2", "panel-getWireSize,x",
                "panel-getWireSize 2L 2L"},
        KeyCase{"WireDescriptionSpaced", "Panel", 1, "sFdrWireDescription1", "3#10, 1#10G", ""},
        KeyCase{"WireDescriptionTwoBlanks", "Panel", 2, "sFdrWireDescription1", "3#10,  1#10G", ""},
        KeyCase{"BreakerAndPoles", "Circuit", 4, "breakerAndPoles", "20/2", ""},
        KeyCase{"HomeRunWires", "Circuit", 4, "HR_WIRES", "2#12, 1#12G", ""},
        KeyCase{"CircuitWireSize", "Circuit", 4, "circuitWireSize", "circuit-getWireSize,x",
                "circuit-getWireSize 4L"},
        KeyCase{"EquipmentCircuit", "EquL", 6, "ixCircuit1", "LP1-5,7", ""},
        KeyCase{"EquipmentCallout", "EquL", 6, "equipmentWireCallout", "equ-getWireCallout, x",
                "equ-getWireCallout 6L"},
        KeyCase{"AnswerOfAnotherType", "EquL", 6, "equipmentHP", "", "equ-getOneLineHP 6L"},
        KeyCase{"NoRowKind", "Nothing", 0, "sDescription", "", ""}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// A refresh reads the row and its labels' rows as one read of the file, but lets go of the file
// before every call-back: another user can write while the LISP layer runs, and after it.
TEST_F(LabelValues, CallBacksRunWithTheFileFree) {
    acDocManager->lockDocument(document);
    const std::string file = (folder / fixtureDatabase().filename()).string();
    std::vector<int> writes;
    // Writes through a second connection without a busy timeout, so a lock in its way comes back
    // at once as an error code instead of a wait. Setting iPoles to itself needs the write lock
    // but changes no value.
    auto otherWrite = [&] {
        sqlite3* other = nullptr;
        sqlite3_open_v2(file.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr);
        int rc = sqlite3_exec(other, "update tblPanel set iPoles = iPoles", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        return rc;
    };
    duringCallBack = [&] { writes.push_back(otherWrite()); };
    oneLineDevice device;
    device.setReference("Panel", 2);
    for (const char* key : {"sDescription", "ixBreakerMain", "KVA_CAL", "iBusAmps", "KVA_CON"})
        device.addLabel(key, "", "", AcGePoint3d(0, 0, 0));
    writes.clear();  // adding a label refreshes the labels too
    device.updateTextFieldValues();
    std::string texts;
    for (int i = 0; i < device.labels().length(); ++i)
        texts += std::string(device.labels()[i]->contents()) + "|";
    // Panel 2 has a null KVA_CON, which is rounded as 0: "0.000000" cut to seven characters gives
    // "r0.00000".
    EXPECT_EQ(texts, "LP1|225|r98.7654|400|r0.00000|");
    // Three call-backs, three writes: KVA_CAL asks for the total and then for its rounding,
    // KVA_CON only for the rounding.
    EXPECT_EQ(writes, (std::vector<int>{SQLITE_OK, SQLITE_OK, SQLITE_OK}));
    EXPECT_EQ(otherWrite(), SQLITE_OK) << "nothing held after the refresh";
    acDocManager->unlockDocument(document);
}

TEST_F(LabelValues, MissingCallBacksGiveTheEmptyText) {
    defined = false;
    COneLineRecord panel = recordOf("Panel", 1);
    for (const char* key : {"KVA_CAL", "KVA_CON", "SEC_LENGTH1", "panelWireSize1"})
        EXPECT_EQ(getLabelValue(panel, key).str(), "") << key;
    // One attempt for each key: when the total for KVA_CAL fails, no rounding call follows it.
    EXPECT_EQ(calls.size(), 4u);
}

TEST_F(LabelValues, DeviceLabelsFollowTheRowAndKeepTheirTextsWhenItIsGone) {
    acDocManager->lockDocument(document);
    AcDbDatabase* db = document->database();
    AcDbLayerTable* layers = nullptr;
    ASSERT_EQ(db->getLayerTable(layers, AcDb::kForWrite), Acad::eOk);
    auto* layer = new AcDbLayerTableRecord();
    layer->setName("E-LABELS");
    layer->setColorIndex(3);
    AcDbObjectId layerId;
    ASSERT_EQ(layers->add(layerId, layer), Acad::eOk);
    // The record and its table stay open until closed explicitly, and an object open for write
    // cannot be opened by other code, so both are closed before the device uses the layer.
    layer->close();
    layers->close();

    oneLineDevice device;
    device.setReference("Panel", 2);
    device.addLabel("sDescription", "PANEL ", "", AcGePoint3d(0, 0, 0));
    device.addLabel("iBusAmps", "", "A", AcGePoint3d(0, -1, 0));
    // This pointer is used again after later refreshes, so it also relies on a refresh updating
    // the label objects in place.
    const COneLineLabel* first = device.labels()[0];
    EXPECT_STREQ(first->contents(), "PANEL LP1");
    EXPECT_DOUBLE_EQ(first->textHeight(), 0.2) << "a text height of 0.0 keeps the label's own";
    // Colour index 256 means "by layer".
    EXPECT_EQ(first->colorIndex(), 256) << "no label layer: layer and colour stay";

    device.setLabelLayerId(layerId);
    device.setTextHeight(0.125);
    device.updateTextFieldValues();
    EXPECT_STREQ(device.labels()[1]->contents(), "400A");
    EXPECT_EQ(device.labels()[1]->layerId(), layerId);
    EXPECT_EQ(device.labels()[1]->colorIndex(), 3);
    EXPECT_DOUBLE_EQ(device.labels()[1]->textHeight(), 0.125);

    exec("delete from tblPanel where ixPanel = 2");
    // A new height reaches the labels only through a refresh that finds the row. With panel 2
    // deleted, the labels keep 0.125 along with their texts.
    device.setTextHeight(0.5);
    device.updateTextFieldValues();
    EXPECT_STREQ(first->contents(), "PANEL LP1") << "a row that is gone leaves the texts";
    EXPECT_DOUBLE_EQ(first->textHeight(), 0.125);
    acDocManager->unlockDocument(document);
}

TEST_F(LabelValues, DxfOfEquipmentNamesThePanelOfItsFirstCircuit) {
    oneLineDevice device;
    device.setReference("EquL", 6);
    AcDbDxfFiler filer;
    ASSERT_EQ(device.dxfOutFields(&filer), Acad::eOk);
    std::map<int, long> groups;
    // DXF group codes 90 to 99 carry 32-bit integers, so only for these is rlong the member to
    // read.
    for (const resbuf* rb = filer.items(); rb; rb = rb->rbnext)
        if (rb->restype >= 90 && rb->restype <= 99)
            groups[rb->restype] = rb->resval.rlong;
    EXPECT_EQ(groups[90], 6);
    // Checked with count before groups[91] is read, because operator[] would itself insert a
    // missing entry.
    EXPECT_EQ(groups.count(91), 1u);
    // Equipment 6 names circuit 4, and circuit 4 belongs to panel 2.
    EXPECT_EQ(groups[91], 2);
    EXPECT_EQ(groups.count(92), 0u) << "equipment has no second circuit";
}

// callExternal takes a plain function without parameters, so this wrapper supplies the worker and
// the application; the arguments travel as the LISP argument list.
int insertBlockStub() {
    return runLispWorker(lispOneLineDiagramInsertBlock, getApplication());
}

TEST_F(LabelValues, InsertAnswersNilWhenModelSpaceRefusesTheSymbol) {
    acDocManager->lockDocument(document);
    AcDbDatabase* db = document->database();
    makeBlock(db, "SYM", {new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(0, -1, 0))});
    auto call = [] {
        double at[3] = {1, 2, 0};
        // The variadic call converts nothing, so each literal must have the exact type its code
        // announces: 2L after RTLONG, 2.0 after RTREAL. The last 0 ends the list.
        resbuf* args = acutBuildList(RTSTR, "Panel", RTLONG, 2L, RTSTR, "SYM", RT3DPOINT, at, RTSTR,
                                     "Standard", RTREAL, 2.0, RTSTR, "0", RTREAL, 1.0, 0);
        qv::lisp::CallOutcome outcome = qv::lisp::callExternal(
            {"qv_elec-oneLineDiagram-insertBlock", 59, insertBlockStub}, args);
        acutRelRb(args);
        // The type is copied out before the result list is released; a call without a result
        // counts as nil.
        short type = outcome.result ? outcome.result->restype : RTNIL;
        acutRelRb(outcome.result);
        return type;
    };
    {
        // Model space held open for write by someone else: the append is refused.
        AcDbObjectPointer<AcDbBlockTableRecord> held(db->modelSpaceId(), AcDb::kForWrite);
        ASSERT_EQ(held.openStatus(), Acad::eOk);
        EXPECT_EQ(call(), RTNIL);
    }
    // The scope above has closed model space again, so any object still counted here was left open
    // by the refused insertion.
    EXPECT_EQ(qv::db::openObjectCount(), 0);
    AcDbBlockTableRecord* model = nullptr;
    ASSERT_EQ(acdbOpenObject(model, db->modelSpaceId(), AcDb::kForRead), Acad::eOk);
    AcDbBlockTableRecordIterator* it = nullptr;
    model->newIterator(it);
    EXPECT_TRUE(it->done()) << "nothing was added";
    delete it;
    model->close();
    // The same arguments succeed now, which shows that the earlier nil came from the held model
    // space and not from the call.
    EXPECT_EQ(call(), RTT) << "once model space is free the symbol goes in";
    acDocManager->unlockDocument(document);
}

TEST(SpaceAfterCommas, PutsABlankAfterEveryComma) {
    // Covers a comma before a letter, one that already has a blank and therefore ends up with two,
    // and one at the very end.
    CString text = "a,b, c,";
    spaceAfterCommas(text);
    EXPECT_EQ(text.str(), "a, b,  c, ");
}

}  // namespace
