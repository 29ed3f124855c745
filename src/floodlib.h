#pragma once
// Umbrella header: every public header of floodlib.

#include "report/memory.h"
#include "report/progress.h"
#include "report/report.h"
#include "report/source_files.h"
#include "tools/path.h"
#include "tools/text.h"
