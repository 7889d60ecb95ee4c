// Calls into the product's LISP layer that the room entity makes (acedInvoke, the function's
// name first). Only the answers below are relied on.
#pragma once

#include "platform/ui/cstring.h"

// ("util-alignmentPoint-getNumberFromPoint" (x y)): the number of the alignment point that
// governs the point. False when the call fails or answers no integer.
bool lispAlignmentPointNumber(double x, double y, int& number);

// ("room-elec-calculateCU" iesFile rcr wall ceiling floor lampLumens): the coefficient of
// utilization. False, with cu unchanged, when the call fails or answers no number.
bool lispCalculateCU(const CString& iesFile, double rcr, double wallReflectance,
                     double ceilingReflectance, double floorReflectance, double lampLumens,
                     double& cu);
