// Plotting: every visible entity of a drawing's model space, custom entities included, drawn
// through the host's world draw and written as an SVG picture, the way people look at results.
//
// The view fits the drawing's drawn extents with the y axis up, on white paper. Colours are the
// index colours: ByLayer takes the layer's colour, ByBlock outside a block the default colour 7,
// and colour 7 (white on the screen) plots black. Entities on layers that are off or frozen, and
// invisible entities, are not plotted. Texts are placed at their height and rotation; their
// length is the host's text box (0.6 text heights a character).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/geom/point2d.h"
#include "platform/geom/point3d.h"

class AcDbDatabase;

namespace qv::plot {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};
// The colour of an index colour 1..255 as the host shows it on screen; other values give
// the colour of 7.
Rgb aciToRgb(int colorIndex);

// One plotted primitive, in drawing plan coordinates.
struct Item {
    enum class Kind { Polyline, Circle, Text };
    Kind kind = Kind::Polyline;
    std::vector<AcGePoint2d> points;  // polyline points; the centre; the text's insertion point
    double radius = 0.0;
    std::string text;
    double height = 0.0;
    double widthFactor = 1.0;
    double rotation = 0.0;  // text baseline angle in the plan, radians
    bool filled = false;    // a polyline that outlines a filled area (even-odd rule)
    Rgb color;              // resolved, as plotted
    std::string layer;
};

// Draws the drawing's model space and hands each plotted primitive to sink, in drawing order.
void plotItems(AcDbDatabase* database, const std::function<void(const Item&)>& sink);
std::vector<Item> plotItems(AcDbDatabase* database);

// The extents of what is plotted: min and max corners; false when nothing is.
bool plotExtents(AcDbDatabase* database, AcGePoint2d& min, AcGePoint2d& max);

// Writes the picture to path (through a temporary file, so a failure never leaves half a
// picture). The longer side of the drawing spans 1000 pixels. False with a message in error.
bool writeSvg(AcDbDatabase* database, const std::string& path, std::string& error);

}  // namespace qv::plot
