// A translation's release in one step: from the clean ROM and the result of
// insertion, a folder with the BPS patch (its metadata naming the release),
// the IPS one when asked, a LEIAME that says which ROM it needs (the hashes
// ROM lists give) and how to apply it, and the page that applies it in a
// browser. Built on buffers; the job writes every file atomically at the end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "patch/checksums.h"
#include "workflows/rom_jobs/rom_jobs.h"

// The release's name, version and authors (UTF-8), remembered in the project.
struct release_info {
    std::string name;
    std::string version;
    std::string authors;
};

// The small file beside data.xml that remembers them (data.xml's format
// stays as older versions read it). "chave=valor" lines, UTF-8, CR LF.
constexpr const char release_file_name[] = "lancamento.txt";

// Reads the release file at path: 0 with found false when there is none,
// 0 with found true and info filled, or 1 with error_text set (unreadable,
// not UTF-8, a line that is not "nome=", "versao=", "autores=" or a comment).
int read_release_file(const char* path, release_info& info, bool& found);
// The file's bytes for info.
std::string release_file_text(const release_info& info);

// The file names' stem, "NAME (PT-BR) vVERSION" (the tag left out when the
// name already has it), made safe for every platform's file system: no
// character that Windows refuses (< > : " / \ | ? * and controls), no
// trailing dots or blanks, no reserved device name, at most 200 bytes
// without splitting a UTF-8 sequence.
std::string release_file_stem(const release_info& info);
// The BPS metadata: the name, version and authors as "Chave: valor" lines.
std::string release_metadata(const release_info& info);

// The name or version is missing, too long or not UTF-8: 1 with error_text.
int check_release_info(const release_info& info);

struct release_file {
    std::string name;  // within the release folder
    std::vector<uint8_t> bytes;
};

struct release_build_report {
    std::string stem;
    bool clean_headered = false;
    uint64_t clean_file_size = 0;
    uint64_t clean_image_size = 0;
    digest_set clean;      // of the clean image without its header
    uint64_t result_image_size = 0;
    digest_set result;     // of the result's image without a header
    size_t bps_size = 0;
    bool ips_written = false;
    bool ips_too_large = false;  // asked for, but the result passes IPS's 16 MiB
    size_t ips_size = 0;
};

// The files of the release, in the order they are listed: the BPS patch, the
// IPS one (with_ips, when possible), LEIAME.txt and the page. clean_file and
// result_file are whole files (a copier header on the clean ROM is kept on
// the result, as insertion keeps it). Returns 0, or 1 with error_text set
// (the result equal to the clean ROM is refused: a release that changes nothing).
int build_release(const std::vector<uint8_t>& clean_file, const std::vector<uint8_t>& result_file,
                  const release_info& info, bool with_ips, std::vector<release_file>& files,
                  release_build_report* report);

// The LEIAME's text (UTF-8 with its BOM, CR LF) for the facts of report.
std::string release_readme(const release_info& info, const release_build_report& report);

// ---- the job ----

struct release_options {
    release_info given;        // empty fields: the remembered ones
    bool with_ips = false;
    bool force = false;        // write into a folder that holds other files
    std::string folder;        // empty: the stem, beside data.xml
    std::string clean_path;    // the clean ROM (checked by its hashes); empty: the one the project keeps
    insert_options insertion;  // the insertion whose result is released (method, fix_checksum, only_changed)
};

struct release_report {
    release_build_report build;
    std::string folder;
    std::vector<std::string> written;      // file names in the folder
    std::vector<std::string> blocking;     // refused without force: what else the folder holds
    bool remembered_changed = false;       // lancamento.txt written
};

// Reads the project and the release file, finds the clean ROM (by its
// hashes, as every patch of the project does), runs the insertion
// in memory, builds the files and writes them into the folder (made when
// missing) in one batch, each atomically; then remembers the release's name,
// version and authors. A folder that holds anything else than the files it
// would write, or files of those names with other bytes, is refused unless
// force, naming how many and the first few. Returns 0, or 1 with error_text.
int make_release(const release_options& options, release_report& report);
