// A locked document with a fresh drawing and the raceway classes registered.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "entities/raceway.h"
#include "platform/host/dbdatabase.h"
#include "platform/host/dbsymtb.h"
#include "platform/host/docman.h"

// Gives a test its own temporary folder, a document whose path lies in that folder, and the
// document's database, already locked so that entities can be added. SetUp has to run before path,
// add or the pointers are used, and TearDown looks for open objects before it destroys the
// documents. makeRun builds a run in memory only; the run joins the drawing when a test hands its
// pointer to add.
class RacewayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        qv::db::registerHostClasses();
        ElecCableTray::rxInit();
        ElecConduit::rxInit();
        // The process id and the test name keep apart the folders of tests that run at the same
        // time.
        dir_ = std::filesystem::temp_directory_path() /
               ("qv_raceway_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        doc_ = acDocManager->createDocument((dir_ / "plan.qvd").string(),
                                            std::make_unique<AcDbDatabase>());
        db_ = doc_->database();
        acDocManager->lockDocument(doc_);
    }
    void TearDown() override {
        // Counted while the document still exists, so an object that a test forgot to close is
        // reported against that test.
        EXPECT_EQ(qv::db::openObjectCount(), 0) << "objects left open";
        while (doc_->isLocked()) acDocManager->unlockDocument(doc_);
        acDocManager->destroyAllDocuments();
        std::filesystem::remove_all(dir_);
        ElecConduit::rxUninit();
        ElecCableTray::rxUninit();
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // Appends to model space; the entity is closed.
    AcDbObjectId add(AcDbEntity* entity) {
        AcDbBlockTableRecord* ms = nullptr;
        EXPECT_EQ(acdbOpenObject(ms, db_->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
        AcDbObjectId id;
        EXPECT_EQ(ms->appendAcDbEntity(id, entity), Acad::eOk);
        entity->close();
        ms->close();
        return id;
    }

    // Hangers are added in the order given, so a test can compare the stored list item by item.
    template <class Run = ElecCableTray>
    static std::unique_ptr<Run> makeRun(AcGePoint3d start, AcGePoint3d end,
                                        std::initializer_list<double> hangers = {}, int index = 0) {
        auto run = std::make_unique<Run>();
        run->setStartPoint(start, true);
        run->setEndPoint(end, true);
        run->setIndex(index);
        for (double d : hangers) run->addHangerDistance(d);
        return run;
    }

    std::filesystem::path dir_;
    AcApDocument* doc_ = nullptr;
    AcDbDatabase* db_ = nullptr;
};
