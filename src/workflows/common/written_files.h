// What the tool last wrote into the project's own files (graphic files,
// the catalogue page), so that a file changed since, by the user or another
// program, is never replaced unasked. The record is advice: a file it does
// not name (a project of an older version) is replaced as before.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/files.h"

// Beside data.xml: one line per file, "CRC32 PATH", CR LF, paths as the jobs name them.
constexpr const char written_record_file_name[] = ".gmtools-gravados";

struct written_record {
    std::map<std::string, uint32_t> crc32_of;  // path -> CRC32 of the bytes last written there
};

// The record as it is on disk; a missing or unreadable one is empty, and a
// line that does not read is skipped.
written_record read_written_record();

// The paths among files that exist, whose bytes are not already the new ones
// and differ from what the record says was written there: the files a job may
// replace only when told to. A file the record does not name counts as changed
// only with unrecorded_changed (for a file no older version wrote either).
std::vector<std::string> changed_since_written(const written_record& record, const std::vector<file_replacement>& files,
                                               bool unrecorded_changed = false);

// Notes files' new bytes in record and writes it whole. The files are written
// already, so a failure here loses no work, only the advice: it returns false
// then, with nothing pending.
bool note_written(written_record& record, const std::vector<file_replacement>& files);
