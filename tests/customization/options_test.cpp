// The Options dialog, driven from its own option table: every stored option comes back from OK
// exactly as it was stored, every kind shows the text a user reads, an empty database gets a row
// for every key, and standards mode, the dependent rows and the keyed lists.
#include "customization/option_table.h"
#include "customization/options_dialog.h"
#include "database/tables/tblGlobal.h"
#include "fixture.h"

namespace {

using User = qv::ui::ScriptedUser;
using K = OptionEntry::Kind;

// A stored value for an option of each kind, and the text the dialog shows for it.
struct Stored {
    // Picks the column: true stores text in dNumber with bNumeric -1, false stores it in sText
    // with bNumeric 0.
    bool numeric;
    std::string text;  // sText, or dNumber as SQL
    std::string shown;
};

// Looks at particular keys first, then at the option's code list, and last at its kind. The order
// matters because a key with its own format or lookup table would otherwise get a value that
// merely suits its kind.
Stored storedFor(const OptionEntry& e) {
    const std::string key = e.key;
    // Stored in inches and shown as feet and inches: 150.5 is 12 feet (144) and 6.5 inches.
    if (key == "FEEDER_EXTRALENGTH")
        return {true, "150.5", "12-6.5"};
    if (key == "PANSCH_DECIMAL_COUNT")
        return {true, "3", "3"};
    // This option and the wire sizing one store the key of a row in another table and show its
    // description; the keys 1 and 7 are those SetUp inserts.
    if (key == "circuit-defaultLayerSystem")
        return {true, "1", "Tenant fit-out"};
    if (key == "WIRE SIZING OPTION")
        return {true, "7", "NEC copper"};
    if (key == "INSERT3D")
        return {false, "0", "No"};
    if (key == "PHOTO_BASEUNIT")
        return {false, "FOOT", "Foot"};
    // Options with a code list store the code and show its text, so the two strings can differ.
    const auto codes = optionCodes(e.key);
    if (!codes.empty())
        return {false, codes.back().code, codes.back().shown};
    switch (e.kind) {
        case K::YesNo:
            return {false, "YES", "Yes"};
        // This kind stores "1" where YesNo stores "YES", though both show "Yes".
        case K::YesNo10:
            return {false, "1", "Yes"};
        case K::Number:
            return {true, "2.5", "2.5"};
        // Needs at least one choice in the option's list, as back() on an empty one is undefined.
        case K::DropList:
        case K::EditableList:
            return {false, e.choices.back(), e.choices.back()};
        case K::Block:
            return {false, "CUST-BLOCK", "CUST-BLOCK"};
        // The quotes test that the text survives both the SQL that stores it and the dialog's own
        // save.
        default:
            return {false, "text 'quoted'", "text 'quoted'"};
    }
}

class Options : public CustomizationTest {
  protected:
    void SetUp() override {
        CustomizationTest::SetUp();
        // Both files get the lookup rows, with fixed keys, so the keyed lists find their
        // descriptions whichever database they are read from.
        for (const std::string& file : {projectFile, standardsFile})
            exec(file, {"insert into tblLayerSystem (ixLayerSystem, sDescription, iSortOrder) "
                        "values (1, 'Tenant fit-out', 1)",
                        "insert into tblWireSizingOption (ixWireSizingOption, sDescription, "
                        "iSortOrder) values (7, 'NEC copper', 1)"});
    }
    // Leaves out headings and, by default, the tick-mark kinds, whose values live in
    // tblDwgTickMark and not in tblGlobal. The result holds pointers into the option table and no
    // copies, so the table must outlive it.
    static std::vector<const OptionEntry*> options(bool withTicks = false) {
        std::vector<const OptionEntry*> out;
        for (const OptionEntry& e : optionTable())
            if (e.kind != K::Heading && e.kind != K::Subheading &&
                (withTicks || (e.kind != K::TickBlock && e.kind != K::TickSpacing)))
                out.push_back(&e);
        return out;
    }
    // Gives each option outside the tick marks one row in tblGlobal, with the value storedFor()
    // picks, so a test can tell a changed value from one left alone.
    void storeAll() {
        CProjectDatabase db;
        bool inUse = false;
        ASSERT_TRUE(db.Open(projectFile.c_str(), inUse));
        for (const OptionEntry* e : options()) {
            const Stored s = storedFor(*e);
            std::string text = s.text;
            std::string::size_type at = 0;
            // Doubles each quote for SQL, so "text 'quoted'" becomes "text ''quoted''". Stepping
            // on by two passes the pair; a step of one would find the same quote again and never
            // end.
            while ((at = text.find('\'', at)) != std::string::npos) {
                text.insert(at, "'");
                at += 2;
            }
            const std::string sql =
                s.numeric
                    ? std::string("insert into tblGlobal (sKey, bNumeric, dNumber) values ('") +
                          e->key + "', -1, " + s.text + ")"
                    : std::string("insert into tblGlobal (sKey, bNumeric, sText) values ('") +
                          e->key + "', 0, '" + text + "')";
            EXPECT_TRUE(db.Execute(sql.c_str())) << sql;
        }
        db.Close();
    }
    // Turns a row into one string, such as "INSERT3D|0|1|NULL". The ifnull calls are needed
    // because in SQLite joining NULL with || makes the whole result NULL.
    std::vector<std::string> globals(const std::string& file) {
        return column(file,
                      "select sKey || '|' || bNumeric || '|' || ifnull(sText, 'NULL') || '|' || "
                      "ifnull(dNumber, 'NULL') from tblGlobal order by sKey");
    }
    void run(std::function<void(User&, COptionsCustomization&)> user, bool standards = false) {
        qv::ui::pushModalDriver([user](User& u) {
            if (auto* d = dynamic_cast<COptionsCustomization*>(&u.dialog()))
                user(u, *d);
        });
        auto found = qv::lisp::findExternal("qv_elec-customizeOptions");
        ASSERT_TRUE(found.has_value());
        // In standards mode the options file comes before the standards file. Without the two
        // paths the function works on the project's own database.
        resbuf* args = standards ? acutBuildList(RTSTR, "blocks/", RTSTR, projectFile.c_str(),
                                                 RTSTR, standardsFile.c_str(), 0)
                                 : acutBuildList(RTSTR, "blocks/", 0);
        auto outcome = qv::lisp::callExternal(*found, args);
        acutRelRb(outcome.result);
        acutRelRb(args);
    }
    // Searches column 2, which holds the option's key; column 1 holds its value. Hides the base
    // class's rowOfKey, which takes a numeric key and another dialog type.
    static int rowOfKey(COptionsCustomization& d, const char* key) {
        for (int row = 1; row < d.grid.GetRowCount(); ++row)
            if (d.grid.GetItemText(row, 2) == key)
                return row;
        return -1;
    }
};

TEST_F(Options, EveryStoredOptionIsShownAsReadAndSavedBackUnchanged) {
    storeAll();
    // Read back from the database and not built from storedFor(), so the comparison after OK
    // covers numbers as SQLite itself formats them.
    const auto before = globals(projectFile);
    run([](User& u, COptionsCustomization& d) {
        for (const OptionEntry* e : options()) {
            SCOPED_TRACE(e->key);
            const int row = rowOfKey(d, e->key);
            ASSERT_GT(row, 0);
            // The shown text must also read back to the stored value, since OK saves from the
            // dialog: "12-6.5" has to become 150.5 again.
            EXPECT_EQ(d.grid.GetItemText(row, 1), storedFor(*e).shown.c_str());
        }
        u.click("OK");
    });
    EXPECT_EQ(globals(projectFile), before);
    EXPECT_EQ(qv::cmdline::text(), "");
}

TEST_F(Options, AnEmptyStoreGetsARowForEveryKeyAndTheTickMarksAtOnce) {
    run([](User& u, COptionsCustomization& d) {
        int optionRows = 0;
        // Headings have an empty key column, which is how the count passes over them.
        for (int row = 1; row < d.grid.GetRowCount(); ++row)
            if (!d.grid.GetItemText(row, 2).IsEmpty())
                ++optionRows;
        EXPECT_EQ(optionRows, 92);
        // Nothing is stored yet, so this is the option's default.
        EXPECT_EQ(d.grid.GetItemText(rowOfKey(d, "INSERT3D"), 1), "Yes");
        u.click("Cancel");
    });
    // Cancelled, but the missing tick-mark kinds were made when the dialog opened.
    EXPECT_EQ(column(projectFile,
                     "select sKey || ':' || sBlockName || ':' || dExtraSpacing from "
                     "tblDwgTickMark order by sKey"),
              (std::vector<std::string>{"GROUND:QV_ELEC-TICKDOT:0.03", "HOT:QV_ELEC-TICKSHORT:0.03",
                                        "ISOGROUND:QV_ELEC-TICKDOT2:0.03",
                                        "NEUTRAL:QV_ELEC-TICKLONG:0.03", "SPACE:QV_ELEC:0.03",
                                        "SWITCH:QV_ELEC:0.03", "TRAVEL:QV_ELEC:0.03"}));
    // Cancel left tblGlobal without a row, although the tick marks were written.
    EXPECT_TRUE(globals(projectFile).empty());

    run([](User& u, COptionsCustomization&) { u.click("OK"); });
    const auto stored = globals(projectFile);
    // One row per option outside the tick marks, so this also shows that none was stored twice.
    EXPECT_EQ(stored.size(), options().size());
    // Compares the entire row string, so a wrong bNumeric or a value in the wrong column fails as
    // well.
    auto has = [&](const std::string& row) {
        return std::find(stored.begin(), stored.end(), row) != stored.end();
    };
    EXPECT_TRUE(has("INSERT3D|0|1|NULL"));
    EXPECT_TRUE(has("OLD-SHOWLUGS|0|NO|NULL"));
    EXPECT_TRUE(has("LOAD_METHOD_1|0|Fixed Demand Factor|NULL"));
    EXPECT_TRUE(has("CUSTOM_TYPE_2|0|Continuous|NULL"));
    // A keyed list with nothing chosen is stored as numeric with a NULL number, whereas a plain
    // number left blank, as in REC-CIRCNTLIMIT below, becomes 0.0.
    EXPECT_TRUE(has("WIRE SIZING OPTION|-1|NULL|NULL"));
    EXPECT_TRUE(has("circuit-defaultLayerSystem|-1|NULL|NULL"));
    EXPECT_TRUE(has("REC-CIRCNTLIMIT|-1|NULL|0.0"));
}

TEST_F(Options, StandardsModeHasNoWireSizingRow) {
    bool ran = false;
    run(
        [&](User& u, COptionsCustomization& d) {
            ran = true;
            EXPECT_TRUE(d.bStandardsMode);
            EXPECT_EQ(rowOfKey(d, "WIRE SIZING OPTION"), -1);
            // The two neighbours follow each other directly, so the missing wire sizing row leaves
            // no blank line behind.
            EXPECT_EQ(rowOfKey(d, "UPSIZE_DISPLAY"), rowOfKey(d, "CUSTOM_TYPE_2") + 1);
            u.click("OK");
        },
        true);
    // The driver skips its script when another dialog opens, so without this flag the checks
    // inside could go unrun.
    EXPECT_TRUE(ran);
    // The tick marks live in the standards file, the options in the options file.
    EXPECT_EQ(column(standardsFile, "select count(*) from tblDwgTickMark"),
              (std::vector<std::string>{"7"}));
    // 91 option rows, of which 13 are the tick marks'.
    EXPECT_EQ(column(projectFile, "select count(*) from tblGlobal"),
              (std::vector<std::string>{"78"}));
}

TEST_F(Options, DependentRowsAndKeyedLists) {
    exec(projectFile,
         {"insert into tblGlobal (sKey, bNumeric, sText) values ('HR-SHOWCALLOUT', 0, 'NO')",
          "insert into tblGlobal (sKey, bNumeric, dNumber) values ('circuit-defaultLayerSystem', "
          "-1, 1)",
          "insert into tblGlobal (sKey, bNumeric, dNumber) values ('WIRE SIZING OPTION', -1, 7)"});
    run([](User& u, COptionsCustomization& d) {
        const int callout = rowOfKey(d, "HR-SHOWCALLOUT");
        // The row below the callout option depends on it and is drawn grey while callouts are off.
        EXPECT_EQ(d.grid.GetItemFgColour(callout + 1, 0), GetSysColor(COLOR_GRAYTEXT));
        // The result isn't tested because the choice is meant to fail; the failure it records is
        // cleared two lines down so that it doesn't count against the test.
        u.chooseGridCell("1048", std::to_string(callout + 1), "1", "Yes");
        EXPECT_EQ(d.grid.GetItemText(callout + 1, 1), "");  // locked while callouts are off
        qv::ui::clearActionFailures();
        // Turning callouts on has to come first, as it is what unlocks the row below for the next
        // choice.
        EXPECT_TRUE(u.chooseGridCell("1048", std::to_string(callout), "1", "Yes"));
        EXPECT_TRUE(u.chooseGridCell("1048", std::to_string(callout + 1), "1", "No"));
        const int method = rowOfKey(d, "LOAD_METHOD_1");
        EXPECT_TRUE(
            u.chooseGridCell("1048", std::to_string(method), "1", "Variable Demand Factor"));
        // Choosing the variable method greys the value of the row that follows.
        EXPECT_EQ(d.grid.GetItemFgColour(method + 1, 1), GetSysColor(COLOR_GRAYTEXT));
        // The layer system is saved by its key, whatever its description.
        const int layers = rowOfKey(d, "circuit-defaultLayerSystem");
        EXPECT_EQ(d.grid.GetItemText(layers, 1), "Tenant fit-out");
        u.click("OK");
    });
    // The expected values show that sKey sorts without regard to case: the layer system comes
    // first with 1, then callouts YES, ticks NO, the load method, and wire sizing 7.
    EXPECT_EQ(column(projectFile,
                     "select ifnull(sText, dNumber) from tblGlobal where sKey in "
                     "('HR-SHOWCALLOUT', 'HR-SHOWTICKS', 'LOAD_METHOD_1', "
                     "'circuit-defaultLayerSystem', 'WIRE SIZING OPTION') order by "
                     "sKey"),
              (std::vector<std::string>{"1", "YES", "NO", "Variable Demand Factor", "7"}));

    // A description the database no longer has leaves the stored number as it was.
    exec(projectFile,
         {"update tblGlobal set dNumber = 5 where sKey = 'circuit-defaultLayerSystem'"});
    run([](User& u, COptionsCustomization&) { u.click("OK"); });
    EXPECT_EQ(column(projectFile,
                     "select dNumber from tblGlobal where sKey = 'circuit-defaultLayerSystem'"),
              (std::vector<std::string>{"5"}));
}

// A numeric option reads the decimal number at the start of its text (0 when there is none); a
// number it cannot hold is refused and the cell keeps its text.
struct OptionNumberCase {
    const char* name;
    const char* key;
    const char* typed;
    const char* refusal;  // nullptr when accepted
    // Must return one value in one row, since the result is compared with a list of a single
    // string.
    const char* query;
    // For a refused entry this is the value from before the edit, which shows that OK did not
    // write the typed text.
    const char* stored;
};

class OptionNumbers : public Options, public ::testing::WithParamInterface<OptionNumberCase> {};

TEST_P(OptionNumbers, HoldOnlyWhatTheirOptionsCan) {
    const OptionNumberCase& c = GetParam();
    // Provides the values a refusal must preserve, such as 3 for the decimal count and 2.5 for the
    // ampere limit. The tick-mark spacing isn't among them; its 0.03 is what the dialog creates on
    // opening.
    storeAll();
    run([&](User& u, COptionsCustomization& d) {
        const int row = rowOfKey(d, c.key);
        ASSERT_GT(row, 0);
        const CString before = d.grid.GetItemText(row, 1);
        // The edit itself succeeds even for a refused number: the refusal shows as a message box
        // and the old text back in the cell.
        EXPECT_TRUE(u.editGridCell("1048", std::to_string(row), "1", c.typed)) << u.lastError();
        if (c.refusal) {
            EXPECT_EQ(d.grid.GetItemText(row, 1), before);
        }
        u.click("OK");
    });
    std::vector<std::string> shown;
    for (const auto& box : qv::ui::messageBoxes()) shown.push_back(box.text);
    // Also fails when an accepted value brings up a message or a refused one brings up two.
    EXPECT_EQ(shown, c.refusal ? std::vector<std::string>{c.refusal} : std::vector<std::string>{});
    EXPECT_EQ(column(projectFile, c.query), (std::vector<std::string>{c.stored}));
}

constexpr const char* kDecimals =
    "select ifnull(dNumber, 'NULL') from tblGlobal where sKey = 'PANSCH_DECIMAL_COUNT'";
constexpr const char* kAmpLimit =
    "select ifnull(dNumber, 'NULL') from tblGlobal where sKey = 'CIRAMPSLIMIT'";
// Tick-mark spacings are read from their own table; the part after the colon in the option's key,
// here HOT, is the sKey there.
constexpr const char* kHotSpacing = "select dExtraSpacing from tblDwgTickMark where sKey = 'HOT'";
constexpr const char* kWholeMessage = "Enter a whole number from -2147483648 to 2147483647.";
constexpr const char* kTooLargeMessage = "The number is too large.";
// 99999999999 exceeds 2147483647 and 2.5 isn't whole, so the decimal count stays 3. 1e400 is past
// the largest double, about 1.8e308. "nan" and "inf" start with no digit and give 0, and "0x10"
// gives 0 because reading stops at the x. In "nan-6" the feet count as 0 and the 6 inches remain.
const OptionNumberCase kOptionNumbers[] = {
    {"DecimalsBeyondALong", "PANSCH_DECIMAL_COUNT", "99999999999", kWholeMessage, kDecimals, "3"},
    {"DecimalsWithAFraction", "PANSCH_DECIMAL_COUNT", "2.5", kWholeMessage, kDecimals, "3"},
    {"NumberTooLarge", "CIRAMPSLIMIT", "1e400", kTooLargeMessage, kAmpLimit, "2.5"},
    {"NumberNotANumberIsNoNull", "CIRAMPSLIMIT", "nan", nullptr, kAmpLimit, "0"},
    {"NumberHexadecimal", "CIRAMPSLIMIT", "0x10", nullptr, kAmpLimit, "0"},
    {"SpacingInfinityIsNoNumber", "tblDwgTickMark-dExtraSpacing:HOT", "inf", nullptr, kHotSpacing,
     "0"},
    {"SpacingTooLarge", "tblDwgTickMark-dExtraSpacing:HOT", "1e400", kTooLargeMessage, kHotSpacing,
     "0.03"},
    {"FeederLengthFeetNotANumber", "FEEDER_EXTRALENGTH", "nan-6", nullptr,
     "select dNumber from tblGlobal where sKey = 'FEEDER_EXTRALENGTH'", "6"},
};
INSTANTIATE_TEST_SUITE_P(Cases, OptionNumbers, ::testing::ValuesIn(kOptionNumbers),
                         [](const ::testing::TestParamInfo<OptionNumberCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(Options, TheSecondDatabaseFailingClosesTheFirst) {
    auto found = qv::lisp::findExternal("qv_elec-customizeOptions");
    ASSERT_TRUE(found.has_value());
    const std::string missing = path("missing.qv");
    // The existing standards file goes first and the missing one second, so the failure comes when
    // one database is already open.
    resbuf* args =
        acutBuildList(RTSTR, "blocks/", RTSTR, standardsFile.c_str(), RTSTR, missing.c_str(), 0);
    auto outcome = qv::lisp::callExternal(*found, args);
    acutRelRb(outcome.result);
    acutRelRb(args);
    EXPECT_NE(qv::cmdline::text().find("Database Error"), std::string::npos);
    CProjectDatabase exclusive;
    // Opening the first file exclusively works only if the failed call has let go of it; on
    // success the returned text is the file's own path.
    EXPECT_EQ(std::string(exclusive.OpenChecked(standardsFile.c_str(), true, false)),
              standardsFile);
    exclusive.Close();
}

}  // namespace
