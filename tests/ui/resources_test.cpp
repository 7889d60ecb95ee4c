// The dialog resource format and its loader.
#include <gtest/gtest.h>

#include "platform/ui/olecontrol.h"
#include "platform/ui/resources.h"

namespace {

// One text covers the format's variants: an escaped quote in a caption, styles given as names
// joined by a bar or as a hex number, and items placed after END that refer back to the dialog.
TEST(DialogResources, ParseADialogWithItsControlsAndComboData) {
    qv::ui::ResourceSet set;
    std::string error;
    ASSERT_TRUE(qv::ui::parseResources(R"(
# comment
DIALOG 7 "Say \"hi\"" 100 50 FONT 8 "MS Sans Serif" STYLE WS_THICKFRAME
  listbox 10 "" 1 2 30 40 LBS_NOTIFY|LBS_SORT
  static -1 "A" 0 0 5 5
  static -1 "B" 0 0 5 5
  combobox 11 "" 1 2 3 4 0x3
  grid 12 "" 0 0 10 10
  preview 13 "" 0 0 10 10
END
COMBO-INIT 7 11 "x" "y z"
ICON 153 "qvelec.ico"
)",
                                       set, error))
        << error;
    const qv::ui::DialogTemplate& d = set.dialogs.at(7);
    EXPECT_EQ(d.caption, "Say \"hi\"");
    EXPECT_EQ(d.fontName, "MS Sans Serif");
    EXPECT_EQ(d.style, WS_THICKFRAME);
    // Both statics with id -1 are kept. Other ids must be unique within a dialog, as the
    // ControlIdTwice case below shows.
    ASSERT_EQ(d.controls.size(), 6u);
    EXPECT_EQ(d.control(10)->style, LBS_NOTIFY | LBS_SORT);
    // The text gives position and size, the rect holds edges: 1 + 30 = 31 and 2 + 40 = 42.
    EXPECT_EQ(d.control(10)->rect, CRect(1, 2, 31, 42));
    // The number 0x3 is the value of CBS_DROPDOWNLIST.
    EXPECT_EQ(d.control(11)->style, CBS_DROPDOWNLIST);
    EXPECT_EQ(d.control(12)->className, "MFCGridCtrl");
    EXPECT_EQ(d.control(13)->className, qv::ui::kPreviewControlClassId);
    EXPECT_EQ(d.comboEntries.at(11), (std::vector<std::string>{"x", "y z"}));
    EXPECT_EQ(set.icons.at(153).name, "qvelec.ico");
}

// The name becomes part of the test's name, so it must be unique and free of spaces. The message
// need only be a part of the error text.
struct BadCase {
    const char* name;
    const char* text;
    const char* message;
};

class BadResources : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadResources, AreRefusedWithTheLine) {
    qv::ui::ResourceSet set;
    std::string error;
    EXPECT_FALSE(qv::ui::parseResources(GetParam().text, set, error));
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    DialogResources, BadResources,
    ::testing::Values(
        BadCase{"UnknownControlKind",
                "DIALOG 1 \"x\" 10 10 FONT 8 \"f\"\n  knob 3 \"\" 0 0 1 1\nEND",
                "line 2: unknown control kind knob"},
        BadCase{"UnknownStyleFlag",
                "DIALOG 1 \"x\" 10 10 FONT 8 \"f\"\n  button 3 \"\" 0 0 1 1 BS_FANCY\nEND",
                "unknown style flag BS_FANCY"},
        BadCase{"ControlIdTwice",
                "DIALOG 1 \"x\" 10 10 FONT 8 \"f\"\n  button 3 \"\" 0 0 1 1\n  edit 3 \"\" 0 0 1 "
                "1\nEND",
                "control id 3 used twice"},
        BadCase{"NoEnd", "DIALOG 1 \"x\" 10 10 FONT 8 \"f\"\n", "has no END"},
        BadCase{"UnterminatedText", "DIALOG 1 \"x 10 10", "line 1: unterminated text"},
        BadCase{"ComboOfUnknownDialog", "COMBO-INIT 1 2 \"a\"", "unknown dialog"},
        BadCase{"CustomWithoutClass",
                "DIALOG 1 \"x\" 10 10 FONT 8 \"f\"\n  custom 3 \"\" 0 0 1 1\nEND", "needs CLASS"},
        BadCase{"UnknownItem", "WINDOW 1", "unknown item WINDOW"}),
    [](const auto& info) { return std::string(info.param.name); });

// The id must not occur in any other registered set, because the last check expects no template
// once "lookup-a" is gone.
TEST(DialogResources, LookupPrefersTheCurrentSetAndKeepsParseErrors) {
    ASSERT_TRUE(qv::ui::registerResourceText("lookup-a", nullptr,
                                             "DIALOG 4711 \"A\" 10 10 FONT 8 \"f\"\nEND"));
    EXPECT_EQ(qv::ui::findDialogTemplate(4711)->caption, "A");
    // A text that fails to parse is refused, and its error is kept under the name of its set.
    EXPECT_FALSE(qv::ui::registerResourceText("lookup-bad", nullptr, "DIALOG"));
    EXPECT_NE(qv::ui::resourceErrors().back().find("lookup-bad"), std::string::npos);
    qv::ui::unregisterResources("lookup-a");
    EXPECT_EQ(qv::ui::findDialogTemplate(4711), nullptr);
}

}  // namespace

namespace {

// The module's own resources load without error and hold its 21 dialogs and icon 153.
TEST(ModuleResources, HoldEveryDialogAndTheIcon) {
    // The list is shared by all sets and may hold the error that the lookup test provokes, so only
    // entries naming this module count.
    for (const std::string& error : qv::ui::resourceErrors())
        EXPECT_EQ(error.find("qvelec"), std::string::npos) << error;
    const qv::ui::ResourceSet* set = qv::ui::resourcesOf("qvelec");
    ASSERT_NE(set, nullptr);
    const int ids[] = {2007, 122, 117, 152, 115, 153,  151,  124, 127, 128, 130,
                       131,  132, 133, 146, 150, 2006, 2005, 141, 147, 145};
    // The equal count rules out extra dialogs, and the loop finds missing ones; together they pin
    // the exact set.
    EXPECT_EQ(set->dialogs.size(), std::size(ids));
    for (int id : ids) EXPECT_TRUE(set->dialogs.count(id)) << id;
    // Icons and dialogs are kept in separate maps, so 153 can be an id in both.
    EXPECT_TRUE(set->icons.count(153));
    // Every control a dialog creates can be created.
    for (const auto& [id, dialog] : set->dialogs) {
        for (const auto& c : dialog.controls) {
            // Only the return value matters here; the kind is an output that the call requires.
            qv::ui::ControlKind kind;
            EXPECT_TRUE(qv::ui::templateControlKind(c, kind)) << id << " " << c.id;
        }
    }
}

}  // namespace
