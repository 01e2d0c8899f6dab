/*
 * Wraps the reading, checking and writing of base/files so that each status becomes 0, or 1 with a
 * message. The identity that read_release_input can give for an input is what check_release_output
 * compares the output with, so both come before write_release_output.
 */
#include "workflows/releases/release_files.h"

#include "base/files.h"
#include "base/messages.h"
#include "workflows/common/common_texts.h"
#include "workflows/releases/releases_texts.h"

int read_release_input(const char* path, std::vector<uint8_t>& bytes, file_identity* identity)
{
    file_status read = read_regular_file(path, largest_release_input, bytes, identity);
    if (read == file_ok)
        return 0;
    if (read == file_open_failed || read == file_read_failed)
        return report_failure(text_patch_file_unreadable, path);
    return report_file_failure(read, path);
}

int check_release_output(const char* output, const file_identity* inputs, size_t count)
{
    file_identity identity;
    // An output that can't be identified, such as one that doesn't exist yet, skips the
    // comparison. Comparing identities instead of paths also catches an input reached by another
    // spelling of its path.
    if (identify_file(output, identity) == file_ok) {
        for (size_t i = 0; i < count; ++i)
            if (same_file(identity, inputs[i]))
                return report_failure(text_patch_output_is_input, output);
    }
    replace_status status = check_replaceable(output);
    if (status == replace_not_regular)
        return report_failure(text_output_not_regular, output);
    if (status != replace_done)
        return report_failure(text_patch_output_unwritable, output);
    return 0;
}

int write_release_output(const char* output, const std::vector<uint8_t>& bytes)
{
    replace_status status = replace_file_atomically(output, bytes.data(), bytes.size());
    if (status == replace_done)
        return 0;
    if (status == replace_not_regular)
        return report_failure(text_output_not_regular, output);
    return report_failure(text_patch_output_failed, output);
}
