// The host's entity data lists of custom entities: their DXF name in group 0 and the groups
// they file as DXF, after the host's own.
#include "platform/host/entdata.h"
#include "fixture.h"
#include "platform/host/dbents_curves.h"
#include "platform/host/dbfiler.h"
#include "platform/host/dbkept.h"

namespace {

// Files a tag and a size of its own as DXF.
class Tagged : public AcDbEntity {
  public:
    ACRX_DECLARE_MEMBERS(Tagged)
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override {
        // The base class files first, so the groups written here follow the AcDbEntity ones, as
        // the expected list requires.
        AcDbEntity::dxfOutFields(filer);
        filer->writeItem(AcDb::kDxfSubclass, "QvTagged");
        filer->writeItem(1, "LP-1");
        filer->writeItem(40, 2.5);
        // The filer keeps its error state, so one check at the end stands for the writes above.
        return filer->filerStatus();
    }
};
ACRX_DXF_DEFINE_MEMBERS(Tagged, AcDbEntity, "QV_TEST_TAGGED", "test")

// Files nothing of its own.
class Plain : public AcDbEntity {
  public:
    ACRX_DECLARE_MEMBERS(Plain)
};
ACRX_DXF_DEFINE_MEMBERS(Plain, AcDbEntity, "QV_TEST_PLAIN", "test")

class EntityData : public DrawingTest {
  protected:
    void SetUp() override {
        DrawingTest::SetUp();
        // Registration gives the classes the DXF names that the data lists show in group 0.
        Tagged::rxInit();
        Plain::rxInit();
    }
    void TearDown() override {
        // The base tear-down destroys the documents and their entities first, while their classes
        // are still registered; unregistering then runs in reverse order.
        DrawingTest::TearDown();
        Plain::rxUninit();
        Tagged::rxUninit();
    }
    // The data list as "code=value" items separated by blanks (names and handles left out).
    std::string data(AcDbObjectId id) {
        ads_name name;
        acdbGetAdsName(name, id);
        resbuf* list = acdbEntGet(name);
        std::string out;
        for (resbuf* rb = list; rb; rb = rb->rbnext) {
            out += (out.empty() ? "" : " ") + std::to_string(rb->restype) + "=";
            // The group code decides which member of the resval union is valid, so the kind is
            // looked up before a value is read.
            switch (rbValueKind(rb->restype)) {
                case RbValueKind::String:
                    // Handles depend on how many objects the drawing already holds, so group 5
                    // prints as a fixed H.
                    out += rb->restype == 5 ? "H" : rb->resval.rstring;
                    break;
                case RbValueKind::Real:
                    // std::to_string writes six decimals, so 2.5 appears as 2.500000 in the
                    // expected text.
                    out += std::to_string(rb->resval.rreal);
                    break;
                case RbValueKind::Short:
                    out += std::to_string(rb->resval.rint);
                    break;
                default:
                    // Entity names and points end up here: -1, 330, 10 and 210 show that the group
                    // is present, but not its value.
                    out += "*";
                    break;
            }
        }
        // The list from acdbEntGet belongs to the caller and is released once its text has been
        // copied.
        acutRelRb(list);
        return out;
    }
};

TEST_F(EntityData, CustomEntitiesGiveTheirDxfNameAndTheirOwnGroups) {
    AcDbObjectId tagged = add(new Tagged());
    auto* plain = new Plain();
    // A colour that was set adds group 62. The Tagged entity keeps its default colour, and its
    // list has no such group.
    plain->setColorIndex(3);
    AcDbObjectId plainId = add(plain);
    EXPECT_EQ(data(tagged),
              "-1=* 0=QV_TEST_TAGGED 330=* 5=H 100=AcDbEntity 8=0 100=QvTagged 1=LP-1 40=2.500000");
    EXPECT_EQ(data(plainId), "-1=* 0=QV_TEST_PLAIN 330=* 5=H 100=AcDbEntity 8=0 62=3");
    AcDbEntity* e = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(e, tagged, AcDb::kForWrite), Acad::eOk);
    e->erase();
    e->close();
    // The name is taken from the id after the erase, so the null result comes from the entity's
    // state and not from a missing id.
    ads_name name;
    acdbGetAdsName(name, tagged);
    EXPECT_EQ(acdbEntGet(name), nullptr) << "an erased entity has no data list";
}

TEST_F(EntityData, ArcsPointsAndKeptEntitiesGiveTheirTypeAndGroups) {
    // The entities are created with the table and handed to the drawing by add(), so nothing here
    // deletes them. Arc angles are expected in radians: 0.5 and 1.5 come back as they were given.
    const struct {
        AcDbEntity* entity;
        const char* expected;
    } cases[] = {
        {new AcDbArc(AcGePoint3d(1, 2, 0), AcGeVector3d::kZAxis, 3, 0.5, 1.5),
         "-1=* 0=ARC 330=* 5=H 100=AcDbEntity 8=0 100=AcDbCircle 10=* 40=3.000000 210=* 100=AcDbArc 50=0.500000 "
         "51=1.500000"},
        {new AcDbPoint(AcGePoint3d(1, 2, 3)), "-1=* 0=POINT 330=* 5=H 100=AcDbEntity 8=0 100=AcDbPoint 10=* 210=*"},
        {new AcDbKeptEntity(qv::db::KeptRecord{"XLINE", {}}), "-1=* 0=XLINE 330=* 5=H 100=AcDbEntity 8=0"},
    };
    for (const auto& c : cases) EXPECT_EQ(data(add(c.entity)), c.expected);
}

}  // namespace
