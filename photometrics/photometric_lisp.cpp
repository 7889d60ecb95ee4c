/*
 * Reads LISP argument lists and turns them into illuminance values at points, value labels and
 * contour curves in model space. Each worker follows the same path: it walks its arguments through
 * one shared cursor in a fixed order, does its work, then hands a result list or nil back to LISP.
 * The two calculating workers build an obstruction plan first and give back point-value pairs,
 * while the two drawing workers look up their layer first and give back the entity names of what
 * they added. A worker that meets an argument it cannot read stops before it has computed or drawn
 * anything.
 */
#include "photometrics/photometric_lisp.h"

#include <cmath>
#include <memory>

#include "host/application.h"
#include "host/command_wrapper.h"
#include "host/db_errors.h"
#include "host/entity_tags.h"
#include "host/formatting.h"
#include "host/lisp_args.h"
#include "host/modelspace.h"
#include "photometrics/contours.h"
#include "photometrics/obstructions.h"
#include "photometrics/parallel_ranges.h"
#include "photometrics/photometric_calc.h"
#include "platform/host/cmdline.h"
#include "platform/host/dbents.h"
#include "platform/host/dbsymtb.h"

namespace {

constexpr double kModulePi = 3.14159265;
// Used both ways: it turns plan distances in feet into inches, and source heights in inches into
// feet.
constexpr double kInchesPerFoot = 12.0;
constexpr const char* kTagApplication = "QUORVANE";
const char* const kProgressDisplaying = "Displaying results";

// The number of items at the top of the list, up to two.
bool hasTwoItems(const WorkerArguments& args) {
    return args.head() != nullptr && args.head()->rbnext != nullptr;
}

// Skips the remaining items of the open list and its end.
bool skipToListEnd(resbuf*& cursor) {
    while (cursor != nullptr && !getLispListEnd(cursor)) skipLispArg(cursor);
    return true;
}

// A list of points (other items skipped) up to its end; false when it does not open a list.
bool readPointList(resbuf*& cursor, std::vector<AcGePoint3d>& points) {
    if (!getLispListBegin(cursor))
        return false;
    // A null cursor ends the loop just as a list end does, so a list cut short by the end of the
    // arguments still counts as read.
    while (cursor != nullptr && !getLispListEnd(cursor)) {
        AcGePoint3d p;
        if (getLispPoint(cursor, p))
            points.push_back(p);
        else
            skipLispArg(cursor);
    }
    return true;
}

// count reals: a 2D point item for 2, a point item or numbers for 3, else a list of count reals
// whose further items are skipped.
bool readAngleList(resbuf*& cursor, int count, std::vector<double>& angles) {
    // AutoLISP passes a list of two reals as a single point item, not as a list with a begin and
    // an end, so two angles have to be read as a point's coordinates.
    if (count == 2) {
        AcGePoint2d p;
        if (!getLispPoint2d(cursor, p))
            return false;
        angles = {p.x, p.y};
        return true;
    }
    if (count == 3) {
        AcGePoint3d p;
        if (!getLispPoint(cursor, p))
            return false;
        angles = {p.x, p.y, p.z};
        return true;
    }
    if (!getLispListBegin(cursor))
        return false;
    // Fewer than count reals is an error, while surplus items are dropped: with count 5 and a list
    // of seven reals, the first five are kept and two are skipped.
    for (int i = 0; i < count; ++i) {
        double value = 0.0;
        if (!getLispReal(cursor, value))
            return false;
        angles.push_back(value);
    }
    return skipToListEnd(cursor);
}

// Fills data in argument order: type, multiplier, the two counts, the two angle lists, then the
// candela values. The counts have to come first because they decide how many reals are read and in
// which form they are expected. On false, data may be partly filled and must not be used.
bool readPhotometricData(resbuf*& cursor, PhotometricData& data) {
    if (!getLispInt(cursor, data.photometricType) || !getLispReal(cursor, data.multiplier) ||
        !getLispInt(cursor, data.verticalCount) || !getLispInt(cursor, data.horizontalCount))
        return false;
    // Both counts serve as loop bounds and as factors of the candela total below, so zero and
    // negative counts are refused here.
    if (data.verticalCount < 1 || data.horizontalCount < 1)
        return false;
    if (!readAngleList(cursor, data.verticalCount, data.verticalAngles) ||
        !readAngleList(cursor, data.horizontalCount, data.horizontalAngles))
        return false;
    // Widened before multiplying, so that two large int counts cannot overflow. The total also
    // picks the form of the candela argument: 3 vertical by 1 horizontal angles give 3 values,
    // which may come as a point item, while 5 by 4 give 20, which must come as a list.
    const long long total = static_cast<long long>(data.verticalCount) * data.horizontalCount;
    // Two or three values arrive as a point item, as the angle lists do.
    if ((total == 2 || total == 3) && cursor != nullptr && cursor->restype != RTLB)
        return readAngleList(cursor, static_cast<int>(total), data.candela) && data.isValid();
    if (!getLispListBegin(cursor))
        return false;
    for (long long i = 0; i < total; ++i) {
        double value = 0.0;
        if (!getLispReal(cursor, value))
            return false;
        data.candela.push_back(value);
    }
    skipToListEnd(cursor);
    return data.isValid();
}

// Without an application object, or with another setting than FOOT, the answer is false and plan
// coordinates are taken as they stand.
bool baseUnitIsFoot() {
    CApplicationElec* app = getApplication();
    return app != nullptr && getGlobalText(app->GetTblGlobal(), "PHOTO_BASEUNIT") == "FOOT";
}

// The obstructions of the keys, gathered once for the call; one message when some lack their
// elevations.
std::unique_ptr<ObstructionPlan> gatherObstructions(std::initializer_list<const char*> keys) {
    // The keys share this list and the missing count, so the message gives one total for the whole
    // call. The returned plan is never null, and the caller owns it.
    ObstructionList list;
    int missing = 0;
    for (const char* key : keys) collectObstructions(key, list, missing);
    if (missing > 0)
        acutPrintf("\n%d obstruction polyline%s without Z1 and Z2 elevations skipped.", missing,
                   missing == 1 ? "" : "s");
    return std::make_unique<ObstructionPlan>(std::move(list));
}

// Gives LISP the points as ((x y z) . value) pairs in their order. With all set, above is ignored;
// otherwise a value must be strictly greater than above, so one of exactly 0.001 is left out when
// above is 0.001.
void returnPointValues(const std::vector<PhotometricPoint>& points, double above, bool all) {
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    for (const PhotometricPoint& p : points) {
        if (!all && !(p.value > above))
            continue;
        // The list is opened at the first point that qualifies, so a null head after the loop
        // means that there is nothing to return and the answer is nil.
        if (!head)
            beginLispList(head, tail);
        appendLispPointRealPair(AcGePoint3d(p.x, p.y, p.z), p.value, tail);
    }
    if (!head)
        acedRetNil();
    else
        returnLispList(head, tail);
}

// Tags need the application in the drawing's table; the LISP layer normally registers it.
void ensureTagApplication() {
    AcDbDatabase* db = getCurrentDocumentDatabase();
    if (!db)
        return;
    AcDbRegAppTable* table = nullptr;
    if (db->getRegAppTable(table, AcDb::kForRead) != Acad::eOk)
        return;
    bool has = table->has(kTagApplication);
    // The table is closed after the read and opened again for writing only when the name is
    // absent, so a drawing that already has it is not opened for write.
    table->close();
    if (has || db->getRegAppTable(table, AcDb::kForWrite) != Acad::eOk)
        return;
    auto* record = new AcDbRegAppTableRecord();
    record->setName(kTagApplication);
    AcDbObjectId id;
    // Once added, the record belongs to the database and is only closed; when the add fails it is
    // still owned here and has to be deleted.
    if (table->add(id, record) == Acad::eOk)
        record->close();
    else
        delete record;
    table->close();
}

void printDisplayingProgress() {
    printProgress(kProgressDisplaying);
}

}  // namespace

// Computes the direct light of one fixture at each point and returns every point, including those
// with value 0. The arguments are positional: each read moves the cursor, so the order of the
// reads must match the order in which LISP passes them.
int lispDoPointbyPointCalcs() {
    WorkerArguments args;
    resbuf*& c = args.cursor;
    bool flag = false, tolerateOne = false, flip = false;
    CString progressText, text;
    FixturePlacement fixture;
    if (!getLispBool(c, flag) || !getLispString(c, progressText) ||
        !getLispPoint(c, fixture.position) || !getLispReal(c, fixture.rotation) ||
        !getLispReal(c, fixture.tilt1) || !getLispReal(c, fixture.tilt2) ||
        !getLispReal(c, fixture.a1) || !getLispReal(c, fixture.b1) || !getLispReal(c, fixture.a2) ||
        !getLispReal(c, fixture.b2) || !getLispReal(c, fixture.a3) || !getLispReal(c, fixture.b3) ||
        !getLispString(c, text) || !getLispBool(c, tolerateOne) || !getLispBool(c, flip))
        return kLispWrongArgumentType;
    std::vector<AcGePoint3d> read;
    if (!readPointList(c, read))
        return kLispDone;
    std::vector<PhotometricPoint> points;
    points.reserve(read.size());
    for (const AcGePoint3d& p : read) points.push_back({p.x, p.y, p.z, 0.0});
    PhotometricData data;
    if (!readPhotometricData(c, data))
        return kLispWrongArgumentType;

    const bool isFoot = baseUnitIsFoot();
    std::unique_ptr<ObstructionPlan> obstructions =
        gatherObstructions({"LOO LINE", "LOO SOLID", "LOO BOX"});
    // A half turn in radians. It must be added before the fixture is passed to DirectIlluminance
    // below.
    if (flip)
        fixture.rotation += kModulePi;
    const DirectIlluminance direct(fixture, data, obstructions.get(), tolerateOne, isFoot);
    // One progress line per point, in order, before the points are computed (on every core
    // when there are many).
    for (std::size_t k = 0; k < points.size(); ++k) printProgress(progressText);
    // Runs parallel to points: values[k] is the result for points[k] and is copied back into it
    // before the list is returned.
    std::vector<double> values(points.size());
    direct.compute(points.data(), points.size(), values.data());
    for (std::size_t k = 0; k < points.size(); ++k) points[k].value = values[k];
    returnPointValues(points, 0.0, true);
    return kLispDone;
}

namespace {

struct ReflectionSource {
    AcGePoint3d S;
    double rightIntensity = 0.0;
    double leftIntensity = 0.0;
    AcGePoint2d direction;
};

// Reads entries of the form (S right left direction). A malformed entry fails the whole list.
bool readSources(resbuf*& c, std::vector<ReflectionSource>& sources) {
    if (!getLispListBegin(c))
        return false;
    while (c != nullptr && !getLispListEnd(c)) {
        if (!getLispListBegin(c))
            return false;
        ReflectionSource source;
        if (!getLispPoint(c, source.S)) {
            // Only a bare entry may lack its point: it ends at once and sends no light.
            skipLispArg(c);
            if (!getLispListEnd(c))
                return false;
            // The bare entry is kept with zero intensities so that the later sources hold their
            // positions; the caller uses only the first entries of the list, and dropping one
            // would shift that cut.
            sources.push_back(source);
            continue;
        }
        if (!getLispReal(c, source.rightIntensity) || !getLispReal(c, source.leftIntensity) ||
            !getLispPoint2d(c, source.direction) || !getLispListEnd(c))
            return false;
        sources.push_back(source);
    }
    return true;
}

// The light of the first used sources at count points, added to their values.
void reflectRange(const ReflectionSource* sources, int used, PhotometricPoint* points,
                  std::size_t count, const ObstructionPlan& obstructions, double scale,
                  ObstructionPlan::Marks& marks) {
    for (int k = 0; k < used; ++k) {
        const ReflectionSource& R = sources[k];
        for (std::size_t i = 0; i < count; ++i) {
            PhotometricPoint& G = points[i];
            // The sign of the cross product of the direction and the vector from source to point
            // picks the side. With direction (1, 0) and the source at the origin, a point at (0,
            // 5) gives 5 and is left, and (0, -5) gives -5 and is right. A point on the line
            // itself gives 0 and counts as left.
            const bool left = R.direction.x * (G.y - R.S.y) - R.direction.y * (G.x - R.S.x) >= 0.0;
            const double K = left ? R.leftIntensity : R.rightIntensity;
            if (!(K > 0.0001))
                continue;
            const double hInches = R.S.z - G.z;
            // Points level with the source or above it get nothing from it, which also keeps the
            // division by the squared height away from zero.
            if (!(hInches > 0.0))
                continue;
            const double dx = (G.x - R.S.x) * scale, dy = (G.y - R.S.y) * scale;
            const double d3 = std::sqrt(dx * dx + dy * dy + hInches * hInches);
            const double cosTheta = hInches / d3;
            const double hFeet = hInches / kInchesPerFoot;
            // Inverse-square law on a horizontal plane, written with the height: E = K cos³θ / h²,
            // h in feet. For K = 1000, a height of 120 inches and a plan distance of 90 inches, d3
            // is 150, the cosine 0.8 and hFeet 10, so E = 1000 * 0.512 / 100 = 5.12.
            const double E = K * cosTheta * cosTheta * cosTheta / (hFeet * hFeet);
            if (!(E > 0.0001))
                continue;
            // Takes the unscaled coordinates, since the obstructions are in drawing units. It
            // comes last, so a path already dropped for its side, height or tiny value costs no
            // obstruction test.
            if (obstructions.isPathObstructed(R.S, AcGePoint3d(G.x, G.y, G.z), true, marks))
                continue;
            G.value += E;
        }
    }
}

}  // namespace

// Adds up the light of the reflected sources at each point and returns only the points above
// 0.001, or nil when there are none.
int lispDoReflectionCalcs() {
    WorkerArguments args;
    if (!hasTwoItems(args))
        return kLispDone;
    resbuf*& c = args.cursor;
    bool flag = false;
    // The flag may be left out: when the next item already opens a list, it is taken as the point
    // list.
    if (c->restype != RTLB && !getLispBool(c, flag))
        return kLispWrongArgumentType;
    std::vector<AcGePoint3d> read, passes;
    std::vector<ReflectionSource> sources;
    if (!readPointList(c, read) || !readPointList(c, passes) || !readSources(c, sources))
        return kLispWrongArgumentType;
    std::vector<PhotometricPoint> points;
    points.reserve(read.size());
    for (const AcGePoint3d& p : read) points.push_back({p.x, p.y, p.z, 0.0});

    // Plan lengths in inches, as the elevations are; the obstructions in drawing units.
    const double scale = baseUnitIsFoot() ? kInchesPerFoot : 1.0;
    std::unique_ptr<ObstructionPlan> obstructions =
        gatherObstructions({"LOO LINE", "LOO BOX", "LOO SOLID"});
    const int n = static_cast<int>(passes.size());
    // Only the number of passes matters here, not their coordinates. When either list is empty,
    // used is 0: the progress loop, which divides by n, does not run, every value stays 0 and nil
    // is returned.
    const int used = std::min(n, static_cast<int>(sources.size()));
    // One progress line per source, in order; then the points, spread over the cores when there
    // are many paths to test. Each point adds its sources in their order, as one loop would.
    for (int k = 0; k < used; ++k)
        printProgress(
            "Calculating reflections (To improve calculation speed, set reflection to \"No "
            "Reflection\") " +
            formatInt(k * 100 / n + 1) + "%");
    constexpr std::size_t kPathsPerThread = 2000;
    const std::size_t parts = qv::unevenRangeCount(
        points.size() * static_cast<std::size_t>(used), kPathsPerThread);
    // Each range writes only its own slice of points and creates its own marks, while the sources
    // and the plan are shared for reading. Marks shared between ranges would be changed by several
    // threads at once.
    qv::runRanges(points.size(), parts, [&](std::size_t begin, std::size_t end) {
        ObstructionPlan::Marks marks = obstructions->newMarks();
        reflectRange(sources.data(), used, points.data() + begin, end - begin, *obstructions,
                     scale, marks);
    });
    returnPointValues(points, 0.001, false);
    return kLispDone;
}


// Draws one centred text label per point and returns the entity names of those added. The layer,
// style and height are looked up and the whole list is read before the first label is made, so a
// bad argument leaves no labels behind.
int lispDoPrintPointList() {
    WorkerArguments args;
    if (!hasTwoItems(args))
        return kLispDone;
    resbuf*& c = args.cursor;
    bool photometric = false;
    int count = 0, places = 0;
    if (!getLispBool(c, photometric) || !getLispInt(c, count) || !getLispInt(c, places))
        return kLispWrongArgumentType;
    CApplicationElec* app = getApplication();
    AcDbObjectId layerId, styleId;
    double height = 0.0;
    if (!app ||
        !app->GetLayerId(photometric ? "PHOTOMETRIC TEXT" : "EGRESS TEXT", layerId, false, 0) ||
        !app->GetTextStyleId(photometric ? "PHOTOMETRIC" : "EGRESS", styleId, height))
        return kLispWrongArgumentType;
    std::vector<PhotometricPoint> points;
    if (!getLispListBegin(c))
        return kLispWrongArgumentType;
    // Exactly count entries of the form (P value) are read; a shorter list is an argument error.
    for (int i = 0; i < count; ++i) {
        AcGePoint3d p;
        double value = 0.0;
        if (!getLispListBegin(c) || !getLispPoint(c, p) || !getLispReal(c, value) ||
            !getLispListEnd(c))
            return kLispWrongArgumentType;
        points.push_back({p.x, p.y, p.z, value});
    }

    const char* tag = photometric ? "PHOTO TEXT" : "EGRESS TEXT";
    ensureTagApplication();
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    beginLispList(head, tail);
    bool any = false;
    for (const PhotometricPoint& p : points) {
        printProgress(kProgressDisplaying);
        // A negative value gets no label, though its progress line has already been printed; zero
        // is labelled.
        if (p.value < 0.0)
            continue;
        auto* label = new AcDbText();
        label->setHeight(height);
        label->setTextStyle(styleId);
        label->setTextString(formatDecimal(p.value, places, false).GetString());
        // With centre and middle justification the text is placed by its alignment point, so the
        // middle of the number lies on the calculated point.
        label->setHorizontalMode(AcDb::kTextCenter);
        label->setVerticalMode(AcDb::kTextVertMid);
        label->setAlignmentPoint(AcGePoint3d(p.x, p.y, p.z));
        label->setLayer(layerId);
        label->setNormal(AcGeVector3d::kZAxis);
        // Any answer but 1 means that the label was not added: it is deleted here, and the
        // remaining points go on.
        if (appendToModelSpace(label) != 1) {
            delete label;
            continue;
        }
        setXDataValue(label, tag, "YES");
        // The object id exists only once the label is in the database, so this has to follow the
        // append.
        appendLispKeyEname("x", label->objectId(), tail);
        any = true;
        label->close();
    }
    if (any)
        returnLispList(head, tail);
    else {
        // The list was opened before the loop and is not handed to LISP when it stayed empty, so
        // it has to be released here.
        acutRelRb(head);
        acedRetNil();
    }
    return kLispDone;
}

// Traces ten contour levels through a grid of values and draws each joined line as a spline-fitted
// polyline. The grid is read completely, and the layer found, before anything is drawn.
int lispDoDrawContour() {
    WorkerArguments args;
    if (!hasTwoItems(args))
        return kLispDone;
    resbuf*& c = args.cursor;
    bool photometric = false;
    ContourGrid grid;
    std::vector<double> levels(10);
    if (!getLispBool(c, photometric) || !getLispInt(c, grid.rows) || !getLispInt(c, grid.cols) ||
        !getLispListBegin(c))
        return kLispWrongArgumentType;
    for (double& level : levels)
        if (!getLispReal(c, level))
            return kLispWrongArgumentType;
    // Zero rows or columns pass and give an empty grid; negative counts are refused.
    if (!getLispListEnd(c) || grid.rows < 0 || grid.cols < 0)
        return kLispWrongArgumentType;

    if (!getLispListBegin(c))
        return kLispWrongArgumentType;
    for (int i = 0; i < grid.rows; ++i) {
        double x = 0.0;
        if (!getLispListBegin(c) || !getLispReal(c, x))
            return kLispWrongArgumentType;
        for (int j = 0; j < grid.cols; ++j) {
            AcGePoint2d yv;
            if (!getLispPoint2d(c, yv))
                return kLispWrongArgumentType;
            // The (y v) pair arrives as a 2D point, so yv.x is the y coordinate and yv.y the
            // value: in a row (10 (2 35.5)) the point is x 10, y 2, value 35.5. Points are stored
            // row after row, so column j of row i lies at index i * cols + j.
            grid.points.push_back({x, yv.x, 0.0, yv.y});
        }
        if (!getLispListEnd(c))
            return kLispWrongArgumentType;
    }
    if (!getLispListEnd(c))
        return kLispWrongArgumentType;

    CApplicationElec* app = getApplication();
    AcDbObjectId layerId;
    if (!app ||
        !app->GetLayerId(photometric ? "PHOTOMETRIC CONTOUR" : "EGRESS CONTOUR", layerId, false, 0))
        return kLispWrongArgumentType;
    const char* tag = photometric ? "PHOTO CONTOUR" : "EGRESS CONTOUR";

    const std::vector<ContourSegment> segments =
        traceContourSegments(grid, levels, printDisplayingProgress);
    // Tracing gives separate segments; joining them first makes each line one entity, so the
    // spline fit can run along its whole length.
    const std::vector<std::vector<AcGePoint2d>> lines = joinContourSegments(segments);
    ensureTagApplication();
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    beginLispList(head, tail);
    bool any = false;
    for (const std::vector<AcGePoint2d>& line : lines) {
        // A temporary on the stack that never enters the drawing. It exists to be converted,
        // because spline fitting belongs to the older 2D polyline class and not to AcDbPolyline.
        AcDbPolyline outline(static_cast<unsigned int>(line.size()));
        for (const AcGePoint2d& p : line) outline.addVertexAt(outline.numVerts(), p);
        outline.setLayer(layerId);
        AcDb2dPolyline* contour = nullptr;
        // A line that cannot be converted is left out, and the others are still drawn.
        if (outline.convertTo(contour, false) != Acad::eOk || contour == nullptr)
            continue;
        setXDataValue(contour, tag, "YES");
        contour->splineFit();
        // Until the append succeeds the contour belongs to this function, so a failure has to
        // delete it.
        if (appendToModelSpace(contour) != 1) {
            delete contour;
            continue;
        }
        appendLispKeyEname("x", contour->objectId(), tail);
        any = true;
        contour->close();
    }
    if (any)
        returnLispList(head, tail);
    else {
        acutRelRb(head);
        acedRetNil();
    }
    return kLispDone;
}
