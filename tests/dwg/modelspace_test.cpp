// Model space, blocks, attributes and block drawing, on a recording world draw.
#include <fstream>

#include "fixture.h"
#include "host/constants.h"
#include "host/entity_forwarding.h"
#include "host/entity_tags.h"
#include "host/modelspace.h"
#include "platform/host/cmdline.h"
#include "platform/ui/msgbox.h"

namespace {

using qv::gi::Primitive;

class ModelSpace : public DrawingTest {
protected:
    // A block whose base point is not the origin: a line on layer "0", a circle on its own
    // layer, an attribute definition and a nested block.
    AcDbObjectId makeBlock(AcDbDatabase* db, const char* name, AcDbObjectId ownLayer) {
        // Takes the database as an argument, so the same block can be built in the test's drawing
        // or in a side file.
        AcDbBlockTable* bt = nullptr;
        EXPECT_EQ(db->getBlockTable(bt, AcDb::kForWrite), Acad::eOk);
        auto* rec = new AcDbBlockTableRecord();
        rec->setName(name);
        // Contents are placed relative to this base point: the line starts on it, and OUT at x =
        // 12 lies 2 units away. Several expected positions below come from that offset.
        rec->setOrigin(AcGePoint3d(10, 0, 0));
        AcDbObjectId id;
        bt->add(id, rec);
        auto* line = new AcDbLine(AcGePoint3d(10, 0, 0), AcGePoint3d(11, 0, 0));
        rec->appendAcDbEntity(line);
        // Layer "0" is the one that block drawing replaces with the wanted layer, so this line
        // shows the replacement and the circle shows its absence.
        line->setLayer(db->layerZero());
        line->close();
        auto* circle = new AcDbCircle(AcGePoint3d(10, 1, 0), AcGeVector3d::kZAxis, 0.5);
        rec->appendAcDbEntity(circle);
        // A null id leaves the circle on the layer it got by default.
        if (!ownLayer.isNull()) circle->setLayer(ownLayer);
        circle->close();
        auto* def = new AcDbAttributeDefinition(AcGePoint3d(12, 0, 0), "?", "OUT", "Out");
        rec->appendAcDbEntity(def);
        def->close();
        auto* constant = new AcDbAttributeDefinition(AcGePoint3d(13, 0, 0), "C", "FIXED", "");
        // A constant definition has its text in the block itself, so a reference must not get an
        // attribute for it.
        constant->setConstant(true);
        rec->appendAcDbEntity(constant);
        constant->close();
        rec->close();
        bt->close();
        return id;
    }
};

TEST_F(ModelSpace, AppendReturnsOneAndARefusedEntityStaysTheCallers) {
    auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
    // Success returns 1 and leaves the entity open for writing, so the caller still has to close
    // it.
    EXPECT_EQ(appendToModelSpace(line), 1);
    EXPECT_TRUE(line->isWriteEnabled());
    line->close();
    // An entity already in the drawing cannot be appended again: refused, not deleted.
    qv::ui::clearMessageBoxes();
    AcDbLine* again = nullptr;
    // The entity now lives in the drawing, so it is reopened through its id for the second
    // attempt.
    ASSERT_EQ(acdbOpenObject(again, line->objectId(), AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(appendToModelSpace(again), 0);
    ASSERT_EQ(qv::ui::messageBoxes().size(), 1u);
    EXPECT_EQ(qv::ui::messageBoxes()[0].text, "Failed to append entity!");
    EXPECT_EQ(again->endPoint(), AcGePoint3d(1, 0, 0));  // still a live object
    again->close();
    // The one remaining lock is the fixture's from SetUp. A higher depth would mean that a refused
    // append leaves its lock behind.
    EXPECT_EQ(doc_->lockDepth(), 1);  // the append's own lock was released
    // A null entity has to be accepted quietly; getting past this call is the whole check.
    appendToModelSpaceAndClose(nullptr);
}

TEST_F(ModelSpace, DrawingScaleIsDimscale) {
    // A drawing whose scale was never set reports 1.
    EXPECT_DOUBLE_EQ(getDrawingScale(), 1.0);
    db_->setDimscale(96);
    EXPECT_DOUBLE_EQ(getDrawingScale(), 96.0);
    EXPECT_EQ(getCurrentDocumentDatabase(), db_);
}

TEST_F(ModelSpace, AttributesFollowTheBlockTransformAndLookupIsCaseSensitive) {
    AcDbObjectId block = makeBlock(db_, "SYM", AcDbObjectId::kNull);
    AcDbBlockReference ref(AcGePoint3d(100, 50, 0), block);
    // A quarter turn swaps the axes, so an ignored rotation would show up as a wrong position
    // below.
    ref.setRotation(PI / 2);
    appendBlockAttributes(&ref);
    ASSERT_EQ(ref.qvAttributes().size(), 1u);  // the constant definition gets none
    // OUT is 12 - 10 = 2 from the base point along x. The quarter turn makes that (0, 2), and the
    // insertion point (100, 50) brings it to (100, 52).
    AcGePoint3d out = getAttributePosition(&ref, "OUT");
    EXPECT_NEAR(out.x, 100, 1e-6);
    EXPECT_NEAR(out.y, 52, 1e-6);
    // A tag that does not match exactly finds no attribute, and the answer falls back to the
    // insertion point.
    EXPECT_EQ(getAttributePosition(&ref, "out"), AcGePoint3d(100, 50, 0));

    AcDbBlockReference copy;
    // The target starts without a block, so block, position and rotation must all come from the
    // copy.
    copyBlockPlacement(&ref, &copy);
    EXPECT_EQ(copy.blockTableRecord(), block);
    EXPECT_EQ(copy.position(), AcGePoint3d(100, 50, 0));
    EXPECT_DOUBLE_EQ(copy.rotation(), PI / 2);
}

TEST_F(ModelSpace, BlockContentsDrawOnTheWantedLayerWhereTheReferencePlacesThem) {
    AcDbObjectId own = addLayer("OWN");
    AcDbObjectId wanted = addLayer("WANTED");
    AcDbObjectId block = makeBlock(db_, "SYM", own);
    AcDbBlockReference ref(AcGePoint3d(100, 0, 0), block);
    // Records the primitives with their layer and points instead of displaying them, so drawing
    // can be checked as data.
    qv::gi::RecordingWorldDraw w;
    drawBlockContents(&ref, &w, &wanted);
    ASSERT_EQ(w.primitives().size(), 2u);  // attribute definitions are not drawn
    const Primitive& line = w.primitives()[0];
    EXPECT_EQ(line.layerId, wanted);
    EXPECT_NEAR(line.points[0].x, 100, 1e-9);  // base point (10, 0) lands on the insertion point
    // The line's end is at 11 in the block, 1 from the base point, and so lands at 100 + 1 = 101.
    EXPECT_NEAR(line.points[1].x, 101, 1e-9);
    EXPECT_EQ(w.primitives()[1].layerId, own);
    // The transform pushed for the reference has been popped again, so whatever is drawn next is
    // not shifted.
    EXPECT_EQ(w.transformDepth(), 0);
    // The definition is left as it was.
    AcDbObjectPointer<AcDbBlockTableRecord> rec(block, AcDb::kForRead);
    AcDbObjectPointer<AcDbLine> first(rec->qvEntities()[0], AcDb::kForRead);
    EXPECT_STREQ(first->layer(), "0");
    // Both pointers are closed here, so the second drawing pass finds the definition free.
    first.close();
    rec.close();

    qv::gi::RecordingWorldDraw plain;
    // Without a wanted layer the line stays on layer "0".
    drawBlockContents(&ref, &plain, nullptr);
    EXPECT_EQ(plain.primitives()[0].layerId, db_->layerZero());
}

TEST_F(ModelSpace, HangerTicks) {
    struct Case {
        const char* name;
        double distance;
        AcGePoint3d end;
        std::size_t pieces;
    };
    // A positive distance gives one tick and a negative one two ticks at the same place. Nothing
    // is drawn at or past the end of the 100 long run, nor on a riser, whose ends coincide in
    // plan.
    const Case cases[] = {
        {"straight tick", 12, AcGePoint3d(100, 0, 0), 1},
        {"double tick", -12, AcGePoint3d(100, 0, 0), 2},
        {"at the end", 100, AcGePoint3d(100, 0, 0), 0},
        {"beyond the end", 150, AcGePoint3d(100, 0, 0), 0},
        {"riser", 1, AcGePoint3d(0, 0, 50), 0},
    };
    for (const auto& c : cases) {
        AcGeDoubleArray d;
        d.append(c.distance);
        qv::gi::RecordingWorldDraw w;
        drawHangerTicks(&w, d, AcGePoint3d(0, 0, 0), c.end, 4);
        EXPECT_EQ(w.primitives().size(), c.pieces) << c.name;
        AcGePoint3dArray pts;
        addHangerPoints(pts, d, AcGePoint3d(0, 0, 0), c.end);
        // The sign does not matter for points: either kind of tick yields one, and a distance that
        // draws nothing yields none.
        EXPECT_EQ(pts.length(), c.pieces ? 1 : 0) << c.name;
    }
    AcGeDoubleArray d;
    d.append(-12);
    qv::gi::RecordingWorldDraw w;
    drawHangerTicks(&w, d, AcGePoint3d(0, 0, 0), AcGePoint3d(100, 0, 0), 4);
    // Two crossing slanted ticks centred 12 from the start.
    const auto& a = w.primitives()[0].points;
    const auto& b = w.primitives()[1].points;
    // The first tick runs from (12.1, 1) to x = 11.9 and the second starts at x = 11.9. They lean
    // 0.1 to opposite sides of 12, which makes them cross; the minus sign chose the pair, not the
    // direction.
    EXPECT_NEAR(a[0].x, 12.1, 1e-6);
    EXPECT_NEAR(a[0].y, 1, 1e-6);
    EXPECT_NEAR(a[1].x, 11.9, 1e-6);
    EXPECT_NEAR(b[0].x, 11.9, 1e-6);
    // On a slope the centre lies on the slope.
    AcGePoint3dArray pts;
    AcGeDoubleArray half;
    // The distance counts along the plan length of 100, so 50 is halfway and z is half of 20.
    // Measured along the slope, about 101.98 long, z would come to about 9.81 and fail the check.
    half.append(50);
    addHangerPoints(pts, half, AcGePoint3d(0, 0, 0), AcGePoint3d(100, 0, 20));
    EXPECT_NEAR(pts[0].z, 10, 1e-9);

    qv::gi::RecordingWorldDraw circle;
    // The 13 points end at x = 1 + 2 = 3, centre plus radius, and keep the centre's height of 5.
    drawCirclePolyline(&circle, AcGePoint3d(1, 1, 5), 2);
    ASSERT_EQ(circle.primitives()[0].points.size(), 13u);
    EXPECT_NEAR(circle.primitives()[0].points[12].x, 3, 1e-6);
    EXPECT_EQ(circle.primitives()[0].points[3].z, 5);
}

TEST_F(ModelSpace, BlocksComeFromTheSupportPath) {
    {
        AcDbDatabase file(true, true);
        // Left null on purpose: the inner circle stays on its default layer.
        AcDbObjectId layer;
        makeBlock(&file, "INNER", layer);
        // The reference starts without a block and gets one once INNER has been looked up in the
        // same database, since ids belong to their database.
        auto* ref = new AcDbBlockReference(AcGePoint3d(0, 0, 0), AcDbObjectId::kNull);
        AcDbObjectId inner;
        AcDbObjectPointer<AcDbBlockTable> bt(file.blockTableId(), AcDb::kForRead);
        bt->getAt("INNER", inner);
        bt.close();
        ref->setBlockTableRecord(inner);
        add(ref, &file);
        ASSERT_EQ(file.saveAs(path("TICK.qvd").c_str()), Acad::eOk);
    }
    acdbHostApplicationServices()->setSupportPath({dir_.string()});
    AcDbObjectId id;
    // The file name without its extension becomes the block name, and the file's model space
    // becomes the block's contents.
    ASSERT_TRUE(ensureBlockDefined("TICK", id));
    AcDbObjectPointer<AcDbBlockTableRecord> rec(id, AcDb::kForRead);
    EXPECT_STREQ(rec->getName(), "TICK");
    // The one entity is the reference to INNER; the contents of the nested block are not flattened
    // into TICK.
    EXPECT_EQ(rec->qvEntities().size(), 1u);
    rec.close();
    AcDbObjectId again;
    ASSERT_TRUE(ensureBlockDefined("tick", again));  // found in the drawing, no search
    EXPECT_EQ(again, id);

    // Boxes accumulate between calls, so they are cleared to count just those of the next lookup.
    qv::ui::clearMessageBoxes();
    EXPECT_FALSE(ensureBlockDefined("NOPE", id));
    ASSERT_EQ(qv::ui::messageBoxes().size(), 1u);
    EXPECT_EQ(qv::ui::messageBoxes()[0].caption, "Quorvane");
    EXPECT_EQ(qv::ui::messageBoxes()[0].text,
              "Block NOPE could not be found.\nLocate this drawing and place it in your AutoCAD support path.");
    // Names holding a folder or drive part, and the empty name, are refused without a message.
    // TICK.qvd does exist, so "../TICK" is turned down for its form.
    for (const char* bad : {"../TICK", "sub/TICK", "C:TICK", ""}) {
        qv::ui::clearMessageBoxes();
        EXPECT_FALSE(ensureBlockDefined(bad, id)) << bad;
        EXPECT_TRUE(qv::ui::messageBoxes().empty()) << bad;
    }
    // Here the search succeeds but the file cannot be read as a drawing, and the result must still
    // be false.
    std::ofstream(path("BROKEN.qvd")) << "garbage";
    EXPECT_FALSE(ensureBlockDefined("BROKEN", id));
    acdbHostApplicationServices()->setSupportPath({});
}

// Filter passed to returnLispModelSpaceEntities; it decides by class which entities are returned.
bool isLine(AcDbObject* o) { return AcDbLine::cast(o) != nullptr; }

TEST_F(ModelSpace, LispResults) {
    add(new AcDbLine());
    add(new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1));
    AcDbObjectId second = add(new AcDbLine());
    // The plus sign turns the lambda into a plain function pointer, which works because it
    // captures nothing. RSRSLT tells the host that the function has already set its result.
    qv::lisp::ExternalFunction fn{"test", 0, +[]() {
                                      returnLispModelSpaceEntities(isLine);
                                      return RSRSLT;
                                  }};
    auto out = qv::lisp::callExternal(fn, nullptr);
    int names = 0;
    // Counting just the entity names passes over any list markers. The two lines count and the
    // circle does not.
    for (resbuf* rb = out.result; rb; rb = rb->rbnext) names += rb->restype == RTENAME ? 1 : 0;
    EXPECT_EQ(names, 2);
    // The result list belongs to the caller of callExternal and is released here.
    acutRelRb(out.result);
    (void)second;

    qv::lisp::ExternalFunction dist{"dist", 1, +[]() {
                                        AcGeDoubleArray d;
                                        d.append(12);
                                        d.append(-30);
                                        returnLispDistanceList(d);
                                        return RSRSLT;
                                    }};
    auto list = qv::lisp::callExternal(dist, nullptr);
    std::vector<double> values;
    for (resbuf* rb = list.result; rb; rb = rb->rbnext) {
        // Collecting the reals alone keeps list markers out of the comparison; the order and the
        // minus sign of -30 must survive.
        if (rb->restype == RTREAL) values.push_back(rb->resval.rreal);
    }
    EXPECT_EQ(values, (std::vector<double>{12, -30}));
    acutRelRb(list.result);
    AcDbObjectId layer;
    // Layer "0" is present in any drawing, so it can be found without being added.
    EXPECT_TRUE(findLayerId("0", layer));
    EXPECT_FALSE(findLayerId("NONE", layer));
}

// --- entity tags -------------------------------------------------------------------------------------

TEST_F(ModelSpace, TagsReplaceEachOtherAndReadTyped) {
    // Extended data can be attached only under a registered application name, so QUORVANE is
    // entered first.
    AcDbRegAppTable* apps = nullptr;
    db_->getRegAppTable(apps, AcDb::kForWrite);
    auto* app = new AcDbRegAppTableRecord();
    app->setName("QUORVANE");
    apps->add(app);
    app->close();
    apps->close();
    AcDbObjectPointer<AcDbEntity> e(add(new AcDbLine()), AcDb::kForWrite);
    setXDataValue(e.object(), "PHOTO TEXT", "YES");
    resbuf* v = getXDataValue(e.object(), "PHOTO TEXT");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->restype, RTSTR);
    EXPECT_STREQ(v->resval.rstring, "YES");
    // The value handed out is the caller's to release, separately from the data on the entity.
    acutRelRb(v);
    setXDataValue(e.object(), "EGRESS TEXT", "YES");
    // One tag is kept at a time: writing EGRESS TEXT has removed PHOTO TEXT altogether.
    EXPECT_EQ(getXDataValue(e.object(), "PHOTO TEXT"), nullptr);

    // A list the LISP layer wrote: mixed values; a value equal to a key is skipped as a value.
    double pt[3] = {1, 2, 3};
    // After the application name come pairs of key and value. "Z1" occurs twice, as a key with 7.5
    // and as the value of NAME, so a search has to step by pairs. LAST has no value after it, and
    // the final 0 ends the argument list.
    resbuf* mixed = acutBuildList(1001, "QUORVANE", 1000, "Z1", 1040, 7.5, 1000, "NAME", 1000, "Z1",
                                  1000, "P", 1010, pt, 1000, "N", 1071, 42L, 1000, "S", 1070, 3, 1000, "LAST", 0);
    struct Case {
        const char* key;
        int type;
    };
    // Type 0 marks keys that must give null: "z1" differs in case, LAST lacks a value and MISSING
    // is not there.
    const Case cases[] = {{"Z1", RTREAL}, {"NAME", RTSTR}, {"P", RT3DPOINT}, {"N", RTLONG}, {"S", RTSHORT},
                          {"z1", 0}, {"LAST", 0}, {"MISSING", 0}};
    for (const auto& c : cases) {
        // Each lookup is given its own copy of the list, so the original stays whole for the next
        // key and is released once after the loop.
        resbuf* got = getXDataValue(nullptr, c.key, qvCopyRbChain(mixed));
        if (c.type == 0) {
            EXPECT_EQ(got, nullptr) << c.key;
            continue;
        }
        ASSERT_NE(got, nullptr) << c.key;
        EXPECT_EQ(got->restype, c.type) << c.key;
        if (c.type == RTREAL) {
            EXPECT_DOUBLE_EQ(got->resval.rreal, 7.5);
        }
        if (c.type == RTSTR) {
            EXPECT_STREQ(got->resval.rstring, "Z1");
        }
        if (c.type == RTLONG) {
            EXPECT_EQ(got->resval.rlong, 42);
        }
        acutRelRb(got);
    }
    acutRelRb(mixed);
    // The table covers ordinary groups, extended data groups and codes that pass through: 1004, -1
    // and 5005 come back as they are, while 18 gives RTNONE.
    const std::pair<int, int> codes[] = {{1, RTSTR},     {10, RT3DPOINT}, {40, RTREAL},  {62, RTSHORT},
                                         {90, RTLONG},   {330, RTENAME},  {1004, 1004}, {-1, -1},
                                         {5005, 5005},   {18, RTNONE},    {1071, RTLONG}, {1002, RTSTR}};
    for (auto [code, type] : codes) EXPECT_EQ(dxfCodeToResType(code), type) << code;
}

// --- forwarding ---------------------------------------------------------------------------------------

struct Calls {
    // Names are appended in the order of the calls, so one comparison checks which operations ran,
    // how often and in what sequence.
    std::vector<std::string> names;
};

class TestCurve : public CurveFamilyEntity {
public:
    // Mutable because the extents and grip overrides are const but still record that they ran.
    mutable Calls calls;
    Acad::ErrorStatus subGetGeomExtents(AcDbExtents& e) const override {
        calls.names.push_back("subGetGeomExtents");
        e.set(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0));
        return Acad::eOk;
    }
    Acad::ErrorStatus subGetGripPoints(AcGePoint3dArray& p, AcDbIntArray&, AcDbIntArray&) const override {
        calls.names.push_back("subGetGripPoints");
        p.append(AcGePoint3d(5, 5, 5));
        return Acad::eOk;
    }
    Acad::ErrorStatus subTransformBy(const AcGeMatrix3d&) override {
        calls.names.push_back("subTransformBy");
        return Acad::eOk;
    }
};

class DerivedCurve : public TestCurve {
public:
    Acad::ErrorStatus subGetGeomExtents(AcDbExtents&) const override {
        // The class prefix tells this override apart from the one in TestCurve, and the different
        // status shows that its result reaches the caller.
        calls.names.push_back("DerivedCurve::subGetGeomExtents");
        return Acad::eInvalidExtents;
    }
};

TEST_F(ModelSpace, HostOperationsReachTheOwnOperationsOfTheMostDerivedClass) {
    DerivedCurve curve;
    // The calls go through the host's base type, as the host itself would make them, so the
    // forwarding is what gets tested.
    AcDbEntity& asHost = curve;
    AcDbExtents e;
    EXPECT_EQ(asHost.getGeomExtents(e), Acad::eInvalidExtents);
    AcGePoint3dArray grips;
    AcDbIntArray modes, ids;
    asHost.getGripPoints(grips, modes, ids);
    AcGePoint3dArray stretch;
    asHost.getStretchPoints(stretch);  // not overridden: the host's default (the grips)
    asHost.transformBy(AcGeMatrix3d::kIdentity);
    // Four host calls leave four entries. The grip operation appears twice, once for the grips and
    // once for the stretch points that fall back on it.
    EXPECT_EQ(curve.calls.names, (std::vector<std::string>{"DerivedCurve::subGetGeomExtents", "subGetGripPoints",
                                                          "subGetGripPoints", "subTransformBy"}));
    EXPECT_EQ(grips.length(), 1);

    // A family member that overrides nothing keeps the host's behaviour.
    struct PlainArea : AreaFamilyEntity {};
    // Local types without members of their own, so whatever answers below comes from the family
    // base and the host.
    struct PlainSymbol : OneLineSymbolFamilyEntity {};
    struct PlainFeeder : FeederFamilyEntity {};
    PlainArea area;
    PlainSymbol symbol;
    PlainFeeder feeder;
    qv::gi::RecordingWorldDraw w;
    EXPECT_TRUE(area.worldDraw(&w));
    EXPECT_TRUE(symbol.worldDraw(&w));
    EXPECT_TRUE(feeder.worldDraw(&w));
    // The host's defaults show through: drawing succeeds, extents are invalid and a transform is
    // not applicable.
    EXPECT_EQ(area.getGeomExtents(e), Acad::eInvalidExtents);
    EXPECT_EQ(symbol.transformBy(AcGeMatrix3d::kIdentity), Acad::eNotApplicable);
}

}  // namespace
