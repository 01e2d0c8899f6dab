/*
 * Checks the round trip between a list of graphic settings and its INI text, and what happens when
 * that text is damaged. A list is printed in address order, read back and printed again to the
 * same bytes; hand-written text goes through the same reader, which fills in defaults. On a fault
 * the reader returns a status and fills a settings_problem, which report_settings_problem turns
 * into the pending message. That message is shared state, so it is cleared before a report and
 * taken after it.
 */
#include "project/graphic_settings.h"

#include <gtest/gtest.h>

#include "base/messages.h"

namespace {

// The default arguments suit a grey palette, which needs neither a file nor an address. Members
// not set here keep the values graphic_settings starts with.
graphic_settings settings_of(uint32_t address, int bpp, int width, picture_palette_source source,
                             const char* file = "", uint32_t rom_address = 0, int row = 0)
{
    graphic_settings s;
    s.address = address;
    s.bpp = bpp;
    s.tiles_per_row = width;
    s.palette.source = source;
    s.palette.file = file;
    s.palette.rom_address = rom_address;
    s.palette.row = row;
    return s;
}

}  // namespace

// The printed file, byte for byte: CR LF, sections in address order, every key.
TEST(ProjectGraphicSettings, PrintedBytesAndReadBack)
{
    // Given out of address order, so that the printed order can come only from the printing.
    graphic_settings_list list = {
        settings_of(0xc1e396, 4, 8, palette_from_file, "paletas/Tradução cgram.bin", 0, 2),
        settings_of(0xc1e391, 2, 16, palette_grey),
        settings_of(0xc1ea80, 8, 256, palette_from_rom, "", 0xc0f000, 255),
    };
    const std::string text = graphic_settings_text(list);
    const std::string sections = "\r\n[c1e391]\r\nbpp = 2\r\nwidth = 16\r\npalette = grey\r\npalette_row = 0\r\n"
                                 "\r\n[c1e396]\r\nbpp = 4\r\nwidth = 8\r\npalette = file paletas/Tradução cgram.bin\r\n"
                                 "palette_row = 2\r\n"
                                 "\r\n[c1ea80]\r\nbpp = 8\r\nwidth = 256\r\npalette = rom c0f000\r\npalette_row = 255\r\n";
    // Without this stop a shorter text would make the unsigned subtraction below wrap, and substr
    // would throw instead of giving a clear failure.
    ASSERT_GE(text.size(), sections.size());
    EXPECT_EQ(text.substr(text.size() - sections.size()), sections);
    EXPECT_EQ(text.compare(0, 11, "; gmtools: "), 0);
    EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1) << "every line ends in CR LF";

    graphic_settings_list back;
    settings_problem problem;
    ASSERT_EQ(read_graphic_settings(text, back, problem), settings_ok);
    ASSERT_EQ(back.size(), 3u);
    const size_t order[] = {1, 0, 2};  // of list, by address
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back[i].address, list[order[i]].address);
        EXPECT_TRUE(same_form(back[i], list[order[i]]));
    }
    EXPECT_EQ(graphic_settings_text(back), text);
}

// What a person may write: LF or CR LF, a byte order mark, blanks, comments,
// keys left out (their defaults), short records, sections in any order.
TEST(ProjectGraphicSettings, HandWrittenFile)
{
    // The sections stand in falling order and with mixed line ends. Blanks around names, brackets
    // and values are cut, but the one inside the path must stay; 391 is a short record address.
    const std::string text = "\xEF\xBB\xBF# mine\n\n[ C1E3A0 ]\r\n  palette =   rom C0F000  \n"
                             "; comment\n[391]\nbpp=2\npalette = file  my palettes/a b.pal\t\n";
    graphic_settings_list list;
    settings_problem problem;
    ASSERT_EQ(read_graphic_settings(text, list, problem), settings_ok);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].address, 0x391u);
    EXPECT_EQ(list[0].bpp, 2);
    // Not in the text: a missing width becomes 16, as a missing bpp becomes 4 and a missing
    // palette_row 0 for the other section.
    EXPECT_EQ(list[0].tiles_per_row, 16);
    EXPECT_EQ(list[0].palette.source, palette_from_file);
    EXPECT_EQ(list[0].palette.file, "my palettes/a b.pal");
    EXPECT_EQ(list[1].address, 0xc1e3a0u);
    EXPECT_EQ(list[1].bpp, 4);
    EXPECT_EQ(list[1].palette.source, palette_from_rom);
    EXPECT_EQ(list[1].palette.rom_address, 0xc0f000u);
    EXPECT_EQ(list[1].palette.row, 0);

    // Empty text is a valid file without sections, and a successful read replaces the list, so the
    // two entries from before must be gone.
    ASSERT_EQ(read_graphic_settings("", list, problem), settings_ok);
    EXPECT_TRUE(list.empty());
}

// Each fault names its line and what stands there; the list is left as it was.
TEST(ProjectGraphicSettings, DamagedFileNamesTheLine)
{
    // Some rows rest on fine rules. C1E391 and c1e391 are the same record, so the second section
    // is refused; a semicolon after a value is part of the value, so "4 ; note" is no bpp; and a
    // palette address takes no 0x, unlike the numbers read_hex accepts.
    struct row {
        const char* text;
        settings_read_status status;
        const char* message;
    } rows[] = {
        {"bpp = 4\n", settings_outside_section,
         "Arquivo graficos.ini, linha 1: a chave bpp vem antes de qualquer seção [REGISTRO]."},
        {"; ok\n[c1e391\n", settings_bad_section,
         "Arquivo graficos.ini, linha 2: seção inválida [c1e391 (o registro do gráfico entre colchetes: de 1 a 6 "
         "dígitos hexadecimais)."},
        {"[1234567]\n", settings_bad_section,
         "Arquivo graficos.ini, linha 1: seção inválida [1234567] (o registro do gráfico entre colchetes: de 1 a 6 "
         "dígitos hexadecimais)."},
        {"[../x]\n", settings_bad_section,
         "Arquivo graficos.ini, linha 1: seção inválida [../x] (o registro do gráfico entre colchetes: de 1 a 6 "
         "dígitos hexadecimais)."},
        {"[c1e391]\nbpp = 2\n\n[C1E391]\n", settings_section_twice,
         "Arquivo graficos.ini, linha 4: o gráfico c1e391 já tem uma seção na linha 1."},
        {"[c1e391]\nbpp 4\n", settings_not_a_setting,
         "Arquivo graficos.ini, linha 2: [bpp 4] não é uma seção [REGISTRO] nem CHAVE = VALOR."},
        {"[c1e391]\ndepth = 4\n", settings_unknown_key,
         "Arquivo graficos.ini, linha 2: chave desconhecida [depth] (são bpp, width, palette, palette_row, tiles, map, map_width, tile_base, row_colours e base_colour)."},
        {"[c1e391]\r\nwidth = 8\r\nbpp = 2\r\nwidth = 4\r\n", settings_key_twice,
         "Arquivo graficos.ini, linha 4: a chave width já foi dada na linha 2."},
        {"[c1e391]\nbpp = 3\n", settings_bad_bpp, "Arquivo graficos.ini, linha 2: bpp inválido [3] (2, 4 ou 8)."},
        {"[c1e391]\nbpp =\n", settings_bad_bpp, "Arquivo graficos.ini, linha 2: bpp inválido [] (2, 4 ou 8)."},
        {"[c1e391]\nbpp = 4 ; note\n", settings_bad_bpp,
         "Arquivo graficos.ini, linha 2: bpp inválido [4 ; note] (2, 4 ou 8)."},
        {"[c1e391]\nwidth = 0\n", settings_bad_width,
         "Arquivo graficos.ini, linha 2: width inválido [0] (de 1 a 256 tiles)."},
        {"[c1e391]\nwidth = 257\n", settings_bad_width,
         "Arquivo graficos.ini, linha 2: width inválido [257] (de 1 a 256 tiles)."},
        {"[c1e391]\npalette = gray\n", settings_bad_palette,
         "Arquivo graficos.ini, linha 2: palette inválida [gray] (grey, file CAMINHO ou rom ENDERECO)."},
        {"[c1e391]\npalette = file\n", settings_bad_palette,
         "Arquivo graficos.ini, linha 2: palette inválida [file] (grey, file CAMINHO ou rom ENDERECO)."},
        {"[c1e391]\npalette = rom 1000000\n", settings_bad_palette_address,
         "Arquivo graficos.ini, linha 2: endereço da paleta inválido [1000000] (hexadecimal, até FFFFFF)."},
        {"[c1e391]\npalette = rom 0x10\n", settings_bad_palette_address,
         "Arquivo graficos.ini, linha 2: endereço da paleta inválido [0x10] (hexadecimal, até FFFFFF)."},
        {"[c1e391]\npalette_row = -1\n", settings_bad_palette_row,
         "Arquivo graficos.ini, linha 2: palette_row inválida [-1] (de 0 a 255)."},
        {"[c1e391]\npalette_row = 256\n", settings_bad_palette_row,
         "Arquivo graficos.ini, linha 2: palette_row inválida [256] (de 0 a 255)."},
        {"[c1e391]\npalette = file caf\xE9.pal\n", settings_not_utf8,
         "Arquivo graficos.ini, linha 2: o texto não é UTF-8."},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        // One entry in place beforehand shows that a failed read neither clears the list nor adds
        // the sections it had already accepted.
        graphic_settings_list list = {settings_of(0x10, 2, 1, palette_grey)};
        settings_problem problem;
        EXPECT_EQ(read_graphic_settings(r.text, list, problem), r.status);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].address, 0x10u);
        clear_failure();
        // Gives 1, the result that means failure elsewhere in these tests, and leaves the text as
        // the pending message for the next line to take.
        EXPECT_EQ(report_settings_problem(problem), 1);
        EXPECT_STREQ(take_pending_message(), r.message);
    }
}

// Putting 0x30 a second time replaces its entry: three puts give two entries, 0x10 first and then
// 0x30 with the newer bpp of 8.
TEST(ProjectGraphicSettings, ListKeepsOneEntryPerGraphicInOrder)
{
    graphic_settings_list list;
    put_graphic_settings(list, settings_of(0x30, 2, 1, palette_grey));
    put_graphic_settings(list, settings_of(0x10, 4, 2, palette_grey));
    put_graphic_settings(list, settings_of(0x30, 8, 3, palette_grey));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].address, 0x10u);
    EXPECT_EQ(list[1].bpp, 8);
    EXPECT_FALSE(drop_graphic_settings(list, 0x20));
    EXPECT_TRUE(drop_graphic_settings(list, 0x10));
    EXPECT_EQ(find_graphic_settings(list, 0x10), nullptr);
    ASSERT_NE(find_graphic_settings(list, 0x30), nullptr);

    EXPECT_TRUE(storable_palette_path("C:\\paletas\\Tradução.pal"));
    // Such a path could not come back from the file: the reader cuts blanks at the ends, a line
    // break ends the value, an empty path is a bad palette, and text that is not UTF-8 is refused.
    for (const char* bad : {"", " a.pal", "a.pal ", "a\nb.pal", "a\rb", "caf\xE9.pal"})
        EXPECT_FALSE(storable_palette_path(bad)) << bad;
}
