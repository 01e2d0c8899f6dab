// The release command's job: the files of build_release written into the
// release folder after every check, in one batch.
#include <algorithm>
#include <filesystem>
#include <new>
#include <system_error>

#include "base/files.h"
#include "base/messages.h"
#include "workflows/releases/release.h"
#include "workflows/common/clean_rom.h"
#include "workflows/common/game_files.h"
#include "workflows/releases/releases_texts.h"
#include "workflows/common/common_texts.h"

namespace fs = std::filesystem;

namespace {

fs::path native_path(const std::string& utf8) { return fs::u8path(utf8); }

std::string utf8_name(const fs::path& path)
{
    auto text = path.filename().u8string();
    return std::string(text.begin(), text.end());
}

std::string joined(const std::string& folder, const std::string& name) { return folder + path_separator + name; }

// Every file the job reads: an output may be none of them (links followed).
std::vector<file_identity> inputs_of(const std::vector<std::string>& paths)
{
    std::vector<file_identity> inputs;
    for (const std::string& path : paths) {
        file_identity identity;
        if (identify_file(path.c_str(), identity) == file_ok)
            inputs.push_back(identity);
    }
    std::error_code ec;
    for (fs::directory_iterator it(native_path(graphics_folder), ec), end; !ec && it != end; it.increment(ec)) {
        file_identity identity;
        auto name = it->path().u8string();
        if (identify_file(std::string(name.begin(), name.end()).c_str(), identity) == file_ok)
            inputs.push_back(identity);
    }
    return inputs;
}

// The folder's entries that the release would not leave as they are:
// anything not among its files, and its files whose bytes differ.
int folder_blocking(const std::string& folder, const std::vector<release_file>& files,
                    std::vector<std::string>& blocking)
{
    std::error_code ec;
    fs::directory_iterator it(native_path(folder), ec);
    if (ec)
        return report_failure(text_release_folder_failed, folder.c_str());
    for (fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            return report_failure(text_release_folder_failed, folder.c_str());
        const std::string name = utf8_name(it->path());
        const release_file* ours = nullptr;
        for (const release_file& f : files)
            if (f.name == name)
                ours = &f;
        if (!ours || !file_holds(joined(folder, name), ours->bytes))
            blocking.push_back(joined(folder, name));
    }
    // The folder's own order differs between systems; the message should not.
    std::sort(blocking.begin(), blocking.end());
    return 0;
}

int release_checked(const release_options& options, release_report& r)
{
    release_info info;
    bool remembered = false;
    if (read_release_file(release_file_name, info, remembered) != 0)
        return 1;
    const release_info before = info;
    if (!options.given.name.empty())
        info.name = options.given.name;
    if (!options.given.version.empty())
        info.version = options.given.version;
    if (!options.given.authors.empty())
        info.authors = options.given.authors;
    if (check_release_info(info) != 0)
        return 1;

    // The clean ROM the project keeps, found and checked by its hashes (or
    // the one --from names), before any work: a release from an edited ROM
    // would be a patch that no player's ROM takes.
    clean_rom_search clean;
    if (find_project_clean_rom(std::string(), options.clean_path, clean) != 0)
        return 1;

    // The result as insert --output would write it, kept in memory.
    std::vector<uint8_t> result;
    insert_options insertion = options.insertion;
    insertion.dry_run = false;
    insertion.output_path.clear();
    insertion.patch_path.clear();
    insertion.result_bytes = &result;
    insert_report inserted;
    insert_settings_record settings;
    if (insert_graphics(settings, insertion, &inserted) != 0)
        return 1;
    // The copier header of the ROM the result was made from, so that the IPS
    // patch (on the files as they are) fits that dump.
    const std::vector<uint8_t> clean_file = clean_rom_shaped_like(clean.bytes, result);
    clean.bytes.clear();
    clean.bytes.shrink_to_fit();

    std::vector<release_file> files;
    if (build_release(clean_file, result, info, options.with_ips, files, &r.build) != 0)
        return 1;
    result.clear();
    result.shrink_to_fit();

    r.folder = options.folder.empty() ? r.build.stem : options.folder;
    const path_kind kind = kind_of_path(r.folder.c_str());
    if (kind != path_absent && kind != path_folder)
        return report_failure(text_release_folder_blocked, r.folder.c_str());
    if (kind == path_folder) {
        if (folder_blocking(r.folder, files, r.blocking) != 0)
            return 1;
        if (!r.blocking.empty() && !options.force) {
            const std::string names = first_file_names(r.blocking);
            if (r.blocking.size() == 1)
                return report_failure(text_release_folder_other_one, r.folder.c_str(), names.c_str());
            return report_failure(text_release_folder_other, r.folder.c_str(), static_cast<int>(r.blocking.size()),
                                  names.c_str());
        }
    }
    // The release's files may be none of the files read; lancamento.txt, which
    // is rewritten, none of them but itself.
    const std::vector<file_identity> inputs = inputs_of({project_file_name, inserted.rom_path, clean.path});
    file_identity remembered_file;
    identify_file(release_file_name, remembered_file);
    std::vector<file_replacement> batch;
    for (const release_file& f : files)
        batch.push_back({joined(r.folder, f.name), f.bytes.data(), f.bytes.size()});
    const std::string remembered_text = release_file_text(info);
    r.remembered_changed = !remembered || before.name != info.name || before.version != info.version ||
                           before.authors != info.authors ||
                           !file_holds(release_file_name,
                                       std::vector<uint8_t>(remembered_text.begin(), remembered_text.end()));
    if (r.remembered_changed)
        batch.push_back({release_file_name, reinterpret_cast<const uint8_t*>(remembered_text.data()),
                         remembered_text.size()});
    for (const file_replacement& f : batch) {
        file_identity identity;
        if (identify_file(f.path.c_str(), identity) != file_ok)
            continue;
        bool clash = f.path != release_file_name && same_file(identity, remembered_file);
        for (const file_identity& input : inputs)
            clash = clash || same_file(identity, input);
        if (clash)
            return report_failure(text_output_is_input, f.path.c_str());
    }
    if (kind == path_absent) {
        std::error_code ec;
        fs::create_directory(native_path(r.folder), ec);
        if (ec || kind_of_path(r.folder.c_str()) != path_folder)
            return report_failure(text_release_folder_failed, r.folder.c_str());
    }
    size_t failed = 0;
    replace_status written = replace_files_atomically(batch, nullptr, &failed);
    if (written != replace_done) {
        const std::string& path = failed < batch.size() ? batch[failed].path : r.folder;
        if (written == replace_not_regular)
            return report_failure(text_output_not_regular, path.c_str());
        if (written == replace_read_only)
            return report_failure(text_file_read_only, path.c_str());
        return report_failure(text_release_write_failed, path.c_str());
    }
    for (const release_file& f : files)
        r.written.push_back(f.name);
    return 0;
}

}  // namespace

int make_release(const release_options& options, release_report& report)
{
    report = release_report{};
    try {
        return release_checked(options, report);
    } catch (const std::bad_alloc&) {
        return report_failure("%s", text_no_memory);
    }
}
