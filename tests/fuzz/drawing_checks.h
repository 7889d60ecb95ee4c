// What the drawing-file targets do with a drawing that was read: draw every entity of model
// space (custom entities included, through their world draw), write it as a drawing file and as
// DXF, and read the drawing file back. A file that opens must be one the host can work with.
#pragma once

#include <cstdlib>
#include <string>

#include "platform/host/dbdatabase.h"
#include "platform/host/plot.h"
#include "tests/fuzz/support.h"

namespace qvfuzz {

inline void exerciseDrawing(AcDbDatabase& database) {
    std::size_t items = 0;
    qv::plot::plotItems(&database, [&](const qv::plot::Item&) { ++items; });
    std::string saved = workDir() + "/round-trip.qvd";
    if (database.saveAs(saved.c_str()) != Acad::eOk)
        return;
    database.dxfOut((workDir() + "/round-trip.dxf").c_str());
    AcDbDatabase again(false, true);
    // What the host wrote it must read back.
    if (again.readDwgFile(saved.c_str()) != Acad::eOk)
        std::abort();
}

}  // namespace qvfuzz
