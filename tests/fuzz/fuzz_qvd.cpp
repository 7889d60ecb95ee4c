// The host's drawing-file reader (.qvd). The input is the body of a drawing file: the target
// puts the magic, version, length and checksum around it, so that mutations reach the record
// readers (every entity's dwgInFields, the module's custom entities and their older versions
// included) instead of stopping at the checksum. The seed corpus holds bodies of real drawings.
#include <cstring>
#include <string>

#include "platform/host/dbdatabase.h"
#include "tests/fuzz/drawing_checks.h"
#include "tests/fuzz/qvd_frame.h"
#include "tests/fuzz/support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qvfuzz::startModule();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string path = qvfuzz::writeFile("input.qvd", qvfuzz::frameQvdBody(data, size));
    {
        AcDbDatabase database(false, true);
        if (database.readDwgFile(path.c_str()) == Acad::eOk)
            qvfuzz::exerciseDrawing(database);
    }
    qvfuzz::resetHost();
    return 0;
}
