// Point-by-point photometrics: the calculation point, a fixture type's candela distribution, the
// angles under which a fixture sees a point, the candela lookup and the direct illuminance.
//
// Geometry. Plan coordinates are drawing units (inches, or feet with the option
// "PHOTO_BASEUNIT" = "FOOT", in which case they are multiplied by 12 before any length is
// formed); elevations are inches. The fixture's own frame has x along its rotation, y to the
// left of it and z up; its photometric nadir is -z. The first tilt turns the fixture about its
// own y axis, so that the beam leans toward +x by tilt1 degrees; the second tilt then turns it
// about its own (already tilted) x axis, so that the beam leans toward +y by tilt2 degrees. The
// beam axis of a fixture with both tilts is therefore
//   (sin t1 cos t2, sin t2, -cos t1 cos t2)
// in the rotated plan frame. Both tilts apply to every photometric type.
//
// Angles read from the fixture's frame (L = the direction to the point in that frame):
//   type C (1): V = angle from nadir (0..180), H = counter-clockwise from +x (0..360);
//   type A (3): as type C, but V = elevation above the horizon (-90 at nadir, 0 at the horizon);
//   type B (2): V = atan2(L.x, -L.z) (the plane through the y axis; beyond +-90 behind the
//               fixture), H = asin(L.y / |L|), plus 360 when negative.
//
// Illuminance on a horizontal plane facing up: E = I cos^3(theta) / h^2, h in feet. A point at
// or above the fixture gets no direct light (a ceiling grid is not supported).
#pragma once

#include <vector>

#include "photometrics/obstructions.h"
#include "platform/geom/point3d.h"

struct PhotometricPoint {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double value = 0.0;
};

struct PhotometricData {
    double multiplier = 1.0;
    int verticalCount = 0;
    int horizontalCount = 0;
    int photometricType = 1;  // 1 type C, 2 type B, 3 type A
    std::vector<double> verticalAngles;
    std::vector<double> horizontalAngles;
    // horizontalCount rows of verticalCount values: candela[h * verticalCount + v].
    std::vector<double> candela;

    double at(int h, int v) const {
        return candela[static_cast<std::size_t>(h) * verticalCount + v];
    }
    // Counts of at least 1 and arrays of those sizes.
    bool isValid() const;
};

// The symmetry class of the table (0 to 8): 0 a single horizontal angle, 1 quadrant, 2 bilateral
// about 0-180, 3 full, 4 bilateral about 90-270 (type C); 5 horizontal 0..90, 6 horizontal
// -90..90, 7 quarter (vertical and horizontal 0..90), 8 other ranges (types A and B).
int classifyCandelaSymmetry(const PhotometricData& data);

// One axis of a candela table prepared for many look-ups: evenly spaced angles are bracketed
// by a division, others by a binary search.
struct CandelaAxis {
    const double* angles = nullptr;
    int count = 0;
    double step = 0.0;  // > 0 when evenly spaced
    double inverseStep = 0.0;
    void prepare(const std::vector<double>& values);
    // lo = hi at an exact angle or a single angle; false outside the axis, except above its last
    // angle when extendAbove is set: then the last two angles, t beyond 1.
    inline bool bracket(double value, int& lo, int& hi, double& t, bool extendAbove) const;
};

// A table prepared for many look-ups (the table must outlive it).
class CandelaLookup {
  public:
    explicit CandelaLookup(const PhotometricData& data);
    double operator()(double V, double H) const;

    // A valid table of two or more evenly spaced vertical angles and evenly spaced horizontal
    // angles or a single one (the block forms' tables).
    bool evenlySpaced() const;
    const PhotometricData& data() const { return data_; }
    int fold() const { return fold_; }
    bool mirrorVertical() const { return mirrorVertical_; }
    const CandelaAxis& vertical() const { return vertical_; }
    const CandelaAxis& horizontal() const { return horizontal_; }

  private:
    const PhotometricData& data_;
    bool valid_ = false;
    int fold_ = 0;
    bool mirrorVertical_ = false;
    CandelaAxis vertical_, horizontal_;
};

// The candela value in direction (V, H) degrees, the direction folded into the table by its
// symmetry and the table interpolated bilinearly; beyond the last horizontal angle extrapolated
// from the last two (never below 0); 0 outside the vertical angles, below the first horizontal
// angle and for a table that is not valid.
double lookupCandela(double V, double H, const PhotometricData& data);

struct FixtureAngles {
    double vertical = 0.0;
    double horizontal = 0.0;
};

// The aim frame of the tilts (degrees) for a fixture at (x, y, h) above the point's plane: a
// plan offset (u, v) of the rotated plan frame is seen in the fixture's own frame as the
// direction P0 + u A + v B - (x, y, h).
struct AimFrame {
    AcGePoint3d p0;
    AcGeVector3d a;
    AcGeVector3d b;
};
AimFrame computeAimPoint(double x, double y, double h, double tilt1, double tilt2);

// The angles under which the fixture at F (rotation in radians, tilts in degrees) sees G, for
// the photometric type's angle system. A point at the fixture itself gives V = 0, H = 0.
FixtureAngles computeFixtureAngles(const AcGePoint3d& F, const AcGePoint3d& G, double rotation,
                                   double tilt1, double tilt2, int photometricType);

// I cos^3(theta) / h^2; 0 when h is 0.
double cosineCubedIlluminance(double I, double theta, double h);

struct FixturePlacement {
    AcGePoint3d position;
    double rotation = 0.0;  // radians
    double tilt1 = 0.0;     // degrees
    double tilt2 = 0.0;     // degrees
    double a1 = 0.0, b1 = 0.0, a2 = 0.0, b2 = 0.0, a3 = 0.0, b3 = 0.0;
};

// One fixture's direct illuminance prepared for many points: the tilts' frame, the table and
// the units are worked out once.
class DirectIlluminance {
  public:
    DirectIlluminance(const FixturePlacement& fixture, const PhotometricData& data,
                      const ObstructionPlan* obstructions, bool tolerateOne, bool isFoot);
    double operator()(const PhotometricPoint& point) const;
    // The values of count points, in order; many points (or paths to test against
    // obstructions) are spread over the cores.
    void compute(const PhotometricPoint* points, std::size_t count, double* values) const;
    // compute on the calling thread alone; marks null for the obstruction plan's own.
    void computeRange(const PhotometricPoint* points, std::size_t count, double* values,
                      ObstructionPlan::Marks* marks = nullptr) const;
    // The frame as the block forms (photometric_blocks.h) take it: position, plan scale,
    // rotation (cosine, sine), n, a, b.
    void frame(double* c) const;

  private:
    // The angles and the geometric factor cos^3(theta) / h^2 (0 where the point gets no light) of
    // a block of points, in one pass.
    void geometry(const PhotometricPoint* points, std::size_t count, double* V, double* H,
                  double* factor) const;
    int angleSystem() const;  // 1 (type C), 2 (type B) or 3 (type A)

    FixturePlacement fixture_;
    const PhotometricData& data_;
    CandelaLookup lookup_;
    const ObstructionPlan* obstructions_;
    bool tolerateOne_;
    double scale_;
    double cr_, sr_;          // the rotation
    AcGeVector3d n_, a_, b_;  // the fixture's frame: L = h n + u a + v b
};

// The direct illuminance of the fixture at the point, in footcandles: 0 for a point at or above
// the fixture, for a total of 0.0001 or less, and when an obstruction blocks the path (plan
// coordinates of the path in drawing units, as the obstructions are).
double computeDirectIlluminance(const PhotometricPoint& point, const FixturePlacement& fixture,
                                const PhotometricData& data, const ObstructionPlan* obstructions,
                                bool tolerateOne, bool isFoot);
