// The drawing database of the host.
#pragma once

#include <string>

class AcDbDatabase {
public:
    explicit AcDbDatabase(bool buildDefaultDrawing = true, bool noDocument = false);
    virtual ~AcDbDatabase();
    AcDbDatabase(const AcDbDatabase&) = delete;
    AcDbDatabase& operator=(const AcDbDatabase&) = delete;
};
