/*
 * Keeps the host's open documents and their databases in step, and sends reactors the events of
 * opening, activating, locking and closing them. The document manager owns documents and databases
 * in two separate lists; a document holds only a raw pointer to its database. Created documents
 * pass through activation, and closing the current one activates another that is left. The
 * manager, editor, registry, services and main frame are function-local statics, built on first
 * use. Layer access through system variables goes to the working database, which falls back to the
 * current document's when none was set.
 */
#include "platform/host/docman.h"

#include <algorithm>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <map>

#include "platform/host/adslisp.h"
#include "platform/host/dbdatabase.h"
#include "platform/host/dbsymtb.h"
#include "platform/ui/cwnd.h"

// --- AcApDocument --------------------------------------------------------------------------------

AcApDocument::AcApDocument(std::string fileName, AcDbDatabase* database)
    : fileName_(std::move(fileName)), database_(database) {}

AcApDocument::~AcApDocument() = default;

// Returns a pointer into fileName_, so it stays good only until the file name changes or the
// document goes. Both separators count: "C:\dwg\a.dwg" gives "a.dwg", and a name without a
// separator comes back whole.
const char* AcApDocument::docTitle() const {
    auto pos = fileName_.find_last_of("/\\");
    return pos == std::string::npos ? fileName_.c_str() : fileName_.c_str() + pos + 1;
}

// The innermost lock decides the mode, even when an outer lock is stronger.
AcAp::DocLockMode AcApDocument::myLockMode() const {
    return lockModes_.empty() ? AcAp::kNotLocked : lockModes_.back();
}

// --- AcApDocManager ------------------------------------------------------------------------------

AcApDocManager* acDocManagerPtr() {
    static AcApDocManager manager;
    return &manager;
}

AcApDocManager::AcApDocManager() = default;
AcApDocManager::~AcApDocManager() = default;

AcApDocument* AcApDocManager::document(const AcDbDatabase* database) const {
    // Without this test, NULL would match a document that has no database.
    if (database == nullptr) return nullptr;
    for (const auto& d : documents_) {
        if (d->database() == database) return d.get();
    }
    return nullptr;
}

// The iterator gets a copy of the list, so documents opened later do not show up in it; the
// pointers stay owned by the manager.
AcApDocumentIterator* AcApDocManager::newAcApDocumentIterator() const {
    std::vector<AcApDocument*> docs;
    for (const auto& d : documents_) docs.push_back(d.get());
    return new AcApDocumentIterator(std::move(docs));
}

// lockDepth_ and lockModes_ grow and shrink together. Locking an unlocked document with kWrite and
// then kRead reports kNotLocked to kWrite, then kWrite to kRead; the first unlock reports kRead
// back to kWrite.
Acad::ErrorStatus AcApDocManager::lockDocument(AcApDocument* doc, AcAp::DocLockMode mode,
                                               const char*, const char*, bool) {
    if (doc == nullptr) return Acad::eNoDocument;
    AcAp::DocLockMode old = doc->myLockMode();
    ++doc->lockDepth_;
    doc->lockModes_.push_back(mode);
    for (auto* r : std::vector<AcApDocManagerReactor*>(reactors_)) {
        r->documentLockModeChanged(doc, old, mode);
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcApDocManager::unlockDocument(AcApDocument* doc) {
    if (doc == nullptr) return Acad::eNoDocument;
    // Also keeps pop_back below from running on an empty vector.
    if (doc->lockDepth_ == 0) return Acad::eNotApplicable;
    AcAp::DocLockMode old = doc->myLockMode();
    --doc->lockDepth_;
    doc->lockModes_.pop_back();
    for (auto* r : std::vector<AcApDocManagerReactor*>(reactors_)) {
        r->documentLockModeChanged(doc, old, doc->myLockMode());
    }
    return Acad::eOk;
}

void AcApDocManager::addReactor(AcApDocManagerReactor* reactor) {
    // A reactor is listed once however often it is added, so a single removal is enough.
    if (reactor && std::find(reactors_.begin(), reactors_.end(), reactor) == reactors_.end()) {
        reactors_.push_back(reactor);
    }
}

void AcApDocManager::removeReactor(AcApDocManagerReactor* reactor) {
    std::erase(reactors_, reactor);
}

void AcApDocManager::popResourceHandle() {
    if (!resources_.empty()) resources_.pop_back();
}

HINSTANCE AcApDocManager::currentResourceHandle() const {
    return resources_.empty() ? nullptr : resources_.back();
}

void AcApDocManager::notify(void (AcApDocManagerReactor::*event)(AcApDocument*),
                            AcApDocument* doc) {
    // A reactor may remove itself (or others) while being notified: walk a copy, and skip any
    // that were removed meanwhile.
    auto snapshot = reactors_;
    // Reactors added during the event are not in the copy and first hear the next one.
    for (auto* r : snapshot) {
        if (std::find(reactors_.begin(), reactors_.end(), r) != reactors_.end()) (r->*event)(doc);
    }
}

AcApDocument* AcApDocManager::createDocument(const std::string& fileName,
                                             std::unique_ptr<AcDbDatabase> database) {
    AcDbDatabase* db = database.get();
    auto doc = std::make_unique<AcApDocument>(fileName, db);
    AcApDocument* raw = doc.get();
    // Sent before the document joins documents_, so document() does not find it yet and the
    // previous document is still current.
    notify(&AcApDocManagerReactor::documentCreateStarted, raw);
    documents_.push_back(std::move(doc));
    databases_.push_back(std::move(database));
    // Set ahead of documentCreated so that handlers already see the new document as current;
    // activateDocument then sets the same values again and sends the activation events.
    current_ = raw;
    active_ = raw;
    notify(&AcApDocManagerReactor::documentCreated, raw);
    activateDocument(raw);
    return raw;
}

void AcApDocManager::activateDocument(AcApDocument* doc) {
    if (doc == nullptr) return;
    notify(&AcApDocManagerReactor::documentToBeActivated, doc);
    current_ = doc;
    active_ = doc;
    notify(&AcApDocManagerReactor::documentBecameCurrent, doc);
    notify(&AcApDocManagerReactor::documentActivated, doc);
}

// A pointer that is not in documents_, NULL included, is ignored. The order of steps matters:
// reactors hear documentToBeDestroyed while document and database still exist, and
// documentDestroyed once both are gone.
void AcApDocManager::destroyDocument(AcApDocument* doc) {
    auto it = std::find_if(documents_.begin(), documents_.end(),
                           [doc](const auto& d) { return d.get() == doc; });
    if (it == documents_.end()) return;
    notify(&AcApDocManagerReactor::documentToBeDestroyed, doc);
    // Copied because fileName() points into the document, which is erased before documentDestroyed
    // needs the name.
    std::string name = doc->fileName();
    AcDbDatabase* db = doc->database();
    // Clears an explicit working database before it is deleted, or the services would keep a
    // dangling pointer. The test also holds when db is merely the current document's fallback;
    // setting NULL then changes nothing.
    if (acdbHostApplicationServices()->workingDatabase() == db) {
        acdbHostApplicationServices()->setWorkingDatabase(nullptr);
    }
    qv::lisp::dropDocumentExternals(doc);
    documents_.erase(it);
    std::erase_if(databases_, [db](const auto& d) { return d.get() == db; });
    if (current_ == doc) current_ = nullptr;
    if (active_ == doc) active_ = nullptr;
    for (auto* r : std::vector<AcApDocManagerReactor*>(reactors_)) r->documentDestroyed(name.c_str());
    // With A, B and C open and A current, closing A activates C, the last in the list. Closing a
    // document that is not current leaves the current one alone.
    if (current_ == nullptr && !documents_.empty()) activateDocument(documents_.back().get());
}

void AcApDocManager::destroyAllDocuments() {
    while (!documents_.empty()) destroyDocument(documents_.back().get());
}

// --- Editor ----------------------------------------------------------------------------------------

ACRX_DEFINE_MEMBERS(AcEditor, AcRxObject)

namespace {
AcEditor* editorObject() {
    // The initializer of this static runs rxInit once, before the editor object below is
    // constructed.
    static bool registered = [] {
        AcEditor::rxInit();
        return true;
    }();
    (void)registered;
    static AcEditor editor;
    return &editor;
}
}  // namespace

void AcEditor::addReactor(AcEditorReactor* reactor) {
    if (reactor && std::find(reactors_.begin(), reactors_.end(), reactor) == reactors_.end()) {
        reactors_.push_back(reactor);
    }
}

void AcEditor::removeReactor(AcEditorReactor* reactor) { std::erase(reactors_, reactor); }

void AcEditor::notifySaveComplete(AcDbDatabase* database, const char* actualName) {
    for (auto* r : std::vector<AcEditorReactor*>(reactors_)) r->saveComplete(database, actualName);
}

AcRxObject* AcRxSysRegistry::at(const char* key) const {
    // The key is compared with case, unlike the system variable names below.
    if (key && std::strcmp(key, "AcEditor") == 0) return editorObject();
    return nullptr;
}

AcRxSysRegistry* acrxSysRegistry() {
    static AcRxSysRegistry registry;
    return &registry;
}

// --- Working database ------------------------------------------------------------------------------

AcDbDatabase* AcDbHostApplicationServices::workingDatabase() const {
    if (working_) return working_;
    AcApDocument* doc = acDocManager->curDocument();
    return doc ? doc->database() : nullptr;
}

AcDbHostApplicationServices* acdbHostApplicationServices() {
    static AcDbHostApplicationServices services;
    return &services;
}

// --- System variables --------------------------------------------------------------------------------

namespace {
// Keys are in upper case, so look-ups must pass through upper() first. The map outlives the
// documents; CLAYER is never stored here because it belongs to a drawing.
std::map<std::string, std::string>& stringVars() {
    static std::map<std::string, std::string> vars{{"SAVEFILE", ""}};
    return vars;
}
std::string upper(std::string s) {
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF, which a plain char above 127 can give.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// CLAYER: the working drawing's current layer, by name.
bool currentLayerName(std::string& name) {
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    AcDbLayerTableRecord* layer = nullptr;
    if (db == nullptr || acdbOpenObject(layer, db->clayer(), AcDb::kForRead) != Acad::eOk) return false;
    // The name is copied before close, since getName returns a pointer into the record.
    name = layer->getName();
    layer->close();
    return true;
}

// Makes the named layer of the working drawing current; false (nothing changed) when the drawing
// has no such layer.
bool setCurrentLayer(const char* name) {
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    AcDbLayerTable* table = nullptr;
    if (db == nullptr || name == nullptr || db->getLayerTable(table, AcDb::kForRead) != Acad::eOk) return false;
    AcDbObjectId id;
    Acad::ErrorStatus es = table->getAt(name, id);
    // Closed on success and failure alike, before the result is looked at; the id is enough for
    // setClayer.
    table->close();
    return es == Acad::eOk && db->setClayer(id) == Acad::eOk;
}
}  // namespace

int acedGetVar(const char* name, resbuf* result) {
    if (!name || !result) return RTERROR;
    std::string text;
    if (upper(name) == "CLAYER") {
        if (!currentLayerName(text)) return RTERROR;
    } else {
        auto& vars = stringVars();
        auto it = vars.find(upper(name));
        if (it == vars.end()) return RTERROR;
        text = it->second;
    }
    result->restype = RTSTR;
    // Allocated with malloc because the caller releases it with free; the extra byte holds the
    // terminator. On the error returns above, result is left untouched.
    result->resval.rstring = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(result->resval.rstring, text.c_str(), text.size() + 1);
    return RTNORM;
}

// Accepts string values only, and an unknown name is refused rather than created. A NULL string
// empties an ordinary variable but is refused for CLAYER.
int acedSetVar(const char* name, const resbuf* value) {
    if (!name || !value || value->restype != RTSTR) return RTERROR;
    if (upper(name) == "CLAYER") return setCurrentLayer(value->resval.rstring) ? RTNORM : RTERROR;
    auto& vars = stringVars();
    auto it = vars.find(upper(name));
    if (it == vars.end()) return RTERROR;
    it->second = value->resval.rstring ? value->resval.rstring : "";
    return RTNORM;
}

namespace qv::host {
bool setSysVarString(const std::string& name, const std::string& value) {
    if (upper(name) == "CLAYER") return setCurrentLayer(value.c_str());  // the drawing's own
    // Unlike acedSetVar, this creates a variable that does not exist yet, after which acedGetVar
    // and acedSetVar know it.
    stringVars()[upper(name)] = value;
    return true;
}
}  // namespace qv::host

// --- Main window -------------------------------------------------------------------------------------

CWnd* acedGetAcadFrame() {
    static CWnd frame;
    // The title is set on the first call only, so a title changed later survives further calls.
    static bool titled = [] {
        frame.SetWindowText("QV Host");
        return true;
    }();
    (void)titled;
    return &frame;
}
