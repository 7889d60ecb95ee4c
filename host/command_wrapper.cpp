/*
 * Runs a LISP worker inside a write lock on the working database's document and turns its status
 * into a host result code. A call enters through runLispWorkerWithApplication when the worker
 * needs the application object; runLispWorker then checks for a current drawing, takes the lock,
 * connects the project database and runs the worker. On an exception the lock is given back before
 * the message is printed and the exception passed on.
 */
#include "host/command_wrapper.h"

#include "host/application.h"
#include "platform/host/adslisp.h"
#include "platform/host/cmdline.h"
#include "platform/host/docman.h"
#include "platform/ui/afxexception.h"

namespace {

// Compares addresses and never dereferences document, so it also works for a pointer whose
// document has been closed.
bool isOpenDocument(const AcApDocument* document) {
    AcApDocumentIterator* it = acDocManager->newAcApDocumentIterator();
    bool found = false;
    for (; !it->done() && !found; it->step()) found = it->document() == document;
    delete it;
    return found;
}

}  // namespace

WorkingDocumentLock::WorkingDocumentLock() {
    AcDbDatabase* working = acdbHostApplicationServices()->workingDatabase();
    document_ = acDocManager->document(working);
    locked_ = acDocManager->lockDocument(document_, AcAp::kWrite, nullptr, nullptr, true) ==
              Acad::eOk;
}

void WorkingDocumentLock::release() {
    if (!locked_) return;
    // Cleared before unlocking, so that the destructor's call after an explicit release does
    // nothing and the lock is given back once.
    locked_ = false;
    if (isOpenDocument(document_)) acDocManager->unlockDocument(document_);
}

int reportLispWorkerStatus(int status) {
    switch (status) {
        case kLispTooFewArguments:
            acutPrintf("%s", "\nToo few arguments passed.\n");
            return RSERR;
        case kLispWrongArgumentType:
            acutPrintf("%s", "\nWrong type of arguments passed.\n");
            return RSERR;
        case kLispBadData:
            acutPrintf("%s", "\nBad data passed .\n");
            return RSERR;
        case kLispShowTextScreen:
            acedTextScr();
            return RSERR;
        default:
            return RSRSLT;
    }
}

int runLispWorker(LispWorker worker, CApplication* application) {
    if (application != nullptr && application->GetCurrentDrawing() == nullptr) return RSRSLT;

    WorkingDocumentLock lock;
    try {
        // Connecting takes place under the lock; on this early return the destructor of lock gives
        // it back.
        if (application != nullptr && !application->GetCurrentDrawing()->Connect(true)) {
            return RSRSLT;
        }
        int result = reportLispWorkerStatus(worker());
        lock.release();
        return result;
    } catch (CException*) {
        lock.release();
        acutPrintf("%s", "\nGeneral Exception");
        throw;
    } catch (...) {
        lock.release();
        acutPrintf("%s", "\nError");
        throw;
    }
}

int runLispWorkerWithApplication(LispWorker worker) {
    CApplicationElec* application = getApplication();
    if (application == nullptr) {
        acedRetNil();
        return RSRSLT;
    }
    return runLispWorker(worker, application);
}
