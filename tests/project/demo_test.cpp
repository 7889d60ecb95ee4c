// The demo folder: its project database, made from its data scripts, is found, connected and
// resolves the demo's keys, its first script runs in qvhost, and the whole demo's drawing saved
// as DXF opens again as the drawing it saved. All run on a copy, so the repository's files stay
// as they are.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "entities/elecRoom.h"
#include "entities/ltgGroup.h"
#include "entities/raceway.h"
#include "oneline/oneLineBlock.h"
#include "oneline/oneLineConnection.h"
#include "oneline/oneLinePanel.h"
#include "platform/host/dbsymtb.h"
#include "platform/host/gi.h"
#include "project_fixture.h"
#include "tests/dwg/ezdxf.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own fresh copy of examples/demo with a database built from it, so one test's
// output files and drawing changes can't reach another.
class Demo : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        // The base SetUp has to run first, since folder_ is the target of this copy. Without
        // overwrite_existing, fs::copy would throw on a file that is already there.
        fs::copy(fs::path(QV_SOURCE_DIR) / "examples" / "demo", folder_,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        // The single quotes keep a path with spaces as one shell word. QV_BIN_DIR is a string
        // literal, joined to its neighbours at compile time.
        std::string make = "QV_BIN_DIR='" QV_BIN_DIR "' bash '" + (folder_ / "make_project_database.sh").string() +
                           "' '" + folder_.string() + "'";
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs against a
        // half-made database.
        ASSERT_EQ(std::system(make.c_str()), 0) << make;
    }
};

TEST_F(Demo, ProjectDatabaseResolvesTheDemoKeys) {
    createApplication();
    AcApDocument* document = open("demo.qvd");
    ASSERT_TRUE(current()->Connect(true));
    EXPECT_EQ(getApplication()->GetProjectDatabase()->GetName(), path("qv_elecDemo.qv").c_str());
    acDocManager->lockDocument(document);
    AcDbObjectId styleId;
    // Starts at a value other than the expected one, so a lookup that left the height untouched
    // would fail the check below.
    double height = 0.2;
    EXPECT_TRUE(getApplication()->GetTextStyleId("ROOM LABELS", styleId, height));
    EXPECT_DOUBLE_EQ(height, 0.125);
    AcDbTextStyleTableRecord* style = nullptr;
    ASSERT_EQ(acdbOpenObject(style, styleId, AcDb::kForRead), Acad::eOk);
    EXPECT_STREQ(style->getName(), "ROMANS");
    style->close();
    AcDbObjectId layerId;
    EXPECT_TRUE(getApplication()->GetLayerId("ROOM OUTLINES", layerId, true, 1));
    acDocManager->unlockDocument(document);
    EXPECT_EQ(qv::cmdline::text(), "");
}

TEST_F(Demo, ScriptConnectsAndResolvesLayers) {
    fs::path output = folder_ / "output.txt";
    // The cd lets demo.lsp and the files it names resolve inside the copy. Stdout is redirected
    // before 2>&1, so both streams land in output.txt and errors show up in the text that is
    // checked.
    std::string command = "cd '" + folder_.string() + "' && QV_CONFIG_DIR='" + configDir_.string() +
                          "' '" QV_BIN_DIR "/qvhost' demo.lsp > '" + output.string() + "' 2>&1";
    int raw = std::system(command.c_str());
    std::ifstream in(output);
    std::ostringstream text;
    text << in.rdbuf();
    std::string out = text.str();
    // std::system returns a wait status, not an exit code. WEXITSTATUS means something only once
    // WIFEXITED has shown that the shell ended normally.
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << out;
    // Each text begins with a newline, so it matches only at the start of an output line.
    for (const char* line : {"\nLayer of ROOM OUTLINES: E-ROOM-OUTLINE",
                             "\nLayer of ROOM OUTLINES in layer system 1: T-ROOM-OUTLINE",
                             "\nLayer of DEMO NOTES (the DEFAULT key): E-ANNO",
                             "\nAfter a disconnect, ROOM LABELS: E-ROOM-LABEL"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    EXPECT_EQ(out.find("Cannot connect"), std::string::npos) << out;
    EXPECT_EQ(out.find("repair"), std::string::npos) << out;
}

// Runs the whole demo in qvhost, as scripts/demo.sh does.
std::string runDemo(const fs::path& folder, const fs::path& configDir) {
    // Names are gathered one to a line, in whatever order the directory yields them; the shell's
    // sort puts them in order later. The unquoted $(...) then splits them into arguments, so a
    // script name must not contain spaces.
    std::string parts;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // Takes only scripts whose name starts with a digit, which leaves out demo.lsp and
        // finish.lsp; the command places those first and last itself. The cast is needed because
        // isdigit is undefined for negative char values.
        if (name.size() > 4 && std::isdigit(static_cast<unsigned char>(name[0])) && name.ends_with(".lsp"))
            parts += name + "\n";
    }
    fs::path output = folder / "output.txt";
    // The sort is by text, not by number: a name starting with 10 comes before one starting with
    // 2, so numbers need leading zeros to run in counting order.
    std::string command = "cd '" + folder.string() + "' && QV_CONFIG_DIR='" + configDir.string() +
                          "' QV_SUPPORT_PATH='" + (folder / "blocks").string() + "' '" QV_BIN_DIR
                          "/qvhost' demo.lsp $(printf '%s' '" + parts + "' | sort) finish.lsp > '" +
                          output.string() + "' 2>&1";
    int raw = std::system(command.c_str());
    std::ifstream in(output);
    std::ostringstream text;
    text << in.rdbuf();
    // A non-zero exit or a death by signal puts FAILED before the output, so the caller can test
    // for it and still print everything the run said. The parentheses matter, as + binds tighter
    // than the conditional.
    return (WIFEXITED(raw) && WEXITSTATUS(raw) == 0 ? "" : "FAILED\n") + text.str();
}

const char* layerName(AcDbObjectId id) {
    AcDbLayerTableRecord* layer = nullptr;
    // A null or unopenable id gives an empty name instead of failing, so the entity is still
    // described and the difference shows in the comparison.
    if (id.isNull() || acdbOpenObject(layer, id, AcDb::kForRead) != Acad::eOk) return "";
    const char* name = layer->getName();
    layer->close();
    return name;
}

// What an entity draws, as text: kinds, points, texts and layers.
std::string drawing(AcDbEntity* e) {
    std::ostringstream out;
    // The default of six significant digits would print 1.0000001 as 1 and hide the difference;
    // twelve digits keep it.
    out.precision(12);
    for (const auto& p : qv::gi::record(e)) {
        out << static_cast<int>(p.kind) << " " << layerName(p.layerId) << " r" << p.radius << " h" << p.height
            << " '" << p.text << "'";
        for (const auto& q : p.points) out << " (" << q.x << "," << q.y << "," << q.z << ")";
        out << "\n";
    }
    return out.str();
}

// The module's entities of a drawing's model space, each described by what it draws, its
// fields and (by their places in the list) the entities it names.
std::vector<std::string> moduleEntities(AcDbDatabase& db) {
    AcDbBlockTableRecord* model = nullptr;
    EXPECT_EQ(acdbOpenObject(model, db.modelSpaceId(), AcDb::kForRead), Acad::eOk);
    // EXPECT_EQ records a failure but doesn't leave the function, so the null pointer has to be
    // caught here.
    if (model == nullptr) return {};
    const std::vector<AcDbObjectId> ids = model->qvEntities();
    model->close();
    // Erased entities are dropped before places are counted, so an erased one in either drawing
    // doesn't shift the numbers.
    std::vector<AcDbObjectId> live;
    for (const auto& id : ids)
        if (!id.isErased()) live.push_back(id);
    // Object ids belong to one database and can't be compared between two, so a reference is
    // written as its place among the live entities. The third one gives "2"; a null id or one
    // outside the list gives "none".
    auto place = [&](AcDbObjectId id) {
        auto it = std::find(live.begin(), live.end(), id);
        return it == live.end() ? std::string("none") : std::to_string(it - live.begin());
    };
    std::vector<std::string> out;
    for (std::size_t i = 0; i < live.size(); ++i) {
        AcDbEntity* e = nullptr;
        if (acdbOpenObject(e, live[i], AcDb::kForRead) != Acad::eOk) continue;
        std::ostringstream d;
        // Only classes with an application name are described, but the place numbers count the
        // other entities too.
        if (*e->isA()->appName() != '\0') {
            d << i << " " << e->isA()->name() << " on " << layerName(e->layerId()) << "\n" << drawing(e);
            if (auto* room = elecRoom::cast(e)) {
                d << "room " << room->getIndex() << " outline " << room->outline().length() << "\n";
            } else if (auto* group = ltgGroup::cast(e)) {
                d << "group " << group->getIndex() << " closed " << group->isClosed() << "\n";
            } else if (auto* feeder = oneLineConnection::cast(e)) {
                d << "feeder from " << place(feeder->getSource()) << " to " << place(feeder->getDestination()) << "\n";
            } else if (auto* device = oneLineDevice::cast(e)) {
                d << "device " << device->getIndex() << " inputs " << place(device->getInput1()) << " "
                  << place(device->getInput2()) << " outputs";
                for (int k = 0; k < device->getOutputs().length(); ++k) d << " " << place(device->getOutputs()[k]);
                d << "\n";
            }
            out.push_back(d.str());
        }
        // Stands outside the filter, so entities that aren't described are closed as well.
        e->close();
    }
    return out;
}

TEST_F(Demo, DrawingSavedAsDxfOpensAsTheDrawingItSaved) {
    const std::string out = runDemo(folder_, configDir_);
    ASSERT_EQ(out.find("FAILED"), std::string::npos) << out;
    // The closing marker is checked besides the exit status, to show that the run got to its end.
    ASSERT_NE(out.find("--- demo done ---"), std::string::npos) << out;
    // This test doesn't call createApplication, so it registers the classes itself. That must come
    // before the reads, because a file's objects can be built as their own class only if that
    // class is known.
    elecRoom::rxInit();
    ltgGroup::rxInit();
    ElecCableTray::rxInit();
    ElecConduit::rxInit();
    oneLineDevice::rxInit();
    oneLineBlock::rxInit();
    oneLinePanel::rxInit();
    oneLineConnection::rxInit();
    // The first argument leaves the databases without default contents, as readDwgFile requires;
    // the second keeps them apart from any document.
    AcDbDatabase saved(false, true), dxf(false, true);
    ASSERT_EQ(saved.readDwgFile(path("demo.qvd").c_str()), Acad::eOk) << saved.lastFileError();
    ASSERT_EQ(dxf.readDwgFile(path("demo-saved.dxf").c_str()), Acad::eOk) << dxf.lastFileError();
    const std::vector<std::string> expected = moduleEntities(saved), got = moduleEntities(dxf);
    // Every kind of the module's entities is in the demo.
    std::string all;
    for (const auto& e : expected) all += e;
    // The spaces and " on " tie the match to a whole class name in the heading line. This also
    // keeps two empty lists from passing as equal.
    for (const char* kind : {"elecRoom", "ltgGroup", "ElecCableTray", "ElecConduit", "oneLineBlock", "oneLinePanel",
                             "oneLineConnection"})
        EXPECT_NE(all.find(std::string(" ") + kind + " on "), std::string::npos) << kind;
    // Fatal on purpose: the loop below indexes got by the length of expected.
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(got[i], expected[i]);

    // Comes after the module's own comparison, so a machine without ezdxf still runs that part.
    if (!qv::ezdxf::available()) GTEST_SKIP() << "python3-ezdxf is not installed (scripts/setup.sh)";
    // A second, independent reader opens the DXF and counts the rooms by their DXF type name. With
    // 2>&1 a Python error ends up in check and so in the failure message.
    const std::string check = qv::ezdxf::run(qv::ezdxf::python() + " -c \"import ezdxf; doc = ezdxf.readfile('" +
                                             path("demo-saved.dxf") + "'); print(len([e for e in doc.modelspace() "
                                             "if e.dxftype() == 'QV_ELECROOM']))\" 2>&1");
    // Counts descriptions, not matches: each holds one heading. Python's print ends with a
    // newline, so two rooms are expected as "2\n".
    const auto rooms = std::count_if(expected.begin(), expected.end(),
                                     [](const std::string& e) { return e.find(" elecRoom on ") != std::string::npos; });
    EXPECT_EQ(check, std::to_string(rooms) + "\n");
}

}  // namespace
