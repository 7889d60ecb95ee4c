// Helpers of the drawing-file records of the module's entities. Id fields: a Bool that is true
// when the id is valid and not erased, followed by the hard pointer only when the Bool is true.
#pragma once

#include "platform/host/dbfiler.h"

// The id is cleared before its Bool is read.
Acad::ErrorStatus readIdField(AcDbDwgFiler* filer, AcDbObjectId& id);
Acad::ErrorStatus writeIdField(AcDbDwgFiler* filer, const AcDbObjectId& id);

// The drawing scale of the drawing a record is read into (old records stored sizes unscaled);
// the current document's when the filer has no database.
double recordDrawingScale(const AcDbDwgFiler* filer);
