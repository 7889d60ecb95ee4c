// Layers and text styles by key through the project's tables, created in the drawing when it
// lacks them; "qv_elec-getLayer".
#include <sqlite3.h>

#include "project_fixture.h"
#include "platform/host/dbsymtb.h"

namespace {

// Each test starts with plan.qvd open and locked and the project connected to the tables filled
// here. Tests that need another state undo part of this first.
class Layers : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        std::string file = createDatabase("qv_elec.qv");
        // The key rows pair up with the layers on purpose. ROOM OUTLINES leads to layer 1 without
        // a system and to layer 3 in system 3, DEFAULT exists only without a system, BROKEN points
        // at a layer 99 that has no row, and BAD NAME leads to a name the host refuses. The text
        // style rows leave out the name, the height or both, so each fallback has a case.
        exec(file, {
            "INSERT INTO tblLayerSystem (ixLayerSystem, sDescription, iSortOrder, bDefault, "
            "sLayerPrefix, sLayerSuffix) VALUES (3, 'Tenant', 1, 0, 'T-', '')",
            "INSERT INTO tblLayer (ixLayer, sName, bRGBColor, iColor, sLinetype, bPlot, "
            "sLineweight, sPlotstyle) VALUES (1, 'E-ROOM', 0, 3, 'Continuous', -1, '50', 'Heavy')",
            "INSERT INTO tblLayer (ixLayer, sName, bRGBColor, iColor, sLinetype, bPlot) "
            "VALUES (2, 'E-DEFAULT', 0, NULL, 'CONTINUOUS', 0)",
            "INSERT INTO tblLayer (ixLayer, sName, bRGBColor, sLinetype, bPlot, sLineweight) "
            "VALUES (3, 'T-ROOM', 0, 'dashed', -1, '')",
            "INSERT INTO tblLayer (ixLayer, sName, bRGBColor, sLinetype, bPlot) "
            "VALUES (4, 'E-KEPT', 0, 'CONTINUOUS', -1)",
            "INSERT INTO tblLayerKey (ixLayerSystem, ixLayer, sKey) VALUES (NULL, 1, 'ROOM OUTLINES')",
            "INSERT INTO tblLayerKey (ixLayerSystem, ixLayer, sKey) VALUES (NULL, 2, 'DEFAULT')",
            "INSERT INTO tblLayerKey (ixLayerSystem, ixLayer, sKey) VALUES (3, 3, 'ROOM OUTLINES')",
            "INSERT INTO tblLayerKey (ixLayerSystem, ixLayer, sKey) VALUES (NULL, 99, 'BROKEN')",
            "INSERT INTO tblLayerKey (ixLayerSystem, ixLayer, sKey) VALUES (NULL, 4, 'KEPT')",
            "INSERT INTO tblLayer (ixLayer, sName, bRGBColor, sLinetype, bPlot) "
            "VALUES (5, 'E|BAD', 0, 'CONTINUOUS', -1)",
            "INSERT INTO tblLayerKey (ixLayerSystem, ixLayer, sKey) VALUES (NULL, 5, 'BAD NAME')",
            "INSERT INTO tblTextStyle (sKey, sStyleName, dHeight) VALUES ('DEFAULT', NULL, 0.125)",
            "INSERT INTO tblTextStyle (sKey, sStyleName, dHeight) VALUES ('ROOM LABELS', 'ROMANS', 0.2)",
            "INSERT INTO tblTextStyle (sKey, sStyleName, dHeight) VALUES ('NAME ONLY', 'ARIAL', NULL)",
            "INSERT INTO tblTextStyle (sKey, sStyleName, dHeight) VALUES ('HEIGHT ONLY', NULL, 0.3)",
            "INSERT INTO tblTextStyle (sKey, sStyleName, dHeight) VALUES ('ZERO', 'ROMANS', 0)",
        });
        createApplication();
        document_ = open("plan.qvd");
        database_ = document_->database();
        // The tables are filled before this, so the connection opens a finished database.
        ASSERT_TRUE(current()->Connect(true));
        acDocManager->lockDocument(document_);  // the command wrapper's lock
    }
    // Loops because a document can be locked more than once, and does nothing when a test has
    // already released the lock.
    void TearDown() override {
        while (document_->isLocked()) acDocManager->unlockDocument(document_);
        ProjectTest::TearDown();
    }

    // Returns the record still open for reading; the caller must close it, or a later open for
    // writing would be refused.
    AcDbLayerTableRecord* layer(AcDbObjectId id) {
        AcDbLayerTableRecord* record = nullptr;
        EXPECT_EQ(acdbOpenObject(record, id, AcDb::kForRead), Acad::eOk);
        return record;
    }
    bool hasLayer(const char* name) {
        AcDbLayerTable* table = nullptr;
        EXPECT_EQ(database_->getLayerTable(table, AcDb::kForRead), Acad::eOk);
        // The answer is taken before the close, since the table must not be used after it.
        bool has = table->has(name);
        table->close();
        return has;
    }
    AcDbObjectId addLinetype(const char* name) {
        AcDbLinetypeTable* table = nullptr;
        EXPECT_EQ(database_->getLinetypeTable(table, AcDb::kForWrite), Acad::eOk);
        // Once add succeeds the database owns the record, so it is closed and not deleted.
        auto* record = new AcDbLinetypeTableRecord();
        record->setName(name);
        AcDbObjectId id;
        EXPECT_EQ(table->add(id, record), Acad::eOk);
        record->close();
        table->close();
        return id;
    }

    AcApDocument* document_ = nullptr;
    AcDbDatabase* database_ = nullptr;
};

TEST_F(Layers, CreatesTheLayerFromItsDefinition) {
    AcDbObjectId id;
    // With the flag false the 3 has no effect: the row without a system gives E-ROOM, where system
    // 3 would give T-ROOM.
    ASSERT_TRUE(getApplication()->GetLayerId("ROOM OUTLINES", id, false, 3)) << "system ignored";
    EXPECT_EQ(qv::cmdline::text(), "");
    AcDbLayerTableRecord* record = layer(id);
    EXPECT_STREQ(record->getName(), "E-ROOM");
    EXPECT_EQ(record->colorIndex(), 3);
    EXPECT_TRUE(record->isPlottable());
    // Lineweights are hundredths of a millimetre, so the text '50' becomes 0.50 mm.
    EXPECT_EQ(record->lineWeight(), AcDb::kLnWt050);
    EXPECT_STREQ(record->plotStyleName(), "Heavy");
    EXPECT_EQ(record->linetypeObjectId(), AcDbLayerTableRecord().linetypeObjectId())
        << "CONTINUOUS in any letter case keeps the default linetype";
    record->close();

    // Resolved again: the same layer, nothing new.
    AcDbObjectId again;
    // This call finds the layer already in the drawing, while the first one had to create it.
    ASSERT_TRUE(getApplication()->GetLayerId("ROOM OUTLINES", again, false, 0));
    EXPECT_EQ(again, id);
}

TEST_F(Layers, LayerSystemRowAndItsLinetype) {
    // Added before the lookup, so the new layer has a linetype to refer to. The definition spells
    // it 'dashed', so the match also shows the change of case.
    AcDbObjectId dashed = addLinetype("DASHED");
    AcDbObjectId id;
    ASSERT_TRUE(getApplication()->GetLayerId("ROOM OUTLINES", id, true, 3));
    AcDbLayerTableRecord* record = layer(id);
    EXPECT_STREQ(record->getName(), "T-ROOM");
    EXPECT_EQ(record->linetypeObjectId(), dashed) << "the definition's linetype, upper-cased";
    EXPECT_EQ(record->lineWeight(), AcDb::kLnWtByLwDefault) << "an empty lineweight keeps the default";
    record->close();
}

TEST_F(Layers, DefaultKeyServesAKeyWithoutARow) {
    AcDbObjectId id;
    // ROOM LABELS has a text style row but no layer key row, so the lookup moves on to DEFAULT,
    // which leads to layer 2. The fallback is silent.
    ASSERT_TRUE(getApplication()->GetLayerId("ROOM LABELS", id, false, 0));
    EXPECT_EQ(qv::cmdline::text(), "");
    AcDbLayerTableRecord* record = layer(id);
    EXPECT_STREQ(record->getName(), "E-DEFAULT");
    // The row holds bPlot 0; the plottable layers hold -1.
    EXPECT_FALSE(record->isPlottable());
    EXPECT_EQ(record->colorIndex(), AcDbLayerTableRecord().colorIndex()) << "NULL colour: default";
    record->close();
}

struct MissingCase {
    const char* key;
    bool useLayerSystem;
    int ixLayerSystem;
    const char* printed;
};

TEST_F(Layers, MissingDefinitionsSaySoAndCreateNothing) {
    // The two messages tell where the chain broke. For ROOM LABELS no key row was found; for
    // BROKEN the key row was there but its layer 99 was not. The number after the colon is the
    // system passed in, even when it isn't used, hence BROKEN:0.
    const MissingCase cases[] = {
        // Layer system 3 has no DEFAULT row, and the rows without a system are not its fallback.
        {"ROOM LABELS", true, 3, "\nLayer key ROOM LABELS:3 does not exist in the database."},
        {"BROKEN", false, 0,
         "\nLayer corresponding to layer key BROKEN:0 does not exist in the database."},
    };
    for (const MissingCase& c : cases) {
        SCOPED_TRACE(c.key);
        qv::cmdline::clear();
        AcDbObjectId id;
        EXPECT_FALSE(getApplication()->GetLayerId(c.key, id, c.useLayerSystem, c.ixLayerSystem));
        EXPECT_TRUE(id.isNull());
        EXPECT_EQ(qv::cmdline::text(), c.printed);
    }
    // E-DEFAULT would exist if the first case had fallen back to the DEFAULT row without a system.
    EXPECT_FALSE(hasLayer("E-DEFAULT"));
}

TEST_F(Layers, LayerTheHostRefusesIsNotCreated) {
    AcDbLayerTable* table = nullptr;
    ASSERT_EQ(database_->getLayerTable(table, AcDb::kForRead), Acad::eOk);
    // Counting the records before and after also catches a leftover record under some other name.
    // The table is closed in between, so that the lookup can open it for writing.
    std::size_t before = table->qvRecords().size();
    table->close();
    AcDbObjectId id;
    // The definition itself is found; the host turns down its name, as a vertical bar isn't
    // allowed in an ordinary layer name.
    EXPECT_FALSE(getApplication()->GetLayerId("BAD NAME", id, false, 0));
    EXPECT_TRUE(id.isNull());
    EXPECT_EQ(qv::cmdline::text(), "") << "a failed host operation prints nothing";
    ASSERT_EQ(database_->getLayerTable(table, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(table->qvRecords().size(), before);
    table->close();
}

TEST_F(Layers, ExistingLockedLayerIsReturnedUnlocked) {
    // The layer is put in by hand before the lookup, with a colour and a lock that the definition
    // doesn't give.
    AcDbLayerTable* table = nullptr;
    ASSERT_EQ(database_->getLayerTable(table, AcDb::kForWrite), Acad::eOk);
    auto* kept = new AcDbLayerTableRecord();
    kept->setName("e-kept");  // layer names compare without regard to case
    kept->setColorIndex(5);
    kept->setIsLocked(true);
    AcDbObjectId existing;
    ASSERT_EQ(table->add(existing, kept), Acad::eOk);
    kept->close();
    table->close();

    AcDbObjectId id;
    // The key leads to E-KEPT, which must match the existing e-kept. Getting the same id back
    // shows that no second layer was made.
    ASSERT_TRUE(getApplication()->GetLayerId("KEPT", id, false, 0));
    EXPECT_EQ(id, existing);
    AcDbLayerTableRecord* record = layer(id);
    EXPECT_FALSE(record->isLocked());
    EXPECT_EQ(record->colorIndex(), 5) << "an existing layer keeps its own settings";
    record->close();
}

TEST_F(Layers, WithoutAProjectNothingResolves) {
    // Without a connection both lookups fail silently, unlike a missing key in a connected
    // project, which prints a message.
    getApplication()->GetCurrentDrawing()->GetProject()->Disconnect();
    AcDbObjectId id;
    double height = 0.2;
    EXPECT_FALSE(getApplication()->GetLayerId("ROOM OUTLINES", id, false, 0));
    EXPECT_FALSE(getApplication()->GetTextStyleId("ROOM LABELS", id, height));
    EXPECT_EQ(qv::cmdline::text(), "");
}

struct StyleCase {
    const char* key;
    double callerHeight;
    const char* style;
    double height;  // before the drawing scale
};

TEST_F(Layers, TextStylesWithTheirFallbacks) {
    // A scale other than 1 shows that each height is multiplied: ROOM LABELS gives 0.2 * 48 = 9.6.
    ASSERT_EQ(database_->setDimscale(48.0), Acad::eOk);
    // A missing name or height is taken from the DEFAULT row, and a name missing there too becomes
    // SIMPLEX. A height of 0 counts as unusable and becomes 0.1, whether it comes from the row or
    // from the caller, so ZERO gives 0.1 * 48 = 4.8. A key without a row takes Standard and the
    // caller's height, 0.5 * 48 = 24.
    const StyleCase cases[] = {
        {"ROOM LABELS", 0.5, "ROMANS", 0.2},
        {"NAME ONLY", 0.5, "ARIAL", 0.125},    // height from the DEFAULT row
        {"HEIGHT ONLY", 0.5, "SIMPLEX", 0.3},  // the DEFAULT row has no name either
        {"ZERO", 0.5, "ROMANS", 0.1},
        {"NO SUCH KEY", 0.5, "Standard", 0.5},  // the DEFAULT row is not consulted
        {"NO SUCH KEY", 0.0, "Standard", 0.1},
    };
    for (const StyleCase& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.callerHeight));
        AcDbObjectId id;
        // The height goes in as the fallback and comes out as the result, so each case needs its
        // own copy.
        double height = c.callerHeight;
        ASSERT_TRUE(getApplication()->GetTextStyleId(c.key, id, height));
        EXPECT_DOUBLE_EQ(height, c.height * 48.0);
        AcDbTextStyleTableRecord* style = nullptr;
        ASSERT_EQ(acdbOpenObject(style, id, AcDb::kForRead), Acad::eOk);
        EXPECT_STREQ(style->getName(), c.style);
        // Standard is already in this drawing, so its font file is the host's choice; the other
        // styles are created by the lookup, with a file named after the style.
        if (std::string(c.style) != "Standard") {
            EXPECT_EQ(style->fileName(), std::string(c.style) + ".shx");
        }
        // A text size of 0 means that the style has no fixed height, so one style can serve texts
        // of different heights.
        EXPECT_EQ(style->textSize(), 0.0) << "the height goes to the caller, not the style";
        style->close();
    }
    EXPECT_EQ(qv::cmdline::text(), "");
}

TEST_F(Layers, MissingStandardStyleIsCreatedWithItsFontFile) {
    // A drawing without the host's standard records.
    auto bare = std::make_unique<AcDbDatabase>(false);
    // Builds the symbol tables but not the standard records, so the lookup has to create Standard
    // itself.
    bare->qvBuildTables(false);
    AcApDocument* document = acDocManager->createDocument(path("bare.qvd"), std::move(bare));
    acDocManager->lockDocument(document);
    AcDbObjectId id;
    double height = 0.25;
    ASSERT_TRUE(getApplication()->GetTextStyleId("NO SUCH KEY", id, height));
    EXPECT_DOUBLE_EQ(height, 0.25);
    AcDbTextStyleTableRecord* style = nullptr;
    ASSERT_EQ(acdbOpenObject(style, id, AcDb::kForRead), Acad::eOk);
    EXPECT_STREQ(style->getName(), "Standard");
    EXPECT_STREQ(style->fileName(), "Standard.shx");
    // plan.qvd is still open, so this checks that the style went into the new drawing and not into
    // that one.
    EXPECT_EQ(style->database(), document->database());
    style->close();
    // TearDown releases only document_, so this document's lock is given back here.
    acDocManager->unlockDocument(document);
}

// qv_elec-getLayer, called from LISP through the command wrapper.
TEST_F(Layers, GetLayerForLisp) {
    // Drops the lock from SetUp, so the command wrapper has to take and release its own; the check
    // at the end would otherwise see the old one.
    acDocManager->unlockDocument(document_);
    registerMainLispTable();
    qv::lisp::Interpreter lisp;
    // The second argument selects the system: nil means none and a number names one, with 3.7 cut
    // down to 3. T, a string or no argument at all gives nil, as does a key that isn't a string.
    // In the expected results the inner quotes are part of the printed LISP string.
    struct Call {
        const char* form;
        const char* result;
    } calls[] = {
        {"(qv_elec-getLayer \"ROOM OUTLINES\" nil)", "\"E-ROOM\""},
        {"(qv_elec-getLayer \"ROOM OUTLINES\" 3)", "\"T-ROOM\""},
        {"(qv_elec-getLayer \"ROOM OUTLINES\" 3.7)", "\"T-ROOM\""},
        {"(qv_elec-getLayer \"ROOM OUTLINES\" T)", "nil"},
        {"(qv_elec-getLayer \"ROOM OUTLINES\" \"x\")", "nil"},
        {"(qv_elec-getLayer \"ROOM OUTLINES\")", "nil"},
        {"(qv_elec-getLayer 3 nil)", "nil"},
        {"(qv_elec-getLayer \"ROOM LABELS\" nil)", "\"E-DEFAULT\""},
    };
    for (const Call& c : calls)
        EXPECT_EQ(qv::lisp::prin1Text(lisp.evaluate(c.form)), c.result) << c.form;
    // Wrong arguments give nil without any message.
    EXPECT_EQ(qv::cmdline::text(), "");
    EXPECT_FALSE(document_->isLocked());
}

// A damaged database is reported as the database error, then as the missing key or layer, and
// never crashes: a user can tell a broken file from a missing row.
TEST_F(Layers, ADamagedDatabaseIsReportedAsADatabaseError) {
    // The first two cases fail while the key is looked up. The third gets past the key and fails
    // on the layer's row, so its second message is the other one.
    struct Case {
        const char* name;
        const char* damage;  // run on the file beside the database engine's back
        const char* message;
    };
    const Case cases[] = {
        {"IndexFieldsMissingFromTheCatalog", "DELETE FROM MSysFields WHERE tbl = 'tblLayerKey'",
         "\nLayer key ROOM OUTLINES:0 does not exist in the database."},
        {"KeyTableDropped", "DROP TABLE tblLayerKey",
         "\nLayer key ROOM OUTLINES:0 does not exist in the database."},
        {"NameColumnDropped", "ALTER TABLE tblLayer DROP COLUMN sName",
         "\nLayer corresponding to layer key ROOM OUTLINES:0 does not exist in the database."},
    };
    const std::string file = path("qv_elec.qv");
    current()->GetProject()->Disconnect();
    // Copied while the project is disconnected, so the file isn't in use. Each case starts again
    // from this copy, and the damage doesn't add up.
    std::filesystem::copy_file(file, path("pristine.qv"));
    acDocManager->unlockDocument(document_);
    registerMainLispTable();
    qv::lisp::Interpreter lisp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file must not be open when it is replaced and changed below. On the first pass the
        // project is already disconnected, so this has to be harmless when repeated.
        current()->GetProject()->Disconnect();
        std::filesystem::copy_file(path("pristine.qv"), file, std::filesystem::copy_options::overwrite_existing);
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(raw, c.damage, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
        // Closed before the project connects, so the raw handle can't hold the file.
        sqlite3_close(raw);
        // Connecting must still succeed: the damage is meant to show at the lookup.
        ASSERT_TRUE(current()->Connect(true));
        // Drops anything printed while connecting, so the checks below see only what the lookup
        // prints.
        qv::cmdline::clear();
        EXPECT_EQ(qv::lisp::prin1Text(lisp.evaluate("(qv_elec-getLayer \"ROOM OUTLINES\" nil)")), "nil");
        const std::string printed = qv::cmdline::text();
        const std::size_t error = printed.find("\nDatabase Error: ");
        EXPECT_NE(error, std::string::npos) << printed;
        // The first match starts at the newline, so error + 2 is just past the D of "Database". A
        // search from there can find only a second report.
        EXPECT_EQ(printed.find("Database Error: ", error + 2), std::string::npos) << "reported once: " << printed;
        EXPECT_NE(printed.find(c.message), std::string::npos) << printed;
        EXPECT_FALSE(hasLayer("E-ROOM"));
    }
}

}  // namespace
