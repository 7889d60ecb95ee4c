// Numbers that are not finite, or that overflow on the way, given to the module's LISP functions
// on the demo drawing: each call fails as a wrong argument and leaves the drawing as it was, so
// that it still exports as a DXF file that reads back; a .qvd holding such a number is refused.
#include <sys/wait.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

struct HostRun {
    int status = -1;
    std::string out;
};

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class ModuleNumbers : public ::testing::Test {
  protected:
    // The demo, run once: its drawing demo.qvd, and a helper script that names a one-line
    // symbol (blk), a room (rm) and the one-line text layer (tl).
    static void SetUpTestSuite() {
        std::string pattern = (fs::temp_directory_path() / "qv-numbers-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        fs::copy(fs::path(QV_SOURCE_DIR) / "examples" / "demo", folder_, fs::copy_options::recursive);
        fs::create_directories(folder_ / "config");
        const std::string make = "QV_BIN_DIR='" QV_BIN_DIR "' bash '" +
                                 (folder_ / "make_project_database.sh").string() + "' '" +
                                 folder_.string() + "' >/dev/null";
        ASSERT_EQ(std::system(make.c_str()), 0);
        std::string scripts = "demo.lsp";
        std::set<std::string> parts;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            const std::string name = entry.path().filename().string();
            if (name.size() > 3 && std::isdigit(static_cast<unsigned char>(name[0])) &&
                entry.path().extension() == ".lsp")
                parts.insert(name);
        }
        for (const std::string& part : parts) scripts += " " + part;
        HostRun demo = qvhost(scripts + " finish.lsp");
        ASSERT_EQ(demo.status, 0) << demo.out.substr(0, 4000);
        write("pre.lsp",
              "(defun first-of (type / e found)\n"
              "  (setq e (entnext))\n"
              "  (while (and e (not found))\n"
              "    (if (= type (cdr (assoc 0 (entget e)))) (setq found e) (setq e (entnext e))))\n"
              "  found)\n"
              "(setq blk (first-of \"QV_ELECONELINEBLOCK\") rm (first-of \"QV_ELECROOM\")\n"
              "      blk2 (car (ssgetx-oneLineDevice))\n"
              "      tl (qv_elec-getLayer \"ONE LINE TEXT\" nil))\n"
              "(if (equal blk2 blk) (setq blk2 (cadr (ssgetx-oneLineDevice))))\n");
    }
    static void TearDownTestSuite() { fs::remove_all(folder_); }

    static void write(const std::string& name, const std::string& text) {
        std::ofstream(folder_ / name) << text;
    }
    static HostRun qvhost(const std::string& arguments) {
        const fs::path output = folder_ / "output.txt";
        const std::string command = "cd '" + folder_.string() + "' && QV_CONFIG_DIR='" +
                                    (folder_ / "config").string() + "' QV_SUPPORT_PATH='" +
                                    (folder_ / "blocks").string() + "' '" QV_BIN_DIR "/qvhost' " +
                                    arguments + " > '" + output.string() + "' 2>&1";
        HostRun r;
        const int raw = std::system(command.c_str());
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = readAll(output);
        return r;
    }
    // A copy of the demo drawing, the call run on it, then an export to NAME.dxf.
    static HostRun callThenExport(const std::string& name, const std::string& call) {
        fs::copy_file(folder_ / "demo.qvd", folder_ / (name + ".qvd"),
                      fs::copy_options::overwrite_existing);
        write(name + ".lsp", call + "\n");
        write(name + "-export.lsp", "(qv:export-dxf \"" + name + ".dxf\")\n");
        return qvhost("--drawing " + name + ".qvd pre.lsp " + name + ".lsp " + name + "-export.lsp");
    }

    static fs::path folder_;
};

fs::path ModuleNumbers::folder_;

struct Call {
    const char* name;
    const char* form;
};

void PrintTo(const Call& c, std::ostream* os) { *os << c.name; }

class ModuleNumberCalls : public ModuleNumbers, public ::testing::WithParamInterface<Call> {};

// The call fails with the wrong-argument message and the drawing exports exactly as it does
// without the call; that export reads back.
TEST_P(ModuleNumberCalls, FailAndChangeNothing) {
    const Call& c = GetParam();
    HostRun reference = callThenExport("reference", "(princ)");
    ASSERT_EQ(reference.status, 0) << reference.out;
    HostRun r = callThenExport(c.name, c.form);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("Wrong type of arguments passed."), std::string::npos) << r.out;
    const std::string exported = readAll(folder_ / (std::string(c.name) + ".dxf"));
    ASSERT_FALSE(exported.empty()) << r.out;
    EXPECT_TRUE(exported == readAll(folder_ / "reference.dxf")) << "the call changed the drawing";
    write("open.lsp", "(princ \"\\nopened\")");
    HostRun open = qvhost("--drawing " + std::string(c.name) + ".dxf open.lsp");
    EXPECT_EQ(open.status, 0) << open.out;
}

INSTANTIATE_TEST_SUITE_P(
    Demo, ModuleNumberCalls,
    ::testing::Values(
        Call{"InsertBlockPoint",
             R"((qv_elec-oneLineDiagram-insertBlock "Panel" 1 "OL-UTILITY" (list 1e999 860 0) "Standard" 12.0 tl 2.0))"},
        Call{"InsertBlockScaleOverflows",
             R"((qv_elec-oneLineDiagram-insertBlock "Panel" 1 "OL-UTILITY" (list 60 860 0) "Standard" 12.0 tl 1e308))"},
        Call{"FeederOcpScaleOverflows",
             R"((qv_elec-oneLineDiagram-connect 9 blk blk2 1 "OL-MCB" "Standard" 12.0 1e308))"},
        Call{"SetBlockScaleInfinite", "(qv_elec-oneLineDiagram-setBlockScale blk 1e999)"},
        Call{"SetBlockScaleOverflows", "(qv_elec-oneLineDiagram-setBlockScale blk -1e308)"},
        Call{"CableTrayStart", "(qv_elec-insertCableTray 1 (list 1e999 336 108) '(1788 336 108))"},
        Call{"LeaderLocation", "(qv_elec-room-setLeaderLocation rm T (list 1e999 0) '(10 10))"},
        Call{"RoomArrowSize", R"((qv_elec-updateRoomAttributes rm "QVR-ARROW" -1e999))"},
        Call{"PrintPointList",
             "(qv_elec-doPrintPointList T 1 0 (list (list (list 1e999 0 0) 5.0)))"},
        Call{"RoomOutlinePoint",
             "(qv_elec-room-setPoints rm (list (list 0.0 0.0) (list 1e999 0.0) (list 10.0 10.0)))"}),
    [](const ::testing::TestParamInfo<Call>& info) { return std::string(info.param.name); });

// A finite scale still applies: the check refuses only what overflows.
TEST_F(ModuleNumbers, FiniteBlockScaleStillApplies) {
    HostRun r = callThenExport("scaled", "(princ (qv_elec-oneLineDiagram-setBlockScale blk 3.0))");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(readAll(folder_ / "scaled.dxf"), readAll(folder_ / "demo.dxf"));
}

// The demo drawing with a room outline's vertex made not a number (the checksum made to
// match) is refused on opening, naming the object, as a DXF file holding one is.
TEST_F(ModuleNumbers, QvdWithANonFiniteRoomVertexIsRefused) {
    write("outline.lsp",
          "(setq p (car (qv_elec-room-getPoints rm)))\n"
          "(princ (strcat \"\\nfirst=\" (rtos (car p) 2 6) \" \" (rtos (cadr p) 2 6)))");
    HostRun points = qvhost("--drawing demo.qvd pre.lsp outline.lsp");
    const std::size_t at = points.out.find("first=");
    ASSERT_NE(at, std::string::npos) << points.out;
    char* end = nullptr;
    const double xy[2] = {std::strtod(points.out.c_str() + at + 6, &end), std::strtod(end, nullptr)};

    // The vertex as the drawing file holds it: a 2D point item (its tag, then x and y).
    std::string file = readAll(folder_ / "demo.qvd");
    constexpr std::size_t kHeader = 13 + 4 + 8;
    const std::string pattern = std::string(1, '\x07') +
                                std::string(reinterpret_cast<const char*>(xy), sizeof xy);
    const std::size_t tag = file.find(pattern, kHeader);
    ASSERT_NE(tag, std::string::npos) << xy[0] << " " << xy[1];
    const std::size_t vertex = tag + 1;
    const double bad = NAN;
    std::memcpy(file.data() + vertex, &bad, sizeof bad);
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = kHeader; i + 4 < file.size(); ++i) {
        crc ^= static_cast<std::uint8_t>(file[i]);
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    crc ^= 0xFFFFFFFFu;
    std::memcpy(file.data() + file.size() - 4, &crc, 4);
    std::ofstream(folder_ / "crafted.qvd", std::ios::binary) << file;

    write("export.lsp", "(qv:export-dxf \"crafted.dxf\")");
    HostRun r = qvhost("--drawing crafted.qvd export.lsp");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("a number that is not finite in object "), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(folder_ / "crafted.dxf"));
}

}  // namespace
