// Combining patches. Each patch is placed on the ROM it starts from, the
// clean one or another patch's result, found by the CRC32 and size that BPS
// and UPS record, or for VCDIFF by the windows' Adler-32 on a trial. Its
// changes are the bytes where its result differs from that ROM. Two patches
// of which neither is built on the other conflict where both change a byte
// and give it different values; a patch built on another overrides it.
#include "workflows/releases/combine.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <new>

#include "base/files.h"
#include "base/messages.h"
#include "patch/checksums.h"
#include "patch/patch_description.h"
#include "patch/patch_formats.h"
#include "patch/patch_texts.h"
#include "rom/internal_header.h"
#include "workflows/releases/patch_files.h"
#include "workflows/releases/release_files.h"
#include "workflows/releases/releases_texts.h"

namespace {

// Declared apart from its definition because GCC does not accept an attribute after the parameter
// list of a definition; with it the compiler checks the arguments against the format.
std::string text_of(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
std::string text_of(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = format_whole(format, args);
    va_end(args);
    return text;
}

// A half-open range [start, end) of offsets in a result. The runs of one patch are never empty,
// rise in offset and do not touch one another; conflicts_of relies on that order.
struct change_run {
    size_t start;
    size_t end;
};

// What is known of one patch once it has been applied. Until placed is true the other fields mean
// nothing: based_on is -1 both by default and for a patch that starts from the clean ROM.
struct placed_patch {
    bool placed = false;
    long based_on = -1;
    std::vector<uint8_t> result;
    uint32_t result_crc = 0;
    std::vector<change_run> changes;
};

// Where result differs from source (past the source's end every byte is a change).
std::vector<change_run> changes_between(const std::vector<uint8_t>& source, const std::vector<uint8_t>& result)
{
    // With source 00 00 00 and result 00 11 22 33 44, common is 3, the loop finds [1, 3), and the
    // growth at the end stretches it to [1, 5). A result shorter than its source leaves no run for
    // the bytes cut off; the size has to be compared separately.
    std::vector<change_run> runs;
    size_t common = std::min(source.size(), result.size());
    const uint8_t* a = source.data();
    const uint8_t* b = result.data();
    size_t i = 0;
    while (i < common) {
        // Equal stretches a word at a time: most of a ROM is unchanged.
        while (i + 8 <= common) {
            uint64_t x;
            uint64_t y;
            // Copying into integers avoids unaligned reads. The words are only tested for
            // equality, so byte order does not matter.
            std::memcpy(&x, a + i, 8);
            std::memcpy(&y, b + i, 8);
            if (x != y)
                break;
            i += 8;
        }
        // The word that stopped the loop above differs somewhere within its eight bytes, and a
        // tail shorter than eight never entered it; both are finished byte by byte to find the
        // exact start.
        while (i < common && a[i] == b[i])
            ++i;
        // The rest was equal: without this an empty run would be recorded at the end.
        if (i >= common)
            break;
        size_t start = i;
        while (i < common && a[i] != b[i])
            ++i;
        runs.push_back({start, i});
    }
    if (result.size() > common) {
        // A run that reaches the source's end continues into the added bytes, so it is lengthened
        // and the runs stay apart from one another.
        if (!runs.empty() && runs.back().end == common)
            runs.back().end = result.size();
        else
            runs.push_back({common, result.size()});
    }
    return runs;
}

// Follows based_on from the later patch down to the clean ROM. The walk ends because a patch is
// only ever placed on a result that already existed, so no cycle can form. With 1 built on 0 and 2
// on 1, asking about 2 and 0 goes 2, 1, 0 and gives true; the reverse gives false. A patch does
// not count as built on itself.
bool builds_on(const std::vector<placed_patch>& placed, size_t later, size_t earlier)
{
    for (long p = placed[later].based_on; p >= 0; p = placed[static_cast<size_t>(p)].based_on)
        if (static_cast<size_t>(p) == earlier)
            return true;
    return false;
}

// The ranges inside both patches' changes where their bytes differ.
void conflicts_of(const placed_patch& a, const placed_patch& b, size_t first, size_t second,
                  std::vector<combine_conflict>& out)
{
    // Walks both sorted lists together, one index in each, so the cost is the sum of the runs and
    // not their product.
    size_t i = 0;
    size_t j = 0;
    while (i < a.changes.size() && j < b.changes.size()) {
        // The overlap of the two current runs; when they are disjoint lo is not below hi and the
        // loop does not run.
        size_t lo = std::max(a.changes[i].start, b.changes[j].start);
        size_t hi = std::min(a.changes[i].end, b.changes[j].end);
        for (size_t x = lo; x < hi;) {
            // Both patches write the same value here, which is agreement. It also ends a
            // conflicting range, so one overlap may give several.
            if (a.result[x] == b.result[x]) {
                ++x;
                continue;
            }
            size_t start = x;
            while (x < hi && a.result[x] != b.result[x])
                ++x;
            if (!out.empty() && out.back().first == first && out.back().second == second &&
                out.back().offset + out.back().length == start)
                out.back().length += x - start;
            else
                out.push_back({start, x - start, first, second});
        }
        // Leaves the run that ends first, since the other may still meet the next one. With a [10,
        // 20) and b [5, 12), [15, 30) the overlaps are [10, 12) and then [15, 20).
        if (a.changes[i].end < b.changes[j].end)
            ++i;
        else
            ++j;
    }
}

// A refusal that says the patch is for another ROM: the next candidate may fit.
bool other_rom(patch_apply_status status)
{
    return status == patch_other_source || status == patch_window_mismatch || status == patch_window_past_source;
}

}  // namespace

// Works in stages: check every patch, find the ROM each one starts from, require one size, look
// for conflicts, then merge. A failure in one stage returns before the next, and combined is
// filled only in the last, so it stays empty on every refusal.
int combine_patches(const std::vector<uint8_t>& clean, const char* clean_name,
                    const std::vector<combine_input>& patches, std::vector<uint8_t>& combined,
                    combine_report& report)
{
    combined.clear();
    report = combine_report{};
    // A copier header would shift every offset in the ROM, so a clean ROM that has one is refused
    // before any patch is looked at.
    if (copier_header_of(clean.size()) == copier_header_present)
        return report_failure(text_combine_clean_headered, clean_name);
    size_t count = patches.size();
    std::vector<patch_description> described(count);
    for (size_t i = 0; i < count; ++i) {
        const std::vector<uint8_t>& bytes = *patches[i].bytes;
        const patch_format_row* row = patch_format_of_magic(bytes.data(), bytes.size());
        if (row == nullptr)
            return report_failure(text_patch_not_a_patch, patches[i].name, patch_format_names().c_str());
        patch_format format = row->format;
        // IPS records nothing about the ROM it was made from, so there would be no way to tell
        // what to place it on.
        if (format == patch_ips)
            return report_failure(text_combine_ips, patches[i].name);
        // A damaged patch is named as such, not as a patch for another ROM:
        // applying it says what is wrong.
        bool readable = describe_patch(bytes.data(), bytes.size(), described[i]) == patch_described;
        if (!readable || described[i].patch_crc_found != described[i].patch_crc_recorded) {
            // This trial is for the diagnosis only; its result is thrown away.
            std::vector<uint8_t> none;
            patch_apply_details details;
            patch_apply_status status = apply_patch(bytes.data(), bytes.size(), clean.data(), clean.size(), none, details);
            // If the trial went through all the same, the patch's own checksum is still wrong, so
            // that is what gets reported.
            return report_patch_failure(status == patch_applied ? patch_checksum_wrong : status, details,
                                        patches[i].name, clean_name);
        }
        // Placement takes a VCDIFF that applies as one that fits. A window without a checksum
        // would apply to the wrong ROM too and give a meaningless result.
        if (format == patch_vcdiff && !described[i].every_window_checked)
            return report_failure(text_combine_unchecked, patches[i].name);
    }

    // Place the patches, round after round, on the clean ROM or on a result
    // already made: a patch built on another waits for it.
    uint32_t clean_crc = crc32_of(clean.data(), clean.size());
    std::vector<placed_patch> placed(count);
    size_t placed_count = 0;
    // Stops when all are placed or when a round places none. Given a patch B built on A, and then
    // A itself, the first round passes over B and places A; the second finds B's source in A's
    // result.
    for (bool progress = true; progress && placed_count < count;) {
        progress = false;
        for (size_t i = 0; i < count; ++i) {
            if (placed[i].placed)
                continue;
            const std::vector<uint8_t>& bytes = *patches[i].bytes;
            const patch_description& d = described[i];
            // The clean ROM first, then the results in the order they were made.
            std::vector<long> candidates = {-1};
            // Built afresh for each patch, so a result made earlier in this same round is already
            // a candidate.
            for (const combine_step& step : report.order)
                candidates.push_back(static_cast<long>(step.patch));
            for (long candidate : candidates) {
                // The reference stays valid while placed[i] is filled: placed has its full size
                // from the start, and a candidate is already placed, so it is never i itself.
                const std::vector<uint8_t>& source =
                    candidate < 0 ? clean : placed[static_cast<size_t>(candidate)].result;
                uint32_t source_crc = candidate < 0 ? clean_crc : placed[static_cast<size_t>(candidate)].result_crc;
                // BPS and UPS say which ROM they want, so a candidate that is not that ROM is
                // passed over without applying anything.
                if (d.format != patch_vcdiff && (d.source_size != source.size() || d.source_crc != source_crc))
                    continue;
                patch_apply_details details;
                patch_apply_status status =
                    apply_patch(bytes.data(), bytes.size(), source.data(), source.size(), placed[i].result, details);
                // VCDIFF has no such record, so a mismatch in its windows only means that this
                // candidate is the wrong one.
                if (status != patch_applied && other_rom(status) && d.format == patch_vcdiff)
                    continue;
                // What remains is not a matter of the candidate: trying others would hide the real
                // cause, so the whole combination stops.
                if (status != patch_applied)
                    return report_patch_failure(status, details, patches[i].name, clean_name);
                placed[i].placed = true;
                placed[i].based_on = candidate;
                // VCDIFF carries no CRC32 of the whole result, so it is computed here; later
                // patches are matched against it.
                placed[i].result_crc = d.format == patch_vcdiff
                                           ? crc32_of(placed[i].result.data(), placed[i].result.size())
                                           : details.found_target_crc;
                // Compared with the patch's own source and not with the clean ROM, so a patch
                // built on another claims only the bytes it changed itself.
                placed[i].changes = changes_between(source, placed[i].result);
                report.order.push_back({i, candidate, d.format});
                ++placed_count;
                progress = true;
                // The first candidate that fits wins, and the clean ROM is tried before the
                // others.
                break;
            }
        }
    }
    // The patches left over fit neither the clean ROM nor any result made; the message lists what
    // each of them wants.
    if (placed_count < count) {
        std::string text = text_of(text_combine_no_order, clean_name, clean_crc,
                                   static_cast<unsigned long long>(clean.size()));
        for (size_t i = 0; i < count; ++i) {
            if (placed[i].placed)
                continue;
            const patch_description& d = described[i];
            if (d.format == patch_vcdiff) {
                text += text_of(text_combine_windows_differ, patches[i].name);
                continue;
            }
            text += text_of(text_combine_wants, patches[i].name, d.source_crc,
                            static_cast<unsigned long long>(d.source_size));
            // The patch's target is the clean ROM itself, so the ROM given already is what this
            // patch produces, which is worth saying next to what it wants.
            if (d.target_crc == clean_crc && d.target_size == clean.size())
                text += text_of(text_combine_already, patches[i].name);
        }
        text.pop_back();
        // Passed through "%s" because the text holds file names, and a percent sign in one would
        // otherwise be read as a conversion.
        return report_failure("%s", text.c_str());
    }

    // One size for every result: bytes at offsets past another's end have
    // nothing to be compared with.
    size_t size = placed[0].result.size();
    bool sizes_agree = true;
    for (const placed_patch& p : placed)
        sizes_agree = sizes_agree && p.result.size() == size;
    if (!sizes_agree) {
        std::string text = text_combine_sizes;
        for (size_t i = 0; i < count; ++i)
            text += text_of(text_combine_size_line, patches[i].name,
                            static_cast<unsigned long long>(placed[i].result.size()),
                            static_cast<unsigned long long>(placed[i].result.size()));
        text.pop_back();
        return report_failure("%s", text.c_str());
    }

    // Each pair is taken once with a below b, which gives every conflict first < second. Patches
    // on one chain are not compared, since the later one is meant to override; two patches built
    // on the same third one are.
    for (size_t a = 0; a < count; ++a)
        for (size_t b = a + 1; b < count; ++b)
            if (!builds_on(placed, a, b) && !builds_on(placed, b, a))
                conflicts_of(placed[a], placed[b], a, b, report.conflicts);
    if (!report.conflicts.empty()) {
        // The conflicts were gathered pair by pair; sorting makes the list run through the ROM by
        // offset. The ties on first and second make the order the same on every run, which
        // std::sort alone would not promise.
        std::sort(report.conflicts.begin(), report.conflicts.end(),
                  [](const combine_conflict& x, const combine_conflict& y) {
                      if (x.offset != y.offset)
                          return x.offset < y.offset;
                      if (x.first != y.first)
                          return x.first < y.first;
                      return x.second < y.second;
                  });
        unsigned long long n = report.conflicts.size();
        std::string text = n == 1 ? std::string(text_combine_conflicts_one) : text_of(text_combine_conflicts, n);
        for (const combine_conflict& c : report.conflicts) {
            unsigned long long at = c.offset;
            unsigned long long length = c.length;
            const char* first = patches[c.first].name;
            const char* second = patches[c.second].name;
            text += length == 1 ? text_of(text_combine_conflict_one, at, at, first, second)
                                : text_of(text_combine_conflict, at, at, length, length, first, second);
        }
        text.pop_back();
        return report_failure("%s", text.c_str());
    }

    // The changes in the order applied: a patch built on another comes after it.
    combined.assign(clean.begin(), clean.begin() + static_cast<std::ptrdiff_t>(std::min(clean.size(), size)));
    combined.resize(size, 0);
    // Later steps overwrite earlier ones, which is right for a chain. Between unrelated patches
    // the order has no effect, since any byte both change has the same value in both.
    for (const combine_step& step : report.order) {
        const placed_patch& p = placed[step.patch];
        for (const change_run& run : p.changes)
            std::memcpy(combined.data() + run.start, p.result.data() + run.start, run.end - run.start);
    }
    // Counted on the final bytes and not by adding up the patches: a byte two of them change
    // counts once, and one that a later patch restores does not count.
    for (const change_run& run : changes_between(clean, combined))
        report.bytes_changed += run.end - run.start;
    report.result_size = combined.size();
    report.result_crc = crc32_of(combined.data(), combined.size());
    return 0;
}

int combine_patch_files(const char* clean_path, const std::vector<const char*>& patch_paths,
                        const char* output_path, const combine_options& options, combine_report& report)
{
    try {
        std::vector<uint8_t> clean;
        // Slot 0 is the clean ROM and slot i + 1 is patch i, so that the output can be compared
        // with all of them.
        std::vector<file_identity> inputs(patch_paths.size() + 1);
        if (read_release_input(clean_path, clean, &inputs[0]) != 0)
            return 1;
        // Given its full size before the loop because each combine_input keeps a pointer to an
        // element; growing the vector would leave those pointers dangling.
        std::vector<std::vector<uint8_t>> patch_bytes(patch_paths.size());
        std::vector<combine_input> patches;
        for (size_t i = 0; i < patch_paths.size(); ++i) {
            if (read_release_input(patch_paths[i], patch_bytes[i], &inputs[i + 1]) != 0)
                return 1;
            patches.push_back({patch_paths[i], &patch_bytes[i]});
        }
        // Done before combining, so an unusable output path is refused without the work.
        if (check_release_output(output_path, inputs.data(), inputs.size()) != 0)
            return 1;
        std::vector<uint8_t> combined;
        if (combine_patches(clean, clean_path, patches, combined, report) != 0)
            return 1;
        if (!options.as_patch)
            return write_release_output(output_path, combined);
        std::vector<uint8_t> patch;
        // The patch is made from the clean ROM to the combined one, so it replaces all the patches
        // given.
        if (make_patch_bytes(clean, combined, options.format, patch, nullptr) != 0)
            return 1;
        report.patch_size = patch.size();
        return write_release_output(output_path, patch);
    } catch (const std::bad_alloc&) {
        return report_failure("%s", text_no_memory);
    }
}
