/*
 * Draws a drawing's model space and turns it into an SVG picture. plotItems walks the entities,
 * draws them into a recording world draw and passes the recorded primitives through convert, which
 * drops what a layer hides and resolves colour and geometry into an Item for the caller's sink.
 * The same walk serves several sinks: one collects items in a vector, one grows a Box, one writes
 * elements through SvgWriter. writeSvg runs the walk twice, first for the extents and then for the
 * output, because the scale must be known before the first element is written.
 */
#include "platform/host/plot.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <limits>

#include "platform/host/dbdatabase.h"
#include "platform/host/dbentity.h"
#include "platform/host/dbsymtb.h"
#include "platform/host/gi.h"
#include "platform/win/files.h"

namespace qv::plot {
namespace {

constexpr double kPixels = 1000.0;  // the longer side of the picture
constexpr double kMargin = 20.0;
constexpr double kCharWidth = 0.6;   // the host's text box: 0.6 text heights a character
constexpr double kCapHeight = 0.73;  // capital height of the plot font, in font sizes
constexpr int kCircleSides = 72;     // circles that are not in the plan are plotted as polygons

// Gives nullptr for an invalid or erased id, for a slot without an object and for an object that
// is not a layer, so the caller has a single "no layer" case. The validity test comes first
// because slot() is dereferenced after it.
AcDbLayerTableRecord* layerOf(const AcDbObjectId& id) {
    if (!id.isValid() || id.isErased() || id.slot()->object == nullptr)
        return nullptr;
    return AcDbLayerTableRecord::cast(id.slot()->object);
}

AcGePoint2d plan(const AcGePoint3d& p) {
    return {p.x, p.y};
}

// Turns one recorded primitive into plotted items; nothing when its layer is not plotted.
void convert(const qv::gi::Primitive& p, const std::function<void(const Item&)>& sink) {
    // A missing layer hides nothing: the primitive is still plotted, with layer name "0" and, for
    // ByLayer, colour 7.
    AcDbLayerTableRecord* layer = layerOf(p.layerId);
    if (layer && (layer->isOff() || layer->isFrozen() || !layer->isPlottable()))
        return;
    int index = p.color;
    if (index == 256)
        index = layer ? layer->colorIndex() : 7;
    // Must follow the ByLayer step, because the index taken from the layer is checked here too. A
    // 0 or a negative index ends up as 7.
    if (index < 1 || index > 255)
        index = 7;
    Item item;
    // aciToRgb gives white for 7, which could not be seen on the white sheet.
    item.color = index == 7 ? Rgb{0, 0, 0} : aciToRgb(index);
    item.layer = layer ? layer->getName() : "0";
    switch (p.kind) {
        case qv::gi::Primitive::Kind::Polyline:
            item.kind = Item::Kind::Polyline;
            item.filled = p.filled;
            for (const auto& pt : p.points) item.points.push_back(plan(pt));
            break;
        case qv::gi::Primitive::Kind::Circle: {
            // A zero-length vector has no direction to normalise, so such a circle is taken to lie
            // in the plan.
            AcGeVector3d n = p.normal.isZeroLength() ? AcGeVector3d::kZAxis : p.normal.normal();
            // A normal along +Z or -Z leaves the circle round when z is dropped. A tilted one
            // projects to an ellipse, or to a line when seen edge on, and is plotted as a polyline
            // instead.
            if (std::fabs(std::fabs(n.z) - 1.0) < 1e-9) {
                item.kind = Item::Kind::Circle;
                item.points.push_back(plan(p.points[0]));
                item.radius = p.radius;
            } else {
                item.kind = Item::Kind::Polyline;
                // x and y are perpendicular unit vectors in the plane of the circle, so the points
                // below lie on it in space before plan() flattens them.
                AcGeVector3d x = n.perpVector().normal(), y = n.crossProduct(x);
                // The <= repeats the starting point: 73 points for 72 sides of 5 degrees, since an
                // SVG polyline does not close itself.
                for (int i = 0; i <= kCircleSides; ++i) {
                    double a = 2.0 * M_PI * i / kCircleSides;
                    item.points.push_back(plan(p.points[0] + x * (p.radius * std::cos(a)) +
                                               y * (p.radius * std::sin(a))));
                }
            }
            break;
        }
        // An empty text returns before the sink is called, so it also adds nothing to the extents.
        case qv::gi::Primitive::Kind::Text:
            if (p.text.empty())
                return;
            item.kind = Item::Kind::Text;
            item.points.push_back(plan(p.points[0]));
            item.text = p.text;
            item.height = p.height;
            item.widthFactor = p.widthFactor;
            // Only the plan part of the direction counts. A direction straight along Z gives
            // atan2(0, 0), which is 0, a horizontal text.
            item.rotation = std::atan2(p.direction.y, p.direction.x);
            break;
    }
    // The item is a local of this call, so a sink that keeps it must copy it.
    sink(item);
}

// Bounds of the plotted items. It starts inverted, with min above max, so the first add sets both
// ends and empty() holds until then. After add(3, 4) alone it is not empty but has no size. minY
// and maxY are initialised from the members declared before them, so the declaration order
// matters.
struct Box {
    double minX = std::numeric_limits<double>::max(), minY = minX;
    double maxX = std::numeric_limits<double>::lowest(), maxY = maxX;
    bool empty() const { return minX > maxX; }
    void add(double x, double y) {
        minX = std::min(minX, x), minY = std::min(minY, y);
        maxX = std::max(maxX, x), maxY = std::max(maxY, y);
    }
    void add(const Item& item) {
        switch (item.kind) {
            case Item::Kind::Polyline:
                for (const auto& p : item.points) add(p.x, p.y);
                break;
            case Item::Kind::Circle:
                add(item.points[0].x - item.radius, item.points[0].y - item.radius);
                add(item.points[0].x + item.radius, item.points[0].y + item.radius);
                break;
            // Adds the four corners of the turned text box: both ends of the baseline, then both
            // shifted by the height along (-s, c), the upward direction of the text. Four letters
            // of height 10 and width factor 1 are 10 * 0.6 * 4 = 24 long; turned by 90 degrees at
            // the origin they cover x -10..0 and y 0..24.
            case Item::Kind::Text: {
                double w = item.height * kCharWidth * item.widthFactor *
                           static_cast<double>(item.text.size());
                double c = std::cos(item.rotation), s = std::sin(item.rotation);
                const auto& o = item.points[0];
                add(o.x, o.y);
                add(o.x + c * w, o.y + s * w);
                add(o.x - s * item.height, o.y + c * item.height);
                add(o.x + c * w - s * item.height, o.y + s * w + c * item.height);
                break;
            }
        }
    }
};

// Appends to out without clearing it. Bytes from 0x80 up, as in UTF-8 sequences, pass unchanged;
// without the cast to unsigned char they could compare as negative and be dropped.
void escapeInto(std::string& out, const std::string& text) {
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                // Control characters are not allowed in XML text.
                if (static_cast<unsigned char>(c) >= 0x20 || c == '\t')
                    out += c;
        }
    }
}

// Writes SVG elements for plotted items into a file, mapping drawing plan coordinates to
// pixels with y down.
class SvgWriter {
  public:
    // The box must not be empty, which writeSvg sees to. A box of 200 by 100 gets scale 1000 / 200
    // = 5 and a sheet of 1040 by 540 pixels with the margins. A box without size keeps scale 1,
    // which avoids a division by zero.
    SvgWriter(std::FILE* file, const Box& box) : file_(file), box_(box) {
        double span = std::max(box.maxX - box.minX, box.maxY - box.minY);
        scale_ = span > 0.0 ? kPixels / span : 1.0;
        width_ = (box.maxX - box.minX) * scale_ + 2 * kMargin;
        height_ = (box.maxY - box.minY) * scale_ + 2 * kMargin;
    }

    // Call this once before the items and footer() after them: it opens the svg and g elements
    // that footer() closes. The group sets no fill and a stroke one pixel wide, which the elements
    // inherit unless they say otherwise.
    void header() {
        std::fprintf(file_,
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" "
                     "viewBox=\"0 0 %.3f %.3f\">\n"
                     "<rect width=\"100%%\" height=\"100%%\" fill=\"#ffffff\"/>\n"
                     "<g fill=\"none\" stroke-width=\"1\" stroke-linecap=\"round\" "
                     "stroke-linejoin=\"round\">\n",
                     std::ceil(width_), std::ceil(height_), width_, height_);
    }
    void footer() { std::fputs("</g>\n</svg>\n", file_); }

    void item(const Item& item) {
        // Room for '#', six hex digits and the terminating zero.
        char colour[8];
        std::snprintf(colour, sizeof colour, "#%02x%02x%02x", item.color.r, item.color.g,
                      item.color.b);
        // line_ is a member so that its memory is reused from item to item; it must be emptied
        // before each one.
        line_.clear();
        // Holds one formatted piece at a time. Point lists and texts can have any length and are
        // gathered in line_.
        char buf[320];
        switch (item.kind) {
            case Item::Kind::Polyline:
                if (item.points.size() == 1) {
                    // A point: a dot of one pixel.
                    std::snprintf(buf, sizeof buf,
                                  "<circle cx=\"%.3f\" cy=\"%.3f\" r=\"0.5\" fill=\"%s\"/>\n",
                                  x(item.points[0].x), y(item.points[0].y), colour);
                    line_ += buf;
                    break;
                }
                // A polygon closes itself, and without a stroke the area does not grow by half a
                // pixel at its edges. With the even-odd rule an inner loop leaves a hole.
                if (item.filled) {
                    line_ += "<polygon stroke=\"none\" fill-rule=\"evenodd\" fill=\"";
                } else {
                    line_ += "<polyline stroke=\"";
                }
                line_ += colour;
                line_ += "\" points=\"";
                for (std::size_t i = 0; i < item.points.size(); ++i) {
                    std::snprintf(buf, sizeof buf, "%s%.3f,%.3f", i ? " " : "", x(item.points[i].x),
                                  y(item.points[i].y));
                    line_ += buf;
                }
                line_ += "\"/>\n";
                break;
            case Item::Kind::Circle:
                std::snprintf(
                    buf, sizeof buf, "<circle stroke=\"%s\" cx=\"%.3f\" cy=\"%.3f\" r=\"%.3f\"/>\n",
                    colour, x(item.points[0].x), y(item.points[0].y), item.radius * scale_);
                line_ += buf;
                break;
            // The transforms apply from right to left: the glyphs are narrowed along their own
            // baseline, then turned, then moved to the insertion point. The angle changes sign
            // because y points down in SVG, so 30 degrees is written as -30. A height of 7.3
            // pixels gives font size 10, whose advance of 6 narrowed by 0.73 is 4.38, the wanted
            // 0.6 * 7.3.
            case Item::Kind::Text: {
                double px = x(item.points[0].x), py = y(item.points[0].y);
                double h = item.height * scale_;
                // The font size makes capitals stand the text height tall; the glyphs are then
                // narrowed so that each character takes the host's 0.6 text heights (a
                // monospaced font advances 0.6 of its size).
                std::snprintf(
                    buf, sizeof buf,
                    "<text font-family=\"DejaVu Sans Mono, monospace\" font-size=\"%.3f\" "
                    "fill=\"%s\" "
                    "stroke=\"none\" transform=\"translate(%.3f %.3f) rotate(%.4f) scale(%.4f 1)\"",
                    h / kCapHeight, colour, px, py, -item.rotation * 180.0 / M_PI,
                    kCapHeight * item.widthFactor);
                line_ += buf;
                line_ += ">";
                escapeInto(line_, item.text);
                line_ += "</text>\n";
                break;
            }
        }
        // The result is not looked at here: the stream keeps its error flag, and writeSvg tests it
        // once after the footer.
        std::fwrite(line_.data(), 1, line_.size(), file_);
    }

  private:
    // Plan to pixels. For a box from (0, 0) to (200, 100) the scale is 5, so the plan point (0,
    // 100) lands at (20, 20) and (0, 0) at (20, 520).
    double x(double v) const { return (v - box_.minX) * scale_ + kMargin; }
    double y(double v) const { return (box_.maxY - v) * scale_ + kMargin; }

    // Borrowed from the caller; the writer never closes it.
    std::FILE* file_;
    Box box_;
    double scale_ = 1.0, width_ = 0.0, height_ = 0.0;
    std::string line_;
};

// HSV (hue in degrees, saturation and value 0..1) to RGB.
Rgb fromHsv(double hue, double saturation, double value) {
    // c is the spread between the strongest and the weakest channel, x the middle channel, and m
    // below lifts all three to the wanted value. Hue 30, saturation 1, value 0.65: h = 0.5, x =
    // 0.325, m = 0, which gives 166, 83, 0.
    double c = value * saturation;
    double h = std::fmod(hue, 360.0) / 60.0;
    double x = c * (1.0 - std::fabs(std::fmod(h, 2.0) - 1.0));
    double r = 0, g = 0, b = 0;
    if (h < 1)
        r = c, g = x;
    else if (h < 2)
        r = x, g = c;
    else if (h < 3)
        g = c, b = x;
    else if (h < 4)
        g = x, b = c;
    else if (h < 5)
        r = x, b = c;
    else
        r = c, b = x;
    double m = value - c;
    auto byte = [](double v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
    };
    return {byte(r + m), byte(g + m), byte(b + m)};
}

}  // namespace

// Index colours: 1-9 are the named colours; 10-249 run through 24 hues 15 degrees apart, ten
// shades each (five brightnesses, each at full and at half saturation); 250-255 are greys.
Rgb aciToRgb(int index) {
    // Entry 0 only fills the place so that the index can be used directly; index 0 itself falls
    // through to the last return.
    static const Rgb named[10] = {{255, 255, 255}, {255, 0, 0},    {255, 255, 0}, {0, 255, 0},
                                  {0, 255, 255},   {0, 0, 255},    {255, 0, 255}, {255, 255, 255},
                                  {128, 128, 128}, {192, 192, 192}};
    if (index >= 1 && index <= 9)
        return named[index];
    if (index >= 10 && index <= 249) {
        static const double values[5] = {1.0, 0.65, 0.5, 0.3, 0.15};
        // Index 32 gives hueStep 22 / 10 = 2, a hue of 30 degrees, and shade 2, which is even and
        // so fully saturated with values[1] = 0.65. Index 33 has the same hue and brightness at
        // half saturation.
        int hueStep = (index - 10) / 10, shade = index % 10;
        return fromHsv(hueStep * 15.0, (shade % 2) ? 0.5 : 1.0, values[shade / 2]);
    }
    if (index >= 250 && index <= 255) {
        static const std::uint8_t greys[6] = {51, 91, 132, 173, 214, 255};
        std::uint8_t g = greys[index - 250];
        return {g, g, g};
    }
    return named[7];
}

void plotItems(AcDbDatabase* database, const std::function<void(const Item&)>& sink) {
    if (database == nullptr || !database->qvHasDefaultDrawing())
        return;
    AcDbObjectId model = database->modelSpaceId();
    if (!model.isValid() || model.slot()->object == nullptr)
        return;
    auto* record = AcDbBlockTableRecord::cast(model.slot()->object);
    if (record == nullptr)
        return;
    qv::gi::RecordingWorldDraw draw;
    // The lambda refers to the caller's sink, which is valid because draw does not outlive this
    // call.
    draw.setSink([&](const qv::gi::Primitive& p) { convert(p, sink); });
    for (const auto& id : record->qvEntities()) {
        // The block's list can still hold ids of erased entities, so this test comes before the
        // object is used.
        if (id.isErased() || id.slot()->object == nullptr)
            continue;
        auto* entity = AcDbEntity::cast(id.slot()->object);
        if (entity == nullptr || entity->visibility() != AcDb::kVisible)
            continue;
        // The drawing is bracketed by begin and end of a read, so an early exit added between them
        // would have to end the read as well.
        entity->qvBeginRead();
        draw.drawEntity(entity, entity->layerId(), entity->colorIndex());
        entity->qvEndRead();
    }
}

std::vector<Item> plotItems(AcDbDatabase* database) {
    std::vector<Item> out;
    plotItems(database, [&](const Item& item) { out.push_back(item); });
    return out;
}

namespace {
Box extentsOf(AcDbDatabase* database) {
    Box box;
    plotItems(database, [&](const Item& item) { box.add(item); });
    return box;
}
}  // namespace

bool plotExtents(AcDbDatabase* database, AcGePoint2d& min, AcGePoint2d& max) {
    Box box = extentsOf(database);
    // min and max are left untouched when nothing is plotted.
    if (box.empty())
        return false;
    min = AcGePoint2d(box.minX, box.minY);
    max = AcGePoint2d(box.maxX, box.maxY);
    return true;
}

namespace {
// Whether two resolved paths name one file: the same inode when both exist, else the same name.
bool sameFile(const std::string& a, const std::string& b) {
    // stat follows symbolic links, and hard links share an inode, so different names of one file
    // are recognised. A picture that does not exist yet has no inode, and then the names decide.
    struct stat sa, sb;
    if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return a == b;
}
}  // namespace

bool writeSvg(AcDbDatabase* database, const std::string& path, std::string& error) {
    if (database == nullptr) {
        error = "no drawing to plot";
        return false;
    }
    // The suffix starts at the last dot or slash, so a dot in a folder name is not taken for an
    // extension: "out/v1.2/sheet" yields "/sheet" and gets ".svg" appended. "sheet.SVG" passes and
    // keeps its spelling, as only the copy in extension is lowered. "sheet.png" is refused.
    std::string picture = path;
    std::string extension = picture.substr(std::min(picture.size(), picture.find_last_of("./") == std::string::npos
                                                                         ? picture.size()
                                                                         : picture.find_last_of("./")));
    if (extension.empty() || extension[0] != '.') {
        picture += ".svg";
    } else {
        for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (extension != ".svg") {
            error = "cannot plot to " + path + ": a plot is an SVG picture; its name ends in .svg";
            return false;
        }
    }
    // The drawing's own file is never replaced by its picture, under whatever name it is reached.
    std::string target, drawing, ignored;
    // Tests picture rather than path, since the suffix may just have been added. The order of the
    // conditions matters: sameFile reads target and drawing, which the two resolveTarget calls
    // fill in.
    if (*database->filename() != '\0' &&
        qv::files::resolveTarget(picture, target, ignored) &&
        qv::files::resolveTarget(database->filename(), drawing, ignored) && sameFile(target, drawing)) {
        error = "cannot plot to " + picture + ": it is the file of the drawing";
        return false;
    }
    // Measured before the file is written. The substitute unit square of an empty drawing gives a
    // sheet of 1040 by 1040 pixels.
    Box box = extentsOf(database);
    if (box.empty())
        box.add(0, 0), box.add(1, 1);  // an empty drawing plots as an empty sheet
    // The callback draws the model space a second time, so the drawing must not change after the
    // measuring, or items could fall outside the sheet. Its result tells replaceFile whether all
    // writes succeeded.
    return qv::files::replaceFile(
        picture,
        [&](std::FILE* file, std::string&) {
            SvgWriter writer(file, box);
            writer.header();
            plotItems(database, [&](const Item& item) { writer.item(item); });
            writer.footer();
            return std::ferror(file) == 0;
        },
        error);
}

}  // namespace qv::plot
