/*
 * Files an object id as a flag with an optional hard pointer, so that an erased id comes back as
 * null, and picks the drawing scale for a record.
 */
#include "entities/id_field.h"

#include "host/modelspace.h"
#include "platform/host/dbdatabase.h"

Acad::ErrorStatus readIdField(AcDbDwgFiler* filer, AcDbObjectId& id) {
    id = AcDbObjectId::kNull;
    Adesk::Boolean present = false;
    if (Acad::ErrorStatus es = filer->readBool(&present); es != Acad::eOk)
        return es;
    if (!present)
        return Acad::eOk;
    return filer->readHardPointerId(&id);
}

Acad::ErrorStatus writeIdField(AcDbDwgFiler* filer, const AcDbObjectId& id) {
    bool present = !id.isNull() && !id.isErased();
    if (Acad::ErrorStatus es = filer->writeBool(present); es != Acad::eOk)
        return es;
    if (!present)
        return Acad::eOk;
    return filer->writeHardPointerId(id);
}

// The drawing being read need not be the current document, so the filer's own database is asked
// first.
double recordDrawingScale(const AcDbDwgFiler* filer) {
    if (AcDbDatabase* db = filer->database())
        return db->dimscale();
    return getDrawingScale();
}
