// DXF texts and records: every text written comes back as it was (control characters in caret
// form, MTEXT line breaks as \P), an application's entities saved as DXF open again as
// themselves with the entities they name, and the DXF filer's bool under integer groups.
#include <fstream>
#include <sstream>

#include "ezdxf.h"
#include "fixture.h"
#include "platform/host/cmdline.h"
#include "platform/host/dbfiler.h"
#include "platform/host/dbkept.h"
#include "platform/host/dxf_records.h"
#include "platform/host/gi.h"

namespace {

// An application's entity: a note and a point, and the id of another entity. Its exchange
// reader takes the host's fields only, as the module's entities do; its drawing-file record
// has everything.
class Tagged : public AcDbEntity {
public:
    // Declares the class's runtime type: isA, cast, and the rxInit and rxUninit by which the tests
    // below register and unregister it.
    ACRX_DECLARE_MEMBERS(Tagged)
    static inline bool refuse = false;  // dxfOutFields fails
    // Public, as are the two fields below, so that the tests can set and compare them directly.
    std::string note;
    AcGePoint3d at;
    // A soft pointer: it names an entity without owning it. Handles differ from file to file, so
    // after a read it has to be the id of the matching entity in the new drawing.
    AcDbObjectId target;

    // The host's fields go first, then note, point and id. The filer holds the status, so one look
    // at the end covers the writes.
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* f) const override {
        AcDbEntity::dwgOutFields(f);
        f->writeString(note);
        f->writePoint3d(at);
        f->writeSoftPointerId(target);
        return f->filerStatus();
    }
    // The values carry no tags in this record, so they must be read in just the order dwgOutFields
    // writes them; a swapped pair would be misread, not skipped.
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* f) override {
        AcDbEntity::dwgInFields(f);
        f->readString(note);
        f->readPoint3d(&at);
        f->readSoftPointerId(&target);
        return f->filerStatus();
    }
    // Refuses before anything is written, which lets a test make the save of one entity fail on
    // demand.
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* f) const override {
        if (refuse) return Acad::eInvalidInput;
        AcDbEntity::dxfOutFields(f);
        f->writeItem(AcDb::kDxfSubclass, "Tagged");
        f->writeItem(1, note.c_str());
        f->writeItem(10, at);
        f->writeItem(340, target);
        // Group 91 holds a 32-bit integer, so the bool must go out as a long 1; the filer test at
        // the end covers the other groups.
        f->writeBool(91, true);
        return f->filerStatus();
    }
    // Groups 1, 10 and 340 are never read back here. A note or target that returns from a DXF file
    // must therefore have come through the drawing-file record saved with the entity.
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* f) override { return AcDbEntity::dxfInFields(f); }
    // The note drawn as text is what a plain export leaves of this entity. Returning true says the
    // drawing is complete and needs no pass for each viewport.
    Adesk::Boolean worldDraw(AcGiWorldDraw* w) override {
        w->geometry().text(at, AcGeVector3d::kZAxis, AcGeVector3d::kXAxis, 1.0, 1.0, 0.0, note.c_str());
        return true;
    }
};
// Gives the DXF name and the application name that the saved file's CLASS record must show.
ACRX_DXF_DEFINE_MEMBERS(Tagged, AcDbEntity, "QV_TEST_TAGGED", "test")

using qv::ezdxf::python;
using qv::ezdxf::run;

// Read as binary so that line ends are compared as they are on disk; a file that cannot be opened
// gives an empty string.
std::string fileText(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Ids of model space in drawing order, which the tests rely on to tell the entities apart. ASSERT
// cannot be used in a function that returns a value, so a failed open is recorded and gives an
// empty list.
std::vector<AcDbObjectId> modelEntities(AcDbDatabase& db) {
    AcDbBlockTableRecord* ms = nullptr;
    EXPECT_EQ(acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForRead), Acad::eOk);
    if (ms == nullptr) return {};
    // Taken by value, because the record is closed before the list is used.
    std::vector<AcDbObjectId> ids = ms->qvEntities();
    ms->close();
    return ids;
}

// Every control character but NUL, a caret before and after letters, spaces at both ends.
std::string everyControlCharacter() {
    std::string text = " Fed from MSB\nvia T1 ^J ^ caret^";
    // Runs from 1 to 31. NUL is left out because the texts are passed on through c_str(), which
    // would end there. Line feed and carriage return matter most: raw in a DXF file, either would
    // split the value into extra lines.
    for (char c = 1; c < 0x20; ++c) text += c;
    return text + "end ";
}

// A control character is written as a caret and the character 64 above it: line feed is 10, so 74,
// which is J; 0x1b gives 0x5b, the bracket. A real caret becomes caret and space, so the two
// letters ^J are written "^ J" and do not come back as a line break.
TEST(DxfTextEncoding, CaretFormBothWays) {
    const struct {
        const char* text;
        const char* value;
    } cases[] = {
        {"plain", "plain"},
        {"Fed from MSB\nvia T1", "Fed from MSB^Jvia T1"},
        {"\r\n\t", "^M^J^I"},
        {"\x01\x1b\x1f", "^A^[^_"},
        {"a^b", "a^ b"},
        {"^J", "^ J"},
        {"^", "^ "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qv::dxf::encodeText(c.text), c.value) << c.text;
        EXPECT_EQ(qv::dxf::decodeText(c.value), c.text) << c.value;
    }
    // A caret that starts no pair, as another program may write it, is kept.
    EXPECT_EQ(qv::dxf::decodeText("x^"), "x^");
    // Lower case x is not among the characters 64 to 95 that can follow a caret in a pair, so both
    // characters stay.
    EXPECT_EQ(qv::dxf::decodeText("^x"), "^x");
    // A carriage return with its line feed is one break, so the four letters are parted by three
    // \P, not four.
    EXPECT_EQ(qv::dxf::mtextLineBreaks("a\nb\r\nc\rd"), "a\\Pb\\Pc\\Pd");
}

class DxfText : public DrawingTest {};

TEST_F(DxfText, EveryTextComesBackFromTheFile) {
    const std::string text = everyControlCharacter();
    // The layer has to exist before the text can be put on it.
    addLayer("E-POWER");
    auto* t = new AcDbText(AcGePoint3d(1, 1, 0), text.c_str(), AcDbObjectId::kNull, 0.5);
    t->setLayer("E-POWER");
    add(t);
    auto* m = new AcDbMText();
    // Holds a lone line feed, a CR LF pair and, through text, a lone carriage return, so all three
    // kinds of break pass through one MTEXT.
    m->setContents(("Fed from MSB\nvia T1\r\nend" + text).c_str());
    add(m);
    ASSERT_EQ(db_->dxfOut(path("out.dxf").c_str()), Acad::eOk);

    AcDbDatabase back(false, true);
    ASSERT_EQ(back.readDwgFile(path("out.dxf").c_str()), Acad::eOk) << back.lastFileError();
    std::vector<AcDbObjectId> ids = modelEntities(back);
    ASSERT_EQ(ids.size(), 2u);
    AcDbObjectPointer<AcDbText> readText(ids[0], AcDb::kForRead);
    ASSERT_EQ(readText.openStatus(), Acad::eOk);
    // Compared whole, so the spaces at both ends must survive as well as the control characters.
    EXPECT_EQ(std::string(readText->textString()), text);
    EXPECT_STREQ(readText->layer(), "E-POWER");
    readText.close();
    AcDbObjectPointer<AcDbMText> readM(ids[1], AcDb::kForRead);
    ASSERT_EQ(readM.openStatus(), Acad::eOk);
    // MTEXT does not come back as it was given: its breaks return as \P, a change made on writing
    // and not undone on reading. The other control characters still return unchanged.
    EXPECT_EQ(std::string(readM->contents()), "Fed from MSB\\Pvia T1\\Pend" + qv::dxf::mtextLineBreaks(text));
    readM.close();

    // Skipped only here, after the host's own round trip has been checked, so a machine without
    // ezdxf still tests that part.
    if (!qv::ezdxf::available()) GTEST_SKIP() << "python3-ezdxf is not installed (scripts/setup.sh)";
    std::ofstream(path("check.py")) << "import ezdxf\n"
                                       "doc = ezdxf.readfile('" + path("out.dxf") + "')\n"
                                       "print(sorted(e.dxftype() for e in doc.modelspace()))\n";
    const std::string out = run(python() + " " + path("check.py") + " 2>&1");
    EXPECT_NE(out.find("['MTEXT', 'TEXT']"), std::string::npos) << out;
}

// --- an application's entities saved as DXF ---------------------------------------------------

class DxfRecords : public DrawingTest {
protected:
    // The class is registered before a Tagged is made. The order of adding fixes the places used
    // throughout: the line is 0, first is 1 and second is 2.
    void SetUp() override {
        DrawingTest::SetUp();
        Tagged::rxInit();
        // The flag is static and outlives a test, so it is cleared here as well as in TearDown.
        Tagged::refuse = false;
        addLayer("E-POWER");
        line_ = add(new AcDbLine(AcGePoint3d(1, 2, 0), AcGePoint3d(30, 40, 0)));
        auto* first = new Tagged();
        first->note = everyControlCharacter();
        // Numbers a short decimal form would lose: with six places 1e-9 would be written as 0.
        first->at = AcGePoint3d(0.1, 1e-9, -3);
        first->target = line_;
        first->setLayer("E-POWER");
        first_ = add(first);
        auto* second = new Tagged();
        second->note = "second";
        // Names another Tagged where the first names a line, so ids are tested both to a host
        // entity and to one of the application's.
        second->target = first_;
        add(second);
    }
    // Clears the flag even if a test stopped at a failed ASSERT. A test may have unregistered the
    // class already, so rxUninit has to bear a second call.
    void TearDown() override {
        Tagged::refuse = false;
        Tagged::rxUninit();
        DrawingTest::TearDown();
    }
    // Ids in the drawing the fixture holds; in a drawing read back the same entities are found by
    // their place instead.
    AcDbObjectId line_, first_;
};

TEST_F(DxfRecords, SavedAsDxfTheyOpenAsThemselvesWithTheEntitiesTheyName) {
    ASSERT_EQ(db_->qvDxfSaveAs(path("saved.dxf").c_str()), Acad::eOk) << db_->lastFileError();
    // A save makes the DXF file the drawing's own file; the export test below expects the
    // opposite.
    EXPECT_EQ(std::string(db_->filename()), path("saved.dxf"));
    const std::string file = fileText(path("saved.dxf"));
    // The record gives the DXF name, the C++ class name and the application, in groups 1, 2 and 3.
    EXPECT_NE(file.find("0\nCLASS\n1\nQV_TEST_TAGGED\n2\nTagged\n3\ntest\n"), std::string::npos);
    EXPECT_EQ(file.find("\n1\nLINE\n"), std::string::npos) << "the host's own classes are not listed";

    AcDbDatabase back(false, true);
    ASSERT_EQ(back.readDwgFile(path("saved.dxf").c_str()), Acad::eOk) << back.lastFileError();
    std::vector<AcDbObjectId> ids = modelEntities(back);
    ASSERT_EQ(ids.size(), 3u);
    AcDbObjectPointer<Tagged> first(ids[1], AcDb::kForRead), second(ids[2], AcDb::kForRead);
    ASSERT_EQ(first.openStatus(), Acad::eOk);
    ASSERT_EQ(second.openStatus(), Acad::eOk);
    EXPECT_EQ(first->note, everyControlCharacter());
    EXPECT_EQ(first->at, AcGePoint3d(0.1, 1e-9, -3));
    EXPECT_STREQ(first->layer(), "E-POWER");
    // Compared with an id of the drawing just read, not with line_, which belongs to the drawing
    // that was saved.
    EXPECT_EQ(first->target, ids[0]);
    EXPECT_EQ(second->note, "second");
    EXPECT_EQ(second->target, ids[1]);

    if (!qv::ezdxf::available()) GTEST_SKIP() << "python3-ezdxf is not installed (scripts/setup.sh)";
    std::ofstream(path("check.py")) << "import ezdxf\n"
                                       "doc = ezdxf.readfile('" + path("saved.dxf") + "')\n"
                                       "print([c.dxf.name for c in doc.classes])\n"
                                       "print(sorted(e.dxftype() for e in doc.modelspace()))\n";
    const std::string out = run(python() + " " + path("check.py") + " 2>&1");
    // Two lines of output in one match: the only class listed is the application's, and both its
    // entities are in model space beside the line.
    EXPECT_NE(out.find("['QV_TEST_TAGGED']\n['LINE', 'QV_TEST_TAGGED', 'QV_TEST_TAGGED']"), std::string::npos) << out;
}

// The same drawing through dxfOut: the application's entities give way to the text their worldDraw
// makes, so the note is found as a group 1 value and the type's name nowhere.
TEST_F(DxfRecords, ExportStillWritesWhatTheyDraw) {
    ASSERT_EQ(db_->dxfOut(path("export.dxf").c_str()), Acad::eOk);
    const std::string file = fileText(path("export.dxf"));
    EXPECT_EQ(file.find("QV_TEST_TAGGED"), std::string::npos);
    EXPECT_NE(file.find("\n1\nsecond\n"), std::string::npos);
    // An export leaves the drawing without a file name, as it was before.
    EXPECT_STREQ(db_->filename(), "");
}

TEST_F(DxfRecords, ReadWithoutTheirClassTheOtherEntitiesAreRead) {
    ASSERT_EQ(db_->qvDxfSaveAs(path("saved.dxf").c_str()), Acad::eOk) << db_->lastFileError();
    // Unregistered after the save, which still needs the class to write its entities.
    Tagged::rxUninit();
    AcDbDatabase back(false, true);
    ASSERT_EQ(back.readDwgFile(path("saved.dxf").c_str()), Acad::eOk) << back.lastFileError();
    std::vector<AcDbObjectId> ids = modelEntities(back);
    // Stops the test before ids[0] is used on an empty list.
    ASSERT_FALSE(ids.empty());
    AcDbObjectPointer<AcDbLine> line(ids[0], AcDb::kForRead);
    ASSERT_EQ(line.openStatus(), Acad::eOk);
    EXPECT_EQ(line->endPoint(), AcGePoint3d(30, 40, 0));
}

// Read without their class they are kept whole, in their space or block; written back from there
// (saved as DXF or exported, straight or through a drawing file), the file opens with the class
// as the same entities naming the same objects, though every handle has changed on the way.
TEST_F(DxfRecords, ReadWithoutTheirClassTheyAreKeptAndWrittenBackWhole) {
    {
        auto* def = new AcDbBlockTableRecord();
        def->setName("TAGS");
        AcDbBlockTable* blocks = nullptr;
        ASSERT_EQ(db_->getBlockTable(blocks, AcDb::kForWrite), Acad::eOk);
        AcDbObjectId defId;
        // After the add the definition belongs to the table but stays open for writing, which
        // appendAcDbEntity needs; it is closed once its entity is in.
        ASSERT_EQ(blocks->add(defId, def), Acad::eOk);
        blocks->close();
        auto* inBlock = new Tagged();
        inBlock->note = "in block";
        // The target is in model space. Blocks stand before entities in a DXF file, so the reader
        // meets this id before the line it names and can settle it only later.
        inBlock->target = line_;
        AcDbObjectId id;
        ASSERT_EQ(def->appendAcDbEntity(id, inBlock), Acad::eOk);
        inBlock->close();
        def->close();
    }
    // Erased here, so that the file's handles and the kept drawing's differ.
    AcDbObjectId spare = add(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
    {
        AcDbObjectPointer<AcDbLine> l(spare, AcDb::kForWrite);
        ASSERT_EQ(l->erase(), Acad::eOk);
    }
    ASSERT_EQ(db_->qvDxfSaveAs(path("saved.dxf").c_str()), Acad::eOk) << db_->lastFileError();
    Tagged::rxUninit();
    qv::cmdline::take();
    {
        AcDbDatabase kept(false, true);
        ASSERT_EQ(kept.readDwgFile(path("saved.dxf").c_str()), Acad::eOk) << kept.lastFileError();
        const std::string said = qv::cmdline::take();
        // Two in model space and one in block TAGS make the three.
        EXPECT_NE(said.find("3 entities kept but not drawn (3 QV_TEST_TAGGED)"), std::string::npos) << said;
        // First and last find meet only if the word occurs once, so the read reports the kept
        // entities in a single message.
        EXPECT_EQ(said.find("kept"), said.rfind("kept")) << said;
        std::vector<AcDbObjectId> ids = modelEntities(kept);
        ASSERT_EQ(ids.size(), 3u);
        // Place 0 is the line, which the host reads as its own.
        for (std::size_t i : {1u, 2u}) {
            AcDbObjectPointer<AcDbKeptEntity> e(ids[i], AcDb::kForRead);
            ASSERT_EQ(e.openStatus(), Acad::eOk) << i;
            EXPECT_STREQ(e->qvType(), "QV_TEST_TAGGED");
        }
        AcDbBlockTable* blocks = nullptr;
        ASSERT_EQ(kept.getBlockTable(blocks, AcDb::kForRead), Acad::eOk);
        AcDbBlockTableRecord* def = nullptr;
        ASSERT_EQ(blocks->getAt("TAGS", def, AcDb::kForRead), Acad::eOk);
        blocks->close();
        ASSERT_EQ(def->qvEntities().size(), 1u);
        const AcDbObjectId inBlock = def->qvEntities()[0];
        def->close();
        {
            // Given a layer and a colour here, it keeps them.
            AcDbObjectPointer<AcDbKeptEntity> e(inBlock, AcDb::kForWrite);
            ASSERT_EQ(e.openStatus(), Acad::eOk);
            // No layer was set on it before the save, so it comes back on layer 0; the change that
            // follows is then sure to show.
            EXPECT_STREQ(e->layer(), "0");
            // The host must carry the new layer and colour into the record it kept, or the class
            // would bring back the old ones; both are checked again after the reopening below.
            ASSERT_EQ(e->setLayer("E-POWER"), Acad::eOk);
            ASSERT_EQ(e->setColorIndex(3), Acad::eOk);
        }
        ASSERT_EQ(kept.qvDxfSaveAs(path("again.dxf").c_str()), Acad::eOk) << kept.lastFileError();
        // With the class absent nothing can be drawn in its place, so here the export has to write
        // the kept record itself, unlike an export made while the class is registered.
        ASSERT_EQ(kept.dxfOut(path("export.dxf").c_str()), Acad::eOk) << kept.lastFileError();
        ASSERT_EQ(kept.saveAs(path("kept.qvd").c_str()), Acad::eOk) << kept.lastFileError();
        // Inserted into another drawing as a block, they name the copies.
        AcDbDatabase other(true, true);
        AcDbObjectId block;
        // Model space of the kept drawing becomes block SAVED. The last argument preserves the
        // source drawing, so the entities are copied and their ids must be turned to the copies.
        ASSERT_EQ(other.insert(block, "SAVED", &kept, true), Acad::eOk);
        ASSERT_EQ(other.qvDxfSaveAs(path("inserted.dxf").c_str()), Acad::eOk) << other.lastFileError();
    }
    {
        // The class is still unregistered, so the entities have to pass through the drawing file
        // as kept ones and go out to DXF from there.
        AcDbDatabase reopened(false, true);
        ASSERT_EQ(reopened.readDwgFile(path("kept.qvd").c_str()), Acad::eOk) << reopened.lastFileError();
        ASSERT_EQ(reopened.qvDxfSaveAs(path("from-qvd.dxf").c_str()), Acad::eOk) << reopened.lastFileError();
    }
    // Registered again only once all four files are written, so none of them can have been made
    // with the class's help.
    Tagged::rxInit();
    // Three ways out of the kept drawing: saved as DXF, exported, and saved as DXF after a trip
    // through the drawing file. Each must give the same entities.
    for (const char* name : {"again.dxf", "export.dxf", "from-qvd.dxf"}) {
        AcDbDatabase back(false, true);
        ASSERT_EQ(back.readDwgFile(path(name).c_str()), Acad::eOk) << name << ": " << back.lastFileError();
        std::vector<AcDbObjectId> ids = modelEntities(back);
        ASSERT_EQ(ids.size(), 3u) << name;
        AcDbObjectPointer<Tagged> first(ids[1], AcDb::kForRead), second(ids[2], AcDb::kForRead);
        ASSERT_EQ(first.openStatus(), Acad::eOk) << name;
        ASSERT_EQ(second.openStatus(), Acad::eOk) << name;
        EXPECT_EQ(first->note, everyControlCharacter()) << name;
        EXPECT_EQ(first->at, AcGePoint3d(0.1, 1e-9, -3)) << name;
        EXPECT_STREQ(first->layer(), "E-POWER") << name;
        EXPECT_EQ(first->target, ids[0]) << name;
        EXPECT_EQ(second->note, "second") << name;
        EXPECT_EQ(second->target, ids[1]) << name;
        AcDbBlockTable* blocks = nullptr;
        ASSERT_EQ(back.getBlockTable(blocks, AcDb::kForRead), Acad::eOk);
        AcDbBlockTableRecord* def = nullptr;
        ASSERT_EQ(blocks->getAt("TAGS", def, AcDb::kForRead), Acad::eOk) << name;
        blocks->close();
        const std::vector<AcDbObjectId> inside = def->qvEntities();
        def->close();
        ASSERT_EQ(inside.size(), 1u) << name;
        AcDbObjectPointer<Tagged> inBlock(inside[0], AcDb::kForRead);
        ASSERT_EQ(inBlock.openStatus(), Acad::eOk) << name;
        EXPECT_EQ(inBlock->note, "in block") << name;
        // The id still leads from the block to the line in model space.
        EXPECT_EQ(inBlock->target, ids[0]) << name;
        EXPECT_STREQ(inBlock->layer(), "E-POWER") << name;
        EXPECT_EQ(inBlock->colorIndex(), 3) << name;
    }
    AcDbDatabase inserted(false, true);
    ASSERT_EQ(inserted.readDwgFile(path("inserted.dxf").c_str()), Acad::eOk) << inserted.lastFileError();
    AcDbBlockTable* blocks = nullptr;
    ASSERT_EQ(inserted.getBlockTable(blocks, AcDb::kForRead), Acad::eOk);
    AcDbBlockTableRecord* def = nullptr;
    ASSERT_EQ(blocks->getAt("SAVED", def, AcDb::kForRead), Acad::eOk);
    blocks->close();
    // The block's entities keep model space's order, so 0 is the copied line and 1 and 2 are the
    // two Tagged.
    const std::vector<AcDbObjectId> ids = def->qvEntities();
    def->close();
    ASSERT_EQ(ids.size(), 3u);
    AcDbObjectPointer<Tagged> first(ids[1], AcDb::kForRead), second(ids[2], AcDb::kForRead);
    ASSERT_EQ(first.openStatus(), Acad::eOk);
    ASSERT_EQ(second.openStatus(), Acad::eOk);
    // The target must be the line's copy inside the block; an id left from the source drawing
    // would not match.
    EXPECT_EQ(first->target, ids[0]);
    EXPECT_EQ(second->target, ids[1]);
    EXPECT_STREQ(first->layer(), "E-POWER");
}

TEST_F(DxfRecords, ARefusedEntityFailsTheSaveAndADamagedRecordTheRead) {
    // Stands for an earlier good file at the same path, which a failed save must leave untouched.
    std::ofstream(path("kept.dxf")) << "kept";
    Tagged::refuse = true;
    EXPECT_NE(db_->qvDxfSaveAs(path("kept.dxf").c_str()), Acad::eOk);
    // The message has to name the type that refused, so the user can tell which entity stopped the
    // save.
    EXPECT_NE(db_->lastFileError().find("QV_TEST_TAGGED"), std::string::npos) << db_->lastFileError();
    EXPECT_EQ(fileText(path("kept.dxf")), "kept");
    Tagged::refuse = false;

    ASSERT_EQ(db_->qvDxfSaveAs(path("saved.dxf").c_str()), Acad::eOk) << db_->lastFileError();
    const std::string good = fileText(path("saved.dxf"));
    // Group 310 holds binary data as hex digits. The match is five characters long, so chunk + 5
    // is where the digits begin: the first case puts ZZ over two of them, the second cuts from
    // chunk up to the line break after the digits, taking out the group code and its value
    // together.
    const std::size_t chunk = good.find("\n310\n");
    ASSERT_NE(chunk, std::string::npos);
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"not hex", good.substr(0, chunk + 5) + "ZZ" + good.substr(chunk + 7)},
        {"a chunk missing", good.substr(0, chunk) + good.substr(good.find('\n', chunk + 5))},
    };
    for (const auto& c : cases) {
        std::ofstream(path("bad.dxf"), std::ios::binary) << c.text;
        AcDbDatabase back(false, true);
        // While the class is registered a damaged record ends the read; the entity is neither
        // dropped nor read in part.
        EXPECT_EQ(back.readDwgFile(path("bad.dxf").c_str()), Acad::eDxfReadAborted) << c.name;
        EXPECT_NE(back.lastFileError().find("QV_TEST_TAGGED entity has a damaged record"), std::string::npos)
            << c.name << ": " << back.lastFileError();
        // What was read before the damage is thrown away too, so the caller never holds half a
        // drawing.
        EXPECT_EQ(back.objectCount(), 0u) << c.name;
    }
}

// --- the DXF filer ------------------------------------------------------------------------------

TEST(DxfFiler, BoolGoesUnderAnIntegerGroupAsItsInteger) {
    // A short for 70 and 290, a long for 91 and 1071. Group 1 is a string and 40 a real, so
    // neither can hold a bool; their kind is not looked at, because the loop goes on to the next
    // value first.
    const struct {
        int code;
        Acad::ErrorStatus status;
        RbValueKind kind;
    } cases[] = {
        {70, Acad::eOk, RbValueKind::Short},
        {290, Acad::eOk, RbValueKind::Short},
        {91, Acad::eOk, RbValueKind::Long},
        {1071, Acad::eOk, RbValueKind::Long},
        {1, Acad::eInvalidDxfCode, RbValueKind::None},
        {40, Acad::eInvalidDxfCode, RbValueKind::None},
    };
    for (const auto& c : cases) {
        for (bool value : {true, false}) {
            // A new filer for each value, so that items() shows this one write alone.
            AcDbDxfFiler filer;
            EXPECT_EQ(filer.writeBool(c.code, value), c.status) << c.code;
            const resbuf* item = filer.items();
            if (c.status != Acad::eOk) {
                // A refused write must leave no item behind, not even an empty one.
                EXPECT_EQ(item, nullptr) << c.code;
                continue;
            }
            ASSERT_NE(item, nullptr) << c.code;
            EXPECT_EQ(rbValueKind(item->restype), c.kind) << c.code;
            // The value lies in a union, so it is read from the member its kind says was written:
            // rlong for a long, rint for a short.
            const long written = c.kind == RbValueKind::Long ? item->resval.rlong : item->resval.rint;
            EXPECT_EQ(written, value ? 1 : 0) << c.code;
        }
    }
}

}  // namespace
