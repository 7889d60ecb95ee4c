// Drawing-file and DXF formats of the feeder: the round trip of format 7 and the upgrade of
// each older format.
#include <map>
#include <string>

#include "fixture.h"
#include "host/constants.h"
#include "platform/host/dbfiler.h"

namespace {

// Writes feeders out, reads them back and compares the members. The current format is written by
// the feeder itself, to bytes in memory or to a drawing file; the older ones come from
// writeOldRecord(), which lays out the fields of a given version, and kVersions lists what each
// must turn into. A filer has no field names, only an order, so the writers here must match the
// reader field for field, and atEnd() shows that nothing was left over. zFeeder() keeps its
// devices in source and destination for later comparison.
class FilingTest : public FeederTest {
  protected:
    // A feeder on the Z path (0,0) (10,0) (10,5) (20,5) between two devices.
    AcDbObjectId zFeeder() {
        source = addDevice({0, 0, 0}, 0.0, {}, 0.0);
        destination = addDevice({}, 0.0, {20, 5, 0}, 0.0);
        AcDbObjectId id = addFeeder();
        // Closed again when the function returns, so that callers can open the id themselves.
        OpenFeeder feeder(id);
        feeder->setSource(source);
        feeder->setDestination(destination, 1);
        return id;
    }
    AcDbObjectId source, destination;
};

TEST_F(FilingTest, CurrentFormatKeepsEveryMember) {
    AcDbObjectId id = zFeeder();
    AcDbObjectId ocpLayer = addLayer("OCP"), labelLayer = addLayer("LABELS");
    std::vector<std::uint8_t> bytes;
    {
        OpenFeeder feeder(id);
        feeder->setIxCircuit(17);
        feeder->setBlockScale(2.0);
        feeder->setOCPBlock(symbol, true);
        feeder->setStartBlock(plain);
        feeder->setEndBlock(symbol);
        // Goes to segment 1, which runs from (10,0) to (10,5), at a distance of 3 from its start.
        feeder->insertBreak({10, 3, 0}, symbol);
        feeder->setOCPLayerId(ocpLayer);
        feeder->setLabelLayerId(labelLayer);
        feeder->setTextStyleId(db_->textstyle());
        feeder->setTextHeight(0.125);
        feeder->addLabel("sCircuit", "<", ">", {1, 1, 0});
        feeder->setOCPBlock(AcDbObjectId::kNull, false);  // hidden, the block stays
        auto out = writer();
        ASSERT_EQ(feeder->dwgOutFields(&out), Acad::eOk);
        bytes = out.bytes();
    }
    // Filled from the bytes alone. It is never added to the database, so it cannot get its members
    // from the original.
    oneLineConnection copy;
    auto in = reader(bytes);
    ASSERT_EQ(copy.dwgInFields(&in), Acad::eOk);
    // A field written but not read would leave bytes over here, even if the members checked below
    // came out right.
    EXPECT_TRUE(in.atEnd());
    OpenFeeder feeder(id);
    EXPECT_EQ(copy.getVertices(), feeder->getVertices());
    EXPECT_EQ(copy.getIxCircuit(), 17);
    EXPECT_EQ(copy.getSource(), source);
    EXPECT_EQ(copy.getDestination(), destination);
    EXPECT_FALSE(copy.isOCPShown());
    ASSERT_TRUE(copy.getOCPBlock().HasBlock());
    EXPECT_EQ(copy.getOCPBlock().block->blockTableRecord(), symbol);
    expectNear(copy.getOCPBlock().block->position(), feeder->getOCPBlock().block->position());
    EXPECT_EQ(copy.getOCPBlock().block->scaleFactors().sx, 2.0);
    ASSERT_NE(copy.getStartBlock(), nullptr);
    ASSERT_NE(copy.getEndBlock(), nullptr);
    ASSERT_EQ(copy.getBreaks().size(), 1u);
    EXPECT_EQ(copy.getBreaks()[0]->segment, 1);
    EXPECT_NEAR(copy.getBreaks()[0]->distance, 3.0, 1e-9);
    EXPECT_EQ(copy.getOCPLayerId(), ocpLayer);
    EXPECT_EQ(copy.getLabelLayerId(), labelLayer);
    EXPECT_EQ(copy.getTextStyleId(), db_->textstyle());
    EXPECT_EQ(copy.getTextHeight(), 0.125);
    EXPECT_EQ(copy.getBlockScale(), 2.0);
    ASSERT_EQ(copy.labels().length(), 1);
    EXPECT_EQ(copy.labels()[0]->getKey(), "sCircuit");
}

TEST_F(FilingTest, ZScaleOfAWireBlockSurvivesTheRoundTrip) {
    AcDbObjectId id = zFeeder();
    std::vector<std::uint8_t> bytes;
    {
        OpenFeeder feeder(id);
        feeder->setOCPBlock(symbol, true);
        // The z scale differs from x and y, so a format that kept a single scale for the block
        // would be caught. The cast is needed because the feeder gives its block out as const.
        const_cast<AcDbBlockReference*>(feeder->getOCPBlock().block)
            ->setScaleFactors(AcGeScale3d(2, 2, 3));
        auto out = writer();
        ASSERT_EQ(feeder->dwgOutFields(&out), Acad::eOk);
        bytes = out.bytes();
    }
    oneLineConnection copy;
    auto in = reader(bytes);
    ASSERT_EQ(copy.dwgInFields(&in), Acad::eOk);
    EXPECT_EQ(copy.getOCPBlock().block->scaleFactors().sz, 3.0);
}

TEST_F(FilingTest, SymbolKeepsItsPlacementThroughADrawingFile) {
    // The wire block's definition comes after the feeder in the file: while the feeder is read it
    // cannot be looked at yet.
    AcDbObjectId id = addFeeder(points({{245, 670, 0}, {245, 600, 0}, {60, 600, 0}}));
    AcDbObjectId late = makeBlock(db_, "LATE",
                                  {new AcDbLine(AcGePoint3d(-3, 0, 0), AcGePoint3d(3, 0, 0)),
                                   attribute(-3, 0, "IN"), attribute(3, 0, "OUT")});
    {
        OpenFeeder feeder(id);
        feeder->setBlockScale(2.0);
        // The OCP goes a quarter along the first segment, which is 70 long: 17.5 down from y 670,
        // at 652.5. The block is 6 long and 12 at scale 2, so its ends lie 6 to either side, at
        // 658.5 and 646.5.
        feeder->setOCPBlock(late, true);
    }
    ASSERT_EQ(db_->saveAs(path("late.qvd").c_str()), Acad::eOk);
    // Made without the default contents, as readDwgFile() expects a database that is still empty.
    AcDbDatabase read(false, true);
    ASSERT_EQ(read.readDwgFile(path("late.qvd").c_str()), Acad::eOk);
    AcDbBlockTableRecord* model = nullptr;
    ASSERT_EQ(acdbOpenObject(model, read.modelSpaceId(), AcDb::kForRead), Acad::eOk);
    AcDbBlockTableRecordIterator* it = nullptr;
    model->newIterator(it, true, true);
    int found = 0;
    for (; !it->done(); it->step()) {
        AcDbEntity* entity = nullptr;
        ASSERT_EQ(it->getEntity(entity, AcDb::kForRead), Acad::eOk);
        if (auto* feeder = oneLineConnection::cast(entity)) {
            // Counted because the checks sit inside the loop: without a feeder in the file they
            // would not run at all, and the test would pass.
            ++found;
            const CWireBlock& ocp = feeder->getOCPBlock();
            expectNear(ocp.GetInPoint(), {245, 658.5, 0}, 1e-6);
            expectNear(ocp.GetOutPoint(), {245, 646.5, 0}, 1e-6);
        }
        entity->close();
    }
    // The iterator belongs to the caller, and the model space record was opened by hand and has to
    // be closed by hand.
    delete it;
    model->close();
    EXPECT_EQ(found, 1);
}

TEST_F(FilingTest, ErasedIdIsWrittenAsAbsentAndReadsNull) {
    AcDbObjectId id = zFeeder();
    {
        AcDbObject* device = nullptr;
        ASSERT_EQ(acdbOpenAcDbObject(device, destination, AcDb::kForWrite), Acad::eOk);
        device->erase();
        device->close();
    }
    OpenFeeder feeder(id);
    // Only the erased end may be lost. An absent id still has to take up its place in the record,
    // or the fields after it would be read out of step.
    auto out = writer();
    ASSERT_EQ(feeder->dwgOutFields(&out), Acad::eOk);
    oneLineConnection copy;
    auto in = reader(out);
    ASSERT_EQ(copy.dwgInFields(&in), Acad::eOk);
    EXPECT_EQ(copy.getSource(), source);
    EXPECT_TRUE(copy.getDestination().isNull());
}

// A record in an older format, written field by field as that format laid it out.
struct OldRecord {
    Adesk::Int32 version;
    // Must not be null: both wire blocks are written as present and refer to it.
    AcDbObjectId block;              // of the OCP block and the one break
    AcGePoint3d ocpPosition;         // where the OCP block was stored
    Adesk::Int32 breakSegment = 1;   // formats 3 on
    bool breakWithoutBlock = false;  // a second break stored without its block
};

void writeBlockFields(AcDbDwgFiler* filer, AcDbObjectId block, const AcGePoint3d& position) {
    AcDbBlockReference reference(position, block);
    // The flag says that a block follows. A missing block is written as a lone false, with no
    // fields after it.
    filer->writeBool(true);
    reference.dwgOutFields(filer);
}

void writeWireBlock(AcDbDwgFiler* filer, const OldRecord& r, const AcGePoint3d& position,
                    Adesk::Int32 segment, double distance) {
    // Formats 1 and 2 store nothing but the block, so the segment and distance passed in are
    // dropped and the reader has to find them from the position.
    if (r.version <= 2) {
        writeBlockFields(filer, r.block, position);
        return;
    }
    writeBlockFields(filer, r.block, position);
    filer->writeInt32(segment);
    filer->writeDouble(distance);
    if (r.version >= 4) {
        filer->writeBool(true);
        filer->writeDouble(1.0);
        filer->writeDouble(1.0);
        filer->writePoint3d(position);
    }
}

void writeOldRecord(AcDbDwgFiler* filer, const OldRecord& r) {
    oneLineConnection host;
    // The qualified call writes just the fields of the base entity; a plain call would run the
    // feeder's own override and put a whole current record here.
    host.AcDbEntity::dwgOutFields(filer);
    filer->writeInt32(r.version);
    // The distance of 2.5 is a quarter of the first segment, which is 10 long.
    writeWireBlock(filer, r, r.ocpPosition, 0, 2.5);
    if (r.version >= 7)
        filer->writeInt32(9);
    filer->writeBool(false);  // OCP layer
    // Format 1 has no such flag, which is why its OCP is expected to be shown after reading while
    // all the later formats give it hidden.
    if (r.version > 1)
        filer->writeBool(false);  // OCP hidden
    filer->writeBool(false);      // start block
    filer->writeBool(false);      // start layer
    filer->writeBool(false);      // end block
    filer->writeBool(false);      // end layer
    filer->writeInt32(r.breakWithoutBlock ? 2 : 1);
    // At (10,2), which is 2 along segment 1 from (10,0) to (10,5).
    writeWireBlock(filer, r, {10, 2, 0}, r.breakSegment, 2.0);
    // Fits format 2, the one it is used with: a wire block is no more than its block fields there,
    // so this false is the whole of the second break.
    if (r.breakWithoutBlock)
        filer->writeBool(false);
    filer->writeBool(false);  // break layer
    filer->writeBool(false);  // source
    filer->writeBool(false);  // destination
    filer->writeInt32(4);
    for (AcGePoint3d p : {AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0), AcGePoint3d(10, 5, 0),
                          AcGePoint3d(20, 5, 0)})
        filer->writePoint3d(p);
    filer->writeBool(false);  // label layer
    filer->writeBool(false);  // text style
    filer->writeDouble(0.1);
    if (r.version >= 6)
        filer->writeDouble(3.0);
    filer->writeInt32(1);
    COneLineLabel label;
    // A rotation that is not zero, to see whether reading marks the label as turned by the user.
    label.setRotation(1.0);
    // Before format 5 a label was its text entity followed by three strings. The rotation is
    // stored there too, but reading it must not set the mark.
    if (r.version >= 5) {
        label.WriteFields(filer);
    } else {
        label.AcDbMText::dwgOutFields(filer);
        for (const char* text : {"sKey", "pre", "post"}) filer->writeString(text);
    }
}

struct VersionCase {
    Adesk::Int32 version;
    bool shown;  // what the reader makes of the stored "hidden"
    // Stored from format 7 on, where writeOldRecord() puts 9; the older formats give -1.
    Adesk::Int32 ixCircuit;
    double blockScale;  // 4: the scale of the drawing being read
    bool userRotated;   // current label format (rotation read marks it)
};

class OldVersions : public FilingTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(OldVersions, UpgradeToTheCurrentMembers) {
    const VersionCase& c = GetParam();
    // The drawing being read has its own scale; the current document's is another.
    AcDbDatabase other(true, true);
    other.setDimscale(4.0);
    // Written from one database and read into another, so a scale of 4.0 in formats 1 to 5 can
    // only come from the database of the reading filer. Both filers share the same ids().
    qv::db::BinaryDwgFiler out(AcDb::kFileFiler, db_, ids());
    // The OCP is stored 0.5 off its wire, so the y of 0 checked below shows that it was fitted
    // again after reading.
    writeOldRecord(&out, {c.version, symbol, {3, 0.5, 0}});
    qv::db::BinaryDwgFiler in(AcDb::kFileFiler, &other, ids(), out.bytes());
    oneLineConnection feeder;
    ASSERT_EQ(feeder.dwgInFields(&in), Acad::eOk);
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(feeder.getStoredVersion(), c.version);
    EXPECT_EQ(feeder.isOCPShown(), c.shown);
    EXPECT_EQ(feeder.getIxCircuit(), c.ixCircuit);
    EXPECT_EQ(feeder.getBlockScale(), c.blockScale);
    ASSERT_EQ(feeder.labels().length(), 1);
    EXPECT_EQ(feeder.labels()[0]->isUserRotated(), c.userRotated);
    // The OCP block sits on its wire: formats 1 and 2 had no segment, the fit finds it.
    const CWireBlock& ocp = feeder.getOCPBlock();
    ASSERT_TRUE(ocp.HasBlock());
    EXPECT_EQ(ocp.segment, 0);
    EXPECT_NEAR(ocp.block->position().y, 0.0, 1e-9);
    ASSERT_EQ(feeder.getBreaks().size(), 1u);
    // Formats 1 and 2 store no segment for the break either: it is found from the position (10,2),
    // which lies on segment 1.
    EXPECT_EQ(feeder.getBreaks()[0]->segment, 1);
    EXPECT_NEAR(feeder.getBreaks()[0]->block->position().x, 10.0, 1e-9);
}

// Format 2 adds the hidden flag, 5 the current label format, 6 the stored scale of 3.0 and 7 the
// circuit number. Formats 3 and 4 change only how a wire block is laid out, so they expect the
// same as 2.
const VersionCase kVersions[] = {
    {1, true, -1, 4.0, false},  {2, false, -1, 4.0, false}, {3, false, -1, 4.0, false},
    {4, false, -1, 4.0, false}, {5, false, -1, 4.0, true},  {6, false, -1, 3.0, true},
    {7, false, 9, 3.0, true},
};
INSTANTIATE_TEST_SUITE_P(Formats, OldVersions, ::testing::ValuesIn(kVersions),
                         [](const ::testing::TestParamInfo<VersionCase>& info) {
                             // Built from the version alone, so a second case for the same version
                             // would need a name of its own.
                             return "Version" + std::to_string(info.param.version);
                         });

TEST_F(FilingTest, BreakStoredWithoutItsBlockIsDropped) {
    auto out = writer();
    writeOldRecord(&out, {2, symbol, {3, 0, 0}, 1, true});
    oneLineConnection feeder;
    auto in = reader(out);
    ASSERT_EQ(feeder.dwgInFields(&in), Acad::eOk);
    // The record counts two breaks. The empty one has to be read, to stay in step with the fields
    // after it, and then left out of the list.
    EXPECT_EQ(feeder.getBreaks().size(), 1u);
}

TEST_F(FilingTest, SegmentOffTheWireStartsOverAtAQuarterOfTheFirstSegment) {
    // The path has segments 0 to 2, so one value lies past the end and the other below zero. The
    // stored distance of 2.0 is given up with the segment: a quarter of the first segment, 10
    // long, is 2.5.
    for (Adesk::Int32 segment : {7, -3}) {
        SCOPED_TRACE(segment);
        auto out = writer();
        writeOldRecord(&out, {7, symbol, {3, 0, 0}, segment});
        oneLineConnection feeder;
        auto in = reader(out);
        ASSERT_EQ(feeder.dwgInFields(&in), Acad::eOk);
        const CWireBlock& wireBlock = *feeder.getBreaks()[0];
        EXPECT_EQ(wireBlock.segment, 0);
        EXPECT_NEAR(wireBlock.distance, 2.5, 1e-9);
        expectNear(wireBlock.block->position(), {2.5, 0, 0});
    }
}

TEST_F(FilingTest, NewerFormatIsKeptAsAProxy) {
    auto out = writer();
    // One past the current format 7. The reader has to stop at the version, as it cannot know what
    // follows; eMakeMeProxy asks the host to keep the data unread in a proxy object.
    writeOldRecord(&out, {8, symbol, {3, 0, 0}});
    oneLineConnection feeder;
    auto in = reader(out);
    EXPECT_EQ(feeder.dwgInFields(&in), Acad::eMakeMeProxy);
}

TEST_F(FilingTest, DxfNamesTheDevicesAndTheBlocks) {
    AcDbObjectId id = zFeeder();
    {
        AcDbObjectPointer<oneLineDevice> device(destination, AcDb::kForWrite);
        device->setReference("Panel", 12);
    }
    OpenFeeder feeder(id);
    auto groups = [&] {
        AcDbDxfFiler filer;
        EXPECT_EQ(feeder->dxfOutFields(&filer), Acad::eOk);
        // emplace() does not overwrite, so of several groups with the same code the first one
        // counts.
        std::map<int, const resbuf*> found;
        for (const resbuf* rb = filer.items(); rb; rb = rb->rbnext) found.emplace(rb->restype, rb);
        std::map<int, std::string> text;
        for (auto [code, rb] : found) {
            if (code == 3 || code == 2)
                text[code] = rb->resval.rstring;
            // The code must belong to the long integer kind before rlong is read. Any other kind
            // gives "?" and fails the comparison below.
            if (code == 92)
                text[code] =
                    rbValueKind(code) == RbValueKind::Long ? std::to_string(rb->resval.rlong) : "?";
            if (code == 91)
                text[code] = std::to_string(rb->resval.rlong);
        }
        // Key -1 tells an empty group 3 from a missing one, since looking up a missing code in
        // text also gives an empty string.
        text[-1] = found.count(3) ? "has3" : "no3";
        return text;
    };
    // The OCP is shown but has no block yet: group 3 is written all the same, with an empty name.
    auto shownWithoutBlock = groups();
    EXPECT_EQ(shownWithoutBlock[-1], "has3");
    EXPECT_EQ(shownWithoutBlock[3], "");
    EXPECT_EQ(shownWithoutBlock[2], "Panel");
    EXPECT_EQ(shownWithoutBlock[91], "12");
    EXPECT_EQ(shownWithoutBlock[92], "1") << "the input number as an integer";
    feeder->setOCPBlock(symbol, true);
    EXPECT_EQ(groups()[3], "SYMBOL");
    // Hiding the OCP leaves out group 3 altogether.
    feeder->setOCPBlock(AcDbObjectId::kNull, false);
    EXPECT_EQ(groups()[-1], "no3");
}

}  // namespace
