// A drawing of the kinds of entities a plan holds, for tests and benchmarks of drawing files:
// in turn a line, a four-vertex polyline, a text and a reference to the block "DEVICE" (a circle
// and two attribute definitions) with its two attributes, each on the layer "E-POWER".
#pragma once

#include <string>

#include "platform/host/dbdatabase.h"
#include "platform/host/dbents.h"
#include "platform/host/dbsymtb.h"

namespace qv::sample {

constexpr int kKinds = 4;  // line, polyline, text, block reference

// Appends count entities to the model space of database, which must be writable (a database of
// no document, or one whose document is locked).
inline void appendPlanEntities(AcDbDatabase& database, int count) {
    AcDbObjectId layer;
    AcDbObjectId block;
    {
        AcDbLayerTable* layers = nullptr;
        database.getLayerTable(layers, AcDb::kForWrite);
        if (layers->getAt("E-POWER", layer) != Acad::eOk) {
            auto* record = new AcDbLayerTableRecord();
            record->setName("E-POWER");
            layers->add(layer, record);
            record->close();
        }
        layers->close();
        AcDbBlockTable* blocks = nullptr;
        database.getBlockTable(blocks, AcDb::kForWrite);
        if (blocks->getAt("DEVICE", block) != Acad::eOk) {
            auto* record = new AcDbBlockTableRecord();
            record->setName("DEVICE");
            blocks->add(block, record);
            auto* circle = new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 0.5);
            record->appendAcDbEntity(circle);
            circle->close();
            for (const char* tag : {"CKT", "PANEL"}) {
                auto* definition = new AcDbAttributeDefinition(AcGePoint3d(0.6, 0, 0), "", tag, tag);
                record->appendAcDbEntity(definition);
                definition->close();
            }
            record->close();
        }
        blocks->close();
    }
    AcDbBlockTableRecord* model = nullptr;
    acdbOpenObject(model, database.modelSpaceId(), AcDb::kForWrite);
    for (int i = 0; i < count; ++i) {
        const double x = (i % 100) * 10.0;
        const double y = (i / 100) * 10.0;
        AcDbEntity* entity = nullptr;
        switch (i % kKinds) {
            case 0:
                entity = new AcDbLine(AcGePoint3d(x, y, 0), AcGePoint3d(x + 8, y + 3, 0));
                break;
            case 1: {
                auto* polyline = new AcDbPolyline(4);
                polyline->addVertexAt(0, AcGePoint2d(x, y));
                polyline->addVertexAt(1, AcGePoint2d(x + 4, y));
                polyline->addVertexAt(2, AcGePoint2d(x + 4, y + 4));
                polyline->addVertexAt(3, AcGePoint2d(x, y + 4));
                polyline->setClosed(true);
                entity = polyline;
                break;
            }
            case 2: {
                const std::string label = "R-" + std::to_string(i);
                entity = new AcDbText(AcGePoint3d(x, y, 0), label.c_str(), AcDbObjectId::kNull, 0.25);
                break;
            }
            default: {
                auto* reference = new AcDbBlockReference(AcGePoint3d(x, y, 0), block);
                const std::string values[2] = {std::to_string(i % 42 + 1), "LP-" + std::to_string(i % 7)};
                int k = 0;
                for (const char* tag : {"CKT", "PANEL"}) {
                    auto* attribute = new AcDbAttribute();
                    attribute->setTag(tag);
                    attribute->setTextString(values[k++].c_str());
                    attribute->setPosition(AcGePoint3d(x + 0.6, y - 0.3 * k, 0));
                    reference->appendAttribute(attribute);
                }
                entity = reference;
                break;
            }
        }
        entity->setLayer(layer);
        model->appendAcDbEntity(entity);
        entity->close();
    }
    model->close();
}

}  // namespace qv::sample
