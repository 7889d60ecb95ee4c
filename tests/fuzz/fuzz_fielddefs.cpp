// The field-definition array of the table definitions: any sequence of elements (markers, type
// words, index markers, names, sizes, flags, empty and NULL values) given to CreateTable and
// then AddFields on a project database of its own, after which the table's fields and indexes
// are described. A refused array is an error the database reports, never a crash.
#include <filesystem>
#include <string>
#include <vector>

#include "database/ProjectDatabase.h"
#include "database/ProjectDatabaseRows.h"
#include "database/tables/project_schema.h"
#include "platform/ui/variant.h"
#include "tests/fuzz/support.h"

namespace {

std::string g_pristine;

// Two bytes make one element: kind modulo 6 picks the type and value fills it. Kind 7 with value 3
// gives 7 % 6 = 1, a VT_I4 of 3 - 8 = -5.
VARIANT element(std::uint8_t kind, std::uint8_t value) {
    static const char* const kWords[] = {
        "*RTLB*",   "*RTLE*", "BOOL",  "BYTE", "INT",     "LONG",
        "CURRENCY", "REAL",   "DATE",  "TEXT", "MEMO",    "I",
        "D",        "U",      "text",  "",     "ixThing", "sName",
        "dValue",   "bFlag",  "MSysX", "a b",  "x'y",     "1=1; DROP TABLE tblPanel",
        "\xff\xfe", "[x]"};
    VARIANT v{};
    switch (kind % 6) {
        case 0:
            return qv::projectdb::textVariant(kWords[value % (sizeof kWords / sizeof *kWords)]);
        case 1:
            v.vt = VT_I4;
            v.lVal = static_cast<LONG>(value) - 8;
            return v;
        case 2:
            v.vt = VT_BOOL;
            v.boolVal = (value & 1) ? VARIANT_TRUE : VARIANT_FALSE;
            return v;
        case 3:
            v.vt = VT_I2;
            v.iVal = static_cast<short>(value);
            return v;
        case 4:
            v.vt = VT_NULL;
            return v;
        default:
            return v;  // empty
    }
}

// Takes data by reference and moves it past what was read, so a second call continues with the
// following array. A single byte left at the end is ignored.
VARIANT definitions(const std::uint8_t*& data, const std::uint8_t* end) {
    std::vector<VARIANT> elements;
    while (data + 1 < end) {
        std::uint8_t kind = *data++;
        std::uint8_t value = *data++;
        // The value byte of the separator is already consumed here. Without this test 0xFF would
        // be an ordinary short, since 255 % 6 is 3.
        if (kind == 0xFF)
            break;  // the next array
        elements.push_back(element(kind, value));
    }
    return qv::projectdb::makeArray(std::move(elements));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_pristine = qvfuzz::workDir() + "/pristine.qv";
    CString error;
    qv::schema::createProjectDatabase(g_pristine.c_str(), error);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string file = qvfuzz::workDir() + "/fielddefs.qv";
    std::error_code ec;
    std::filesystem::copy_file(g_pristine, file, std::filesystem::copy_options::overwrite_existing,
                               ec);
    const std::uint8_t* end = data + size;
    VARIANT create = definitions(data, end);
    // Must follow the call above, which leaves data at the start of this array; without a
    // separator in the input this one is empty.
    VARIANT add = definitions(data, end);
    {
        CProjectDatabase db;
        if (db.OpenChecked(file.c_str(), false, false) == file.c_str()) {
            if (db.CreateTable("tblFuzz", create)) {
                db.AddFields("tblFuzz", add);
                // The result of AddFields is not looked at, so the table is described after a
                // refused change as well.
                if (db.OpenTable("tblFuzz", "")) {
                    VARIANT names{};
                    db.GetIndexNames(names);
                    VariantClear(&names);
                    // These names are among the words element can supply, so a field may exist or
                    // be absent, depending on the input.
                    for (const char* field : {"ixThing", "sName", "dValue", "bFlag", "text"}) {
                        VARIANT info{};
                        db.GetFieldInfo(field, info);
                        VariantClear(&info);
                    }
                }
            }
            // Runs even when CreateTable refused the array, so the table list is also read after a
            // failure.
            VARIANT tables{};
            db.GetTableNames(tables);
            VariantClear(&tables);
            db.Close();
        }
    }
    VariantClear(&create);
    VariantClear(&add);
    return 0;
}
