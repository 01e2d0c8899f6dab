// Insertion of the changed graphics only: a graphic whose file is what its
// record's stream decodes to is left as it is, record and stream; the others
// are packed and placed over their own old stream when they fit there and no
// other record uses that place, else into the free space of the data area.
#pragma once

#include "project/project_file.h"
#include "rom/rom_file.h"
#include "workflows/rom_jobs/rom_jobs.h"

// The plan and its checks for insert_graphics with options.only_changed, on
// the project already read (keys checked; the effective position and maximum
// in out) and the ROM read and its title checked: builds the new file over
// rom in memory (the checksum too, when asked) and fills out. Writes no file.
// Returns 0, or 1 with error_text set (rom then unusable).
int plan_changed_graphics(const project_reading& reading, const insert_options& options, rom_file& rom,
                          insert_report& out);
