#include "customization/block_workers.h"

#include <memory>

#include "customization/block_dialogs.h"
#include "customization/panel_schedule_dialog.h"
#include "database/ProjectDatabase.h"
#include "database/project.h"
#include "host/application.h"
#include "host/command_wrapper.h"
#include "host/db_errors.h"
#include "host/lisp_args.h"
#include "host/registry_settings.h"
#include "host/resource_override.h"
#include "platform/host/adslisp.h"
#include "platform/host/docman.h"
#include "platform/ui/msgbox.h"

namespace {

// A standards database opened by path: closed and deleted when the worker returns, whatever way.
struct StandardsDatabase {
    std::unique_ptr<CProjectDatabase> database;
    ~StandardsDatabase() {
        if (database)
            database->Close();
    }
};

struct Arguments {
    resbuf* head = acedGetArgs();
    ~Arguments() { acutRelRb(head); }
};

template <class Dialog>
int runBlockDialog(bool reportOpenFailure) {
    Arguments args;
    resbuf* cursor = args.head;
    CString folder;
    if (!getLispString(cursor, folder))
        return kLispWrongArgumentType;
    CString path;
    StandardsDatabase standards;
    CProjectDatabase* database = nullptr;
    const bool byPath = getLispString(cursor, path);
    if (byPath) {
        standards.database = std::make_unique<CProjectDatabase>();
        bool inUse = false;
        if (!standards.database->Open(path, inUse)) {
            if (reportOpenFailure)
                reportDatabaseError(standards.database.get());
            return kLispDone;
        }
        if (inUse) {
            CWnd* active = CWnd::GetActiveWindow();
            MessageBox(active ? active->GetSafeHwnd() : nullptr,
                       "Database is read-only. Cannot be viewed at this time.", "Quorvane",
                       MB_OK | MB_ICONWARNING);
            if (active)
                active->SetActiveWindow();
            return kLispDone;
        }
        database = standards.database.get();
    } else {
        CApplicationElec* application = getApplication();
        CDrawingData* drawing = application ? application->GetCurrentDrawing() : nullptr;
        if (!drawing) {
            acedRetNil();
            return kLispDone;
        }
        drawing->Connect(true);
        database = application->GetProjectDatabase();
    }
    if (!database)
        return kLispDone;

    CResourceOverride resources;
    Dialog dialog(folder, acedGetAcadFrame());
    dialog.SetDatabase(database, byPath);
    checkDialogResult(static_cast<int>(dialog.DoModal()));
    dialog.ReleaseTable();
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
