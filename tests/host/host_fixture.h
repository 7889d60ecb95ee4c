// A clean host for each test: no documents, no application object, empty command line and
// scripted input, settings in a folder of this test process's own.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "database/project.h"
#include "host/application.h"
#include "platform/dao/daoengine.h"
#include "platform/host/adslisp.h"
#include "platform/host/cmdline.h"
#include "platform/host/dbdatabase.h"
#include "platform/host/docman.h"
#include "platform/host/scripted_input.h"
#include "platform/ui/cwnd.h"
#include "platform/ui/msgbox.h"
#include "platform/win/winapi.h"

// A derived fixture with its own TearDown must call this one last, because it clears the documents
// and engine state that the derived cleanup may still need.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time out of each other's
        // settings.
        configDir_ = std::filesystem::temp_directory_path() /
                     ("qv-host-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(configDir_);
        ::setenv("QV_CONFIG_DIR", configDir_.c_str(), 1);
        // Must follow the setenv call, or the settings would still come from the folder used
        // before.
        qv::win::reloadSettings();
        reset();
    }
    void TearDown() override {
        reset();
        // With an error code, a folder that cannot be removed does not throw out of the cleanup.
        std::error_code ec;
        std::filesystem::remove_all(configDir_, ec);
        qv::win::reloadSettings();
    }

    // Runs before and after each test, so a test is not affected by leftovers even if the one
    // before it stopped early. The application object goes before the documents whose drawing it
    // refers to.
    static void reset() {
        deleteApplication();
        acDocManager->destroyAllDocuments();
        acdbHostApplicationServices()->setWorkingDatabase(nullptr);
        qv::lisp::clearExternals();
        qv::lisp::setInvokeHandler({});
        qv::cmdline::clear();
        qv::input::clear();
        qv::input::clearPrompts();
        qv::ui::clearMessageBoxes();
        qv::win::clearShellCalls();
        qv::dao::resetEngineState();
        setDoDocumentActivated(true);
        setDrawingConnector(nullptr);
        acedGetAcadFrame()->SetWindowText("QV Host");
        SetLastError(0);
    }

    static AcApDocument* openDocument(const std::string& fileName) {
        return acDocManager->createDocument(fileName, std::make_unique<AcDbDatabase>());
    }

    std::filesystem::path configDir_;
};
