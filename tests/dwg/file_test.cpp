// Drawing files: every entity type survives save and load; proxies keep their bytes; bad files
// are refused and leave nothing half-read.
#include <fstream>
#include <functional>

#include "fixture.h"
#include "platform/host/dbfiler.h"

namespace {

// Binary mode keeps the bytes as they are on disk, so two files can be compared exactly. A file
// that cannot be opened gives an empty string.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A custom entity whose stored format version is set per test: a drawing written by a newer
// code version must come back as a proxy.
class VersionedThing : public AcDbEntity {
public:
    ACRX_DECLARE_MEMBERS(VersionedThing)
    static inline Adesk::Int32 codeVersion = 1;
    // The payload that must survive a trip through a proxy.
    Adesk::Int32 value = 0;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* f) const override {
        // The base fields go first and a failure there stops the write. dwgInFields reads in
        // exactly this order, so a change to one must be mirrored in the other.
        if (auto es = AcDbEntity::dwgOutFields(f); es != Acad::eOk) return es;
        // The version precedes the class's own data, so a reader can give up before it touches
        // fields it may not understand.
        f->writeInt32(codeVersion);
        f->writeInt32(value);
        return f->writeSoftPointerId(layerId());
    }
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* f) override {
        if (auto es = AcDbEntity::dwgInFields(f); es != Acad::eOk) return es;
        Adesk::Int32 version = 0;
        f->readInt32(&version);
        // With version 2 in the file and codeVersion at 1, this asks the host to keep the object
        // as a proxy. An equal or older version is read on.
        if (version > codeVersion) return Acad::eMakeMeProxy;
        AcDbObjectId layer;
        f->readInt32(&value);
        // The layer id is read to consume what dwgOutFields wrote and is then dropped; the
        // entity's layer comes from the base fields.
        return f->readSoftPointerId(&layer);
    }
};
ACRX_DXF_DEFINE_MEMBERS(VersionedThing, AcDbEntity, "QV_TEST_THING", "test")

struct EntityCase {
    // The factory is a std::function and not a plain function pointer because the insert case
    // captures the block id. The entity is created when the loop calls it, not when the table is
    // built.
    const char* name;
    std::function<AcDbEntity*(DrawingTest&)> make;
};

class FileRoundTrip : public DrawingTest {
protected:
    // Reads a file into a database that starts empty and has no document. A read error is recorded
    // with the file's own error text, but the database is still returned, so callers go on to
    // their own checks.
    std::unique_ptr<AcDbDatabase> reload(const std::string& file) {
        auto side = std::make_unique<AcDbDatabase>(false, true);
        EXPECT_EQ(side->readDwgFile(file.c_str()), Acad::eOk) << side->lastFileError();
        return side;
    }
};

TEST_F(FileRoundTrip, EveryEntityTypeComesBackEqual) {
    AcDbObjectId layer = addLayer("E-LITE");
    AcDbObjectId block;
    {
        AcDbBlockTable* bt = nullptr;
        db_->getBlockTable(bt, AcDb::kForWrite);
        auto* rec = new AcDbBlockTableRecord();
        rec->setName("SYM");
        // An origin away from zero, so that losing it on load would be noticed below.
        rec->setOrigin(AcGePoint3d(1, 1, 0));
        bt->add(block, rec);
        auto* circle = new AcDbCircle(AcGePoint3d(1, 1, 0), AcGeVector3d::kZAxis, 0.5);
        rec->appendAcDbEntity(circle);
        circle->close();
        auto* def = new AcDbAttributeDefinition(AcGePoint3d(2, 1, 0), "X", "TAG", "Tag?");
        rec->appendAcDbEntity(def);
        def->close();
        rec->close();
        bt->close();
    }
    // The order of this table is the order in model space, and the class list at the end of the
    // test relies on it.
    const EntityCase cases[] = {
        {"line", [](DrawingTest&) { return new AcDbLine(AcGePoint3d(1, 2, 3), AcGePoint3d(4, 5, 6)); }},
        {"circle", [](DrawingTest&) { return new AcDbCircle(AcGePoint3d(1, 1, 0), AcGeVector3d::kZAxis, 2.5); }},
        {"lwpolyline",
         [](DrawingTest&) {
             auto* p = new AcDbPolyline();
             p->addVertexAt(0, AcGePoint2d(0, 0));
             // The bulge makes the segment from this vertex an arc. A bulge is the tangent of a
             // quarter of the included angle, so 0.5 is an arc of about 106 degrees.
             p->addVertexAt(1, AcGePoint2d(10, 0), 0.5);
             p->addVertexAt(2, AcGePoint2d(10, 10));
             p->setClosed(true);
             p->setElevation(3);
             return p;
         }},
        {"2dpolyline",
         [](DrawingTest&) {
             AcGePoint3dArray pts;
             pts.append(AcGePoint3d(0, 0, 0));
             pts.append(AcGePoint3d(5, 5, 0));
             pts.append(AcGePoint3d(10, 0, 0));
             pts.append(AcGePoint3d(15, 5, 0));
             auto* p = new AcDb2dPolyline(AcDb::k2dSimplePoly, pts);
             // Fitting the curve adds state beyond the four given points, which the file has to
             // carry as well.
             p->splineFit();
             return p;
         }},
        {"text",
         [](DrawingTest&) {
             auto* t = new AcDbText(AcGePoint3d(1, 1, 0), "PANEL A", AcDbObjectId::kNull, 0.25, 0.5);
             // With a justification other than the default, the alignment point places the text,
             // so the modes and the point belong together.
             t->setHorizontalMode(AcDb::kTextCenter);
             t->setVerticalMode(AcDb::kTextVertMid);
             t->setAlignmentPoint(AcGePoint3d(3, 3, 0));
             return t;
         }},
        {"mtext",
         [](DrawingTest&) {
             auto* m = new AcDbMText();
             m->setContents("ROOM 101\\PLOBBY");
             m->setLocation(AcGePoint3d(7, 8, 0));
             m->setWidth(4);
             m->setTextHeight(0.5);
             m->setRotation(0.25);
             return m;
         }},
        {"leader",
         [](DrawingTest&) {
             auto* l = new AcDbLeader();
             l->appendVertex(AcGePoint3d(0, 0, 0));
             l->appendVertex(AcGePoint3d(1, 1, 0));
             l->appendVertex(AcGePoint3d(3, 1, 0));
             return l;
         }},
        {"insert with attribute",
         [block](DrawingTest&) {
             auto* r = new AcDbBlockReference(AcGePoint3d(20, 20, 0), block);
             r->setRotation(0.5);
             r->setScaleFactors(AcGeScale3d(2, 2, 2));
             auto* a = new AcDbAttribute();
             a->setTag("TAG");
             a->setTextString("LP-1");
             r->appendAttribute(a);
             return r;
         }},
        {"attdef", [](DrawingTest&) { return new AcDbAttributeDefinition(AcGePoint3d(1, 0, 0), "D", "IN", "In?"); }},
    };
    for (const auto& c : cases) {
        AcDbEntity* e = c.make(*this);
        // Layer and colour are the same for each case, so the loop after loading can check them
        // without knowing the type.
        e->setLayer(layer);
        e->setColorIndex(3);
        add(e);
    }
    {
        // The id is valid but names a block table record, not an entity, so the typed open must
        // fail with a class mismatch.
        AcDbObjectPointer<AcDbEntity> any(db_->modelSpaceId(), AcDb::kForRead);
        EXPECT_EQ(any.openStatus(), Acad::eNotThatKindOfClass);
    }
    // A drawing-wide value in the same file as the entities, checked on the loaded copy.
    db_->setDimscale(48);
    ASSERT_EQ(db_->saveAs(path("a.qvd").c_str()), Acad::eOk);
    auto side = reload(path("a.qvd"));
    // Saving the loaded copy, and not the original drawing, makes the comparison cover both
    // reading and writing.
    ASSERT_EQ(side->saveAs(path("b.qvd").c_str()), Acad::eOk);
    // Handles are kept, so an unchanged drawing writes the same bytes again.
    EXPECT_EQ(readAll(path("a.qvd")), readAll(path("b.qvd")));
    EXPECT_DOUBLE_EQ(side->dimscale(), 48);

    AcDbObjectPointer<AcDbBlockTableRecord> ms(side->modelSpaceId(), AcDb::kForRead);
    AcDbBlockTableRecordIterator* it = nullptr;
    ms->newIterator(it);
    std::vector<std::string> classes;
    for (; !it->done(); it->step()) {
        AcDbEntity* e = nullptr;
        ASSERT_EQ(it->getEntity(e, AcDb::kForRead), Acad::eOk);
        // Names are collected here and compared once after the loop, which checks the types, their
        // number and their order together.
        classes.push_back(e->isA()->name());
        EXPECT_STREQ(e->layer(), "E-LITE");
        EXPECT_EQ(e->colorIndex(), 3);
        // cast gives null for other classes, so these checks run for the insert alone.
        if (auto* r = AcDbBlockReference::cast(e)) {
            AcDbObjectIterator* ai = r->attributeIterator();
            ASSERT_FALSE(ai->done());
            AcDbObjectPointer<AcDbAttribute> a(ai->objectId(), AcDb::kForRead);
            EXPECT_STREQ(a->textString(), "LP-1");
            // The caller owns the attribute iterator, as it does the block iterator deleted after
            // the loop.
            delete ai;
            AcDbObjectPointer<AcDbBlockTableRecord> def(r->blockTableRecord(), AcDb::kForRead);
            EXPECT_STREQ(def->getName(), "SYM");
            EXPECT_EQ(def->origin(), AcGePoint3d(1, 1, 0));
        }
        if (auto* m = AcDbMText::cast(e)) {
            EXPECT_STREQ(m->contents(), "ROOM 101\\PLOBBY");
            EXPECT_DOUBLE_EQ(m->width(), 4);
        }
        // getEntity leaves the entity open, so each pass closes it before stepping on.
        e->close();
    }
    delete it;
    EXPECT_EQ(classes, (std::vector<std::string>{"AcDbLine", "AcDbCircle", "AcDbPolyline", "AcDb2dPolyline", "AcDbText",
                                                 "AcDbMText", "AcDbLeader", "AcDbBlockReference",
                                                 "AcDbAttributeDefinition"}));
}

TEST_F(FileRoundTrip, NewerCustomEntityIsKeptAsProxyWithItsBytes) {
    VersionedThing::rxInit();
    // The file is written as if by version 2 of the class; setting the version back to 1 below
    // turns the same process into the older program.
    VersionedThing::codeVersion = 2;
    auto* t = new VersionedThing();
    t->value = 77;
    AcDbObjectId layer = addLayer("DEVICES");
    t->setLayer(layer);
    add(t);
    ASSERT_EQ(db_->saveAs(path("new.qvd").c_str()), Acad::eOk);

    VersionedThing::codeVersion = 1;
    auto old = reload(path("new.qvd"));
    AcDbObjectPointer<AcDbBlockTableRecord> ms(old->modelSpaceId(), AcDb::kForRead);
    ASSERT_EQ(ms->qvEntities().size(), 1u);
    // Opening as a proxy class succeeds only if the object really became one, which makes the
    // status check a check of the conversion.
    AcDbObjectPointer<AcDbProxyEntity> proxy(ms->qvEntities()[0], AcDb::kForRead);
    ASSERT_EQ(proxy.openStatus(), Acad::eOk);
    EXPECT_STREQ(proxy->originalClassName(), "VersionedThing");
    // The layer is part of the common entity data and can be read even though the class's own data
    // was not understood.
    EXPECT_STREQ(proxy->layer(), "DEVICES");
    proxy.close();
    ms.close();
    ASSERT_EQ(old->saveAs(path("again.qvd").c_str()), Acad::eOk);
    // Equal files mean that the proxy wrote back the stored version 2 data unchanged and did not
    // file it under the old version.
    EXPECT_EQ(readAll(path("new.qvd")), readAll(path("again.qvd")));

    VersionedThing::codeVersion = 2;
    // At codeVersion 2 the stored version is no longer newer, so the entity loads as its own class
    // and 77 is read from bytes that passed through the proxy.
    auto current = reload(path("again.qvd"));
    AcDbObjectPointer<AcDbBlockTableRecord> ms2(current->modelSpaceId(), AcDb::kForRead);
    AcDbObjectPointer<VersionedThing> back(ms2->qvEntities()[0], AcDb::kForRead);
    ASSERT_EQ(back.openStatus(), Acad::eOk);
    EXPECT_EQ(back->value, 77);
    // Order matters: the object pointers let go before their databases are destroyed, and the
    // databases go before the class of their entities is unregistered.
    back.close();
    ms2.close();
    current.reset();
    old.reset();
    VersionedThing::rxUninit();
}

TEST_F(FileRoundTrip, BadFilesAreRefusedAndOpenNothing) {
    add(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0)));
    ASSERT_EQ(db_->saveAs(path("good.qvd").c_str()), Acad::eOk);
    std::string good = readAll(path("good.qvd"));
    struct Bad {
        const char* name;
        std::string bytes;
        Acad::ErrorStatus status;
    };
    std::string flipped = good;
    // XOR with a nonzero value always changes the byte, and the length stays the same, so the
    // checksum has to catch it and not the size.
    flipped[good.size() / 2] ^= 0x5a;
    std::string newer = good;
    // Nothing else is adjusted after this byte changes, yet the expected answer is the version
    // error and not the checksum error.
    newer[13] = 9;
    const Bad cases[] = {
        {"truncated", good.substr(0, good.size() - 7), Acad::eDwgNotRecoverable},
        {"corrupt byte", flipped, Acad::eDwgCRCDoesNotMatch},
        {"foreign", "AC1015 this is not ours", Acad::eDwgNotRecoverable},
        {"empty", "", Acad::eDwgNotRecoverable},
        {"newer format", newer, Acad::eInvalidDwgVersion},
    };
    for (const auto& c : cases) {
        // Each pass overwrites the same file, and the unnamed stream closes it before the read.
        std::ofstream(path("bad.qvd"), std::ios::binary) << c.bytes;
        // A new database for each case, so the object count reflects this read alone.
        AcDbDatabase side(false, true);
        EXPECT_EQ(side.readDwgFile(path("bad.qvd").c_str()), c.status) << c.name;
        EXPECT_EQ(side.objectCount(), 0u) << c.name;
        EXPECT_FALSE(side.lastFileError().empty()) << c.name;
    }
    AcDbDatabase missing(false, true);
    // A file that is not there has its own status, distinct from one that is there but cannot be
    // read.
    EXPECT_EQ(missing.readDwgFile(path("none.qvd").c_str()), Acad::eFileNotFound);
}

TEST_F(FileRoundTrip, SavingNeverLeavesATemporaryFileOrHalfADrawing) {
    add(new AcDbLine());
    ASSERT_EQ(db_->saveAs(path("d.qvd").c_str()), Acad::eOk);
    std::string before = readAll(path("d.qvd"));
    // A folder that does not exist: the save fails and the old file is untouched.
    EXPECT_EQ(db_->saveAs(path("missing/d.qvd").c_str()), Acad::eFileAccessErr);
    EXPECT_EQ(readAll(path("d.qvd")), before);
    int files = 0;
    // Only d.qvd may be in the folder. A temporary file left by either save would raise the count
    // to 2.
    for (auto& entry : std::filesystem::directory_iterator(dir_)) files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1);
}

}  // namespace
