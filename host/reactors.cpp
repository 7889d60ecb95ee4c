/*
 * Keeps the application's attached drawings in step with the host's documents and calls LISP when
 * one is activated. Creation raises a flag, then clears it, attaches the document and reloads its
 * lighting groups; activation attaches and destruction detaches. A save under another name swaps
 * the attached drawing for one with the new name.
 */
#include "host/reactors.h"

#include <cstdlib>
#include <cstring>

#include "entities/ltgGroup.h"
#include "host/application.h"
#include "platform/host/adslisp.h"
#include "platform/host/docman.h"

void CDocManagerReactor::documentCreateStarted(AcApDocument* /*document*/) {
    owner_->SetCreatingDocument(true);
}

void CDocManagerReactor::documentCreated(AcApDocument* document) {
    owner_->SetCreatingDocument(false);
    owner_->AttachDocument(document);
    reloadLightingGroups();
    if (CDrawingData* drawing = owner_->GetCurrentDrawing()) drawing->IsAlignmentPointSet(false);
    // The groups change as they are reloaded: their document is locked for it.
    if (document == nullptr) return;
    acDocManager->lockDocument(document, AcAp::kWrite, nullptr, nullptr, true);
    reloadLightingGroupsFromDatabase(document->database());
    acDocManager->unlockDocument(document);
}

void CDocManagerReactor::documentToBeDestroyed(AcApDocument* document) {
    owner_->DetachDocument(document);
}

void CDocManagerReactor::documentToBeActivated(AcApDocument* document) {
    owner_->AttachDocument(document);
}

void CEditorReactor::saveComplete(AcDbDatabase* database, const char* actualName) {
    AcApDocument* active = acDocManager->mdiActiveDocument();
    if (active == nullptr || database != active->database() || actualName == nullptr) return;

    resbuf autosave{};
    CString autosaveName;
    // The host allocates the string for the caller, so it is copied and then freed here.
    if (acedGetVar("savefile", &autosave) == RTNORM && autosave.restype == RTSTR) {
        autosaveName = autosave.resval.rstring;
        std::free(autosave.resval.rstring);
    }
    CDrawingData* current = owner_->GetCurrentDrawing();
    if (current == nullptr) return;
    CString savedName = actualName;
    // An autosave also reports a new file name but must not rename the drawing, hence the second
    // test. Saving plan.dwg as plan2.dwg detaches the first name and attaches the second to the
    // same database.
    if (current->GetFileName() != savedName && savedName != autosaveName) {
        CString oldName = current->GetFileName();
        owner_->DetachDrawing(oldName);
        owner_->AttachDrawing(savedName, database);
    }
}

CDocActivationReactor::CDocActivationReactor() {
    if (AcApDocManager* manager = acDocManager) manager->addReactor(this);
}

CDocActivationReactor::~CDocActivationReactor() { Unregister(); }

void CDocActivationReactor::Unregister() {
    if (AcApDocManager* manager = acDocManager) manager->removeReactor(this);
}

void CDocActivationReactor::documentActivated(AcApDocument* document) {
    // A document with a command still running is not quiescent, and calling LISP then could
    // interfere with that command.
    if (!getDoDocumentActivated() || document == nullptr || !document->isQuiescent()) return;
    resbuf* call = acutBuildList(RTSTR, "c:qv_elec-doToDo", 0);
    resbuf* result = nullptr;
    // The invoked function's result is not used, but its list belongs to the caller and is
    // released along with the request.
    acedInvoke(call, &result);
    acutRelRb(result);
    acutRelRb(call);
}
