// The LISP bridge into the module's workers: argument lists of any types and lengths sent to
// every registered function, on a drawing and a project database of the demo's rows.
//
// Input: two bytes pick the function (among those registered, in registration order), then a
// stream of items, each a type byte and its payload: integers, reals, strings, 2D and 3D
// points, entity names (an entity of the drawing, picked by index, or a name of none), T, nil,
// list begin and end, dotted pairs. Strings are made of the bytes that follow, limited to
// printable characters without a folder separator, so that a path argument stays inside the
// fuzz folder. Each input runs on a fresh copy of the drawing and the project database.
#include <sqlite3.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "database/tables/project_schema.h"
#include "host/entry.h"
#include "platform/host/adslisp.h"
#include "platform/host/dbdatabase.h"
#include "platform/host/dbid.h"
#include "platform/host/dbsymtb.h"
#include "platform/host/docman.h"
#include "platform/host/rxapp.h"
#include "platform/lisp/evaluator.h"
#include "tests/fuzz/support.h"

namespace fs = std::filesystem;

namespace {

int g_appIdToken = 0;
std::string g_pristineDatabase;  // the project database as made once
std::string g_pristineDrawing;   // the drawing as made once

class Input {
  public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool done() const { return pos_ >= size_; }
    std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    template <typename T>
    T value() {
        T v{};
        std::size_t n = std::min(sizeof v, size_ - std::min(pos_, size_));
        if (n > 0) std::memcpy(&v, data_ + pos_, n);  // an empty input has no data to copy from
        pos_ += n;
        return v;
    }
    std::string text() {
        std::size_t length = byte() % 40;
        std::string s;
        for (std::size_t i = 0; i < length && !done(); ++i) {
            char c = static_cast<char>(byte());
            if (c < 32 || c > 126 || c == '/' || c == '\\')
                c = 'A' + static_cast<unsigned char>(c) % 26;
            s += c;
        }
        return s;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// Every entity of model space: the names an argument may take.
std::vector<AcDbObjectId> modelSpaceEntities(AcDbDatabase* database) {
    std::vector<AcDbObjectId> ids;
    AcDbBlockTableRecord* space = nullptr;
    if (acdbOpenObject(space, database->modelSpaceId(), AcDb::kForRead) != Acad::eOk)
        return ids;
    AcDbBlockTableRecordIterator* it = nullptr;
    space->newIterator(it);
    for (; it && !it->done(); it->step()) {
        AcDbObjectId id;
        it->getEntityId(id);
        ids.push_back(id);
    }
    delete it;
    space->close();
    return ids;
}

resbuf* argumentList(Input& in, const std::vector<AcDbObjectId>& entities) {
    resbuf head{};
    resbuf* tail = &head;
    auto append = [&](short type) {
        tail->rbnext = acutNewRb(type);
        tail = tail->rbnext;
        return tail;
    };
    for (int items = 0; !in.done() && items < 64; ++items) {
        switch (in.byte() % 12) {
            case 0:
                append(RTSHORT)->resval.rint = in.value<short>();
                break;
            case 1:
                append(RTLONG)->resval.rlong = in.value<std::int32_t>();
                break;
            case 2:
                append(RTREAL)->resval.rreal = in.value<double>();
                break;
            case 3: {
                std::string s = in.text();
                resbuf* rb = append(RTSTR);
                rb->resval.rstring = static_cast<char*>(std::malloc(s.size() + 1));
                std::memcpy(rb->resval.rstring, s.c_str(), s.size() + 1);
                break;
            }
            case 4: {
                resbuf* rb = append(RTPOINT);
                rb->resval.rpoint[0] = in.value<float>();
                rb->resval.rpoint[1] = in.value<float>();
                break;
            }
            case 5: {
                resbuf* rb = append(RT3DPOINT);
                for (int i = 0; i < 3; ++i) rb->resval.rpoint[i] = in.value<float>();
                break;
            }
            case 6: {
                resbuf* rb = append(RTENAME);
                std::uint8_t pick = in.byte();
                if (!entities.empty() && pick != 255)
                    acdbGetAdsName(rb->resval.rlname, entities[pick % entities.size()]);
                else
                    rb->resval.rlname[0] = rb->resval.rlname[1] = 0;
                break;
            }
            case 7:
                append(RTT);
                break;
            case 8:
                append(RTNIL);
                break;
            case 9:
                append(RTLB);
                break;
            case 10:
                append(RTLE);
                break;
            default:
                append(RTDOTE);
                break;
        }
    }
    return head.rbnext;
}

void copyFile(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
}

// The demo project's rows, so that workers find panels, circuits, layers and styles.
void addDemoRows(const std::string& file) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK)
        return;
    std::vector<fs::path> scripts;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fs::path(QV_SOURCE_DIR) / "examples/demo/data", ec))
        if (e.path().extension() == ".sql")
            scripts.push_back(e.path());
    std::sort(scripts.begin(), scripts.end());
    for (const auto& script : scripts) {
        std::ifstream in(script);
        std::stringstream text;
        text << in.rdbuf();
        sqlite3_exec(db, text.str().c_str(), nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string& dir = qvfuzz::workDir();
    fs::current_path(dir);
    g_pristineDatabase = dir + "/pristine.qv";
    CString error;
    qv::schema::createProjectDatabase(g_pristineDatabase.c_str(), error);
    addDemoRows(g_pristineDatabase);
    // The drawing: the committed fixture drawing when there is one (it holds the module's
    // entities), else a new drawing.
    g_pristineDrawing = dir + "/pristine.qvd";
    fs::path fixture = fs::path(QV_SOURCE_DIR) / "tests/fuzz/fixtures/bridge.qvd";
    std::error_code ec;
    if (fs::exists(fixture, ec)) {
        copyFile(fixture.string(), g_pristineDrawing);
    } else {
        AcDbDatabase fresh(true, true);
        fresh.saveAs(g_pristineDrawing.c_str());
    }
    acrxEntryPoint(AcRx::kInitAppMsg, &g_appIdToken);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& dir = qvfuzz::workDir();
    copyFile(g_pristineDatabase, dir + "/qv_elecFuzz.qv");
    copyFile(g_pristineDrawing, dir + "/bridge.qvd");
    auto database = std::make_unique<AcDbDatabase>(false, false);
    if (database->readDwgFile((dir + "/bridge.qvd").c_str()) != Acad::eOk)
        database = std::make_unique<AcDbDatabase>(true);
    AcDbDatabase* drawing = database.get();
    acDocManager->createDocument(dir + "/bridge.qvd", std::move(database));
    {
        qv::lisp::Interpreter lisp;  // serves the module's call-backs (none defined: nil)
        acrxEntryPoint(AcRx::kLoadDwgMsg, &g_appIdToken);
        std::vector<qv::lisp::ExternalFunction> functions = qv::lisp::externals();
        Input in(data, size);
        if (!functions.empty()) {
            std::uint16_t pick = in.value<std::uint16_t>();
            const auto& function = functions[pick % functions.size()];
            resbuf* args = argumentList(in, modelSpaceEntities(drawing));
            qv::lisp::CallOutcome outcome;
            try {
                outcome = qv::lisp::callExternal(function, args);
            } catch (...) {
                // The host catches what a function lets escape; a worker that throws is a
                // finding only when the sanitizers say so.
            }
            acutRelRb(outcome.result);
            acutRelRb(args);
        }
        if (qv::db::openObjectCount() != 0)
            std::abort();  // every object a worker opened is closed
    }
    qvfuzz::resetHost();
    return 0;
}
