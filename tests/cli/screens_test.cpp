// gmtool png --tiles and bin on screens, run as a process: a tile graphic and
// a map graphic of a synthetic project laid out as one picture and back, the
// texts of each refusal, and that a refusal writes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "gfx/png_image.h"
#include "gfx/screen.h"
#include "support/child_process.h"
#include "support/game_rom.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

// Runs the built program as a child process, so the tests see only what a user sees: the exit
// status, the two output streams and the files left in the current folder.
process_result gmtool(const std::vector<std::string>& args) { return run_process(GMTOOL_PATH, args); }

// The key given on the command line is also part of the file names below, so a key changed here
// has to be changed in the matching bin and png names too.
const char tiles_key[] = "c1e391";
const char map_key[] = "c1e396";
const char tiles_file[] = "arquivos/grafico_c1e391.bin";
const char map_file[] = "arquivos/grafico_c1e396.bin";
const char screen_file[] = "imagens/grafico_c1e396.png";

// Writes rom.sfc by relative path, so the scratch_folder must exist before the call. It returns
// void because ASSERT_EQ needs that; a failed assertion ends this helper only, and the calling
// test goes on.
void extracted_project()
{
    game_rom game = build_game_rom();
    write_file("rom.sfc", rom_file(game, false));
    process_result extract = gmtool({"extract", "rom.sfc"});
    ASSERT_EQ(extract.status, 0) << extract.err;
}

// count tiles of pseudo-random bytes: no flip shows one as another.
bytes random_tiles(size_t count, int bpp, uint32_t seed)
{
    // The size follows the depth: a tile is 8x8 pixels, so 4 bpp takes 32 bytes and 2 bpp takes
    // 16.
    bytes out(count * tile_bytes(bpp));
    for (auto& b : out) {
        // A linear congruential step in wrapping 32-bit arithmetic: the same seed gives the same
        // tiles in each run. The byte is taken from bits 16 to 23 because the low bits of such a
        // generator repeat after short periods.
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 16);
    }
    return out;
}

// Map entries are stored low byte first, as the console reads them: 0x4801 becomes the bytes 01
// 48.
bytes map_of(const std::vector<uint16_t>& entries)
{
    bytes out;
    for (uint16_t e : entries) {
        out.push_back(static_cast<uint8_t>(e & 0xFF));
        out.push_back(static_cast<uint8_t>(e >> 8));
    }
    return out;
}

// Every file under the folder with its bytes.
std::map<std::string, bytes> snapshot()
{
    // Keyed by path, so comparing two snapshots catches a file created, removed or changed in
    // content. Folders are not entries of their own: a new empty one would go unnoticed.
    std::map<std::string, bytes> files;
    for (const auto& entry : fs::recursive_directory_iterator("."))
        if (entry.is_regular_file())
            files[entry.path().string()] = read_file(entry.path().string());
    return files;
}

// Uses EXPECT rather than ASSERT because the function returns a value. When decoding fails the
// test is marked as failed, but the image is still returned as the decoder left it.
decoded_png read_png(const std::string& path)
{
    bytes png = read_file(path);
    decoded_png image;
    std::string fault;
    EXPECT_EQ(decode_png(png.data(), png.size(), image, fault), png_read_ok) << fault;
    return image;
}

// Writes the picture back as an editor that keeps the palette would.
void write_png(const std::string& path, const decoded_png& image)
{
    indexed_picture picture;
    picture.width = image.width;
    picture.height = image.height;
    // The decoded values are 64 bits wide, but here they are palette indexes, which fit a byte.
    for (uint64_t v : image.values)
        picture.pixels.push_back(static_cast<uint8_t>(v));
    bytes png;
    std::string fault;
    // Always 8 bits per pixel, so that indexes of the higher palette rows fit whatever the depth
    // of the tiles. The palette and the text record go back as they were read: bin checks the
    // picture against what the export recorded.
    ASSERT_EQ(encode_indexed_png(picture, 8, image.image_palette, image.record_text, 6, png, fault), 0) << fault;
    write_file(path, png);
}

// The value is an index into the whole palette, not a colour within a row: at 4 bpp, colour 3 of
// row 2 is 2 * 16 + 3 = 35. The cast makes the multiplication run in size_t.
void set_pixel(decoded_png& image, uint32_t x, uint32_t y, uint64_t value)
{
    image.values[static_cast<size_t>(y) * image.width + x] = value;
}

uint64_t pixel(const decoded_png& image, uint32_t x, uint32_t y)
{
    return image.values[static_cast<size_t>(y) * image.width + x];
}

}  // namespace

// Export and import of an unedited screen give the tiles and the map byte for
// byte, at every depth, with every flip, rows and a base tile number, with and
// without --retile.
TEST(CliScreens, UneditedScreenComesBackByteIdentical)
{
    scratch_folder folder;
    extracted_project();
    for (int bpp : {2, 4, 8}) {
        SCOPED_TRACE(bpp);
        // Twenty tiles although the map below names only sixteen: the last four appear in no cell
        // and must still come through the import unchanged.
        bytes tiles = random_tiles(20, bpp, static_cast<uint32_t>(bpp));
        std::vector<uint16_t> entries;
        // An entry holds the tile number in bits 0 to 9, the palette row in 10 to 12, priority in
        // 13, and the horizontal and vertical flips in 14 and 15. For i = 5 that is tile 0x80 + 35
        // % 16 = 0x83, row 5, priority set, mirrored: 0x7483. Seven has no common factor with 16,
        // so each run of 16 entries names all 16 tiles. Priority cannot be seen in a picture, so
        // the import has to keep it from the map.
        for (uint16_t i = 0; i < 64; ++i)  // tiles 0x80 + 0..15, flips and rows all around
            entries.push_back(static_cast<uint16_t>((0x80 + (i * 7) % 16) | ((i % 8) << 10) | ((i % 4) << 14) |
                                                    ((i % 5 == 0) << 13)));
        bytes map = map_of(entries);
        write_file(tiles_file, tiles);
        write_file(map_file, map);
        // From the second depth on, the picture of the previous round is in the way and differs
        // from the new one, which the export refuses to overwrite without --force. The base of 128
        // makes map number 0x80 the first tile of the file.
        process_result png = gmtool({"png", "--force", "--tiles", tiles_key, "--bpp", std::to_string(bpp),
                                     "--map-width", "16", "--tile-base", "128", map_key});
        ASSERT_EQ(png.status, 0) << png.err;
        EXPECT_EQ(png.out, "1 imagem gravada em imagens.\n");
        EXPECT_EQ(png.err, "");
        decoded_png image = read_png(screen_file);
        // Sixteen cells of 8 pixels across, and 64 / 16 = 4 rows of cells down.
        EXPECT_EQ(image.width, 128u);
        EXPECT_EQ(image.height, 32u);
        for (const char* retile : {"", "--retile"}) {
            std::vector<std::string> args = {"bin", map_key};
            if (*retile)
                args.insert(args.begin() + 1, retile);
            process_result bin = gmtool(args);
            ASSERT_EQ(bin.status, 0) << bin.err;
            // The count covers only files whose bytes would change, so zero shows that the import
            // found nothing to write, before the two files are compared directly.
            EXPECT_EQ(bin.out, "0 arquivos gravados em arquivos.\n");
            EXPECT_EQ(read_file(tiles_file), tiles);
            EXPECT_EQ(read_file(map_file), map);
        }
    }
}

TEST(CliScreens, SharedTileEditsAndTheirConflicts)
{
    scratch_folder folder;
    extracted_project();
    bytes tiles = random_tiles(4, 4, 9);
    // Tile 1 at (0,0), mirrored at (1,0) in row 2, upside down at (0,1); tile 2 at (1,1).
    bytes map = map_of({0x0001, 0x4801, 0x8001, 0x0002});
    write_file(tiles_file, tiles);
    write_file(map_file, map);
    // 128 colours, none twice: each palette row its own.
    bytes colours;
    // Because 37 is odd, i * 37 modulo 256 gives 128 different low bytes, which alone keeps the
    // colours apart. The high byte stays at 15 or below. For i = 9 the colour is 0x014D, stored as
    // 4D 01.
    for (unsigned i = 0; i < 128; ++i) {
        colours.push_back(static_cast<uint8_t>((i * 37) & 0xFF));
        colours.push_back(static_cast<uint8_t>(i >> 3));
    }
    write_file("rows.pal", colours);
    // Two entries per line turn the four entries into a 2x2 screen, 16x16 pixels.
    ASSERT_EQ(gmtool({"png", "--tiles", tiles_key, "--palette", "rows.pal", "--map-width", "2", map_key}).status, 0);
    decoded_png image = read_png(screen_file);

    // Only the mirrored cell changed: a conflict naming the tile and the cells.
    decoded_png one = image;
    // x = 14 is column 6 of cell (1, 0), which is mirrored, so the pixel comes from column 1 of
    // tile 1. The remainder drops the row from the index and the 2 * 16 puts it back, so the new
    // colour stays in row 2: index 47 becomes 32, not 48 of the next row.
    set_pixel(one, 8 + 6, 2, 2 * 16 + (pixel(one, 8 + 6, 2) + 1) % 16);
    write_png(screen_file, one);
    // Taken after the edited picture is written, so that only what bin itself does can make a
    // difference.
    auto before = snapshot();
    process_result conflict = gmtool({"bin", map_key});
    EXPECT_EQ(conflict.status, 1);
    EXPECT_EQ(conflict.err,
              "[imagens/grafico_c1e396.png]: o tile 1 é usado por várias células que agora diferem: editado em (1, 0), "
              "sem mudança em (0, 0), (0, 1). Edite todas do mesmo jeito, ou use --retile.\n");
    EXPECT_EQ(snapshot(), before);

    // With --retile the edited cell gets a tile of its own, appended after the four.
    process_result retiled = gmtool({"bin", "--retile", map_key});
    ASSERT_EQ(retiled.status, 0) << retiled.err;
    EXPECT_EQ(retiled.err, "Aviso: [arquivos/grafico_c1e391.bin] passou de 4 para 5 tiles; insira com --resize "
                           "(o jogo precisa ter espaço para eles).\n");
    EXPECT_EQ(retiled.out, "3 arquivos gravados em arquivos.\n");
    bytes new_map = read_file(map_file);
    // Entry 0x4801 became 0x0804: tile 4, still row 2, with the flip bit gone because the new tile
    // is stored the way the cell shows it. The other cells keep tile 1 and their flips.
    EXPECT_EQ(new_map, map_of({0x0001, 0x0804, 0x8001, 0x0002}));
    bytes new_tiles = read_file(tiles_file);
    ASSERT_EQ(new_tiles.size(), 5u * 32);
    // The original tiles must keep their places, since the other map entries still refer to them
    // by number.
    EXPECT_TRUE(std::equal(tiles.begin(), tiles.end(), new_tiles.begin()));
    // The picture's record follows the new map: a second import changes nothing.
    process_result again = gmtool({"bin", map_key});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, "0 arquivos gravados em arquivos.\n");

    // The same edit in every cell of a tile, each through its own flip: one tile written.
    write_file(tiles_file, tiles);
    // Both files and the picture go back to their first state. The export needs --force because
    // the picture on disk holds the edit.
    write_file(map_file, map);
    ASSERT_EQ(gmtool({"png", "--force", "--tiles", tiles_key, "--palette", "rows.pal", "--map-width", "2", map_key})
                  .status,
              0);
    decoded_png alike = read_png(screen_file);
    // Cell (0, 0) is unflipped and in row 0, so its index is also the colour within the row, which
    // the other two cells can take over.
    uint64_t shown = (pixel(alike, 1, 2) + 1) % 16;
    set_pixel(alike, 1, 2, shown);
    set_pixel(alike, 8 + 6, 2, 2 * 16 + shown);
    set_pixel(alike, 1, 8 + 5, shown);
    write_png(screen_file, alike);
    process_result written = gmtool({"bin", map_key});
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(written.out, "1 arquivo gravado em arquivos.\n");
    EXPECT_EQ(read_file(map_file), map);
    bytes edited = read_file(tiles_file);
    // Bytes 32 to 63 are tile 1, the only ones allowed to differ. The comparison after the loop
    // makes sure that something did change.
    for (size_t i = 0; i < tiles.size(); ++i)
        EXPECT_TRUE(i / 32 == 1 || edited[i] == tiles[i]) << i;
    EXPECT_NE(edited, tiles);

    // Two cells changed differently, and a colour of another row.
    decoded_png apart = read_png(screen_file);
    set_pixel(apart, 0, 0, (pixel(apart, 0, 0) + 1) % 16);
    // Column 7 of the mirrored cell is column 0 of the tile, the same tile pixel as the line above
    // edits. Adding 3 here and 1 there gives two different colours, so neither edit can stand for
    // the tile.
    set_pixel(apart, 8 + 7, 0, 2 * 16 + (pixel(apart, 8 + 7, 0) + 3) % 16);
    write_png(screen_file, apart);
    process_result two = gmtool({"bin", map_key});
    EXPECT_EQ(two.status, 1);
    EXPECT_EQ(two.err, "[imagens/grafico_c1e396.png]: o tile 1 é usado por várias células que agora diferem: editado "
                       "em (0, 0), (1, 0), sem mudança em (0, 1). Edite todas do mesmo jeito, ou use --retile.\n");
    // Starts from the picture that was imported successfully, not from the conflicting one, so
    // that the foreign colour is the only thing wrong.
    decoded_png row = alike;
    // Pixel (9, 11) lies in cell (1, 1), which uses row 0, while index 81 is colour 1 of row 5.
    // The palette has no colour twice, so this one cannot be found in row 0 either.
    set_pixel(row, 9, 11, 5 * 16 + 1);
    write_png(screen_file, row);
    process_result colour = gmtool({"bin", map_key});
    EXPECT_EQ(colour.status, 1);
    char expected[200];
    std::snprintf(expected, sizeof expected,
                  "[imagens/grafico_c1e396.png]: célula (1, 1), pixel (9, 11): a cor #%06x não está na linha 0 da "
                  "paleta, a da célula.\n",
                  static_cast<unsigned>(colour_code(row.image_palette[5 * 16 + 1])));
    EXPECT_EQ(colour.err, expected);
}

TEST(CliScreens, BadInputIsRefusedAndNothingWritten)
{
    scratch_folder folder;
    extracted_project();
    write_file(tiles_file, random_tiles(4, 4, 3));
    write_file(map_file, map_of({0, 1, 2, 3}));
    write_text("logo.txt", "0 1 2h\n3v 9x 0\n");
    write_text("mapa.bin", "abc");
    struct row {
        std::vector<std::string> args;
        std::string err;
    } rows[] = {
        {{"png", "--tiles", map_key, map_key},
         "O mapa [arquivos/grafico_c1e396.bin] não pode ser o próprio gráfico de tiles que ele arruma.\n"},
        {{"png", "--tiles", tiles_key, "--map-file", tiles_file},
         "O mapa [arquivos/grafico_c1e391.bin] não pode ser o próprio gráfico de tiles que ele arruma.\n"},
        {{"png", "--tiles", tiles_key, "--map-file", "mapa.bin"}, "Mapa [mapa.bin] com 3 bytes: cada entrada tem 2 bytes.\n"},
        {{"png", "--tiles", tiles_key, "--layout", "logo.txt"},
         "[logo.txt], linha 2, palavra 2: \"9x\" não é uma célula (N, N:LINHA, seguidos de h, v ou p, ou \"-\").\n"},
        {{"png", "--tiles", "c00000", map_key}, "Gráfico [c00000] não está em data.xml.\n"},
        {{"png", "--tiles", tiles_key, "--map-rom", "c00000", "10"},
         "Rom [" + (fs::current_path() / "rom.sfc").string() + "] não encontrada.\n"},
    };
    fs::rename("rom.sfc", "rom.moved");  // the ROM's map cannot be read
    // Must follow the rename, or the moved ROM itself would count as a difference.
    auto before = snapshot();
    for (const row& r : rows) {
        SCOPED_TRACE(r.err);
        process_result run = gmtool(r.args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, r.err);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(snapshot(), before);
    }
    // The cases below read their map from the ROM, so it has to be back under the name the project
    // knows.
    fs::rename("rom.moved", "rom.sfc");

    // A map past the ROM's end, and --retile of a map in the ROM.
    process_result outside = gmtool({"png", "--tiles", tiles_key, "--map-rom", "ffff00", "200"});
    EXPECT_EQ(outside.status, 1);
    EXPECT_EQ(outside.err, "O mapa em ffff00, de 512 bytes, passa do fim da ROM.\n");
    // No map graphic is named here, so the screen is kept under the tile graphic, and the import
    // below asks for that key.
    ASSERT_EQ(gmtool({"png", "--tiles", tiles_key, "--map-rom", "c00000", "8"}).status, 0);
    process_result rom_retile = gmtool({"bin", "--retile", tiles_key});
    EXPECT_EQ(rom_retile.status, 1);
    EXPECT_EQ(rom_retile.err,
              "--retile muda o mapa, e o mapa em c00000 está na ROM: extraia-o para um arquivo e use --map-file.\n");

    // A picture of another size.
    ASSERT_EQ(gmtool({"png", "--tiles", tiles_key, "--map-width", "2", map_key}).status, 0);
    decoded_png image = read_png(screen_file);
    decoded_png wider = image;
    wider.width = 24;
    // write_png copies as many pixels as there are values, so the array has to grow with the
    // width. The height stays 16, and the record in the picture still tells of a 16x16 export.
    wider.values.assign(24 * 16, 0);
    write_png(screen_file, wider);
    before = snapshot();
    process_result size = gmtool({"bin", map_key});
    EXPECT_EQ(size.status, 1);
    EXPECT_EQ(size.err, "[imagens/grafico_c1e396.png]: a imagem tem 24x16 pixels; a exportação tinha 16x16.\n");
    EXPECT_EQ(snapshot(), before);

    // The map changed after the export: the picture no longer fits it.
    write_png(screen_file, image);
    // Same length, one entry changed from 0 to 1: the difference can be noticed only by the map's
    // content, not by its size.
    write_file(map_file, map_of({1, 1, 2, 3}));
    process_result changed = gmtool({"bin", map_key});
    EXPECT_EQ(changed.status, 1);
    EXPECT_EQ(changed.err, "[imagens/grafico_c1e396.png]: o mapa arquivos/grafico_c1e396.bin mudou desde a exportação; "
                           "exporte a tela de novo antes de editar.\n");
}

TEST(CliScreens, EntriesPastTheTilesArePlaceholdersNamedInAWarning)
{
    scratch_folder folder;
    extracted_project();
    bytes tiles = random_tiles(2, 2, 5);
    write_file(tiles_file, tiles);
    // With a base of 1 the two tiles carry the numbers 1 and 2, so only entry 0x0001 has a tile.
    // Number 3 is the first one past the end, and 0x03FF is the largest that the ten bits can
    // hold.
    write_file(map_file, map_of({0x0010, 0x0001, 0x0003, 0x03FF}));
    process_result png = gmtool({"png", "--tiles", tiles_key, "--bpp", "2", "--map-width", "2", "--tile-base", "1",
                                 map_key});
    ASSERT_EQ(png.status, 0) << png.err;
    EXPECT_EQ(png.err, "Aviso: [imagens/grafico_c1e396.png]: 3 células apontam para fora do gráfico de tiles e aparecem "
                       "marcadas: (0, 0) tile 16, (0, 1) tile 3, (1, 1) tile 1023.\n");
    decoded_png image = read_png(screen_file);
    // Out-of-range cells are drawn with magenta, which makes them stand out from the grey palette.
    EXPECT_EQ(image.image_palette[pixel(image, 0, 0)], (rgb_colour{255, 0, 255}));
    // Unedited, nothing changes; an edited placeholder is refused.
    process_result bin = gmtool({"bin", map_key});
    ASSERT_EQ(bin.status, 0) << bin.err;
    EXPECT_EQ(read_file(tiles_file), tiles);
    // Pixel (2, 3) belongs to cell (0, 0), a placeholder. There is no tile that could take the
    // edit, so the import has to refuse.
    set_pixel(image, 2, 3, 1);
    write_png(screen_file, image);
    process_result edited = gmtool({"bin", map_key});
    EXPECT_EQ(edited.status, 1);
    EXPECT_EQ(edited.err, "[imagens/grafico_c1e396.png]: a célula (0, 0) aponta para um tile fora do gráfico de tiles "
                          "e não pode ser editada.\n");
}

TEST(CliScreens, HandWrittenLayout)
{
    scratch_folder folder;
    extracted_project();
    bytes tiles = random_tiles(3, 4, 11);
    write_file(tiles_file, tiles);
    // The line with # is skipped, leaving two rows of three cells, hence 24x16 pixels. The
    // suffixes h and v flip a cell, "-" leaves one empty, and 0:3 is tile 0 in palette row 3.
    write_text("logo.txt", "# the logo's two rows\n0 1 2h\n2v - 0:3\n");
    process_result png = gmtool({"png", "--tiles", tiles_key, "--layout", "logo.txt"});
    ASSERT_EQ(png.status, 0) << png.err;
    EXPECT_EQ(png.out, "1 imagem gravada em imagens.\n");
    // The tile graphic is the screen now: its picture is the laid-out one.
    decoded_png image = read_png("imagens/grafico_c1e391.png");
    EXPECT_EQ(image.width, 24u);
    EXPECT_EQ(image.height, 16u);
    // --retile of a picture that is no screen says it did nothing.
    ASSERT_EQ(gmtool({"png", "c1e39b"}).status, 0);
    process_result sheet = gmtool({"bin", "--retile", "c1e39b"});
    ASSERT_EQ(sheet.status, 0) << sheet.err;
    EXPECT_EQ(sheet.err, "Aviso: --retile não se aplicou: nenhuma das imagens importadas é uma tela.\n");

    // Tile 2 shown mirrored at (2,0) and upside down at (0,1): an edit in both.
    uint64_t value = (pixel(image, 16 + 7, 0) + 1) % 16;
    set_pixel(image, 16 + 7, 0, value);
    set_pixel(image, 0, 8 + 7, value);
    write_png("imagens/grafico_c1e391.png", image);
    process_result bin = gmtool({"bin", tiles_key});
    ASSERT_EQ(bin.status, 0) << bin.err;
    EXPECT_EQ(bin.out, "1 arquivo gravado em arquivos.\n");
    bytes edited = read_file(tiles_file);
    // Tiles 0 and 1 fill the first 64 bytes and must stay as they were.
    EXPECT_TRUE(std::equal(tiles.begin(), tiles.begin() + 64, edited.begin()));
    EXPECT_NE(edited, tiles);
    // Runs while the tile graphic's screen is still the handwritten layout; its error text is
    // compared at the end of the test.
    process_result retile = gmtool({"bin", "--retile", tiles_key});
    EXPECT_EQ(retile.status, 1);
    // Another graphic may keep a screen whose map is a file: its picture is that screen.
    write_file("logo.map", map_of({0x0002, 0x4001}));
    // The last argument names the graphic that keeps the screen. Without it the tile graphic would
    // be the one, and its layout would be replaced.
    process_result kept = gmtool({"png", "--tiles", tiles_key, "--map-file", "logo.map", "--map-width", "2", "c1e39b"});
    ASSERT_EQ(kept.status, 0) << kept.err;
    decoded_png other = read_png("imagens/grafico_c1e39b.png");
    EXPECT_EQ(other.width, 16u);
    EXPECT_EQ(other.height, 8u);
    EXPECT_NE(read_text("graficos.ini").find("[c1e39b]\r\nbpp = 4\r\nwidth = 16\r\npalette = grey\r\npalette_row = 0\r\n"
                                             "tiles = c1e391\r\nmap = file logo.map\r\nmap_width = 2\r\n"),
              std::string::npos);
    EXPECT_EQ(retile.err, "--retile muda o mapa, e [logo.txt] é um arranjo escrito à mão: ajuste-o no texto.\n");
}

TEST(CliScreens, UsageErrors)
{
    scratch_folder folder;
    extracted_project();
    std::vector<std::string> before = folder_listing();
    // Usage errors end with status 2, refusals of well-formed commands with 1. The files a.txt and
    // m.bin do not exist: these errors must come from the arguments alone, before anything is
    // opened. Tile base 1024 is one past the largest ten-bit tile number.
    struct usage_case {
        std::vector<std::string> args;
        std::string reason;
    } cases[] = {
        {{"png", "--layout", "a.txt"}, "--layout precisa de --tiles.\n"},
        {{"png", "--tile-base", "3", "c1e396"}, "--tile-base precisa de --tiles.\n"},
        {{"png", "--tiles", "c1e391"},
         "Uma tela é de um só gráfico: nomeie o gráfico de mapa, ou, com --layout, --map-file ou --map-rom, no máximo "
         "um gráfico, o que guarda a tela (sem ele, o de tiles).\n"},
        {{"png", "--tiles", "c1e391", "--layout", "a.txt", "c1e396", "c1e39b"},
         "Uma tela é de um só gráfico: nomeie o gráfico de mapa, ou, com --layout, --map-file ou --map-rom, no máximo "
         "um gráfico, o que guarda a tela (sem ele, o de tiles).\n"},
        {{"png", "--tiles", "c1e391", "--width", "4", "c1e396"},
         "--width não se aplica a uma tela: cada célula tem sua linha de paleta, e o mapa dá a largura.\n"},
        {{"png", "--tiles", "c1e391", "--tile-base", "1024", "c1e396"}, "Valor inválido para --tile-base: [1024].\n"},
        {{"png", "--tiles", "c1e391", "--map-width", "0", "c1e396"}, "Valor inválido para --map-width: [0].\n"},
        {{"png", "--tiles", "c1e391", "--map-rom", "c00000"}, "Faltam argumentos.\n"},
        {{"png", "--tiles", "c1e391", "--map-rom", "c00000", "0"}, "Valor inválido para --map-rom: [0].\n"},
        {{"png", "--tiles", "c1e391", "--layout", "a.txt", "--map-file", "m.bin"},
         "Argumento inesperado: [--map-file].\n"},
        {{"bin", "--tile-room", "10", "c1e396"}, "--tile-room precisa de --retile.\n"},
    };
    for (const usage_case& c : cases) {
        process_result run = gmtool(c.args);
        EXPECT_EQ(run.status, 2) << c.reason;
        // Searching backwards from position 0 can match only at the start, so this checks the
        // reason and the heading after it without fixing the rest of the usage text.
        EXPECT_EQ(run.err.rfind(c.reason + "Uso:\n", 0), 0u) << run.err;
    }
    EXPECT_EQ(folder_listing(), before);
}

// png --tiles keeps the screen as the map graphic's settings: later runs
// without options draw it again, bin reads it back, settings lists it, and a
// damaged key of it is named with its line.
TEST(CliScreens, TheScreenIsKeptAsTheGraphicsSettings)
{
    scratch_folder folder;
    extracted_project();
    bytes tiles = random_tiles(6, 2, 21);
    // With a base of 4 the numbers 5 to 8 are the second to fifth of the six tiles. The entries
    // cover no flip, mirrored, upside down in row 1, and both flips.
    bytes map = map_of({0x0005, 0x4006, 0x8407, 0xC008});
    write_file(tiles_file, tiles);
    write_file(map_file, map);
    // The map's own sheet, exported first, is no edit to keep.
    ASSERT_EQ(gmtool({"png", map_key}).status, 0);
    process_result png = gmtool({"png", "--tiles", tiles_key, "--bpp", "2", "--map-width", "2", "--tile-base", "4",
                                 "--base-colour", "32", map_key});
    ASSERT_EQ(png.status, 0) << png.err;
    std::string ini = read_text("graficos.ini");
    EXPECT_NE(ini.find("\r\n[c1e396]\r\nbpp = 2\r\nwidth = 16\r\npalette = grey\r\npalette_row = 0\r\ntiles = c1e391\r\n"
                       "map = self\r\nmap_width = 2\r\ntile_base = 4\r\nrow_colours = 0\r\nbase_colour = 32\r\n"),
              std::string::npos)
        << ini;
    // Kept both to compare with a later export that gives no options and to undo the edit made
    // further down.
    bytes screen = read_file(screen_file);

    // Every graphic again, each in its own form: the map graphic is the same screen.
    process_result all = gmtool({"png"});
    ASSERT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(all.out, "356 imagens gravadas em imagens.\n");
    EXPECT_EQ(read_file(screen_file), screen);
    process_result back = gmtool({"bin"});
    ASSERT_EQ(back.status, 0) << back.err;
    // The tile graphic now has two pictures, its own sheet and the screen drawn from it. Importing
    // everything must let neither of them change the file.
    EXPECT_EQ(read_file(tiles_file), tiles);
    EXPECT_EQ(read_file(map_file), map);

    // The catalogue shows the screen, beside the sheet of the tiles it draws from.
    process_result catalog = gmtool({"catalog"});
    ASSERT_EQ(catalog.status, 0) << catalog.err;
    std::string page = read_text("catalogo.html");
    size_t row = page.find("<tr data-arquivo=\"grafico_c1e396.bin\"");
    // Stops here when the row is missing, because substr throws on a start of npos. The cut ends
    // at the row's closing tag, so the searches below cannot match another graphic's row.
    ASSERT_NE(row, std::string::npos);
    std::string cells = page.substr(row, page.find("</tr>", row) - row);
    EXPECT_NE(cells.find("<td class=\"tela\"><img class=\"previa\" data-bpp=\"2\" data-forma=\"tela\" style=\"width:16px\""),
              std::string::npos);
    EXPECT_NE(cells.find("data-forma=\"tiles\""), std::string::npos);
    size_t sheet_row = page.find("<tr data-arquivo=\"grafico_c1e391.bin\"");
    ASSERT_NE(sheet_row, std::string::npos);
    EXPECT_EQ(page.substr(sheet_row, page.find("</tr>", sheet_row) - sheet_row).find("data-forma=\"tela\""),
              std::string::npos);

    // An edited screen is kept from the next export.
    decoded_png edited = read_png(screen_file);
    // The picture's colours start at index 32 because of --base-colour, and at 2 bpp a row has
    // four of them. Index 35 gives 36 % 4 + 32 = 32, still within the cell's row.
    set_pixel(edited, 0, 0, (pixel(edited, 0, 0) + 1) % 4 + 32);
    write_png(screen_file, edited);
    process_result keep = gmtool({"png", map_key});
    EXPECT_EQ(keep.status, 1);
    EXPECT_EQ(keep.err, "Nada foi gravado: 1 imagem difere do que a exportação gravaria (editada e ainda não "
                        "importada?): grafico_c1e396.png.\nUse --force para sobrescrevê-la.\n");
    // Puts the exported bytes back, so that no edit is pending for the steps below.
    write_file(screen_file, screen);

    process_result listed = gmtool({"settings", map_key});
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out, "c1e396: tela de 2 bpp: tiles de c1e391, mapa deste gráfico, 2 entradas por linha, "
                          "primeiro tile 4, paleta cinza\n");

    // Replaces the whole file, which makes map its third line. The rom form needs an address and a
    // size, and the size is left out.
    write_text("graficos.ini", "[c1e396]\r\ntiles = c1e391\r\nmap = rom c00000\r\n");
    process_result damaged = gmtool({"png", map_key});
    EXPECT_EQ(damaged.status, 1);
    EXPECT_EQ(damaged.err, "Arquivo graficos.ini, linha 3: map inválido [rom c00000] (self, graphic REGISTRO, file "
                           "CAMINHO, rom ENDERECO TAMANHO ou layout CAMINHO).\n");
}
