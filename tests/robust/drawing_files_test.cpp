// Damaged drawing files (.qvd and .dxf): every read either succeeds or fails with a message and
// an empty database; none crashes or reads past its buffer.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "dwg/fixture.h"
#include "dwg/sample_drawing.h"

namespace {

// Writes a sound drawing in both formats, damages copies of its bytes or lines, and reads each
// copy into a separate database. makeDrawing supplies the sound files, and readBack judges most of
// the copies: a refused file must leave an empty database and a message, while an accepted one
// must survive a walk through its blocks and two new saves. Because a checksum would stop most
// changes to a .qvd early, several tests reseal the damaged file so that the damage reaches the
// code that reads the body. Some tests call the reader directly to check a particular error or
// message.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The file's checksum: CRC-32 (IEEE) of the body, the last four bytes.
std::uint32_t crc32(const std::string& s, std::size_t from, std::size_t n) {
    // Starting from all ones makes leading zero bytes count towards the result. With n of 0 the
    // loop is skipped and the final inversion gives 0.
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = from; i < from + n; ++i) {
        c ^= static_cast<std::uint8_t>(s[i]);
        // Bits leave at the low end, and the constant is mixed in only when the bit shifted out
        // was 1.
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

// The header takes 29 bytes. Its last 8, from offset 17, hold the length of the body, a number
// that leaves out both the header and the four checksum bytes.
constexpr std::size_t kHeader = 13 + 4 + 8;

// Files under 33 bytes are left alone, since the body size would wrap below zero. For a file of
// 100 bytes the sum covers the 67 bytes from 29 to 95 and is stored in bytes 96 to 99.
void resealChecksum(std::string& file) {
    if (file.size() < kHeader + 4) return;
    std::uint32_t crc = crc32(file, kHeader, file.size() - kHeader - 4);
    std::memcpy(file.data() + file.size() - 4, &crc, 4);
}

// The counters read_ and failed_ record how each readBack ended, so a test can demand that its
// loop met a given outcome, or never met it.
class DamagedDrawing : public DrawingTest {
protected:
    // A drawing with every entity type the host stores.
    std::string makeDrawing() {
        qv::sample::appendPlanEntities(*db_, 8);
        add(new AcDbCircle(AcGePoint3d(1, 1, 0), AcGeVector3d::kZAxis, 2.5));
        AcGePoint3dArray pts;
        pts.append(AcGePoint3d(0, 0, 0));
        pts.append(AcGePoint3d(5, 5, 0));
        pts.append(AcGePoint3d(10, 0, 0));
        add(new AcDb2dPolyline(AcDb::k2dSimplePoly, pts));
        auto* m = new AcDbMText();
        m->setContents("ROOM 101\\PLOBBY");
        m->setLocation(AcGePoint3d(7, 8, 0));
        add(m);
        auto* l = new AcDbLeader();
        l->appendVertex(AcGePoint3d(0, 0, 0));
        l->appendVertex(AcGePoint3d(1, 1, 0));
        add(l);
        add(new AcDbAttributeDefinition(AcGePoint3d(1, 0, 0), "D", "IN", "In?"));
        {
            AcDbRegAppTable* apps = nullptr;
            EXPECT_EQ(db_->getRegAppTable(apps, AcDb::kForWrite), Acad::eOk);
            auto* app = new AcDbRegAppTableRecord();
            app->setName("QUORVANE");
            apps->add(app);
            app->close();
            apps->close();
            auto* tagged = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(2, 2, 0));
            double pt[3] = {1, 2, 3};
            // Codes and values alternate up to the closing 0. The arguments are variadic and get
            // no conversion to the type a code expects, which is why 42L is written as a long. The
            // list opens with the application name registered just above.
            resbuf* data = acutBuildList(1001, "QUORVANE", 1000, "ROOM", 1040, 7.5, 1010, pt, 1071, 42L, 1070, 3, 0);
            EXPECT_EQ(tagged->setXData(data), Acad::eOk);
            // The list built here is the caller's to release.
            acutRelRb(data);
            add(tagged);
        }
        EXPECT_EQ(db_->saveAs(path("good.qvd").c_str()), Acad::eOk);
        EXPECT_EQ(db_->dxfOut(path("good.dxf").c_str()), Acad::eOk);
        // Only the .qvd bytes are returned; tests of the other format read good.dxf from the
        // folder afterwards.
        return readAll(path("good.qvd"));
    }

    // Reads bytes as a file of the given extension; a read that succeeds must give a drawing
    // whose objects all open and which saves again.
    void readBack(const std::string& bytes, const char* ext, const std::string& what) {
        const std::string file = path(std::string("bad") + ext);
        {
            // The inner scope closes the stream, so all bytes are on disk before the file is read.
            // Each call overwrites the same file.
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << bytes;
        }
        // Built without a default drawing and without a document, so any object found in it after
        // a failed read came from the file.
        AcDbDatabase side(false, true);
        Acad::ErrorStatus es = side.readDwgFile(file.c_str());
        if (es != Acad::eOk) {
            EXPECT_EQ(side.objectCount(), 0u) << what;
            EXPECT_FALSE(side.lastFileError().empty()) << what;
            ++failed_;
            return;
        }
        ++read_;
        // Every block's entities, their attributes and layers open as what they claim to be.
        AcDbBlockTable* blocks = nullptr;
        // A failed ASSERT leaves only readBack, so the caller's loop goes on with its next damaged
        // copy.
        ASSERT_EQ(side.getBlockTable(blocks, AcDb::kForRead), Acad::eOk) << what;
        for (AcDbObjectId blockId : blocks->qvRecords()) {
            AcDbBlockTableRecord* block = nullptr;
            if (acdbOpenObject(block, blockId, AcDb::kForRead) != Acad::eOk) continue;
            for (AcDbObjectId id : block->qvEntities()) {
                AcDbEntity* e = nullptr;
                if (acdbOpenObject(e, id, AcDb::kForRead) != Acad::eOk) continue;
                (void)e->layer();
                // The returned list belongs to the caller, so it is released at once; the point is
                // only that it can be built.
                acutRelRb(e->xData("QUORVANE"));
                AcDbExtents box;
                (void)e->getGeomExtents(box);  // draws it, blocks and all
                // Attributes hang on the reference and are not among the block's own entities, so
                // they need a walk of their own.
                if (auto* ref = AcDbBlockReference::cast(e)) {
                    AcDbObjectIterator* it = ref->attributeIterator();
                    for (; !it->done(); it->step()) {
                        AcDbAttribute* a = nullptr;
                        if (acdbOpenObject(a, it->objectId(), AcDb::kForRead) == Acad::eOk) a->close();
                    }
                    delete it;
                }
                e->close();
            }
            block->close();
        }
        blocks->close();
        // A read that succeeded may still have let in values that cannot be written, and saving in
        // both formats brings those to light.
        EXPECT_EQ(side.saveAs(path("again.qvd").c_str()), Acad::eOk) << what;
        EXPECT_EQ(side.dxfOut(path("again.dxf").c_str()), Acad::eOk) << what;
    }

    int read_ = 0, failed_ = 0;
};

TEST_F(DamagedDrawing, TruncatedDrawingFilesAreRefused) {
    const std::string good = makeDrawing();
    // Gives about 150 cuts whatever the size: 30000 bytes make a step of 200. The lower limit of 1
    // keeps the loop moving when the file is short.
    const std::size_t step = std::max<std::size_t>(1, good.size() / 150);
    // Up to length 37, which takes in the header and the first body bytes, every single length is
    // tried.
    for (std::size_t n = 0; n < good.size(); n += (n < kHeader + 8 ? 1 : step)) {
        readBack(good.substr(0, n), ".qvd", "cut at " + std::to_string(n));
        // The same cut with the length and checksum made to match: the body reader meets the end.
        if (n > kHeader + 4 && n + 4 < good.size()) {
            // The four zero bytes make room for a checksum. A cut at 100 gives 104 bytes and a
            // stored length of 71, which is the 100 bytes kept less the 29 of the header.
            std::string sealed = good.substr(0, n) + std::string(4, '\0');
            std::uint64_t length = sealed.size() - kHeader - 4;
            std::memcpy(sealed.data() + 17, &length, 8);
            resealChecksum(sealed);
            readBack(sealed, ".qvd", "sealed cut at " + std::to_string(n));
        }
    }
    // Not one cut may be accepted, not even those whose length and checksum agree.
    EXPECT_EQ(read_, 0);
}

TEST_F(DamagedDrawing, ChangedBytesFailOrReadWholly) {
    const std::string good = makeDrawing();
    const std::size_t step = std::max<std::size_t>(1, good.size() / 250);
    const std::uint8_t kinds[] = {0x00, 0xFF, 0x01, 0x80};
    int k = 0;
    // k advances with each position, so the four kinds of change take turns along the file.
    for (std::size_t at = 0; at < good.size(); at += (at < kHeader ? 1 : step), ++k) {
        std::string changed = good;
        std::uint8_t kind = kinds[k % 4];
        // 0x00 and 0xFF replace the byte, while 0x01 and 0x80 flip its lowest or highest bit: 0x41
        // becomes 0x40 or 0xC1.
        changed[at] = static_cast<char>(kind == 0x00 || kind == 0xFF ? kind : changed[at] ^ kind);
        // Writing 0x00 over a byte that is already 0x00 changes nothing, so another bit is flipped
        // to make sure each copy differs from the good file.
        if (changed == good) changed[at] ^= 0x40;
        readBack(changed, ".qvd", "byte " + std::to_string(at));
        // Only changes in the body are resealed. The sum does not cover the header, and a change
        // in the last four bytes would simply be overwritten by the new checksum.
        if (at >= kHeader && at + 4 < good.size()) {
            resealChecksum(changed);
            readBack(changed, ".qvd", "resealed byte " + std::to_string(at));
        }
    }
    EXPECT_GT(failed_, 0);
}

// A block that holds a reference to itself would be drawn without end: such files are refused.
TEST_F(DamagedDrawing, ABlockInsideItselfIsRefused) {
    AcDbObjectId block;
    {
        AcDbBlockTable* blocks = nullptr;
        ASSERT_EQ(db_->getBlockTable(blocks, AcDb::kForWrite), Acad::eOk);
        auto* record = new AcDbBlockTableRecord();
        record->setName("LOOP");
        // Adding the record fills in its id, which the references below use after the record has
        // been closed.
        blocks->add(block, record);
        auto* circle = new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1);
        record->appendAcDbEntity(circle);
        circle->close();
        record->close();
        blocks->close();
    }
    add(new AcDbBlockReference(AcGePoint3d(0, 0, 0), block));
    ASSERT_EQ(db_->saveAs(path("fine.qvd").c_str()), Acad::eOk);
    // First proves that a plain reference to the block is accepted, so the later refusal can only
    // come from the loop.
    readBack(readAll(path("fine.qvd")), ".qvd", "fine");
    EXPECT_EQ(read_, 1);
    {
        AcDbBlockTableRecord* record = nullptr;
        ASSERT_EQ(acdbOpenObject(record, block, AcDb::kForWrite), Acad::eOk);
        // The block now contains a reference to itself. Saving still succeeds; it is the reader
        // that has to notice.
        auto* inner = new AcDbBlockReference(AcGePoint3d(1, 1, 0), block);
        record->appendAcDbEntity(inner);
        inner->close();
        record->close();
    }
    ASSERT_EQ(db_->saveAs(path("loop.qvd").c_str()), Acad::eOk);
    AcDbDatabase side(false, true);
    EXPECT_EQ(side.readDwgFile(path("loop.qvd").c_str()), Acad::eDwgNotRecoverable);
    EXPECT_EQ(side.objectCount(), 0u);
    EXPECT_NE(side.lastFileError().find("reference to itself"), std::string::npos) << side.lastFileError();

    // Here the loop is indirect: A inserts B and B inserts A, so comparing a block only with its
    // own inserts would miss it. The temporary stream is closed at the end of the statement,
    // before the file is read.
    std::ofstream(path("loop.dxf")) << "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nA\n0\nINSERT\n2\nB\n0\nENDBLK\n"
                                       "0\nBLOCK\n2\nB\n0\nINSERT\n2\nA\n0\nENDBLK\n0\nENDSEC\n"
                                       "0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nA\n0\nENDSEC\n0\nEOF\n";
    AcDbDatabase dxf(false, true);
    EXPECT_EQ(dxf.readDwgFile(path("loop.dxf").c_str()), Acad::eDxfReadAborted);
    EXPECT_EQ(dxf.objectCount(), 0u);
    EXPECT_NE(dxf.lastFileError().find("reference to itself"), std::string::npos) << dxf.lastFileError();
}

TEST_F(DamagedDrawing, AFolderIsNoDrawing) {
    for (const char* name : {"folder.qvd", "folder.dxf"}) {
        // On Linux a folder can be opened for reading and fails only when it is read, so a
        // successful open alone does not show that there is a file.
        std::filesystem::create_directories(path(name));
        AcDbDatabase side(false, true);
        EXPECT_NE(side.readDwgFile(path(name).c_str()), Acad::eOk) << name;
        EXPECT_EQ(side.objectCount(), 0u) << name;
        EXPECT_FALSE(side.lastFileError().empty()) << name;
    }
}

// Splits a DXF file into its lines, and joins them again.
std::vector<std::string> lines(const std::string& s) {
    std::vector<std::string> out;
    std::size_t from = 0;
    while (from < s.size()) {
        std::size_t nl = s.find('\n', from);
        // A last line without a newline is still kept, and from then passes the end and stops the
        // loop. A newline at the very end adds no empty line, so "a\nb\n" gives two lines.
        if (nl == std::string::npos) nl = s.size();
        out.push_back(s.substr(from, nl - from));
        from = nl + 1;
    }
    return out;
}

std::string join(const std::vector<std::string>& v) {
    std::string out;
    // Each line gets a newline, the last one too, so a file that ended with one comes back
    // unchanged from lines and join.
    for (const auto& l : v) out += l + "\n";
    return out;
}

TEST_F(DamagedDrawing, DamagedDxfFilesFailOrReadWholly) {
    // Called for the good.dxf it leaves in the folder; the returned bytes are not needed here.
    makeDrawing();
    const std::vector<std::string> good = lines(readAll(path("good.dxf")));
    ASSERT_GT(good.size(), 40u);
    const std::size_t step = std::max<std::size_t>(1, good.size() / 120);
    for (std::size_t n = 0; n < good.size(); n += step) {
        readBack(join({good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)}), ".dxf",
                 "cut at line " + std::to_string(n));
        const std::string whole = join(good);
        std::size_t at = 0;
        // Adds up the bytes before line n, one extra per line for its newline, so that the cut
        // below falls in the middle of that line: "LINE" would end as "LI".
        for (std::size_t i = 0; i < n; ++i) at += good[i].size() + 1;
        readBack(whole.substr(0, at + good[n].size() / 2), ".dxf", "cut in line " + std::to_string(n));
    }
    // Odd values put in place of each kind of line: code lines (even) and value lines (odd).
    const char* values[] = {"", "abc", "1e999", "-1e999", "nan", "-2147483648", "99999999999999999999",
                            "4294967296", "-1", "\xff\xfe", "0"};
    const char* codes[] = {"", "abc", "999", "-5", "99999999999", "0", "2", "10", "70", "1071"};
    int k = 0;
    // A step of three alternates between the two kinds of line: 0 is a code, 3 a value, 6 a code,
    // 9 a value.
    for (std::size_t i = 0; i < good.size(); i += 3, ++k) {
        std::vector<std::string> v = good;
        v[i] = (i % 2 == 0) ? codes[k % std::size(codes)] : values[k % std::size(values)];
        readBack(join(v), ".dxf", "line " + std::to_string(i) + " = " + v[i]);
    }
    // Every number of the file given the same odd value.
    for (const char* value : values) {
        std::vector<std::string> v = good;
        for (std::size_t i = 0; i + 1 < v.size(); i += 2) {
            const int code = std::atoi(v[i].c_str());
            // Values under codes below 10 stay, among them the 0 and 2 that carry the file's
            // structure, so the reader still finds sections and entities and meets the odd value
            // inside them. atoi skips the blanks that may pad a code.
            if (code >= 10) v[i + 1] = value;
        }
        readBack(join(v), ".dxf", std::string("every number = ") + value);
    }
    // Whole structures left open or missing.
    for (const char* drop : {"ENDSEC", "ENDBLK", "SEQEND", "BLOCK", "SECTION", "EOF"}) {
        std::vector<std::string> v;
        for (std::size_t i = 0; i < good.size(); ++i) {
            // The whole value is compared, so dropping BLOCK leaves BLOCKS in place. The code may
            // be written padded or bare, hence the second test below.
            if (i + 1 < good.size() && good[i] == "  0" && good[i + 1] == drop) {
                // Steps over the value line, and the loop's own increment then takes it past the
                // pair, so codes and values stay in step.
                ++i;
                continue;
            }
            if (i + 1 < good.size() && good[i] == "0" && good[i + 1] == drop) {
                ++i;
                continue;
            }
            v.push_back(good[i]);
        }
        readBack(join(v), ".dxf", std::string("without ") + drop);
    }
    EXPECT_GT(read_, 0);
    EXPECT_GT(failed_, 0);
}

// A number that is not finite never reaches a drawing file: a save or export that meets one
// fails naming the entity's handle and leaves the file that was there; a .qvd holding one (the
// file made by hand) is refused as the DXF reader refuses one.
TEST_F(DamagedDrawing, NonFiniteNumbersAreNeitherWrittenNorRead) {
    makeDrawing();
    // These bytes are the standard for the whole loop: after each refused save, the files must
    // still match them exactly.
    const std::string qvd = readAll(path("good.qvd"));
    const std::string dxf = readAll(path("good.dxf"));
    struct Case {
        const char* name;
        AcDbEntity* entity;
    };
    for (const Case& c :
         {Case{"LineEnd", new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(HUGE_VAL, 1, 0))},
          Case{"LineStartNaN", new AcDbLine(AcGePoint3d(NAN, 0, 0), AcGePoint3d(1, 1, 0))},
          Case{"CircleCentre", new AcDbCircle(AcGePoint3d(0, -HUGE_VAL, 0), AcGeVector3d::kZAxis, 1)}}) {
        const AcDbObjectId id = add(c.entity);
        char handle[32];
        // The messages give the handle in upper case hex without leading zeros, so handle 26 is
        // looked for as 1A.
        std::snprintf(handle, sizeof handle, "%llX", static_cast<unsigned long long>(id.handle()));
        EXPECT_NE(db_->saveAs(path("good.qvd").c_str()), Acad::eOk) << c.name;
        EXPECT_NE(db_->lastFileError().find(std::string("object ") + handle + " holds a number that is not finite"),
                  std::string::npos)
            << c.name << ": " << db_->lastFileError();
        EXPECT_NE(db_->dxfOut(path("good.dxf").c_str()), Acad::eOk) << c.name;
        EXPECT_NE(db_->lastFileError().find(std::string("entity ") + handle + " holds a number that is not finite"),
                  std::string::npos)
            << c.name << ": " << db_->lastFileError();
        EXPECT_EQ(readAll(path("good.qvd")), qvd) << c.name;
        EXPECT_EQ(readAll(path("good.dxf")), dxf) << c.name;
        AcDbEntity* e = nullptr;
        ASSERT_EQ(acdbOpenObject(e, id, AcDb::kForWrite), Acad::eOk);
        // Once erased, the entity no longer blocks a save, so the next case is reported under its
        // own handle and the save after the loop succeeds.
        e->erase();
        e->close();
    }
    add(new AcDbLine(AcGePoint3d(4321.25, 0, 0), AcGePoint3d(1, 1, 0)));
    ASSERT_EQ(db_->saveAs(path("good.qvd").c_str()), Acad::eOk) << db_->lastFileError();

    // The x of that line's start given a number that is not finite, the checksum made to match.
    const std::string saved = readAll(path("good.qvd"));
    // 4321.25 has an exact binary form, so its eight bytes can be searched for in the saved file,
    // and it is unusual enough to lead to this line's start.
    const double marker = 4321.25;
    const std::string pattern(reinterpret_cast<const char*>(&marker), sizeof marker);
    for (double bad : {static_cast<double>(NAN), HUGE_VAL, -HUGE_VAL}) {
        std::string file = saved;
        const std::size_t at = file.find(pattern, kHeader);
        ASSERT_NE(at, std::string::npos);
        // Eight bytes replace eight, so the length in the header stays right and only the checksum
        // has to be made anew. Without that, the file would be refused before the number was
        // looked at.
        std::memcpy(file.data() + at, &bad, sizeof bad);
        resealChecksum(file);
        const std::string name = path("crafted.qvd");
        std::ofstream(name, std::ios::binary | std::ios::trunc) << file;
        AcDbDatabase side(false, true);
        EXPECT_NE(side.readDwgFile(name.c_str()), Acad::eOk) << bad;
        EXPECT_NE(side.lastFileError().find("a number that is not finite in object "), std::string::npos)
            << bad << ": " << side.lastFileError();
        EXPECT_EQ(side.objectCount(), 0u) << bad;
    }
}

}  // namespace
