// Constants every source file of the module includes. PI is the product's own value
// (3.14159265), not full-precision pi: angles stored in drawings and the project database were
// computed with it, so degree conversions, circles and arrow directions use it and the angle
// constants derived from it, never M_PI.
#pragma once

constexpr double PI = 3.14159265;

// Each constant is derived exactly as written (ANGLE_135 from ANGLE_45, not from PI), so that the
// rounding of every value matches the stored data.
constexpr double ANGLE_45 = PI * 0.25;
constexpr double ANGLE_90 = PI * 0.5;
constexpr double ANGLE_135 = ANGLE_45 * 3.0;
constexpr double ANGLE_180 = PI;
constexpr double ANGLE_225 = ANGLE_45 + PI;
constexpr double ANGLE_270 = ANGLE_90 + PI;
constexpr double ANGLE_315 = ANGLE_135 + PI;
constexpr double ANGLE_360 = PI + PI;

// The module's version text, shown in the load banner.
const char* getVersionText();
