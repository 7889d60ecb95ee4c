/*
 * Opens one block dialog per LISP call, all through one template that differs by dialog class and
 * by whether a failed open is reported. The template reads the folder and then the optional path,
 * lets the CustomizationDatabase choose between standards and project database, and hands both to
 * the shared modal run.
 */
#include "customization/block_workers.h"

#include <memory>

#include "customization/block_dialogs.h"
#include "customization/customization_database.h"
#include "customization/panel_schedule_dialog.h"
#include "database/ProjectDatabase.h"
#include "host/command_wrapper.h"
#include "host/lisp_args.h"
#include "host/registry_settings.h"
#include "host/resource_override.h"
#include "platform/host/adslisp.h"
#include "platform/host/docman.h"

namespace {

template <class Dialog>
int runBlockDialog(bool reportOpenFailure) {
    // Both reads share this cursor, so the folder has to be taken before the path.
    WorkerArguments args;
    resbuf*& cursor = args.cursor;
    CString folder;
    // The folder is required: without it the call ends before any database is opened.
    if (!getLispString(cursor, folder))
        return kLispWrongArgumentType;
    CString path;
    CustomizationDatabase target;
    CProjectDatabase* database =
        target.open(getLispString(cursor, path) ? &path : nullptr, reportOpenFailure);
    if (!database)
        return kLispDone;

    // target outlives this call, so a standards database stays open for the whole modal run and is
    // closed when the function returns.
    runCustomizationDialog<Dialog>(target, database, folder);
    return kLispDone;
}

}  // namespace

int lispCustomizeDwgEqu() {
    return runBlockDialog<CDwgEquCustomization>(false);
}
int lispCustomizeDwgJbox() {
    return runBlockDialog<CDwgJboxCustomization>(false);
}
int lispCustomizeDwgLtg() {
    return runBlockDialog<CDwgLtgCustomization>(false);
}
int lispCustomizeDwgLvd() {
    return runBlockDialog<CDwgLvdCustomization>(false);
}
int lispCustomizeDwgRec() {
    return runBlockDialog<CDwgRecCustomization>(false);
}
int lispCustomizeDwgSwitch() {
    return runBlockDialog<CDwgSwitchCustomization>(false);
}
int lispCustomizeDwgOneLine() {
    return runBlockDialog<CDwgOneLineCustomization>(true);
}
int lispCustomizeDwgPanSch() {
    return runBlockDialog<CDwgPanSchCustomization>(true);
}
int lispCustomizeDwgPanel() {
    return runBlockDialog<CDwgPanelCustomization>(false);
}
