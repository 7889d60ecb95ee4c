/*
 * Builds and tears down the row and table objects that work on a project's database, and converts
 * points between drawing and project coordinates. Opening a project replaces its database object
 * after the caches and product tables are deleted; connecting a drawing then fills in whichever of
 * them are absent. These objects hold the database pointer they were created with, so they must go
 * before that database is closed. Drawings share one project and are counted in it. The coordinate
 * conversions depend on an alignment point, which is set directly or read from a block reference
 * in model space.
 */
#include "database/project.h"

#include <cmath>
#include <new>
#include <string>

#include "database/ProjectDatabase.h"
#include "database/tables/tblBreaker.h"
#include "database/tables/tblCircuit.h"
#include "database/tables/tblDwgOneLine.h"
#include "database/tables/tblEquL.h"
#include "database/tables/tblFloor.h"
#include "database/tables/tblGlobal.h"
#include "database/tables/tblLayer.h"
#include "database/tables/tblLayerKey.h"
#include "database/tables/tblLayerSystem.h"
#include "database/tables/tblLtgGroup.h"
#include "database/tables/tblLtgGroupBoundary.h"
#include "database/tables/tblLtgL.h"
#include "database/tables/tblLtgS.h"
#include "database/tables/tblPanel.h"
#include "database/tables/tblRoomL.h"
#include "database/tables/tblRoomS.h"
#include "database/tables/tblTextStyle.h"
#include "host/application.h"
#include "platform/host/cmdline.h"
#include "platform/host/dbdatabase.h"
#include "platform/host/dbents.h"
#include "platform/host/dbsymtb.h"
#include "platform/host/docman.h"

namespace {

// Takes the pointer by reference so that the member itself becomes NULL. Deleting NULL does
// nothing, so the delete methods may run again on an already emptied project.
template <typename T>
void deleteAndClear(T*& object) {
    delete object;
    object = nullptr;
}

// Creates a row object when the holder has none yet; an allocation failure leaves it NULL.
template <typename T, typename... Args>
void createMissing(T*& object, Args... args) {
    // A filled holder keeps its object, so connecting a second drawing of the folder does not
    // invalidate pointers obtained through the first.
    if (object == nullptr) object = new (std::nothrow) T(args...);
}

}  // namespace

// --- CProject: caches ------------------------------------------------------------------------

CProject::~CProject() {
    // The caches go first because they were created on database_. For an electrical project,
    // ~CElecProject has already deleted the product tables by now.
    deleteCaches();
    CloseDatabase();
}

// A database object may exist without being connected, so both conditions are tested.
bool CProject::IsConnected() const { return database_ != nullptr && database_->IsConnected(); }

// Can be called repeatedly: Open and ConnectProject both end here. Kept objects still match
// database_, because adoptDatabase deletes the old ones before it swaps the database.
bool CProject::CreateCaches(bool /*bPrint*/) {
    if (!IsConnected()) return false;
    createMissing(tblGlobal_, database_);
    createMissing(tblLayer_, true, database_);
    createMissing(tblLayerKey_, true, database_);
    createMissing(tblLayerSystem_, true, database_);
    createMissing(tblTextStyle_, true, database_);
    return true;
}

void CProject::deleteCaches() {
    deleteAndClear(tblGlobal_);
    deleteAndClear(tblLayer_);
    deleteAndClear(tblLayerKey_);
    deleteAndClear(tblLayerSystem_);
    deleteAndClear(tblTextStyle_);
}

// Must run while database_ still points to the old object: deleting the product tables also calls
// CloseAllTables on it.
void CProject::releaseWorkingObjects() {
    deleteCaches();
    DeleteProductTables(this);
}

void CProject::DeleteProductTables(CProject* project) {
    // elecProject_ is NULL for a plain project, which has no product tables to delete.
    if (project && project->elecProject_) project->elecProject_->DeleteTables();
}

// --- CElecProject --------------------------------------------------------------------------------

CElecProject::CElecProject(const CString& folder) {
    // Set before Open, which reaches DeleteTables through this pointer both when a database is
    // adopted and when no file is found.
    elecProject_ = this;
    ClearTables();
    // The result is not checked: after a failed open the project stays unconnected but keeps its
    // folder key, so ConnectProject can try Reopen later.
    Open(folder, kElecProductKey, false);
}

// Runs before ~CProject, so the database object still exists when the tables are deleted and its
// open tables closed.
CElecProject::~CElecProject() {
    DeleteTables();
    elecProject_ = nullptr;
}

// Pointers to live objects would be lost here without being freed; DeleteTables is the one to use
// once tables exist.
void CElecProject::ClearTables() {
    m_pTblDwgOneLine = nullptr;
    m_pTblRoomL = nullptr;
    m_pTblRoomS = nullptr;
    m_pTblEquL = nullptr;
    m_pTblFloor = nullptr;
    m_pTblLtgS = nullptr;
    m_pTblLtgL = nullptr;
    m_pTblPanel = nullptr;
    m_pTblCircuit = nullptr;
    m_pTblBreaker = nullptr;
    m_pTblLtgGroup = nullptr;
    m_pTblLtgGroupBoundary = nullptr;
}

// True does not prove that the tables exist, since an unconnected database object also gives true.
// connectElecDrawing calls this after ConnectProject has succeeded.
bool CElecProject::CreateTables(bool /*bPrint*/) {
    CProjectDatabase* database = GetDatabase();
    if (getApplication() == nullptr || database == nullptr) return false;
    if (!database->IsConnected()) return true;  // an unconnected database gets no table objects
    createMissing(m_pTblRoomL, database);
    createMissing(m_pTblRoomS, false, database);
    createMissing(m_pTblFloor, database);
    createMissing(m_pTblLtgS, false, database);
    createMissing(m_pTblLtgL, database);
    createMissing(m_pTblPanel, database);
    createMissing(m_pTblCircuit, database);
    createMissing(m_pTblEquL, database);
    createMissing(m_pTblLtgGroup, database);
    createMissing(m_pTblLtgGroupBoundary, database);
    createMissing(m_pTblBreaker, false, database);
    createMissing(m_pTblDwgOneLine, false, database);
    return true;
}

void CElecProject::DeleteTables() {
    deleteAndClear(m_pTblFloor);
    deleteAndClear(m_pTblRoomL);
    deleteAndClear(m_pTblRoomS);
    deleteAndClear(m_pTblLtgS);
    deleteAndClear(m_pTblLtgL);
    deleteAndClear(m_pTblPanel);
    deleteAndClear(m_pTblCircuit);
    deleteAndClear(m_pTblEquL);
    deleteAndClear(m_pTblLtgGroup);
    deleteAndClear(m_pTblLtgGroupBoundary);
    deleteAndClear(m_pTblBreaker);
    deleteAndClear(m_pTblDwgOneLine);
    // The table objects are gone before their tables are closed. There is no database when a
    // project that never opened is destroyed.
    if (CProjectDatabase* database = GetDatabase()) database->CloseAllTables();
}

// --- CDrawingData --------------------------------------------------------------------------------

CDrawingData::CDrawingData(const CString& fileName, AcDbDatabase* database, CProject* project)
    : fileName_(fileName), project_(project), database_(database) {
    std::size_t cut = fileName_.str().find_last_of("/\\");
    // cut + 1 keeps the separator: for "/a/b.dwg" cut is 2 and folder_ becomes "/a/".
    if (cut != std::string::npos) folder_ = fileName_.Left(static_cast<int>(cut + 1));
    if (project_) ++project_->drawingCount_;
}

// Reads project_, so the project must outlive its drawings.
CDrawingData::~CDrawingData() {
    if (project_) --project_->drawingCount_;
}

void CDrawingData::SetAlignmentPoint(double x, double y, double rotation) {
    alignment_ = AlignmentPoint{x, y, rotation, true};
}

bool CDrawingData::IsAlignmentPointSet(bool bPrint) const {
    if (alignment_.set) return true;
    if (bPrint) acutPrintf("%s", "\nAlignment point not set yet!\nIt must be set before ducts can be inserted.");
    return false;
}

bool CDrawingData::FindAlignmentBlock(const CString& blockName) {
    // Cleared first so that every failing return leaves the point unset, even if an earlier search
    // had found one.
    alignment_.set = false;
    AcApDocument* document = acDocManager->curDocument();
    AcDbDatabase* database = document ? document->database() : nullptr;
    if (database == nullptr) return false;
    AcDbBlockTable* table = nullptr;
    if (database->getBlockTable(table, AcDb::kForRead) != Acad::eOk) return false;
    AcDbBlockTableRecord* modelSpace = nullptr;
    Acad::ErrorStatus es = table->getAt(ACDB_MODEL_SPACE, modelSpace, AcDb::kForRead);
    // Closed before es is tested, so the table does not stay open when model space cannot be
    // opened.
    table->close();
    if (es != Acad::eOk) return false;

    CString wanted = blockName;
    wanted.MakeUpper();
    bool found = false;
    AcDbBlockTableRecordIterator* it = nullptr;
    if (modelSpace->newIterator(it) == Acad::eOk) {
        for (; !found && !it->done(); it->step()) {
            AcDbEntity* entity = nullptr;
            if (it->getEntity(entity, AcDb::kForRead) != Acad::eOk) continue;
            if (AcDbBlockReference* reference = AcDbBlockReference::cast(entity)) {
                AcDbBlockTableRecord* block = nullptr;
                if (acdbOpenObject(block, reference->blockTableRecord(), AcDb::kForRead) ==
                    Acad::eOk) {
                    // The name is copied into a CString, so it remains usable after the block is
                    // closed.
                    CString name = block->getName();
                    name.MakeUpper();
                    block->close();
                    if (name == wanted) {
                        // reference is the same object as entity, so its position and rotation
                        // must be read before entity is closed below.
                        SetAlignmentPoint(reference->position().x, reference->position().y,
                                          reference->rotation());
                        found = true;
                    }
                }
            }
            // Reached for every entity that was opened, whether or not it is a matching block
            // reference.
            entity->close();
        }
        delete it;
    }
    modelSpace->close();
    return found;
}

// Turns the point by the rotation, then moves it to the alignment point. With alignment (10, 5)
// and rotation pi/2, project point (2, 0) has angle 0 and length 2, giving (10, 7). The project
// origin has length 0 and lands on the alignment point itself.
AcGePoint2d CDrawingData::ProjectToDrawing2d(const AcGePoint2d& point) const {
    if (!alignment_.set) return point;
    AcGeVector2d v = point.asVector();
    double angle = v.angle() + alignment_.rotation;
    double distance = v.length();
    return AcGePoint2d(alignment_.x + distance * std::cos(angle),
                       alignment_.y + distance * std::sin(angle));
}

// The inverse of ProjectToDrawing2d: the move is undone before the turn. With the same alignment,
// (10, 7) gives v = (0, 2), angle pi/2 - pi/2 = 0 and length 2, so (2, 0).
AcGePoint2d CDrawingData::DrawingToProject2d(const AcGePoint2d& point) const {
    if (!alignment_.set) return point;
    AcGeVector2d v = point - AcGePoint2d(alignment_.x, alignment_.y);
    double angle = v.angle() - alignment_.rotation;
    double distance = v.length();
    return AcGePoint2d(distance * std::cos(angle), distance * std::sin(angle));
}

// The early return keeps z, while the converted point loses it, so a round trip with an alignment
// point turns (2, 0, 4) into (2, 0, 0).
AcGePoint3d CDrawingData::ProjectToDrawing(const AcGePoint3d& point) const {
    if (!alignment_.set) return point;
    AcGePoint2d p = ProjectToDrawing2d(point.convert2d());
    return AcGePoint3d(p.x, p.y, 0.0);
}

AcGePoint3d CDrawingData::DrawingToProject(const AcGePoint3d& point) const {
    if (!alignment_.set) return point;
    AcGePoint2d p = DrawingToProject2d(point.convert2d());
    return AcGePoint3d(p.x, p.y, 0.0);
}

// --- CElecDrawingData ----------------------------------------------------------------------------

CElecDrawingData::CElecDrawingData(const CString& fileName, AcDbDatabase* database,
                                   CElecProject* project)
    : CDrawingData(fileName, database, project), elecProject_(project) {}

CElecDrawingData::~CElecDrawingData() { elecProject_ = nullptr; }

// The first name wins when both blocks are present. The second search starts from an unset point,
// so failure of both leaves it unset.
bool CElecDrawingData::FindAlignmentPoint() {
    if (FindAlignmentBlock("QV_QV-ALIGNMENTPOINT")) return true;
    return FindAlignmentBlock("QV_ELEC-ALIGNMENTPOINT");
}

// The lighting groups read their rows through the project's table objects, which the first
// drawing of a folder does not have yet: the drawing is connected first. A project whose
// database did not open when it was made has nothing to reload from and is not tried again here
// (the next command does). No lighting-group entity class is part of the module yet, so a
// drawing holds none to reload.
void reloadLightingGroups() {
    CApplicationElec* application = getApplication();
    CDrawingData* drawing = application ? application->GetCurrentDrawing() : nullptr;
    if (drawing == nullptr || drawing->GetProject() == nullptr) return;
    // As the project is connected, ConnectProject skips Reopen, and the default connector just
    // creates the caches and tables that are still absent.
    if (drawing->GetProject()->IsConnected()) drawing->Connect(false);
}
