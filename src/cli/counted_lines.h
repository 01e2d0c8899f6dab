// The lines gmtool prints that count something, each agreeing with its
// counts (base/counts.h): what the commands wrote, the bytes used, left or
// missing, packed and unpacked.
#pragma once

#include <cstdint>
#include <string>

std::string extracted_line(int graphics, const std::string& folder, const std::string& project);
std::string pictures_written_line(int pictures, const std::string& folder);
std::string graphics_written_line(int files, const std::string& folder);
std::string catalog_written_line(int graphics, const std::string& page);
// After extraction refused to overwrite edited files.
std::string force_hint_line(size_t edited_files);
// After png refused to overwrite edited pictures.
std::string force_pictures_hint_line(size_t edited_pictures);
// The totals of --only-changed: graphics written and unchanged, the data and
// pointers written (3 bytes each) and the data area's free bytes.
std::string changed_totals_line(int written, int unchanged, unsigned long long data, int pointers,
                                unsigned long long free);

// backup: where the former ROM was kept, empty when it was not.
std::string insert_done_line(const std::string& rom, const std::string& backup, uint32_t used, uint32_t maximum);
// A record whose size field now declares size bytes instead of declared.
std::string resized_line(uint32_t record, uint32_t size, uint32_t declared, const std::string& file);
std::string insert_missing_line(unsigned long long missing, bool optimal);
// The dry run's total: the room left, or what is missing when used passes maximum.
std::string dry_run_total_line(unsigned long long used, uint32_t maximum, uint32_t position);

std::string packed_line(uint32_t unpacked, uint32_t packed);
std::string unpacked_line(uint32_t address, uint32_t produced, uint32_t consumed);
