// gm_patch_pairs FOLDER: the ROM pairs of the patch benchmark, made by
// insertion itself from a synthetic 4 MiB ROM whose 356 graphics are the
// codec corpus, packed by the fast packer and laid out away from where
// insertion puts them (as a game's own layout is). For each pair NAME it
// writes FOLDER/NAME.original.EXT and FOLDER/NAME.modified.EXT:
//   edited3   three graphics edited, everything repacked
//   grown     one graphic grown by 512 bytes
//   headered  edited3 on a dump with a copier header (.smc)
//   moved     edited3 with the packed data at another position
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/messages.h"
#include "codec/lz.h"
#include "support/corpus.h"
#include "support/extraction.h"
#include "support/game_rom.h"
#include "support/synthetic_rom.h"
#include "support/test_files.h"
#include "workflows/rom_jobs/rom_jobs.h"

namespace fs = std::filesystem;

namespace {

bytes original_image()
{
    constexpr size_t size = 0x400000;
    test_random random(0x5eed);
    bytes image;
    image.reserve(size);
    // Code and data that neither side changes.
    append_kind(image, kind_mixed, size, random);
    image.resize(size);
    bytes header = make_image(0x10000);
    std::copy(header.begin() + 0xFFC0, header.begin() + 0x10000, image.begin() + 0xFFC0);
    std::vector<corpus_graphic> corpus = make_project_corpus();
    lz_encoder encoder;
    size_t at = 0x1A0000;
    for (int k = 0; k < 356; ++k) {
        bytes graphic = corpus[static_cast<size_t>(k)].bytes;
        if (graphic.size() > 0xFFFF)
            graphic.resize(0xFFFF);
        if (lz_compress(encoder, graphic.data(), graphic.size()) != 0)
            throw std::runtime_error("packing failed");
        put_bytes(image, at, bytes(encoder.output.begin(), encoder.output.begin() + encoder.packed_size));
        put_record(image, k, static_cast<uint32_t>(at) + 0xC00000u, static_cast<uint16_t>(graphic.size()));
        at += static_cast<size_t>(encoder.packed_size) + random.below(24);
    }
    return image;
}

void edit_graphic(int k, bool grow)
{
    std::string path = graphic_file_path(0xC1E391u + 5u * static_cast<uint32_t>(k));
    bytes graphic = read_file(path);
    if (grow) {
        bytes more(graphic.begin(), graphic.begin() + static_cast<long>(std::min<size_t>(512, graphic.size())));
        more.resize(512, 0x11);
        graphic.insert(graphic.end(), more.begin(), more.end());
    } else {
        for (size_t i = graphic.size() / 3; i < graphic.size() / 3 + 48 && i < graphic.size(); ++i)
            graphic[i] = static_cast<uint8_t>(graphic[i] ^ (i * 13));
    }
    write_file(path, graphic);
}

void make_pair(const fs::path& folder, const bytes& image, const std::string& name)
{
    bool header = name == "headered";
    std::string ext = header ? ".smc" : ".sfc";
    fs::path work = folder / ("work-" + name);
    fs::remove_all(work);
    fs::create_directories(work);
    fs::current_path(work);
    write_file("rom" + ext, header ? with_copier_header(image) : image);
    if (extract_rom_file("rom" + ext) != 0)
        throw std::runtime_error(std::string("extraction failed: ") + error_text);
    if (name == "grown") {
        edit_graphic(200, true);
    } else {
        for (int k : {10, 150, 300})
            edit_graphic(k, false);
    }
    if (name == "moved")
        write_text("data.xml", with_attribute(read_text("data.xml"), "compressed_data_position", "190000"));
    insert_options options;
    options.output_path = "modified" + ext;
    options.resize = name == "grown";  // the grown graphic's record takes its new size
    if (insert_graphics(insert_settings_record{}, options, nullptr) != 0)
        throw std::runtime_error(std::string("insertion failed: ") + error_text);
    fs::copy_file("rom" + ext, folder / (name + ".original" + ext), fs::copy_options::overwrite_existing);
    fs::copy_file("modified" + ext, folder / (name + ".modified" + ext), fs::copy_options::overwrite_existing);
    fs::current_path(folder);
    fs::remove_all(work);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: gm_patch_pairs FOLDER\n");
        return 2;
    }
    try {
        fs::path folder = fs::absolute(argv[1]);
        fs::create_directories(folder);
        bytes image = original_image();
        for (const char* name : {"edited3", "grown", "headered", "moved"})
            make_pair(folder, image, name);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gm_patch_pairs: %s\n", e.what());
        return 1;
    }
    return 0;
}
