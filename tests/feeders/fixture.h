// Feeders between test devices whose connection points and directions a test sets, and the
// symbol blocks that sit on feeder wires.
#pragma once

#include <gtest/gtest.h>

#include "oneline/oneLineConnection.h"
#include "oneline/oneLineDevice.h"
#include "tests/gfx/blocks.h"
#include "tests/oneline/fixture.h"

// A device with settable connection points; a transform moves them with it.
class FeederTestDevice : public oneLineDevice {
    ACRX_DECLARE_MEMBERS(FeederTestDevice)
  public:
    AcGePoint3d output;
    AcGePoint3d input;
    double outputAngle = 0.0;
    double inputAngle = 0.0;

    AcGePoint3d getInputPoint(AcDbObjectId) const override { return input; }
    AcGePoint3d getOutputPoint() const override { return output; }
    double getInputAngle() const override { return inputAngle; }
    double getOutputAngle() const override { return outputAngle; }
    Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& m) override {
        output.transformBy(m);
        input.transformBy(m);
        return oneLineDevice::subTransformBy(m);
    }
};

class FeederTest : public OneLineTest {
  protected:
    void SetUp() override {
        OneLineTest::SetUp();
        oneLineConnection::rxInit();
        FeederTestDevice::rxInit();
        acrxBuildClassHierarchy();
        // A symbol 1 long: IN at its left end, OUT at its right, OFFSET above; the insertion
        // point in the middle.
        symbol = makeBlock(
            db_, "SYMBOL",
            {new AcDbLine(AcGePoint3d(-0.5, 0, 0), AcGePoint3d(0.5, 0, 0)),
             attribute(-0.5, 0, "IN"), attribute(0.5, 0, "OUT"), attribute(0, 0.5, "OFFSET")});
        plain =
            makeBlock(db_, "PLAIN", {new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(0.2, 0, 0))});
    }
    void TearDown() override {
        OneLineTest::TearDown();
        FeederTestDevice::rxUninit();
    }

    static AcDbAttributeDefinition* attribute(double x, double y, const char* tag) {
        return new AcDbAttributeDefinition(AcGePoint3d(x, y, 0), "", tag, "");
    }

    AcDbObjectId addDevice(AcGePoint3d output, double outputAngle, AcGePoint3d input,
                           double inputAngle) {
        auto* device = new FeederTestDevice();
        device->output = output;
        device->outputAngle = outputAngle;
        device->input = input;
        device->inputAngle = inputAngle;
        return add(device);
    }

    // A resident feeder with the given vertices (and no devices).
    AcDbObjectId addFeeder(const AcGePoint3dArray& vertices = AcGePoint3dArray()) {
        auto* feeder = new oneLineConnection();
        feeder->setVertices(vertices);
        return add(feeder);
    }

    static AcGePoint3dArray points(std::initializer_list<AcGePoint3d> list) {
        AcGePoint3dArray result;
        for (const AcGePoint3d& p : list) result.append(p);
        return result;
    }

    AcDbObjectId symbol;
    AcDbObjectId plain;
};

// Opens a feeder for write for the scope.
struct OpenFeeder {
    OpenFeeder(AcDbObjectId id) {
        EXPECT_EQ(acdbOpenObject(feeder, id, AcDb::kForWrite), Acad::eOk);
    }
    ~OpenFeeder() {
        if (feeder)
            feeder->close();
    }
    oneLineConnection* operator->() const { return feeder; }
    oneLineConnection* feeder = nullptr;
};

inline void expectNear(const AcGePoint3d& actual, const AcGePoint3d& expected,
                       double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << "x";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << "y";
    EXPECT_NEAR(actual.z, expected.z, tolerance) << "z";
}

// Every segment horizontal or vertical.
inline bool isOrthogonal(const AcGePoint3dArray& vertices) {
    for (int i = 0; i + 1 < vertices.length(); ++i)
        if (vertices[i].x != vertices[i + 1].x && vertices[i].y != vertices[i + 1].y)
            return false;
    return true;
}
