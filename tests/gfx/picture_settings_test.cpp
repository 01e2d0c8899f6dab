// Each graphic in its own form: graficos.ini read by png, bin and catalog,
// the form png is given kept, and the settings listed and dropped.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>

#include <sys/stat.h>

#include "base/messages.h"
#include "gfx/graphic_picture.h"
#include "gfx/png_fixtures.h"
#include "project/graphic_settings.h"
#include "support/extraction.h"
#include "support/game_rom.h"
#include "workflows/pictures/pictures.h"
#include "workflows/rom_jobs/rom_jobs.h"

namespace fs = std::filesystem;

namespace {

// make_project puts the colours into the image at the offset named here, so the address and that
// offset have to change together.
constexpr uint32_t palette_address = 0xDF0000;  // image offset 0x1F0000

// 256 distinct SNES colours, two bytes each: a whole 8bpp palette.
bytes palette_words()
{
    // The values differ so that a palette taken from the wrong row or offset cannot pass for the
    // right one.
    bytes words;
    for (int i = 0; i < 256; ++i) {
        // The sum is i * 1064, and the mask keeps the 15 bits of a SNES colour. For i = 1 it gives
        // 0x0428, stored as 28 04; for i = 31 the product 32984 wraps to 216. The wrapped values
        // repeat after 4096 steps, so 256 of them stay distinct.
        uint16_t word = static_cast<uint16_t>((i * 0x0421 + i * 7) & 0x7FFF);
        words.push_back(static_cast<uint8_t>(word & 0xFF));
        words.push_back(static_cast<uint8_t>(word >> 8));
    }
    return words;
}

// The palette a picture should have, made from the same words that make_project puts in the ROM
// and in pal.bin. A row holds 2^bpp colours: row 5 at 2bpp is colours 20 to 23, and row 15 at 4bpp
// is 240 to 255, the last that fit. The check is an EXPECT because ASSERT macros need a function
// that returns void.
palette row_of(int bpp, int row)
{
    bytes words = palette_words();
    palette colours;
    EXPECT_EQ(palette_from_snes(words.data(), words.size(), bpp, row, colours), palette_ok);
    return colours;
}

// Builds the project in the current folder through relative paths, so each test makes its
// scratch_folder first. The palette goes into the image before rom.sfc is written and extracted.
// pal.bin gets the same words, which lets row_of serve as the expected palette for both the file
// and the ROM source.
game_rom make_project()
{
    game_rom game = build_game_rom();
    put_bytes(game.image, 0x1F0000, palette_words());
    write_file("rom.sfc", rom_file(game, false));
    EXPECT_EQ(extract_rom_file(fs::absolute("rom.sfc").string()), 0);
    write_file("pal.bin", palette_words());
    return game;
}

// Keys are bare file names, so two snapshots of a folder compare equal whatever order the
// directory is read in, and a missing or extra file shows up as well as a changed one.
std::map<std::string, bytes> folder_contents(const std::string& folder)
{
    std::map<std::string, bytes> contents;
    for (const auto& entry : fs::directory_iterator(folder))
        contents[entry.path().filename().string()] = read_file(entry.path().string());
    return contents;
}

// Every file below the current folder with its bytes.
std::map<std::string, bytes> all_files()
{
    // symlink_status does not follow links, so links are left out of the snapshot and nothing but
    // regular files is opened. Opening a FIFO for reading could wait for a writer.
    std::map<std::string, bytes> files;
    for (const auto& entry : fs::recursive_directory_iterator("."))
        if (fs::is_regular_file(entry.symlink_status()))
            files[entry.path().string()] = read_file(entry.path().string());
    return files;
}

// The record is written as six lower-case hex digits: 0xC1E391 gives imagens/grafico_c1e391.png.
// Messages and reports are compared with this spelling.
std::string png_name(uint32_t record)
{
    char name[64];
    std::snprintf(name, sizeof name, "imagens/grafico_%06x.png", record);
    return name;
}

// A failed decode is recorded with the path and the test goes on, so the checks that follow it may
// fail as well.
decoded_png decoded(const std::string& path)
{
    bytes png = read_file(path);
    decoded_png image;
    std::string fault;
    EXPECT_EQ(decode_png(png.data(), png.size(), image, fault), png_read_ok) << path;
    return image;
}

// Fills the file name or the ROM address just for the source that uses it; a grey form leaves both
// as they were constructed. Tests that cycle through forms pass address 0 and set the real record
// later.
graphic_settings form(uint32_t address, int bpp, int width, picture_palette_source source, int row = 0)
{
    graphic_settings s;
    s.address = address;
    s.bpp = bpp;
    s.tiles_per_row = width;
    s.palette.source = source;
    s.palette.row = row;
    if (source == palette_from_file)
        s.palette.file = "pal.bin";
    if (source == palette_from_rom)
        s.palette.rom_address = palette_address;
    return s;
}

// The graphics the test project is expected to list: 356 records five bytes apart, from c1e391 to
// c1ea80. The ranges and counts in the tests rest on this spacing; c1e391-c1e39b, for example,
// takes in c1e391, c1e396 and c1e39b.
std::vector<uint32_t> listed_records()
{
    std::vector<uint32_t> records;
    for (uint32_t r = 0; r < 356; ++r)
        records.push_back(0xC1E391 + 5 * r);
    return records;
}

// Replaces the whole file, so sections from earlier steps are gone unless they are in the list.
void write_settings(const graphic_settings_list& list)
{
    std::string text = graphic_settings_text(list);
    write_file(graphic_settings_file_name, bytes(text.begin(), text.end()));
}

picture_palette_choice from_rom(int row = 0)
{
    picture_palette_choice choice;
    choice.source = palette_from_rom;
    choice.rom_address = palette_address;
    choice.row = row;
    return choice;
}

// The same picture without the export's record, as an editor saves it in RGB.
bytes rgb_without_record(const decoded_png& image)
{
    // Each palette index becomes three colour samples, so neither the depth nor the palette row
    // can be read from the result. An import then has to take them from the settings or from an
    // option.
    png_fixture f;
    f.width = image.width;
    f.height = image.height;
    f.colour_type = PNG_COLOR_TYPE_RGB;
    for (uint64_t v : image.values) {
        const rgb_colour& c = image.image_palette[v];
        f.samples.insert(f.samples.end(), {c.red, c.green, c.blue});
    }
    return encode_fixture(f);
}

}  // namespace

// Every graphic in a form of its own (every depth, widths, grey, a palette
// file and the ROM at several rows): out and back to the very same bytes.
TEST(PictureSettings, MixedSettingsRoundTripGivesTheSameBins)
{
    scratch_folder folder;
    make_project();
    const std::map<std::string, bytes> original = folder_contents("arquivos");
    // The addresses are placeholders. The rows reach both ends of the palette: 4bpp row 15 from
    // the ROM is its last sixteen colours, and 8bpp has room for row 0 alone.
    const graphic_settings forms[] = {
        form(0, 2, 16, palette_grey),      form(0, 4, 8, palette_from_file, 1), form(0, 8, 4, palette_from_rom, 0),
        form(0, 2, 1, palette_from_rom, 3), form(0, 4, 32, palette_grey),       form(0, 8, 16, palette_from_file, 0),
        form(0, 4, 16, palette_from_rom, 15),
    };
    graphic_settings_list list;
    std::vector<uint32_t> records = listed_records();
    for (size_t i = 0; i < records.size(); ++i) {
        // The seven forms repeat over the 356 records, so the first seven records show each form
        // once and the loop over forms below can use the same index for both.
        graphic_settings s = forms[i % std::size(forms)];
        s.address = records[i];
        list.push_back(s);
    }
    write_settings(list);
    // Kept as bytes, so a rewrite that alters so much as a line ending would be noticed after the
    // export.
    const bytes settings_before = read_file(graphic_settings_file_name);

    pictures_report report;
    ASSERT_EQ(export_pictures(picture_export_options(), &report), 0) << error_text;
    EXPECT_EQ(report.written, 356);
    EXPECT_EQ(report.settings_kept, 0);
    EXPECT_EQ(read_file(graphic_settings_file_name), settings_before) << "nothing given, nothing kept";
    for (size_t i = 0; i < std::size(forms); ++i) {
        SCOPED_TRACE(i);
        const graphic_settings& f = forms[i];
        decoded_png image = decoded(png_name(records[i]));
        EXPECT_EQ(image.bit_depth, f.bpp);
        // A tile is 8 pixels wide: 32 tiles per row give 256 pixels, and 1 gives 8.
        EXPECT_EQ(image.width, static_cast<uint32_t>(f.tiles_per_row) * 8);
        EXPECT_EQ(image.image_palette,
                  f.palette.source == palette_grey ? grey_ramp(f.bpp) : row_of(f.bpp, f.palette.row));
    }

    // Each extracted file is cut to a single zero byte, so the final comparison can pass only if
    // the import really rebuilds them all.
    for (const auto& file : original)
        write_file("arquivos/" + file.first, bytes{0});
    ASSERT_EQ(import_pictures(picture_import_options(), &report), 0) << error_text;
    EXPECT_EQ(report.written, 356);
    EXPECT_EQ(folder_contents("arquivos"), original);
}

// png keeps the form it is given, part by part over what a graphic had; a
// later export without options, and bin for a picture that lost the export's
// record, use it; a picture with the record comes back by it whatever the
// settings say now.
TEST(PictureSettings, PngKeepsTheFormGivenAndBinUsesIt)
{
    scratch_folder folder;
    make_project();
    const std::map<std::string, bytes> original = folder_contents("arquivos");

    picture_export_options out;
    // Both ends of a range are included, which makes three graphics here.
    out.graphics = {"c1e391-c1e39b"};
    out.form.bpp = 2;
    out.form.palette = from_rom();
    // The row given apart wins over the one inside the palette choice: from_rom() carries row 0,
    // yet the section below says palette_row = 5.
    out.form.palette_row = 5;
    pictures_report report;
    ASSERT_EQ(export_pictures(out, &report), 0) << error_text;
    EXPECT_EQ(report.written, 3);
    EXPECT_EQ(report.settings_kept, 3);
    std::string text = read_text(graphic_settings_file_name);
    // No width was given, so the section holds the default of 16. Lines end in CRLF.
    const std::string kept = "[c1e391]\r\nbpp = 2\r\nwidth = 16\r\npalette = rom df0000\r\npalette_row = 5\r\n";
    EXPECT_NE(text.find(kept), std::string::npos) << text;
    EXPECT_NE(text.find("[c1e39b]"), std::string::npos);
    EXPECT_EQ(text.find("[c1e3a0]"), std::string::npos);

    // Only the width given: the depth and palette stay.
    out.graphics = {"c1e391"};
    // A fresh form drops the depth and palette given before. Left in place they would be given
    // again, and the test would not show that they come from the file.
    out.form = picture_form_choice();
    out.form.tiles_per_row = 8;
    ASSERT_EQ(export_pictures(out, &report), 0) << error_text;
    EXPECT_NE(read_text(graphic_settings_file_name)
                  .find("[c1e391]\r\nbpp = 2\r\nwidth = 8\r\npalette = rom df0000\r\npalette_row = 5\r\n"),
              std::string::npos);

    // Nothing given: each graphic in its own form.
    ASSERT_EQ(export_pictures(picture_export_options(), &report), 0) << error_text;
    EXPECT_EQ(report.written, 356);
    decoded_png own = decoded(png_name(0xC1E391));
    EXPECT_EQ(own.bit_depth, 2);
    EXPECT_EQ(own.width, 64u);
    EXPECT_EQ(own.image_palette, row_of(2, 5));
    // c1e3a0 lies just past the range and has no section, so it comes out in the default form,
    // 4bpp grey.
    EXPECT_EQ(decoded(png_name(0xC1E3A0)).bit_depth, 4);
    EXPECT_EQ(decoded(png_name(0xC1E3A0)).image_palette, grey_ramp(4));

    // The record gone (an RGB save): depth and colours from the settings.
    write_file(png_name(0xC1E396), rgb_without_record(decoded(png_name(0xC1E396))));
    bytes changed_file = original.at("grafico_c1e396.bin");
    // The first byte is flipped so that the file differs from what the picture holds; the import
    // has to restore it.
    changed_file[0] ^= 0xFF;
    write_file("arquivos/grafico_c1e396.bin", changed_file);
    picture_import_options in;
    in.graphics = {"c1e396"};
    ASSERT_EQ(import_pictures(in, &report), 0) << error_text;
    // The import succeeds, but names the picture whose colours had no export record to be checked
    // against.
    EXPECT_EQ(report.unchecked_colours, std::vector<std::string>{"imagens/grafico_c1e396.png"});
    EXPECT_EQ(read_file("arquivos/grafico_c1e396.bin"), original.at("grafico_c1e396.bin"));

    // Settings changed since the export: the record of the picture decides.
    graphic_settings_list changed = {form(0xC1E39B, 8, 2, palette_grey)};
    write_settings(changed);
    write_file("arquivos/grafico_c1e39b.bin", bytes{0});
    in.graphics = {"c1e39b"};
    ASSERT_EQ(import_pictures(in, &report), 0) << error_text;
    EXPECT_TRUE(report.unchecked_colours.empty());
    EXPECT_EQ(read_file("arquivos/grafico_c1e39b.bin"), original.at("grafico_c1e39b.bin"));

    // Without settings, a picture without the record needs the depth again.
    ASSERT_EQ(reset_picture_settings({"c1e396"}, &report), 0) << error_text;
    EXPECT_EQ(report.settings_kept, 0);  // it had none after the file was replaced
    in.graphics = {"c1e396"};
    // Empties the message first, so the text compared below can only come from this import.
    clear_failure();
    EXPECT_EQ(import_pictures(in, &report), 1);
    EXPECT_STREQ(error_text, "[imagens/grafico_c1e396.png] não traz os dados da exportação: informe --bpp.");
}

// A damaged graficos.ini stops every job before anything is read or written,
// naming its line; so does one that is no regular file.
TEST(PictureSettings, DamagedSettingsFileStopsEveryJob)
{
    scratch_folder folder;
    make_project();
    // Gives the import pictures to work on, so the damaged settings are what stops it.
    ASSERT_EQ(export_pictures(picture_export_options(), nullptr), 0) << error_text;
    picture_export_options with_form;
    with_form.form.bpp = 2;
    std::vector<listed_settings> listing;
    // The jobs return 0 or 1 and run again for each kind of damage. with_form and listing are
    // captured by reference and must outlive the list.
    const std::vector<std::function<int()>> jobs = {
        [] { return export_pictures(picture_export_options(), nullptr); },
        [&] { return export_pictures(with_form, nullptr); },
        [] { return import_pictures(picture_import_options(), nullptr); },
        [] { return write_catalogue(picture_form_choice(), nullptr); },
        [&] { return list_picture_settings({}, listing, nullptr); },
        [] { return reset_picture_settings({"c1e391"}, nullptr); },
    };
    struct damage {
        const char* text;
        const char* message;
    } damages[] = {
        {"[c1e391]\r\nbpp = 2\r\n\r\n[c1e396]\r\nbpp = 5\r\n",
         "Arquivo graficos.ini, linha 5: bpp inválido [5] (2, 4 ou 8)."},
        {"; mine\n[c1e391]\npalete = rom df0000\n",
         "Arquivo graficos.ini, linha 3: chave desconhecida [palete] (são bpp, width, palette, palette_row, tiles, map, map_width, tile_base, row_colours e base_colour)."},
    };
    for (const damage& d : damages) {
        write_text(graphic_settings_file_name, d.text);
        // Taken after the damaged text is written, so graficos.ini itself is among the files that
        // must stay as they are.
        const std::map<std::string, bytes> before = all_files();
        for (size_t j = 0; j < jobs.size(); ++j) {
            SCOPED_TRACE(std::string(d.text) + " job " + std::to_string(j));
            clear_failure();
            EXPECT_EQ(jobs[j](), 1);
            EXPECT_STREQ(error_text, d.message);
            // Comparing inside EXPECT_TRUE keeps a mismatch from printing the contents of both
            // maps.
            EXPECT_TRUE(all_files() == before);
        }
    }
    // A FIFO in its place is refused at once, never waited on.
    fs::remove(graphic_settings_file_name);
    // mkfifo fails if the name exists, hence the removal before it. Nothing ever writes to this
    // FIFO, so a job that opened it in the ordinary blocking way would hang the test.
    ASSERT_EQ(mkfifo(graphic_settings_file_name, 0600), 0);
    for (size_t j = 0; j < jobs.size(); ++j) {
        clear_failure();
        EXPECT_EQ(jobs[j](), 1);
        EXPECT_STREQ(error_text, "Não é um arquivo comum (pasta, FIFO, dispositivo ou socket): [graficos.ini].");
    }
}

// Settings of a graphic data.xml no longer lists stay in the file, and every
// job names them; gmtool settings lists them, --reset drops them.
TEST(PictureSettings, UnlistedSettingsAreKeptNamedAndCanBeDropped)
{
    scratch_folder folder;
    make_project();
    // 123456 and abcdef are not records of the project, while c1e391 is. The export below adds
    // c1e396, which means writing the file again with the other three sections intact.
    write_settings({form(0x123456, 8, 2, palette_grey), form(0xC1E391, 4, 4, palette_from_file, 2),
                    form(0xABCDEF, 2, 1, palette_grey)});
    picture_export_options out;
    out.graphics = {"c1e396"};
    out.form.bpp = 2;
    pictures_report report;
    ASSERT_EQ(export_pictures(out, &report), 0) << error_text;
    // The names come in order of address, in lower-case hex.
    EXPECT_EQ(report.unlisted_settings, (std::vector<std::string>{"123456", "abcdef"}));
    std::string text = read_text(graphic_settings_file_name);
    for (const char* section : {"[123456]", "[abcdef]", "[c1e391]", "[c1e396]"})
        EXPECT_NE(text.find(section), std::string::npos) << section;
    ASSERT_EQ(import_pictures(picture_import_options(), &report), 0) << error_text;
    EXPECT_EQ(report.unlisted_settings.size(), 2u);
    ASSERT_EQ(write_catalogue(picture_form_choice(), &report), 0) << error_text;
    EXPECT_EQ(report.unlisted_settings.size(), 2u);

    std::vector<listed_settings> list;
    ASSERT_EQ(list_picture_settings({}, list, &report), 0) << error_text;
    // Three sections were written and one added. The list is sorted by record: 123456, abcdef,
    // c1e391, c1e396, which fixes the indexes used below.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].record, "123456");
    EXPECT_FALSE(list[0].listed);
    EXPECT_EQ(list[2].record, "c1e391");
    // The two flags are separate: listed tells whether data.xml has the graphic, has_settings
    // whether graficos.ini has a section for it.
    EXPECT_TRUE(list[2].listed && list[2].has_settings);
    EXPECT_EQ(picture_form_text(list[2].form), "4 bpp, 4 tiles por linha, paleta do arquivo [pal.bin], linha 2");
    EXPECT_EQ(picture_form_text(list[3].form), "2 bpp, 16 tiles por linha, paleta cinza");
    EXPECT_EQ(picture_form_text(list[1].form), "2 bpp, 1 tile por linha, paleta cinza");

    // Named graphics are listed with or without settings; ranges reach both kinds.
    ASSERT_EQ(list_picture_settings({"c1e3a0", "100000-200000"}, list, &report), 0) << error_text;
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].record, "123456");
    EXPECT_EQ(list[1].record, "c1e3a0");
    EXPECT_FALSE(list[1].has_settings);
    EXPECT_EQ(picture_form_text(list[1].form), "4 bpp, 16 tiles por linha, paleta cinza");
    // Changes the copy in the list, not the file, to get the wording for a ROM palette; depth and
    // width are still those of the section.
    list[0].form.palette = from_rom(3);
    EXPECT_EQ(picture_form_text(list[0].form), "8 bpp, 2 tiles por linha, paleta da ROM em df0000, linha 3");

    ASSERT_EQ(reset_picture_settings({"123456", "c1e391-c1e39b"}, &report), 0) << error_text;
    // For a reset this counts the sections dropped: 123456, c1e391 and c1e396. c1e39b is in the
    // range but had none.
    EXPECT_EQ(report.settings_kept, 3);
    EXPECT_EQ(report.unlisted_settings.size(), 2u);  // named as the file was read
    text = read_text(graphic_settings_file_name);
    EXPECT_EQ(text.find("[123456]"), std::string::npos);
    EXPECT_EQ(text.find("[c1e391]"), std::string::npos);
    EXPECT_NE(text.find("[abcdef]"), std::string::npos);
    // Nothing to drop: the file is not written again.
    const fs::file_time_type written = fs::last_write_time(graphic_settings_file_name);
    const bytes kept = read_file(graphic_settings_file_name);
    // Moved back an hour so that a rewrite would show in the time even if it came within the same
    // clock tick. The bytes alone could not tell, since a rewrite might produce the same text.
    fs::last_write_time(graphic_settings_file_name, written - std::chrono::hours(1));
    ASSERT_EQ(reset_picture_settings({"c1e3a0"}, &report), 0) << error_text;
    EXPECT_EQ(report.settings_kept, 0);
    EXPECT_EQ(fs::last_write_time(graphic_settings_file_name), written - std::chrono::hours(1));
    EXPECT_EQ(read_file(graphic_settings_file_name), kept);
}

// Each row exports one name or range from an empty start. Hex digits may be in either case and the
// ends need not be records: c1e3a0-c1e3a4 picks c1e3a0 alone, since the next record is c1e3a5, and
// c1e392-c1e395 falls between two records. Text that is not two hex numbers around a hyphen is
// looked up as a graphic's name.
TEST(PictureSettings, RangesAndNamesThatPickNothing)
{
    scratch_folder folder;
    make_project();
    struct row {
        const char* name;
        const char* message;
        int written;
    } rows[] = {
        {"c1e391-c1e3a0", nullptr, 4},
        {"C1E3A0-c1e3a4", nullptr, 1},
        {"0-ffffff", nullptr, 356},
        {"c1e3a0-c1e391", "Intervalo [c1e3a0-c1e391] invertido: o primeiro registro deve vir antes do último.", 0},
        {"c1e392-c1e395", "Nenhum gráfico de data.xml no intervalo [c1e392-c1e395].", 0},
        {"c1e391-zz", "Gráfico [c1e391-zz] não está em data.xml.", 0},
        {"-c1e391", "Gráfico [-c1e391] não está em data.xml.", 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Removes what an earlier row exported, so a folder found after a failure would have been
        // made by that failing call.
        fs::remove_all("imagens");
        picture_export_options out;
        out.graphics = {r.name};
        pictures_report report;
        clear_failure();
        // A row without a message is one that must succeed.
        if (!r.message) {
            ASSERT_EQ(export_pictures(out, &report), 0) << error_text;
            EXPECT_EQ(report.written, r.written);
            continue;
        }
        EXPECT_EQ(export_pictures(out, &report), 1);
        EXPECT_STREQ(error_text, r.message);
        EXPECT_FALSE(fs::exists("imagens"));
    }
    // A palette path that a line of graficos.ini cannot hold is refused before anything is written.
    write_file(" pal.bin", palette_words());
    picture_export_options out;
    // The palette has to be given a value before the arrow can reach into it.
    out.form.palette = picture_palette_choice();
    out.form.palette->source = palette_from_file;
    out.form.palette->file = " pal.bin";
    clear_failure();
    EXPECT_EQ(export_pictures(out, nullptr), 1);
    EXPECT_STREQ(error_text, "O caminho da paleta [ pal.bin] não cabe em graficos.ini: vazio, com espaços nas "
                             "pontas, com quebra de linha ou fora do UTF-8.");
    EXPECT_FALSE(fs::exists("imagens"));
    // The rows above gave no form, so none of them could have created the file.
    EXPECT_FALSE(fs::exists(graphic_settings_file_name));
}

// The catalogue names each graphic's settings, previews it in its own form
// and shows its 2bpp and 4bpp previews in its own colours.
TEST(PictureSettings, CatalogueShowsOwnSettingsAndColours)
{
    scratch_folder folder;
    make_project();
    write_settings({form(0xC1E391, 4, 8, palette_from_rom, 1), form(0xC1E396, 8, 4, palette_from_file, 0)});
    pictures_report report;
    ASSERT_EQ(write_catalogue(picture_form_choice(), &report), 0) << error_text;
    const std::string page = read_text("catalogo.html");
    // Cuts the page from the record's attribute to the end of its table row, so a match cannot
    // come from another graphic.
    auto row_of_page = [&](const char* record) {
        size_t at = page.find(std::string("data-registro=\"") + record + "\"");
        EXPECT_NE(at, std::string::npos) << record;
        return page.substr(at, page.find("</tr>", at) - at);
    };
    const std::string first = row_of_page("c1e391");
    EXPECT_NE(first.find("<td class=\"forma\">4 bpp, 8 tiles por linha, paleta da ROM em df0000, linha 1</td>"),
              std::string::npos);
    const std::string untouched = row_of_page("c1e3a0");
    EXPECT_NE(untouched.find("<td class=\"forma\">padrão (sem configuração)</td><td class=\"sem-previa\">—</td>"),
              std::string::npos);
    // Without settings there is no preview of the graphic's own form; the cell holds a dash.
    EXPECT_EQ(untouched.find("data-forma=\"propria\""), std::string::npos);

    // Each preview's colours, read back from its PNG.
    auto preview_palette = [](const std::string& row, const char* kind) {
        size_t at = row.find(std::string("data-forma=\"") + kind + "\"");
        EXPECT_NE(at, std::string::npos) << kind;
        const std::string marker = "base64,";
        size_t begin = row.find(marker, at) + marker.size();
        std::string text = row.substr(begin, row.find('"', begin) - begin);
        static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        bytes png;
        uint32_t bits = 0;
        int count = 0;
        for (char c : text) {
            if (c == '=')
                break;
            // Each character adds six bits, and a byte is taken once eight are waiting. The
            // letters i and V are 34 and 21, together 2197 in twelve bits; shifted right by the
            // four left over that is 137, or 0x89, the first byte of a PNG. Older bits stay above
            // and the cast drops them.
            bits = (bits << 6) | static_cast<uint32_t>(alphabet.find(c));
            if ((count += 6) >= 8) {
                count -= 8;
                png.push_back(static_cast<uint8_t>(bits >> count));
            }
        }
        decoded_png image;
        std::string fault;
        EXPECT_EQ(decode_png(png.data(), png.size(), image, fault), png_read_ok) << kind;
        return image;
    };
    decoded_png own = preview_palette(first, "propria");
    EXPECT_EQ(own.image_palette, row_of(4, 1));
    EXPECT_EQ(own.width, 64u);
    EXPECT_EQ(preview_palette(first, "4bpp").image_palette, row_of(4, 1));
    // Row 1 at 4bpp starts at colour 16, and so does row 4 at 2bpp, as 4 * 4 = 16. The 2bpp
    // preview shows colours 16 to 19.
    EXPECT_EQ(preview_palette(first, "2bpp").image_palette, row_of(2, 4));  // the start of its row
    const std::string second = row_of_page("c1e396");
    EXPECT_EQ(preview_palette(second, "propria").image_palette, row_of(8, 0));
    EXPECT_EQ(preview_palette(second, "4bpp").image_palette, row_of(4, 0));
    EXPECT_EQ(preview_palette(untouched, "4bpp").image_palette, grey_ramp(4));

    // A palette given is every graphic's in those columns, as before; the own form keeps its own.
    picture_form_choice given;
    // A palette choice left as constructed is grey, but it still counts as given.
    given.palette = picture_palette_choice();
    ASSERT_EQ(write_catalogue(given, &report), 0) << error_text;
    const std::string grey_page = read_text("catalogo.html");
    // The lambda above searches the first page, so the row is cut here from the new one.
    size_t at = grey_page.find("data-registro=\"c1e391\"");
    const std::string grey_row = grey_page.substr(at, grey_page.find("</tr>", at) - at);
    EXPECT_EQ(preview_palette(grey_row, "4bpp").image_palette, grey_ramp(4));
    EXPECT_EQ(preview_palette(grey_row, "propria").image_palette, row_of(4, 1));
}

// graficos.ini as a link to a file elsewhere (settings shared between
// projects): the file it points to is replaced, the link stays a link.
TEST(PictureSettings, SettingsThroughALinkKeepTheLink)
{
    scratch_folder folder;
    make_project();
    fs::create_directory("shared");
    // Written with bare line feeds. The check for CRLF after bpp = 8 below shows that this older
    // section was written out again along with the new one.
    write_text("shared/graficos.ini", "[c1e3a0]\nbpp = 8\n");
    fs::create_symlink("shared/graficos.ini", graphic_settings_file_name);
    picture_export_options out;
    out.graphics = {"c1e391"};
    out.form.bpp = 2;
    ASSERT_EQ(export_pictures(out, nullptr), 0) << error_text;
    // Renaming a new file over graficos.ini would have put a regular file in place of the link and
    // left the shared settings unchanged.
    EXPECT_TRUE(fs::is_symlink(graphic_settings_file_name));
    const std::string text = read_text("shared/graficos.ini");
    EXPECT_NE(text.find("[c1e391]\r\nbpp = 2\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[c1e3a0]\r\nbpp = 8\r\n"), std::string::npos) << text;
    for (const auto& entry : fs::directory_iterator("shared"))
        EXPECT_EQ(entry.path().filename(), "graficos.ini") << "no temporary file left";
}
