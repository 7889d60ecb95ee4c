// The LISP workers of the photometric functions: point-by-point direct illuminance, reflections,
// contour lines and value labels. Each runs inside the command wrapper with the application
// object, reads its own arguments and returns a worker status.
#pragma once

// (qv_elec-doPointbyPointCalcs flag progressText F rotation tilt1 tilt2 a1 b1 a2 b2 a3 b3 text
//   tolerateOne flip (P ...) type multiplier verticalCount horizontalCount verticalAngles
//   horizontalAngles candela) -> (((x y z) . value) ...)
int lispDoPointbyPointCalcs();
// (qv_elec-doReflectionCalcs flag (P ...) (Q ...) ((S right left direction) ...))
//   -> (((x y z) . value) ...) for the points that receive more than 0.001
int lispDoReflectionCalcs();
// (qv_elec-doPrintPointList photometric count places ((P value) ...)) -> (("x" . ename) ...)
int lispDoPrintPointList();
// (qv_elec-doDrawContour photometric nRows nCols (L0 ... L9) ((x (y v) ...) ...))
//   -> (("x" . ename) ...)
int lispDoDrawContour();
