// The one-line device: feeder links, filing in both versions, and the transform of feeder ends.
#include <cmath>
#include <set>

#include "fixture.h"

namespace {

// Checks the links a device keeps to its feeders, as object ids for two inputs and a list of
// outputs, and how they survive filing, erasure and transforms. Plain lines stand in for feeders,
// since just their ids matter here. Bytes to read come from a real device where a round trip is
// tested, and are written item by item where a test needs another version or content the setters
// would refuse, so those hand-written sequences must match the order in which dwgInFields reads.
class DeviceTest : public OneLineTest {};

TEST_F(DeviceTest, FeederIsRecordedInOneInputOnlyAndOnceAmongOutputs) {
    oneLineDevice device;
    AcDbObjectId a = addLine();
    AcDbObjectId b = addLine();
    device.setInput1(a);
    device.setInput2(a);  // re-linked as input 2: it leaves input 1
    EXPECT_TRUE(device.getInput1().isNull());
    EXPECT_EQ(device.getInput2(), a);
    EXPECT_EQ(device.getInputNumber(a), 2);
    // The same rule the other way round: taking input 1 vacates input 2, so a feeder has one input
    // number at most.
    device.setInput1(a);
    EXPECT_TRUE(device.getInput2().isNull());
    EXPECT_EQ(device.getInputNumber(a), 1);
    device.setInput2(b);
    EXPECT_EQ(device.getInputNumber(b), 2);
    // Inputs count from 1, leaving 0 for "not an input"; a null id gets that answer too.
    EXPECT_EQ(device.getInputNumber(AcDbObjectId::kNull), 0);

    // Here a is still linked as input 1, which does not keep it out of the outputs. The repeated
    // add is ignored and the first-added order stays a, b.
    device.addOutput(a);
    device.addOutput(b);
    device.addOutput(a);
    ASSERT_EQ(device.getOutputs().length(), 2);
    EXPECT_EQ(device.getOutputs()[0], a);
    EXPECT_EQ(device.getOutputs()[1], b);
}

TEST_F(DeviceTest, RoundTripKeepsMembersAndDropsErasedFeeders) {
    AcDbObjectId in1 = addLine(), in2 = addLine(), out1 = addLine(), out2 = addLine();
    AcDbObjectId layer = addColoredLayer("LABELS", 3);
    AcDbObjectId style = db_->textstyle();
    oneLineDevice source;
    source.setReference("EquL", 42);
    source.setInput1(in1);
    source.setInput2(in2);
    source.addOutput(out1);
    source.addOutput(out2);
    source.setLabelLayerId(layer);
    source.setTextStyleId(style);
    source.setTextHeight(0.125);
    // labels() is read-only to callers; the cast reaches the list directly so that the label can
    // be given its own text height.
    addLabelToList(const_cast<COneLineLabelArray&>(source.labels()), "sDescription", "<", ">",
                   AcGePoint3d(1, 2, 0), 0.125);
    {
        AcDbObject* line = nullptr;
        // Erased after linking, so the source still holds both ids when it is written. The
        // fixture's filer translates an erased id to handle 0, and each line is closed again
        // before the write.
        ASSERT_EQ(acdbOpenAcDbObject(line, in2, AcDb::kForWrite), Acad::eOk);
        line->erase();
        line->close();
        ASSERT_EQ(acdbOpenAcDbObject(line, out1, AcDb::kForWrite), Acad::eOk);
        line->erase();
        line->close();
    }
    auto out = writer();
    ASSERT_EQ(source.dwgOutFields(&out), Acad::eOk);
    auto in = reader(out);
    oneLineDevice copy;
    copy.addOutput(in1);  // emptied by reading
    ASSERT_EQ(copy.dwgInFields(&in), Acad::eOk);
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(copy.getKind(), "EquL");
    EXPECT_EQ(copy.getIndex(), 42);
    EXPECT_EQ(copy.getInput1(), in1);
    // The erased input comes back as an empty link, and input 1 does not change place to fill or
    // follow it.
    EXPECT_TRUE(copy.getInput2().isNull());
    // Of out1 and out2 just the living one remains. Had the earlier output in1 not been cleared,
    // the length would be 2.
    ASSERT_EQ(copy.getOutputs().length(), 1);
    EXPECT_EQ(copy.getOutputs()[0], out2);
    EXPECT_EQ(copy.getLabelLayerId(), layer);
    EXPECT_EQ(copy.getTextStyleId(), style);
    EXPECT_EQ(copy.getTextHeight(), 0.125);
    ASSERT_EQ(copy.labels().length(), 1);
    CString prefix, suffix;
    EXPECT_TRUE(copy.findLabel("sDescription", prefix, suffix));
    EXPECT_EQ(prefix, "<");
    EXPECT_EQ(suffix, ">");
}

// The device fields as a given version writes them, with one label of rotation 1.0 in the label
// form of that version.
void writeDeviceItems(qv::db::BinaryDwgFiler& f, Adesk::Int32 version) {
    AcDbEntity plain;
    // Entity data comes first, because the device reads its base class before its own version
    // number.
    plain.AcDbEntity::dwgOutFields(&f);
    f.writeInt32(version);
    f.writeString("Panel");
    f.writeInt32(7);
    // An optional id is filed as a flag, with a soft pointer after it when the flag is true. The
    // first two flags are the inputs; false leaves them empty and adds no further item.
    f.writeBool(false);
    f.writeBool(false);
    f.writeBool(false);
    f.writeBool(false);
    f.writeDouble(0.5);
    // Output count, then label count: no outputs and one label, whose items follow.
    f.writeInt32(0);
    f.writeInt32(1);
    AcDbMText text;
    text.setRotation(1.0);
    // From version 2 a label opens with an integer and closes with a flag; in version 1 it is the
    // text and three strings alone. Reading one form as the other would shift every item after it.
    if (version >= 2)
        f.writeInt32(1);
    text.dwgOutFields(&f);
    f.writeString("KVA_CON");
    f.writeString("");
    f.writeString(" KVA");
    if (version >= 2)
        f.writeBool(false);
}

TEST_F(DeviceTest, OlderVersionReadsLabelsInTheOldFormAndNewerIsAProxy) {
    struct Case {
        Adesk::Int32 version;
        Acad::ErrorStatus status;
        bool userRotated;
    };
    // The text has rotation 1.0 in each version, but counts as turned by the user in version 2
    // alone. The flag written there is false while isUserRotated() is true, so the two must not be
    // taken for the same value.
    for (Case c : {Case{1, Acad::eOk, false}, Case{2, Acad::eOk, true},
                   Case{3, Acad::eMakeMeProxy, false}}) {
        SCOPED_TRACE(c.version);
        auto out = writer();
        writeDeviceItems(out, c.version);
        auto in = reader(out);
        oneLineDevice device;
        ASSERT_EQ(device.dwgInFields(&in), c.status);
        if (c.status != Acad::eOk)
            continue;
        EXPECT_TRUE(in.atEnd());
        EXPECT_EQ(device.getKind(), "Panel");
        EXPECT_EQ(device.getIndex(), 7);
        EXPECT_EQ(device.getTextHeight(), 0.5);
        ASSERT_EQ(device.labels().length(), 1);
        EXPECT_EQ(device.labels()[0]->getSuffix(), " KVA");
        EXPECT_EQ(device.labels()[0]->isUserRotated(), c.userRotated);
    }
}

TEST_F(DeviceTest, TruncatedLabelListKeepsTheWholeLabelsOnly) {
    oneLineDevice source;
    auto& labels = const_cast<COneLineLabelArray&>(source.labels());
    addLabelToList(labels, "a", "", "", AcGePoint3d(0, 0, 0), 0.0);
    addLabelToList(labels, "b", "", "", AcGePoint3d(0, 1, 0), 0.0);
    auto out = writer();
    ASSERT_EQ(source.dwgOutFields(&out), Acad::eOk);
    std::vector<std::uint8_t> bytes = out.bytes();
    bytes.resize(bytes.size() - 3);  // the last label's last item is cut
    AcDbDatabase* db = db_;
    // The id-to-handle half of the translation is left empty, as this filer reads and has no ids
    // to write out.
    qv::db::BinaryDwgFiler in(AcDb::kFileFiler, db_,
                              {nullptr, [db](std::uint64_t h) { return db->qvIdFromHandle(h); }},
                              bytes);
    oneLineDevice copy;
    // Failure does not empty the device: label "a", read in full, stays, and the half-read "b" is
    // not added. A caller that gets an error may therefore hold a partly filled object.
    EXPECT_NE(copy.dwgInFields(&in), Acad::eOk);
    ASSERT_EQ(copy.labels().length(), 1);
    EXPECT_EQ(copy.labels()[0]->getKey(), "a");
}

// Records the feeder ends a transform asks to move.
std::vector<std::pair<AcDbObjectId, bool>> g_moved;
// Notes the feeder and which end is meant, and drops the device id and the matrix. The line itself
// is not moved, so the test sees the requests alone.
void recordMove(AcDbObjectId feeder, AcDbObjectId, const AcGeMatrix3d&, bool atInput) {
    g_moved.emplace_back(feeder, atInput);
}

TEST_F(DeviceTest, TransformMovesEachFeederEndOnceAndLabelsStayHorizontal) {
    AcDbObjectId a = addLine(), b = addLine();
    // As a drawing may hold it: one feeder in both inputs and twice among the outputs. The
    // filer writes what the links would not let happen.
    auto out = writer();
    AcDbEntity plain;
    plain.AcDbEntity::dwgOutFields(&out);
    out.writeInt32(2);
    out.writeString("Panel");
    out.writeInt32(1);
    // Feeder a goes into both inputs, a state that setInput1 and setInput2 prevent by clearing the
    // other one.
    out.writeBool(true);
    out.writeSoftPointerId(a);
    out.writeBool(true);
    out.writeSoftPointerId(a);
    out.writeBool(false);
    out.writeBool(false);
    out.writeDouble(0.0);
    out.writeInt32(3);
    // Matches the count of 3 just written; b comes twice, which addOutput would have ignored.
    for (AcDbObjectId id : {b, b, a}) {
        out.writeBool(true);
        out.writeSoftPointerId(id);
    }
    out.writeInt32(0);
    auto in = reader(out);
    auto* device = new oneLineDevice();
    ASSERT_EQ(device->dwgInFields(&in), Acad::eOk);
    device->addLabel("", "note", "", AcGePoint3d(10, 0, 0));
    AcDbObjectId id = add(device);

    g_moved.clear();
    // The hook is shared by all devices, so the former one is kept and put back after the
    // transform.
    OneLineFeederEndHook previous = getOneLineFeederEndHook();
    setOneLineFeederEndHook(recordMove);
    {
        AcDbObjectPointer<oneLineDevice> open(id, AcDb::kForWrite);
        ASSERT_EQ(open.openStatus(), Acad::eOk);
        ASSERT_EQ(open->transformBy(
                      AcGeMatrix3d::rotation(1.0, AcGeVector3d::kZAxis, AcGePoint3d::kOrigin)),
                  Acad::eOk);
        // The label's place follows the turn, from (10, 0) to a y of about 8.41, but its text
        // stays level.
        EXPECT_DOUBLE_EQ(open->labels()[0]->rotation(), 0.0);
        EXPECT_NEAR(open->labels()[0]->location().y, 10 * std::sin(1.0), 1e-9);
    }
    setOneLineFeederEndHook(previous);
    // An end is a feeder together with its side. Two inputs and three outputs shrink to three
    // requests: a at its input end once, b once, and a again because its output end is a different
    // one. Inputs come before outputs. Moving an end twice would apply the matrix twice.
    std::vector<std::pair<AcDbObjectId, bool>> expected{{a, true}, {b, false}, {a, false}};
    EXPECT_EQ(g_moved, expected);
}

TEST_F(DeviceTest, DxfOfAPanelDeviceHoldsKindAndIndexOnly) {
    oneLineDevice device;
    device.setReference("Panel", 3);
    AcDbDxfFiler filer;
    ASSERT_EQ(device.dxfOutFields(&filer), Acad::eOk);
    std::set<int> groups;
    const resbuf* kind = nullptr;
    const resbuf* index = nullptr;
    // Walks the whole chain to gather the group codes; kind and index point to the last item with
    // code 1 and 90.
    for (const resbuf* rb = filer.items(); rb; rb = rb->rbnext) {
        groups.insert(rb->restype);
        if (rb->restype == 1)
            kind = rb;
        if (rb->restype == 90)
            index = rb;
    }
    // Guards the two dereferences below when either item is absent.
    ASSERT_TRUE(kind && index);
    EXPECT_STREQ(kind->resval.rstring, "Panel");
    EXPECT_EQ(index->resval.rlong, 3);
    // For the kind "Panel", groups 91 and 92 must both be left out.
    EXPECT_FALSE(groups.count(91) || groups.count(92));
}

}  // namespace
