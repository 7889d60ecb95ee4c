// The photometric LISP functions, called from LISP through the command wrapper on a drawing with
// a project database.
#include <cmath>

#include "host/entity_tags.h"
#include "platform/host/dbents.h"
#include "platform/host/dbsymtb.h"
#include "tests/project/project_fixture.h"

namespace {

class PhotometricLisp : public ProjectTest {
  protected:
    void SetUp() override {
        ProjectTest::SetUp();
        file_ = createDatabase("qv_elec.qv");
        exec(
            file_,
            {
                "INSERT INTO tblLayer (ixLayer, sName, bRGBColor, iColor, sLinetype, bPlot) VALUES "
                "(10, 'E-PHOTO-CONT', 0, 1, 'CONTINUOUS', -1), (11, 'E-PHOTO-TEXT', 0, 3, "
                "'CONTINUOUS', -1), "
                "(12, 'E-EGRESS-CONT', 0, 5, 'CONTINUOUS', -1), (13, 'E-EGRESS-TEXT', 0, 6, "
                "'CONTINUOUS', -1)",
                "INSERT INTO tblLayerKey (ixLayerSystem, ixLayer, sKey) VALUES (NULL, 10, "
                "'PHOTOMETRIC CONTOUR'), "
                "(NULL, 11, 'PHOTOMETRIC TEXT'), (NULL, 12, 'EGRESS CONTOUR'), (NULL, 13, 'EGRESS "
                "TEXT')",
                "INSERT INTO tblTextStyle (sKey, sStyleName, dHeight) VALUES ('PHOTOMETRIC', "
                "'ROMANS', 0.125), "
                "('EGRESS', 'ROMANS', 0.1)",
            });
    }
    void start() {
        createApplication();
        document_ = open("plan.qvd");
        registerMainLispTable();
        lisp_ = std::make_unique<qv::lisp::Interpreter>();
    }
    void TearDown() override {
        lisp_.reset();
        ProjectTest::TearDown();
    }

    std::string eval(const std::string& form) { return qv::lisp::prin1Text(lisp_->evaluate(form)); }
    double real(const std::string& form) {
        std::string text = eval("(rtos " + form + " 2 8)");
        return std::stod(text.substr(1, text.size() - 2));
    }

    // An old-style polyline in model space with tags (key, value) under "QUORVANE".
    void addPolyline(std::vector<AcGePoint3d> points, bool closed, resbuf* tags) {
        acDocManager->lockDocument(document_);
        AcDbDatabase* db = document_->database();
        AcDbRegAppTable* apps = nullptr;
        ASSERT_EQ(db->getRegAppTable(apps, AcDb::kForWrite), Acad::eOk);
        if (!apps->has("QUORVANE")) {
            auto* app = new AcDbRegAppTableRecord();
            app->setName("QUORVANE");
            AcDbObjectId id;
            EXPECT_EQ(apps->add(id, app), Acad::eOk);
            app->close();
        }
        apps->close();
        AcGePoint3dArray vertices;
        for (const AcGePoint3d& p : points) vertices.append(p);
        auto* polyline = new AcDb2dPolyline(AcDb::k2dSimplePoly, vertices, 0.0, closed);
        AcDbBlockTableRecord* space = nullptr;
        ASSERT_EQ(acdbOpenObject(space, db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
        EXPECT_EQ(space->appendAcDbEntity(polyline), Acad::eOk);
        space->close();
        resbuf* xdata = acutBuildList(AcDb::kDxfRegAppName, "QUORVANE", 0);
        xdata->rbnext = tags;
        EXPECT_EQ(polyline->setXData(xdata), Acad::eOk);
        acutRelRb(xdata);
        polyline->close();
        acDocManager->unlockDocument(document_);
    }
    void addWall(double x, double z1, double z2) {
        addPolyline({{x, -100, 0}, {x, 100, 0}}, false,
                    acutBuildList(AcDb::kDxfXdAsciiString, "LOO LINE", AcDb::kDxfXdAsciiString,
                                  "YES", AcDb::kDxfXdAsciiString, "Z1", AcDb::kDxfXdReal, z1,
                                  AcDb::kDxfXdAsciiString, "Z2", AcDb::kDxfXdInteger32,
                                  static_cast<long>(z2), 0));
    }

    std::vector<AcDbObjectId> modelSpace() {
        std::vector<AcDbObjectId> ids;
        AcDbBlockTableRecord* space = nullptr;
        EXPECT_EQ(acdbOpenObject(space, document_->database()->modelSpaceId(), AcDb::kForRead),
                  Acad::eOk);
        AcDbBlockTableRecordIterator* it = nullptr;
        space->newIterator(it);
        for (; !it->done(); it->step()) {
            AcDbObjectId id;
            it->getEntityId(id);
            ids.push_back(id);
        }
        delete it;
        space->close();
        return ids;
    }
    std::string tag(AcDbObject* object, const char* key) {
        resbuf* value = getXDataValue(object, key);
        std::string text = value && value->restype == RTSTR ? value->resval.rstring : "";
        acutRelRb(value);
        return text;
    }

    std::string file_;
    AcApDocument* document_ = nullptr;
    std::unique_ptr<qv::lisp::Interpreter> lisp_;
};

// An isotropic 1000 cd fixture 10 ft above the floor; three vertical angles come as one point
// item, one horizontal angle as a list, and the extra candela value is skipped.
const char* const kCalc =
    "(qv_elec-doPointbyPointCalcs T \"Calculating\" '(0 0 120) 0.0 0.0 0.0 1.0 1.0 0.0 0.0 0.0 0.0 "
    "\"x\" %s nil "
    "'((0 0 0) \"not a point\" (120 0 0) (200 0 0)) 1 1.0 3 1 '(0.0 90.0 180.0) '(0.0) '(1000.0 "
    "1000.0 1000.0 99.0))";

std::string calc(const char* tolerate) {
    char form[1024];
    std::snprintf(form, sizeof form, kCalc, tolerate);
    return form;
}

TEST_F(PhotometricLisp, PointByPointGivesEachPointItsValue) {
    start();
    ASSERT_EQ(eval("(setq r " + calc("nil") + ")").substr(0, 1), "(");
    EXPECT_EQ(eval("(length r)"), "3");
    EXPECT_EQ(eval("(car (car r))"), "(0.0 0.0 0.0)");
    EXPECT_NEAR(real("(cdr (car r))"), 10.0, 1e-7);
    EXPECT_NEAR(real("(cdr (cadr r))"), 1000 * std::pow(std::cos(std::atan(1.0)), 3) / 100, 1e-7);
    // One progress line per point.
    const std::string out = qv::cmdline::text();
    std::size_t count = 0;
    for (std::size_t at = out.find("\rCalculating "); at != std::string::npos;
         at = out.find("\rCalculating ", at + 1))
        ++count;
    EXPECT_EQ(count, 3u);
    EXPECT_FALSE(document_->isLocked());
}

TEST_F(PhotometricLisp, PointByPointArguments) {
    start();
    // Angle lists of two as one point item or as two loose reals.
    const char* twoAngles =
        "(cdr (car (qv_elec-doPointbyPointCalcs T \"p\" '(0 0 120) 0.0 0.0 0.0 1.0 1.0 0.0 0.0 0.0 "
        "0.0 \"x\" nil "
        "nil '((0 0 0)) 1 1.0 2 2 %s '(0.0 90.0) '(500.0 500.0 500.0 500.0))))";
    char form[512];
    std::snprintf(form, sizeof form, twoAngles, "'(0.0 180.0)");
    EXPECT_NEAR(real(form), 5.0, 1e-7);
    std::snprintf(form, sizeof form, twoAngles, "0.0 180.0");
    EXPECT_NEAR(real(form), 5.0, 1e-7);
    // A point list that is not a list: nil.
    EXPECT_EQ(eval("(qv_elec-doPointbyPointCalcs T \"p\" '(0 0 120) 0.0 0.0 0.0 1.0 1.0 0.0 0.0 "
                   "0.0 0.0 \"x\" nil "
                   "nil 5 1 1.0 1 1 '(0.0) '(0.0) '(1.0))"),
              "nil");
    // Counts below 1, and lists shorter than their counts, are refused.
    for (const char* counts : {"0 1 '() '(0.0) '()", "1 -3 '(0.0) '() '(1.0)",
                               "2 2 '(0.0 90.0) '(0.0 90.0) '(1.0 2.0 3.0)"}) {
        std::string bad =
            std::string(
                "(qv_elec-doPointbyPointCalcs T \"p\" '(0 0 120) 0.0 0.0 0.0 1.0 1.0 0.0 0.0 "
                "0.0 0.0 \"x\" nil nil '((0 0 0)) 1 1.0 ") +
            counts + ")";
        qv::cmdline::clear();
        EXPECT_THROW(lisp_->evaluate(bad), qv::lisp::Error) << counts;
        EXPECT_NE(qv::cmdline::text().find("Wrong type of arguments passed."), std::string::npos)
            << counts;
    }
}

TEST_F(PhotometricLisp, WallsBlockAndUntaggedObstructionsAreSkippedOnce) {
    start();
    addWall(60, 0, 96);
    for (int k = 0; k < 2; ++k)
        addPolyline(
            {{150, -10, 0}, {150, 10, 0}}, false,
            acutBuildList(AcDb::kDxfXdAsciiString, "LOO LINE", AcDb::kDxfXdAsciiString, "YES", 0));
    qv::cmdline::clear();
    eval("(setq r " + calc("nil") + ")");
    EXPECT_NEAR(real("(cdr (car r))"), 10.0, 1e-7);
    EXPECT_EQ(real("(cdr (cadr r))"), 0.0) << "behind the wall";
    const std::string out = qv::cmdline::text();
    const std::string message = "2 obstruction polylines without Z1 and Z2 elevations skipped.";
    EXPECT_NE(out.find(message), std::string::npos) << out;
    EXPECT_EQ(out.find(message), out.rfind(message));
    // One wall is forgiven with tolerateOne.
    eval("(setq r " + calc("T") + ")");
    EXPECT_GT(real("(cdr (cadr r))"), 3.0);
}

class PhotometricLispInFeet : public PhotometricLisp {
  protected:
    void SetUp() override {
        PhotometricLisp::SetUp();
        exec(
            file_,
            {"INSERT INTO tblGlobal (sKey, bNumeric, sText) VALUES ('PHOTO_BASEUNIT', 0, 'FOOT')"});
    }
};

// Plan coordinates in feet: 10 ft from a fixture 8 ft up is 51.3 degrees off nadir, for the
// direct light and for reflections; the wall at 5 ft is found in feet too.
TEST_F(PhotometricLispInFeet, OneUnitThroughout) {
    start();
    const double expected = 1000 * std::pow(std::cos(std::atan(120.0 / 96.0)), 3) / 64.0;
    EXPECT_NEAR(
        real("(cdr (car (qv_elec-doPointbyPointCalcs T \"p\" '(0 0 96) 0.0 0.0 0.0 1.0 1.0 0.0 0.0 "
             "0.0 0.0 "
             "\"x\" nil nil '((10 0 0)) 1 1.0 3 1 '(0 90 180) '(0.0) '(1000.0 1000.0 1000.0))))"),
        expected, 1e-7);
    EXPECT_NEAR(real("(cdr (car (qv_elec-doReflectionCalcs T '((10 0 0)) '((0 0 0))"
                     " '(((0 0 96) 1000.0 1000.0 (0.0 1.0))))))"),
                expected, 1e-7);
    EXPECT_EQ(
        eval("(car (car (qv_elec-doPointbyPointCalcs T \"p\" '(0 0 96) 0.0 0.0 0.0 1.0 1.0 0.0 0.0 "
             "0.0 0.0 "
             "\"x\" nil nil '((10 0 0)) 1 1.0 3 1 '(0 90 180) '(0.0) '(1000.0 1000.0 1000.0))))"),
        "(10.0 0.0 0.0)");
    addWall(5, 0, 96);
    EXPECT_EQ(
        real("(cdr (car (qv_elec-doPointbyPointCalcs T \"p\" '(0 0 96) 0.0 0.0 0.0 1.0 1.0 0.0 0.0 "
             "0.0 0.0 "
             "\"x\" nil nil '((10 0 0)) 1 1.0 3 1 '(0 90 180) '(0.0) '(1000.0 1000.0 1000.0))))"),
        0.0);
}

TEST_F(PhotometricLisp, ReflectionsSpreadEachSourceOnce) {
    start();
    // Source 0 sends 1000 to its left (and its line), 50 to its right; the other two send
    // nothing. The point below the source gets 1000 cd at 10 ft.
    eval(
        "(setq r (qv_elec-doReflectionCalcs T '((0 0 0) (0 -100 0) (0 0 200)) '((1 1 1) (2 2 2) (3 "
        "3 3))"
        " '(((0 0 120) 50.0 1000.0 (1.0 0.0)) ((0 0 120) 0.0 0.0 (1.0 0.0)) ((0 0 120) 0.0 0.0 "
        "(1.0 0.0)))))");
    EXPECT_EQ(eval("(length r)"), "2") << "the point above the source gets nothing";
    EXPECT_NEAR(real("(cdr (car r))"), 10.0, 1e-7);
    const double d3 = std::hypot(100.0, 120.0);
    EXPECT_NEAR(real("(cdr (cadr r))"), 50 * std::pow(120 / d3, 3) / 100, 1e-7);
    const std::string out = qv::cmdline::text();
    for (const char* percent : {"\") 1%", "\") 34%", "\") 67%"})
        EXPECT_NE(out.find(percent), std::string::npos) << percent;
    // Fewer sources than passes: only the sources given are used.
    EXPECT_NEAR(real("(cdr (car (qv_elec-doReflectionCalcs '((0 0 0)) '((1 1 1) (2 2 2) (3 3 3))"
                     " '(((0 0 120) 0.0 1000.0 (1.0 0.0))))))"),
                10.0, 1e-7);
    EXPECT_THROW(lisp_->evaluate(
                     "(qv_elec-doReflectionCalcs T '((0 0 0)) '((1 1 1)) '(((0 0 120) 1.0 1.0)))"),
                 qv::lisp::Error);
    EXPECT_EQ(eval("(qv_elec-doReflectionCalcs T)"), "nil");
}

TEST_F(PhotometricLisp, ValueLabels) {
    start();
    eval(
        "(setq r (qv_elec-doPrintPointList T 2 2 '(((10 20 0) 12.5) ((30 40 0) -1.0) ((50 60 0) "
        "3.0))))");
    EXPECT_EQ(eval("(length r)"), "1");
    EXPECT_EQ(eval("(car (car r))"), "\"x\"");
    std::vector<AcDbObjectId> ids = modelSpace();
    ASSERT_EQ(ids.size(), 1u);
    AcDbText* text = nullptr;
    ASSERT_EQ(acdbOpenObject(text, ids[0], AcDb::kForRead), Acad::eOk);
    EXPECT_STREQ(text->textString(), "12.50");
    EXPECT_EQ(text->horizontalMode(), AcDb::kTextCenter);
    EXPECT_EQ(text->verticalMode(), AcDb::kTextVertMid);
    EXPECT_EQ(text->alignmentPoint(), AcGePoint3d(10, 20, 0));
    EXPECT_DOUBLE_EQ(text->height(), 0.125);
    EXPECT_EQ(tag(text, "PHOTO TEXT"), "YES");
    AcDbLayerTableRecord* layer = nullptr;
    ASSERT_EQ(acdbOpenObject(layer, text->layerId(), AcDb::kForRead), Acad::eOk);
    EXPECT_STREQ(layer->getName(), "E-PHOTO-TEXT");
    layer->close();
    text->close();
    // More entries asked for than given: nothing is drawn.
    EXPECT_THROW(
        lisp_->evaluate("(qv_elec-doPrintPointList nil 3 0 '(((1 1 0) 2.0) ((2 2 0) 3.0)))"),
        qv::lisp::Error);
    EXPECT_EQ(modelSpace().size(), 1u);
    eval("(setq r (qv_elec-doPrintPointList nil 1 0 '(((1 1 0) 2.4))))");
    ids = modelSpace();
    ASSERT_EQ(ids.size(), 2u);
    ASSERT_EQ(acdbOpenObject(text, ids[1], AcDb::kForRead), Acad::eOk);
    EXPECT_STREQ(text->textString(), "2");
    EXPECT_EQ(tag(text, "EGRESS TEXT"), "YES");
    text->close();
}

TEST_F(PhotometricLisp, ContoursAreTaggedFittedPolylines) {
    start();
    const char* grid =
        "'((0 (0 1.0) (10 1.0) (20 1.0)) (10 (0 1.0) (10 2.0) (20 1.0)) (20 (0 1.0) (10 1.0) (20 "
        "1.0)))";
    eval(std::string("(setq r (qv_elec-doDrawContour T 3 3 '(1.5 10 20 30 40 50 60 70 80 90) ") +
         grid + "))");
    EXPECT_EQ(eval("(length r)"), "1");
    std::vector<AcDbObjectId> ids = modelSpace();
    ASSERT_EQ(ids.size(), 1u);
    AcDb2dPolyline* contour = nullptr;
    ASSERT_EQ(acdbOpenObject(contour, ids[0], AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(contour->polyType(), AcDb::k2dCubicSplinePoly);
    EXPECT_EQ(tag(contour, "PHOTO CONTOUR"), "YES");
    int control = 0;
    for (AcDb2dVertex* v : contour->qvVertices())
        control += v->vertexType() == AcDb::k2dSplineCtlVertex;
    EXPECT_EQ(control, 5);
    AcDbLayerTableRecord* layer = nullptr;
    ASSERT_EQ(acdbOpenObject(layer, contour->layerId(), AcDb::kForRead), Acad::eOk);
    EXPECT_STREQ(layer->getName(), "E-PHOTO-CONT");
    layer->close();
    contour->close();
    for (const char* levels : {"'(1 2 3 4 5 6 7 8 9)", "'(1 2 3 4 5 6 7 8 9 10 11)"})
        EXPECT_THROW(lisp_->evaluate(std::string("(qv_elec-doDrawContour nil 3 3 ") + levels + " " +
                                     grid + ")"),
                     qv::lisp::Error)
            << levels;
    EXPECT_THROW(lisp_->evaluate("(qv_elec-doDrawContour nil 3 4 '(1 2 3 4 5 6 7 8 9 10) " +
                                 std::string(grid) + ")"),
                 qv::lisp::Error);
    EXPECT_EQ(modelSpace().size(), 1u);
}

}  // namespace
