// A document with a fresh drawing, locked for writing, and a unique temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/host/dbdatabase.h"
#include "platform/host/dbents.h"
#include "platform/host/dbsymtb.h"
#include "platform/host/docman.h"

// Base of the drawing tests. SetUp leaves one write lock on the document, and TearDown expects
// that the test has closed each object it opened.
class DrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's folders.
        dir_ = std::filesystem::temp_directory_path() /
               ("qv_dwg_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        // The document is handed ownership of the database; db_ is only a borrowed pointer to it
        // and ends with the document.
        doc_ = acDocManager->createDocument((dir_ / "test.qvd").string(), std::make_unique<AcDbDatabase>());
        db_ = doc_->database();
        acDocManager->lockDocument(doc_);
    }
    void TearDown() override {
        // Checked before the documents are destroyed, while an object left open can still be
        // counted.
        EXPECT_EQ(qv::db::openObjectCount(), 0) << "objects left open";
        while (doc_->isLocked()) acDocManager->unlockDocument(doc_);
        acDocManager->destroyAllDocuments();
        std::filesystem::remove_all(dir_);
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // Appends to model space of db (the caller's entity becomes resident and is closed).
    AcDbObjectId add(AcDbEntity* entity, AcDbDatabase* db = nullptr) {
        // Without a database the entity goes into the test's own drawing; side databases are
        // passed in explicitly.
        db = db ? db : db_;
        AcDbBlockTableRecord* ms = nullptr;
        EXPECT_EQ(acdbOpenObject(ms, db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
        AcDbObjectId id;
        EXPECT_EQ(ms->appendAcDbEntity(id, entity), Acad::eOk);
        entity->close();
        ms->close();
        return id;
    }
    AcDbObjectId addLayer(const char* name, bool locked = false) {
        AcDbLayerTable* table = nullptr;
        EXPECT_EQ(db_->getLayerTable(table, AcDb::kForWrite), Acad::eOk);
        auto* rec = new AcDbLayerTableRecord();
        rec->setName(name);
        AcDbObjectId id;
        EXPECT_EQ(table->add(id, rec), Acad::eOk);
        // The record is still open for writing after it joins the table, so the lock flag can be
        // set last.
        rec->setIsLocked(locked);
        rec->close();
        table->close();
        return id;
    }

    std::filesystem::path dir_;
    AcApDocument* doc_ = nullptr;
    AcDbDatabase* db_ = nullptr;
};
