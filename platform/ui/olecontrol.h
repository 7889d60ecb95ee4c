// The site of an ActiveX control in a dialog: the control's class id and the properties set on it.
// The preview control {8695A9D3-8E23-11D0-AFB0-B4F2CFB06B7E} is the one such control here; its
// string property 1 is the path of the slide or drawing it shows.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/ui/variant.h"
#include "platform/ui/winuser.h"

class CWnd;

namespace qv::ui {

constexpr const char* kPreviewControlClassId = "{8695A9D3-8E23-11D0-AFB0-B4F2CFB06B7E}";

class OleControlSite {
  public:
    explicit OleControlSite(std::string classId) : classId_(std::move(classId)) {}
    const std::string& classId() const { return classId_; }
    void setProperty(DISPID dispid, const VARIANT& value);
    // The last value of a property; VT_EMPTY when it was never set.
    VARIANT property(DISPID dispid) const;
    // Every value property 1 was given, in order (the preview's history of paths).
    const std::vector<std::string>& shownPaths() const { return paths_; }

  private:
    std::string classId_;
    std::map<DISPID, VARIANT> properties_;
    std::vector<std::string> paths_;
};

// Whether a class id names a control this stand-in can create.
bool isKnownControlClassId(const std::string& classId);

// The path a preview window shows (its property 1 as text), "" when none or no preview.
std::string previewPath(const CWnd& window);

}  // namespace qv::ui
