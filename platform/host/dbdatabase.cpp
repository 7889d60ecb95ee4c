#include "platform/host/dbdatabase.h"

AcDbDatabase::AcDbDatabase(bool, bool) {}
AcDbDatabase::~AcDbDatabase() = default;
