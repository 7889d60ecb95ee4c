// Devices in a room: every placed device row of the project database records in ixRoomL the
// room it lies in. A completed, unerased or updated room assigns the device blocks whose
// connection point lies inside its outline; an erased room releases its devices of this drawing
// at its alignment point.
#include <algorithm>

#include "database/ProjectDatabase.h"
#include "database/project.h"
#include "entities/elecRoom.h"
#include "entities/lisp_callbacks.h"
#include "host/application.h"
#include "host/db_errors.h"
#include "host/entity_tags.h"
#include "host/formatting.h"
#include "host/lisp_args.h"
#include "host/modelspace.h"
#include "platform/host/dbdatabase.h"
#include "platform/host/dbsymtb.h"
#include "platform/host/docman.h"

// Each pair is a kind and its tag. The kind completes the names of the table, the key column and
// the block's key entry, so "RecL" leads to tblRecL and ixRecL. The tag names the block data entry
// that must read YES for the block to count as that kind.
const elecRoom::DeviceKind elecRoom::kDeviceKinds[7] = {
    {"EquL", "EQUIPMENT"}, {"Jbox", "Jbox"},       {"LtgL", "LIGHT"},    {"LvdL", "Lvd"},
    {"Panel", "Panel"},    {"RecL", "RECEPTACLE"}, {"Switch", "SWITCH"},
};

namespace {

// The attribute whose alignment point is a device's connection point.
const CString kConnectionTag("CON_CENTER");

// The current drawing's file name without its folder: the sDrawing of its placed rows.
CString currentDrawingName(CApplicationElec* application) {
    CDrawingData* drawing = application->GetCurrentDrawing();
    if (drawing == nullptr)
        return CString();
    const CString& full = drawing->GetFileName();
    // The folder must be the exact front of the full name, separator included: with "C:\Jobs\" (8
    // characters), "C:\Jobs\E1.dwg" becomes "E1.dwg".
    return full.Mid(drawing->GetFolder().GetLength());
}

// A failed statement is recorded and then passed over, so one bad update does not stop the kinds
// or blocks that follow.
void executeRecorded(CProjectDatabase* database, const CString& sql) {
    if (!database->Execute(sql))
        recordDatabaseError(database);
}

}  // namespace

// Only rows that still name this room, in this drawing and with the alignment point number of the
// outline's first vertex, lose their ixRoomL. Without an open database, an outline or a number for
// that vertex nothing is run.
void elecRoom::releaseDevicesOfKind(const DeviceKind& kind) {
    CApplicationElec* application = getApplication();
    if (application == nullptr)
        return;
    CProjectDatabase* database = application->GetProjectDatabase();
    if (database == nullptr || outline_.length() == 0)
        return;
    int number = 0;
    if (!lispAlignmentPointNumber(outline_[0].x, outline_[0].y, number))
        return;
    CString room = formatInt(index_);
    CString drawing = quoteSqlText(currentDrawingName(application));
    CString alignment = formatLong(number);
    CString sql;
    // A panel's drawing and alignment point are looked up in tblPanelInsertion, so its rows are
    // picked by a subquery; the other kinds are filtered on their own columns.
    if (CString(kind.kind) == "Panel") {
        sql = CString("update tblPanel set ixRoomL = NULL ") + " where ixRoomL = " + room +
              " and ixPanel IN(" + "   select ixPanel from tblPanelInsertion where " +
              "   sDrawing = " + drawing + "   and iAlignmentPointNumber = " + alignment + ")";
    } else {
        sql = CString("update ") + "tbl" + kind.kind + " set ixRoomL = NULL " +
              " where ixRoomL = " + room + " and sDrawing = " + drawing +
              " and iAlignmentPointNumber = " + alignment;
    }
    executeRecorded(database, sql);
}

void elecRoom::releaseDevices() {
    for (const DeviceKind& kind : kDeviceKinds) releaseDevicesOfKind(kind);
}

// The result tells the caller whether to stop trying kinds, not whether a row was written: a block
// tagged for this kind gives true even when it has no key or no database is open.
bool elecRoom::assignDevice(AcDbBlockReference* block, const DeviceKind& kind) {
    resbuf* tag = getXDataValue(block, kind.tag);
    bool ofKind = tag != nullptr && tag->restype == RTSTR && CString(tag->resval.rstring) == "YES";
    acutRelRb(tag);
    if (!ofKind)
        return false;
    resbuf* value = getXDataValue(block, CString("ix") + kind.kind);
    int device = 0;
    // The reader moves its cursor, so value keeps the head of the list for the release below.
    resbuf* cursor = value;
    bool numbered = cursor != nullptr && getLispInt(cursor, device);
    acutRelRb(value);
    if (!numbered)
        return true;
    CApplicationElec* application = getApplication();
    CProjectDatabase* database = application ? application->GetProjectDatabase() : nullptr;
    if (database == nullptr)
        return true;
    executeRecorded(database, CString("update ") + "tbl" + kind.kind +
                                  " set ixRoomL = " + formatInt(index_) + " where " + "ix" +
                                  kind.kind + " = " + formatInt(device));
    return true;
}

// Releasing comes first so that a device that has left the outline loses the room; those still
// inside get it back from the scan. If the scan cannot start, the released rows stay released.
void elecRoom::assignDevicesInside() {
    releaseDevices();
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    if (db == nullptr)
        return;
    AcDbBlockTable* table = nullptr;
    if (db->getBlockTable(table, AcDb::kForRead) != Acad::eOk)
        return;
    AcDbBlockTableRecord* model = nullptr;
    Acad::ErrorStatus es = table->getAt(ACDB_MODEL_SPACE, model, AcDb::kForRead);
    table->close();
    if (es != Acad::eOk)
        return;
    // Points outside the outline's box are outside the outline: most devices are rejected there.
    AcGePoint2d low = outline_.length() > 0 ? outline_[0] : AcGePoint2d(0, 0), high = low;
    for (int i = 1; i < outline_.length(); ++i) {
        low.set(std::min(low.x, outline_[i].x), std::min(low.y, outline_[i].y));
        high.set(std::max(high.x, outline_[i].x), std::max(high.y, outline_[i].y));
    }
    AcDbBlockTableRecordIterator* it = nullptr;
    // One point or none encloses nothing, so the scan is left out, yet model is still closed
    // below.
    if (outline_.length() > 1 && model->newIterator(it, true, true) == Acad::eOk) {
        for (; !it->done(); it->step(true, true)) {
            AcDbObjectId id;
            if (it->getEntityId(id) != Acad::eOk)
                continue;
            AcDbObjectPointer<AcDbBlockReference> block(id, AcDb::kForRead);
            if (!block)
                continue;
            AcGePoint3d at = getAttributePosition(block.object(), kConnectionTag);
            if (at.x < low.x || at.x > high.x || at.y < low.y || at.y > high.y)
                continue;
            if (!containsPoint(AcGePoint2d(at.x, at.y)))
                continue;
            // A block counts as one kind: the first whose tag matches ends the loop.
            for (const DeviceKind& kind : kDeviceKinds) {
                if (assignDevice(block.object(), kind))
                    break;
            }
        }
        delete it;
    }
    model->close();
}
