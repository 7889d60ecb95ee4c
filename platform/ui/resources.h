// Dialog resources as data: each dialog's id, caption, size, font, style and controls (id, kind,
// text, style flags, rectangle), icons and the initial entries of combo boxes. A module hands its
// resources to the platform as text in the format below; dialogs look their template up in the
// resources of the current resource handle first and then in every registered set, as MFC
// searches the resource chain of its extension modules.
//
// Format (one item per line; "#" starts a comment line; texts in double quotes, with \" and \\):
//
//   DIALOG <id> "<caption>" <width> <height> FONT <size> "<face>" [STYLE <flags>]
//     <kind> <id> "<text>" <x> <y> <width> <height> [<flags>] [CLASS "<window class>"]
//     ...
//   END
//   ICON <id> "<name>"
//   COMBO-INIT <dialog id> <control id> "<entry>" ["<entry>" ...]
//
// Kinds: static, button, edit, listbox, combobox, tree, grid, preview, custom. A grid is the
// window class "MFCGridCtrl" and a preview the ActiveX class {8695A9D3-8E23-11D0-AFB0-B4F2CFB06B7E}
// unless CLASS names another; a custom control names its class. Ids are numbers, -1 for a static
// without id. Flags are style names joined by "|" (WS_TABSTOP, BS_DEFPUSHBUTTON, LBS_SORT ...)
// or numbers (0x.. or decimal). Rectangles are in dialog units; the stand-in lays windows out in
// those units.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/crect.h"
#include "platform/ui/cwnd.h"

namespace qv::ui {

struct ControlTemplate {
    int id = -1;
    ControlKind kind = ControlKind::Static;
    std::string kindName;   // as written ("custom" keeps its name)
    std::string className;  // window class or ActiveX class id
    std::string text;
    DWORD style = 0;
    CRect rect;
};

struct DialogTemplate {
    int id = 0;
    std::string caption;
    int width = 0;
    int height = 0;
    int fontSize = 8;
    std::string fontName;
    DWORD style = 0;
    std::vector<ControlTemplate> controls;
    // Combo entries by control id (COMBO-INIT).
    std::map<int, std::vector<std::string>> comboEntries;

    const ControlTemplate* control(int id) const;
};

struct IconResource {
    int id = 0;
    std::string name;
};

struct ResourceSet {
    std::map<int, DialogTemplate> dialogs;
    std::map<int, IconResource> icons;
};

// Parses the text form; false with a message naming the line on the first error.
bool parseResources(const std::string& text, ResourceSet& out, std::string& error);

// Registers a set under an owner name and the module's resource handle (nullptr: found only by
// the search through every set). A parse error is kept (resourceErrors) and registers nothing.
bool registerResourceText(const std::string& owner, HINSTANCE handle, const std::string& text);
void unregisterResources(const std::string& owner);
const std::vector<std::string>& resourceErrors();
const ResourceSet* resourcesOf(const std::string& owner);

// Lookups: the set of the current resource handle (the host's resource stack) first, then all.
const DialogTemplate* findDialogTemplate(int id);
const IconResource* findIcon(int id);

// The kind a template control really is (grids and previews by their window class); false when
// its window class cannot be created.
bool templateControlKind(const ControlTemplate& control, ControlKind& kind);

// The style flag names the format knows, and the value of one ("" or unknown: false).
bool styleValue(const std::string& name, DWORD& value);

// A static registration of a module's resources for the life of the module: registers at
// construction and unregisters at destruction.
class ResourceRegistration {
  public:
    ResourceRegistration(std::string owner, HINSTANCE handle, const std::string& text);
    ~ResourceRegistration();
    ResourceRegistration(const ResourceRegistration&) = delete;
    ResourceRegistration& operator=(const ResourceRegistration&) = delete;

  private:
    std::string owner_;
};

}  // namespace qv::ui

// Icons of the module's resources (an icon is a token naming its resource here).
HICON LoadIcon(HINSTANCE instance, LPCTSTR name);
// The id of the icon resource a handle stands for; 0 for none.
int qvIconResourceId(HICON icon);
