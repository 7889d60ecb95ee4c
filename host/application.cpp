/*
 * Keeps the open drawings and their projects in two lists and answers every "current" query from
 * the front of the drawing list. AttachDrawing puts a drawing at the front and creates or reuses
 * the project of its folder; DetachDrawing removes the drawing and, with the last one, its
 * project. The table getters go from front drawing to project to table and give null where a link
 * is missing. Entries are made and destroyed through the global create and delete functions at the
 * end, which fix their concrete types. One global instance is held between createApplication and
 * deleteApplication.
 */
#include "host/application.h"

#include <algorithm>
#include <new>

#include "host/reactors.h"
#include "host/registry_settings.h"
#include "platform/host/docman.h"

namespace {

CApplicationElec* g_application = nullptr;
bool g_doDocumentActivated = true;

// Null when the registry entry is missing or is no AcEditor, so callers test the result before
// adding or removing a reactor.
AcEditor* hostEditor() { return AcEditor::cast(acrxSysRegistry()->at("AcEditor")); }

}  // namespace

// --- CApplication --------------------------------------------------------------------------------

CApplication::CApplication() {
    docManagerReactor_ = new CDocManagerReactor(this);
    acDocManager->addReactor(docManagerReactor_);
    editorReactor_ = new CEditorReactor(this);
    if (AcEditor* editor = hostEditor()) editor->addReactor(editorReactor_);

    // Documents already open are picked up here. Each attach moves its drawing to the front, so
    // the last one the iterator gives becomes current. The caller owns the iterator and deletes
    // it.
    AcApDocumentIterator* it = acDocManager->newAcApDocumentIterator();
    for (; !it->done(); it->step()) AttachDocument(it->document());
    delete it;
}

CApplication::~CApplication() {
    // The reactors are unregistered before they are deleted, so the host keeps no pointer to a
    // dead object, and before the lists are emptied.
    acDocManager->removeReactor(docManagerReactor_);
    delete docManagerReactor_;
    if (AcEditor* editor = hostEditor()) editor->removeReactor(editorReactor_);
    delete editorReactor_;
    // Drawings first: each drawing entry counts itself out of its project when it goes.
    while (!drawings_.empty()) {
        CDrawingData* drawing = drawings_.front();
        drawings_.pop_front();
        deleteDrawingEntry(drawing);
    }
    while (!projects_.empty()) {
        CProject* project = projects_.front();
        projects_.pop_front();
        deleteProjectEntry(project);
    }
}

CDrawingData* CApplication::GetCurrentDrawing() const {
    return drawings_.empty() ? nullptr : drawings_.front();
}

// The answer follows the front drawing, so it can change with each attach or detach.
CProjectDatabase* CApplication::GetProjectDatabase() const {
    CDrawingData* drawing = GetCurrentDrawing();
    if (drawing == nullptr || drawing->GetProject() == nullptr) return nullptr;
    return drawing->GetProject()->GetDatabase();
}

void CApplication::ClearRoomList() {
    if (CDrawingData* drawing = GetCurrentDrawing()) drawing->ClearRoomList();
}

tblLayer* CApplication::GetTblLayer() const {
    CDrawingData* drawing = GetCurrentDrawing();
    return drawing && drawing->GetProject() ? drawing->GetProject()->GetTblLayer() : nullptr;
}

tblLayerKey* CApplication::GetTblLayerKey() const {
    CDrawingData* drawing = GetCurrentDrawing();
    return drawing && drawing->GetProject() ? drawing->GetProject()->GetTblLayerKey() : nullptr;
}

tblTextStyle* CApplication::GetTblTextStyle() const {
    CDrawingData* drawing = GetCurrentDrawing();
    return drawing && drawing->GetProject() ? drawing->GetProject()->GetTblTextStyle() : nullptr;
}

// On a miss position is the list's end and must not be dereferenced.
bool CApplication::FindDrawing(const CString& fileName, DrawingPosition& position) {
    position = std::find_if(drawings_.begin(), drawings_.end(), [&](const CDrawingData* d) {
        return d->GetFileName() == fileName;
    });
    return position != drawings_.end();
}

bool CApplication::FindProject(const CString& folderKey, ProjectPosition& position) {
    position = std::find_if(projects_.begin(), projects_.end(), [&](const CProject* p) {
        return p->GetFolderKey() == folderKey;
    });
    return position != projects_.end();
}

bool CApplication::AttachDrawing(const CString& fileName, AcDbDatabase* database) {
    DrawingPosition found;
    if (FindDrawing(fileName, found)) {
        // Only two entries trade places: with A, B, C in the list, attaching C again gives C, B,
        // A. The existing entry stays, and the database argument is not used.
        std::iter_swap(found, drawings_.begin());
        return true;
    }
    // Drawings whose folders give the same key share one project, which is created with the first
    // of them.
    CString folderKey = projectFolderKey(getPathFolder(fileName));
    ProjectPosition projectAt;
    CProject* project = nullptr;
    if (FindProject(folderKey, projectAt)) {
        project = *projectAt;
    } else {
        project = createProjectEntry(folderKey);
        projects_.push_front(project);
    }
    drawings_.push_front(createDrawingEntry(fileName, project, database));
    return true;
}

bool CApplication::DetachDrawing(const CString& fileName) {
    DrawingPosition found;
    // An unknown name counts as success, so the result does not tell whether anything was removed.
    if (!FindDrawing(fileName, found)) return true;
    CDrawingData* drawing = *found;
    drawings_.erase(found);
    // The project pointer is read before the entry is deleted, and the count is tested afterwards,
    // when the entry has counted itself out. With two drawings in a project, detaching one leaves
    // a count of 1 and the project stays; detaching the second gives 0 and the project goes too.
    CProject* project = drawing->GetProject();
    deleteDrawingEntry(drawing);
    if (project && project->GetDrawingCount() == 0) {
        // The project's own object, not the first one whose key happens to match.
        auto at = std::find(projects_.begin(), projects_.end(), project);
        if (at != projects_.end()) projects_.erase(at);
        deleteProjectEntry(project);
    }
    return true;
}

bool CApplication::AttachDocument(AcApDocument* document) {
    if (document == nullptr) return false;
    return AttachDrawing(document->fileName(), document->database());
}

bool CApplication::DetachDocument(AcApDocument* document) {
    if (document == nullptr) return false;
    return DetachDrawing(document->fileName());
}

// --- CApplicationElec ----------------------------------------------------------------------------

CApplicationElec::CApplicationElec() { activationReactor_ = new CDocActivationReactor(); }

CApplicationElec::~CApplicationElec() { delete activationReactor_; }

CElecDrawingData* CApplicationElec::GetCurrentDrawingElec() const {
    // The downcast holds because the list is filled only from createDrawingEntry, which makes
    // CElecDrawingData objects.
    return static_cast<CElecDrawingData*>(GetCurrentDrawing());
}

CElecProject* CApplicationElec::currentElecProject() const {
    CElecDrawingData* drawing = GetCurrentDrawingElec();
    return drawing ? drawing->GetElecProject() : nullptr;
}

// MEMBER is pasted behind "project->", so it can be a field or, as in the last use, a method call.
#define QV_TABLE_ACCESSOR(TYPE, GETTER, MEMBER)                 \
    TYPE* CApplicationElec::GETTER() const {                    \
        CElecProject* project = currentElecProject();           \
        return project ? project->MEMBER : nullptr;             \
    }
QV_TABLE_ACCESSOR(tblDwgOneLine, GetTblDwgOneLine, m_pTblDwgOneLine)
QV_TABLE_ACCESSOR(tblRoomL, GetTblRoomL, m_pTblRoomL)
QV_TABLE_ACCESSOR(tblRoomS, GetTblRoomS, m_pTblRoomS)
QV_TABLE_ACCESSOR(tblEquL, GetTblEquL, m_pTblEquL)
QV_TABLE_ACCESSOR(tblFloor, GetTblFloor, m_pTblFloor)
QV_TABLE_ACCESSOR(tblLtgS, GetTblLtgS, m_pTblLtgS)
QV_TABLE_ACCESSOR(tblPanel, GetTblPanel, m_pTblPanel)
QV_TABLE_ACCESSOR(tblCircuit, GetTblCircuit, m_pTblCircuit)
QV_TABLE_ACCESSOR(tblBreaker, GetTblBreaker, m_pTblBreaker)
QV_TABLE_ACCESSOR(tblLtgGroup, GetTblLtgGroup, m_pTblLtgGroup)
QV_TABLE_ACCESSOR(tblLtgGroupBoundary, GetTblLtgGroupBoundary, m_pTblLtgGroupBoundary)
QV_TABLE_ACCESSOR(tblGlobal, GetTblGlobal, GetTblGlobal())
#undef QV_TABLE_ACCESSOR

// --- Global functions ----------------------------------------------------------------------------

CApplicationElec* getApplication() { return g_application; }

void createApplication() {
    // The base constructor attaches the open documents before this assignment, so getApplication()
    // still returns null during that time. If the allocation fails the pointer stays null, and a
    // later call tries again.
    if (g_application == nullptr) g_application = new (std::nothrow) CApplicationElec();
}

void deleteApplication() {
    delete g_application;
    // Cleared so that createApplication can build a new instance; a second delete call then does
    // nothing.
    g_application = nullptr;
}

bool getDoDocumentActivated() { return g_doDocumentActivated; }
void setDoDocumentActivated(bool value) { g_doDocumentActivated = value; }

CProject* createProjectEntry(const CString& folderKey) { return new CElecProject(folderKey); }

// Deletes as the type createProjectEntry made, so a project from elsewhere must not be passed in.
void deleteProjectEntry(CProject* project) { delete static_cast<CElecProject*>(project); }

CDrawingData* createDrawingEntry(const CString& fileName, CProject* project,
                                 AcDbDatabase* database) {
    return new CElecDrawingData(fileName, database, static_cast<CElecProject*>(project));
}

void deleteDrawingEntry(CDrawingData* drawing) { delete static_cast<CElecDrawingData*>(drawing); }
