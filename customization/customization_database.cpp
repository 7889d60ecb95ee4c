/*
 * Supplies what the customization dialogs share: the call into LISP, the check that blocks saving
 * after an incomplete load, and the choice of database. A standards database belongs to the
 * CustomizationDatabase and is closed by its destructor, while a project database is only borrowed
 * from the application.
 */
#include "customization/customization_database.h"

#include "database/ProjectDatabase.h"
#include "database/project.h"
#include "database/tables/row_support.h"
#include "host/application.h"
#include "host/db_errors.h"
#include "platform/host/adslisp.h"
#include "platform/host/cmdline.h"
#include "platform/ui/cwnd.h"
#include "platform/ui/msgbox.h"

resbuf* invokeLisp(resbuf* call) {
    resbuf* answer = nullptr;
    // On failure a partial answer is released here, so callers see either a usable list or
    // nullptr; the call list is released on both paths.
    if (acedInvoke(call, &answer) != RTNORM) {
        acutRelRb(answer);
        answer = nullptr;
    }
    acutRelRb(call);
    return answer;
}

unsigned long RowLoadCheck::failureCount() {
    return qv::rows::readFailureCount();
}

bool RowLoadCheck::refusesSave() const {
    if (failed_)
        acutPrintf("\nNothing was saved: rows of the table could not be read.");
    return failed_;
}

CustomizationDatabase::CustomizationDatabase() = default;

CustomizationDatabase::~CustomizationDatabase() {
    if (standards_)
        standards_->Close();
}

CProjectDatabase* CustomizationDatabase::open(const CString* path, bool reportOpenFailure) {
    if (path) {
        auto database = std::make_unique<CProjectDatabase>();
        bool inUse = false;
        // Until standards_ takes the object the destructor does not know it, so each early return
        // closes it itself.
        if (!database->Open(*path, inUse)) {
            if (reportOpenFailure)
                reportDatabaseError(database.get());
            database->Close();
            return nullptr;
        }
        if (inUse) {
            CWnd* active = CWnd::GetActiveWindow();
            MessageBox(active ? active->GetSafeHwnd() : nullptr,
                       "Database is read-only. Cannot be viewed at this time.", "Quorvane",
                       MB_OK | MB_ICONWARNING);
            if (active)
                active->SetActiveWindow();
            database->Close();
            return nullptr;
        }
        // Set only after both checks pass, which keeps isStandards() false after a failed open.
        standards_ = std::move(database);
        return standards_.get();
    }
    CApplicationElec* application = getApplication();
    CDrawingData* drawing = application ? application->GetCurrentDrawing() : nullptr;
    if (!drawing) {
        acedRetNil();
        return nullptr;
    }
    drawing->Connect(true);
    return application->GetProjectDatabase();
}
