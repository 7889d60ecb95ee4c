// The Edit One-Line Device Labels dialog through its two LISP functions, with a scripted user on
// the one-line dialogs' seeded project: symbols of a transformer, a low-voltage panel and a piece
// of equipment, and a feeder of a circuit.
#include <set>

#include "database/tables/tblCircuit.h"
#include "oneline/oneLineConnection.h"
#include "oneline/oneLineLabelsDialog.h"
#include "platform/host/docman.h"
#include "platform/host/scripted_input.h"
#include "tests/onelinedialogs/fixture.h"

namespace {

// The tests put labels on a symbol or feeder, open the grid dialog on it, edit cells and check
// marks by row and column, and compare the labels afterwards as text. The grid is filled from a
// catalog chosen by the kind of entity, and a label is matched to its row by key. Changes reach
// the entity on OK, which also asks for an insertion point for each newly checked row, so those
// answers must be queued before the dialog is opened. The last test checks the catalogs directly,
// without a drawing.
constexpr const char* kEdit = "qv_elec-editOneLineLabels";
constexpr const char* kPickAndEdit = "qv_elec-oneLineDiagram-editOneLineLabels";

using qv::input::Answer;
using User = qv::ui::ScriptedUser;

// The cast is to a reference, so a different dialog throws std::bad_cast instead of passing a null
// pointer on.
CEditOneLineLabels& labelsDialog(User& u) {
    return dynamic_cast<CEditOneLineLabels&>(u.dialog());
}

// An empty key makes a free note, whose text is just prefix and suffix; any other key names the
// value shown between them.
struct Label {
    const char* key;
    const char* prefix;
    const char* suffix;
};

class LabelsDialog : public OneLineDialogTest {
  protected:
    void SetUp() override {
        OneLineDialogTest::SetUp();
        oneLineConnection::rxInit();
        acrxBuildClassHierarchy();
        // This is the value behind the VOLTS key: with the suffix "V" the label reads 480V.
        execute("update tblPanel set VOLTS = '480' where ixPanel = 1");
        execute(
            "update tblEquL set sStarterSchNote1 = 'S1', sStarterSchNote2 = 'S2', "
            "sStarterSchNote3 = 'S3' where ixEquL = 30");
        // Prompts recorded so far are dropped, so a test that compares the prompt list sees its
        // own.
        qv::input::clearPrompts();
    }
    template <class Entity>
    static void addLabels(AcDbObjectId id, std::initializer_list<Label> labels) {
        AcApDocument* document = acDocManager->curDocument();
        // The document is locked around the change because the entity is opened for writing
        // outside a command.
        acDocManager->lockDocument(document);
        AcDbObjectPointer<Entity> entity(id, AcDb::kForWrite);
        EXPECT_TRUE(entity);
        // Labels are placed at x = 100, 101, 102 and so on, so a label's x tells its place in the
        // list given here even after others are removed.
        double x = 100;
        if (entity)
            for (const Label& l : labels) entity->addLabel(l.key, l.prefix, l.suffix, {x++, 0, 0});
        // Closing before the unlock ends the write while the lock is still held; waiting for the
        // destructor would close the entity too late.
        entity.close();
        acDocManager->unlockDocument(document);
    }
    // The labels as "key[prefix|suffix]=text@x,y" joined by "; ".
    template <class Entity>
    static std::string labelsOf(AcDbObjectId id) {
        // Opened for reading and closed on return. "?" stands for an entity that could not be
        // opened, which differs from the empty text of one without labels.
        AcDbObjectPointer<Entity> entity(id, AcDb::kForRead);
        if (!entity)
            return "?";
        std::string out;
        const COneLineLabelArray& labels = entity->labels();
        for (int i = 0; i < labels.length(); ++i) {
            const COneLineLabel* l = labels[i];
            const AcGePoint3d at = l->location();
            // Coordinates are cut to whole numbers, which is exact for the whole-number points
            // used in these tests.
            out += (i ? "; " : "") + std::string(l->getKey().GetString()) + "[" +
                   l->getPrefix().GetString() + "|" + l->getSuffix().GetString() +
                   "]=" + l->contents() + "@" + std::to_string(static_cast<int>(at.x)) + "," +
                   std::to_string(static_cast<int>(at.y));
        }
        return out;
    }
    static resbuf* entityArg(AcDbObjectId id) {
        ads_name name;
        acdbGetAdsName(name, id);
        // The argument list is made of type and value pairs, and the final 0 ends it.
        return acutBuildList(RTENAME, name, 0);
    }
    // The grid rows below the header as "check field prefix suffix value", one per line.
    static std::string rowsOf(const CGridCtrl& grid) {
        std::string out;
        // Row 0 is the header, so grid row n is the nth catalog entry.
        for (int row = 1; row < grid.GetRowCount(); ++row) {
            // A checked cell holds the text "-1"; whatever else it holds counts as unchecked.
            out += std::string(grid.GetItemText(row, kLabelCheckCol) == "-1" ? "x " : "- ") +
                   grid.GetItemText(row, kLabelFieldCol).GetString() + " [" +
                   grid.GetItemText(row, kLabelPrefixCol).GetString() + "|" +
                   grid.GetItemText(row, kLabelSuffixCol).GetString() + "] " +
                   grid.GetItemText(row, kLabelValueCol).GetString() + "\n";
        }
        return out;
    }
    static std::string titleOf(User& u) {
        CString text;
        labelsDialog(u).title.GetWindowText(text);
        return text.GetString();
    }
};

TEST_F(LabelsDialog, TransformerShowsItsRowsWithItsLabelsAndEditsOnlyPrefixAndSuffix) {
    const AcDbObjectId device = addDevice("Panel", 1);
    // One label is present beforehand, so exactly one row, Secondary Volts, should come up checked
    // and carry its suffix.
    addLabels<oneLineDevice>(device, {{"VOLTS", "", "V"}});
    std::string title, rows, name, focus;
    std::string afterEdit, keyAfter, fieldAfter, valueAfter;
    EXPECT_EQ(call(kEdit, entityArg(device),
                   [&](User& u) {
                       auto& d = labelsDialog(u);
                       title = titleOf(u);
                       rows = rowsOf(d.grid);
                       name = d.GetDialogName().GetString();
                       focus = std::to_string(d.grid.GetFocusRow()) + "," +
                               std::to_string(d.grid.GetFocusColumn());
                       // The key column is part of the grid but has no width; the key is what ties
                       // a row to its label.
                       EXPECT_EQ(d.grid.GetColumnWidth(kLabelKeyCol), 0);
                       // Columns are 0 key, 1 check, 2 field, 3 prefix, 4 suffix and 5 value. Row
                       // 4 is Secondary Volts.
                       EXPECT_TRUE(u.editGridCell("1025", "4", "3", "Sec "));
                       afterEdit = d.grid.GetItemText(4, kLabelValueCol).GetString();
                       // The results of these three edits are not checked; the cell texts read
                       // below show whether anything changed.
                       u.editGridCell("1025", "4", "0", "NOTE1");
                       u.editGridCell("1025", "4", "2", "Other");
                       u.editGridCell("1025", "4", "5", "Other");
                       keyAfter = d.grid.GetItemText(4, kLabelKeyCol).GetString();
                       fieldAfter = d.grid.GetItemText(4, kLabelFieldCol).GetString();
                       valueAfter = d.grid.GetItemText(4, kLabelValueCol).GetString();
                       EXPECT_TRUE(u.click("Cancel"));
                   }),
              "nil");
    EXPECT_EQ(status, RSRSLT);
    EXPECT_EQ(title, "Transformer MSB");
    EXPECT_EQ(name, "qv_elec:editOneLineLabels");
    // The focus starts on the first data row, in the field column.
    EXPECT_EQ(focus, "1,2");
    EXPECT_EQ(rows,
              "- Description [|] MSB\n- KVA [|] \n- Primary Volts [|] \n"
              "x Secondary Volts [|V] 480V\n- Number of Lugs [|] \n"
              "- Transformer Primary Length [|] \n- Fault @ Transformer Primary [|] \n"
              "- Fault @ Transformer Secondary [|] 0\n- Connected kVA [|] \n"
              "- Calculated kVA [|] \n- AIC Specification [|] \n- Feeder Size [|] \n"
              "- Wire Size [|] \n- Location [|] \n- Note 1 [|] \n- Note 2 [|] \n"
              "- Extra One-Line Diagram Note [|] \n");
    EXPECT_EQ(afterEdit, "Sec 480V") << "the value follows the prefix at once";
    EXPECT_EQ(keyAfter, "VOLTS") << "the hidden key cannot be edited";
    EXPECT_EQ(fieldAfter, "Secondary Volts");
    EXPECT_EQ(valueAfter, "Sec 480V");
    EXPECT_EQ(labelsOf<oneLineDevice>(device), "VOLTS[|V]=480V@100,0") << "Cancel changes nothing";
}

TEST_F(LabelsDialog, OkUpdatesRemovesAndAddsLabelsAskingForEachNewPoint) {
    const AcDbObjectId device = addDevice("Panel", 1);
    // "bogus" has no row; the second free note and the second VOLTS label are not on the grid.
    addLabels<oneLineDevice>(device, {{"VOLTS", "", "V"},
                                      {"sDescription", "", ""},
                                      {"bogus", "B", ""},
                                      {"", "first", ""},
                                      {"", "second", ""},
                                      {"VOLTS", "again ", ""}});
    // One answer for each newly checked row, taken in row order: KVA gets the point and Primary
    // Volts the cancel.
    qv::input::push(Answer::point(10, 20));
    qv::input::push(Answer::cancel());
    call(kEdit, entityArg(device), [&](User& u) {
        EXPECT_TRUE(u.editGridCell("1025", "4", "3", "Sec "));  // update VOLTS
        EXPECT_TRUE(u.toggleGridCheck("1025", "1", "1"));       // remove sDescription
        EXPECT_TRUE(u.toggleGridCheck("1025", "2", "1"));       // add KVA at 10,20
        EXPECT_TRUE(u.editGridCell("1025", "2", "4", " kVA"));
        EXPECT_TRUE(u.toggleGridCheck("1025", "3", "1"));  // the point is cancelled
        EXPECT_TRUE(u.click("OK"));
    });
    // The updated label keeps its place and point, and the new one goes to the end. "bogus", at x
    // = 102, is dropped on OK because its key has no row, while the duplicates at 104 and 105 stay
    // untouched because their keys do have one. KVA has no value here, so its text is the suffix
    // alone.
    EXPECT_EQ(labelsOf<oneLineDevice>(device),
              "VOLTS[Sec |V]=Sec 480V@100,0; [first|]=first@103,0; [second|]=second@104,0; "
              "VOLTS[again |]=again 480@105,0; dXFMRKva[| kVA]= kVA@10,20");
    // The cancelled row was asked for too; the cancel drops that one label and OK still completes
    // the rest.
    const std::vector<std::string> expected = {"\nInsertion point for KVA:",
                                               "\nInsertion point for Primary Volts:"};
    EXPECT_EQ(qv::input::prompts(), expected);
}

TEST_F(LabelsDialog, EquipmentRowsAndFreeNotes) {
    const AcDbObjectId device = addDevice("EquL", 30);
    std::string title;
    std::vector<std::string> keys;
    // Two rows will be checked, so two points are needed: 1,2 for the starter note and 3,4 for the
    // free note.
    qv::input::push(Answer::point(1, 2));
    qv::input::push(Answer::point(3, 4));
    call(kEdit, entityArg(device), [&](User& u) {
        auto& d = labelsDialog(u);
        title = titleOf(u);
        for (int row = 1; row < d.grid.GetRowCount(); ++row)
            keys.push_back(d.grid.GetItemText(row, kLabelKeyCol).GetString());
        // Grid rows count from 1 and the key vector from 0, so row 21 is keys[20],
        // sStarterSchNote2.
        EXPECT_TRUE(u.toggleGridCheck("1025", "21", "1"));  // Starter Note 2
        EXPECT_TRUE(u.toggleGridCheck("1025", "25", "1"));  // Extra One-Line Note
        // The last row has an empty key, so its label consists of the typed text: "See " and "E-1"
        // give "See E-1".
        EXPECT_TRUE(u.editGridCell("1025", "25", "3", "See "));
        EXPECT_TRUE(u.editGridCell("1025", "25", "4", "E-1"));
        EXPECT_TRUE(u.click("OK"));
    });
    EXPECT_EQ(title, "Equipment AHU-1");
    // The size is asserted first because the lines below index up to 21.
    ASSERT_EQ(keys.size(), 25u);
    EXPECT_EQ(keys[19], "sStarterSchNote1");
    EXPECT_EQ(keys[20], "sStarterSchNote2");
    EXPECT_EQ(keys[21], "sStarterSchNote3");
    EXPECT_EQ(labelsOf<oneLineDevice>(device),
              "sStarterSchNote2[|]=S2@1,2; [See |E-1]=See E-1@3,4");
}

TEST_F(LabelsDialog, FeederShowsTheCircuitRows) {
    const AcDbObjectId feeder = addFeeder(10);
    addLabels<oneLineConnection>(feeder, {{"ixCircuit", "", ""}});
    tblCircuit* circuits = getApplication()->GetTblCircuit();
    // The lookup makes row 10 the current one, and the name is then read from that row. A failed
    // lookup ends the test, since the expected texts would be meaningless.
    ASSERT_TRUE(circuits->FindByIx(10));
    const std::string fullName = circuits->GetFullCircuitName().GetString();
    std::string title, rows;
    call(kEdit, entityArg(feeder), [&](User& u) {
        title = titleOf(u);
        rows = rowsOf(labelsDialog(u).grid);
        // The row starts checked because the feeder has an ixCircuit label, so one toggle unchecks
        // it and OK removes the label.
        EXPECT_TRUE(u.toggleGridCheck("1025", "1", "1"));
        EXPECT_TRUE(u.click("OK"));
    });
    EXPECT_EQ(title, "Circuit " + fullName);
    // The full circuit name varies with the data, so the first row is compared on its own and the
    // fixed rows after it.
    EXPECT_EQ(rows.substr(0, rows.find('\n')), "x Description [|] " + fullName);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 5);
    EXPECT_EQ(rows.substr(rows.find('\n') + 1),
              "- Breaker Size [|] \n- Breaker Size and Poles [|] \n- Feeder [|] \n"
              "- Wire Size [|] \n");
    EXPECT_EQ(labelsOf<oneLineConnection>(feeder), "") << "unchecked: removed";
}

// A symbol whose row is gone or whose kind has no catalog gets an empty grid, and OK keeps its
// labels.
struct NoCatalogCase {
    // Used as the suffix of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    const char* kind;
    long index;
    const char* title;
};

class LabelsWithoutCatalog : public LabelsDialog,
                             public ::testing::WithParamInterface<NoCatalogCase> {};

TEST_P(LabelsWithoutCatalog, ShowsNoRowsAndOkKeepsTheLabels) {
    const NoCatalogCase& c = GetParam();
    const AcDbObjectId device = addDevice(c.kind, c.index);
    addLabels<oneLineDevice>(device, {{"sDescription", "", ""}, {"", "note", ""}});
    // The text is taken before the dialog runs, so the comparison covers keys, texts, points and
    // order.
    const std::string before = labelsOf<oneLineDevice>(device);
    std::string title;
    // A grid has at least its header here, so -1 remains visible if the driver never ran.
    int rows = -1;
    call(kEdit, entityArg(device), [&](User& u) {
        title = titleOf(u);
        rows = labelsDialog(u).grid.GetRowCount();
        EXPECT_TRUE(u.click("OK"));
    });
    EXPECT_EQ(title, c.title);
    // With no rows there is nothing to match keys against, and OK keeps even the keyed label. That
    // differs from a grid that has rows, where a label with an unknown key is removed.
    EXPECT_EQ(rows, 1) << "the header only";
    EXPECT_EQ(labelsOf<oneLineDevice>(device), before);
}

// The cases reach the same fallback title in different ways: a panel type without a catalog, a
// missing row in either table, and a kind that is neither Panel nor EquL.
INSTANTIATE_TEST_SUITE_P(
    Cases, LabelsWithoutCatalog,
    ::testing::Values(NoCatalogCase{"LowVoltagePanel", "Panel", 7, "Panel XXX"},
                      NoCatalogCase{"MissingPanelRow", "Panel", 99, "Panel XXX"},
                      NoCatalogCase{"MissingEquipmentRow", "EquL", 99, "Panel XXX"},
                      NoCatalogCase{"UnknownKind", "Other", 1, "Panel XXX"}),
    [](const ::testing::TestParamInfo<NoCatalogCase>& info) { return info.param.name; });

TEST_F(LabelsDialog, AnEntityThatCannotBeOpenedForWritingIsLeftAlone) {
    const AcDbObjectId device = addDevice("Panel", 1);
    addLabels<oneLineDevice>(device, {{"VOLTS", "", "V"}});
    // Checking row 1 would normally use this point. It stays queued, because the entity has to be
    // opened for writing before points are asked for.
    qv::input::push(Answer::point(10, 20));
    call(kEdit, entityArg(device), [&](User& u) {
        EXPECT_TRUE(u.toggleGridCheck("1025", "1", "1"));
        // Row 4 starts checked, so this asks for a removal while row 1 asks for an addition;
        // neither may take effect.
        EXPECT_TRUE(u.toggleGridCheck("1025", "4", "1"));
        // Another reader holds the entity while OK runs.
        AcDbObjectPointer<oneLineDevice> reader(device, AcDb::kForRead);
        // Without the open reader the write would succeed and the test would prove nothing.
        ASSERT_TRUE(reader);
        EXPECT_TRUE(u.click("OK"));
    });
    EXPECT_EQ(labelsOf<oneLineDevice>(device), "VOLTS[|V]=480V@100,0");
    EXPECT_TRUE(qv::input::prompts().empty()) << "no point is asked";
    // The unused point is removed so that it cannot answer a prompt of a later test.
    qv::input::clear();
}

TEST_F(LabelsDialog, WorkersOpenTheDialogOnlyForOneLineEntities) {
    const AcDbObjectId line = addLine();
    bool opened = false;
    // Shared by all three calls. It closes the dialog at once, so only the opening itself is
    // observed.
    auto watch = [&](User& u) {
        opened = true;
        u.click("Cancel");
    };
    EXPECT_EQ(call(kEdit, entityArg(line), watch), "nil");
    EXPECT_FALSE(opened) << "a line is no one-line entity";
    // A call that opens no dialog leaves its driver waiting, and it has to go before the next call
    // queues another.
    qv::ui::clearModalDrivers();
    EXPECT_EQ(call(kEdit, acutBuildList(RTLONG, 5L, 0), watch), "nil");
    // The printed result is nil in both refusals, so only the status tells a wrong argument type
    // from an entity of the wrong class.
    EXPECT_EQ(status, RSERR) << "wrong type of arguments";
    EXPECT_FALSE(opened);
    qv::ui::clearModalDrivers();

    // The picking function skips what its filter refuses and edits what it picks.
    const AcDbObjectId device = addDevice("EquL", 30);
    ads_name name;
    acdbGetAdsName(name, device);
    qv::input::push(Answer::entity({name[0], name[1]}));
    std::string title;
    EXPECT_EQ(call(kPickAndEdit, nullptr,
                   [&](User& u) {
                       title = titleOf(u);
                       u.click("Cancel");
                   }),
              "nil");
    EXPECT_EQ(title, "Equipment AHU-1");
    EXPECT_EQ(status, RSRSLT);
    const std::vector<std::string>& prompts = qv::input::prompts();
    // Asserted first, because front() on an empty vector is undefined.
    ASSERT_FALSE(prompts.empty());
    EXPECT_EQ(prompts.front(), "\nSelect one-line entity to edit:  ");
}

// Every catalog: its size and keys that differ within it; device types without a catalog.
TEST(LabelCatalogs, HaveTheirRowsAndDistinctKeys) {
    // Indexed by the panel type code, 0 to 9; a new catalog row means raising the number at its
    // code.
    const int sizes[] = {19, 17, 15, 16, 17, 20, 20, 13, 19, 19};
    auto check = [](const CLabelCatalogEntry* entries, int count, const std::string& what) {
        std::set<std::string> keys;
        // insert() reports false for a key already in the set. A repeated key would let one label
        // match two rows. The empty key counts as well, so a catalog can hold one free note at
        // most.
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(keys.insert(entries[i].key).second) << what << " " << entries[i].key;
        EXPECT_STREQ(entries[count - 1].key, "") << what << ": ends with the free note";
    };
    for (long code = 0; code < 10; ++code) {
        const CLabelCatalogEntry* entries = nullptr;
        int count = 0;
        ASSERT_TRUE(getPanelLabelCatalog(code, entries, count)) << code;
        EXPECT_EQ(count, sizes[code]) << code;
        check(entries, count, "type " + std::to_string(code));
        const CLabelCatalogEntry* again = nullptr;
        getPanelLabelCatalog(code, again, count);
        // The same address on a second call means callers may keep the pointer, as the table is
        // not rebuilt.
        EXPECT_EQ(again, entries) << "built once";
    }
    // The codes just outside the range on both sides, and one further on, have no catalog.
    for (long code : {10L, -1L, 11L}) {
        const CLabelCatalogEntry* entries = nullptr;
        int count = 0;
        EXPECT_FALSE(getPanelLabelCatalog(code, entries, count)) << code;
    }
    const CLabelCatalogEntry* entries = nullptr;
    int count = 0;
    ASSERT_TRUE(getEquipmentLabelCatalog(entries, count));
    EXPECT_EQ(count, 25);
    check(entries, count, "equipment");
    // Only the size is checked for circuits: their grid ends with Wire Size, not with a free note.
    ASSERT_TRUE(getCircuitLabelCatalog(entries, count));
    EXPECT_EQ(count, 5);
}

}  // namespace
