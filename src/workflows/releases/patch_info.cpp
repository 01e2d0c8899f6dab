/*
 * Turns the bytes of a patch or a ROM into lines of text that say what it is. file_info_text reads
 * the file once and lets describe_patch decide the path: a described patch goes to
 * patch_info_text, a damaged one ends in an error, and the rest is taken as a ROM. patch_info_text
 * handles IPS, BPS and UPS itself and hands VCDIFF to vcdiff_info_text. Text that a patch carries
 * passes through indented, after conversion to UTF-8 where needed.
 */
#include "workflows/releases/patch_info.h"

#include <new>
#include <vector>

#include "base/files.h"
#include "base/messages.h"
#include "patch/vcdiff.h"
#include "project/text_encoding.h"
#include "workflows/releases/patch_files.h"
#include "workflows/releases/release_files.h"
#include "workflows/releases/releases_texts.h"

namespace {

// The metadata's lines, indented; CR LF and lone CR end lines as LF does,
// and blank lines at the end are dropped.
std::string indented(const std::string& text)
{
    // Starting with one empty line keeps lines.back() valid from the first character on.
    // "a\r\nb\n" gives "a", "b" and an empty line that is dropped below, so the output is "  a\n
    // b\n".
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // The LF that follows ends the line; ending it at the CR too would add a blank line after
        // each CR LF.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        if (c == '\r' || c == '\n') {
            lines.emplace_back();
            continue;
        }
        // Other control characters would move the terminal's cursor.
        lines.back().push_back(static_cast<unsigned char>(c) < 0x20 && c != '\t' ? '?' : c);
    }
    // One line stays even when the text is empty, which then gives two blanks and a LF.
    while (lines.size() > 1 && lines.back().empty())
        lines.pop_back();
    std::string out;
    for (const std::string& l : lines)
        out += "  " + l + "\n";
    return out;
}

// Text the patch carries, shown as UTF-8 (else read as Windows-1252).
std::string carried_text(const std::string& text)
{
    return indented(is_utf8(text) ? text : utf8_from_windows_1252(text));
}

std::string vcdiff_info_text(const patch_description& d)
{
    std::string text = text_patch_info_vcdiff;
    unsigned long long size = d.target_size;
    text += d.windows == 1 ? format_text(text_patch_info_windows_one, size)
                           : format_text(text_patch_info_windows, size, static_cast<unsigned long long>(d.windows));
    text += format_text(text_patch_info_reads_source, static_cast<unsigned long long>(d.source_read_end));
    text += d.every_window_checked ? text_patch_info_adler_every : text_patch_info_adler_missing;
    // The name can be null, so the order of the branches matters: an unused compressor without a
    // name is shown as "?", a used one by its number, and past those two tests the name is there
    // to print.
    const char* name = vcdiff_compressor_name(d.compressor_id);
    if (d.compressor_id == 0)
        text += text_patch_info_compressor_none;
    else if (!d.sections_compressed)
        text += format_text(text_patch_info_compressor_unused, name ? name : "?");
    else if (!name)
        text += format_text(text_patch_info_compressor_unknown, static_cast<unsigned>(d.compressor_id));
    else if (d.compressor_id == vcdiff_compressor_lzma)
        text += format_text(text_patch_info_compressor, name);
    else
        text += format_text(text_patch_info_compressor_missing, name);
    if (!d.application_header.empty())
        text += text_patch_info_application + carried_text(d.application_header);
    return text;
}

}  // namespace

std::string patch_info_text(const patch_description& d)
{
    std::string text;
    // IPS leaves early because it records no size or checksum of the ROM it was made for, which
    // its last line tells the reader.
    if (d.format == patch_ips) {
        text = text_patch_info_ips;
        text += d.records == 1 ? std::string(text_patch_info_records_one)
                               : format_text(text_patch_info_records, static_cast<unsigned long long>(d.records));
        text += format_text(text_patch_info_written_end, static_cast<unsigned long long>(d.written_end));
        if (d.truncates)
            text += format_text(text_patch_info_truncates, static_cast<unsigned long long>(d.truncated_size));
        return text + text_patch_info_ips_unknown_rom;
    }
    if (d.format == patch_vcdiff)
        return vcdiff_info_text(d);
    text = d.format == patch_ups ? text_patch_info_ups : text_patch_info_bps;
    text += format_text(text_patch_info_source, static_cast<unsigned long long>(d.source_size), d.source_crc);
    text += format_text(text_patch_info_target, static_cast<unsigned long long>(d.target_size), d.target_crc);
    // A wrong patch CRC is shown with both values and isn't a failure, so the rest of the
    // description still follows.
    text += d.patch_crc_found == d.patch_crc_recorded
                ? format_text(text_patch_info_crc_right, d.patch_crc_recorded)
                : format_text(text_patch_info_crc_wrong, d.patch_crc_recorded, d.patch_crc_found);
    if (d.format == patch_ups)
        return text;
    if (d.metadata.empty())
        return text + text_patch_info_no_metadata;
    // Unlike carried_text, metadata that isn't UTF-8 gets a heading of its own, so the reader
    // knows the text was converted.
    if (is_utf8(d.metadata))
        return text + text_patch_info_metadata + indented(d.metadata);
    return text + text_patch_info_metadata_not_utf8 + indented(utf8_from_windows_1252(d.metadata));
}

int file_info_text(const char* path, std::string& text)
{
    try {
        std::vector<uint8_t> file;
        // No identity is asked for, as nothing is written that could replace the input.
        if (read_release_input(path, file, nullptr) != 0)
            return 1;
        patch_description description;
        patch_describe_status described = describe_patch(file.data(), file.size(), description);
        if (described == patch_described) {
            text = patch_info_text(description);
            return 0;
        }
        // Without this stop a damaged patch would go on to be described as a ROM.
        if (described == patch_describe_damaged)
            return report_failure(text_patch_info_damaged, path);
        rom_info_report info;
        if (describe_rom_bytes(file, info) != 0)
            return 1;
        text = rom_info_text(info);
        return 0;
    } catch (const std::bad_alloc&) {
        return report_failure("%s", text_no_memory);
    }
}
