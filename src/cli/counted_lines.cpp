/*
 * Builds the sentences that report counts, with wording that agrees in number. takes_singular
 * chooses between two whole sentences, while agreeing chooses a single word or text to put into
 * one. The functions only return strings; printing is left to the caller. Because the arguments go
 * to printf-like formats, their order and types must match the texts they are paired with.
 */
#include "cli/counted_lines.h"

#include "base/counts.h"
#include "base/messages.h"
#include "cli/cli_texts.h"

namespace {

// Picks the word for a byte count, so that callers need not repeat the pair of texts.
const char* bytes_word(unsigned long long count) { return agreeing(count, text_cli_byte, text_cli_bytes); }

}  // namespace

std::string extracted_line(int graphics, const std::string& folder, const std::string& project)
{
    // Both sentences get the same arguments, the count included, so the singular text has to take
    // them in the same order as the plural one.
    if (takes_singular(graphics))
        return format_text(text_cli_extracted_one, graphics, folder.c_str(), project.c_str());
    return format_text(text_cli_extracted, graphics, folder.c_str(), project.c_str());
}

std::string pictures_written_line(int pictures, const std::string& folder)
{
    if (takes_singular(pictures))
        return format_text(text_cli_pictures_written_one, pictures, folder.c_str());
    return format_text(text_cli_pictures_written, pictures, folder.c_str());
}

std::string graphics_written_line(int files, const std::string& folder)
{
    if (takes_singular(files))
        return format_text(text_cli_graphics_written_one, files, folder.c_str());
    return format_text(text_cli_graphics_written, files, folder.c_str());
}

std::string catalog_written_line(int graphics, const std::string& page)
{
    if (takes_singular(graphics))
        return format_text(text_cli_catalog_written_one, graphics, page.c_str());
    return format_text(text_cli_catalog_written, graphics, page.c_str());
}

std::string force_hint_line(size_t edited_files)
{
    return agreeing(edited_files, text_cli_force_hint_one, text_cli_force_hint);
}

std::string force_pictures_hint_line(size_t edited_pictures)
{
    return agreeing(edited_pictures, text_cli_force_pictures_hint_one, text_cli_force_pictures_hint);
}

std::string changed_totals_line(int written, int unchanged, unsigned long long data, int pointers,
                                unsigned long long free)
{
    // A pointer takes three bytes, so 1000 bytes of data and 5 pointers make 1015 written. The sum
    // is done in unsigned long long to keep it from overflowing an int.
    const unsigned long long all = data + 3ull * static_cast<unsigned long long>(pointers);
    return format_text(text_cli_changed_totals, written, unchanged, agreeing(all, text_cli_written_one, text_cli_written),
                       all, all, bytes_word(all), data, data, pointers,
                       agreeing(pointers, text_cli_pointer, text_cli_pointers), free, free, bytes_word(free));
}

std::string insert_done_line(const std::string& rom, const std::string& backup, uint32_t used, uint32_t maximum)
{
    // Needs used to be no larger than maximum: the subtraction is unsigned and would otherwise
    // wrap to a huge number. With 900 of 1000 used, 100 are left.
    uint32_t left = maximum - used;
    const char* used_word = agreeing(used, text_cli_used_one, text_cli_used);
    const char* left_word = agreeing(left, text_cli_left_one, text_cli_left);
    // An empty backup path means that none was made, and the sentence then leaves it out. The
    // remaining arguments are the same in both cases.
    if (backup.empty())
        return format_text(text_cli_insert_done, rom.c_str(), used_word, used, used, maximum, maximum, bytes_word(maximum),
                           left_word, left, left, bytes_word(left));
    return format_text(text_cli_insert_done_backup, rom.c_str(), backup.c_str(), used_word, used, used, maximum, maximum,
                       bytes_word(maximum), left_word, left, left, bytes_word(left));
}

std::string resized_line(uint32_t record, uint32_t size, uint32_t declared, const std::string& file)
{
    // Equal sizes would fall through to the smaller wording, so this is meant for records whose
    // size really changed; warn_resized filters them by the resized flag.
    if (size > declared)
        return takes_singular(size) ? format_text(text_cli_resized_larger_one, record, size, declared, file.c_str())
                                    : format_text(text_cli_resized_larger, record, size, declared, file.c_str());
    return takes_singular(size) ? format_text(text_cli_resized_smaller_one, record, size, declared, file.c_str())
                                : format_text(text_cli_resized_smaller, record, size, declared, file.c_str());
}

std::string insert_missing_line(unsigned long long missing, bool optimal)
{
    // The caller tells whether the optimal method was already in use, and each case has its own
    // pair of sentences.
    if (optimal)
        return takes_singular(missing) ? format_text(text_cli_insert_missing_optimal_one, missing, missing)
                                       : format_text(text_cli_insert_missing_optimal, missing, missing);
    return takes_singular(missing) ? format_text(text_cli_insert_missing_one, missing, missing)
                                   : format_text(text_cli_insert_missing, missing, missing);
}

std::string dry_run_total_line(unsigned long long used, uint32_t maximum, uint32_t position)
{
    // The larger value decides the direction of the subtraction, so neither branch can wrap: 130
    // of 120 gives 10 missing, 100 of 120 gives 20 left. An exact fit takes the second branch with
    // 0 left.
    if (used > maximum) {
        unsigned long long missing = used - maximum;
        return format_text(text_cli_dry_run_total, used, used, maximum, maximum, bytes_word(maximum), position,
                           agreeing(missing, text_cli_missing_one, text_cli_missing), missing, missing, bytes_word(missing));
    }
    unsigned long long left = maximum - used;
    return format_text(text_cli_dry_run_total, used, used, maximum, maximum, bytes_word(maximum), position,
                       agreeing(left, text_cli_left_one, text_cli_left), left, left, bytes_word(left));
}

std::string packed_line(uint32_t unpacked, uint32_t packed)
{
    // The unpacked count governs both its unit and the verb form after it, while the packed count
    // governs only its own unit.
    return format_text(text_cli_packed, unpacked, bytes_word(unpacked), unpacked,
                       agreeing(unpacked, text_cli_packed_one, text_cli_packed_many), packed, bytes_word(packed), packed);
}

std::string unpacked_line(uint32_t address, uint32_t produced, uint32_t consumed)
{
    // Two counts need agreement separately: produced is what came out and consumed is what was
    // read, so one may be singular while the other is plural.
    return format_text(text_cli_unpacked, address, produced, bytes_word(produced), produced,
                       agreeing(produced, text_cli_unpacked_one, text_cli_unpacked_many), consumed, bytes_word(consumed),
                       consumed, agreeing(consumed, text_cli_packed_one, text_cli_packed_many));
}
