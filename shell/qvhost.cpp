// qvhost: the headless host program. It opens a drawing, loads the module, runs LISP scripts
// against it and echoes the command line on standard output.
//
//   qvhost [--drawing FILE] [--support DIR]... [--plot PICTURE.svg] SCRIPT ...
//   qvhost create-project FOLDER [NAME]
//   qvhost plot DRAWING PICTURE.svg
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/cmdline.h"
#include "platform/host/dbdatabase.h"
#include "platform/host/docman.h"
#include "platform/host/module_loader.h"
#include "platform/lisp/evaluator.h"
#include "platform/ui/msgbox.h"
#include "shell/create_project.h"
#include "shell/host_graphics.h"
#include "shell/support_path.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: qvhost [--drawing FILE] [--support DIR]... [--plot PICTURE.svg] SCRIPT ...\n"
    "  Opens FILE (a new drawing of that name when it does not exist; by default the drawing\n"
    "  named after the first script, with the extension .qvd), loads the module and runs the\n"
    "  LISP scripts in order. Exits 0 when every script ran to its end. With --plot, the\n"
    "  drawing as the scripts left it is plotted to PICTURE.svg. Block files are looked for\n"
    "  in the drawing's folder, then in the folders of QV_SUPPORT_PATH (separated by \":\"),\n"
    "  then in each --support DIR in order.\n"
    "usage: qvhost create-project FOLDER [NAME]\n"
    "  Creates the new project database FOLDER/qv_elecNAME.qv (NAME defaults to Project).\n"
    "usage: qvhost plot DRAWING PICTURE.svg\n"
    "  Plots the model space of the saved DRAWING to an SVG picture. A script plots its\n"
    "  drawing with (qv:plot \"PICTURE.svg\").\n";

struct Options {
    std::string drawing;
    std::string plot;  // a picture of the drawing after the last script
    std::vector<std::string> support;  // --support folders, in order
    std::vector<std::string> scripts;
    bool help = false;
};

// Options first or mixed with the scripts; "--" ends the options.
bool parse(int argc, char** argv, Options& options, std::string& error) {
    bool optionsDone = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (optionsDone || arg.empty() || arg[0] != '-') {
            options.scripts.push_back(arg);
        } else if (arg == "--") {
            optionsDone = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--drawing" || arg.rfind("--drawing=", 0) == 0) {
            if (arg == "--drawing") {
                if (++i >= argc) {
                    error = "--drawing needs a file name";
                    return false;
                }
                options.drawing = argv[i];
            } else {
                options.drawing = arg.substr(std::strlen("--drawing="));
            }
        } else if (arg == "--support") {
            if (++i >= argc) {
                error = "--support needs a folder";
                return false;
            }
            options.support.push_back(argv[i]);
        } else if (arg == "--plot") {
            if (++i >= argc) {
                error = "--plot needs a file name";
                return false;
            }
            options.plot = argv[i];
        } else {
            error = "unknown option " + arg;
            return false;
        }
    }
    if (!options.help && options.scripts.empty()) {
        error = "no script given";
        return false;
    }
    return true;
}

fs::path drawingPath(const Options& options) {
    fs::path path = options.drawing.empty()
                        ? fs::path(options.scripts.front()).replace_extension(".qvd")
                        : fs::path(options.drawing);
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    return (ec ? path : absolute).lexically_normal();
}

fs::path moduleBesideHost() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return (ec ? fs::path(".") : self.parent_path()) / "qvelec.so";
}

// The drawing of that name, or a new one when there is no such file; NULL (reported) when the
// file cannot be read.
std::unique_ptr<AcDbDatabase> openDrawing(const fs::path& path) {
    std::error_code ec;
    fs::file_status status = fs::status(path, ec);  // a loop of links is an error, not a new drawing
    if (ec && ec != std::errc::no_such_file_or_directory) {
        std::fprintf(stderr, "qvhost: cannot open the drawing %s: %s\n", path.c_str(), ec.message().c_str());
        return nullptr;
    }
    if (status.type() == fs::file_type::not_found) return std::make_unique<AcDbDatabase>(true);
    auto database = std::make_unique<AcDbDatabase>(false);
    Acad::ErrorStatus es = database->readDwgFile(path.c_str());
    if (es != Acad::eOk) {
        std::fprintf(stderr, "qvhost: cannot open the drawing %s: %s\n", path.c_str(),
                     database->lastFileError().empty() ? "unreadable"
                                                       : database->lastFileError().c_str());
        return nullptr;
    }
    return database;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "create-project") == 0)
        return runCreateProject(argc - 1, argv + 1);
    if (argc > 1 && std::strcmp(argv[1], "plot") == 0) return runPlot(argc - 1, argv + 1);
    Options options;
    std::string error;
    if (!parse(argc, argv, options, error)) {
        std::fprintf(stderr, "qvhost: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    if (options.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }

    qv::cmdline::setEcho(true);
    // Message boxes have no window here: each is printed where the script's output goes.
    qv::ui::setMessageBoxObserver([](const qv::ui::MessageBoxRecord& box) {
        qv::cmdline::write("\n[" + box.caption + "] " + box.text);
    });
    fs::path drawing = drawingPath(options);
    std::error_code ec;
    if (!fs::is_directory(drawing.parent_path(), ec)) {
        std::fprintf(stderr, "qvhost: the folder of %s does not exist%s%s\n", drawing.c_str(),
                     ec ? ": " : "", ec ? ec.message().c_str() : "");
        return 1;
    }
    setSupportPath(drawing.parent_path().string(), options.support);

    int status = 0;
    {
        qv::lisp::Interpreter lisp;
        qv::host::ModuleLoader module;
        // The host starts its applications before it opens the drawing, so that the drawing's
        // custom entities are read by their own classes; the module attaches the new document.
        bool started = module.load(moduleBesideHost().string());
        std::unique_ptr<AcDbDatabase> database = openDrawing(drawing);
        if (!database) return 1;
        acDocManager->createDocument(drawing.string(), std::move(database));
        if (!started) {
            status = 1;
        } else {
            module.loadDrawing();
            for (const auto& script : options.scripts) {
                if (!lisp.runFile(script)) status = 1;
            }
            if (!options.plot.empty() && !plotWorkingDrawing(options.plot)) status = 1;
            // The drawings go first: their custom entities are objects of the module's classes,
            // whose code leaves with the module.
            acDocManager->destroyAllDocuments();
            module.unload();
        }
        if (lisp.callbackFailures() > 0) status = 1;
        acDocManager->destroyAllDocuments();
    }
    qv::cmdline::write("\n");
    return status;
}
