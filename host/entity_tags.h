// Entity tags: text keys with values in an entity's extended data under "QUORVANE".
#pragma once

#include "platform/host/adslisp.h"
#include "platform/host/dbobject.h"
#include "platform/ui/cstring.h"

// Replaces everything "QUORVANE" stored on the object (open for write) with (key, value).
// The application must be registered in the drawing; the host's status is not looked at.
void setXDataValue(AcDbObject* object, CString key, CString value);
// A new buffer with the value after the text item equal to key (exact, case-sensitive), typed by
// the class of its group code; NULL when absent. The searched list (the object's, or xdata when
// given) is released on every path; the caller releases the result (acutRelRb).
resbuf* getXDataValue(AcDbObject* object, CString key, resbuf* xdata = nullptr);
// The result-buffer type of the values of an extended-data or DXF group code.
int dxfCodeToResType(int groupCode);
