// Id fields of the drawing-file records of the module's entities: a Bool that is true when the
// id is valid and not erased, followed by the hard pointer only when the Bool is true.
#pragma once

#include "platform/host/dbfiler.h"

// The id is cleared before its Bool is read.
Acad::ErrorStatus readIdField(AcDbDwgFiler* filer, AcDbObjectId& id);
Acad::ErrorStatus writeIdField(AcDbDwgFiler* filer, const AcDbObjectId& id);
