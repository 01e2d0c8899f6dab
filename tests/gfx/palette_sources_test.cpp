// Palette files and savestates, each made by hand as its program writes it:
// what the reader recognises, the colours it gives, and the message for each
// damaged, truncated or oversized one; the files written for the editors.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "gfx/palette_sources.h"
#include "support/palette_fixtures.h"

namespace {

bytes text_bytes(const std::string& text) { return bytes(text.begin(), text.end()); }

// What one read gave. The message stays empty on success, so a test can print it when a status is
// not the expected one.
struct read_result {
    palette_source_status status = palette_source_ok;
    palette_colours colours;
    std::string message;
};

// The default name ends in .pal, an extension that does not settle between RGB and SNES colours,
// so with the default reading the content has to decide. The name also goes into the message.
read_result read_source(const bytes& data, const std::string& name = "paleta.pal",
                        palette_raw_reading reading = raw_by_content)
{
    read_result result;
    palette_fault fault;
    result.status = read_palette_source(data.data(), data.size(), name, reading, result.colours, fault);
    if (result.status != palette_source_ok)
        result.message = palette_fault_text(fault, name);
    return result;
}

// The three colours most cases hold: exact SNES steps (bit repetition of 5 bits).
const std::vector<uint16_t> three = {0x001F, 0x03E0, 0x7E08};
// 8-bit channels of those three colours.
const uint8_t three_rgb[3][3] = {{255, 0, 0}, {0, 255, 0}, {66, 132, 255}};

// Gives count RGB triples that repeat the three colours, then zeros up to table bytes. The resize
// takes the larger size and so never cuts: rgb_of(3, 768) is 9 bytes of colour and 759 zeros.
bytes rgb_of(size_t count, size_t table = 0)
{
    bytes out;
    for (size_t i = 0; i < count; ++i)
        out.insert(out.end(), three_rgb[i % 3], three_rgb[i % 3] + 3);
    out.resize(std::max(out.size(), table), 0);
    return out;
}

// The SNES words for the colours that rgb_of gives for the same count, so the two serve as
// expected value and input of each other.
std::vector<uint16_t> repeated_three(size_t count)
{
    std::vector<uint16_t> words(count);
    for (size_t i = 0; i < count; ++i)
        words[i] = three[i % 3];
    return words;
}

// Appends the count low bytes of value, lowest first: 0x0300 in 2 bytes becomes 00 03. The count
// must not pass 8, the width of the value.
void put_le(bytes& out, uint64_t value, int count)
{
    for (int k = 0; k < count; ++k)
        out.push_back(static_cast<uint8_t>(value >> (8 * k)));
}

// Builds a RIFF palette whose data chunk announces declared_data bytes, whatever it really holds,
// so that a test can make the two disagree. The true length is 4 bytes of head and 4 per colour:
// 16 for 3 colours, 1028 for 256.
bytes riff_palette(size_t count, size_t declared_data, bool extra_chunk_first)
{
    bytes data;
    put_le(data, 0x0300, 2);
    put_le(data, count, 2);
    for (size_t i = 0; i < count; ++i) {
        data.insert(data.end(), three_rgb[i % 3], three_rgb[i % 3] + 3);
        data.push_back(0);
    }
    bytes chunks;
    if (extra_chunk_first) {
        chunks.insert(chunks.end(), {'I', 'N', 'F', 'O'});
        // The length counts the 3 bytes of content and not the padding byte; a reader that forgets
        // the padding looks for the data chunk one byte early.
        put_le(chunks, 3, 4);
        chunks.insert(chunks.end(), {'a', 'b', 'c', 0});  // odd length, padded
    }
    chunks.insert(chunks.end(), {'d', 'a', 't', 'a'});
    put_le(chunks, declared_data, 4);
    chunks.insert(chunks.end(), data.begin(), data.end());
    bytes out = {'R', 'I', 'F', 'F'};
    // The outer length leaves out its own 8-byte head but counts the "PAL " word, hence the 4.
    // Three colours give 24 bytes of chunks, a length of 28 and a file of 36 bytes.
    put_le(out, chunks.size() + 4, 4);
    out.insert(out.end(), {'P', 'A', 'L', ' '});
    out.insert(out.end(), chunks.begin(), chunks.end());
    return out;
}

// A 768-byte table followed by two 16-bit numbers, high byte first: the colour count and the
// transparent index. The stored count is separate from the colours really written, so that it can
// be 0 for a full table or too large.
bytes act_counted(size_t count, uint16_t stored_count, uint16_t transparent)
{
    bytes out = rgb_of(count, 768);
    out.push_back(static_cast<uint8_t>(stored_count >> 8));
    out.push_back(static_cast<uint8_t>(stored_count));
    out.push_back(static_cast<uint8_t>(transparent >> 8));
    out.push_back(static_cast<uint8_t>(transparent));
    return out;
}

// The byte after "TPL" tells how the colours are stored, and nothing here checks that they fit it.
bytes tile_layer(uint8_t type, const bytes& colours)
{
    bytes out = {'T', 'P', 'L', type};
    out.insert(out.end(), colours.begin(), colours.end());
    return out;
}

// Equal subpalettes of black, for reaching a total: 17 of 16 make 272 colours, past the 256
// allowed.
bytes json_subpalettes(size_t count, size_t each)
{
    std::string text = "{\"palettes\": [";
    for (size_t k = 0; k < count; ++k) {
        text += k ? ", [" : "[";
        for (size_t i = 0; i < each; ++i)
            text += i ? ", \"#000000\"" : "\"#000000\"";
        text += "]";
    }
    text += "]}";
    return bytes(text.begin(), text.end());
}

// The prefix is measured with strlen, so it cannot hold a zero byte; such headers have to be
// written as byte lists.
bytes with_prefix(const char* prefix, const bytes& rest)
{
    bytes out(prefix, prefix + std::strlen(prefix));
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

}  // namespace

// Every format, at its corners, gives the same colours.
TEST(GfxPaletteSources, EachFormatGivesItsColours)
{
    // One file, the name it is read under, and the kind and 15-bit words expected from it.
    struct format_case {
        const char* what;
        bytes file;
        const char* name;
        palette_source_kind kind;
        std::vector<uint16_t> words;
    };
    // XnView: a data chunk of 1032 bytes for 256 colours, 4 bytes past the file's end.
    bytes riff_xnview = riff_palette(256, 1032, false);
    // The outer length grows along with the chunk's. It was 1040 (0x410), so adding 4 to the low
    // byte gives 1044 without a carry, and the declared end is 1052 in a file of 1048 bytes.
    riff_xnview[4] = static_cast<uint8_t>(riff_xnview[4] + 4);
    // The raw sizes are chosen for what divides them: 32 and 512 bytes are no multiple of 3, 15
    // bytes are no multiple of 2, and 6 bytes fit both, so there the .cgr extension decides. In
    // the JSON cases each subpalette fills a row of equal length: three native colours give four
    // words, the last 0, and the one-colour subpalette after a four-colour one gives 0x001F and
    // three zeros.
    const format_case cases[] = {
        {"raw SNES colours, 6 bytes named .cgr", cgram_bytes(three), "c.cgr",
         source_snes_colours, three},
        {"raw SNES colours that read as text starting with '{' (0x6F7B)", cgram_bytes(std::vector<uint16_t>(6, 0x6F7B)),
         "c.cgr", source_snes_colours, std::vector<uint16_t>(6, 0x6F7B)},
        {"a 32-byte CGRAM row", cgram_bytes(repeated_three(16)), "row.pal", source_snes_colours, repeated_three(16)},
        {"a whole CGRAM", cgram_bytes(test_cgram()), "cgram.bin", source_snes_colours, test_cgram()},
        {"768 bytes of RGB (YY-CHR, ACT)", rgb_of(256), "yy.pal", source_raw_rgb, repeated_three(256)},
        {"odd multiple of 3: RGB", rgb_of(5), "five.pal", source_raw_rgb, repeated_three(5)},
        {"772-byte ACT with a count", act_counted(3, 3, 0xFFFF), "tres.act", source_act, three},
        {"772-byte ACT, count 0 for 256", act_counted(256, 0, 0), "todas.act", source_act, repeated_three(256)},
        {"JASC-PAL with CR LF", text_bytes("JASC-PAL\r\n0100\r\n3\r\n255 0 0\r\n0 255 0\r\n66 132 255\r\n"), "j.pal",
         source_jasc, three},
        {"JASC-PAL with LF, blanks at line ends, lines past the count",
         text_bytes("JASC-PAL\n0100\n3 \n255 0 0  \n0 255 0\n66 132 255\n9 9 9\n"), "j.pal", source_jasc, three},
        {"JASC-PAL without the last line end", text_bytes("JASC-PAL\n0100\n1\n255 0 0"), "j.pal", source_jasc,
         {0x001F}},
        {"RIFF, simple", riff_palette(3, 16, false), "r.pal", source_riff, three},
        {"RIFF, another chunk before data", riff_palette(3, 16, true), "r.pal", source_riff, three},
        {"RIFF as XnView writes it", riff_xnview, "x.pal",
         source_riff, repeated_three(256)},
        {"GIMP with name, columns, comments, names, tabs",
         text_bytes("GIMP Palette\nName: Heróis\nColumns: 4\n# cores do herói\n\n255   0   0\tVermelho vivo\n"
                    "  0 255   0 Verde\n#\n 66 132 255\n"),
         "h.gpl", source_gimp, three},
        {"GIMP, old format, CR LF", text_bytes("GIMP Palette\r\n255 0 0\r\n0 255 0 verde\r\n66 132 255\r\n"),
         "old.gpl", source_gimp, three},
        {"Tile Layer Pro, RGB", tile_layer(0, rgb_of(3)), "t.tpl", source_tile_layer, three},
        {"Tile Layer Pro, SNES", tile_layer(2, cgram_bytes(three)), "t.tpl", source_tile_layer, three},
        {"SuperFamiconv JSON, native values first",
         text_bytes("{\"palettes\": [[\"#000000\"]], \"palettes_native_rgb\": [[[31,0,0],[0,31,0],[8,16,31]]]}"),
         "p.json", source_json, {0x001F, 0x03E0, 0x7E08, 0}},
        {"SuperFamiconv JSON, hex colours with alpha; a short subpalette keeps the next one's place",
         text_bytes("  {\"palettes\": [[\"#ff0000\", \"#00ff00ff\", \"#4284ff\", \"#000000\"], [\"#ff0000\"]]}"),
         "p.json", source_json, {0x001F, 0x03E0, 0x7E08, 0, 0x001F, 0, 0, 0}},
        {"Snes9x 12", snes9x_state(test_cgram(), 12), "jogo.000", source_snes9x, test_cgram()},
        {"Snes9x 10: CGDATA a byte earlier", snes9x_state(test_cgram(), 10), "jogo.001", source_snes9x, test_cgram()},
        {"Snes9x 14 with a block over 999999 bytes", snes9x_state(test_cgram(), 14, 1100000), "jogo.002",
         source_snes9x, test_cgram()},
        {"Snes9x through gzip", gzip_bytes(snes9x_state(test_cgram(), 12)), "jogo.000", source_snes9x, test_cgram()},
        {"Snes9x 14 in RZIP and RASTATE", rzip_bytes(rastate_bytes(snes9x_state(test_cgram(), 14))), "jogo.state",
         source_snes9x, test_cgram()},
        {"bsnes Accuracy with 8 KiB of RAM", bsnes_state(test_cgram(), "Accuracy", 8192), "j.state", source_bsnes,
         test_cgram()},
        {"bsnes Balanced", bsnes_state(test_cgram(), "Balanced"), "j.state", source_bsnes, test_cgram()},
        {"bsnes Performance in RASTATE", rastate_bytes(bsnes_state(test_cgram(), "Performance")), "j.state",
         source_bsnes, test_cgram()},
        {"Mesen2, compressed body", mesen_state(test_cgram()), "jogo_1.mss", source_mesen, test_cgram()},
        {"Mesen2, raw body", mesen_state(test_cgram(), false), "jogo_2.mss", source_mesen, test_cgram()},
        {"ZSNES", zsnes_state(test_cgram()), "jogo.zst", source_zsnes, test_cgram()},
    };
    for (const format_case& c : cases) {
        SCOPED_TRACE(c.what);
        read_result result = read_source(c.file, c.name);
        ASSERT_EQ(result.status, palette_source_ok) << result.message;
        EXPECT_EQ(result.colours.kind, c.kind);
        EXPECT_EQ(result.colours.words, c.words);
        // The inputs hold only colours that 5 bits per channel express exactly, so a count here
        // would mean a wrong conversion.
        EXPECT_EQ(result.colours.rounded, 0u);
    }
}

TEST(GfxPaletteSources, NamesWhatWasRead)
{
    // These savestates are read under the default .pal name, so they must be recognised by their
    // content.
    EXPECT_EQ(palette_source_name(read_source(snes9x_state(test_cgram(), 12)).colours), "Snes9x 12");
    EXPECT_EQ(palette_source_name(read_source(gzip_bytes(snes9x_state(test_cgram(), 12))).colours),
              "Snes9x 12 (gzip)");
    // The wrappers are named from the outside in: RZIP was applied last and comes first.
    EXPECT_EQ(palette_source_name(read_source(rzip_bytes(rastate_bytes(mesen_state(test_cgram())))).colours),
              "Mesen2 2.1.1 (RZIP + RASTATE)");
    EXPECT_EQ(palette_source_name(read_source(zsnes_state(test_cgram())).colours), "ZSNES 143");
    EXPECT_EQ(palette_source_name(read_source(text_bytes("GIMP Palette\n1 2 3\n")).colours), "GIMP");
}

// Sizes that two readings fit: the extension, then bit 15, then the option decide.
TEST(GfxPaletteSources, SizesBothReadingsFit)
{
    // 24 words are 48 bytes, which are also 16 RGB triples. None of the three words has bit 15
    // set, so the content does not rule out SNES colours either.
    bytes forty_eight = cgram_bytes(repeated_three(24));
    read_result plain = read_source(forty_eight, "paleta.pal");
    EXPECT_EQ(plain.status, source_ambiguous_size);
    EXPECT_EQ(plain.message, "Paleta [paleta.pal] com 48 bytes: podem ser 16 cores RGB ou 24 cores do SNES. "
                             "Informe o formato (rgb ou snes), ou dê ao arquivo a extensão .act (RGB) ou .cgr (SNES).");
    // From here on the same kinds of bytes are settled in turn by the extension, by the option and
    // by bit 15.
    EXPECT_EQ(read_source(forty_eight, "paleta.cgr").colours.kind, source_snes_colours);
    EXPECT_EQ(read_source(forty_eight, "paleta.pal", raw_as_snes).colours.words, repeated_three(24));
    // The extension counts in capitals too.
    EXPECT_EQ(read_source(rgb_of(16), "paleta.ACT").colours.words, repeated_three(16));
    EXPECT_EQ(read_source(rgb_of(16), "paleta.pal", raw_as_rgb).colours.words, repeated_three(16));
    // (255, 0, 0) as words: 0x00FF, 0xFF00 has bit 15, so no CGRAM.
    EXPECT_EQ(read_source(rgb_of(16), "paleta.pal").colours.kind, source_raw_rgb);

    // A table of 256 triples in which no byte passes 63. Byte 0 is the red of colour 0, and byte 4
    // the green of colour 1.
    bytes vga(768, 0);
    vga[0] = 63;
    vga[4] = 32;
    read_result six = read_source(vga, "vga.pal");
    // The size alone says RGB here; what stays open is whether 63 means full brightness or a dark
    // tone, and the reader asks instead of choosing.
    EXPECT_EQ(six.message, "Paleta [vga.pal] com 768 bytes, todos até 63: parece RGB de 6 bits por canal (VGA). "
                           "Informe o formato (vga ou rgb).");
    EXPECT_EQ(read_source(vga, "escura.act").colours.words[0], 7);  // Adobe's table is 8-bit: a dark one
    read_result widened = read_source(vga, "vga.pal", raw_as_rgb6);
    ASSERT_EQ(widened.status, palette_source_ok);
    // As 6-bit RGB, 63 widens to 255 and becomes 31, full red.
    EXPECT_EQ(widened.colours.words[0], 0x001F);
    EXPECT_EQ(widened.colours.words[1], 0x0200);  // 32 -> 130 -> 16
    // Taken as 8-bit RGB, the same 63 loses its low three bits: 63 >> 3 is 7.
    EXPECT_EQ(read_source(vga, "vga.pal", raw_as_rgb).colours.words[0], 7);
}

// 8-bit colours the SNES cannot show are cut to 5 bits and counted; bit
// repetition of 5 bits comes back unchanged.
TEST(GfxPaletteSources, RoundsColoursTheSnesCannotShow)
{
    for (unsigned v = 0; v < 32; ++v) {
        // The top bits of the 5-bit value are repeated below it, so 16 becomes 128 + 4 = 132 and
        // 31 becomes 255. Cutting to 5 bits then gives v back.
        uint8_t c = static_cast<uint8_t>((v << 3) | (v >> 2));
        // It starts as true so that the check below shows the function clears the flag and does
        // not just leave it as it was.
        bool rounded = true;
        EXPECT_EQ(snes_word_from_rgb(c, c, c, rounded), static_cast<uint16_t>(v | (v << 5) | (v << 10)));
        EXPECT_FALSE(rounded);
    }
    // 255 is exact and is not counted. 7 falls to 0, and 200, 100 and 50 fall to 25, 12 and 6; the
    // count is per colour and not per channel, hence 2.
    read_result jasc = read_source(text_bytes("JASC-PAL\r\n0100\r\n3\r\n255 0 0\r\n7 0 0\r\n200 100 50\r\n"), "r.pal");
    ASSERT_EQ(jasc.status, palette_source_ok);
    EXPECT_EQ(jasc.colours.words, (std::vector<uint16_t>{0x001F, 0x0000, (25u | (12u << 5) | (6u << 10))}));
    EXPECT_EQ(jasc.colours.rounded, 2u);
    EXPECT_EQ(palette_warning_texts(jasc.colours, "r.pal"),
              std::vector<std::string>{
                  "Aviso: paleta [r.pal]: 2 cores que o SNES não mostra foram arredondadas para 5 bits por canal."});
    // Set by hand, only to reach the singular wording of the warning.
    jasc.colours.rounded = 1;
    EXPECT_EQ(palette_warning_texts(jasc.colours, "r.pal"),
              std::vector<std::string>{
                  "Aviso: paleta [r.pal]: 1 cor que o SNES não mostra foi arredondada para 5 bits por canal."});

    // A raw file with bit 15 in a few words: masked, and said.
    std::vector<uint16_t> words = repeated_three(16);
    // Word 3 is 0x001F and becomes 0x801F. At 32 bytes the file cannot be RGB, so a single stray
    // bit is dropped with a warning, whereas a file with the bit in every word is refused below.
    words[3] |= 0x8000;
    read_result masked = read_source(cgram_bytes(words), "m.bin");
    ASSERT_EQ(masked.status, palette_source_ok);
    EXPECT_EQ(masked.colours.words, repeated_three(16));
    EXPECT_EQ(palette_warning_texts(masked.colours, "m.bin"),
              std::vector<std::string>{"Aviso: paleta [m.bin]: 1 cor com o bit 15 ligado; o bit foi ignorado."});
}

// Damaged, truncated and oversized files: each refused with its own message.
TEST(GfxPaletteSources, RefusesDamagedFilesNamingTheFault)
{
    // The damaged files start from good ones and, with few exceptions, change one thing each, so
    // the message can be tied to that change. The offsets below depend on the layout that the
    // fixtures write.
    bytes snes9x = snes9x_state(test_cgram(), 12);
    bytes snes9x_cut(snes9x.begin(), snes9x.begin() + 1000);
    bytes snes9x_odd = snes9x;
    // The version is four digits right after the nine characters "#!s9xsnp:". 5 and 15 lie just
    // outside the accepted 6 to 14.
    std::memcpy(snes9x_odd.data() + 9, "0005", 4);
    bytes snes9x_new = snes9x;
    std::memcpy(snes9x_new.data() + 9, "0015", 4);
    bytes bsnes = bsnes_state(test_cgram(), "Accuracy");
    bytes bsnes_version = bsnes;
    bsnes_version[4] = 28;
    bytes bsnes_profile = bsnes;
    // All 8 bytes of the name field are replaced, zeros included, so nothing of "Accuracy" remains
    // behind the shorter name.
    std::memcpy(bsnes_profile.data() + 584, "Turbo\0\0\0", 8);
    bytes bsnes_short(bsnes.begin(), bsnes.begin() + 200000);
    bytes bsnes_coprocessor = bsnes;
    // The fill reads as words of 0x8080, all with bit 15 set, which is how the reader notices that
    // it is not looking at CGRAM.
    bsnes_coprocessor.resize(bsnes.size() + 2048, 0x80);  // a chip's data after the PPU moves the tail
    bytes mesen_nes = mesen_state(test_cgram());
    mesen_nes[11] = 2;
    bytes mesen_old = mesen_state(test_cgram());
    mesen_old[7] = 2;
    bytes mesen_body = mesen_state(test_cgram(), false, 10);
    // With the raw body, the cut leaves 520 bytes in all: the record's name and its length of 512
    // are still there, its content is not.
    mesen_body.resize(mesen_body.size() - 600);  // ppu.cgram's length past the end
    bytes gzip_cut = gzip_bytes(snes9x);
    // Half a stream is sound as far as it goes and just ends early, so it must be reported as
    // truncated and not as damaged.
    gzip_cut.resize(gzip_cut.size() / 2);
    bytes gzip_damaged = gzip_bytes(snes9x);
    // Here the length stays and two bytes in the middle change, for the other message.
    gzip_damaged[gzip_damaged.size() / 2] ^= 0xFF;
    gzip_damaged[gzip_damaged.size() / 2 + 1] ^= 0x55;
    bytes rzip_version = rzip_bytes(snes9x);
    rzip_version[6] = 2;
    bytes rzip_total = rzip_bytes(snes9x);
    // The declared total is a low-byte-first number starting at byte 12. Its low byte is 0x6A
    // (207722 is 0x32B6A), so adding 1 does not carry.
    rzip_total[12] = static_cast<uint8_t>(rzip_total[12] + 1);  // one byte more than the chunks give
    bytes rzip_huge = rzip_bytes(snes9x);
    // Byte 19 is the highest of the 8 bytes of that total, so a 1 there adds 2^56.
    rzip_huge[19] = 1;  // 2^56 bytes declared
    bytes rastate_cut = rastate_bytes(snes9x);
    rastate_cut.resize(5000);
    // A valid head and an END block of length 0: well formed, but with no state inside.
    bytes rastate_no_mem = {'R', 'A', 'S', 'T', 'A', 'T', 'E', 1, 'E', 'N', 'D', ' ', 0, 0, 0, 0};
    bytes riff_short = riff_palette(3, 16, false);
    // Byte 22 is the low byte of the colour count, after 12 bytes of RIFF head, 8 of chunk head
    // and 2 of version. The chunk's length still allows only 3 colours.
    riff_short[22] = 200;  // 200 colours in a chunk of 3
    bytes riff_chunk = riff_palette(3, 16, true);
    // The first chunk starts at 12 and its length at 16; 0xF0 makes it 240 bytes in a file of 48.
    riff_chunk[16] = 0xF0;  // the first chunk's length past the end
    bytes act_count = act_counted(3, 300, 0xFFFF);
    bytes act_transparent = act_counted(3, 3, 400);
    // A correct 10-byte gzip head, then bits that ask for a deflate block type that does not
    // exist, so inflation fails at its first block.
    bytes gzip_garbage = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 3, 0xFF, 0xFF, 0xFF};
    // This one inflates without trouble; what is refused is the content, and the message must
    // quote the inflated text.
    bytes gzip_other = gzip_bytes(text_bytes("não é um estado salvo"));
    // The message is compared whole, so a change of wording, number or offset in the reader's
    // texts has to be made here too.
    struct fault_case {
        const char* what;
        bytes file;
        const char* name;
        const char* message;
    };
    const fault_case cases[] = {
        {"empty", {}, "v.pal", "Paleta [v.pal] vazia."},
        {"one byte", {0x1F}, "a.pal",
         "Paleta [a.pal] com 1 byte: não são cores do SNES (2 bytes cada) nem RGB (3 bytes cada)."},
        {"noise", bytes(514, 0xF7), "n.bin",
         "Paleta [n.bin]: 257 de 257 cores têm o bit 15 ligado, que o SNES não guarda; não são cores do SNES."},
        {"RGB over 256 colours", rgb_of(257), "grande.pal", "Paleta [grande.pal] com 257 cores: o SNES guarda até 256."},
        {"JASC count over the lines", text_bytes("JASC-PAL\r\n0100\r\n16\r\n255 0 0\r\n0 255 0\r\n"), "c.pal",
         "Paleta [c.pal] anuncia 16 cores, mas traz 2 cores."},
        {"JASC one colour announced, none there", text_bytes("JASC-PAL\n0100\n1\n"), "c.pal",
         "Paleta [c.pal] anuncia 1 cor, mas traz 0 cores."},
        {"JASC value over 255", text_bytes("JASC-PAL\r\n0100\r\n2\r\n255 0 0\r\n0 256 0\r\n"), "v.pal",
         "Paleta [v.pal]: a linha 5 tem o valor 256, acima de 255."},
        {"JASC huge value", text_bytes("JASC-PAL\n0100\n1\n99999999999999999999999 0 0\n"), "v.pal",
         "Paleta [v.pal]: a linha 4 tem o valor 1000000, acima de 255."},
        {"JASC two numbers", text_bytes("JASC-PAL\n0100\n1\n255 0\n"), "l.pal",
         "Paleta [l.pal]: a linha 4 não traz três números (vermelho, verde e azul)."},
        {"JASC four numbers", text_bytes("JASC-PAL\n0100\n1\n255 0 0 255\n"), "l.pal",
         "Paleta [l.pal]: a linha 4 não traz três números (vermelho, verde e azul)."},
        {"JASC version", text_bytes("JASC-PAL\n0200\n1\n1 2 3\n"), "j.pal",
         "Paleta JASC-PAL [j.pal] da versão [0200]; conhecida: 0100."},
        {"JASC count", text_bytes("JASC-PAL\n0100\ndezesseis\n"), "j.pal",
         "Paleta JASC-PAL [j.pal]: a linha 3 deveria trazer o número de cores, traz [dezesseis]."},
        {"JASC count over 256", text_bytes("JASC-PAL\n0100\n300\n"), "j.pal",
         "Paleta [j.pal] com 300 cores: o SNES guarda até 256."},
        {"GIMP value over 255", text_bytes("GIMP Palette\nName: x\n#\n255 0 0 a\n1 999 0 b\n"), "g.gpl",
         "Paleta [g.gpl]: a linha 5 tem o valor 999, acima de 255."},
        {"GIMP without colours", text_bytes("GIMP Palette\nName: vazia\n# nada\n"), "g.gpl", "Paleta [g.gpl] sem cores."},
        {"GIMP bad line", text_bytes("GIMP Palette\n255 0 0\nazul\n"), "g.gpl",
         "Paleta [g.gpl]: a linha 3 não traz três números (vermelho, verde e azul)."},
        {"RIFF count past its chunk", riff_short, "r.pal", "Paleta [r.pal] anuncia 200 cores, mas traz 3 cores."},
        {"RIFF chunk past the end", riff_chunk, "r.pal",
         "[r.pal] danificado: o bloco [INFO] em 12, de 240 bytes, passa do fim dos dados (48 bytes)."},
        {"RIFF without data", bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'P', 'A', 'L', ' '}, "r.pal",
         "Paleta RIFF [r.pal] sem o bloco de cores (data)."},
        {"ACT count over 256", act_count, "a.act", "Paleta [a.act] com 300 cores: o SNES guarda até 256."},
        {"ACT transparent index", act_transparent, "a.act",
         "Tabela de cores ACT [a.act]: o índice transparente 400 está fora da tabela."},
        {"TPL of NES colours", tile_layer(1, bytes(16, 1)), "n.tpl",
         "Paleta do Tile Layer Pro [n.tpl] com cores do NES: sem a paleta mestra do NES não há como saber as cores."},
        {"TPL remainder", tile_layer(2, bytes(5, 1)), "n.tpl",
         "Paleta do Tile Layer Pro [n.tpl]: 5 bytes de cores não formam cores inteiras."},
        {"TPL type", tile_layer(7, bytes(6, 1)), "n.tpl",
         "Paleta do Tile Layer Pro [n.tpl] do tipo 7; conhecidos: 0 (RGB) e 2 (SNES)."},
        {"GameCube texture", bytes{0x00, 0x20, 0xAF, 0x30, 0, 0, 0, 1}, "tex.tpl",
         "[tex.tpl] é uma textura de GameCube ou Wii, não uma paleta."},
        {"JSON damaged", text_bytes("{\"palettes\": [[\"#ff0000\",]]"), "p.json",
         "Paleta JSON [p.json] danificada perto do byte 26."},
        {"JSON colour", text_bytes("{\"palettes\": [[\"#ff00\"]]}"), "p.json",
         "Paleta JSON [p.json]: a cor [#ff00] não é #rrggbb nem #rrggbbaa."},
        {"JSON native value", text_bytes("{\"palettes_native_rgb\": [[[32, 0, 0]]]}"), "p.json",
         "Paleta JSON [p.json]: o valor 32 de \"palettes_native_rgb\" está fora de 0 a 31."},
        {"JSON with empty palettes", text_bytes("{\"palettes\": [[], []]}"), "p.json", "Paleta [p.json] sem cores."},
        {"JSON without palettes", text_bytes("{\"cores\": []}"), "p.json",
         "Paleta JSON [p.json] sem \"palettes\" nem \"palettes_native_rgb\"."},
        {"JSON of 17 subpalettes of 16", json_subpalettes(17, 16), "p.json",
         "Paleta [p.json] com 272 cores: o SNES guarda até 256."},
        {"Snes9x cut in a block", snes9x_cut, "j.000",
         "[j.000] danificado: o bloco [PPU] em 119, de 2652 bytes, passa do fim dos dados (1000 bytes)."},
        {"Snes9x too old", snes9x_odd, "j.000", "Estado salvo [j.000] do Snes9x na versão 5; conhecidas: 6 a 14."},
        {"Snes9x too new", snes9x_new, "j.000", "Estado salvo [j.000] do Snes9x na versão 15; conhecidas: 6 a 14."},
        {"Snes9x before 1.52", with_prefix("#!snes9x:0001\n", bytes(100, 0)), "j.000",
         "Estado salvo [j.000] do Snes9x na versão anterior à 1.52 (#!snes9x); conhecidas: 6 a 14."},
        {"bsnes version", bsnes_version, "b.state",
         "Estado salvo [b.state] do bsnes v094 / bsnes-mercury na versão 28; conhecidas: 27."},
        {"bsnes profile", bsnes_profile, "b.state",
         "Estado salvo [b.state] do bsnes com o perfil [Turbo]; conhecidos: Accuracy, Balanced e Performance."},
        {"bsnes truncated", bsnes_short, "b.state",
         "Estado salvo [b.state] do bsnes v094 / bsnes-mercury truncado: 200000 bytes, o mínimo é 289684."},
        {"bsnes with a chip's data", bsnes_coprocessor, "b.state",
         "Estado salvo [b.state] do bsnes v094 / bsnes-mercury: a CGRAM lida tem 256 cores com o bit 15 ligado; o "
         "estado está danificado ou é de um cartucho com coprocessador."},
        {"Mesen2 of the NES", mesen_nes, "m.mss", "Estado salvo [m.mss] do Mesen2 de outro console (NES), não do SNES."},
        {"Mesen2 format 2", mesen_old, "m.mss", "Estado salvo [m.mss] do Mesen2 na versão 2; conhecidas: 3 e 4."},
        {"Mesen2 record past the end", mesen_body, "m.mss",
         "[m.mss] danificado: o bloco [ppu.cgram] em 35, de 512 bytes, passa do fim dos dados (520 bytes)."},
        {"gzip cut", gzip_cut, "j.000", "[j.000]: dados comprimidos (gzip) truncados."},
        {"gzip damaged", gzip_damaged, "j.000", "[j.000]: dados comprimidos (gzip) danificados."},
        {"gzip of garbage", gzip_garbage, "j.000", "[j.000]: dados comprimidos (gzip) danificados."},
        {"gzip of something else", gzip_other, "j.000",
         "[j.000] não é uma paleta nem um estado salvo conhecido (começa com [n\\xC3\\xA3o \\xC3\\xA9 um estad]). "
         "Estados conhecidos: Snes9x (#!s9xsnp), bsnes v094 e bsnes-mercury (BST1), Mesen2 (MSS) e ZSNES, também em "
         "gzip e nos formatos do RetroArch (RZIP, RASTATE)."},
        {"RZIP version 2", rzip_version, "j.state", "Estado salvo [j.state] do RZIP na versão 2; conhecidas: 1."},
        {"RZIP declaring 2^56 bytes", rzip_huge, "j.state",
         "[j.state]: os dados comprimidos (RZIP) passam de 16777216 bytes."},
        {"RASTATE cut", rastate_cut, "j.state",
         "[j.state] danificado: o bloco [MEM ] em 8, de 207722 bytes, passa do fim dos dados (5000 bytes)."},
        {"RASTATE without MEM", rastate_no_mem, "j.state", "Estado salvo [j.state] do RASTATE sem o bloco MEM."},
    };
    for (const fault_case& c : cases) {
        SCOPED_TRACE(c.what);
        read_result result = read_source(c.file, c.name);
        // The status only has to be a refusal; which one it is shows in the message compared next.
        EXPECT_NE(result.status, palette_source_ok);
        EXPECT_EQ(result.message, c.message);
    }
    // Pins the size of the fixture, which the RASTATE message above and the RZIP message below
    // quote. If the fixture changes, this fails first and explains the others.
    EXPECT_EQ(snes9x.size(), 207722u);
    EXPECT_EQ(read_source(rzip_total, "j.state").message, "[j.state]: o RZIP anuncia 207723 bytes, mas seus blocos dão 207722.");
}

// A gzip stream that inflates without end stops at the bound, quickly and
// with little memory; so does RZIP's declared size, before any allocation.
TEST(GfxPaletteSources, InflationStopsAtItsBound)
{
    // Slightly more than the bound once inflated. Zeros pack so well that the compressed file
    // stays tiny.
    bytes zeros(largest_inflated_state + 4096, 0);
    bytes bomb = gzip_bytes(zeros);
    // Makes sure the refusal below comes from the inflated size and not from a large input.
    ASSERT_LT(bomb.size(), 40000u);
    read_result result = read_source(bomb, "bomba.000");
    EXPECT_EQ(result.status, inflate_too_large);
    EXPECT_EQ(result.message, "[bomba.000]: os dados comprimidos (gzip) passam de 16777216 bytes.");
    // Nested gzip four deep and more is not followed for ever.
    bytes nested = snes9x_state(test_cgram(), 12);
    // The innermost data is a state that reads well on its own or in one gzip layer, so with six
    // layers only the nesting can be the reason for the refusal.
    for (int depth = 0; depth < 6; ++depth)
        nested = gzip_bytes(nested);
    EXPECT_NE(read_source(nested, "n.000").status, palette_source_ok);
}

// What is written for the editors, byte for byte, and read back the same.
TEST(GfxPaletteSources, WritesEditorsFiles)
{
    const std::vector<uint16_t> words = {0x001F, 0x03E0, 0x7E08};
    auto text = [](const bytes& b) { return std::string(b.begin(), b.end()); };
    // The numbers are right-aligned in three columns, and a tab separates each colour from its
    // name.
    EXPECT_EQ(text(palette_file_bytes(words, palette_file_gimp, "heróis")),
              "GIMP Palette\nName: heróis\nColumns: 16\n#\n255   0   0\tIndex 0\n  0 255   0\tIndex 1\n"
              " 66 132 255\tIndex 2\n");
    EXPECT_EQ(text(palette_file_bytes(words, palette_file_jasc, "")),
              "JASC-PAL\r\n0100\r\n3\r\n255 0 0\r\n0 255 0\r\n66 132 255\r\n");
    // Two bytes per colour, low byte first, with no header at all.
    EXPECT_EQ(palette_file_bytes(words, palette_file_snes, ""), (bytes{0x1F, 0x00, 0xE0, 0x03, 0x08, 0x7E}));
    bytes act = palette_file_bytes(words, palette_file_act, "");
    // Three colours need the long form, 768 bytes of table and 4 more, because the table alone
    // cannot tell how many of its entries are in use.
    ASSERT_EQ(act.size(), 772u);
    EXPECT_EQ(bytes(act.begin(), act.begin() + 9), (bytes{255, 0, 0, 0, 255, 0, 66, 132, 255}));
    // The count 3 with its high byte first, then 0xFFFF, which stands for no transparent colour.
    EXPECT_EQ(bytes(act.begin() + 768, act.end()), (bytes{0, 3, 0xFF, 0xFF}));
    // With all 256 colours in use there is no count to give, and the four bytes are left out.
    EXPECT_EQ(palette_file_bytes(test_cgram(), palette_file_act, "").size(), 768u);

    // Each format is tried with 3 colours and with a full CGRAM, which for ACT covers both the
    // long and the short form.
    for (palette_file_format format : {palette_file_gimp, palette_file_act, palette_file_jasc, palette_file_snes})
        for (const std::vector<uint16_t>& palette : {words, test_cgram()}) {
            SCOPED_TRACE(static_cast<int>(format));
            bytes file = palette_file_bytes(palette, format, "x");
            // Raw SNES colours have no mark of their own, and the 6 bytes of three colours would
            // also fit two RGB ones, so they need the .cgr name. The other formats must be
            // recognised under a plain .pal.
            read_result back = read_source(file, format == palette_file_snes ? "x.cgr" : "x.pal");
            ASSERT_EQ(back.status, palette_source_ok) << back.message;
            EXPECT_EQ(back.colours.words, palette);
            // The writers widen by bit repetition, so cutting back to 5 bits loses nothing and no
            // colour may be counted as rounded.
            EXPECT_EQ(back.colours.rounded, 0u);
        }
}
