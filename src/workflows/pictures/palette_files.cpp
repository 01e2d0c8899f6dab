/*
 * Reads palettes from files, cuts single rows out of them and writes them out again in another
 * format. An export settles the format, reads the source through read_palette_file, checks the
 * output, picks the words to write and replaces the output in one step. Colours stay 16-bit SNES
 * words along that path; palette_row_of converts them to a palette for callers that need one row
 * as colours. The extension rules here both choose a format and judge whether a given format suits
 * a name.
 */
#include "workflows/pictures/palette_files.h"

#include <cctype>
#include <new>

#include "base/messages.h"
#include "workflows/common/common_texts.h"
#include "workflows/pictures/pictures_texts.h"

namespace {

std::string extension_of(const std::string& path)
{
    size_t slash = path.find_last_of("/\\");
    size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: in a.b/colours it starts no extension, so
    // the result is empty.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    std::string ext = path.substr(dot + 1);
    // Lower case lets .PAL and .pal select the same format. The cast to unsigned char is needed
    // because tolower is undefined for negative values, which a plain char may hold.
    for (char& ch : ext)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return ext;
}

// The name a GIMP palette carries: the output's file name without its extension.
std::string palette_name(const std::string& path)
{
    size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.find_last_of('.');
    // A dot in first place starts a hidden file's name, not an extension, so .pal stays whole
    // instead of becoming an empty name.
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

int report_replacement(replace_status status, const std::string& path)
{
    switch (status) {
    case replace_done:
        return 0;
    case replace_read_only:
        return report_failure(text_output_read_only, path.c_str());
    case replace_not_regular:
        return report_failure(text_output_not_regular, path.c_str());
    case replace_no_temporary:
        return report_failure(text_no_temporary_file, temporary_file_path(resolved_file_path(path)).c_str());
    case replace_write_failed:
        return report_failure(text_temporary_write_failed, temporary_file_path(resolved_file_path(path)).c_str());
    case replace_rename_failed:
    case replace_changed:  // only with expected bytes, not given here
    case replace_no_link:  // only from linking
        break;
    }
    return report_failure(text_replace_failed, path.c_str());
}

int export_checked(const palette_export_options& options, palette_export_report& report)
{
    palette_file_format format = options.format;
    // A format given by the caller wins, and the name is then not consulted; otherwise an unknown
    // extension ends the export before anything is read.
    if (!options.format_given && !palette_format_of_name(options.output, format))
        return report_failure(text_palette_output_format, options.output.c_str());
    // Every check comes before the one write; the output may not be the source.
    path_kind kind = kind_of_path(options.output.c_str());
    // An absent output is fine, as the replacement creates it; a folder or other special file is
    // refused.
    if (kind != path_absent && kind != path_regular)
        return report_failure(text_output_not_regular, options.output.c_str());
    std::vector<file_identity> inputs;
    palette_colours colours;
    if (read_palette_file(options.source, options.reading, colours, &inputs, &report.warnings) != 0)
        return 1;
    file_identity output;
    // Compares what the files are, not how their paths are spelt. An output that does not exist
    // yet cannot be identified and passes. inputs[0] is there because a successful
    // read_palette_file has appended the source's identity.
    if (identify_file(options.output.c_str(), output) == file_ok && same_file(output, inputs[0]))
        return report_failure(text_output_is_input, options.output.c_str());
    // Only the read-only answer stops here; other obstacles are reported by the replacement
    // itself.
    if (check_replaceable(options.output) == replace_read_only)
        return report_failure(text_output_read_only, options.output.c_str());
    std::vector<uint16_t> words = colours.words;
    if (options.bpp != 0) {
        palette row;
        // The converted row is not used further: the call serves to check the range and report a
        // short palette, which the copy below relies on.
        if (palette_row_of(colours, options.source, options.bpp, options.row, row) != 0)
            return 1;
        size_t count = size_t{1} << options.bpp;
        // Copies the row's words unconverted. For bpp 4 and row 2, count is 16 and words 32 to 47
        // are taken.
        words.assign(colours.words.begin() + static_cast<long>(count * static_cast<size_t>(options.row)),
                     colours.words.begin() + static_cast<long>(count * (static_cast<size_t>(options.row) + 1)));
    } else if (words.size() > 256) {
        // Without a depth the whole palette is written, which is accepted up to 256 colours; a
        // longer source needs a depth and a row.
        return report_failure(text_palette_over_256, options.source.c_str(), static_cast<unsigned long>(words.size()));
    }
    std::vector<uint8_t> bytes = palette_file_bytes(words, format, palette_name(options.output));
    if (report_replacement(replace_file_atomically(options.output, bytes.data(), bytes.size()), options.output) != 0)
        return 1;
    // These fields are set only after the write succeeded, while warnings are already in the
    // report from the reading step.
    report.source_name = palette_source_name(colours);
    report.format = format;
    report.colours = words.size();
    return 0;
}

}  // namespace

int read_palette_file(const std::string& path, palette_raw_reading reading, palette_colours& out,
                      std::vector<file_identity>* inputs, std::vector<std::string>* warnings)
{
    std::vector<uint8_t> bytes;
    file_identity identity;
    file_status read = read_regular_file(path.c_str(), largest_palette_source, bytes, &identity);
    if (read != file_ok)
        return report_file_failure(read, path.c_str());
    // Recorded once the file has been read, before its contents are judged, so a caller also gets
    // the identity of a file that is then refused.
    if (inputs)
        inputs->push_back(identity);
    palette_fault fault;
    // The finished text goes through a %s format so that a percent sign in the path is not taken
    // as a conversion.
    if (read_palette_source(bytes.data(), bytes.size(), path, reading, out, fault) != palette_source_ok)
        return report_failure("%s", palette_fault_text(fault, path).c_str());
    if (warnings)
        for (std::string& text : palette_warning_texts(out, path))
            warnings->push_back(std::move(text));
    return 0;
}

int palette_row_of(const palette_colours& colours, const std::string& path, int bpp, int row, palette& out)
{
    size_t count = size_t{1} << bpp;
    size_t needed = count * (static_cast<size_t>(row) + 1);
    // The sign test is needed on its own: for row -1 the unsigned sum above wraps to 0, so needed
    // is 0 and the size test would pass. For bpp 4 and row 2, needed is 48, the end of the row and
    // not just its 16 colours.
    if (row < 0 || colours.words.size() < needed) {
        // Raw SNES colours keep the text in bytes they always had.
        if (colours.kind == source_snes_colours)
            return report_failure(text_palette_too_short, path.c_str(), row, static_cast<int>(count),
                                  static_cast<long>(2 * needed), static_cast<long>(2 * colours.words.size()));
        return report_failure(text_palette_row_short, path.c_str(), row, static_cast<int>(count),
                              static_cast<unsigned long>(needed), static_cast<unsigned long>(colours.words.size()));
    }
    // Built aside and moved at the end, so out is changed only on success.
    palette colours_of_row(count);
    for (size_t i = 0; i < count; ++i)
        colours_of_row[i] = snes_colour(colours.words[count * static_cast<size_t>(row) + i]);
    out = std::move(colours_of_row);
    return 0;
}

bool palette_format_of_name(const std::string& path, palette_file_format& format)
{
    std::string ext = extension_of(path);
    if (ext == "gpl")
        format = palette_file_gimp;
    else if (ext == "act")
        format = palette_file_act;
    else if (ext == "pal")
        format = palette_file_jasc;
    else if (ext == "bin" || ext == "cgr")
        format = palette_file_snes;
    else
        return false;
    // An unknown extension returned earlier with format untouched, so callers may pass in a
    // default.
    return true;
}

bool palette_format_fits_name(const std::string& path, palette_file_format format)
{
    palette_file_format named = palette_file_gimp;
    // A name without a known extension promises nothing, so any format fits it.
    if (!palette_format_of_name(path, named))
        return true;
    // The .pal extension is shared: it selects JASC by default, but raw SNES colours are accepted
    // under it as well.
    return named == format || (extension_of(path) == "pal" && format == palette_file_snes);
}

int export_palette_file(const palette_export_options& options, palette_export_report* report)
{
    palette_export_report local;
    palette_export_report& out = report ? *report : local;
    // Clears what an earlier export left in the caller's report, so a failure does not show old
    // results.
    out = palette_export_report{};
    try {
        return export_checked(options, out);
    } catch (const std::bad_alloc&) {
        return report_failure(text_no_memory);
    }
}
