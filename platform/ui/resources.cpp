/*
 * Turns line-based resource text into ResourceSet objects, keeps them in one process-wide registry
 * by owner name and searches that registry for dialogs and icons. Each line goes through
 * splitWords and then to parseControl or to one of the item branches of parseResources; a set
 * enters the registry only after its whole text has parsed. The lookups hand out pointers into the
 * registered sets, so such a pointer is good only until its owner unregisters or registers again.
 * Icon handles are stored beside the sets and outlive them.
 */
#include "platform/ui/resources.h"

#include <cctype>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "platform/host/docman.h"
#include "platform/ui/olecontrol.h"

namespace qv::ui {

namespace {

// Held through a unique_ptr so that the set keeps its address while the vector of sets grows or
// shrinks; pointers from the lookups rely on this.
struct Registered {
    std::string owner;
    HINSTANCE handle = nullptr;
    ResourceSet set;
};

struct Registry {
    // In order of registration, which is also the search order once the current resource handle
    // has given no match.
    std::vector<std::unique_ptr<Registered>> sets;
    // One message per rejected text, led by the owner's name. A later successful registration of
    // that owner does not remove it.
    std::vector<std::string> errors;
    // Icon handles: one token per icon id, alive for the process.
    std::map<int, std::unique_ptr<QvHandle_>> iconHandles;
};
// Never destroyed: a module's registration may be undone after the process's static objects
// are gone (a module unloaded at exit).
Registry& registry() {
    static auto* r = new Registry();
    return *r;
}

// In Win32 the button and combo entries are type numbers, not single bits, so a flags word should
// name one of each: BS_DEFPUSHBUTTON|BS_CHECKBOX is 1|2 = 3, which is BS_AUTOCHECKBOX.
const std::map<std::string, DWORD>& styleNames() {
    static const std::map<std::string, DWORD> names = {
        {"WS_TABSTOP", WS_TABSTOP},
        {"WS_GROUP", WS_GROUP},
        {"WS_THICKFRAME", WS_THICKFRAME},
        {"WS_SYSMENU", WS_SYSMENU},
        {"WS_VSCROLL", WS_VSCROLL},
        {"WS_HSCROLL", WS_HSCROLL},
        {"WS_BORDER", WS_BORDER},
        {"WS_CAPTION", WS_CAPTION},
        {"WS_DISABLED", WS_DISABLED},
        {"WS_VISIBLE", WS_VISIBLE},
        {"WS_CHILD", WS_CHILD},
        {"WS_POPUP", WS_POPUP},
        {"DS_MODALFRAME", DS_MODALFRAME},
        {"BS_PUSHBUTTON", BS_PUSHBUTTON},
        {"BS_DEFPUSHBUTTON", BS_DEFPUSHBUTTON},
        {"BS_CHECKBOX", BS_CHECKBOX},
        {"BS_AUTOCHECKBOX", BS_AUTOCHECKBOX},
        {"BS_RADIOBUTTON", BS_RADIOBUTTON},
        {"BS_AUTORADIOBUTTON", BS_AUTORADIOBUTTON},
        {"ES_MULTILINE", ES_MULTILINE},
        {"ES_AUTOHSCROLL", ES_AUTOHSCROLL},
        {"ES_READONLY", ES_READONLY},
        {"LBS_NOTIFY", LBS_NOTIFY},
        {"LBS_SORT", LBS_SORT},
        {"LBS_HASSTRINGS", LBS_HASSTRINGS},
        {"CBS_SIMPLE", CBS_SIMPLE},
        {"CBS_DROPDOWN", CBS_DROPDOWN},
        {"CBS_DROPDOWNLIST", CBS_DROPDOWNLIST},
        {"CBS_SORT", CBS_SORT},
        {"TVS_HASBUTTONS", TVS_HASBUTTONS},
        {"TVS_HASLINES", TVS_HASLINES},
        {"TVS_LINESATROOT", TVS_LINESATROOT},
        {"TVS_SHOWSELALWAYS", TVS_SHOWSELALWAYS},
    };
    return names;
}

// Kind words are matched exactly, in lower case. "custom" maps to Any, the kind for which
// parseControl insists on a class name.
const std::map<std::string, ControlKind>& kindNames() {
    static const std::map<std::string, ControlKind> names = {
        {"static", ControlKind::Static},     {"button", ControlKind::Button},
        {"edit", ControlKind::Edit},         {"listbox", ControlKind::ListBox},
        {"combobox", ControlKind::ComboBox}, {"tree", ControlKind::TreeView},
        {"grid", ControlKind::Grid},         {"preview", ControlKind::Preview},
        {"custom", ControlKind::Any},
    };
    return names;
}

// Splits a line into words; a quoted text is one word (kept with a leading '"' mark so that an
// empty text is still a word).
bool splitWords(const std::string& line, std::vector<std::string>& words, std::string& error) {
    std::size_t i = 0;
    while (i < line.size()) {
        // The cast matters: isspace is undefined for negative values, which a plain char above 127
        // may have.
        if (std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
            continue;
        }
        if (line[i] == '"') {
            std::string text = "\"";
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '\\' && i < line.size()) {
                    char n = line[i++];
                    text += n == 'n' ? '\n' : n;
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    text += c;
                }
            }
            if (!closed) {
                error = "unterminated text";
                return false;
            }
            // The closing quote ends the word even without a space after it: "a"b gives two words,
            // the text a and the plain word b.
            words.push_back(text);
            continue;
        }
        // A quote inside a plain word has no meaning: a"b c" is split at the space into a"b and
        // c".
        std::size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        words.push_back(line.substr(start, i - start));
    }
    return true;
}

// The mark is unambiguous, because a plain word cannot start with a quote; splitWords would have
// read it as a text.
bool isText(const std::string& word) {
    return !word.empty() && word[0] == '"';
}
// Call only after isText: substr(1) throws on an empty word. The mark alone gives the empty text.
std::string textOf(const std::string& word) {
    return word.substr(1);
}

// Leaves the value untouched on failure. Quoted numbers are refused, so "12" in quotes is a text
// and never an id or a size.
bool toInt(const std::string& word, int& value) {
    if (word.empty() || isText(word))
        return false;
    char* end = nullptr;
    // Base 0 lets the prefix choose the base: 0x10 is 16, 10 is ten and 010 is 8.
    long v = std::strtol(word.c_str(), &end, 0);
    // The whole word must be used up, so 12px fails; a word with no digits fails too, as the end
    // pointer stays at its first character.
    if (*end != 0)
        return false;
    value = static_cast<int>(v);
    return true;
}

// Joins the parts with OR, trying each as a style name first and then as a number. An empty part,
// as in A||B, matches neither and is an error. On failure the flags hold the parts read so far, so
// the caller must drop them.
bool toFlags(const std::string& word, DWORD& flags, std::string& error) {
    flags = 0;
    std::stringstream parts(word);
    std::string part;
    while (std::getline(parts, part, '|')) {
        DWORD v = 0;
        int n = 0;
        if (styleValue(part, v)) {
            flags |= v;
        } else if (toInt(part, n)) {
            flags |= static_cast<DWORD>(n);
        } else {
            error = "unknown style flag " + part;
            return false;
        }
    }
    return true;
}

// Expects at least one word, which the caller ensures by skipping blank lines. On failure the
// template may be half filled and must be thrown away.
bool parseControl(const std::vector<std::string>& w, ControlTemplate& c, std::string& error) {
    auto kind = kindNames().find(w[0]);
    if (kind == kindNames().end()) {
        error = "unknown control kind " + w[0];
        return false;
    }
    c.kind = kind->second;
    c.kindName = w[0];
    int x = 0, y = 0, cx = 0, cy = 0;
    // The size test comes first so that the reads of w[1] to w[6] stay in range.
    if (w.size() < 7 || !toInt(w[1], c.id) || !isText(w[2]) || !toInt(w[3], x) || !toInt(w[4], y) ||
        !toInt(w[5], cx) || !toInt(w[6], cy)) {
        error = "a control is: kind id \"text\" x y width height [flags] [CLASS \"name\"]";
        return false;
    }
    c.text = textOf(w[2]);
    // The text gives a size but CRect wants the far corner: 10 20 50 14 becomes left 10, top 20,
    // right 60, bottom 34.
    c.rect = CRect(x, y, x + cx, y + cy);
    std::size_t i = 7;
    // Any eighth word other than CLASS is taken as flags, so a misspelt CLASS is reported as an
    // unknown style flag.
    if (i < w.size() && w[i] != "CLASS") {
        if (!toFlags(w[i], c.style, error))
            return false;
        ++i;
    }
    // These defaults are set before CLASS is read, so that a written class name replaces them.
    if (c.kind == ControlKind::Grid)
        c.className = "MFCGridCtrl";
    if (c.kind == ControlKind::Preview)
        c.className = kPreviewControlClassId;
    if (i < w.size()) {
        // CLASS and its text must be the last two words. With flags present i is 8, so the line
        // must have exactly 10 words.
        if (w[i] != "CLASS" || i + 1 >= w.size() || !isText(w[i + 1]) || i + 2 != w.size()) {
            error = "expected CLASS \"name\" at the end of the control";
            return false;
        }
        c.className = textOf(w[i + 1]);
    }
    if (c.kind == ControlKind::Any && c.className.empty()) {
        error = "a custom control needs CLASS \"name\"";
        return false;
    }
    return true;
}

}  // namespace

// Gives the first match in the order of the text. Ids are unique within a parsed dialog except -1,
// for which this finds just the first such control.
const ControlTemplate* DialogTemplate::control(int id) const {
    for (const ControlTemplate& c : controls) {
        if (c.id == id)
            return &c;
    }
    return nullptr;
}

// Only grid, preview and custom controls are decided by class name, so a custom control with class
// "MFCGridCtrl" becomes a Grid. On false, the kind still holds what the template said.
bool templateControlKind(const ControlTemplate& c, ControlKind& kind) {
    kind = c.kind;
    if (c.kind != ControlKind::Grid && c.kind != ControlKind::Any && c.kind != ControlKind::Preview)
        return true;
    if (c.className == "MFCGridCtrl") {
        kind = ControlKind::Grid;
        return true;
    }
    if (isKnownControlClassId(c.className)) {
        kind = ControlKind::Preview;
        return true;
    }
    return false;
}

bool styleValue(const std::string& name, DWORD& value) {
    auto it = styleNames().find(name);
    if (it == styleNames().end())
        return false;
    value = it->second;
    return true;
}

// Fills the output as it goes, so after an error it holds the items read before it;
// registerResourceText parses into a new set for that reason.
bool parseResources(const std::string& text, ResourceSet& out, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    // The dialog whose controls are being read, or null between items. It points into out.dialogs,
    // where a map element keeps its address as others are added.
    DialogTemplate* open = nullptr;
    auto fail = [&](const std::string& message) {
        error = "line " + std::to_string(number) + ": " + message;
        return false;
    };
    while (std::getline(lines, line)) {
        ++number;
        std::vector<std::string> w;
        std::string e;
        if (!splitWords(line, w, e))
            return fail(e);
        if (w.empty() || w[0][0] == '#')
            continue;
        // Until END every line is read as a control, so an ICON line in here fails as an unknown
        // control kind.
        if (open) {
            if (w[0] == "END") {
                open = nullptr;
                continue;
            }
            ControlTemplate c;
            if (!parseControl(w, c, e))
                return fail(e);
            // Only -1 may repeat, since it means "no id".
            if (c.id != -1 && open->control(c.id))
                return fail("control id " + std::to_string(c.id) + " used twice");
            open->controls.push_back(c);
            continue;
        }
        if (w[0] == "DIALOG") {
            DialogTemplate d;
            if (w.size() < 8 || !toInt(w[1], d.id) || !isText(w[2]) || !toInt(w[3], d.width) ||
                !toInt(w[4], d.height) || w[5] != "FONT" || !toInt(w[6], d.fontSize) ||
                !isText(w[7]))
                return fail(
                    "a dialog is: DIALOG id \"caption\" width height FONT size \"face\" [STYLE "
                    "flags]");
            d.caption = textOf(w[2]);
            d.fontName = textOf(w[7]);
            if (w.size() > 8) {
                // The flags are parsed last, so an empty message here means that the shape of the
                // line was wrong.
                if (w[8] != "STYLE" || w.size() != 10 || !toFlags(w[9], d.style, e))
                    return fail(e.empty() ? "expected STYLE flags" : e);
            }
            if (out.dialogs.count(d.id))
                return fail("dialog " + std::to_string(d.id) + " defined twice");
            // Keeps a pointer to the stored copy, not to the local d, so that later control lines
            // land in the output.
            open = &(out.dialogs[d.id] = d);
        } else if (w[0] == "ICON") {
            IconResource icon;
            if (w.size() != 3 || !toInt(w[1], icon.id) || !isText(w[2]))
                return fail("an icon is: ICON id \"name\"");
            icon.name = textOf(w[2]);
            // Unlike a dialog, an icon id may be repeated: the last line wins.
            out.icons[icon.id] = icon;
        } else if (w[0] == "COMBO-INIT") {
            int dialog = 0, control = 0;
            if (w.size() < 4 || !toInt(w[1], dialog) || !toInt(w[2], control))
                return fail("combo data is: COMBO-INIT dialog control \"entry\" ...");
            // The dialog must stand earlier in the same text; other registered sets are not looked
            // at.
            auto d = out.dialogs.find(dialog);
            if (d == out.dialogs.end())
                return fail("COMBO-INIT names an unknown dialog");
            const ControlTemplate* c = d->second.control(control);
            if (!c || c->kind != ControlKind::ComboBox)
                return fail("COMBO-INIT names no combo box of dialog " + std::to_string(dialog));
            // Several lines for one combo box add up, in order.
            auto& entries = d->second.comboEntries[control];
            for (std::size_t i = 3; i < w.size(); ++i) {
                if (!isText(w[i]))
                    return fail("combo entries are texts");
                entries.push_back(textOf(w[i]));
            }
        } else {
            return fail("unknown item " + w[0]);
        }
    }
    if (open) {
        error = "dialog " + std::to_string(open->id) + " has no END";
        return false;
    }
    return true;
}

// Parses before it unregisters, so a faulty text leaves the owner's earlier set in place. A good
// one replaces that set and moves to the end of the search order.
bool registerResourceText(const std::string& owner, HINSTANCE handle, const std::string& text) {
    auto entry = std::make_unique<Registered>();
    std::string error;
    if (!parseResources(text, entry->set, error)) {
        registry().errors.push_back(owner + ": " + error);
        return false;
    }
    unregisterResources(owner);
    entry->owner = owner;
    entry->handle = handle;
    registry().sets.push_back(std::move(entry));
    return true;
}

// An unknown owner is ignored. Pointers found earlier in the removed set dangle afterwards.
void unregisterResources(const std::string& owner) {
    auto& sets = registry().sets;
    for (auto it = sets.begin(); it != sets.end();) {
        it = (*it)->owner == owner ? sets.erase(it) : it + 1;
    }
}

const std::vector<std::string>& resourceErrors() {
    return registry().errors;
}

const ResourceSet* resourcesOf(const std::string& owner) {
    for (const auto& s : registry().sets) {
        if (s->owner == owner)
            return &s->set;
    }
    return nullptr;
}

namespace {
// The lookup must return a pointer, null for "not here". If owners A and B, registered in that
// order, both have dialog 5, B's is found while B's handle is current, otherwise A's. With no
// current handle the first pass is skipped, so sets registered with a null handle get no
// preference.
template <class Lookup>
auto searchSets(Lookup lookup) -> decltype(lookup(std::declval<const ResourceSet&>())) {
    HINSTANCE current = acDocManager->currentResourceHandle();
    if (current) {
        for (const auto& s : registry().sets) {
            if (s->handle == current) {
                if (auto found = lookup(s->set))
                    return found;
            }
        }
    }
    for (const auto& s : registry().sets) {
        if (auto found = lookup(s->set))
            return found;
    }
    return nullptr;
}
}  // namespace

const DialogTemplate* findDialogTemplate(int id) {
    return searchSets([id](const ResourceSet& set) -> const DialogTemplate* {
        auto it = set.dialogs.find(id);
        return it == set.dialogs.end() ? nullptr : &it->second;
    });
}

const IconResource* findIcon(int id) {
    return searchSets([id](const ResourceSet& set) -> const IconResource* {
        auto it = set.icons.find(id);
        return it == set.icons.end() ? nullptr : &it->second;
    });
}

ResourceRegistration::ResourceRegistration(std::string owner, HINSTANCE handle,
                                           const std::string& text)
    : owner_(std::move(owner)) {
    // Uses owner_, as the parameter has been moved from. A parse failure shows only in
    // resourceErrors.
    registerResourceText(owner_, handle, text);
}

ResourceRegistration::~ResourceRegistration() {
    unregisterResources(owner_);
}

}  // namespace qv::ui

HICON LoadIcon(HINSTANCE instance, LPCTSTR name) {
    (void)instance;
    // Win32 passes a numeric resource id inside the pointer itself; a real string name finds no
    // icon here.
    if (!IS_INTRESOURCE(name))
        return nullptr;
    int id = static_cast<int>(reinterpret_cast<UINT_PTR>(name));
    if (!qv::ui::findIcon(id))
        return nullptr;
    auto& handles = qv::ui::registry().iconHandles;
    // One handle per id, so loading an icon twice gives equal handles. The registry owns them;
    // callers must not delete one.
    auto& slot = handles[id];
    if (!slot)
        slot = std::make_unique<QvHandle_>();
    // The id is kept in the handle so that qvIconResourceId can read it back.
    slot->unused = id;
    return slot.get();
}

int qvIconResourceId(HICON icon) {
    return icon ? icon->unused : 0;
}
