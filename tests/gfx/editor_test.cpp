// A real image editor in the loop: ImageMagick reads the exported PNGs
// (size, bit depth and colour type as written), changes a few pixels to
// other colours of the palette and saves them its own way; import then gives
// exactly the edited bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "base/messages.h"
#include "gfx/export_options.h"
#include "gfx/external_program.h"
#include "gfx/graphic_picture.h"
#include "support/extraction.h"
#include "support/game_rom.h"
#include "workflows/pictures/pictures.h"
#include "workflows/rom_jobs/rom_jobs.h"

namespace fs = std::filesystem;

namespace {

// The same place in CPU terms as the offset that make_project writes to: 0xDF0000 & 0x3FFFFF is
// 0x1F0000. Change both together, or the export reads its palette from other bytes.
constexpr uint32_t palette_address = 0xDF0000;  // image offset 0x1F0000

// Builds the ROM with the palette inside it and extracts it, which leaves the arquivos folder the
// tests read. Names are relative, so a scratch_folder must exist first. It returns void because
// the ASSERT_ macros need that.
void make_project(const bytes& palette_bytes)
{
    game_rom game = build_game_rom();
    // The palette has to be in the image before the file is written, as both extraction and the
    // palette lookup work from rom.sfc.
    put_bytes(game.image, 0x1F0000, palette_bytes);
    write_file("rom.sfc", game.image);
    ASSERT_EQ(extract_rom_file(fs::absolute("rom.sfc").string()), 0);
}

// The first argument is the program itself, convert or identify. Only its standard output comes
// back, in out; a run over 60 seconds is killed and keeps status -1.
program_run magick(const std::vector<std::string>& args)
{
    return run_program(args, 60, fs::absolute("magick.out").string());
}

struct edit {
    uint32_t x, y;
    uint8_t colour;  // number in the palette
};

// The graphic's bytes with the edited pixels, as import must give them.
bytes edited_bytes(const bytes& graphic, int bpp, int per_row, const std::vector<edit>& edits)
{
    // The division keeps whole tiles only: 223 bytes at 4bpp, 32 bytes a tile, give 6 tiles and
    // leave 31 bytes over.
    tile_layout layout{bpp, per_row, graphic.size() / tile_bytes(bpp)};
    indexed_picture picture;
    tiles_to_picture(graphic.data(), layout, picture);
    // Pixels lie row by row, so with 16 tiles a row (width 128) the edit at x 5, y 3 changes index
    // 3 * 128 + 5 = 389.
    for (const edit& e : edits)
        picture.pixels[e.y * picture.width + e.x] = e.colour;
    // Starting from a copy keeps the bytes after the last whole tile, which no pixel stands for
    // and import must leave alone.
    bytes out = graphic;
    picture_to_tiles(picture, layout, out.data());
    return out;
}

// Decimal channels from 0 to 255 in ImageMagick's own colour notation, for use after -fill.
std::string rgb_text(const rgb_colour& c)
{
    return "rgb(" + std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) + ")";
}

}  // namespace

TEST(GfxEditor, IdentifyReadsWhatExportWrote)
{
    if (!program_exists("convert") || !program_exists("identify"))
        GTEST_SKIP() << "ImageMagick is missing: run scripts/setup";
    scratch_folder folder;
    // No palette is set in this test's options, so these bytes are mere filler.
    make_project(bytes(512, 0x11));
    // Tiles are 8 pixels square and the height follows from the rows needed: 13 tiles at 5 a row
    // take 3 rows, so 40 by 24. A row that is not full still has its whole width: 6 tiles at 16 a
    // row give 128 by 8.
    struct expectation {
        int bpp;
        int width;
        const char* seen;  // width height bit-depth colour-type (3: indexed)
    };
    // Record c1e3af holds 223 bytes: 13 tiles at 2bpp, 6 at 4bpp, 3 at 8bpp.
    for (const expectation& e : {expectation{2, 16, "128 8 2 3"}, expectation{2, 5, "40 24 2 3"},
                                 expectation{4, 16, "128 8 4 3"}, expectation{4, 2, "16 24 4 3"},
                                 expectation{8, 1, "8 24 8 3"}}) {
        picture_export_options out;
        out.form.bpp = e.bpp;
        out.form.tiles_per_row = e.width;
        out.graphics = {"c1e3af"};
        ASSERT_EQ(export_pictures(out, nullptr), 0) << error_text;
        // The "orig" properties report the header as stored in the file, not the depth and type
        // ImageMagick chose after decoding it.
        program_run run = magick({"identify", "-format",
                                  "%w %h %[png:IHDR.bit-depth-orig] %[png:IHDR.color-type-orig]",
                                  "imagens/grafico_c1e3af.png"});
        ASSERT_EQ(run.status, 0);
        EXPECT_EQ(run.out, e.seen) << e.bpp << " bpp, " << e.width << " tiles a row";
    }
}

TEST(GfxEditor, ImageMagickEditsComeBackExactly)
{
    if (!program_exists("convert") || !program_exists("identify"))
        GTEST_SKIP() << "ImageMagick is missing: run scripts/setup";
    scratch_folder folder;
    // Row 0 of a palette with 16 distinct colours.
    bytes palette_bytes;
    // Red is 2 * i and so differs for every entry, which alone makes the 16 colours distinct.
    // Entry 5 has red 10, green 26 and blue 35 % 32 = 3, the word 0x0F4A.
    for (int i = 0; i < 16; ++i) {
        uint16_t word = static_cast<uint16_t>((i * 2) | ((31 - i) << 5) | ((i * 7 % 32) << 10));
        palette_bytes.push_back(static_cast<uint8_t>(word));
        palette_bytes.push_back(static_cast<uint8_t>(word >> 8));
    }
    make_project(palette_bytes);
    palette colours;
    ASSERT_EQ(palette_from_snes(palette_bytes.data(), palette_bytes.size(), 4, 0, colours), palette_ok);
    // A PNG saved as 24-bit colour carries no palette numbers, so import can only find them by
    // colour. Two equal entries would make the expected bytes ambiguous.
    std::set<uint32_t> distinct;
    for (const rgb_colour& c : colours)
        distinct.insert(colour_code(c));
    ASSERT_EQ(distinct.size(), 16u);

    const bytes original = read_file("arquivos/grafico_c1e3af.bin");
    // The first and third edits are the opposite corners of the drawn area, (0,0) and (47,7). From
    // x 48 on, the row of 16 holds no tile, and an edit there would have no byte to land in.
    const std::vector<edit> edits = {{0, 0, 15}, {5, 3, 1}, {47, 7, 9}, {30, 6, 6}};  // 6 tiles: x below 48
    const bytes expected = edited_bytes(original, 4, 16, edits);
    // Without this, edits that happened to repeat the original colours would let an import that
    // changes nothing pass.
    ASSERT_NE(expected, original);

    struct palette_case {
        const char* name;
        picture_palette_choice choice;
        palette colours;
    };
    picture_palette_choice from_rom;
    from_rom.source = palette_from_rom;
    from_rom.rom_address = palette_address;
    // Each case pairs the choice given to export with the colours it should produce, since the
    // edits below are drawn by colour and not by number.
    std::vector<palette_case> palettes = {{"grey", picture_palette_choice(), grey_ramp(4)},
                                          {"ROM palette", from_rom, colours}};
    // However ImageMagick likes to save it, and in the forms users force.
    const std::vector<std::string> outputs = {"edited.png", "PNG24:edited.png", "PNG32:edited.png", "PNG8:edited.png"};
    for (const palette_case& p : palettes) {
        for (const std::string& output : outputs) {
            SCOPED_TRACE(std::string(p.name) + ", " + output);
            // The import of the previous round left the edited bytes here; without the original
            // back, later rounds would pass even if their edits were lost.
            write_file("arquivos/grafico_c1e3af.bin", original);
            picture_export_options out;
            out.graphics = {"c1e3af"};
            set_palette(out, p.choice);
            ASSERT_EQ(export_pictures(out, nullptr), 0) << error_text;
            std::vector<std::string> args = {"convert", "imagens/grafico_c1e3af.png"};
            // A -fill holds for the -draw operations after it, so each edit sets its colour before
            // its point.
            for (const edit& e : edits) {
                args.insert(args.end(), {"-fill", rgb_text(p.colours[e.colour]), "-draw",
                                         "point " + std::to_string(e.x) + "," + std::to_string(e.y)});
            }
            // A prefix such as PNG24: picks the way of saving and is not part of the name, so each
            // case writes edited.png.
            args.push_back(output);
            program_run run = magick(args);
            ASSERT_EQ(run.status, 0);
            program_run kind = magick({"identify", "-format", "%[png:IHDR.bit-depth-orig] %[png:IHDR.color-type-orig]",
                                       "edited.png"});
            // Printed and not asserted, because the form ImageMagick picks is its own affair; only
            // the imported bytes count.
            std::cout << "    ImageMagick saved " << p.name << " as " << output << ": depth, colour type " << kind.out
                      << "\n";
            // Import looks for the picture under its exported name, so the edited file takes that
            // place.
            fs::rename("edited.png", "imagens/grafico_c1e3af.png");
            picture_import_options in;
            // Only the graphic is named: neither depth, width nor palette is passed to the import.
            in.graphics = {"c1e3af"};
            clear_failure();
            ASSERT_EQ(import_pictures(in, nullptr), 0) << error_text;
            EXPECT_EQ(read_file("arquivos/grafico_c1e3af.bin"), expected);
        }
    }
}
