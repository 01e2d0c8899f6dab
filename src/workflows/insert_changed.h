// Insertion of the changed graphics only: a graphic whose file is what its
// record's stream decodes to is left as it is, record and stream; the others
// are packed and placed over their own old stream when they fit there and no
// other record uses that place, else into the free space of the data area.
#pragma once

#include "project/project_file.h"
#include "workflows/workflows.h"

// The plan, checks and replacement for insert_graphics with
// options.only_changed, on the project already read (keys checked; the
// effective position and maximum in out). Returns 0, or 1 with error_text set;
// every refusal leaves the ROM file byte-identical.
int insert_changed_graphics(const project_reading& reading, const insert_options& options, insert_report& out);
