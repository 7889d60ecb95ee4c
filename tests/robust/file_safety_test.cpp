// Files of users handled safely: hostile drawing files are refused cheaply and with the reason,
// saves keep what the target was (mode, link, other files), plots never replace a drawing, and
// blocks cannot make drawing work grow without end.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "dwg/fixture.h"
#include "platform/host/dbinternal.h"
#include "platform/host/gi.h"
#include "platform/host/plot.h"

namespace {

namespace fs = std::filesystem;

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

mode_t modeOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// The files of the folder whose names end in .tmp.
std::vector<std::string> temporaries(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".tmp")
            out.push_back(entry.path().filename().string());
    return out;
}

// A pid that belongs to no process now.
long deadPid() {
    for (long pid = 4000000; pid > 1000; pid -= 7919)
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            return pid;
    return 0;
}

constexpr std::size_t kHeader = 13 + 4 + 8;

class FileSafety : public DrawingTest {
  protected:
    std::string refusal(const std::string& file) {
        AcDbDatabase side(false, true);
        EXPECT_NE(side.readDwgFile(file.c_str()), Acad::eOk) << file;
        EXPECT_EQ(side.objectCount(), 0u);
        return side.lastFileError();
    }
    // Saves a small drawing as name; its bytes.
    std::string saved(const std::string& name) {
        add(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 5, 0)));
        EXPECT_EQ(db_->saveAs(path(name).c_str()), Acad::eOk) << db_->lastFileError();
        return readAll(path(name));
    }
};

// Each file cannot be opened, and the message says why, as the operating system does.
TEST_F(FileSafety, OpenFailuresSayWhy) {
    fs::create_symlink("loop.qvd", path("loop.qvd"));
    fs::create_symlink("loop.dxf", path("loop.dxf"));
    fs::create_directories(path("folder.qvd"));
    struct Case {
        const char* name;
        const char* reason;
    };
    for (const Case& c : {Case{"missing.qvd", "No such file or directory"},
                          Case{"missing.dxf", "No such file or directory"},
                          Case{"loop.qvd", "Too many levels of symbolic links"},
                          Case{"loop.dxf", "Too many levels of symbolic links"},
                          Case{"folder.qvd", "is a folder"}}) {
        std::string message = refusal(path(c.name));
        EXPECT_NE(message.find(c.reason), std::string::npos) << c.name << ": " << message;
    }
}

// A foreign file read as DXF is quoted by a short printable excerpt, not its raw bytes.
TEST_F(FileSafety, AForeignFileIsQuotedShortAndPrintable) {
    std::string garbage = "\x01\x02\x1b[2J" + std::string(5000, 'Z') + "\n0\n";
    writeAll(path("foreign.dxf"), garbage);
    std::string message = refusal(path("foreign.dxf"));
    EXPECT_LT(message.size(), path("foreign.dxf").size() + 120) << message;
    for (char c : message) EXPECT_TRUE(std::isprint(static_cast<unsigned char>(c))) << message;
}

// The header is checked before the body is read, and every count is bounded by what the bytes
// left can hold: none of these allocates by the false count before it is refused.
TEST_F(FileSafety, FalseSizesAndCountsAreRefusedBeforeTheyCostMemory) {
    const std::string good = saved("good.qvd");
    // A huge sparse file that is no drawing: only its first bytes are read.
    {
        std::ofstream(path("huge.qvd"));
        ASSERT_EQ(::truncate(path("huge.qvd").c_str(), 100LL << 30), 0);
        EXPECT_NE(refusal(path("huge.qvd")).find("not a drawing file"), std::string::npos);
    }
    // The header's length names more than the file holds.
    {
        std::string longer = good;
        std::uint64_t length = 1ULL << 40;
        std::memcpy(longer.data() + 17, &length, 8);
        writeAll(path("length.qvd"), longer);
        EXPECT_NE(refusal(path("length.qvd")).find("truncated"), std::string::npos);
    }
    // The class count sits after the settings: three doubles, two pointers, five ids and the
    // reserved bytes; the object count after the classes. Each is set just under the body length
    // (the checksum made to match).
    const std::size_t classCountAt = kHeader + 3 * 9 + 2 * 9 + 5 * 9 + (1 + 4 + 16) + 1;
    std::int32_t classes = 0;
    std::memcpy(&classes, good.data() + classCountAt, 4);
    ASSERT_GT(classes, 0);
    ASSERT_LT(classes, 100);
    std::size_t objectCountAt = classCountAt + 4;
    for (int k = 0; k < 2 * classes; ++k) {
        std::uint32_t n = 0;
        std::memcpy(&n, good.data() + objectCountAt + 1, 4);
        objectCountAt += 1 + 4 + n;
    }
    ++objectCountAt;  // the Int32 tag
    const std::uint64_t bodyLength = good.size() - kHeader - 4;
    for (std::size_t at : {classCountAt, objectCountAt}) {
        std::string bad = good;
        auto count = static_cast<std::int32_t>(bodyLength - 1);
        std::memcpy(bad.data() + at, &count, 4);
        std::uint32_t c = 0xFFFFFFFFu;
        for (std::size_t i = kHeader; i < bad.size() - 4; ++i) {
            c ^= static_cast<std::uint8_t>(bad[i]);
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        c ^= 0xFFFFFFFFu;
        std::memcpy(bad.data() + bad.size() - 4, &c, 4);
        writeAll(path("count.qvd"), bad);
        EXPECT_NE(refusal(path("count.qvd")).find("damaged"), std::string::npos)
            << "count at " << at;
    }
}

// A save keeps the target's mode, refuses a read-only file, writes through a symbolic link to
// the file it names, and leaves no temporary file.
TEST_F(FileSafety, SavesKeepWhatTheTargetIs) {
    saved("private.qvd");
    ASSERT_EQ(::chmod(path("private.qvd").c_str(), 0600), 0);
    ASSERT_EQ(db_->saveAs(path("private.qvd").c_str()), Acad::eOk) << db_->lastFileError();
    EXPECT_EQ(modeOf(path("private.qvd")), 0600u);

    const std::string before = readAll(path("private.qvd"));
    ASSERT_EQ(::chmod(path("private.qvd").c_str(), 0444), 0);
    add(new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 3));
    EXPECT_NE(db_->saveAs(path("private.qvd").c_str()), Acad::eOk);
    EXPECT_NE(db_->lastFileError().find("read-only"), std::string::npos) << db_->lastFileError();
    EXPECT_EQ(readAll(path("private.qvd")), before);
    EXPECT_EQ(modeOf(path("private.qvd")), 0444u);

    fs::create_directories(path("real"));
    fs::create_symlink("real/drawing.qvd", path("link.qvd"));
    for (int round = 0; round < 2; ++round) {  // a new file through the link, then over it
        ASSERT_EQ(db_->saveAs(path("link.qvd").c_str()), Acad::eOk) << db_->lastFileError();
        EXPECT_TRUE(fs::is_symlink(path("link.qvd")));
        EXPECT_EQ(readAll(path("real/drawing.qvd")).substr(0, 9), "QVDRAWING");
    }
    EXPECT_EQ(db_->dxfOut(path("link.qvd").c_str()), Acad::eOk);  // any writer, the same way
    EXPECT_TRUE(fs::is_symlink(path("link.qvd")));
    EXPECT_EQ(readAll(path("real/drawing.qvd")).substr(0, 9), "0\nSECTION");
    EXPECT_TRUE(temporaries(dir_).empty());
    EXPECT_TRUE(temporaries(dir_ / "real").empty());
}

// A write that fails part way (here the file-size limit) says why and leaves the old file and
// no temporary.
TEST_F(FileSafety, AFailedWriteSaysWhyAndLeavesTheOldFile) {
    const std::string before = saved("big.qvd");
    for (int i = 0; i < 2000; ++i) add(new AcDbLine(AcGePoint3d(i, 0, 0), AcGePoint3d(i, 1, 0)));
    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &old);
    rlimit limit{}, saved_limit{};
    ::getrlimit(RLIMIT_FSIZE, &saved_limit);
    limit = saved_limit;
    limit.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const Acad::ErrorStatus es = db_->saveAs(path("big.qvd").c_str());
    ::setrlimit(RLIMIT_FSIZE, &saved_limit);
    ::sigaction(SIGXFSZ, &old, nullptr);
    EXPECT_NE(es, Acad::eOk);
    EXPECT_NE(db_->lastFileError().find("File too large"), std::string::npos)
        << db_->lastFileError();
    EXPECT_NE(db_->lastFileError().find(path("big.qvd")), std::string::npos)
        << db_->lastFileError();
    EXPECT_EQ(readAll(path("big.qvd")), before);
    EXPECT_TRUE(temporaries(dir_).empty());
}

// Temporary files of a save have unique names; those a killed process left are removed by the
// next save or open of the same drawing, those of a running process and other files stay.
TEST_F(FileSafety, StaleTemporariesOfTheDrawingAreRemoved) {
    saved("d.qvd");
    const long dead = deadPid();
    ASSERT_NE(dead, 0);
    const std::string stale = "d.qvd." + std::to_string(dead) + ".a1B2c3.tmp";
    const std::string running = "d.qvd." + std::to_string(::getppid()) + ".x9Y8z7.tmp";
    const std::string other = "e.qvd." + std::to_string(dead) + ".a1B2c3.tmp";
    for (const std::string& name : {stale, running, other}) writeAll(path(name), "left");
    AcDbDatabase side(false, true);
    ASSERT_EQ(side.readDwgFile(path("d.qvd").c_str()), Acad::eOk);
    EXPECT_FALSE(fs::exists(path(stale)));
    EXPECT_TRUE(fs::exists(path(running)));
    EXPECT_TRUE(fs::exists(path(other)));
    writeAll(path(stale), "left again");
    ASSERT_EQ(db_->saveAs(path("d.qvd").c_str()), Acad::eOk);
    EXPECT_FALSE(fs::exists(path(stale)));
    EXPECT_TRUE(fs::exists(path(other)));
}

// A plot writes only an SVG picture and never the file of the drawing.
TEST_F(FileSafety, APlotWritesOnlyAPicture) {
    const std::string drawing = saved("plan.qvd");
    struct Case {
        const char* name;
        const char* written;  // nullptr: refused
    };
    fs::create_symlink("plan.qvd", path("plan-link.svg"));
    for (const Case& c :
         {Case{"plan.qvd", nullptr}, Case{"plan.dxf", nullptr}, Case{"picture", "picture.svg"},
          Case{"picture.SVG", "picture.SVG"}, Case{"plan-link.svg", nullptr}}) {
        std::string error;
        const bool ok = qv::plot::writeSvg(db_, path(c.name), error);
        EXPECT_EQ(ok, c.written != nullptr) << c.name << ": " << error;
        if (c.written)
            EXPECT_NE(readAll(path(c.written)).find("<svg"), std::string::npos) << c.name;
        else
            EXPECT_FALSE(error.empty()) << c.name;
    }
    EXPECT_EQ(readAll(path("plan.qvd")), drawing);
    // Saved under a picture's name, the drawing is still not plotted over.
    ASSERT_EQ(db_->saveAs(path("odd.svg").c_str()), Acad::eOk);
    std::string error;
    EXPECT_FALSE(qv::plot::writeSvg(db_, path("odd.svg"), error));
    EXPECT_NE(error.find("file of the drawing"), std::string::npos) << error;
}

// A DXF file of blocks: "B<i>" holds a circle and `fanOut` references to "B<i+1>", the last
// holds only the circle; model space references B0.
std::string nestedBlocksDxf(int levels, int fanOut) {
    std::string out = "0\nSECTION\n2\nBLOCKS\n";
    for (int i = 0; i < levels; ++i) {
        out += "0\nBLOCK\n2\nB" + std::to_string(i) + "\n0\nCIRCLE\n10\n0\n20\n0\n30\n0\n40\n1\n";
        if (i + 1 < levels)
            for (int k = 0; k < fanOut; ++k)
                out += "0\nINSERT\n2\nB" + std::to_string(i + 1) + "\n10\n" + std::to_string(k) +
                       "\n20\n0\n30\n0\n";
        out += "0\nENDBLK\n";
    }
    return out +
           "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nB0\n10\n0\n20\n0\n30\n0\n0\nENDSEC\n0"
           "\nEOF\n";
}

// Nesting is bounded (64 levels) and so is the work a small file can ask of a drawing: deeper or
// wider files are refused on open, whether DXF or drawing files.
TEST_F(FileSafety, BlockNestingAndExpansionAreBounded) {
    struct Case {
        const char* name;
        int levels, fanOut;
        const char* refusal;  // nullptr: opens
    };
    const int deepest = static_cast<int>(qv::db::kMaxBlockNesting);
    for (const Case& c : {Case{"AtTheLimit", deepest, 1, nullptr},
                          Case{"OneDeeper", deepest + 1, 1, "nested more than 64"},
                          Case{"LongChain", 20000, 1, "nested more than 64"},
                          Case{"FanOut", 12, 10, "expand to more than"}}) {
        writeAll(path("nested.dxf"), nestedBlocksDxf(c.levels, c.fanOut));
        AcDbDatabase dxf(false, true);
        const Acad::ErrorStatus es = dxf.readDwgFile(path("nested.dxf").c_str());
        if (c.refusal == nullptr) {
            EXPECT_EQ(es, Acad::eOk) << c.name << ": " << dxf.lastFileError();
            std::string error;
            EXPECT_TRUE(qv::plot::writeSvg(&dxf, path("nested.svg"), error)) << error;
            // Saved and opened again as a drawing file.
            ASSERT_EQ(dxf.saveAs(path("nested.qvd").c_str()), Acad::eOk);
            AcDbDatabase again(false, true);
            EXPECT_EQ(again.readDwgFile(path("nested.qvd").c_str()), Acad::eOk)
                << again.lastFileError();
        } else {
            EXPECT_NE(es, Acad::eOk) << c.name;
            EXPECT_NE(dxf.lastFileError().find(c.refusal), std::string::npos)
                << c.name << ": " << dxf.lastFileError();
        }
    }
}

// A drawing made by a program may nest deeper than a file may: drawing it stops at the limit
// instead of exhausting the stack.
TEST_F(FileSafety, DeepNestingMadeByAProgramDrawsToTheLimit) {
    AcDbBlockTable* blocks = nullptr;
    ASSERT_EQ(db_->getBlockTable(blocks, AcDb::kForWrite), Acad::eOk);
    AcDbObjectId inner;
    for (int i = 0; i < 20000; ++i) {
        auto* record = new AcDbBlockTableRecord();
        record->setName(("CHAIN" + std::to_string(i)).c_str());
        AcDbObjectId id;
        ASSERT_EQ(blocks->add(id, record), Acad::eOk);
        auto* circle = new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1);
        record->appendAcDbEntity(circle);
        circle->close();
        if (!inner.isNull()) {
            auto* ref = new AcDbBlockReference(AcGePoint3d(0, 0, 0), inner);
            record->appendAcDbEntity(ref);
            ref->close();
        }
        record->close();
        inner = id;
    }
    blocks->close();
    auto* top = new AcDbBlockReference(AcGePoint3d(0, 0, 0), inner);
    std::size_t circles = 0;
    for (const auto& p : qv::gi::record(top))
        if (p.kind == qv::gi::Primitive::Kind::Circle)
            ++circles;
    delete top;
    EXPECT_EQ(circles, qv::db::kMaxBlockNesting);
}

// Numbers that are not finite are refused in DXF files, whatever group holds them.
TEST_F(FileSafety, NonFiniteDxfNumbersAreRefused) {
    for (const char* value : {"1e999", "-1e999", "nan", "inf", "-INF"}) {
        writeAll(path("bad.dxf"), std::string("0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n") +
                                      value +
                                      "\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n0\nENDSEC\n0\nEOF\n");
        std::string message = refusal(path("bad.dxf"));
        EXPECT_NE(message.find("not finite"), std::string::npos) << value << ": " << message;
    }
}

}  // namespace
