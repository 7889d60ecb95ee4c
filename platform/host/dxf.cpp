#include "platform/host/dbdatabase.h"
Acad::ErrorStatus AcDbDatabase::dxfOut(const char*, int) { return Acad::eNotImplementedYet; }
Acad::ErrorStatus AcDbDatabase::dxfIn(const char*) { return Acad::eNotImplementedYet; }
