// The box that an entity occupies in world coordinates: the geometry library's extents type.
#pragma once

#include "platform/geom/extents.h"
#include "platform/geom/matrix3d.h"
