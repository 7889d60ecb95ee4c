// A small plan for scripts of the host's entity functions: a line, a closed square polyline, a
// text and a block reference with two attributes (layer E-POWER, created in that order), then a
// red circle on layer 0 and a line on the locked layer FIXED; and the scripts' helpers.
#pragma once

#include "fixture.h"
#include "platform/host/dbdatabase.h"
#include "tests/dwg/sample_drawing.h"

class PlanScripts : public Qvhost {
  protected:
    void SetUp() override {
        Qvhost::SetUp();
        AcDbDatabase drawing(true, true);
        qv::sample::appendPlanEntities(drawing, 4);
        AcDbLayerTable* layers = nullptr;
        drawing.getLayerTable(layers, AcDb::kForWrite);
        auto* fixed = new AcDbLayerTableRecord();
        fixed->setName("FIXED");
        AcDbObjectId fixedId;
        layers->add(fixedId, fixed);
        fixed->setIsLocked(true);
        fixed->close();
        layers->close();
        AcDbBlockTableRecord* model = nullptr;
        acdbOpenObject(model, drawing.modelSpaceId(), AcDb::kForWrite);
        auto* circle = new AcDbCircle(AcGePoint3d(50, 50, 0), AcGeVector3d::kZAxis, 2);
        circle->setColorIndex(1);
        model->appendAcDbEntity(circle);
        circle->close();
        auto* held = new AcDbLine(AcGePoint3d(0, 50, 0), AcGePoint3d(5, 50, 0));
        held->setLayer(fixedId);
        model->appendAcDbEntity(held);
        held->close();
        model->close();
        ASSERT_EQ(drawing.saveAs((dir / "plan.qvd").c_str()), Acad::eOk);
        // Helpers of the scripts: the first entity of a type, and a set's types in set order.
        write(
            "helpers.lsp",
            "(defun first-of (type / e found)\n"
            "  (setq e (entnext))\n"
            "  (while (and e (not found))\n"
            "    (if (= type (cdr (assoc 0 (entget e)))) (setq found e) (setq e (entnext e))))\n"
            "  found)\n"
            "(defun types (ss / i out)\n"
            "  (setq i 0 out \"\")\n"
            "  (if ss (repeat (sslength ss)\n"
            "    (setq out (strcat out \" \" (cdr (assoc 0 (entget (ssname ss i))))) i (1+ i))))\n"
            "  (if ss out \"nil\"))\n"
            "(defun show (label value) (princ (strcat \"\\n\" label \"=\" (vl-princ-to-string "
            "value))))\n");
    }

    Outcome script(const std::string& text, const std::string& options = "") {
        write("job.lsp", text);
        return run("--drawing plan.qvd " + options + "helpers.lsp job.lsp");
    }
    static bool has(const Outcome& r, const std::string& text) {
        return r.out.find(text) != std::string::npos;
    }
    // Every text is in the output.
    static void expectAll(const Outcome& r, std::initializer_list<const char*> texts) {
        for (const char* text : texts) EXPECT_TRUE(has(r, text)) << text << "\n" << r.out;
    }
};
