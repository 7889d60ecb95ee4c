#include "host/module_state.h"

#include <memory>

#include "database/ProjectDatabase.h"
#include "entities/ltgGroup.h"
#include "host/application.h"
#include "host/command_wrapper.h"
#include "host/lisp_args.h"
#include "host/modelspace.h"
#include "platform/host/adslisp.h"
#include "platform/host/rxobject.h"

namespace {

// Looked up by name, so that an entity counts only once its class is registered with the host.
bool isKindOfClassNamed(AcDbObject* entity, const char* className) {
    if (entity == nullptr) return false;
    AcRxClass* cls = acrxClassDictionary->classAt(className);
    return cls != nullptr && entity->isKindOf(cls);
}

}  // namespace

bool isOneLineConnection(AcDbObject* entity) {
    return isKindOfClassNamed(entity, "oneLineConnection");
}

bool isOneLineDevice(AcDbObject* entity) { return isKindOfClassNamed(entity, "oneLineDevice"); }

int lispSetDoDocumentActivated() {
    WorkerArguments args;
    bool value = false;
    if (getLispBool(args.cursor, value)) setDoDocumentActivated(value);
    return kLispDone;
}

int lispSsgetxOneLineConnection() {
    returnLispModelSpaceEntities(isOneLineConnection);
    return kLispDone;
}

int lispSsgetxOneLineDevice() {
    returnLispModelSpaceEntities(isOneLineDevice);
    return kLispDone;
}

int lispClearRoomList() {
    if (CApplicationElec* application = getApplication()) application->ClearRoomList();
    return kLispDone;
}

int lispGetLayer() {
    if (CApplicationElec* application = getApplication()) application->GetLayerForLisp();
    return kLispDone;
}

int lispDisconnect() {
    CApplicationElec* application = getApplication();
    CDrawingData* drawing = application ? application->GetCurrentDrawing() : nullptr;
    if (drawing && drawing->GetProject()) drawing->GetProject()->Disconnect();
    return kLispDone;
}

int lispResetAlign() {
    if (CApplicationElec* application = getApplication()) application->ResetAlignment();
    return kLispDone;
}

// Saves every lighting group of model space again (copies of a group left out), in one
// transaction: the rows of all groups change together or not at all.
void CApplicationElec::ResetAlignment() {
    CProjectDatabase* database = GetProjectDatabase();
    std::unique_ptr<ProjectTransaction> transaction;
    if (database != nullptr && !database->InTransaction())
        transaction = std::make_unique<ProjectTransaction>(*database);
    forEachOriginalLightingGroup(AcDb::kForRead, [](ltgGroup* group) { group->saveToDatabase(); });
    if (transaction) transaction->Commit();
}
