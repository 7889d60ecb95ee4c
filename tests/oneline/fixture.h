// A drawing with the one-line classes registered, and filers that write and read entities item
// by item within that drawing.
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "oneline/oneLineBlock.h"
#include "oneline/oneLineDevice.h"
#include "oneline/oneLinePanel.h"
#include "platform/host/dbfiler.h"
#include "tests/dwg/fixture.h"
#include "tests/gfx/blocks.h"

class OneLineTest : public DrawingTest {
  protected:
    void SetUp() override {
        qv::db::registerHostClasses();
        oneLineDevice::rxInit();
        oneLineBlock::rxInit();
        oneLinePanel::rxInit();
        DrawingTest::SetUp();
    }
    AcDbObjectId addColoredLayer(const char* name, Adesk::UInt16 color) {
        AcDbObjectId id = addLayer(name);
        AcDbLayerTableRecord* layer = nullptr;
        EXPECT_EQ(acdbOpenObject(layer, id, AcDb::kForWrite), Acad::eOk);
        layer->setColorIndex(color);
        layer->close();
        return id;
    }
    // A symbol block: a line from (0, 0) to (0, -2) and attribute definitions with these tags
    // at these points.
    AcDbObjectId makeSymbol(const char* name,
                            const std::vector<std::pair<const char*, AcGePoint3d>>& tags) {
        std::vector<AcDbEntity*> entities{
            new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(0, -2, 0))};
        for (const auto& [tag, at] : tags)
            entities.push_back(new AcDbAttributeDefinition(at, "", tag, tag));
        return makeBlock(db_, name, entities);
    }
    // Any resident object to stand in for a feeder id.
    AcDbObjectId addLine() { return add(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0))); }

  public:
    qv::db::IdTranslation ids() const {
        AcDbDatabase* db = db_;
        return {[db](const AcDbObjectId& id) {
                    return id.database() == db && !id.isErased() ? id.handle() : 0;
                },
                [db](std::uint64_t h) { return db->qvIdFromHandle(h); }};
    }
    // A filer that writes items; ids become their handles in this drawing.
    qv::db::BinaryDwgFiler writer() const {
        return qv::db::BinaryDwgFiler(AcDb::kFileFiler, db_, ids());
    }
    // A filer that reads the given bytes (what a writer wrote).
    qv::db::BinaryDwgFiler reader(std::vector<std::uint8_t> bytes) const {
        return qv::db::BinaryDwgFiler(AcDb::kFileFiler, db_, ids(), std::move(bytes));
    }
    qv::db::BinaryDwgFiler reader(const qv::db::BinaryDwgFiler& written) const {
        return reader(written.bytes());
    }
};
