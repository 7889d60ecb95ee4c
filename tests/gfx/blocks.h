// A block definition for the tests that draw block references.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/host/dbdatabase.h"
#include "platform/host/dbentity.h"
#include "platform/host/dbsymtb.h"

// Adds the block "name" holding the entities (which become resident and are closed).
inline AcDbObjectId makeBlock(AcDbDatabase* db, const char* name, const std::vector<AcDbEntity*>& entities) {
    AcDbBlockTable* bt = nullptr;
    EXPECT_EQ(db->getBlockTable(bt, AcDb::kForWrite), Acad::eOk);
    auto* rec = new AcDbBlockTableRecord();
    rec->setName(name);
    AcDbObjectId id;
    EXPECT_EQ(bt->add(id, rec), Acad::eOk);
    for (auto* e : entities) {
        EXPECT_EQ(rec->appendAcDbEntity(e), Acad::eOk);
        e->close();
    }
    rec->close();
    bt->close();
    return id;
}
