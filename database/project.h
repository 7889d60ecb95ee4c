// A project is the drawing folder with its project database, shared by every drawing of the
// folder; each drawing open in the host has its drawing data. The application object creates
// and deletes both (host/application.h).
#pragma once

#include <vector>

#include "platform/geom/point2d.h"
#include "platform/geom/point3d.h"
#include "platform/host/dbid.h"
#include "platform/ui/cstring.h"

class AcDbDatabase;
class CProjectDatabase;
// The framework caches of a project.
class tblGlobal;
class tblLayer;
class tblLayerKey;
class tblLayerSystem;
class tblTextStyle;
// The shared table objects of an electrical project.
class tblDwgOneLine;
class tblRoomL;
class tblRoomS;
class tblEquL;
class tblFloor;
class tblLtgS;
class tblLtgL;
class tblPanel;
class tblCircuit;
class tblBreaker;
class tblLtgGroup;
class tblLtgGroupBoundary;

// The product key of the electrical product: its project database files start with it.
constexpr const char* kElecProductKey = "qv_elec";

class CElecProject;

class CProject {
public:
    CProject() = default;
    ~CProject();
    CProject(const CProject&) = delete;
    CProject& operator=(const CProject&) = delete;

    // The project database object; NULL when not connected.
    CProjectDatabase* GetDatabase() const { return database_; }
    bool IsConnected() const;
    int GetDrawingCount() const { return drawingCount_; }
    // The drawing folder without a trailing separator; empty until the project is opened.
    const CString& GetFolderKey() const { return folderKey_; }

    tblGlobal* GetTblGlobal() const { return tblGlobal_; }
    tblLayer* GetTblLayer() const { return tblLayer_; }
    tblLayerKey* GetTblLayerKey() const { return tblLayerKey_; }
    tblLayerSystem* GetTblLayerSystem() const { return tblLayerSystem_; }
    tblTextStyle* GetTblTextStyle() const { return tblTextStyle_; }

    // OpenDatabase, then CreateCaches when it succeeded.
    bool Open(const CString& folder, const char* product, bool bPrint);
    // OpenDatabase with the stored folder key.
    bool Reopen(const char* product, bool bPrint);
    // Finds the folder's project database file and opens it. False, changing nothing, when the
    // project is already connected; false with the folder key unset for an empty folder.
    bool OpenDatabase(const CString& folder, const char* product, bool bPrint);
    bool CreateCaches(bool bPrint);
    // Drops the connection and every object that works on it; the project keeps its folder key.
    void Disconnect();
    void CloseDatabase();

    // The product's hook that Disconnect calls: deletes the electrical table objects.
    static void DeleteProductTables(CProject* project);

private:
    friend class CDrawingData;
    friend class CElecProject;
    // Deletes the caches and the product's table objects: every object that works on the
    // database object. Runs before the database object is closed, replaced or destroyed, so
    // that none of them is left with a pointer to a closed database.
    void releaseWorkingObjects();
    void deleteCaches();
    // The database object of a successful open replaces the current one.
    void adoptDatabase(CProjectDatabase* database);
    CProjectDatabase* database_ = nullptr;
    int drawingCount_ = 0;
    CString folderKey_;
    tblGlobal* tblGlobal_ = nullptr;
    tblLayer* tblLayer_ = nullptr;
    tblLayerKey* tblLayerKey_ = nullptr;
    tblLayerSystem* tblLayerSystem_ = nullptr;
    tblTextStyle* tblTextStyle_ = nullptr;
    // The electrical form of this project, when it is one: the product tables belong to it.
    CElecProject* elecProject_ = nullptr;
};

class CElecProject : public CProject {
public:
    // Opens the folder's project database at once, without messages.
    explicit CElecProject(const CString& folder);
    ~CElecProject();

    // Sets the twelve table pointers to NULL (deletes nothing).
    void ClearTables();
    // Creates the missing table objects on the connected database.
    bool CreateTables(bool bPrint);
    // Deletes every table object and closes the database's open tables.
    void DeleteTables();

    tblDwgOneLine* m_pTblDwgOneLine = nullptr;
    tblRoomL* m_pTblRoomL = nullptr;
    tblRoomS* m_pTblRoomS = nullptr;
    tblEquL* m_pTblEquL = nullptr;
    tblFloor* m_pTblFloor = nullptr;
    tblLtgS* m_pTblLtgS = nullptr;
    tblLtgL* m_pTblLtgL = nullptr;
    tblPanel* m_pTblPanel = nullptr;
    tblCircuit* m_pTblCircuit = nullptr;
    tblBreaker* m_pTblBreaker = nullptr;
    tblLtgGroup* m_pTblLtgGroup = nullptr;
    tblLtgGroupBoundary* m_pTblLtgGroupBoundary = nullptr;
};

struct AlignmentPoint {
    double x = 0.0;  // drawing units
    double y = 0.0;
    double rotation = 0.0;  // radians
    bool set = false;
};

class CDrawingData {
public:
    CDrawingData(const CString& fileName, AcDbDatabase* database, CProject* project);
    ~CDrawingData();
    CDrawingData(const CDrawingData&) = delete;
    CDrawingData& operator=(const CDrawingData&) = delete;

    // The drawing's full file name as the host reports it: the drawing's key.
    const CString& GetFileName() const { return fileName_; }
    // The file name up to and including its last separator; empty when it has none.
    const CString& GetFolder() const { return folder_; }
    CProject* GetProject() const { return project_; }
    AcDbDatabase* GetDatabase() const { return database_; }

    std::vector<AcDbObjectId>& GetRoomList() { return roomList_; }
    void ClearRoomList() { roomList_.clear(); }

    const AlignmentPoint& GetAlignmentPoint() const { return alignment_; }
    void SetAlignmentPoint(double x, double y, double rotation);
    // True when the alignment point is set; otherwise false, saying so first when bPrint.
    bool IsAlignmentPointSet(bool bPrint) const;

    // Project coordinates are drawing coordinates moved so that the alignment point is the
    // origin and turned by minus its rotation. Without an alignment point the conversions
    // return their argument unchanged; with one, the 3D forms give z = 0.
    AcGePoint3d ProjectToDrawing(const AcGePoint3d& point) const;
    AcGePoint3d DrawingToProject(const AcGePoint3d& point) const;
    AcGePoint2d ProjectToDrawing2d(const AcGePoint2d& point) const;
    AcGePoint2d DrawingToProject2d(const AcGePoint2d& point) const;

    // Sets the alignment point from the first reference of the named block in model space of
    // the current document (names compared upper-cased); false, with the point unset, when
    // there is none or the block table cannot be opened.
    bool FindAlignmentBlock(const CString& blockName);

    // Makes sure the drawing's project is connected and its table objects exist. Runs the
    // drawing connector (connectElecDrawing unless replaced).
    bool Connect(bool bPrint);
    // Connects the project when it is not connected, printing why not when bPrint.
    bool ConnectProject(bool bPrint, const char* product);

private:
    std::vector<AcDbObjectId> roomList_;  // nothing in the module adds to it
    CString fileName_;
    CString folder_;
    AlignmentPoint alignment_;
    CProject* project_;
    AcDbDatabase* database_;
};

class CElecDrawingData final : public CDrawingData {
public:
    CElecDrawingData(const CString& fileName, AcDbDatabase* database, CElecProject* project);
    ~CElecDrawingData();

    CElecProject* GetElecProject() const { return elecProject_; }

    // The alignment point from a "QV_QV-ALIGNMENTPOINT" reference, else from a
    // "QV_ELEC-ALIGNMENTPOINT" one. Nothing calls it when a drawing is attached: the point stays
    // unset and the conversions are the identity unless it is called.
    virtual bool FindAlignmentPoint();

private:
    CElecProject* elecProject_ = nullptr;
};

// The one form in which a folder is a project's key: its path as the file system names it,
// normalised (no "." or ".." parts, no trailing separator); blanks are part of the name.
// Projects are stored and looked up under it.
CString projectFolderKey(const CString& folder);

// Closes the database object when it is connected, then destroys it. NULL is accepted.
void deleteProjectDatabase(CProjectDatabase* database);

// The electrical form of CDrawingData::Connect: connects the project, then creates the shared
// table objects.
bool connectElecDrawing(CDrawingData& drawing, bool bPrint);

// The connector that CDrawingData::Connect runs; tests replace it to simulate a reachable or an
// unreachable project database. Returns the previous one; NULL restores connectElecDrawing.
using DrawingConnector = bool (*)(CDrawingData& drawing, bool bPrint);
DrawingConnector setDrawingConnector(DrawingConnector connector);

// Connects the working drawing's project (without messages), then reloads every lighting group
// of the working drawing from the project database.
void reloadLightingGroups();
