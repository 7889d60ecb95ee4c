// Drawing-file records written and read in memory, ids carried by a table of this test's own,
// and records built item by item as older versions of the code wrote them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/host/dbfiler.h"

struct RecordIds {
    std::shared_ptr<std::vector<AcDbObjectId>> table =
        std::make_shared<std::vector<AcDbObjectId>>();
    qv::db::IdTranslation translation() const {
        auto t = table;
        return {[t](const AcDbObjectId& id) {
                    if (id.isNull())
                        return std::uint64_t{0};
                    t->push_back(id);
                    return static_cast<std::uint64_t>(t->size());
                },
                [t](std::uint64_t h) {
                    return h >= 1 && h <= t->size() ? (*t)[h - 1] : AcDbObjectId::kNull;
                }};
    }
};

// A filer to write into, and one that reads what it wrote.
struct RecordFiler {
    explicit RecordFiler(AcDbDatabase* db = nullptr)
        : database(db), out(AcDb::kFileFiler, db, ids.translation()) {}
    std::unique_ptr<qv::db::BinaryDwgFiler> reader() {
        return std::make_unique<qv::db::BinaryDwgFiler>(AcDb::kFileFiler, database,
                                                        ids.translation(), out.bytes());
    }
    AcDbDatabase* database;
    RecordIds ids;
    qv::db::BinaryDwgFiler out;
};
