// The project-level jobs: every graphic out to imagens and back, refused
// pictures that change nothing, palettes from a file and from the ROM, and
// the catalogue page.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cstdint>
#include <functional>
#include <map>

#include <sys/stat.h>
#include <zlib.h>

#include "base/files.h"
#include "base/messages.h"
#include "gfx/graphic_picture.h"
#include "gfx/export_options.h"
#include "gfx/png_fixtures.h"
#include "support/extraction.h"
#include "support/game_rom.h"
#include "workflows/pictures/pictures.h"
#include "workflows/rom_jobs/rom_jobs.h"

namespace fs = std::filesystem;

namespace {

// Runs the whole jobs export_pictures, import_pictures and write_catalogue on a synthetic game
// extracted into a scratch folder. Export reads arquivos and writes imagens, import goes the other
// way, and the tests judge the outcome by folder snapshots, the report's count and the exact error
// text. The order matters: the folder first, then make_project, then export, since import needs
// the PNGs with their records. error_text is shared by the jobs, and clear_failure resets it
// between them.
constexpr uint32_t palette_address = 0xDF0000;  // image offset 0x1F0000

// Palette words put into the test ROM: 4 rows of 16 distinct colours.
bytes palette_words()
{
    bytes words;
    for (int i = 0; i < 64; ++i) {
        // 0x0421 adds one step to red, green and blue alike, and i * 3 adds three more at the red
        // end; the mask keeps the 15 colour bits. Word 1 is 0x0424, stored as 0x24, 0x04; word 32
        // would be 0x8480 and is cut to 0x0480.
        uint16_t word = static_cast<uint16_t>((i * 0x0421 + i * 3) & 0x7FFF);
        words.push_back(static_cast<uint8_t>(word & 0xFF));
        words.push_back(static_cast<uint8_t>(word >> 8));
    }
    return words;
}

// The synthetic game extracted into the current folder, its ROM as rom.sfc.
game_rom make_project(bool copier_header = false)
{
    game_rom game = build_game_rom();
    // Patched before the file is made, so that the ROM on disk holds the palette. The returned
    // game lets a test compare with the generator's own data.
    put_bytes(game.image, 0x1F0000, palette_words());
    write_file("rom.sfc", rom_file(game, copier_header));
    EXPECT_EQ(extract_rom_file(fs::absolute("rom.sfc").string()), 0);
    return game;
}

// Keyed by file name, so two snapshots are equal only with the same files and the same bytes,
// whatever order the directory is listed in.
std::map<std::string, bytes> folder_contents(const std::string& folder)
{
    std::map<std::string, bytes> contents;
    for (const auto& entry : fs::directory_iterator(folder))
        contents[entry.path().filename().string()] = read_file(entry.path().string());
    return contents;
}

std::string png_name(uint32_t record)
{
    char name[64];
    std::snprintf(name, sizeof name, "imagens/grafico_%06x.png", record);
    return name;
}

decoded_png decoded(const std::string& path)
{
    bytes png = read_file(path);
    decoded_png image;
    std::string fault;
    EXPECT_EQ(decode_png(png.data(), png.size(), image, fault), png_read_ok) << path;
    return image;
}

}  // namespace

TEST(PicturesWorkflow, WholeProjectOutAndBackAtEveryDepth)
{
    scratch_folder folder;
    game_rom game = make_project();
    std::map<std::string, bytes> original = folder_contents("arquivos");
    ASSERT_EQ(original.size(), 356u);
    for (int bpp : {2, 4, 8}) {
        for (int width : {1, 16, 7}) {
            SCOPED_TRACE("bpp " + std::to_string(bpp) + " width " + std::to_string(width));
            picture_export_options out;
            out.form.bpp = bpp;
            out.form.tiles_per_row = width;
            pictures_report report;
            clear_failure();
            ASSERT_EQ(export_pictures(out, &report), 0) << error_text;
            EXPECT_EQ(report.written, 356);
            EXPECT_EQ(folder_contents("imagens").size(), 356u);  // no temporary file left
            decoded_png first = decoded(png_name(0xC1E391));
            EXPECT_EQ(first.width, static_cast<uint32_t>(width) * 8);
            EXPECT_EQ(first.bit_depth, bpp);
            // Make the graphic files differ, so that import must write them all.
            for (const auto& file : original)
                write_file("arquivos/" + file.first, bytes{0});
            picture_import_options in;
            pictures_report back;
            ASSERT_EQ(import_pictures(in, &back), 0) << error_text;
            EXPECT_EQ(back.written, 356);
            ASSERT_EQ(folder_contents("arquivos"), original);
        }
    }
    EXPECT_EQ(read_file("arquivos/grafico_c1e3a0.bin"), game.graphics[3].unpacked);
}

TEST(PicturesWorkflow, NamedGraphicsOnly)
{
    scratch_folder folder;
    make_project();
    picture_export_options out;
    // A number, a file name or a path can name a graphic, in either case of letters, and the
    // repeated c1e396 is written once: 4 names, 3 pictures.
    out.graphics = {"c1e396", "grafico_c1e39b.bin", "imagens/grafico_C1E3A0.png", "c1e396"};
    pictures_report report;
    ASSERT_EQ(export_pictures(out, &report), 0) << error_text;
    EXPECT_EQ(report.written, 3);
    std::map<std::string, bytes> pictures = folder_contents("imagens");
    ASSERT_EQ(pictures.size(), 3u);
    EXPECT_EQ(pictures.begin()->first, "grafico_c1e396.png");

    // Only the pictures that are there come back when none is named.
    picture_import_options in;
    pictures_report back;
    ASSERT_EQ(import_pictures(in, &back), 0) << error_text;
    EXPECT_EQ(back.written, 3);

    // One past the record c1e391, a name that is not hex, and a real number with a seventh digit
    // in front. The message repeats the name as it was given.
    for (const char* name : {"c1e392", "grafico_zz.bin", "1c1e391"}) {
        out.graphics = {name};
        clear_failure();
        EXPECT_EQ(export_pictures(out, nullptr), 1);
        EXPECT_EQ(std::string(error_text), std::string("Gráfico [") + name + "] não está em data.xml.");
    }
    // A graphic that is named must have its picture, while the import above, with none named,
    // passes over those not exported.
    in.graphics = {"c1e3a5"};  // listed, never exported
    EXPECT_EQ(import_pictures(in, nullptr), 1);
    EXPECT_EQ(std::string(error_text), "Erro de leitura de [imagens/grafico_c1e3a5.png].");
}

// A refused picture, even the last of many, leaves every graphic file as it was.
TEST(PicturesWorkflow, RefusedPictureChangesNothing)
{
    scratch_folder folder;
    make_project();
    picture_export_options out;
    ASSERT_EQ(export_pictures(out, nullptr), 0) << error_text;
    std::map<std::string, bytes> original = folder_contents("arquivos");
    // An edit of an earlier picture that would change its graphic file.
    {
        decoded_png image = decoded(png_name(0xC1E396));
        png_fixture f;
        f.width = image.width;
        f.height = image.height;
        f.bit_depth = 8;
        for (const rgb_colour& c : image.image_palette)
            f.plte.push_back(png_color{c.red, c.green, c.blue});
        for (uint64_t v : image.values)
            f.samples.push_back(static_cast<uint8_t>(v));
        f.samples[0] = static_cast<uint8_t>((f.samples[0] + 1) % 16);
        f.texts.emplace_back("gmtools", image.record_text);
        write_file(png_name(0xC1E396), encode_fixture(f));
    }
    // The victim: record c1e3af (graphic 6, 223 bytes: 6 tiles and 31 bytes at 4bpp, 128x8).
    const std::string victim = png_name(0xC1E3AF);
    const bytes exported = read_file(victim);
    decoded_png image = decoded(victim);
    ASSERT_EQ(image.width, 128u);
    ASSERT_EQ(image.height, 8u);
    auto rgb_of = [&](const decoded_png& from) {
        png_fixture f;
        f.width = from.width;
        f.height = from.height;
        f.colour_type = PNG_COLOR_TYPE_RGB;
        for (uint64_t v : from.values) {
            const rgb_colour& c = from.image_palette[v];
            f.samples.insert(f.samples.end(), {c.red, c.green, c.blue});
        }
        f.texts.emplace_back("gmtools", from.record_text);
        return f;
    };
    png_fixture off_colour = rgb_of(image);
    off_colour.samples[3 * (2 * 128 + 5)] = 0x12;
    off_colour.samples[3 * (2 * 128 + 5) + 1] = 0x34;
    off_colour.samples[3 * (2 * 128 + 5) + 2] = 0x56;
    png_fixture taller = rgb_of(image);
    taller.height = 16;
    taller.samples.resize(128 * 16 * 3, 0);
    png_fixture wider = rgb_of(image);
    wider.width = 136;
    wider.samples.assign(136 * 8 * 3, 0);
    png_fixture foreign;  // made elsewhere: no record
    foreign.width = 128;
    foreign.height = 8;
    foreign.plte.assign(8, png_color{0, 0, 0});
    foreign.samples.assign(1024, 0);
    foreign.samples[128 + 3] = 4;

    // With a depth given, only the victim is named (the depth would not fit the others).
    struct refusal {
        const char* what;
        bytes file;
        int bpp;
        std::string message;
    };
    const std::string name = "[imagens/grafico_c1e3af.png]";
    std::vector<refusal> cases = {
        {"not a PNG", bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, 0, name + " não é um arquivo PNG."},
        {"wrong depth", exported, 2, name + ": a imagem foi exportada com 4 bpp, não 2."},
        {"RGB colour not in the palette", encode_fixture(off_colour), 0,
         name + ": pixel (5, 2) com a cor #123456, que não está na paleta exportada."},
        {"another number of tile rows", encode_fixture(taller), 0,
         name + ": a imagem tem 2 linhas de tiles, e a exportação tinha 1 linha. Para mudar o tamanho do gráfico, "
                "importe-a com --resize (e insira depois com --resize)."},
        {"another width", encode_fixture(wider), 0, name + ": a imagem tem 136x8 pixels; a exportação tinha 128x8."},
        {"values out of range", encode_fixture(foreign), 2, name + ": pixel (3, 1) com valor 4, fora de 2 bpp."},
        {"no record, no depth", encode_fixture(foreign), 0, name + " não traz os dados da exportação: informe --bpp."},
        {"another graphic's picture", read_file(png_name(0xC1E396)), 0,
         name + ": a imagem é do gráfico c1e396, não deste."},
        {"damaged file", bytes(exported.begin(), exported.begin() + 60), 0, ""},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(victim, c.file);
        picture_import_options in;
        in.bpp = c.bpp;
        if (c.bpp)
            in.graphics = {"c1e3af"};
        clear_failure();
        EXPECT_EQ(import_pictures(in, nullptr), 1);
        if (c.message.empty())
            EXPECT_EQ(std::string(error_text).rfind(name + ": PNG danificado (", 0), 0u) << error_text;
        else
            EXPECT_EQ(std::string(error_text), c.message);
        EXPECT_EQ(folder_contents("arquivos"), original);
    }
    // Put back, everything goes through, the first picture's edit included.
    write_file(victim, exported);
    ASSERT_EQ(import_pictures(picture_import_options(), nullptr), 0) << error_text;
    EXPECT_NE(read_file("arquivos/grafico_c1e396.bin"), original["grafico_c1e396.bin"]);
    EXPECT_EQ(read_file("arquivos/grafico_c1e3af.bin"), original["grafico_c1e3af.bin"]);

    // Asked to resize, the taller picture grows the graphic to all its cells'
    // tiles: the old tiles first, as they were, then the new row (colour 0).
    write_file(victim, encode_fixture(taller));
    picture_import_options grow;
    grow.resize = true;
    grow.graphics = {"c1e3af"};
    pictures_report grown;
    ASSERT_EQ(import_pictures(grow, &grown), 0) << error_text;
    EXPECT_EQ(grown.resized, std::vector<std::string>{"arquivos/grafico_c1e3af.bin"});
    const bytes before = original["grafico_c1e3af.bin"];
    const bytes after = read_file("arquivos/grafico_c1e3af.bin");
    ASSERT_EQ(after.size(), 32u * 32u);  // two rows of 16 tiles of 32 bytes
    const size_t whole = before.size() / 32 * 32;
    EXPECT_EQ(bytes(after.begin(), after.begin() + static_cast<long>(whole)),
              bytes(before.begin(), before.begin() + static_cast<long>(whole)));
    EXPECT_EQ(bytes(after.begin() + 16 * 32, after.end()), bytes(16 * 32, 0));
}

// Real obstacles on disk: a folder where a file must go. Each graphic file is
// either its old self or wholly new; the failure names the file.
TEST(PicturesWorkflow, WriteFaultsLeaveWholeFiles)
{
    scratch_folder folder;
    make_project();
    write_text("imagens", "a file, not a folder");
    EXPECT_EQ(export_pictures(picture_export_options(), nullptr), 1);
    EXPECT_EQ(std::string(error_text), "Nada foi gravado: [imagens] existe e não é uma pasta.");
    fs::remove("imagens");
    ASSERT_EQ(export_pictures(picture_export_options(), nullptr), 0) << error_text;

    std::map<std::string, bytes> original = folder_contents("arquivos");
    for (const auto& file : original)
        write_file("arquivos/" + file.first, bytes{0x77});
    std::map<std::string, bytes> edited = folder_contents("arquivos");
    // The temporary file of the third graphic cannot be made: as no file is
    // replaced before every one is written beside its place, all keep their bytes.
    const std::string blocked = temporary_file_path("arquivos/grafico_c1e39b.bin");
    fs::create_directory(blocked);
    pictures_report report;
    clear_failure();
    EXPECT_EQ(import_pictures(picture_import_options(), &report), 1);
    EXPECT_EQ(std::string(error_text), "Não foi possível criar o arquivo temporário [" + blocked +
                                           "] na pasta do arquivo a gravar; nada foi gravado.");
    EXPECT_EQ(report.written, 0);
    for (const auto& file : edited)
        EXPECT_EQ(read_file("arquivos/" + file.first), file.second) << file.first;
    EXPECT_EQ(read_file("arquivos/grafico_c1e39b.bin"), bytes{0x77});
    EXPECT_EQ(read_file("arquivos/grafico_c1ea80.bin"), bytes{0x77});
    EXPECT_TRUE(fs::is_directory(blocked));  // not ours to remove
    fs::remove(blocked);

    // A folder where a graphic file goes is found before anything is written.
    fs::remove("arquivos/grafico_c1e3a0.bin");
    fs::create_directory("arquivos/grafico_c1e3a0.bin");
    EXPECT_EQ(import_pictures(picture_import_options(), nullptr), 1);
    EXPECT_EQ(std::string(error_text), "Nada foi gravado: a saída não é um arquivo comum: [arquivos/grafico_c1e3a0.bin].");
    EXPECT_EQ(temporary_files_in("arquivos"), std::vector<std::string>{});
    EXPECT_EQ(read_file("arquivos/grafico_c1e39b.bin"), bytes{0x77});
    fs::remove("arquivos/grafico_c1e3a0.bin");
    ASSERT_EQ(import_pictures(picture_import_options(), nullptr), 0) << error_text;
    EXPECT_EQ(folder_contents("arquivos"), original);
}

TEST(PicturesWorkflow, PalettesFromFileAndRom)
{
    bytes words = palette_words();
    palette expected_row1;
    ASSERT_EQ(palette_from_snes(words.data(), words.size(), 4, 1, expected_row1), palette_ok);
    for (bool header : {false, true}) {
        SCOPED_TRACE(header ? "copier header" : "no copier header");
        scratch_folder folder;
        make_project(header);
        picture_export_options out;
        out.graphics = {"c1e391"};
        palette_of(out).source = palette_from_rom;
        palette_of(out).rom_address = palette_address;
        out.form.palette_row = 1;
        ASSERT_EQ(export_pictures(out, nullptr), 0) << error_text;
        EXPECT_EQ(decoded(png_name(0xC1E391)).image_palette, expected_row1);

        write_file("pal.bin", words);
        palette_of(out).source = palette_from_file;
        palette_of(out).file = "pal.bin";
        out.form.palette_row = 3;
        ASSERT_EQ(export_pictures(out, nullptr), 0) << error_text;
        palette expected_row3;
        palette_from_snes(words.data(), words.size(), 4, 3, expected_row3);
        EXPECT_EQ(decoded(png_name(0xC1E391)).image_palette, expected_row3);

        struct palette_failure {
            picture_palette_source source;
            bytes file;
            uint32_t address;
            int row;
            const char* message;
        };
        std::vector<palette_failure> failures = {
            {palette_from_file, bytes(1, 1), 0, 0,
             "Paleta [pal.bin] com 1 byte: não são cores do SNES (2 bytes cada) nem RGB (3 bytes cada)."},
            {palette_from_file, bytes(35, 1), 0, 0,
             "Paleta [pal.bin] com 35 bytes: não são cores do SNES (2 bytes cada) nem RGB (3 bytes cada)."},
            // An odd multiple of 3 is RGB, counted in colours.
            {palette_from_file, bytes(33, 1), 0, 0,
             "Paleta [pal.bin] curta demais: a linha 0 de 16 cores precisa de 16 cores, há 11."},
            {palette_from_file, bytes(32, 1), 0, 0, nullptr},  // just one row: fine
            {palette_from_file, bytes(32, 1), 0, 1,
             "Paleta [pal.bin] curta demais: a linha 1 de 16 cores precisa de 64 bytes, há 32."},
            {palette_from_file, bytes{}, 0, 0, "Paleta [pal.bin] vazia."},
            {palette_from_rom, bytes{}, 0x6FFFF0, 0, "Paleta em 6ffff0 fora da ROM: a linha 0 de 16 cores passa do fim."},
            {palette_from_rom, bytes{}, 0xEFFFE0, 0, nullptr},  // the last 32 bytes of the image: fine
            {palette_from_rom, bytes{}, 0xEFFFE0, 1, "Paleta em efffe0 fora da ROM: a linha 1 de 16 cores passa do fim."},
        };
        for (const palette_failure& f : failures) {
            if (f.source == palette_from_file)
                write_file("pal.bin", f.file);
            palette_of(out).source = f.source;
            palette_of(out).rom_address = f.address;
            out.form.palette_row = f.row;
            clear_failure();
            if (!f.message) {
                EXPECT_EQ(export_pictures(out, nullptr), 0) << error_text;
                continue;
            }
            bytes before = read_file(png_name(0xC1E391));
            EXPECT_EQ(export_pictures(out, nullptr), 1);
            EXPECT_EQ(std::string(error_text), f.message);
            EXPECT_EQ(read_file(png_name(0xC1E391)), before);
        }
        fs::remove("pal.bin");
        palette_of(out).source = palette_from_file;
        EXPECT_EQ(export_pictures(out, nullptr), 1);
        EXPECT_EQ(std::string(error_text), "Erro de leitura de [pal.bin].");
    }
}

TEST(PicturesWorkflow, CataloguePageListsEveryGraphic)
{
    scratch_folder folder;
    game_rom game = make_project();
    pictures_report report;
    ASSERT_EQ(write_catalogue(picture_palette_choice(), &report), 0) << error_text;
    EXPECT_EQ(report.written, 356);
    EXPECT_EQ(report.place, "catalogo.html");
    std::string page = read_text("catalogo.html");
    size_t rows = 0;
    for (size_t at = page.find("<tr data-arquivo="); at != std::string::npos; at = page.find("<tr data-arquivo=", at + 1))
        ++rows;
    EXPECT_EQ(rows, 356u);
    // Graphic 3's row: its names, ROM address (pos_data), sizes in decimal and hex.
    const game_graphic& g = game.graphics[3];
    char expected[512];
    std::snprintf(expected, sizeof expected,
                  "<td>grafico_c1e3a0.bin</td><td class=\"numero\">c1e3a0</td><td class=\"numero\">%06x</td>"
                  "<td class=\"numero\">64 (0x40)</td><td class=\"numero\">%u (0x%x)</td>",
                  g.pointer, g.packed_size, g.packed_size);
    EXPECT_NE(page.find(expected), std::string::npos) << expected;
    EXPECT_EQ(page.find("http:"), std::string::npos);
    EXPECT_EQ(page.find("https:"), std::string::npos);
    EXPECT_EQ(page.find("src=\"//"), std::string::npos);
    EXPECT_EQ(page.find("url("), std::string::npos);
    size_t previews = 0;
    for (size_t at = page.find("src=\"data:image/png;base64,"); at != std::string::npos;
         at = page.find("src=\"data:image/png;base64,", at + 1))
        ++previews;
    EXPECT_EQ(previews, 2u * 356u);

    // After an insertion the row gives where the stream lies now, as the ROM's
    // table says, not what data.xml recorded at extraction.
    insert_report inserted;
    ASSERT_EQ(insert_graphics({}, insert_options{}, &inserted), 0) << error_text;
    const insert_placement& now = inserted.placements[3];
    ASSERT_NE(now.new_pointer, g.pointer);
    ASSERT_EQ(write_catalogue(picture_palette_choice(), &report), 0) << error_text;
    page = read_text("catalogo.html");
    std::snprintf(expected, sizeof expected,
                  "<td>grafico_c1e3a0.bin</td><td class=\"numero\">c1e3a0</td><td class=\"numero\">%06x</td>"
                  "<td class=\"numero\">64 (0x40)</td><td class=\"numero\">%u (0x%x)</td>",
                  now.new_pointer, now.packed_size, now.packed_size);
    EXPECT_NE(page.find(expected), std::string::npos) << expected;

    // A missing graphic file fails it, and the old page stays.
    fs::remove("arquivos/grafico_c1e3a5.bin");
    clear_failure();
    EXPECT_EQ(write_catalogue(picture_palette_choice(), nullptr), 1);
    EXPECT_EQ(std::string(error_text), "Erro de leitura de [arquivos/grafico_c1e3a5.bin].");
    EXPECT_EQ(read_text("catalogo.html"), page);
}

namespace {

// Every entry below the current folder with what it holds: a link's target,
// a regular file's bytes; a refusal must leave all of it as it was.
std::map<std::string, std::string> folder_state()
{
    std::map<std::string, std::string> state;
    for (auto it = fs::recursive_directory_iterator("."); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path& path = it->path();
        std::string& held = state[path.string()];
        if (fs::is_symlink(it->symlink_status()))
            held = "-> " + fs::read_symlink(path).string();
        else if (fs::is_regular_file(it->symlink_status())) {
            bytes content = read_file(path.string());
            held.assign(content.begin(), content.end());
        } else
            held = fs::is_directory(it->symlink_status()) ? "folder" : "other";
    }
    return state;
}

enum picture_job { job_png, job_bin, job_catalog };

int run_job(picture_job job, const picture_palette_choice& choice = {}, pictures_report* report = nullptr)
{
    clear_failure();
    if (job == job_png) {
        picture_export_options out;
        set_palette(out, choice);
        return export_pictures(out, report);
    }
    if (job == job_bin)
        return import_pictures(picture_import_options(), report);
    return write_catalogue(choice, report);
}

// The text of data.xml with the file element of record `pointer` changed by edit.
void edit_project(const std::string& pointer, const std::function<std::string(const std::string&)>& edit)
{
    std::string text = read_text("data.xml");
    size_t at = text.find("<file pointer=\"" + pointer + "\"");
    ASSERT_NE(at, std::string::npos);
    size_t end = text.find("/>", at) + 2;
    text.replace(at, end - at, edit(text.substr(at, end - at)));
    write_text("data.xml", text);
}

uint32_t big_endian(const bytes& data, size_t at)
{
    return (uint32_t{data[at]} << 24) | (uint32_t{data[at + 1]} << 16) | (uint32_t{data[at + 2]} << 8) | data[at + 3];
}

void put_big_endian(bytes& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// One PNG chunk: length, type, data and its CRC (zlib's crc32).
bytes png_chunk(const std::string& type, const bytes& data)
{
    bytes chunk;
    put_big_endian(chunk, static_cast<uint32_t>(data.size()));
    bytes typed(type.begin(), type.end());
    typed.insert(typed.end(), data.begin(), data.end());
    chunk.insert(chunk.end(), typed.begin(), typed.end());
    put_big_endian(chunk, static_cast<uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
    return chunk;
}

// Offset of the first chunk of that type in a PNG.
size_t chunk_at(const bytes& png, const std::string& type)
{
    for (size_t at = 8; at + 8 <= png.size(); at += 12 + big_endian(png, at))
        if (std::string(png.begin() + static_cast<long>(at) + 4, png.begin() + static_cast<long>(at) + 8) == type)
            return at;
    return std::string::npos;
}

bytes deflated(const bytes& data)
{
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    bytes out(size);
    EXPECT_EQ(compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), 9), Z_OK);
    out.resize(size);
    return out;
}

}  // namespace

// An output that is the ROM or a file the job reads, through a symbolic or a
// hard link, or one that is no regular file, is refused before any output
// is written; nothing on disk changes.
TEST(PicturesWorkflow, OutputsThatAreTheRomOrAnInputAreRefused)
{
    struct output_case {
        const char* what;
        picture_job job;
        std::function<void()> setup;
        std::string message;
        bool palette_file = false;
    };
    const std::string rom_text = "Nada foi gravado: a saída seria a própria ROM lida: [";
    const std::string input_text = "Nada foi gravado: a saída seria o próprio arquivo de entrada: [";
    auto replace_by_link = [](const std::string& path, const std::string& target) {
        fs::remove(path);
        fs::create_symlink(target, path);
    };
    auto replace_by_hard_link = [](const std::string& path, const std::string& target) {
        fs::remove(path);
        fs::create_hard_link(target, path);
    };
    const std::vector<output_case> cases = {
        {"bin: a graphic file linked to the ROM", job_bin,
         [&] { replace_by_link("arquivos/grafico_c1e391.bin", fs::absolute("rom.sfc").string()); },
         rom_text + "arquivos/grafico_c1e391.bin]."},
        {"bin: a graphic file that is a hard link of the ROM", job_bin,
         [&] { replace_by_hard_link("arquivos/grafico_c1ea80.bin", "rom.sfc"); }, rom_text + "arquivos/grafico_c1ea80.bin]."},
        {"bin: a graphic file linked to a picture it reads", job_bin,
         [&] { replace_by_link("arquivos/grafico_c1e3a0.bin", "../imagens/grafico_c1e3a5.png"); },
         input_text + "arquivos/grafico_c1e3a0.bin]."},
        {"png: a picture linked to its own graphic file", job_png,
         [&] { replace_by_link("imagens/grafico_c1e396.png", "../arquivos/grafico_c1e396.bin"); },
         input_text + "imagens/grafico_c1e396.png]."},
        {"png: a picture that is a hard link of data.xml", job_png,
         [&] { replace_by_hard_link("imagens/grafico_c1ea80.png", "data.xml"); }, input_text + "imagens/grafico_c1ea80.png]."},
        {"png: a picture linked to the palette file", job_png,
         [&] { replace_by_link("imagens/grafico_c1ea80.png", "../pal.bin"); }, input_text + "imagens/grafico_c1ea80.png].",
         true},
        {"png: the last picture is a FIFO", job_png,
         [&] {
             fs::remove("imagens/grafico_c1ea80.png");
             ASSERT_EQ(mkfifo("imagens/grafico_c1ea80.png", 0600), 0);
         },
         "Nada foi gravado: a saída não é um arquivo comum: [imagens/grafico_c1ea80.png]."},
        {"catalog: the page linked to the ROM", job_catalog, [&] { replace_by_link("catalogo.html", "rom.sfc"); },
         rom_text + "catalogo.html]."},
        {"catalog: the page a hard link of a graphic file", job_catalog,
         [&] { replace_by_hard_link("catalogo.html", "arquivos/grafico_c1e3a0.bin"); }, input_text + "catalogo.html]."},
    };
    for (const output_case& c : cases) {
        SCOPED_TRACE(c.what);
        scratch_folder folder;
        make_project();
        write_file("pal.bin", palette_words());
        ASSERT_EQ(run_job(job_png), 0) << error_text;
        ASSERT_EQ(run_job(job_catalog), 0) << error_text;
        c.setup();
        // Every graphic file edited, so that a write would show.
        for (const auto& entry : fs::directory_iterator("arquivos"))
            if (fs::is_regular_file(entry.symlink_status()) && entry.path().filename() != "grafico_c1ea80.bin")
                write_file(entry.path().string(), bytes{0x5A});
        const std::map<std::string, std::string> before = folder_state();
        picture_palette_choice choice;
        if (c.palette_file) {
            choice.source = palette_from_file;
            choice.file = "pal.bin";
        }
        EXPECT_EQ(run_job(c.job, choice), 1);
        EXPECT_EQ(std::string(error_text), c.message);
        EXPECT_TRUE(folder_state() == before);
    }
}

// A key of data.xml that could name a file outside its folder, and a record
// listed twice, are refused by every picture job before anything is read.
TEST(PicturesWorkflow, KeysLeavingTheirFolderAndRecordsListedTwiceAreRefused)
{
    struct project_case {
        const char* what;
        std::function<std::string(const std::string&)> edit;
        std::string message;
    };
    const std::vector<project_case> cases = {
        {"a key that climbs out",
         [](const std::string& element) {
             std::string out = element;
             out.replace(out.find("c1e396"), 6, "c1e396/../../escaped");
             return out;
         },
         "Ponteiro inválido em data.xml: [c1e396/../../escaped]."},
        {"a key with a folder in it",
         [](const std::string& element) {
             std::string out = element;
             out.replace(out.find("c1e396"), 6, "c1e396/x");
             return out;
         },
         "Ponteiro inválido em data.xml: [c1e396/x]."},
        {"a record listed twice", [](const std::string& element) { return element + "\r\n\t" + element; },
         "O registro c1e396 aparece mais de uma vez em data.xml."},
        {"one record under two spellings",
         [](const std::string& element) {
             std::string twin = element;
             twin.replace(twin.find("c1e396"), 6, "C1E396");
             return element + twin;
         },
         "O registro c1e396 aparece mais de uma vez em data.xml."},
    };
    for (picture_job job : {job_png, job_bin, job_catalog}) {
        for (const project_case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " in job " + std::to_string(job));
            scratch_folder folder;
            make_project();
            ASSERT_EQ(run_job(job_png), 0) << error_text;
            // What the names would reach.
            fs::create_directories("arquivos/grafico_c1e396");
            fs::create_directories("imagens/grafico_c1e396");
            write_file("escaped.bin", bytes{1});
            write_file("escaped.png", bytes{2});
            edit_project("c1e396", c.edit);
            const std::map<std::string, std::string> before = folder_state();
            EXPECT_EQ(run_job(job), 1);
            EXPECT_EQ(std::string(error_text), c.message);
            EXPECT_TRUE(folder_state() == before);
        }
    }
}

// png keeps PNGs that hold other pixels than their graphic files (edited and
// not imported yet) unless told not to; pictures that come back to the same
// bytes, whatever their palette or depth, are written over.
TEST(PicturesWorkflow, ExportKeepsEditedPictures)
{
    scratch_folder folder;
    make_project();
    picture_export_options out;
    ASSERT_EQ(export_pictures(out, nullptr), 0) << error_text;
    out.keep_edited_pictures = true;
    // Unchanged pictures: written over at another depth and palette.
    out.form.bpp = 2;
    palette_of(out).source = palette_from_rom;
    palette_of(out).rom_address = palette_address;
    ASSERT_EQ(export_pictures(out, nullptr), 0) << error_text;

    auto edit_pixel = [](const std::string& path) {
        decoded_png image = decoded(path);
        png_fixture f;
        f.width = image.width;
        f.height = image.height;
        for (const rgb_colour& c : image.image_palette)
            f.plte.push_back(png_color{c.red, c.green, c.blue});
        for (uint64_t v : image.values)
            f.samples.push_back(static_cast<uint8_t>(v));
        f.samples[1] = static_cast<uint8_t>((f.samples[1] + 1) % 4);
        f.texts.emplace_back("gmtools", image.record_text);
        write_file(path, encode_fixture(f));
    };
    struct edit_case {
        std::vector<uint32_t> edited;
        std::string message;
    };
    const std::vector<edit_case> cases = {
        {{0xC1E3A0},
         "Nada foi gravado: 1 imagem difere do que a exportação gravaria (editada e ainda não importada?): "
         "grafico_c1e3a0.png."},
        {{0xC1E396, 0xC1E3A0, 0xC1E3A5, 0xC1EA80},
         "Nada foi gravado: 4 imagens diferem do que a exportação gravaria (editadas e ainda não importadas?): "
         "grafico_c1e396.png, grafico_c1e3a0.png, grafico_c1e3a5.png e mais 1."},
    };
    for (const edit_case& c : cases) {
        SCOPED_TRACE(c.message);
        ASSERT_EQ(export_pictures(out, nullptr), 0) << error_text;
        for (size_t k = 0; k < c.edited.size(); ++k) {
            if (k % 2 == 0)
                edit_pixel(png_name(c.edited[k]));
            else
                write_file(png_name(c.edited[k]), bytes{'n', 'o', 't', ' ', 'a', ' ', 'P', 'N', 'G'});
        }
        const std::map<std::string, std::string> before = folder_state();
        for (int bpp : {2, 4}) {
            out.form.bpp = bpp;
            pictures_report report;
            clear_failure();
            EXPECT_EQ(export_pictures(out, &report), 1);
            EXPECT_EQ(std::string(error_text), c.message);
            EXPECT_EQ(report.edited_files.size(), c.edited.size());
            EXPECT_EQ(report.written, 0);
            EXPECT_TRUE(folder_state() == before);
        }
        // Once imported, the same pictures go through.
        for (size_t k = 1; k < c.edited.size(); k += 2)
            fs::remove(png_name(c.edited[k]));
        ASSERT_EQ(import_pictures(picture_import_options(), nullptr), 0) << error_text;
        out.form.bpp = 2;
        ASSERT_EQ(export_pictures(out, nullptr), 0) << error_text;
    }
    // Without keeping them, edits are written over.
    edit_pixel(png_name(0xC1E3A0));
    out.keep_edited_pictures = false;
    pictures_report report;
    ASSERT_EQ(export_pictures(out, &report), 0) << error_text;
    EXPECT_EQ(report.written, 356);
}

// A picture made elsewhere (no export record), read with a depth given: the
// existing graphic file keeps its length and the bytes past its last whole
// tile, the cells past its last tile must be colour 0, and the colour order
// is reported as unchecked.
TEST(PicturesWorkflow, PictureWithoutRecordKeepsTheFileLengthAndTail)
{
    scratch_folder folder;
    make_project();
    // Record c1e3af: 223 bytes, 6 whole tiles and 31 bytes at 4bpp (128x8).
    const std::string graphic = "arquivos/grafico_c1e3af.bin";
    const std::string picture = png_name(0xC1E3AF);
    const bytes original = read_file(graphic);
    ASSERT_EQ(original.size(), 223u);
    picture_export_options out;
    out.graphics = {"c1e3af"};
    ASSERT_EQ(export_pictures(out, nullptr), 0) << error_text;
    const decoded_png image = decoded(picture);
    auto without_record = [&](uint32_t height, size_t changed_cell) {
        png_fixture f;
        f.width = image.width;
        f.height = height;
        for (const rgb_colour& c : image.image_palette)
            f.plte.push_back(png_color{c.red, c.green, c.blue});
        for (uint64_t v : image.values)
            f.samples.push_back(static_cast<uint8_t>(v));
        f.samples.resize(static_cast<size_t>(f.width) * height, 0);
        if (changed_cell < f.samples.size())
            f.samples[changed_cell] = 3;
        return encode_fixture(f);
    };
    struct record_case {
        const char* what;
        bytes png;
        bool keep_file;
        bytes expected;     // empty: refused
        std::string message;
    };
    bytes edited = original;
    edited[0] = static_cast<uint8_t>(edited[0] | 0x80);  // tile 0, row 0, plane 0: pixel (0, 0) gets bit 0
    bytes all_tiles(16 * 32, 0);
    std::copy(original.begin(), original.begin() + 6 * 32, all_tiles.begin());
    const std::string name = "[imagens/grafico_c1e3af.png]";
    const std::vector<record_case> cases = {
        {"the same pixels", without_record(8, SIZE_MAX), true, original, ""},
        {"one pixel changed", without_record(8, 0), true, bytes(), ""},
        {"a cell past the last tile drawn", without_record(8, 6 * 8 + 2), true, bytes(),
         name + ": pixel (50, 0) fica além do último tile e deve ter a cor 0."},
        {"taller than the file", without_record(16, SIZE_MAX), true, bytes(),
         name + ": a imagem tem 128x16 pixels; o arquivo gráfico atual, de 223 bytes a 4 bpp, pede 128x8 com essa largura."},
        {"no graphic file: every tile", without_record(8, SIZE_MAX), false, all_tiles, ""},
    };
    for (const record_case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(graphic, original);
        if (!c.keep_file)
            fs::remove(graphic);
        write_file(picture, c.png);
        picture_import_options in;
        in.bpp = 4;
        in.graphics = {"c1e3af"};
        pictures_report report;
        clear_failure();
        int result = import_pictures(in, &report);
        if (!c.message.empty()) {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(std::string(error_text), c.message);
            EXPECT_EQ(read_file(graphic), original);
            continue;
        }
        ASSERT_EQ(result, 0) << error_text;
        EXPECT_EQ(report.unchecked_colours, std::vector<std::string>{"imagens/grafico_c1e3af.png"});
        bytes now = read_file(graphic);
        if (!c.expected.empty()) {
            EXPECT_EQ(now, c.expected);
        } else {
            ASSERT_EQ(now.size(), original.size());
            EXPECT_TRUE(std::equal(original.begin() + 6 * 32, original.end(), now.begin() + 6 * 32));
            EXPECT_NE(now, original);
        }
    }
}

// Damaged and oversized pictures are named as what they are; a graphic too
// large for a picture is refused by export as import would refuse it, and
// the catalogue lists it without previews; the palette's ROM gets
// insertion's messages.
TEST(PicturesWorkflow, DamagedOversizedAndUnreadablePictures)
{
    scratch_folder folder;
    make_project();
    picture_export_options out;
    out.graphics = {"c1e3af"};
    ASSERT_EQ(export_pictures(out, nullptr), 0) << error_text;
    const std::string picture = png_name(0xC1E3AF);
    const bytes exported = read_file(picture);
    const size_t text_at = chunk_at(exported, "tEXt");
    ASSERT_NE(text_at, std::string::npos);
    const size_t text_end = text_at + 12 + big_endian(exported, text_at);

    bytes bad_crc = exported;
    bad_crc[text_end - 1] ^= 0x01;
    // The record as a zTXt chunk that inflates past what the reader takes.
    bytes huge_text = exported;
    {
        bytes data(picture_record_keyword, picture_record_keyword + sizeof picture_record_keyword);
        data.push_back(0);  // compression method
        bytes body = deflated(bytes(40u << 20, 'a'));
        data.insert(data.end(), body.begin(), body.end());
        bytes chunk = png_chunk("zTXt", data);
        huge_text.erase(huge_text.begin() + static_cast<long>(text_at), huge_text.begin() + static_cast<long>(text_end));
        huge_text.insert(huge_text.begin() + static_cast<long>(text_at), chunk.begin(), chunk.end());
    }
    // The image data runs on past the last row: 128x8 at 4bpp is 8 rows of 1 + 64 bytes.
    bytes long_data(exported.begin(), exported.begin() + static_cast<long>(chunk_at(exported, "IDAT")));
    {
        bytes rows(8 * 65, 0);
        rows.resize(rows.size() + (100u << 20), 0);
        bytes stream = deflated(rows);
        for (size_t at = 0; at < stream.size(); at += 1u << 20) {
            bytes part(stream.begin() + static_cast<long>(at),
                       stream.begin() + static_cast<long>(std::min(stream.size(), at + (1u << 20))));
            bytes chunk = png_chunk("IDAT", part);
            long_data.insert(long_data.end(), chunk.begin(), chunk.end());
        }
        bytes end = png_chunk("IEND", {});
        long_data.insert(long_data.end(), end.begin(), end.end());
    }
    // A header of 4096x2048 pixels, and nothing after it.
    bytes too_large(exported.begin(), exported.begin() + 8);
    {
        bytes header;
        put_big_endian(header, 4096);
        put_big_endian(header, 2048);
        header.insert(header.end(), {8, 3, 0, 0, 0});
        bytes chunk = png_chunk("IHDR", header);
        too_large.insert(too_large.end(), chunk.begin(), chunk.end());
        chunk = png_chunk("PLTE", {0, 0, 0});
        too_large.insert(too_large.end(), chunk.begin(), chunk.end());
        chunk = png_chunk("IDAT", deflated(bytes(64, 0)));
        too_large.insert(too_large.end(), chunk.begin(), chunk.end());
        bytes end = png_chunk("IEND", {});
        too_large.insert(too_large.end(), end.begin(), end.end());
    }
    struct damaged_case {
        const char* what;
        bytes png;
        int bpp;
        std::string message;
    };
    const std::string name = "[imagens/grafico_c1e3af.png]";
    const std::vector<damaged_case> cases = {
        {"the record's CRC", bad_crc, 0,
         name + ": PNG danificado: o bloco tEXt \"gmtools\", com os dados da exportação, não pôde ser lido."},
        {"the record's CRC, a depth given", bad_crc, 4,
         name + ": PNG danificado: o bloco tEXt \"gmtools\", com os dados da exportação, não pôde ser lido."},
        {"a compressed record past the limit", huge_text, 0,
         name + ": PNG danificado: o bloco zTXt \"gmtools\", com os dados da exportação, não pôde ser lido."},
        {"too many pixels", too_large, 0, name + ": imagem grande demais (4096x2048 pixels)."},
    };
    const std::map<std::string, std::string> unchanged = [&] {
        write_file(picture, exported);
        return folder_state();
    }();
    for (const damaged_case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(picture, c.png);
        picture_import_options in;
        in.bpp = c.bpp;
        in.graphics = {"c1e3af"};
        clear_failure();
        EXPECT_EQ(import_pictures(in, nullptr), 1);
        EXPECT_EQ(std::string(error_text), c.message);
        write_file(picture, exported);
        EXPECT_TRUE(folder_state() == unchanged);
    }

    // Image data past the last row is left uninflated: the rows are read, the rest is not.
    {
        write_file(picture, long_data);
        picture_import_options in;
        in.graphics = {"c1e3af"};
        ASSERT_EQ(import_pictures(in, nullptr), 0) << error_text;
        bytes expected(6 * 32, 0);
        const bytes original = read_file("arquivos/grafico_c1e3af.bin");
        expected.insert(expected.end(), original.begin() + 6 * 32, original.end());
        EXPECT_EQ(original, expected);
        write_file(picture, exported);
        ASSERT_EQ(import_pictures(in, nullptr), 0) << error_text;
    }

    // 1 MiB and a tile at 2bpp: 65537 tiles, 4097 rows of 16.
    write_file("arquivos/grafico_c1e391.bin", bytes((1u << 20) + 16, 0x33));
    out.graphics = {"c1e391"};
    out.form.bpp = 2;
    clear_failure();
    EXPECT_EQ(export_pictures(out, nullptr), 1);
    EXPECT_EQ(std::string(error_text), "[arquivos/grafico_c1e391.bin]: grande demais para uma imagem: 1048592 bytes a 2 "
                                       "bpp, 16 tiles por linha, dariam 128x32776 pixels (no máximo 4194304).");
    EXPECT_FALSE(fs::exists(png_name(0xC1E391)));
    out.form.bpp = 4;  // half as many pixels: within what import takes, and back whole
    ASSERT_EQ(export_pictures(out, nullptr), 0) << error_text;
    picture_import_options in;
    in.graphics = {"c1e391"};
    write_file("arquivos/grafico_c1e391.bin", bytes{1});
    ASSERT_EQ(import_pictures(in, nullptr), 0) << error_text;
    EXPECT_EQ(read_file("arquivos/grafico_c1e391.bin"), bytes((1u << 20) + 16, 0x33));
    pictures_report report;
    ASSERT_EQ(write_catalogue(picture_palette_choice(), &report), 0) << error_text;
    EXPECT_EQ(report.written, 356);
    EXPECT_EQ(report.without_preview, std::vector<std::string>{"arquivos/grafico_c1e391.bin"});
    std::string page = read_text("catalogo.html");
    EXPECT_NE(page.find("<td class=\"sem-previa\">grande demais para a prévia</td><td class=\"sem-previa\">"),
              std::string::npos);
    size_t previews = 0;
    for (size_t at = page.find("src=\"data:image/png;base64,"); at != std::string::npos;
         at = page.find("src=\"data:image/png;base64,", at + 1))
        ++previews;
    // c1e391 was last exported at 4bpp: that preview, in its own form, fits.
    EXPECT_EQ(previews, 2u * 355u + 1u);

    // The palette's ROM is no file to read: insertion's messages.
    const std::string rom = fs::absolute("rom.sfc").string();
    struct rom_case {
        const char* what;
        std::function<void()> setup;
        std::string message;
    };
    const std::vector<rom_case> roms = {
        {"a folder", [&] { fs::create_directory(rom); },
         "Não é um arquivo comum (pasta, FIFO, dispositivo ou socket): [" + rom + "]."},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(rom.c_str(), 0600), 0); },
         "Não é um arquivo comum (pasta, FIFO, dispositivo ou socket): [" + rom + "]."},
        {"too large", [&] {
             write_file(rom, bytes{});
             fs::resize_file(rom, (64u << 20) + 1);
         },
         "ROM [" + rom + "] grande demais (mais de 67108864 bytes)."},
        {"missing", [] {}, "Rom [" + rom + "] não encontrada."},
    };
    for (const rom_case& r : roms) {
        SCOPED_TRACE(r.what);
        fs::remove(rom);
        r.setup();
        picture_palette_choice choice;
        choice.source = palette_from_rom;
        choice.rom_address = palette_address;
        for (picture_job job : {job_png, job_catalog}) {
            EXPECT_EQ(run_job(job, choice), 1);
            EXPECT_EQ(std::string(error_text), r.message);
        }
    }
}
