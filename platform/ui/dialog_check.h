// The consistency of dialog classes with their resources: every control a dialog binds
// (DoDataExchange) or handles (its message map) must exist in the dialog's template with the
// right kind. Dialog classes register a factory (a static DialogClassRegistration in their
// source file) so that one test checks every dialog of the module.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"

namespace qv::ui {

using DialogFactory = std::function<std::unique_ptr<CDialog>()>;
struct RegisteredDialogClass {
    std::string name;
    DialogFactory make;
};
void registerDialogClass(std::string name, DialogFactory make);
void unregisterDialogClass(const std::string& name);
const std::vector<RegisteredDialogClass>& registeredDialogClasses();

class DialogClassRegistration {
  public:
    DialogClassRegistration(std::string name, DialogFactory make) : name_(name) {
        registerDialogClass(std::move(name), std::move(make));
    }
    // The factory is code of the module: it goes when the module unloads.
    ~DialogClassRegistration() { unregisterDialogClass(name_); }
    DialogClassRegistration(const DialogClassRegistration&) = delete;
    DialogClassRegistration& operator=(const DialogClassRegistration&) = delete;

  private:
    std::string name_;
};

// The problems of one dialog object against the resources registered now; empty when none.
// IDOK and IDCANCEL handlers need no control (Enter and Esc send them), but a control with those
// ids must be a button.
std::vector<std::string> checkDialogAgainstResources(CDialog& dialog);

}  // namespace qv::ui
