#pragma once
// Umbrella header of the flood-extent computation.

#include "extent/area.h"
#include "extent/area_table.h"
#include "extent/contour.h"
#include "extent/densify.h"
#include "extent/depth_classes.h"
#include "extent/event.h"
#include "extent/mesh_graph.h"
#include "extent/overlay.h"
#include "extent/preview.h"
#include "extent/raster.h"
#include "extent/rings.h"
#include "extent/run.h"
#include "extent/surface.h"
#include "extent/wetting.h"
