// Finding, opening, repairing and connecting the project database of a drawing folder.
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "database/ProjectDatabase.h"
#include "database/project.h"
#include "host/db_errors.h"
#include "host/registry_settings.h"
#include "platform/host/adslisp.h"
#include "platform/host/cmdline.h"

namespace {

// The word that names a product's database in messages; NULL for an unknown product.
const char* databaseWord(const char* product) {
    std::string key = product ? product : "";
    if (key == "qv_elec") return "electrical";
    if (key == "qv_hvac") return "HVAC";
    if (key == "qv_plumb") return "plumbing";
    return nullptr;
}

// OpenChecked's answer for a file the engine cannot open for a reason other than its being in
// use: the LISP layer is asked to repair it.
constexpr const char* kRepair = "*REPAIR*";

// Asks the LISP layer to repair the file: (compactDatabase path nil "Repair") must answer T.
bool repairThroughLisp(const CString& path) {
    resbuf* call = acutBuildList(RTSTR, "compactDatabase", RTSTR, path.GetString(), RTNIL, RTSTR,
                                 "Repair", 0);
    resbuf* result = nullptr;
    bool repaired = acedInvoke(call, &result) == RTNORM && result != nullptr &&
                    result->restype == RTT && result->rbnext == nullptr;
    acutRelRb(result);
    acutRelRb(call);
    return repaired;
}

DrawingConnector g_connector = connectElecDrawing;

// The files of base's folder that could be the product's database (base + anything + .qv or
// .mdb, letter case ignored), by name.
std::vector<std::string> databaseCandidates(const CString& base) {
    const std::filesystem::path path(base.str());
    const std::string prefix = path.filename().string();
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(path.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string name = it->path().filename().string();
        if (name.size() < prefix.size() || strncasecmp(name.c_str(), prefix.c_str(), prefix.size()) != 0) continue;
        for (const char* suffix : {".qv", ".mdb"}) {
            const std::size_t n = std::strlen(suffix);
            if (name.size() >= prefix.size() + n && strcasecmp(name.c_str() + name.size() - n, suffix) == 0)
                names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

CString projectFolderKey(const CString& folder) {
    if (folder.IsEmpty()) return CString();
    std::string key = std::filesystem::path(folder.str()).lexically_normal().string();
    while (key.size() > 1 && key.back() == '/') key.pop_back();
    return CString(key);
}

void deleteProjectDatabase(CProjectDatabase* database) {
    if (database == nullptr) return;
    if (database->IsConnected()) database->Close();
    delete database;
}

// --- CProject ------------------------------------------------------------------------------------

bool CProject::Open(const CString& folder, const char* product, bool bPrint) {
    if (!OpenDatabase(folder, product, bPrint)) return false;
    return CreateCaches(bPrint);
}

bool CProject::Reopen(const char* product, bool bPrint) {
    return OpenDatabase(folderKey_, product, bPrint);
}

bool CProject::OpenDatabase(const CString& folder, const char* product, bool bPrint) {
    if (IsConnected()) return false;
    CString key = projectFolderKey(folder);
    if (key.IsEmpty()) return false;
    folderKey_ = key;

    // The root folder already ends with its separator.
    char last = key.str().back();
    CString base = key + ((last == '/' || last == '\\') ? "" : "/") + product;
    CString file = findProjectDatabaseFile(base);
    if (file.IsEmpty()) {
        if (bPrint) {
            if (const char* word = databaseWord(product)) {
                acutPrintf("\nError finding the %s database.", word);
                // Several candidates are not the same fault as none: the user must remove one.
                std::vector<std::string> candidates = databaseCandidates(base);
                if (candidates.size() > 1) {
                    std::string list;
                    for (const std::string& name : candidates) list += (list.empty() ? "" : ", ") + name;
                    acutPrintf("\nThe folder %s holds more than one %s database: %s.", key.GetString(), word,
                               list.c_str());
                }
            }
        }
        releaseWorkingObjects();
        CloseDatabase();
        return false;
    }

    CProjectDatabase* database = new CProjectDatabase();
    CString opened = database->OpenChecked(file, false, false);
    if (opened == kRepair) {
        database->Close();
        opened = repairThroughLisp(file) ? database->OpenChecked(file, false, false) : CString();
        if (opened == kRepair) opened.Empty();
    }
    if (opened.IsEmpty() || !database->IsConnected()) {
        // The recorded error of the last open attempt (nothing for a failed repair without
        // one); an object that could not be opened never becomes the project's.
        reportDatabaseError(database);
        deleteProjectDatabase(database);
        return false;
    }
    adoptDatabase(database);
    return true;
}

void CProject::adoptDatabase(CProjectDatabase* database) {
    releaseWorkingObjects();
    CloseDatabase();
    database_ = database;
}

void CProject::Disconnect() {
    releaseWorkingObjects();
    CloseDatabase();
}

void CProject::CloseDatabase() {
    deleteProjectDatabase(database_);
    database_ = nullptr;
}

// --- CDrawingData --------------------------------------------------------------------------------

bool CDrawingData::Connect(bool bPrint) { return g_connector(*this, bPrint); }

bool CDrawingData::ConnectProject(bool bPrint, const char* product) {
    if (project_ == nullptr) return false;
    if (!project_->IsConnected()) {
        project_->Reopen(product, bPrint);
        if (!project_->IsConnected()) {
            if (bPrint) {
                if (const char* word = databaseWord(product))
                    acutPrintf("\nCannot connect to the %s database (Connection Error Code 1).",
                               word);
            }
            return false;
        }
    }
    project_->CreateCaches(bPrint);
    return true;
}

bool connectElecDrawing(CDrawingData& drawing, bool bPrint) {
    if (!drawing.ConnectProject(bPrint, kElecProductKey)) return false;
    CElecProject* project = static_cast<CElecDrawingData&>(drawing).GetElecProject();
    return project != nullptr && project->CreateTables(bPrint);
}

DrawingConnector setDrawingConnector(DrawingConnector connector) {
    DrawingConnector previous = g_connector;
    g_connector = connector ? connector : connectElecDrawing;
    return previous;
}
