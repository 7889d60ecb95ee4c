// A connected project for room tests: a drawing whose name holds an apostrophe, a project
// database with two rooms, a room type, fixture types and placed devices, the room layers and
// text style, the module's LISP functions registered, and a LISP interpreter that answers the
// module's call-backs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "entities/elecRoom.h"
#include "host/entity_tags.h"
#include "host/geometry_utils.h"
#include "host/lisp_table.h"
#include "platform/host/cmdline.h"
#include "platform/host/dbsymtb.h"
#include "platform/host/selection.h"
#include "platform/lisp/evaluator.h"
#include "platform/lisp/value.h"
#include "tests/project/project_fixture.h"

// Builds the connected state that the room tests start from and offers helpers that reach it from
// three sides: LISP text through run(), rows through SQL, and entities through the drawing
// database. SetUp goes in a fixed order: database rows first, then the application, the drawing,
// the connection and the lock, and last the interpreter. Tests change rows with execHere(), which
// uses the module's connection, and check them with column(), which opens its own, so a check sees
// what really reached the file. Entities added through the helpers come back closed, as ids to be
// opened again.
class RoomProject : public ProjectTest {
  protected:
    // SQL that holds this name as a literal must double the apostrophe: 'O''Brien plan.qvd'.
    static constexpr const char* kDrawing = "O'Brien plan.qvd";

    void SetUp() override {
        ProjectTest::SetUp();
        elecRoom::rxInit();
        file_ = createDatabase("qv_elec.qv");
        // Room 101 has a NULL description, so 'Office' of room type 1 shows through in its totals.
        // Room 102 has its own description but area and perimeter 0, for the cases where a figure
        // per area has nothing to divide by. The -1 in bPlot is the database's true value.
        exec(
            file_,
            {
                "INSERT INTO tblRoomS (ixRoomS, sDescription, dFootCandles, dCeilingReflection, "
                "dWallReflection, "
                "dFloorReflection, dDirtDepreciation, dWorkspaceHeight, dLightingPowerDensity, "
                "sIlluminanceCategory) "
                "VALUES (1, 'Office', 50, 0.8, 0.5, 0.2, 0.8, 30, 0.9, 'D')",
                "INSERT INTO tblFloor (ixFloor, sDescription, dElevation, dCeilingHeight, "
                "dFloorToFloorHeight) "
                "VALUES (1, 'First', 0, 9, 12)",
                "INSERT INTO tblRoomL (ixRoomL, ixRoomS, ixFloor, sNumber, sDescription, dArea, "
                "dPerimeter) "
                "VALUES (101, 1, 1, '101', NULL, 100, 480)",
                "INSERT INTO tblRoomL (ixRoomL, ixRoomS, ixFloor, sNumber, sDescription, dArea, "
                "dPerimeter) "
                "VALUES (102, 1, 1, '102', 'Open office', 0, 0)",
                // Type 1: two 3000 lm lamps; type 2 also a second lamp set.
                "INSERT INTO tblLtgS (ixLtgS, LF_KEY, IES_FILE, KVA1, LUM_LAMP1, LMP_DEPR1, "
                "NO_LAMP1) "
                "VALUES (1, 'A', 'a.ies', 0.032, 3000, 0.9, 2)",
                "INSERT INTO tblLtgS (ixLtgS, LF_KEY, IES_FILE, KVA1, LUM_LAMP1, LMP_DEPR1, "
                "NO_LAMP1, KVA2, "
                "LUM_LAMP2, LMP_DEPR2, NO_LAMP2) VALUES (2, 'B', 'b.ies', 0.05, 1000, 1.0, 1, "
                "0.01, 500, 0.5, 2)",
                "INSERT INTO tblLayer (ixLayer, sName, bRGBColor, iColor, sLinetype, bPlot) VALUES "
                "(1, 'E-ROOM', 0, 3, 'CONTINUOUS', -1), (2, 'E-ROOM-TEXT', 0, 2, 'CONTINUOUS', "
                "-1), "
                "(3, 'E-ROOM-LDR', 0, 1, 'CONTINUOUS', -1)",
                "INSERT INTO tblLayerKey (ixLayerSystem, ixLayer, sKey) VALUES (NULL, 1, 'ROOM "
                "OUTLINES'), "
                "(NULL, 2, 'ROOM LABELS'), (NULL, 3, 'ROOM LEADER')",
                "INSERT INTO tblTextStyle (sKey, sStyleName, dHeight) VALUES ('ROOM LABELS', "
                "'ROMANS', 6)",
            });
        createApplication();
        document_ = open(kDrawing);
        db_ = document_->database();
        ASSERT_TRUE(current()->Connect(true));
        acDocManager->lockDocument(document_);
        registerMainLispTable();
        // One interpreter serves the whole test, so a function defined here holds until the test
        // defines it again with run().
        lisp_ = std::make_unique<qv::lisp::Interpreter>();
        // The alignment point of every plan point is 1.
        run("(defun util-alignmentPoint-getNumberFromPoint (p) 1)");
        addRegApp();
        // Cleared last, so that a test expecting an empty command line sees just what its own
        // steps printed.
        qv::cmdline::clear();
    }
    void TearDown() override {
        // The locks are then undone in a loop, since a test may leave the document locked more
        // than once.
        lisp_.reset();
        while (document_->isLocked()) acDocManager->unlockDocument(document_);
        ProjectTest::TearDown();
        // Comes after the base teardown, so the room class is still registered while that runs.
        elecRoom::rxUninit();
    }

    // Runs LISP forms; returns the printed value of the last.
    std::string run(const std::string& text) {
        // An exception becomes the text "error: ..." instead of ending the test; a caller that
        // needs the form to succeed has to compare the returned text.
        try {
            return qv::lisp::prin1Text(lisp_->evaluate(text));
        } catch (const std::exception& e) {
            return std::string("error: ") + e.what();
        }
    }
    // Binds a LISP global to the entity's name, so that forms given to run() can refer to it. It
    // returns void because ASSERT_EQ may only stand in a void function.
    void setEntity(const char* name, AcDbObjectId id) {
        ads_name ename;
        ASSERT_EQ(acdbGetAdsName(ename, id), Acad::eOk);
        lisp_->setGlobal(name, qv::lisp::makeEname(ename));
    }

    // Rows read through a connection of the test's own.
    std::vector<std::string> column(const std::string& sql) {
        // A query that fails gives an empty list, the same as one that finds no rows. Values are
        // laid out flat, so select a single column to get one text per row.
        CProjectDatabase db;
        EXPECT_EQ(db.OpenChecked(file_.c_str(), false, false), file_.c_str());
        VARIANT rows;
        std::vector<std::string> out;
        if (db.QueryRows(sql.c_str(), rows) && (rows.vt & VT_ARRAY) && rows.parray) {
            for (const VARIANT& v : rows.parray->data)
                out.push_back(variantToText(v, 0).GetString());
        }
        db.Close();
        return out;
    }
    // Statements through the module's own connection (so that its table objects see them).
    void execHere(const char* sql) {
        // A failed ASSERT leaves this helper but not the calling test, which goes on with its next
        // line.
        ASSERT_TRUE(getApplication()->GetProjectDatabase()->Execute(sql)) << sql;
    }

    void addRegApp() {
        AcDbRegAppTable* apps = nullptr;
        // Extended data can be attached only under a registered application name, so addDevice()
        // depends on this record. After add() the table owns the record; it is closed here, not
        // deleted.
        ASSERT_EQ(db_->getRegAppTable(apps, AcDb::kForWrite), Acad::eOk);
        auto* app = new AcDbRegAppTableRecord();
        app->setName("QUORVANE");
        apps->add(app);
        app->close();
        apps->close();
    }

    AcDbObjectId appendToModel(AcDbEntity* entity) {
        AcDbBlockTable* table = nullptr;
        EXPECT_EQ(db_->getBlockTable(table, AcDb::kForRead), Acad::eOk);
        AcDbBlockTableRecord* model = nullptr;
        EXPECT_EQ(table->getAt(ACDB_MODEL_SPACE, model, AcDb::kForWrite), Acad::eOk);
        // The table can be closed at once, because the model space record stays open on its own.
        table->close();
        AcDbObjectId id;
        EXPECT_EQ(model->appendAcDbEntity(id, entity), Acad::eOk);
        model->close();
        // The entity now belongs to the database. The caller's pointer must not be used after
        // this; reopen by the returned id.
        entity->close();
        return id;
    }

    // A room of the index with a rectangular outline, in model space.
    AcDbObjectId addRoom(int index, double x1, double y1, double x2, double y2) {
        // Four corners are given without repeating the first. The label goes 10 in from x1 and 10
        // below y2: (10, 90) for a room of 0,0 to 100,100.
        auto* room = new elecRoom();
        room->setIndex(index);
        for (AcGePoint2d p :
             {AcGePoint2d(x1, y1), AcGePoint2d(x2, y1), AcGePoint2d(x2, y2), AcGePoint2d(x1, y2)})
            room->outlineForWrite().append(p);
        room->setTextHeight(6);
        room->setLabelLocation(AcGePoint2d(x1 + 10, y2 - 10));
        return appendToModel(room);
    }

    // A device block reference at the point, tagged as the kind with its row index, with an
    // optional connection point attribute.
    AcDbObjectId addDevice(const char* tag, const char* value, const char* ixKey, long ix,
                           AcGePoint3d at, const AcGePoint3d* connection = nullptr) {
        AcDbObjectId block = deviceBlock();
        auto* ref = new AcDbBlockReference(at, block);
        AcDbObjectId id = appendToModel(ref);
        // appendToModel() closed the reference, so it is opened again for the attribute and the
        // extended data.
        AcDbObjectPointer<AcDbBlockReference> open(id, AcDb::kForWrite);
        if (connection) {
            auto* attribute = new AcDbAttribute();
            attribute->setTag("CON_CENTER");
            // The mode is set before the point: an alignment point has effect only on text that is
            // not plain left-justified.
            attribute->setHorizontalMode(AcDb::kTextCenter);
            attribute->setAlignmentPoint(*connection);
            open->appendAttribute(attribute);
            attribute->close();
        }
        // The list reads application, tag, value, key name, row index, and the 0 ends it. The
        // arguments are variadic, so the index has to be passed as a long. The list stays the
        // caller's and is freed below.
        resbuf* xdata = acutBuildList(AcDb::kDxfRegAppName, "QUORVANE", AcDb::kDxfXdAsciiString,
                                      tag, AcDb::kDxfXdAsciiString, value, AcDb::kDxfXdAsciiString,
                                      ixKey, AcDb::kDxfXdInteger32, ix, 0);
        EXPECT_EQ(open->setXData(xdata), Acad::eOk);
        acutRelRb(xdata);
        return id;
    }
    AcDbObjectId deviceBlock() { return namedBlock("DEVICE"); }
    // A block of one line, made when the drawing lacks it.
    AcDbObjectId namedBlock(const char* name) {
        AcDbBlockTable* table = nullptr;
        // Opened for write even for a lookup, as the block may have to be added. Later calls find
        // it by name, so devices share one definition.
        EXPECT_EQ(db_->getBlockTable(table, AcDb::kForWrite), Acad::eOk);
        AcDbObjectId id;
        if (table->getAt(name, id) != Acad::eOk) {
            auto* record = new AcDbBlockTableRecord();
            record->setName(name);
            table->add(id, record);
            auto* line = new AcDbLine(AcGePoint3d(-1, 0, 0), AcGePoint3d(1, 0, 0));
            record->appendAcDbEntity(line);
            line->close();
            record->close();
        }
        table->close();
        return id;
    }

    // Path of the project database as createDatabase() returned it; column() opens the same file.
    std::string file_;
    AcApDocument* document_ = nullptr;
    AcDbDatabase* db_ = nullptr;
    // Released first in TearDown, before the document is unlocked and closed down.
    std::unique_ptr<qv::lisp::Interpreter> lisp_;
};
