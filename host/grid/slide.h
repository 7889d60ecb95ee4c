// CSlide: the window class that wraps the preview control of the one-line dialogs (the ActiveX
// control {8695A9D3-8E23-11D0-AFB0-B4F2CFB06B7E}). A dialog binds a CSlide member to the
// control of its template and tells it which slide or drawing file to show.
#pragma once

#include "platform/ui/cwnd.h"

class CSlide : public CWnd {
  public:
    static const CRuntimeClass runtimeClass;  // "CSlide", schema 0xFFFF, dynamic creation
    const CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
    qv::ui::ControlKind controlKind() const override { return qv::ui::ControlKind::Preview; }
    // Shows the file at path (a full path of a .sld or .dwg file; "" clears the preview): sets
    // the control's string property 1. The result of the property call is not looked at.
    void SetSlideFile(const char* path);
};
