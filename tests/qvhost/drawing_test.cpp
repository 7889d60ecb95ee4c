// The host functions that save and export the drawing, run by qvhost on scripts.
#include "fixture.h"
#include "platform/host/dbdatabase.h"
#include "tests/dwg/ezdxf.h"
#include "tests/dwg/sample_drawing.h"

namespace {

class HostDrawing : public Qvhost {
protected:
    // A drawing file of count plan entities.
    void writeDrawing(const fs::path& path, int count) {
        AcDbDatabase drawing(true, true);
        qv::sample::appendPlanEntities(drawing, count);
        ASSERT_EQ(drawing.saveAs(path.c_str()), Acad::eOk);
    }
    std::string bytes(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Files in the folder whose name holds text (left-over temporary files).
    int filesNamed(const fs::path& folder, const std::string& text) {
        int n = 0;
        for (const auto& entry : fs::directory_iterator(folder))
            n += entry.path().filename().string().find(text) != std::string::npos;
        return n;
    }
};

// Save as into another folder: the file is written, the old one stays as it was, the document
// takes the new name (a plain save then writes there) and the module follows the drawing into the
// new folder, whose project database it now finds. Reopened, the drawing exports what it held.
TEST_F(HostDrawing, SaveAsMovesTheDrawingAndItReopensWithItsEntities) {
    if (!qv::ezdxf::available()) GTEST_SKIP() << "python3-ezdxf is not installed (scripts/setup.sh)";
    fs::create_directories(dir / "one");
    fs::create_directories(dir / "two");
    ASSERT_EQ(run("create-project two").status, 0);
    writeDrawing(dir / "one" / "plan.qvd", 8);
    const std::string original = bytes(dir / "one" / "plan.qvd");

    write("job.lsp",
          "(defun project-found ()\n"
          "  (qv:cmdline-clear) (qv_elec-getRoomRCR 1)\n"
          "  (if (vl-string-search \"Error finding\" (qv:cmdline)) \"no\" \"yes\"))\n"
          "(princ (strcat \"\\nproject before: \" (project-found)))\n"
          "(princ (strcat \"\\nsaved as \" (qv:save-as \"two/moved\")))\n"
          "(princ (strcat \"\\nproject after: \" (project-found)))\n"
          "(princ (strcat \"\\nsaved \" (qv:save)))\n");
    Outcome moved = run("--drawing one/plan.qvd job.lsp");
    EXPECT_EQ(moved.status, 0) << moved.out;
    const std::string target = (dir / "two" / "moved.qvd").string();
    EXPECT_NE(moved.out.find("project before: no"), std::string::npos) << moved.out;
    EXPECT_NE(moved.out.find("saved as " + target), std::string::npos) << moved.out;
    EXPECT_NE(moved.out.find("project after: yes"), std::string::npos) << moved.out;
    EXPECT_NE(moved.out.find("saved " + target), std::string::npos) << moved.out;
    EXPECT_EQ(bytes(dir / "one" / "plan.qvd"), original);

    write("export.lsp", "(princ (qv:export-dxf \"two/moved\"))");
    Outcome exported = run("--drawing two/moved.qvd export.lsp");
    EXPECT_EQ(exported.status, 0) << exported.out;
    ASSERT_TRUE(fs::exists(dir / "two" / "moved.dxf")) << exported.out;
    EXPECT_EQ(bytes(dir / "two" / "moved.qvd"), original) << "opening and exporting changes nothing";

    write("check.py",
          "import ezdxf, collections\n"
          "doc = ezdxf.readfile('two/moved.dxf')\n"
          "c = collections.Counter(e.dxftype() for e in doc.modelspace())\n"
          "print(' '.join(f'{k}={v}' for k, v in sorted(c.items())))\n"
          "i = [e for e in doc.modelspace() if e.dxftype() == 'INSERT'][1]\n"
          "print('insert', i.dxf.name, i.dxf.layer, [(a.dxf.tag, a.dxf.text) for a in i.attribs])\n");
    std::string out = qv::ezdxf::run("cd '" + dir.string() + "' && " + qv::ezdxf::python() + " check.py 2>&1");
    EXPECT_NE(out.find("INSERT=2 LINE=2 LWPOLYLINE=2 TEXT=2"), std::string::npos) << out;
    EXPECT_NE(out.find("insert DEVICE E-POWER [('CKT', '8'), ('PANEL', 'LP-0')]"), std::string::npos) << out;
}

// CLAYER is the drawing's current layer: new entities without a layer of their own go on it, a
// layer the drawing does not have is refused with the host's message and changes nothing, and the
// drawing keeps it when it is saved and opened again.
TEST_F(HostDrawing, CurrentLayerTakesNewEntitiesAndIsSavedWithTheDrawing) {
    writeDrawing(dir / "plan.qvd", 2);
    write("layer-of-new.lsp",
          "(defun made-on () (cdr (assoc 8 (entget (entlast)))))\n"
          "(princ (strcat \"\\nat first \" (qv:getvar \"CLAYER\")))\n"
          "(qv:setvar \"clayer\" \"E-POWER\")\n"
          "(princ (strcat \"\\nnow \" (qv:getvar \"CLAYER\")))\n"
          "(entmake '((0 . \"LINE\") (10 0.0 0.0 0.0) (11 5.0 5.0 0.0)))\n"
          "(princ (strcat \"\\nline on \" (made-on)))\n"
          "(entmake '((0 . \"CIRCLE\") (8 . \"0\") (10 0.0 0.0 0.0) (40 . 1.0)))\n"
          "(princ (strcat \"\\nown layer \" (made-on)))\n"
          "(qv:save)\n");
    write("unknown.lsp", "(qv:setvar \"CLAYER\" \"NO-SUCH-LAYER\")\n");
    write("after.lsp", "(princ (strcat \"\\nkept \" (qv:getvar \"CLAYER\")))\n");
    Outcome first = run("--drawing plan.qvd layer-of-new.lsp unknown.lsp after.lsp");
    EXPECT_EQ(first.status, 1) << first.out;
    for (const char* line : {"at first 0", "now E-POWER", "line on E-POWER", "own layer 0",
                             "AutoCAD variable setting rejected: \"CLAYER\" \"NO-SUCH-LAYER\"",
                             "kept E-POWER"})
        EXPECT_NE(first.out.find(line), std::string::npos) << line << "\n" << first.out;

    write("reopened.lsp",
          "(princ (strcat \"\\nreopened \" (qv:getvar \"CLAYER\")))\n"
          "(entmake '((0 . \"LINE\") (10 1.0 1.0 0.0) (11 2.0 1.0 0.0)))\n"
          "(princ (strcat \"\\nline then on \" (cdr (assoc 8 (entget (entlast))))))\n");
    Outcome reopened = run("--drawing plan.qvd reopened.lsp");
    EXPECT_EQ(reopened.status, 0) << reopened.out;
    EXPECT_NE(reopened.out.find("reopened E-POWER"), std::string::npos) << reopened.out;
    EXPECT_NE(reopened.out.find("line then on E-POWER"), std::string::npos) << reopened.out;
}

TEST_F(HostDrawing, BadNamesAndUnwritablePlacesAreScriptErrors) {
    fs::create_directories(dir / "taken.qvd");
    const struct {
        const char* form;
        std::string message;
    } cases[] = {
        {"(qv:save 1)", "too many arguments"},
        {"(qv:save-as)", "too few arguments"},
        {"(qv:save-as 3)", "bad argument type: stringp: 3"},
        {"(qv:save-as \"\")", "bad argument value: empty file name"},
        {"(qv:save-as \"plan.dwg\")", "bad argument value: drawing file names end in .qvd or .dxf: \"plan.dwg\""},
        {"(qv:export-dxf \"plan.qvd\")", "bad argument value: DXF file names end in .dxf: \"plan.qvd\""},
        {"(qv:save-as \"missing/plan\")",
         "cannot save the drawing as " + (dir / "missing" / "plan.qvd").string() + ": the folder " +
             (dir / "missing").string() + " does not exist"},
        {"(qv:export-dxf \"missing/plan\")",
         "cannot export the drawing as " + (dir / "missing" / "plan.dxf").string() + ": the folder " +
             (dir / "missing").string() + " does not exist"},
        {"(qv:save-as \"taken\")",
         "cannot save the drawing as " + (dir / "taken.qvd").string() + ": " + (dir / "taken.qvd").string() +
             " is a folder"},
    };
    std::string scripts;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        std::string name = "case" + std::to_string(i) + ".lsp";
        write(name, std::string(cases[i].form) + "\n(princ \"not reached\")\n");
        scripts += " " + name;
    }
    Outcome r = run("--drawing plan.qvd" + scripts);
    EXPECT_NE(r.status, 0);
    for (const auto& c : cases) {
        EXPECT_NE(r.out.find("; error: " + c.message + " in " + c.form), std::string::npos)
            << c.form << "\n" << r.out;
    }
    EXPECT_EQ(r.out.find("not reached"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(dir / "plan.qvd"));
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

// A drawing opened from DXF is not written over its DXF file: a plain save is refused, and
// save as gives it a drawing file of its own.
TEST_F(HostDrawing, ADrawingReadFromDxfIsSavedOnlyAsADrawingFile) {
    {
        AcDbDatabase drawing(true, true);
        qv::sample::appendPlanEntities(drawing, 4);
        ASSERT_EQ(drawing.dxfOut((dir / "plan.dxf").c_str()), Acad::eOk);
    }
    const std::string original = bytes(dir / "plan.dxf");
    write("save.lsp", "(qv:save)");
    write("save-as.lsp", "(princ (strcat \"\\nsaved as \" (qv:save-as \"plan\")))");
    Outcome r = run("--drawing plan.dxf save.lsp save-as.lsp");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find("; error: cannot save the drawing as " + (dir / "plan.dxf").string() +
                         ": it was read from another format; save it with qv:save-as under a .qvd name"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("saved as " + (dir / "plan.qvd").string()), std::string::npos) << r.out;
    EXPECT_EQ(bytes(dir / "plan.dxf"), original);
    AcDbDatabase saved(false, true);
    ASSERT_EQ(saved.readDwgFile((dir / "plan.qvd").c_str()), Acad::eOk) << saved.lastFileError();
    AcDbBlockTableRecord* model = nullptr;
    ASSERT_EQ(acdbOpenObject(model, saved.modelSpaceId(), AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(model->qvEntities().size(), 4u);
    model->close();
}

// A save that cannot be completed (here the file size limit stops the write, as a full disk
// would) is an error and leaves the drawing file that was there, with no temporary file beside it.
TEST_F(HostDrawing, AFailedSaveKeepsTheOldFile) {
    writeDrawing(dir / "plan.qvd", 40);
    const std::string original = bytes(dir / "plan.qvd");
    ASSERT_GT(original.size(), 4096u);
    write("save.lsp", "(princ \"\\nsaving\") (qv:save) (princ \"not reached\")");
    Outcome r = run("--drawing plan.qvd save.lsp", "trap '' XFSZ; ulimit -f 4; ");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find("; error: cannot save the drawing as " + (dir / "plan.qvd").string() + ": cannot write "),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("not reached"), std::string::npos) << r.out;
    EXPECT_EQ(bytes(dir / "plan.qvd"), original);
    EXPECT_EQ(filesNamed(dir, ".tmp"), 0);
}

}  // namespace
