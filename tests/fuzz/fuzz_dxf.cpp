// The DXF reader: any bytes as a .dxf file. A drawing that opens is drawn, saved and read back.
#include <string>

#include "platform/host/dbdatabase.h"
#include "tests/fuzz/drawing_checks.h"
#include "tests/fuzz/support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qvfuzz::startModule();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string path = qvfuzz::writeFile("input.dxf", data, size);
    {
        AcDbDatabase database(false, true);
        if (database.readDwgFile(path.c_str()) == Acad::eOk)
            qvfuzz::exerciseDrawing(database);
    }
    qvfuzz::resetHost();
    return 0;
}
