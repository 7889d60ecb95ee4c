// A drawing in a project folder whose project database holds a small feed tree, equipment and
// one-line blocks, connected as the command wrapper connects it; the module's one-line LISP
// functions are registered. Also: trees and lists rendered as text for comparisons.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "database/ProjectDatabase.h"
#include "host/application.h"
#include "host/lisp_table.h"
#include "host/modelspace.h"
#include "oneline/oneLineBlock.h"
#include "oneline/oneLineConnection.h"
#include "oneline/oneLineDevice.h"
#include "oneline/oneLineDialogHelpers.h"
#include "platform/host/adslisp.h"
#include "platform/host/dbents.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/olecontrol.h"
#include "platform/ui/scripted_user.h"
#include "tests/project/project_fixture.h"

// The feed tree (by description): LV (a low-voltage panel) and LV-B feed each other; MSB feeds
// LP1; PNL-HIDDEN is not shown on the one-line diagram and feeds LP-H. Equipment: AHU-1 on MSB,
// HE on PNL-HIDDEN, EF-1 unfed; DEL (deleted) and OFF (not shown) never appear.
inline const char* const kFeedTreeRows[] = {
    "insert into tblPanel (ixPanel, sDescription, iPanelType, iSubType, bFeeder1, ixUpCircuit1, "
    "bShowInOneLineDiagram) values "
    "(1, 'MSB', 1, NULL, -1, NULL, -1), (2, 'PNL-HIDDEN', 0, NULL, -1, NULL, 0),"
    "(3, 'LP-H', 0, NULL, -1, 20, -1), (4, 'LP1', 0, NULL, -1, 10, -1),"
    "(7, 'LV', 10, NULL, -1, 80, -1), (8, 'LV-B', 0, NULL, -1, 70, -1)",
    "insert into tblCircuit (ixCircuit, ixPanel, iCirNum, iPoles) values "
    "(10, 1, 1, 3), (11, 1, 3, 3), (20, 2, 1, 1), (70, 7, 1, 1), (80, 8, 1, 1)",
    "insert into tblEquL (ixEquL, ixCircuit1, EQU_CALLOUT, bShowOnOneLine, bDeleted) values "
    "(30, 11, 'AHU-1', -1, 0), (31, NULL, 'EF-1', -1, 0), (32, 11, 'DEL', -1, -1),"
    "(33, 11, 'OFF', 0, 0), (34, 20, 'HE', -1, 0)",
    "insert into tblDwgOneLine (ixDwgOneLine, sDescription, sBlockName, sImageName, iSortOrder, "
    "bOneLineDevice, bBranchCircuitDevice, bWireBlock, iOneLineDeviceDefault, "
    "sBranchCircuitDeviceDefault) values "
    "(1, 'Breaker', 'OLD-BRK', 'brk', 2, -1, 0, 0, 0, NULL),"
    "(2, 'Switchboard', 'OLD-SWB', '', 1, -1, 0, 0, 0, NULL),"
    "(5, 'Transformer', 'OLD-XFMR', 'missing', 3, -1, 0, 0, 1, NULL),"
    "(3, 'Motor', 'OLD-MTR', '', 4, 0, -1, 0, NULL, 'EQU'),"
    "(4, 'Motor lower', 'OLD-MTR2', '', 5, 0, -1, 0, NULL, 'equ'),"
    "(6, 'Fuse', 'OLD-FUSE', '', 6, 0, 0, -1, NULL, NULL),"
    "(9, 'Wire breaker', 'OLD-WBRK', '', 7, 0, 0, -1, NULL, NULL)",
};

class OneLineDialogTest : public ProjectTest {
  protected:
    void SetUp() override {
        ProjectTest::SetUp();
        projectFile = createDatabase("qv_elecTest.qv");
        createApplication();
        open("plan.qvd");
        ASSERT_TRUE(current()->Connect(true));
        for (const char* sql : kFeedTreeRows) execute(sql);
        oneLineDevice::rxInit();
        oneLineBlock::rxInit();
        registerMainLispTable();
        registerOneLineDiagramFunctions();
    }
    void TearDown() override {
        qv::ui::clearModalDrivers();
        ProjectTest::TearDown();
    }
    void execute(const char* sql) {
        EXPECT_TRUE(getApplication()->GetProjectDatabase()->Execute(sql)) << sql;
    }

    // The tree as lines of "  " per level + text, a "*" after the selected item.
    static std::string render(const CTreeCtrl& tree) {
        std::string out;
        renderLevel(tree, tree.GetRootItem(), 0, out);
        return out;
    }
    static void renderLevel(const CTreeCtrl& tree, HTREEITEM item, int depth, std::string& out) {
        for (; item; item = tree.GetNextSiblingItem(item)) {
            out += std::string(static_cast<std::size_t>(depth) * 2, ' ') +
                   tree.GetItemText(item).GetString() +
                   (item == tree.GetSelectedItem() ? "*" : "") + "\n";
            renderLevel(tree, tree.GetChildItem(item), depth + 1, out);
        }
    }
    // The rows as "text=data" joined by "|", the selected row marked with "*".
    static std::string render(const CListBox& list) {
        std::string out;
        for (int row = 0; row < list.GetCount(); ++row) {
            CString text;
            list.GetText(row, text);
            out += (row ? "|" : "") + std::string(text.GetString()) + "=" +
                   std::to_string(static_cast<long>(list.GetItemData(row))) +
                   (row == list.GetCurSel() ? "*" : "");
        }
        return out;
    }

    // A one-line symbol in model space that refers to the row of kind and index.
    static AcDbObjectId addDevice(const char* kind, long index) {
        auto* device = new oneLineBlock();
        device->setReference(kind, index);
        appendToModelSpace(device);
        const AcDbObjectId id = device->objectId();
        device->close();
        return id;
    }
    // A two-point feeder in model space on circuit ixCircuit.
    static AcDbObjectId addFeeder(long ixCircuit) {
        auto* feeder = new oneLineConnection();
        AcGePoint3dArray vertices;
        vertices.append(AcGePoint3d(0, 0, 0));
        vertices.append(AcGePoint3d(20, 0, 0));
        feeder->setVertices(vertices);
        feeder->setIxCircuit(ixCircuit);
        appendToModelSpace(feeder);
        const AcDbObjectId id = feeder->objectId();
        feeder->close();
        return id;
    }
    static AcDbObjectId addLine() {
        auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
        appendToModelSpace(line);
        const AcDbObjectId id = line->objectId();
        line->close();
        return id;
    }
    // The row a device entity refers to, as "kind index".
    static std::string referenceOf(AcDbObjectId id) {
        AcDbObjectPointer<oneLineDevice> device(id, AcDb::kForRead);
        if (!device)
            return "?";
        return std::string(device->getKind().GetString()) + " " +
               std::to_string(device->getIndex());
    }

    // Runs a function with a driver acting as the user; the result as printed LISP ("nil" for
    // none) and the status in status.
    std::string call(const char* function, resbuf* args,
                     std::function<void(qv::ui::ScriptedUser&)> user = nullptr) {
        if (user)
            qv::ui::pushModalDriver(std::move(user));
        auto found = qv::lisp::findExternal(function);
        EXPECT_TRUE(found.has_value()) << function;
        if (!found) {
            acutRelRb(args);
            return "?";
        }
        qv::lisp::CallOutcome outcome = qv::lisp::callExternal(*found, args);
        acutRelRb(args);
        status = outcome.status;
        const std::string text = outcome.result ? printed(outcome.result) : "nil";
        acutRelRb(outcome.result);
        return text;
    }
    // A result as LISP prints it; entity names print as <ename>.
    static std::string printed(const resbuf* rb) {
        std::string out;
        bool space = false;
        for (; rb; rb = rb->rbnext) {
            std::string item;
            switch (rb->restype) {
                case RTLB:
                    out += space ? " (" : "(";
                    space = false;
                    continue;
                case RTLE:
                    out += ")";
                    space = true;
                    continue;
                case RTDOTE:
                    item = ".";
                    break;
                case RTNIL:
                    item = "nil";
                    break;
                case RTSHORT:
                    item = std::to_string(rb->resval.rint);
                    break;
                case RTLONG:
                    item = std::to_string(rb->resval.rlong);
                    break;
                case RTSTR:
                    item = std::string("\"") + rb->resval.rstring + "\"";
                    break;
                case RTENAME:
                    item = "<ename>";
                    break;
                default:
                    item = "?";
            }
            out += (space ? " " : "") + item;
            space = true;
        }
        return out;
    }
    static resbuf* enameArgs(AcDbObjectId id, long block) {
        ads_name name;
        acdbGetAdsName(name, id);
        return acutBuildList(RTENAME, name, RTLONG, block, 0);
    }

    std::string projectFile;
    int status = 0;
};
