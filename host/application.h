// The module's application object: every drawing open in the host, the project of each drawing
// folder, and the current drawing (the head of the drawing list). Every LISP worker reaches the
// current drawing, its project database and the shared table objects through it. Reactors keep
// it in step with the host's documents (host/reactors.h).
#pragma once

#include <list>

#include "database/project.h"
#include "platform/host/dbid.h"
#include "platform/ui/cstring.h"

class AcApDocument;
class AcDbDatabase;
class CDocManagerReactor;
class CEditorReactor;
class CDocActivationReactor;

class CApplication {
public:
    using DrawingList = std::list<CDrawingData*>;
    using ProjectList = std::list<CProject*>;
    using DrawingPosition = DrawingList::iterator;
    using ProjectPosition = ProjectList::iterator;

    // Adds the reactors and attaches every document already open; the last one attached is
    // current.
    CApplication();
    ~CApplication();
    CApplication(const CApplication&) = delete;
    CApplication& operator=(const CApplication&) = delete;

    // The current drawing (the head of the drawing list); NULL when there is none.
    CDrawingData* GetCurrentDrawing() const;
    // The current drawing's project database; NULL when there is no current drawing or project
    // or the project is not connected.
    CProjectDatabase* GetProjectDatabase() const;
    // Empties the current drawing's room list. Needs a current drawing.
    void ClearRoomList();
    tblLayer* GetTblLayer() const;
    tblLayerKey* GetTblLayerKey() const;
    tblTextStyle* GetTblTextStyle() const;

    // Layers and text styles by key, from the current project's layer and text-style tables;
    // a layer or text style that the current document lacks is created from its definition
    // (host/layers.cpp).
    //
    // The layer of the key within the layer system (ixLayerSystem counts only with
    // useLayerSystem; 0 is no layer system), else of the system's "DEFAULT" key. An existing
    // layer is unlocked each time it is resolved. Prints only when the key or its layer
    // definition is missing.
    bool GetLayerId(const CString& key, AcDbObjectId& layerId, bool useLayerSystem,
                    int ixLayerSystem);
    // The text style of the key; height is the caller's default on entry and the resolved
    // height in drawing units (scaled by the drawing scale) on return.
    bool GetTextStyleId(const CString& key, AcDbObjectId& styleId, double& height);
    // "qv_elec-getLayer": (key layerSystem-or-nil) gives the layer's name, or nil.
    void GetLayerForLisp();

    // File names and folder keys compare exactly (letter case counts).
    bool FindDrawing(const CString& fileName, DrawingPosition& position);
    bool FindProject(const CString& folderKey, ProjectPosition& position);

    // Makes the drawing current, attaching it (and its folder's project) when it is new.
    bool AttachDrawing(const CString& fileName, AcDbDatabase* database);
    // Forgets the drawing, and its project when it was the project's last drawing.
    bool DetachDrawing(const CString& fileName);
    bool AttachDocument(AcApDocument* document);
    bool DetachDocument(AcApDocument* document);

    // Set while the host creates a document.
    bool IsCreatingDocument() const { return creatingDocument_; }
    void SetCreatingDocument(bool creating) { creatingDocument_ = creating; }

    const DrawingList& Drawings() const { return drawings_; }
    const ProjectList& Projects() const { return projects_; }

private:
    bool creatingDocument_ = false;
    CEditorReactor* editorReactor_ = nullptr;
    CDocManagerReactor* docManagerReactor_ = nullptr;
    ProjectList projects_;
    DrawingList drawings_;  // head = current drawing
};

class CApplicationElec : public CApplication {
public:
    CApplicationElec();
    ~CApplicationElec();

    // The full drawing data of the current drawing; NULL when there is none.
    CElecDrawingData* GetCurrentDrawingElec() const;

    // Saves every lighting group of the working drawing to the project database again, in
    // project coordinates (after the alignment point changed).
    void ResetAlignment();

    // The shared table objects of the current drawing's project, as the project holds them
    // (NULL before the project's table objects are created, and without a current drawing).
    tblDwgOneLine* GetTblDwgOneLine() const;
    tblRoomL* GetTblRoomL() const;
    tblRoomS* GetTblRoomS() const;
    tblEquL* GetTblEquL() const;
    tblFloor* GetTblFloor() const;
    tblLtgS* GetTblLtgS() const;
    tblPanel* GetTblPanel() const;
    tblCircuit* GetTblCircuit() const;
    tblBreaker* GetTblBreaker() const;
    tblLtgGroup* GetTblLtgGroup() const;
    tblLtgGroupBoundary* GetTblLtgGroupBoundary() const;
    tblGlobal* GetTblGlobal() const;

private:
    CElecProject* currentElecProject() const;
    CDocActivationReactor* activationReactor_ = nullptr;
};

// The single application object; NULL before createApplication and after deleteApplication.
CApplicationElec* getApplication();
void createApplication();
void deleteApplication();

// Whether activating a document calls the LISP layer back ("c:qv_elec-doToDo"); true at load.
bool getDoDocumentActivated();
void setDoDocumentActivated(bool value);

CProject* createProjectEntry(const CString& folderKey);
void deleteProjectEntry(CProject* project);
CDrawingData* createDrawingEntry(const CString& fileName, CProject* project,
                                 AcDbDatabase* database);
void deleteDrawingEntry(CDrawingData* drawing);
