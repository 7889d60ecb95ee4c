// The host's COPY of one-line devices with the feeder between them: the set is copied through one
// id map, so the copies are wired to each other and the originals keep their own wiring.
#include <string>
#include <vector>

#include "fixture.h"
#include "platform/host/edit.h"

namespace {

class CopyTest : public FeederTest {
  protected:
    void SetUp() override {
        FeederTest::SetUp();
        a = addDevice({0, 0, 0}, 0.0, {}, 0.0);
        b = addDevice({}, 0.0, {20, 5, 0}, 0.0);
        feeder = addFeeder();
        OpenFeeder open(feeder);
        open->setSource(a);
        open->setDestination(b, 1);
        path = open->getVertices();
    }
    // The feeder's ends and its place in the lists of its devices.
    struct Wiring {
        AcDbObjectId source, destination;
        std::vector<AcDbObjectId> sourceOutputs;
        int inputNumber = -1;
        AcGePoint3dArray vertices;
    };
    static Wiring wiringOf(AcDbObjectId feederId) {
        Wiring w;
        AcDbObjectPointer<oneLineConnection> f(feederId, AcDb::kForRead);
        EXPECT_EQ(f.openStatus(), Acad::eOk);
        if (!f)
            return w;
        w.source = f->getSource();
        w.destination = f->getDestination();
        w.vertices = f->getVertices();
        AcDbObjectPointer<oneLineDevice> source(w.source, AcDb::kForRead);
        if (source)
            for (int i = 0; i < source->getOutputs().length(); ++i)
                w.sourceOutputs.push_back(source->getOutputs()[i]);
        AcDbObjectPointer<oneLineDevice> destination(w.destination, AcDb::kForRead);
        if (destination)
            w.inputNumber = destination->getInputNumber(feederId);
        return w;
    }
    AcDbObjectId a, b, feeder;
    AcGePoint3dArray path;
};

TEST_F(CopyTest, CopiesOfDevicesAndTheirFeederAreWiredToEachOther) {
    const struct {
        const char* name;
        std::vector<int> order;  // 0 a, 1 b, 2 the feeder
    } cases[] = {{"feeder first", {2, 0, 1}}, {"feeder last", {0, 1, 2}}, {"between", {1, 2, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AcDbObjectId members[] = {a, b, feeder};
        std::vector<AcDbObjectId> set;
        for (int i : c.order)
            set.push_back(members[i]);
        qv::edit::Result result = qv::edit::copy(set, {400, 0, 0});
        ASSERT_EQ(result.changed, 3);
        ASSERT_EQ(result.copies.size(), 3u);
        AcDbObjectId copyOf[3];
        for (std::size_t i = 0; i < set.size(); ++i)
            copyOf[c.order[i]] = result.copies[i];

        Wiring copy = wiringOf(copyOf[2]);
        EXPECT_EQ(copy.source, copyOf[0]);
        EXPECT_EQ(copy.destination, copyOf[1]);
        EXPECT_EQ(copy.sourceOutputs, std::vector<AcDbObjectId>{copyOf[2]});
        EXPECT_EQ(copy.inputNumber, 1);
        ASSERT_EQ(copy.vertices.length(), path.length());
        for (int i = 0; i < path.length(); ++i)
            expectNear(copy.vertices[i], path[i] + AcGeVector3d(400, 0, 0));

        Wiring original = wiringOf(feeder);
        EXPECT_EQ(original.source, a);
        EXPECT_EQ(original.destination, b);
        EXPECT_EQ(original.sourceOutputs, std::vector<AcDbObjectId>{feeder});
        EXPECT_EQ(original.inputNumber, 1);
        EXPECT_EQ(original.vertices, path);
    }
}

// A reference to an object outside the set stays as it is: a copied feeder alone still runs from
// the original devices, which do not take it as theirs.
TEST_F(CopyTest, ReferencesOutsideTheSetStay) {
    qv::edit::Result result = qv::edit::copy({feeder}, {0, 50, 0});
    ASSERT_EQ(result.copies.size(), 1u);
    Wiring copy = wiringOf(result.copies[0]);
    EXPECT_EQ(copy.source, a);
    EXPECT_EQ(copy.destination, b);
    EXPECT_EQ(copy.sourceOutputs, std::vector<AcDbObjectId>{feeder});
    EXPECT_EQ(copy.inputNumber, 0);
}

}  // namespace
