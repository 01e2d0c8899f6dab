/*
 * Builds a release in memory: the patches, the LEIAME and the page, plus the text of the small
 * file that remembers name, version and authors. build_release drives it and fills one report as
 * it goes; release_readme and the page's facts draw on that report, so the stem, sizes, digests
 * and patches must come first. The disk is touched in read_release_file alone, which reads.
 */
#include "workflows/releases/release.h"

#include <algorithm>
#include <cstdarg>
#include <filesystem>
#include <new>
#include <system_error>

#include "base/counts.h"
#include "base/files.h"
#include "base/messages.h"
#include "patch/patch.h"
#include "patch/patch_description.h"
#include "project/text_encoding.h"
#include "rom/internal_header.h"
#include "workflows/releases/patch_files.h"
#include "workflows/releases/release_page.h"
#include "workflows/releases/releases_texts.h"
#include "workflows/common/common_texts.h"

namespace fs = std::filesystem;

namespace {

// Both limits count bytes, not letters: an accented letter such as "é" takes two in UTF-8.
constexpr size_t longest_field = 200;
constexpr size_t longest_stem = 200;
constexpr const char readme_name[] = "LEIAME.txt";
constexpr const char language_tag[] = "(PT-BR)";

// Declared apart from the definition because GCC takes no attribute after the parameters of a
// definition. It lets the compiler check the arguments from the second on against the format.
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

std::string lower_ascii(std::string text)
{
    // Only A to Z change, whatever the locale, so the bytes of UTF-8 letters stay as they are.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Windows refuses these characters in names, and the others take them badly.
bool refused_in_names(unsigned char c)
{
    // Bytes from 0x80 up are let through, which keeps UTF-8 letters whole.
    return c < 0x20 || c == 0x7F || c == '<' || c == '>' || c == ':' || c == '"' || c == '/' || c == '\\' ||
           c == '|' || c == '?' || c == '*';
}

// Cuts text to at most limit bytes without splitting a UTF-8 sequence.
std::string cut_utf8(const std::string& text, size_t limit)
{
    if (text.size() <= limit)
        return text;
    size_t end = limit;
    // text[end] is the first byte left out; while it continues a sequence, the cut moves back to
    // that sequence's start. "aé" is 61 C3 A9: with limit 2 the cut falls on A9, moves to C3 and
    // leaves "a".
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

// Each refused byte becomes one underscore, so the length stays the same until the cut. The
// trimming must follow the cut, which can itself leave a dot or a blank at the end. A name of
// nothing but dots and blanks ends up empty and gets the fixed name.
std::string safe_name(const std::string& wanted)
{
    std::string name;
    for (char c : wanted)
        name.push_back(refused_in_names(static_cast<unsigned char>(c)) ? '_' : c);
    name = cut_utf8(name, longest_stem);
    while (!name.empty() && (name.back() == '.' || name.back() == ' '))
        name.pop_back();
    while (!name.empty() && name.front() == ' ')
        name.erase(name.begin());
    if (name.empty())
        name = "lancamento";
    // CON, PRN, AUX, NUL, COM1-9 and LPT1-9 name devices on Windows, with any extension.
    std::string device = lower_ascii(name.substr(0, name.find('.')));
    // The comparison uses the lower-case part before the first dot: "Aux.v2" gives "aux" and
    // becomes "_Aux.v2", while "auxiliar" passes.
    static const char* const devices[] = {"con", "prn", "aux", "nul"};
    bool reserved = std::find_if(std::begin(devices), std::end(devices),
                                 [&](const char* d) { return device == d; }) != std::end(devices);
    // The length is tested first so that device[3] exists. COM0 and COM10 aren't matched.
    if (device.size() == 4 && (device.compare(0, 3, "com") == 0 || device.compare(0, 3, "lpt") == 0) &&
        device[3] >= '1' && device[3] <= '9')
        reserved = true;
    if (reserved)
        name.insert(0, "_");
    return name;
}

int check_field(const std::string& value, const char* field)
{
    if (!is_utf8(value))
        return report_failure(text_release_not_utf8, field);
    // The release file holds one field to a line, so a break inside a value would make
    // read_release_file see a further line and refuse it or take it for another field.
    if (value.find_first_of("\r\n") != std::string::npos)
        return report_failure(text_release_line_break, field);
    if (value.size() > longest_field)
        return report_failure(text_release_too_long, field);
    return 0;
}

// Removes blanks and tabs only; a CR stays, which is why read_release_file takes it off itself.
std::string trimmed(const std::string& text)
{
    size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos)
        return "";
    size_t end = text.find_last_not_of(" \t");
    return text.substr(start, end - start + 1);
}

std::string digests_text(const digest_set& d)
{
    return text_of(text_readme_digests, d.crc32, hex_text(d.md5).c_str(), hex_text(d.sha1).c_str(),
                   hex_text(d.sha256).c_str());
}

// LF lines to CR LF, the line ends every Windows editor shows.
std::string crlf(const std::string& text)
{
    // The input must have bare LF ends: a CR LF already there would come out as CR CR LF.
    std::string out;
    // Room for about one line break in 32 characters; a wrong guess costs only a reallocation.
    out.reserve(text.size() + text.size() / 32);
    for (char c : text) {
        if (c == '\n')
            out.push_back('\r');
        out.push_back(c);
    }
    return out;
}

std::vector<uint8_t> bytes_of(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Judged from the size alone. Any answer other than a header present makes image_start give 0, so
// the file is then taken whole.
bool headered(size_t size) { return copier_header_of(size) == copier_header_present; }
size_t image_start(size_t size) { return headered(size) ? static_cast<size_t>(copier_header_size) : 0; }

}  // namespace

// Name "Jogo" with version "1.0" gives "Jogo (PT-BR) v1.0", and version "v2" gives "Jogo (PT-BR)
// v2" without a second v. The tag is looked for without regard to case, so "Jogo (pt-br)" keeps
// its own.
std::string release_file_stem(const release_info& info)
{
    std::string stem = trimmed(info.name);
    if (lower_ascii(stem).find(lower_ascii(language_tag)) == std::string::npos)
        stem += std::string(" ") + language_tag;
    std::string version = trimmed(info.version);
    if (!version.empty())
        stem += (version[0] == 'v' || version[0] == 'V' ? " " : " v") + version;
    return safe_name(stem);
}

std::string release_metadata(const release_info& info)
{
    std::string text = "Nome: " + info.name + "\nVersão: " + info.version + "\n";
    if (!info.authors.empty())
        text += "Autores: " + info.authors + "\n";
    return text;
}

// A name or version of blanks alone counts as missing, while the authors may be empty. The first
// field that fails sets the message and the others aren't looked at.
int check_release_info(const release_info& info)
{
    if (trimmed(info.name).empty())
        return report_failure("%s", text_release_needs_name);
    if (trimmed(info.version).empty())
        return report_failure("%s", text_release_needs_version);
    if (check_field(info.name, text_release_field_name) != 0 ||
        check_field(info.version, text_release_field_version) != 0 ||
        check_field(info.authors, text_release_field_authors) != 0)
        return 1;
    return 0;
}

std::string release_file_text(const release_info& info)
{
    return crlf("# gmtool release: o nome, a versão e os autores do lançamento\n"
                "nome=" + info.name + "\nversao=" + info.version + "\nautores=" + info.authors + "\n");
}

int read_release_file(const char* path, release_info& info, bool& found)
{
    found = false;
    // Only an absent path means there is no release file; one that exists but can't be read is an
    // error, with found still false.
    if (kind_of_path(path) == path_absent)
        return 0;
    std::vector<uint8_t> bytes;
    file_status read = read_regular_file(path, 1u << 16, bytes);
    if (read != file_ok)
        return report_file_failure(read, path);
    std::string text(bytes.begin(), bytes.end());
    // Left in place, the mark would stick to the first line's key or "#" and the line would be
    // refused.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)  // an editor's BOM
        text.erase(0, 3);
    if (!is_utf8(text))
        return report_failure(text_release_file_not_utf8, path);
    // Filled apart from info, so a bad line further down leaves the caller's values untouched.
    release_info read_info;
    unsigned number = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without LF ends at the text's end; start then passes the size and the loop
        // stops.
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // Blank lines and comments count too, so the number in the message matches the one an
        // editor shows.
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (trimmed(line).empty() || trimmed(line)[0] == '#')
            continue;
        // The first "=" splits the line, so "nome=A=B" gives the value "A=B". A line without one
        // has an empty key and is refused below. When a key is repeated, the last value holds.
        size_t equals = line.find('=');
        std::string key = equals == std::string::npos ? "" : trimmed(line.substr(0, equals));
        std::string value = equals == std::string::npos ? "" : trimmed(line.substr(equals + 1));
        if (key == "nome")
            read_info.name = value;
        else if (key == "versao")
            read_info.version = value;
        else if (key == "autores")
            read_info.authors = value;
        else
            return report_failure(text_release_file_bad_line, path, number);
    }
    info = read_info;
    found = true;
    return 0;
}

// Needs a report whose stem, sizes, digests and IPS result are already filled. The text is put
// together with LF ends and converted once, at the end.
std::string release_readme(const release_info& info, const release_build_report& r)
{
    const std::string bps = r.stem + ".bps";
    const std::string page = r.stem + ".html";
    std::string text = "\xEF\xBB\xBF" + text_of(text_readme_title, info.name.c_str(), info.version.c_str());
    if (!info.authors.empty())
        text += text_of(text_readme_authors, info.authors.c_str());
    text += text_readme_intro;
    text += text_readme_files;
    text += text_of(text_readme_file_bps, bps.c_str(), static_cast<unsigned long long>(r.bps_size));
    // IPS is made on the files as they are, so the reader must be told whether the ROM has to have
    // a copier header ("com") or not ("sem").
    if (r.ips_written)
        text += text_of(text_readme_file_ips, (r.stem + ".ips").c_str(), static_cast<unsigned long long>(r.ips_size),
                        r.clean_headered ? "com" : "sem");
    text += text_of(text_readme_file_page, page.c_str());
    text += text_readme_clean;
    text += text_of(text_readme_file_size, static_cast<unsigned long long>(r.clean_file_size));
    // Gives the size of the other form of the same ROM: the bare image when the file has a header,
    // image plus header when it doesn't. A bare image of 1048576 bytes is listed with 1049088.
    text += r.clean_headered ? text_of(text_readme_copier_yes, static_cast<unsigned long long>(r.clean_image_size))
                             : text_of(text_readme_copier_no,
                                       static_cast<unsigned long long>(r.clean_image_size + static_cast<uint64_t>(copier_header_size)));
    text += text_readme_image_hashes;
    text += digests_text(r.clean);
    text += text_of(text_readme_result, static_cast<unsigned long long>(r.result_image_size));
    text += digests_text(r.result);
    text += text_of(text_readme_how, page.c_str(), bps.c_str(), r.stem.c_str(), bps.c_str());
    text += text_readme_wrong_rom;
    return crlf(text);
}

int build_release(const std::vector<uint8_t>& clean_file, const std::vector<uint8_t>& result_file,
                  const release_info& info, bool with_ips, std::vector<release_file>& files,
                  release_build_report* report)
{
    release_build_report local;
    // The later steps read the report back, so a local one stands in when the caller passes null.
    release_build_report& r = report ? *report : local;
    r = release_build_report{};
    files.clear();
    if (check_release_info(info) != 0)
        return 1;
    try {
        r.stem = release_file_stem(info);
        r.clean_headered = headered(clean_file.size());
        r.clean_file_size = clean_file.size();
        const size_t clean_start = image_start(clean_file.size());
        const size_t result_start = image_start(result_file.size());
        r.clean_image_size = clean_file.size() - clean_start;
        r.result_image_size = result_file.size() - result_start;
        // The sizes must be compared first: std::equal reads as many bytes of the result as the
        // clean image has and would run past a shorter one. Headers are left out, so files that
        // differ only there count as unchanged.
        if (r.clean_image_size == r.result_image_size &&
            std::equal(clean_file.begin() + static_cast<std::ptrdiff_t>(clean_start), clean_file.end(),
                       result_file.begin() + static_cast<std::ptrdiff_t>(result_start)))
            return report_failure("%s", text_release_unchanged);
        if (compute_digests(clean_file.data() + clean_start, r.clean_image_size, r.clean) != digest_done ||
            compute_digests(result_file.data() + result_start, r.result_image_size, r.result) != digest_done)
            return report_failure("%s", text_patch_digests_unavailable);

        std::vector<uint8_t> made;
        // Gets the whole files, since make_patch_bytes takes the copier headers off for BPS
        // itself.
        if (make_patch_bytes(clean_file, result_file, patch_bps, made, nullptr) != 0)
            return 1;
        release_file bps{r.stem + ".bps", {}};
        if (set_bps_metadata(made, release_metadata(info), bps.bytes) != bps_metadata_set)
            return report_failure("%s", text_no_memory);
        r.bps_size = bps.bytes.size();
        // The BPS patch has to be the first entry, as the page below takes its bytes from
        // files.front().
        files.push_back(bps);
        if (with_ips) {
            // A result too large for IPS doesn't stop the release: the report notes it and the
            // LEIAME leaves the IPS file out. The whole file's size counts, header included, as
            // IPS covers it all.
            if (result_file.size() > ips_largest_result) {
                r.ips_too_large = true;
            } else {
                release_file ips{r.stem + ".ips", {}};
                if (make_patch_bytes(clean_file, result_file, patch_ips, ips.bytes, nullptr) != 0)
                    return 1;
                r.ips_written = true;
                r.ips_size = ips.bytes.size();
                files.push_back(std::move(ips));
            }
        }
        // Made only now because it states the sizes of the patches and whether there is an IPS
        // one.
        files.push_back({readme_name, bytes_of(release_readme(info, r))});
        release_page_facts facts;
        facts.name = info.name;
        facts.version = info.version;
        facts.authors = info.authors;
        facts.file_stem = r.stem;
        facts.source_file_size = r.clean_file_size;
        facts.source_image_size = r.clean_image_size;
        facts.source_headered = r.clean_headered;
        // Eight digits with leading zeros: 0x1A2B becomes "00001A2B".
        facts.source_crc32 = text_of("%08X", r.clean.crc32);
        facts.source_sha1 = hex_text(r.clean.sha1);
        files.push_back({r.stem + ".html", bytes_of(release_page(facts, files.front().bytes))});
        return 0;
    } catch (const std::bad_alloc&) {
        // Drops the files already made, so the caller doesn't get part of a release.
        files.clear();
        return report_failure("%s", text_no_memory);
    }
}
