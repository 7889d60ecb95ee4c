/*
 * Cross-checks what a dialog's code refers to against the template its id finds, and keeps the
 * list of factories that supply the dialogs. Bindings and handlers both go through one lambda that
 * looks the control up, resolves its kind and adds a line of text per mismatch. No window is
 * created for this, as the dialog only describes its bindings. The registry behind it is one
 * process-wide vector with no locking.
 */
#include "platform/ui/dialog_check.h"

namespace qv::ui {

namespace {
// Never destroyed: registrations of a module may go after the process's static objects.
std::vector<RegisteredDialogClass>& classes() {
    static auto* c = new std::vector<RegisteredDialogClass>();
    return *c;
}
}  // namespace

void registerDialogClass(std::string name, DialogFactory make) {
    classes().push_back({std::move(name), std::move(make)});
}

void unregisterDialogClass(const std::string& name) {
    // Erases every entry of that name, so two registrations sharing a name both vanish when the
    // first of them goes.
    std::erase_if(classes(), [&](const RegisteredDialogClass& c) { return c.name == name; });
}

const std::vector<RegisteredDialogClass>& registeredDialogClasses() {
    return classes();
}

std::vector<std::string> checkDialogAgainstResources(CDialog& dialog) {
    std::vector<std::string> problems;
    const std::string who = "dialog " + std::to_string(dialog.templateId());
    const DialogTemplate* t = findDialogTemplate(static_cast<int>(dialog.templateId()));
    if (!t)
        return {who + ": no template"};
    auto check = [&](int id, ControlKind wanted, const std::string& use, bool keyId) {
        const ControlTemplate* c = t->control(id);
        if (!c) {
            if (!keyId)
                problems.push_back(who + ": " + use + " control " + std::to_string(id) +
                                   " is missing");
            return;
        }
        ControlKind kind = ControlKind::Any;
        if (!templateControlKind(*c, kind)) {
            problems.push_back(who + ": control " + std::to_string(id) +
                               " has a window class that cannot be created");
            return;
        }
        // Replaces the handler's own kind, so an edit control with id 1 (IDOK) is reported even if
        // its handler was registered for edits.
        if (keyId && kind != ControlKind::Button)
            wanted = ControlKind::Button;
        if (wanted != ControlKind::Any && wanted != kind)
            problems.push_back(who + ": " + use + " control " + std::to_string(id) + " is a " +
                               controlKindName(kind) + ", expected a " + controlKindName(wanted));
    };
    for (const auto& b : dialog.describeBindings()) check(b.id, b.kind, "bound", false);
    for (const auto& h : dialog.handlerEntries()) {
        // Notifications get no such exemption: a notify handler on id 1 still needs its control.
        bool keyId = !h.notify && (h.id == IDOK || h.id == IDCANCEL);
        check(h.id, h.kind, "handled", keyId);
    }
    return problems;
}

}  // namespace qv::ui
