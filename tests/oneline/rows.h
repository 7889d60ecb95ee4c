// A project database file with the one-line fixture rows, made once per test program; tests
// copy it into a folder of their own.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "database/ProjectDatabase.h"
#include "database/tables/project_schema.h"
#include "platform/dao/daoengine.h"

namespace {

// The fixture rows, written once per test program into a database file that each test copies.
const char* const kRows[] = {
    "insert into tblBreaker (ixBreaker, iAmps) values (7, 225), (3, 20)",
    "insert into tblPanel (ixPanel, sDescription, ixBreakerMain, FAULT_PN, dFaultTotalMotor, "
    "SEC_LENGTH1, dKW, "
    "iBusAmps, sFdrWireDescription1, KVA_CON) values "
    "(1, 'MSB  ', NULL, 10000, 1234.4, 25.9, 1234.56789, -3, '3#10,1#10G', 112.5), "
    "(2, 'LP1', 7, 10000, NULL, NULL, 2.5, 400, '3#10, 1#10G', NULL)",
    "insert into tblCircuit (ixCircuit, ixPanel, iCirNum, iPoles, ixBreaker, HR_WIRES) values "
    "(4, 2, 5, 2, 3, '2#12,1#12G')",
    "insert into tblEquL (ixEquL, ixCircuit1, EQU_CALLOUT) values (6, 4, 'AHU-1')",
};

// The file is built on the first call and its path is kept in a static, so later calls only return
// it. Tests should copy the file and leave this one unchanged.
inline const std::filesystem::path& fixtureDatabase() {
    static const std::filesystem::path made = [] {
        if (!qv::dao::engineRunning())
            AfxDaoInit();
        // The process id in the folder name keeps test programs that run at the same time apart.
        std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("qv_oneline_rows_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::filesystem::path file = dir / qv::schema::projectDatabaseFileName("Test").GetString();
        // Clears a file left behind by an earlier process with the same id, whose rows would clash
        // with the inserts.
        std::filesystem::remove(file);
        CString error;
        EXPECT_TRUE(qv::schema::createProjectDatabase(file.c_str(), error)) << error.GetString();
        CProjectDatabase db;
        bool inUse = false;
        EXPECT_TRUE(db.Open(file.c_str(), inUse));
        // The rows refer to each other by index: equipment 6 to circuit 4, that circuit to panel 2
        // and breaker 3, and the panel to breaker 7.
        for (const char* sql : kRows) EXPECT_TRUE(db.Execute(sql)) << sql;
        // Closed before the path is handed out, so tests copy a finished file that this connection
        // no longer holds.
        db.Close();
        // atexit takes a plain function pointer, so the lambda can capture nothing and has to
        // build the folder's path again.
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                            ("qv_oneline_rows_" + std::to_string(::getpid())),
                                        ec);
        });
        return file;
    }();
    return made;
}

}  // namespace
