/*
 * Unpacks one compressed stream of a ROM into a file, and packs one file into a stream. Each
 * public function clears the report, runs its checked helper and turns a failed allocation into a
 * reported failure. The helpers hold the whole result in memory before they touch the output path,
 * so a damaged stream or an empty input leaves an existing output as it was. Both write through
 * one function that compares file identities first.
 */
#include <new>
#include <vector>

#include "base/files.h"
#include "base/messages.h"
#include "workflows/common/common_texts.h"
#include "workflows/common/rom_cursor_adapter.h"
#include "workflows/rom_jobs/rom_jobs.h"
#include "workflows/rom_jobs/rom_jobs_texts.h"

namespace {

// Writes a job's output, which must not be the file it was made from.
enum output_source { output_from_rom, output_from_input };

int write_output_file(const char* path, const uint8_t* bytes, size_t count, const file_identity& input,
                      output_source source)
{
    file_identity output;
    // Compares identities, not path texts, so another spelling of the source's path is refused
    // too. An output that cannot be identified, such as one not yet created, goes on to the write,
    // which reports its own failure.
    if (identify_file(path, output) == file_ok && same_file(output, input))
        return source == output_from_rom ? report_failure(text_output_is_rom, path)
                                         : report_failure(text_output_is_input, path);
    file_status written = write_regular_file(path, bytes, count);
    if (written != file_ok)
        return report_file_failure(written, path);
    return 0;
}

int unpack_checked(const char* rom_path, uint32_t address, uint32_t declared_size, const char* out_path,
                   unpack_report& out)
{
    rom_image rom;
    set_path(rom, rom_path);
    file_status loaded = static_cast<file_status>(load(rom));
    if (loaded != file_ok)
        return report_rom_load_failure(loaded, rom_path);
    seek(rom, address, addr_hirom);
    // Asks for one byte only, because the packed length is not known until the stream is decoded.
    if (!cursor_in_image(rom, 1))
        return report_failure(text_address_outside_rom, address);
    lz_unpacked unpacked;
    if (lz_decompress_at_cursor(rom, declared_size, unpacked) != 0)
        return report_failure(text_damaged_stream, address);
    if (write_output_file(out_path, unpacked.bytes.data(), unpacked.bytes.size(), rom.identity,
                          output_from_rom) != 0)
        return 1;
    // Filled in only after the write succeeded, so a failed job leaves the report cleared.
    out.produced = static_cast<uint32_t>(unpacked.produced);
    out.consumed = static_cast<uint32_t>(unpacked.consumed);
    return 0;
}

int pack_checked(const char* in_path, const char* out_path, lz_method method, pack_report& out)
{
    std::vector<uint8_t> input;
    file_identity identity;
    file_status read = read_regular_file(in_path, lz_max_input, input, &identity);
    if (read == file_over_limit)
        read = file_no_memory;  // no job here could hold it
    if (read != file_ok)
        return report_file_failure(read, in_path);
    if (input.empty())
        return report_failure(text_graphic_empty, in_path);
    lz_encoder encoder;
    encoder.method = method;
    if (lz_compress(encoder, input.data(), input.size()) != 0)
        return report_failure(text_no_memory);  // the input is within the encoders' limit
    // The stream's length is packed_size, not the size of the output buffer.
    if (write_output_file(out_path, encoder.output.data(), static_cast<size_t>(encoder.packed_size), identity,
                          output_from_input) != 0)
        return 1;
    out.unpacked = static_cast<uint32_t>(input.size());
    out.packed = static_cast<uint32_t>(encoder.packed_size);
    return 0;
}

}  // namespace

int unpack_stream(const char* rom_path, uint32_t address, uint32_t declared_size, const char* out_path,
                  unpack_report* report)
{
    unpack_report local;
    // With no report given, the counts go to a local, so the helper needs no null test.
    unpack_report& out = report ? *report : local;
    out = unpack_report{};
    try {
        return unpack_checked(rom_path, address, declared_size, out_path, out);
    } catch (const std::bad_alloc&) {
        return report_failure(text_no_memory);
    }
}

int pack_file(const char* in_path, const char* out_path, lz_method method, pack_report* report)
{
    pack_report local;
    pack_report& out = report ? *report : local;
    // Cleared before anything can fail, so a reused report keeps no counts from an earlier job.
    out = pack_report{};
    try {
        return pack_checked(in_path, out_path, method, out);
    } catch (const std::bad_alloc&) {
        // The encoders' working memory grows with the input.
        return report_failure(text_no_memory);
    }
}
