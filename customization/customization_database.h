// The database a customization dialog edits: a standards database opened by path for the run
// (and closed when the run is over, whatever way the worker returns), or the connected project
// database of the current drawing.
#pragma once

#include <memory>
#include <utility>

#include "host/command_wrapper.h"
#include "host/lisp_args.h"
#include "host/registry_settings.h"
#include "host/resource_override.h"
#include "platform/host/adslisp.h"
#include "platform/host/docman.h"

#include "platform/ui/cstring.h"

class CProjectDatabase;

// Calls a function of the LISP layer: the call list holds its name and then its arguments, and
// is released here. The answer is the caller's to release (nullptr when the call failed).
resbuf* invokeLisp(resbuf* call);

// Whether a dialog read every row of its tables while it loaded them. A record the database
// refuses (a long beyond 32 bits written by another program, a damaged page) is reported as it
// is read and ends that table's walk, so the dialog shows only part of the table; such a dialog
// writes nothing.
class RowLoadCheck {
  public:
    // Runs a load and notes whether any of its reads failed.
    template <class Load>
    void load(Load load) {
        const unsigned long before = failureCount();
        load();
        failed_ = failed_ || failureCount() != before;
    }
    bool failed() const { return failed_; }
    // At a save: true, with the reason printed, when rows could not be read and nothing may be
    // written.
    bool refusesSave() const;

  private:
    static unsigned long failureCount();
    bool failed_ = false;
};

class CustomizationDatabase {
  public:
    CustomizationDatabase();
    ~CustomizationDatabase();
    CustomizationDatabase(const CustomizationDatabase&) = delete;
    CustomizationDatabase& operator=(const CustomizationDatabase&) = delete;

    // With a path: opens it; a file that cannot be opened gives nullptr (reported with
    // reportDatabaseError when asked), one in use elsewhere the read-only message and nullptr.
    // Without one: connects the current drawing and gives its project database; without a
    // current drawing the LISP result is nil and the answer nullptr.
    CProjectDatabase* open(const CString* path, bool reportOpenFailure);
    bool isStandards() const { return standards_ != nullptr; }

  private:
    std::unique_ptr<CProjectDatabase> standards_;
};

// The run every customization worker makes: the module's resources current, the dialog on the
// database, the modal run (a dialog that cannot be created offers the components download), and
// the row object released.
template <class Dialog, class... Args>
void runCustomizationDialog(const CustomizationDatabase& target, CProjectDatabase* database,
                            Args&&... args) {
    CResourceOverride resources;
    Dialog dialog(std::forward<Args>(args)..., acedGetAcadFrame());
    dialog.SetDatabase(database, target.isStandards());
    checkDialogResult(static_cast<int>(dialog.DoModal()));
    if constexpr (requires { dialog.ReleaseTables(); })
        dialog.ReleaseTables();
    else
        dialog.ReleaseTable();
}

// The worker of the dialogs whose only argument is the optional database path: a database at
// the path that cannot be opened is reported. Always status 0.
template <class Dialog>
int runPathOnlyCustomization() {
    WorkerArguments args;
    CString path;
    const bool byPath = getLispString(args.cursor, path);
    CustomizationDatabase target;
    CProjectDatabase* database = target.open(byPath ? &path : nullptr, true);
    if (database)
        runCustomizationDialog<Dialog>(target, database);
    return kLispDone;
}
