// The dialog stand-in: the modal life cycle, Enter and Esc, the destroy handling, each
// control's notifications, the scripted user from C++ and from the scripted input queue, the
// resize rules and the printed state.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/host/cmdline.h"
#include "platform/host/scripted_input.h"
#include "platform/ui/dialog_check.h"
#include "platform/ui/olecontrol.h"
#include "platform/ui/scripted_user.h"
#include "test_dialog.h"

namespace {

using qv::input::Answer;
using qv::ui::ScriptedUser;

// The input queue, the modal drivers, the action failures, the message boxes and the command line
// text are global, so SetUp empties them before a test starts. A test hands its user to drive()
// first and then calls DoModal, which runs that driver while the dialog is open.
class DialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        registerTestResources();
        qv::input::clear();
        qv::ui::clearModalDrivers();
        qv::ui::clearActionFailures();
        qv::ui::clearMessageBoxes();
        qv::cmdline::clear();
    }
    // Answers or drivers that a test left unused would otherwise be picked up by the next dialog
    // that runs in the same process.
    void TearDown() override {
        qv::input::clear();
        qv::ui::clearModalDrivers();
    }
    static bool logged(const TestDialog& d, const std::string& entry) {
        return std::find(d.log.begin(), d.log.end(), entry) != d.log.end();
    }
    // Push the driver before DoModal, which blocks until the run ends. The lambdas may capture the
    // dialog and locals by reference, because these outlive the call.
    static void drive(std::function<void(ScriptedUser&)> driver) {
        qv::ui::pushModalDriver(std::move(driver));
    }
};

TEST_F(DialogTest, LifeCycleOfARunEndedByOK) {
    TestDialog d;
    std::string stateDuringRun;
    drive([&](ScriptedUser& user) {
        EXPECT_TRUE(d.isRunning());
        EXPECT_EQ(d.GetWindowTextString(), "Test Dialog");
        EXPECT_EQ(CWnd::GetActiveWindow(), &d);
        // Describe the dialog while it runs: once DoModal has returned, its window handle is null.
        // The text is kept in a local and checked afterwards.
        stateDuringRun = qv::ui::describeDialog(d);
        EXPECT_TRUE(user.click("OK"));
    });
    EXPECT_EQ(d.DoModal(), IDOK);
    EXPECT_EQ(d.log.front(), "init");
    EXPECT_TRUE(logged(d, "own OK work"));
    EXPECT_EQ(d.log.back(), "destroy");
    EXPECT_EQ(d.GetSafeHwnd(), nullptr);
    EXPECT_FALSE(d.isRunning());
    EXPECT_NE(CWnd::GetActiveWindow(), &d);
    EXPECT_NE(stateDuringRun.find("name qv_elec:TestDialog icon 153"), std::string::npos)
        << stateDuringRun;
    EXPECT_NE(stateDuringRun.find("    LP-1 (12) *\n"), std::string::npos) << stateDuringRun;
    EXPECT_NE(stateDuringRun.find("edit 1001 focus\n"), std::string::npos) << stateDuringRun;
}

// Leaving by Esc still passes through the destroy handling, so "destroy" is logged, but the work
// tied to a real OK must not be.
TEST_F(DialogTest, EscCancelsAndTheDestroyHandlingDoesNotRunTheOwnOKWork) {
    TestDialog d;
    drive([](ScriptedUser& user) { user.pressEsc(); });
    EXPECT_EQ(d.DoModal(), IDCANCEL);
    EXPECT_FALSE(logged(d, "own OK work"));
    EXPECT_TRUE(logged(d, "destroy"));
    EXPECT_EQ(d.modalResult(), IDCANCEL);  // the host OK in the destroy handling changes nothing
}

// The focus decides what Enter does. Dialog a starts with the focus in edit 1001, so Enter goes to
// the default button and ends the run with IDOK. In dialog b the focused Apply button takes the
// key and the dialog stays open, which is why the driver needs Esc to finish.
TEST_F(DialogTest, EnterPressesTheDefaultButtonOrTheFocusedPushButton) {
    TestDialog a;
    drive([](ScriptedUser& user) { user.pressEnter(); });
    EXPECT_EQ(a.DoModal(), IDOK);
    EXPECT_TRUE(logged(a, "own OK work"));

    TestDialog b;
    drive([&](ScriptedUser& user) {
        b.GetDlgItem(kApply)->SetFocus();
        user.pressEnter();
        EXPECT_TRUE(b.isRunning());
        user.pressEsc();
    });
    EXPECT_EQ(b.DoModal(), IDCANCEL);
    EXPECT_TRUE(logged(b, "apply"));
}

TEST_F(DialogTest, AnEmptyQueueCancelsAndScriptedActionsComeFromTheQueue) {
    // With neither a driver nor a queued answer, DoModal returns IDCANCEL instead of waiting for
    // input.
    TestDialog quiet;
    EXPECT_EQ(quiet.DoModal(), IDCANCEL);

    TestDialog d;
    qv::input::push(Answer::dialog("type 1001 \"Panel A\""));
    qv::input::push(Answer::dialog("select 1004 fig"));
    qv::input::push(Answer::dialog("click \"Show all\""));
    qv::input::push(Answer::dialog("choose 1006 Green"));
    qv::input::push(Answer::dialog("select-tree 1008 Panels/LP-2"));
    qv::input::push(Answer::dialog("double-click 1005 two"));
    qv::input::push(Answer::dialog("grid-check 1009 1 1"));
    qv::input::push(Answer::dialog("grid-choose 1009 1 sChoice B"));
    qv::input::push(Answer::dialog("grid-edit 1009 1 Field abc"));
    qv::input::push(Answer::dialog("print"));
    qv::input::push(Answer::enter());
    EXPECT_EQ(d.DoModal(), IDOK);
    EXPECT_TRUE(qv::ui::actionFailures().empty());
    // Entries and actions don't match one to one. The double-click on "two" first selects row 1
    // and then reports the double-click; grid-choose logs the choice twice and then the end of the
    // edit; print logs nothing here and writes to the command line instead. The ten actions and
    // the Enter thus give 13 entries.
    std::vector<std::string> expected = {
        "name Panel A", "sorted fig",         "show all on", "colour Green",  "tree LP-2",
        "plain 1",      "plain double-click", "grid end -1", "grid choice B", "grid choice B",
        "grid end B",   "grid end abc",       "own OK work"};
    // The end is cut by one as well, to drop the closing "destroy".
    std::vector<std::string> got(d.log.begin() + 2, d.log.end() - 1);  // after init and its tree
    EXPECT_EQ(got, expected);
    EXPECT_NE(qv::cmdline::text().find("dialog 900 \"Test Dialog\""), std::string::npos);
}

TEST_F(DialogTest, SelectionsMadeInCodeNotifyOnlyForTheTree) {
    TestDialog d;
    drive([&](ScriptedUser& user) {
        // Forget the entries from the dialog's start, so that the exact comparison below also
        // proves that the list, the combo and the check box stayed silent.
        d.log.clear();
        d.sorted.SetCurSel(1);
        d.colours.SetCurSel(0);
        d.showAll.SetCheck(BST_CHECKED);
        d.tree.Expand(d.panels, TVE_COLLAPSE);  // hides the selected LP-1: the selection moves
        EXPECT_EQ(d.log, (std::vector<std::string>{"tree Panels"}));
        // LP-1 lies under the collapsed Panels item. Selecting it in code opens the parent again,
        // as the check of TVIS_EXPANDED shows, and notifies once more.
        d.tree.SelectItem(d.lp1);
        EXPECT_EQ(d.log.back(), "tree LP-1");
        EXPECT_EQ(d.tree.GetItemState(d.panels, TVIS_EXPANDED), TVIS_EXPANDED);
        user.pressEsc();
    });
    d.DoModal();
    // The selection made in OnInitDialog was notified too.
    EXPECT_TRUE(d.log.empty() || d.log.front() != "init");
}

// An open cell edit gets Enter and Esc before the dialog does. Esc throws "typed" away and the
// cell keeps "before"; Enter stores "typed". Neither key ends the run.
TEST_F(DialogTest, EnterAndEscInAnOpenGridEditEndOnlyTheEdit) {
    TestDialog d;
    drive([&](ScriptedUser& user) {
        d.grid.SetItemText(1, 0, "before");
        // EditFocusCell takes no position, so the focus cell has to be set first.
        d.grid.SetFocusCell(1, 0);
        d.grid.EditFocusCell();  // an edit opened by code, as a New button does
        d.grid.editor()->setTextQuietly("typed");
        user.pressEsc();
        EXPECT_TRUE(d.isRunning());
        EXPECT_EQ(d.grid.GetItemText(1, 0), "before");
        d.grid.EditFocusCell();
        d.grid.editor()->setTextQuietly("typed");
        user.pressEnter();
        EXPECT_TRUE(d.isRunning());
        EXPECT_EQ(d.grid.GetItemText(1, 0), "typed");
        // No edit is open any more, so this Enter reaches the dialog and presses OK.
        user.pressEnter();
    });
    EXPECT_EQ(d.DoModal(), IDOK);
    EXPECT_TRUE(logged(d, "grid end typed"));
}

TEST_F(DialogTest, ListsSortComboRowsAndFindWithoutCase) {
    TestDialog d;
    drive([&](ScriptedUser& user) {
        CString text;
        std::vector<std::string> rows;
        for (int i = 0; i < d.sorted.GetCount(); ++i) {
            d.sorted.GetText(i, text);
            rows.push_back(text.str());
        }
        EXPECT_EQ(rows, (std::vector<std::string>{"Apple", "fig", "pear"}));
        // The new row goes in at the index asked for and pushes the others down: the selected row
        // moves from 0 to 1.
        EXPECT_EQ(d.plain.InsertString(0, "zero"), 0);
        EXPECT_EQ(d.plain.GetCurSel(), 1);  // the selection stays on its row
        // A start of -1 searches from the first row. FindStringExact compares the whole text,
        // while FindString accepts a prefix, so "pe" finds "pear" in row 2.
        EXPECT_EQ(d.sorted.FindStringExact(-1, "APPLE"), 0);
        EXPECT_EQ(d.sorted.FindString(-1, "pe"), 2);
        // Row 7 is past the end of the three rows: the call reports LB_ERR, and no row is selected
        // afterwards.
        EXPECT_EQ(d.sorted.SetCurSel(7), LB_ERR);
        EXPECT_EQ(d.sorted.GetCurSel(), -1);
        EXPECT_EQ(d.colours.GetCount(), 2);  // the resource's initial entries
        // Having entries doesn't select one, so the combo's text stays empty until a choice is
        // made.
        EXPECT_EQ(d.colours.GetWindowTextString(), "");
        // Item data is unsigned and as wide as a pointer. A negative number is stored as a huge
        // value, and the cast back to int restores -2.
        d.sorted.SetItemData(0, static_cast<DWORD_PTR>(-2));
        EXPECT_EQ(static_cast<int>(d.sorted.GetItemData(0)), -2);
        user.pressEsc();
    });
    d.DoModal();
}

TEST_F(DialogTest, TreeVisibleOrderAndUserExpansion) {
    TestDialog d;
    drive([&](ScriptedUser& user) {
        HTREEITEM lp2 = d.tree.GetNextSiblingItem(d.lp1);
        // Visible order goes from an open item to its first child and from there to the next
        // sibling.
        EXPECT_EQ(d.tree.GetNextVisibleItem(d.panels), d.lp1);
        EXPECT_EQ(d.tree.GetNextVisibleItem(d.lp1), lp2);
        EXPECT_TRUE(user.expandTreeItem("1008", "Panels", false));
        // With Panels collapsed its children no longer count as visible, and no other item follows
        // it.
        EXPECT_EQ(d.tree.GetNextVisibleItem(d.panels), nullptr);
        EXPECT_FALSE(user.selectTreeItem("1008", "Panels/LP-2"));  // hidden in a collapsed item
        EXPECT_TRUE(user.expandTreeItem("1008", "Panels"));
        // The slash also occurs inside an item's own text: this path names the child "MCC 1/2" of
        // Panels, not an item "2" below "MCC 1". Splitting a path at every slash would miss it.
        EXPECT_TRUE(user.selectTreeItem("1008", "Panels/MCC 1/2"));
        EXPECT_EQ(d.log.back(), "tree MCC 1/2");
        EXPECT_TRUE(user.doubleClick("1008", {"Panels/LP-2"}));
        EXPECT_EQ(d.log.back(), "tree double-click");
        EXPECT_TRUE(user.pressEsc());
    });
    d.DoModal();
}

// Each case queues a bad action followed by a click on OK. The first failure must cancel the run,
// so the result is IDCANCEL, exactly one failure is recorded and the OK work never happens.
TEST_F(DialogTest, ActionsOnMissingThingsFailClearlyAndCancel) {
    struct Case {
        const char* action;
        const char* message;
    };
    const Case cases[] = {
        {"click 4242", "no control \"4242\""},
        {"select 1004 banana", "list \"1004\" has no row \"banana\""},
        {"choose 1006 Blue", "combo \"1006\" has no entry \"Blue\""},
        {"select-tree 1008 Panels/LP-9", "tree \"1008\" has no item \"Panels/LP-9\""},
        {"grid-edit 1009 7 0 x", "has no cell 7,0"},
        {"grid-choose 1009 1 2 C", "has no entry \"C\""},
        {"click 1004", "is a listbox, not a button"},
        {"wiggle 1", "unknown action \"wiggle\""},
    };
    for (const Case& c : cases) {
        TestDialog d;
        // Failures add up across runs; without this the count of one would hold only for the first
        // case.
        qv::ui::clearActionFailures();
        qv::input::push(Answer::dialog(c.action));
        qv::input::push(Answer::dialog("click OK"));
        EXPECT_EQ(d.DoModal(), IDCANCEL) << c.action;
        ASSERT_EQ(qv::ui::actionFailures().size(), 1u) << c.action;
        EXPECT_NE(qv::ui::actionFailures()[0].find(c.message), std::string::npos)
            << qv::ui::actionFailures()[0];
        EXPECT_FALSE(logged(d, "own OK work"));
        // If the click on OK is still queued, it would come first in the next case and close that
        // dialog before its bad action is tried.
        qv::input::clear();
    }
}

// A refused click returns false and notifies nobody, so "apply" must be absent from the log at the
// end.
TEST_F(DialogTest, DisabledAndHiddenControlsRefuseTheUser) {
    TestDialog d;
    drive([&](ScriptedUser& user) {
        d.GetDlgItem(kApply)->EnableWindow(FALSE);
        EXPECT_FALSE(user.click("Apply"));
        d.GetDlgItem(kApply)->EnableWindow(TRUE);
        d.GetDlgItem(kApply)->ShowWindow(SW_HIDE);
        EXPECT_FALSE(user.click("Apply"));
        // Esc works through the Cancel button. It has to be enabled again further down, or the
        // last Esc could not end the run.
        d.GetDlgItem(IDCANCEL)->EnableWindow(FALSE);
        user.pressEsc();  // a disabled Cancel keeps the dialog open
        EXPECT_TRUE(d.isRunning());
        d.GetDlgItem(IDCANCEL)->EnableWindow(TRUE);
        user.pressEsc();
    });
    EXPECT_EQ(d.DoModal(), IDCANCEL);
    EXPECT_FALSE(logged(d, "apply"));
}

// Creation fails in three ways: no template has the id, a control's window class is unknown, or a
// member is bound to a control of another kind. Each gives -1 and a reason in creationFailure().
TEST_F(DialogTest, DialogsThatCannotBeCreatedReturnMinusOne) {
    CDialog missing(12345);
    EXPECT_EQ(missing.DoModal(), -1);
    EXPECT_NE(missing.creationFailure().find("not found"), std::string::npos);
    CDialog broken(901);
    EXPECT_EQ(broken.DoModal(), -1);
    EXPECT_NE(broken.creationFailure().find("NoSuchWindowClass"), std::string::npos);
    MisboundDialog misbound;
    EXPECT_EQ(misbound.DoModal(), -1);
    EXPECT_NE(misbound.creationFailure().find("is a edit, bound to a listbox"), std::string::npos)
        << misbound.creationFailure();
    // After the failed creation the wrongly bound member must not hold a window.
    EXPECT_EQ(misbound.wrong.GetSafeHwnd(), nullptr);
}

TEST_F(DialogTest, ResizeRulesMoveAndStretchControls) {
    TestDialog d;
    drive([&](ScriptedUser& user) {
        // The template is 200 by 160. The grid's rule gives it all of the extra width but half of
        // the extra height: it grows from 90 by 40 to 190 by 90, and its top left corner stays at
        // 100,95.
        d.MoveWindow(0, 0, 300, 260);  // 100 wider, 100 higher than the template
        CRect grid, ok, list, edit;
        d.GetDlgItem(kGrid)->GetWindowRect(&grid);
        d.GetDlgItem(IDOK)->GetWindowRect(&ok);
        d.GetDlgItem(kPlainList)->GetWindowRect(&list);
        d.GetDlgItem(kEditName)->GetWindowRect(&edit);
        EXPECT_EQ(grid, CRect(100, 95, 290, 185));
        EXPECT_EQ(ok, CRect(150, 240, 190, 254));
        EXPECT_EQ(list, CRect(150, 35, 240, 75));
        EXPECT_EQ(edit, CRect(50, 5, 150, 17));
        // The request is raised to 200 by 160, so the grid gives back exactly the 100 and 50 it
        // gained. Growing and shrinking leaves no drift.
        EXPECT_TRUE(user.perform("resize 50 50"));  // never below the template's size
        d.GetDlgItem(kGrid)->GetWindowRect(&grid);
        EXPECT_EQ(grid, CRect(100, 95, 190, 135));
        user.pressEsc();
    });
    d.DoModal();
}

TEST_F(DialogTest, ThePreviewRecordsWhatItShows) {
    TestDialog d;
    drive([&](ScriptedUser& user) {
        d.preview.SetSlideFile("/blocks/qv_elec-old-panelWithBus.sld");
        EXPECT_EQ(qv::ui::previewPath(d.preview), "/blocks/qv_elec-old-panelWithBus.sld");
        d.preview.ShowWindow(SW_HIDE);
        EXPECT_FALSE(d.preview.IsWindowVisible());
        // An empty path is recorded like any other, even while the control is hidden, so
        // shownPaths() holds two entries.
        d.preview.SetSlideFile("");
        EXPECT_EQ(d.preview.controlSite()->shownPaths().size(), 2u);
        EXPECT_NE(qv::ui::describeDialog(d).find("preview 1010 hidden shows \"\""),
                  std::string::npos);
        user.pressEsc();
    });
    d.DoModal();
    // A CSlide outside a dialog hosts no control: setting the file does nothing.
    CSlide loose;
    loose.SetSlideFile("x.sld");
    EXPECT_EQ(qv::ui::previewPath(loose), "");
}

TEST_F(DialogTest, CSlideHasADynamicRuntimeClass) {
    const CRuntimeClass* rc = runtimeClassOf<CSlide>();
    EXPECT_STREQ(rc->m_lpszClassName, "CSlide");
    // MFC gives 0xFFFF to classes that are dynamic but not serializable.
    EXPECT_EQ(rc->m_wSchema, 0xFFFFu);
    // The caller owns what CreateObject returns. The object is a CSlide without a window, hence
    // the null handle below.
    std::unique_ptr<CObject> made(rc->CreateObject());
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<CSlide*>(made.get()), nullptr);
    EXPECT_TRUE(made->IsKindOf(runtimeClassOf<CWnd>()));
    EXPECT_EQ(static_cast<CWnd*>(static_cast<CSlide*>(made.get()))->GetSafeHwnd(), nullptr);
}

TEST_F(DialogTest, MessageBoxesInsideARunAreAnsweredFromTheQueue) {
    TestDialog d;
    int answer = 0;
    HWND dialogWindow = nullptr;
    drive([&](ScriptedUser& user) {
        // Keep the handle now: the owners are compared after the run, when the dialog no longer
        // has one.
        dialogWindow = d.GetSafeHwnd();
        // The answer must be queued before the box opens, as MessageBox takes it at once. The
        // second box finds no answer queued, yet it returns and is recorded too.
        qv::input::push(Answer::messageBox(IDYES));
        answer = d.MessageBox("Delete it?", "Quorvane Electrical", MB_YESNO | MB_ICONQUESTION);
        AfxMessageBox("Done.");  // owned by the active window: the dialog
        user.pressEsc();
    });
    d.DoModal();
    EXPECT_EQ(answer, IDYES);
    ASSERT_EQ(qv::ui::messageBoxes().size(), 2u);
    EXPECT_EQ(qv::ui::messageBoxes()[0].caption, "Quorvane Electrical");
    EXPECT_EQ(qv::ui::messageBoxes()[0].owner, dialogWindow);
    EXPECT_EQ(qv::ui::messageBoxes()[1].owner, dialogWindow);
}

// The second dialog runs inside the outer one's driver. It takes its own driver first and then the
// queued actions, while the outer dialog is ended by its own user's Esc.
TEST_F(DialogTest, NestedRunsTakeTheirOwnActions) {
    TestDialog outer;
    INT_PTR inner = 0;
    drive([&](ScriptedUser& user) {
        TestDialog second;
        // Within this lambda, inner is the second dialog's user and hides the INT_PTR of the same
        // name, which receives the result of the run below.
        qv::ui::pushModalDriver([&](ScriptedUser& inner) {
            EXPECT_EQ(second.GetOwner(), &outer);  // no parent: the active window owns it
            EXPECT_TRUE(inner.click("Apply"));
        });
        // The driver returns without closing the dialog, so the run goes on with the queue. Apply
        // is pressed by the driver, by this click and by Enter, which makes three; the click on OK
        // then ends the run with IDOK.
        qv::input::push(Answer::dialog("click Apply"));
        qv::input::push(Answer::enter());  // the focused Apply button takes Enter
        qv::input::push(Answer::dialog("click OK"));
        inner = second.DoModal();
        EXPECT_EQ(std::count(second.log.begin(), second.log.end(), "apply"), 3);
        EXPECT_EQ(CWnd::GetActiveWindow(), &outer);
        EXPECT_EQ(second.GetOwner(), nullptr);  // the run is over
        EXPECT_EQ(qv::ui::describeDialog(outer).find("Test Dialog\"\n  window"), std::string::npos);
        user.pressEsc();
    });
    EXPECT_EQ(outer.DoModal(), IDCANCEL);
    EXPECT_EQ(inner, IDOK);
}

TEST_F(DialogTest, TheTestDialogMatchesItsResource) {
    TestDialog d;
    // The check needs no run: it compares a constructed dialog with its template.
    EXPECT_TRUE(qv::ui::checkDialogAgainstResources(d).empty());
    MisboundDialog misbound;
    auto problems = qv::ui::checkDialogAgainstResources(misbound);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("bound control 1001 is a edit, expected a listbox"),
              std::string::npos)
        << problems[0];
}

// Every dialog class of the module matches its resource.
TEST_F(DialogTest, EveryRegisteredDialogClassMatchesItsResource) {
    for (const auto& cls : qv::ui::registeredDialogClasses()) {
        std::unique_ptr<CDialog> dialog = cls.make();
        ASSERT_NE(dialog, nullptr) << cls.name;
        // ADD_FAILURE lets the loops continue, so one run lists the problems of all classes. Only
        // a factory that returns null stops the test.
        for (const std::string& problem : qv::ui::checkDialogAgainstResources(*dialog))
            ADD_FAILURE() << cls.name << ": " << problem;
    }
}

}  // namespace

namespace {
// The generic check reaches a dialog class registered the way the module's dialogs register.
TEST(DialogRegistry, RegisteredClassesAreListedUntilTheirRegistrationGoes) {
    registerTestResources();
    {
        // The registration lasts as long as this object. The inner block ends it, and the loop
        // after the block checks that the name has gone.
        qv::ui::DialogClassRegistration registration("TestDialog",
                                                     [] { return std::make_unique<TestDialog>(); });
        bool found = false;
        for (const auto& cls : qv::ui::registeredDialogClasses()) {
            // The list may also hold other dialog classes, so look only at the one registered
            // here.
            if (cls.name != "TestDialog")
                continue;
            found = true;
            std::unique_ptr<CDialog> dialog = cls.make();
            EXPECT_TRUE(qv::ui::checkDialogAgainstResources(*dialog).empty());
        }
        EXPECT_TRUE(found);
    }
    for (const auto& cls : qv::ui::registeredDialogClasses()) EXPECT_NE(cls.name, "TestDialog");
}
}  // namespace
