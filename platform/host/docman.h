// Documents of the host: the document manager with the current, MDI-active and working document,
// document locks, document-manager and editor reactors, system variables, the resource stack and
// the main window.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/host/acadstatus.h"
#include "platform/host/rxobject.h"
#include "platform/win/wintypes.h"

class AcDbDatabase;
class CWnd;

namespace AcAp {
enum DocLockMode {
    kNone = 0x00,
    kAutoWrite = 0x01,
    kNotLocked = 0x02,
    kWrite = 0x04,
    kProtectedAutoWrite = 0x14,
    kRead = 0x20,
    kXWrite = 0x40,
};
}

class AcApDocument {
public:
    AcApDocument(std::string fileName, AcDbDatabase* database);
    ~AcApDocument();
    AcApDocument(const AcApDocument&) = delete;
    AcApDocument& operator=(const AcApDocument&) = delete;

    // The drawing's full file name (the name it was opened or last saved under).
    const char* fileName() const { return fileName_.c_str(); }
    const char* docTitle() const;
    AcDbDatabase* database() const { return database_; }
    // False while a command is active in the document.
    bool isQuiescent() const { return quiescent_; }
    AcAp::DocLockMode myLockMode() const;
    bool isLocked() const { return lockDepth_ > 0; }
    int lockDepth() const { return lockDepth_; }

    // Host-side changes (the host program and tests).
    void setFileName(std::string name) { fileName_ = std::move(name); }
    void setQuiescent(bool quiescent) { quiescent_ = quiescent; }

private:
    friend class AcApDocManager;
    std::string fileName_;
    AcDbDatabase* database_;
    bool quiescent_ = true;
    int lockDepth_ = 0;
    std::vector<AcAp::DocLockMode> lockModes_;
};

class AcApDocManagerReactor : public AcRxObject {
public:
    virtual void documentCreateStarted(AcApDocument*) {}
    virtual void documentCreated(AcApDocument*) {}
    virtual void documentToBeDestroyed(AcApDocument*) {}
    virtual void documentDestroyed(const char* /*fileName*/) {}
    virtual void documentCreateCanceled(AcApDocument*) {}
    virtual void documentLockModeWillChange(AcApDocument*, AcAp::DocLockMode /*current*/,
                                            AcAp::DocLockMode /*wanted*/) {}
    virtual void documentLockModeChanged(AcApDocument*, AcAp::DocLockMode /*old*/,
                                         AcAp::DocLockMode /*now*/) {}
    virtual void documentBecameCurrent(AcApDocument*) {}
    virtual void documentToBeActivated(AcApDocument*) {}
    virtual void documentToBeDeactivated(AcApDocument*) {}
    virtual void documentActivationModified(bool /*activated*/) {}
    virtual void documentActivated(AcApDocument*) {}
};

class AcApDocumentIterator {
public:
    explicit AcApDocumentIterator(std::vector<AcApDocument*> documents)
        : documents_(std::move(documents)) {}
    bool done() const { return index_ >= documents_.size(); }
    void step() { ++index_; }
    AcApDocument* document() const { return done() ? nullptr : documents_[index_]; }

private:
    std::vector<AcApDocument*> documents_;
    std::size_t index_ = 0;
};

class AcApDocManager : public AcRxObject {
public:
    AcApDocManager();
    ~AcApDocManager() override;  // out of line: the databases it owns are incomplete here
    AcApDocument* curDocument() const { return current_; }
    AcApDocument* mdiActiveDocument() const { return active_; }
    // The document whose database is the given one; NULL when none.
    AcApDocument* document(const AcDbDatabase* database) const;
    int documentCount() const { return static_cast<int>(documents_.size()); }
    // Documents in the order they were opened. The caller deletes the iterator.
    AcApDocumentIterator* newAcApDocumentIterator() const;

    // Locks nest: each lock needs one unlock. Locking NULL fails with eNoDocument.
    Acad::ErrorStatus lockDocument(AcApDocument* document, AcAp::DocLockMode mode = AcAp::kWrite,
                                   const char* globalCommandName = nullptr,
                                   const char* localCommandName = nullptr, bool prompt = true);
    Acad::ErrorStatus unlockDocument(AcApDocument* document);

    void addReactor(AcApDocManagerReactor* reactor);
    void removeReactor(AcApDocManagerReactor* reactor);
    std::size_t reactorCount() const { return reactors_.size(); }

    // The host's resource stack: the module pushes its handle for a dialog's run.
    void pushResourceHandle(HINSTANCE handle) { resources_.push_back(handle); }
    void popResourceHandle();
    HINSTANCE currentResourceHandle() const;
    const std::vector<HINSTANCE>& resourceStack() const { return resources_; }

    // --- Host side: the host program and tests drive documents through these. ------------------
    // Creates a document for the database (owned by the document from then on), sending
    // documentCreateStarted and documentCreated; the new document becomes current and active
    // (documentToBeActivated, documentBecameCurrent, documentActivated).
    AcApDocument* createDocument(const std::string& fileName,
                                 std::unique_ptr<AcDbDatabase> database);
    // Makes a document current and MDI-active, with the activation notifications.
    void activateDocument(AcApDocument* document);
    // documentToBeDestroyed, then the document and its database go; another becomes current.
    void destroyDocument(AcApDocument* document);
    void destroyAllDocuments();

private:
    void notify(void (AcApDocManagerReactor::*event)(AcApDocument*), AcApDocument* document);
    std::vector<std::unique_ptr<AcApDocument>> documents_;
    std::vector<std::unique_ptr<AcDbDatabase>> databases_;
    std::vector<AcApDocManagerReactor*> reactors_;
    std::vector<HINSTANCE> resources_;
    AcApDocument* current_ = nullptr;
    AcApDocument* active_ = nullptr;
};

AcApDocManager* acDocManagerPtr();
#define acDocManager acDocManagerPtr()
inline AcApDocument* curDoc() { return acDocManager->curDocument(); }

// --- Editor and its reactors ---------------------------------------------------------------------
class AcEditorReactor : public AcRxObject {
public:
    virtual void commandWillStart(const char* /*command*/) {}
    virtual void commandEnded(const char* /*command*/) {}
    virtual void saveComplete(AcDbDatabase* /*database*/, const char* /*actualName*/) {}
    virtual void beginSave(AcDbDatabase* /*database*/, const char* /*intendedName*/) {}
};

class AcEditor : public AcRxObject {
    ACRX_DECLARE_MEMBERS(AcEditor)
public:
    void addReactor(AcEditorReactor* reactor);
    void removeReactor(AcEditorReactor* reactor);
    std::size_t reactorCount() const { return reactors_.size(); }
    // Host side: tells the reactors that a database was saved under a name.
    void notifySaveComplete(AcDbDatabase* database, const char* actualName);

private:
    std::vector<AcEditorReactor*> reactors_;
};

// The host's system registry: "AcEditor" gives the editor object.
class AcRxSysRegistry {
public:
    AcRxObject* at(const char* key) const;
};
AcRxSysRegistry* acrxSysRegistry();

// --- Host application services: the working database --------------------------------------------
class AcDbHostApplicationServices {
public:
    // The current document's database unless another was made working.
    AcDbDatabase* workingDatabase() const;
    void setWorkingDatabase(AcDbDatabase* database) { working_ = database; }

    // The host's file search (platform/host/dbfindfile.cpp): a name with a folder is taken as it
    // is, else each folder of the support path is tried in order. A drawing asked for as
    // "NAME.dwg" is found as NAME.qvd, then NAME.dxf, in the first folder that has either. eOk
    // with the full path in fileFound, eFileNotFound, or eBufferTooSmall when the path does not
    // fit.
    enum FindFileHint { kDefault = 0, kFontFile, kCompiledShapeFile, kTrueTypeFontFile, kEmbeddedImageFile,
                        kXRefDrawing, kPatternFile };
    Acad::ErrorStatus findFile(char* fileFound, int bufferLength, const char* fileName,
                               AcDbDatabase* database = nullptr, FindFileHint hint = kDefault);
    // The support path: folders searched in order.
    const std::vector<std::string>& supportPath() const { return supportPath_; }
    void setSupportPath(std::vector<std::string> folders) { supportPath_ = std::move(folders); }

private:
    AcDbDatabase* working_ = nullptr;
    std::vector<std::string> supportPath_;
};
AcDbHostApplicationServices* acdbHostApplicationServices();

// --- System variables ------------------------------------------------------------------------------
struct resbuf;
// Copies the variable's value into result (strings are allocated; release with acutRelRb's rules
// for the string only, i.e. free(result->resval.rstring)). RTERROR for an unknown variable.
// CLAYER is the working drawing's current layer (AcDbDatabase::clayer): setting it to a layer the
// drawing does not have is refused (RTERROR) and changes nothing.
int acedGetVar(const char* name, resbuf* result);
int acedSetVar(const char* name, const resbuf* value);
namespace qv::host {
// Sets a variable of the session (CLAYER: of the current drawing); false when refused.
bool setSysVarString(const std::string& name, const std::string& value);
}

// --- Main window ----------------------------------------------------------------------------------
// The host's main frame; its title is what the module tags.
CWnd* acedGetAcadFrame();
