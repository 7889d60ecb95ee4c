#include "database/project.h"

#include <cmath>
#include <string>

#include "host/application.h"
#include "host/registry_settings.h"
#include "platform/host/cmdline.h"

// The project database object and the table-row classes are not part of the module yet: no
// project can hold a database object or a table object, so a project is never connected and
// every connection attempt ends at "not connected". The pointers stay NULL throughout.

namespace {

// The word that names a product's database in messages; NULL for an unknown product.
const char* databaseWord(const char* product) {
    std::string key = product ? product : "";
    if (key == "qv_elec") return "electrical";
    if (key == "qv_hvac") return "HVAC";
    if (key == "qv_plumb") return "plumbing";
    return nullptr;
}

DrawingConnector g_connector = connectElecDrawing;

}  // namespace

// --- CProject ------------------------------------------------------------------------------------

CProject::~CProject() { CloseDatabase(); }

bool CProject::IsConnected() const { return false; }

bool CProject::Open(const CString& folder, const char* product, bool bPrint) {
    if (!OpenDatabase(folder, product, bPrint)) return false;
    return CreateCaches(bPrint);
}

bool CProject::Reopen(const char* product, bool bPrint) {
    return OpenDatabase(folderKey_, product, bPrint);
}

bool CProject::OpenDatabase(const CString& folder, const char* product, bool bPrint) {
    if (database_ != nullptr && IsConnected()) return false;
    CString key = folder;
    key.TrimRight();
    if (key.IsEmpty()) return false;
    folderKey_ = key;
    CString separator = (key.str().back() == '/' || key.str().back() == '\\') ? "" : "/";
    CString file = findProjectDatabaseFile(key + separator + product);
    if (file.IsEmpty()) {
        if (bPrint) {
            if (const char* word = databaseWord(product))
                acutPrintf("\nError finding the %s database.", word);
        }
        CloseDatabase();
        return false;
    }
    // The file exists, but no database engine is there to open it.
    return false;
}

bool CProject::CreateCaches(bool /*bPrint*/) { return database_ != nullptr && IsConnected(); }

void CProject::Disconnect() {
    tblGlobal_ = nullptr;
    tblLayer_ = nullptr;
    tblLayerKey_ = nullptr;
    tblLayerSystem_ = nullptr;
    tblTextStyle_ = nullptr;
    DeleteProductTables(this);
    CloseDatabase();
}

void CProject::CloseDatabase() { database_ = nullptr; }

void CProject::DeleteProductTables(CProject* project) {
    if (project) static_cast<CElecProject*>(project)->DeleteTables();
}

// --- CElecProject --------------------------------------------------------------------------------

CElecProject::CElecProject(const CString& folder) {
    ClearTables();
    Open(folder, kElecProductKey, false);
}

CElecProject::~CElecProject() { DeleteTables(); }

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

bool CElecProject::CreateTables(bool /*bPrint*/) {
    if (getApplication() == nullptr || GetDatabase() == nullptr) return false;
    return true;  // an unconnected database gets no table objects
}

void CElecProject::DeleteTables() { ClearTables(); }

// --- CDrawingData --------------------------------------------------------------------------------

CDrawingData::CDrawingData(const CString& fileName, AcDbDatabase* database, CProject* project)
    : fileName_(fileName), project_(project), database_(database) {
    std::size_t cut = fileName_.str().find_last_of("/\\");
    if (cut != std::string::npos) folder_ = fileName_.Left(static_cast<int>(cut + 1));
    if (project_) ++project_->drawingCount_;
}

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

AcGePoint2d CDrawingData::ProjectToDrawing2d(const AcGePoint2d& point) const {
    if (!alignment_.set) return point;
    AcGeVector2d v = point.asVector();
    double angle = v.angle() + alignment_.rotation;
    double distance = v.length();
    return AcGePoint2d(alignment_.x + distance * std::cos(angle),
                       alignment_.y + distance * std::sin(angle));
}

AcGePoint2d CDrawingData::DrawingToProject2d(const AcGePoint2d& point) const {
    if (!alignment_.set) return point;
    AcGeVector2d v = point - AcGePoint2d(alignment_.x, alignment_.y);
    double angle = v.angle() - alignment_.rotation;
    double distance = v.length();
    return AcGePoint2d(distance * std::cos(angle), distance * std::sin(angle));
}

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

bool CDrawingData::Connect(bool bPrint) { return g_connector(*this, bPrint); }

bool CDrawingData::ConnectProject(bool bPrint, const char* product) {
    if (project_ == nullptr) return false;
    if (project_->GetDatabase() == nullptr || !project_->IsConnected()) {
        project_->Reopen(product, bPrint);
        if (project_->GetDatabase() == nullptr || !project_->IsConnected()) {
            if (bPrint) {
                if (const char* word = databaseWord(product))
                    acutPrintf("\nCannot connect to the %s database (Connection Error Code 1).",
                               word);
            }
            return false;
        }
    }
    project_->CreateCaches(bPrint);
    return true;
}

// --- CElecDrawingData ----------------------------------------------------------------------------

CElecDrawingData::CElecDrawingData(const CString& fileName, AcDbDatabase* database,
                                   CElecProject* project)
    : CDrawingData(fileName, database, project), elecProject_(project) {}

CElecDrawingData::~CElecDrawingData() { elecProject_ = nullptr; }

bool connectElecDrawing(CDrawingData& drawing, bool bPrint) {
    if (!drawing.ConnectProject(bPrint, kElecProductKey)) return false;
    CElecProject* project = static_cast<CElecDrawingData&>(drawing).GetElecProject();
    return project != nullptr && project->CreateTables(bPrint);
}

DrawingConnector setDrawingConnector(DrawingConnector connector) {
    DrawingConnector previous = g_connector;
    g_connector = connector ? connector : connectElecDrawing;
    return previous;
}

// No lighting-group entity class is registered yet, so a drawing holds none to reload.
void reloadLightingGroups() {}
