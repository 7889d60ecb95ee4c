// The host's open and write rules, with the state unchanged after each refusal.
#include <memory>
#include <string>
#include <vector>

#include "fixture.h"

namespace {

// A test here keeps the id that add returns and reaches the entity again through an open call,
// whose status it compares with the expected one. Objects opened into a raw pointer stay open
// until close, while an AcDbObjectPointer closes its object at the end of its scope, so the inner
// braces decide what is still open when the next call runs. Where an open is under ASSERT, a
// failure ends the test before the null pointer can be used.
class HostRules : public DrawingTest {};

TEST_F(HostRules, WriteOpenNeedsTheDocumentLock) {
    AcDbObjectId id = add(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
    // The line is added while the document is still locked; the lock is taken again at the end so
    // the fixture gets back the state it handed over.
    acDocManager->unlockDocument(doc_);
    AcDbLine* line = nullptr;
    EXPECT_EQ(acdbOpenObject(line, id, AcDb::kForWrite), Acad::eLockViolation);
    EXPECT_EQ(line, nullptr);
    ASSERT_EQ(acdbOpenObject(line, id, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(line->endPoint(), AcGePoint3d(1, 0, 0));
    // Upgrading is held to the same lock rule as a direct write open. The refusal leaves the read
    // open in place, so the close below is still due.
    EXPECT_EQ(line->upgradeOpen(), Acad::eLockViolation);
    EXPECT_FALSE(line->isWriteEnabled());
    line->close();
    acDocManager->lockDocument(doc_);
}

TEST_F(HostRules, SecondWriteOpenAndReadDuringWriteAreRefused) {
    AcDbObjectId id = add(new AcDbCircle(AcGePoint3d(1, 1, 0), AcGeVector3d::kZAxis, 2));
    AcDbCircle* first = nullptr;
    AcDbCircle* second = nullptr;
    ASSERT_EQ(acdbOpenObject(first, id, AcDb::kForWrite), Acad::eOk);
    // One writer shuts out writers and readers alike, and the status names the open that is in the
    // way, not the mode asked for.
    EXPECT_EQ(acdbOpenObject(second, id, AcDb::kForWrite), Acad::eWasOpenForWrite);
    EXPECT_EQ(acdbOpenObject(second, id, AcDb::kForRead), Acad::eWasOpenForWrite);
    // The count of 1 is first alone; the two refused opens added nothing.
    EXPECT_EQ(qv::db::openObjectCount(db_), 1);
    first->close();
    ASSERT_EQ(acdbOpenObject(first, id, AcDb::kForRead), Acad::eOk);
    ASSERT_EQ(acdbOpenObject(second, id, AcDb::kForRead), Acad::eOk);
    // An upgrade needs the caller to be the sole reader. With first and second both reading it is
    // refused, and once second closes the same call succeeds.
    EXPECT_EQ(first->upgradeOpen(), Acad::eHadMultipleReaders);
    second->close();
    EXPECT_EQ(first->upgradeOpen(), Acad::eOk);
    EXPECT_EQ(first->setRadius(3), Acad::eOk);
    // Downgrading keeps the object open for reading, so the new radius, 3 instead of 2, can be
    // read without another open.
    EXPECT_EQ(first->downgradeOpen(), Acad::eOk);
    EXPECT_DOUBLE_EQ(first->radius(), 3);
    first->close();
}

TEST_F(HostRules, EntityOnLockedLayerDoesNotOpenForWrite) {
    AcDbObjectId locked = addLayer("LOCKED", true);
    auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(5, 5, 0));
    // The layer is set before the line joins the drawing; afterwards the locked layer would refuse
    // the write open that a change needs.
    line->setLayer(locked);
    AcDbObjectId id = add(line);
    AcDbEntity* e = nullptr;
    EXPECT_EQ(acdbOpenAcDbEntity(e, id, AcDb::kForWrite), Acad::eOnLockedLayer);
    EXPECT_EQ(qv::db::openObjectCount(db_), 0);
    // A locked layer does not stop reading, but upgrading this reader meets the same refusal as
    // the direct write open.
    AcDbObjectPointer<AcDbLine> reader(id, AcDb::kForRead);
    ASSERT_EQ(reader.openStatus(), Acad::eOk);
    EXPECT_STREQ(reader->layer(), "LOCKED");
    EXPECT_EQ(reader->upgradeOpen(), Acad::eOnLockedLayer);
}

TEST_F(HostRules, OpenAsAnotherClassFailsAndOpensNothing) {
    AcDbObjectId id = add(new AcDbLine());
    AcDbCircle* circle = nullptr;
    EXPECT_EQ(acdbOpenObject(circle, id, AcDb::kForRead), Acad::eNotThatKindOfClass);
    EXPECT_EQ(qv::db::openObjectCount(db_), 0);
    // The class check accepts base classes: a line is an AcDbCurve, so this opens, while the
    // circle above did not.
    AcDbObjectPointer<AcDbCurve> curve(id, AcDb::kForRead);
    EXPECT_EQ(curve.openStatus(), Acad::eOk);
}

TEST_F(HostRules, ErasedObjectsAndIds) {
    AcDbObjectId id = add(new AcDbLine());
    EXPECT_TRUE(id.isValid());
    EXPECT_FALSE(id.isErased());
    {
        // The scope closes the writer before the id is opened again; otherwise the opens below
        // would meet an object still open for write.
        AcDbObjectPointer<AcDbEntity> e(id, AcDb::kForWrite);
        ASSERT_EQ(e->erase(), Acad::eOk);
    }
    EXPECT_TRUE(id.isErased());
    AcDbEntity* e = nullptr;
    EXPECT_EQ(acdbOpenAcDbEntity(e, id, AcDb::kForRead), Acad::eWasErased);
    // The last argument admits erased objects. Erasing only marks the object, so erase(false)
    // brings it back, and a second erase(false) finds nothing to undo.
    ASSERT_EQ(acdbOpenAcDbEntity(e, id, AcDb::kForWrite, true), Acad::eOk);
    EXPECT_EQ(e->erase(false), Acad::eOk);
    EXPECT_EQ(e->erase(false), Acad::eWasNotErased);
    e->close();
    // The model-space walk skips erased entities.
    AcDbObjectId other = add(new AcDbLine());
    {
        AcDbObjectPointer<AcDbEntity> o(other, AcDb::kForWrite);
        o->erase();
    }
    AcDbObjectPointer<AcDbBlockTableRecord> ms(db_->modelSpaceId(), AcDb::kForRead);
    AcDbBlockTableRecordIterator* it = nullptr;
    ms->newIterator(it);
    int n = 0;
    for (; !it->done(); it->step()) ++n;
    delete it;
    // Two lines were added: id was erased and restored, other stays erased, so the walk counts 1.
    EXPECT_EQ(n, 1);
    EXPECT_EQ(AcDbObjectId(), AcDbObjectId::kNull);
    EXPECT_NE(id, other);
}

TEST_F(HostRules, ExtendedDataNeedsARegisteredApplication) {
    AcDbObjectId id = add(new AcDbLine());
    AcDbObjectPointer<AcDbEntity> e(id, AcDb::kForWrite);
    // The list has three nodes, the application name, "K" and "V", and the 0 ends the arguments.
    // It stays the caller's: it is passed to setXData twice and released once at the end.
    resbuf* data = acutBuildList(AcDb::kDxfRegAppName, "QUORVANE", AcDb::kDxfXdAsciiString, "K",
                                 AcDb::kDxfXdAsciiString, "V", 0);
    EXPECT_EQ(e->setXData(data), Acad::eRegappIdNotFound);
    EXPECT_EQ(e->xData("QUORVANE"), nullptr);
    {
        // The entity stays open for write meanwhile; this does not clash, because the table and
        // its record are different objects.
        AcDbRegAppTable* apps = nullptr;
        ASSERT_EQ(db_->getRegAppTable(apps, AcDb::kForWrite), Acad::eOk);
        auto* rec = new AcDbRegAppTableRecord();
        rec->setName("QUORVANE");
        apps->add(rec);
        rec->close();
        apps->close();
    }
    EXPECT_EQ(e->setXData(data), Acad::eOk);
    // The lookup ignores case, and the list it returns is separate from data, so both are
    // released.
    resbuf* back = e->xData("quorvane");
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->resval.rstring, "QUORVANE");
    EXPECT_STREQ(back->rbnext->rbnext->resval.rstring, "V");
    acutRelRb(back);
    acutRelRb(data);
}

TEST_F(HostRules, AssertsCatchAccessWithoutOpening) {
    AcDbObjectId id = add(new AcDbLine());
    // This takes the pointer straight from the id's slot. The line was left closed by add, so even
    // a read throws.
    AcDbLine* raw = static_cast<AcDbLine*>(id.slot()->object);
    EXPECT_THROW(raw->startPoint(), qv::db::AccessViolation);
}

// A reference's attribute walk gives every attribute not erased, in order, however many there
// are; an attribute reads while its reference is open and not once it is closed.
TEST_F(HostRules, AttributeWalkOfAReference) {
    AcDbBlockTable* table = nullptr;
    ASSERT_EQ(db_->getBlockTable(table, AcDb::kForWrite), Acad::eOk);
    auto* record = new AcDbBlockTableRecord();
    record->setName("B");
    AcDbObjectId block;
    ASSERT_EQ(table->add(block, record), Acad::eOk);
    record->close();
    table->close();
    for (int count : {0, 1, 8, 9, 10, 20}) {
        SCOPED_TRACE(count);
        auto* ref = new AcDbBlockReference(AcGePoint3d(0, 0, 0), block);
        for (int i = 0; i < count; ++i) {
            auto* attribute = new AcDbAttribute();
            attribute->setTag(("T" + std::to_string(i)).c_str());
            ASSERT_EQ(ref->appendAttribute(attribute), Acad::eOk);
        }
        AcDbObjectId id = add(ref);
        std::vector<std::string> expected;
        {
            AcDbObjectPointer<AcDbBlockReference> writer(id, AcDb::kForWrite);
            AcDbObjectIterator* it = writer->attributeIterator();
            // The position i picks the third attribute for erasing, which must not upset the walk.
            // With 8 attributes, expected becomes T0, T1, T3 to T7; with 0 or 1, nothing is
            // erased.
            for (int i = 0; !it->done(); it->step(), ++i) {
                AcDbObjectPointer<AcDbAttribute> attribute(it->objectId(), AcDb::kForWrite);
                ASSERT_EQ(attribute.openStatus(), Acad::eOk);
                if (i == 2) {
                    EXPECT_EQ(attribute->erase(), Acad::eOk);
                } else {
                    expected.push_back(attribute->tag());
                }
            }
            delete it;
        }
        // The writer's scope has ended by now; a read open beside it would be refused.
        AcDbObjectPointer<AcDbBlockReference> reader(id, AcDb::kForRead);
        std::unique_ptr<AcDbObjectIterator> it(reader->attributeIterator());
        std::vector<std::string> tags;
        AcDbAttribute* last = nullptr;
        for (; !it->done(); it->step()) {
            // The attribute is used without an open of its own, relying on the open reference.
            last = AcDbAttribute::cast(it->entity());
            ASSERT_NE(last, nullptr);
            EXPECT_FALSE(it->objectId().isNull());
            tags.push_back(last->tag());
        }
        EXPECT_EQ(tags, expected);
        // Past the end, the iterator gives a null entity and a null id instead of repeating the
        // last ones.
        EXPECT_EQ(it->entity(), nullptr);
        EXPECT_TRUE(it->objectId().isNull());
        reader.close();
        // With a count of 0 the walk never sets last, so there is no stale pointer to try.
        if (last != nullptr) {
            EXPECT_THROW(last->tag(), qv::db::AccessViolation);
        }
    }
}

}  // namespace
