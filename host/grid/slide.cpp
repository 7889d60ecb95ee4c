/*
 * Hands the preview control its file path, a null counting as empty.
 */
#include "host/grid/slide.h"

const CRuntimeClass CSlide::runtimeClass =
    CRuntimeClass::make<CSlide>("CSlide", &CWnd::runtimeClass, true, 0xFFFF);

void CSlide::SetSlideFile(const char* path) {
    SetProperty(1, VT_BSTR, path ? path : "");
}
