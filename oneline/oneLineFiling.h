// Filing of the optional object ids of the one-line entities: a Bool (the id is valid and not
// erased), then, when true, the id as a soft or hard pointer.
#pragma once

#include "platform/host/dbfiler.h"

inline Acad::ErrorStatus writeOptionalId(AcDbDwgFiler* filer, const AcDbObjectId& id, bool hard) {
    bool live = id.isValid() && !id.isErased();
    Acad::ErrorStatus es = filer->writeBool(live);
    if (es != Acad::eOk || !live)
        return es;
    return hard ? filer->writeHardPointerId(id) : filer->writeSoftPointerId(id);
}

// The id becomes null, then is read when its Bool is true.
inline Acad::ErrorStatus readOptionalId(AcDbDwgFiler* filer, AcDbObjectId& id, bool hard) {
    id = AcDbObjectId::kNull;
    Adesk::Boolean present = false;
    Acad::ErrorStatus es = filer->readBool(&present);
    if (es != Acad::eOk || !present)
        return es;
    return hard ? filer->readHardPointerId(&id) : filer->readSoftPointerId(&id);
}
