// The reactors through which the application object follows the host's documents.
#pragma once

#include "platform/host/docman.h"

class CApplication;

// Attaches and detaches drawings as documents are created, activated and destroyed.
class CDocManagerReactor : public AcApDocManagerReactor {
public:
    explicit CDocManagerReactor(CApplication* owner) : owner_(owner) {}
    void documentCreateStarted(AcApDocument* document) override;
    void documentCreated(AcApDocument* document) override;
    void documentToBeDestroyed(AcApDocument* document) override;
    void documentToBeActivated(AcApDocument* document) override;

private:
    CApplication* owner_;
};

// Follows a drawing that is saved under a new name.
class CEditorReactor : public AcEditorReactor {
public:
    explicit CEditorReactor(CApplication* owner) : owner_(owner) {}
    void saveComplete(AcDbDatabase* database, const char* actualName) override;

private:
    CApplication* owner_;
};

// Calls the LISP layer back ("c:qv_elec-doToDo") each time a quiescent document becomes active,
// while the do-document-activated flag is on. Adds itself to the document manager when made and
// removes itself when destroyed.
class CDocActivationReactor : public AcApDocManagerReactor {
public:
    CDocActivationReactor();
    ~CDocActivationReactor() override;
    void documentActivated(AcApDocument* document) override;
    virtual void Unregister();
};
