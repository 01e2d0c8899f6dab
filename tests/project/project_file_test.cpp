/*
 * Drives the writing and both readings of data.xml. A project_builder is begun with a path, filled
 * entry by entry and then turned into text or written; the result goes back through the start-up
 * reading, which needs only the game element and its path, and the insertion reading, which also
 * takes settings and entries. Other tests feed hand-made text to the same readings, or call the
 * helpers for hex numbers, encodings and nesting directly. error_pending and error_text are
 * shared, so failures are cleared before a result is judged by them.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/messages.h"
#include "project/project_file.h"
#include "project/text_encoding.h"
#include "project/xml_depth.h"
#include "support/synthetic_rom.h"

namespace {

void write_text(const std::string& name, const std::string& text)
{
    write_file(name, bytes(text.begin(), text.end()));
}

std::string read_text(const std::string& name)
{
    bytes data = read_file(name);
    return std::string(data.begin(), data.end());
}

// The project of a full extraction: 356 records from c1e391 in steps of 5.
void build_full(project_builder& project, const char* path)
{
    // project_begin comes first because it gives the project its path; the entries follow in file
    // order. The last one, k = 355, has pointer c1ea80, pos_data d16300 and size_data 164, which
    // is 356 in hex.
    project_begin(project, path);
    for (uint32_t k = 0; k < 356; ++k)
        project_add_file(project, 0xC1E391 + 5 * k, 0xD00000 + 0x100 * k, k + 1);
}

// A whole project file whose path attribute holds `written` as it stands.
std::string project_text_with_path(const std::string& written)
{
    // The path is pasted in unescaped, so the caller must write &, < and double quotes as
    // entities; that is what lets a test choose the exact bytes.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<game parser_version=\"1.0\" path=\"" + written +
           "\" mapper=\"HIROM\" max_compressed_size=\"10CC8A\" compressed_data_position=\"180000\">\r\n"
           "\t<file pointer=\"c1e391\" pos_data=\"d4c012\" size_data=\"2b7\"/>\r\n</game>\r\n\r\n";
}

struct insertion {
    // Neither 0 nor 1, so a result that was never set cannot pass for a success or a failure.
    int result = -1;
    project_reading reading;
};

// Writes the text as data.xml in the current folder, so the caller needs a scratch_folder alive,
// and a start-up reading can follow on the same file. The two default numbers differ from each
// other and from those in the files, so a kept value can be told from a read one.
insertion read_insertion(const std::string& text, uint32_t max_size = 0x1111, uint32_t position = 0x2222)
{
    write_text("data.xml", text);
    insertion out;
    out.reading.max_compressed_size = max_size;
    out.reading.compressed_data_position = position;
    clear_failure();
    out.result = read_insertion_project("data.xml", out.reading);
    return out;
}

// The exact form the printing must give: lower-case hex for entries, pos_data padded to six
// digits, size_data not padded, upper-case settings, and one empty line after the closing tag. A
// change here changes the file format.
const char* const canonical =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    "<game parser_version=\"1.0\" path=\"D:\\hack\\rom.sfc\" mapper=\"HIROM\" max_compressed_size=\"10CC8A\" "
    "compressed_data_position=\"180000\">\r\n"
    "\t<file pointer=\"c1e391\" pos_data=\"d4c012\" size_data=\"2b7\"/>\r\n"
    "\t<file pointer=\"c1e396\" pos_data=\"c8a1f0\" size_data=\"611\"/>\r\n"
    "\t<file pointer=\"c1e39b\" pos_data=\"000000\" size_data=\"0\"/>\r\n"
    "</game>\r\n"
    "\r\n";

TEST(ProjectPrint, SmallDocumentByteForByte)
{
    scratch_folder folder;
    project_builder project;
    project_begin(project, "D:\\hack\\rom.sfc");
    project_add_file(project, 0xC1E391, 0xD4C012, 0x2B7);
    project_add_file(project, 0xC1E396, 0xC8A1F0, 0x611);
    project_add_file(project, 0xC1E39B, 0, 0);
    EXPECT_EQ(project_text(project), canonical);
    ASSERT_EQ(project_write(project, "data.xml"), 0);
    EXPECT_EQ(read_text("data.xml"), canonical);
}

TEST(ProjectPrint, FullProjectLinesAndReadBack)
{
    scratch_folder folder;
    project_builder project;
    build_full(project, "C:\\roms\\gm.sfc");
    ASSERT_EQ(project_write(project, "data.xml"), 0);
    std::string text = read_text("data.xml");

    std::vector<std::string> lines;
    size_t start = 0;
    // Cuts at CR LF and moves start two bytes past it, so start ends up behind the last pair. If
    // that is the end of the text, no unfinished line is left over.
    for (size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
        lines.push_back(text.substr(start, at - start));
    EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
    // The declaration, the game line, 356 entries, the closing tag and one empty line make 360, so
    // the entries fill lines[2] to lines[357].
    ASSERT_EQ(lines.size(), 360u);
    EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
    EXPECT_EQ(lines[358], "</game>");
    EXPECT_EQ(lines[359], "");
    EXPECT_EQ(lines[2], "\t<file pointer=\"c1e391\" pos_data=\"d00000\" size_data=\"1\"/>");
    EXPECT_EQ(lines[357], "\t<file pointer=\"c1ea80\" pos_data=\"d16300\" size_data=\"164\"/>");

    bool found = false;
    std::string path;
    ASSERT_EQ(read_startup_project("data.xml", found, path), 0);
    EXPECT_TRUE(found);
    EXPECT_EQ(path, "C:\\roms\\gm.sfc");

    project_reading reading;
    ASSERT_EQ(read_insertion_project("data.xml", reading), 0);
    EXPECT_EQ(reading.rom_path, "C:\\roms\\gm.sfc");
    EXPECT_EQ(reading.max_compressed_size, 0x10CC8Au);
    EXPECT_EQ(reading.compressed_data_position, 0x180000u);
    ASSERT_EQ(reading.entries.size(), 356u);
    for (uint32_t k = 0; k < 356; ++k) {
        char expected[8];
        std::snprintf(expected, sizeof expected, "%06x", 0xC1E391 + 5 * k);
        EXPECT_EQ(reading.entries[k].pointer_text, expected);
        EXPECT_EQ(reading.entries[k].address, 0xC1E391 + 5 * k);
        EXPECT_TRUE(reading.entries[k].has_address);
    }
}

TEST(ProjectPrint, PathEscapingAndRoundTrip)
{
    // The quote mark depends on the path: double quotes by default, single ones if the path holds
    // a double quote. An apostrophe becomes &apos; only in the second case, as in the row with
    // both, while &, < and > become entities.
    struct row {
        const char* path;
        const char* printed;  // the path attribute as it stands in the file
    } rows[] = {
        {"", "path=\"\""},
        {"D:\\R&D\\rom.sfc", "path=\"D:\\R&amp;D\\rom.sfc\""},
        {"D:\\Molta's\\rom.sfc", "path=\"D:\\Molta's\\rom.sfc\""},
        {"D:\\\"quoted\"\\rom.sfc", "path='D:\\\"quoted\"\\rom.sfc'"},
        {"\"it's\"", "path='\"it&apos;s\"'"},
        {"<a>&<b>", "path=\"&lt;a&gt;&amp;&lt;b&gt;\""},
        {"D:\\jogos\\Grendix \xC3\xA9 Molta.sfc", "path=\"D:\\jogos\\Grendix \xC3\xA9 Molta.sfc\""},
    };
    for (const row& r : rows) {
        scratch_folder folder;
        project_builder project;
        project_begin(project, r.path);
        project_add_file(project, 0xC1E391, 0xC00000, 1);
        ASSERT_EQ(project_write(project, "data.xml"), 0);
        std::string text = read_text("data.xml");
        EXPECT_NE(text.find(std::string(" ") + r.printed + " mapper="), std::string::npos) << text;

        bool found = false;
        // For the first row, with an empty path, this shows that the reading stored the empty text
        // and did not just leave path alone.
        std::string path = "unchanged";
        EXPECT_EQ(read_startup_project("data.xml", found, path), 0);
        EXPECT_EQ(path, r.path);
        project_reading reading;
        EXPECT_EQ(read_insertion_project("data.xml", reading), 0);
        EXPECT_EQ(reading.rom_path, r.path);
    }
}

TEST(ProjectRead, PathThatIsNotUtf8IsReadAsWindows1252)
{
    // What an older dialog wrote: the path's Windows-1252 bytes under a
    // declaration that says utf-8. UTF-8 paths stay as they are.
    struct row {
        const char* name;
        // Byte 81 has no Windows-1252 character and becomes U+0081, so the path still reads. A
        // reference such as &#x142; gives UTF-8 and must not be converted again, which would turn
        // one letter into two.
        std::string written;  // the path attribute's bytes in the file
        std::string path;     // what both readings give
    } rows[] = {
        {"Windows-1252 letters", "Z:\\Tradu\xE7\xE3o\\Gr\xEAndix &amp; Molta.sfc",
         "Z:\\Tradução\\Grêndix & Molta.sfc"},
        {"the code page's own upper half", "C:\\\x80\x8A\x9F\x81.sfc", "C:\\\u20AC\u0160\u0178\u0081.sfc"},
        {"UTF-8 kept", "Z:\\Tradução\\Gałązka.sfc", "Z:\\Tradução\\Gałązka.sfc"},
        {"UTF-8 from a reference", "Z:\\&#x142;.sfc", "Z:\\ł.sfc"},
        {"ASCII kept", "D:\\hack\\rom.sfc", "D:\\hack\\rom.sfc"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        scratch_folder folder;
        std::string text = project_text_with_path(r.written);
        insertion read = read_insertion(text);
        ASSERT_EQ(read.result, 0) << error_text;
        EXPECT_EQ(read.reading.rom_path, r.path);
        bool found = false;
        std::string path;
        ASSERT_EQ(read_startup_project("data.xml", found, path), 0);
        EXPECT_TRUE(found);
        EXPECT_EQ(path, r.path);
    }
}

TEST(ProjectRead, Utf8CheckAndWindows1252Conversion)
{
    // A sequence must be complete, in its shortest form, no surrogate and at most U+10FFFF. The
    // last row shows that a good letter before does not excuse a cut one at the end.
    struct row {
        std::string text;
        bool utf8;
    } rows[] = {
        {"", true},
        {"plain", true},
        {"Tradução ł 中 \U0001F600", true},
        {"\xE7", false},                  // a Windows-1252 letter alone
        {"Tradu\xE7\xE3o", false},
        {"\xC3", false},                  // cut short
        {"\xE4\xB8", false},
        {"\x80", false},                  // a continuation byte first
        {"\xC0\xAF", false},             // overlong
        {"\xE0\x80\xAF", false},
        {"\xED\xA0\x80", false},        // a surrogate
        {"\xF4\x90\x80\x80", false},   // past U+10FFFF
        {"\xF8\x88\x80\x80\x80", false},
        {"\xC3\xA7\xC3", false},
    };
    for (const row& r : rows)
        EXPECT_EQ(is_utf8(r.text), r.utf8) << r.text;

    std::string every;
    for (int byte = 1; byte < 256; ++byte)
        every += static_cast<char>(byte);
    std::string converted = utf8_from_windows_1252(every);
    EXPECT_TRUE(is_utf8(converted));
    // 01 to 7F are the same single byte in both encodings, so the first 127 bytes stay in place;
    // longer sequences start after them.
    EXPECT_EQ(converted.substr(0, 127), every.substr(0, 127));
    // 80 and 99 come from the code page's own table, 8D is unassigned and keeps its number, and
    // from A0 upward number and code point are equal: E7 gives U+00E7.
    EXPECT_EQ(utf8_from_windows_1252("\x80\x8D\x99\xA0\xE7\xFF"), "\u20AC\u008D\u2122\u00A0\u00E7\u00FF");
}

TEST(ProjectPrint, WriteFailuresAreReported)
{
    scratch_folder folder;
    project_builder project;
    build_full(project, "rom.sfc");
    // On Linux the last place refuses the data with a disk-full error, which buffered output may
    // first meet at a flush or at the close, so project_write has to check those steps as well.
    const char* places[] = {
        "no_such_folder/data.xml",  // cannot be created
        ".",                        // a folder
        "/dev/full",                // opens, but the data never reaches the disk
    };
    for (const char* place : places) {
        clear_failure();
        EXPECT_EQ(project_write(project, place), 1) << place;
        EXPECT_TRUE(error_pending) << place;
        EXPECT_STREQ(error_text, "Erro ao gravar data.xml.");
    }
}

TEST(ProjectRead, HexReadingFollowsTheCLibrary)
{
    // Leading blanks, a sign and 0x are skipped, then hex digits are taken up to the first other
    // character: 12zz gives 12 and c1e391.bin gives C1E391. With no digit at the start, as in
    // zz12, the result is 1 and the value is left alone.
    struct row {
        const char* text;
        int result;
        uint32_t value;  // starting from 0x77
    } rows[] = {
        {"", 1, 0x77},
        {"   ", 1, 0x77},
        {"G1", 1, 0x77},
        {"zz12", 1, 0x77},
        {"12zz", 0, 0x12},
        {"  \t1a", 0, 0x1A},
        {"10CC8A", 0, 0x10CC8A},
        {"10cc8a", 0, 0x10CC8A},
        {"C1E391", 0, 0xC1E391},
        {"0x1f", 0, 0x1F},
        {"+ff", 0, 0xFF},
        {"0", 0, 0},
        {"c1e391.bin", 0, 0xC1E391},
    };
    for (const row& r : rows) {
        uint32_t value = 0x77;
        EXPECT_EQ(read_hex(r.text, value), r.result) << '[' << r.text << ']';
        EXPECT_EQ(value, r.value) << '[' << r.text << ']';
    }
}

TEST(ProjectRead, HandEditedFilesReadLikeTheWrittenOne)
{
    // All of these must read as the same project. The comment with pointer dead must not become an
    // entry, gamex must not pass for game, the second game must be ignored, and &#92; and &#x5C;
    // are both a backslash.
    const std::string variants[] = {
        // line feeds only
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<game parser_version=\"1.0\" path=\"D:\\hack\\rom.sfc\" mapper=\"HIROM\" max_compressed_size=\"10CC8A\" "
        "compressed_data_position=\"180000\">\n"
        "\t<file pointer=\"c1e391\" pos_data=\"d4c012\" size_data=\"2b7\"/>\n"
        "\t<file pointer=\"c1e396\" pos_data=\"c8a1f0\" size_data=\"611\"/>\n"
        "\t<file pointer=\"c1e39b\" pos_data=\"000000\" size_data=\"0\"/>\n"
        "</game>\n",
        // other indentation and attribute spacing, single quotes, no declaration
        "<game\n    path = 'D:\\hack\\rom.sfc'\n    max_compressed_size='10CC8A' compressed_data_position='180000'>\n"
        "  <file pointer='c1e391' />\n  <file pointer='c1e396'/>\n"
        "        <file size_data='0' pointer='c1e39b'></file>\n</game>",
        // byte-order mark
        "\xEF\xBB\xBF" + std::string(canonical),
        // comments everywhere
        "<!-- before -->\r\n<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<!-- after the declaration -->\r\n"
        "<game path=\"D:\\hack\\rom.sfc\" max_compressed_size=\"10CC8A\" compressed_data_position=\"180000\">"
        "<!-- first --><file pointer=\"c1e391\"/>\r\n\t<!-- between <file pointer=\"dead\"/> -->\r\n"
        "\t<file pointer=\"c1e396\"/><file pointer=\"c1e39b\"/><!-- last -->\r\n</game>\r\n<!-- end -->\r\n",
        // an element before game, and entities for the path's characters
        "<gamex path=\"wrong\"/><game path=\"D:&#92;hack&#x5C;rom.sfc\" max_compressed_size=\"10CC8A\" "
        "compressed_data_position=\"180000\"><file pointer=\"c1e391\"/><file pointer=\"c1e396\"/>"
        "<file pointer=\"c1e39b\"/></game><game path=\"second\"/>",
    };
    for (const std::string& text : variants) {
        scratch_folder folder;
        bool found = false;
        std::string path;
        write_text("data.xml", text);
        EXPECT_EQ(read_startup_project("data.xml", found, path), 0) << error_text;
        EXPECT_TRUE(found);
        EXPECT_EQ(path, "D:\\hack\\rom.sfc") << text;

        insertion in = read_insertion(text);
        ASSERT_EQ(in.result, 0) << error_text << '\n' << text;
        EXPECT_EQ(in.reading.rom_path, "D:\\hack\\rom.sfc");
        EXPECT_EQ(in.reading.max_compressed_size, 0x10CC8Au);
        EXPECT_EQ(in.reading.compressed_data_position, 0x180000u);
        ASSERT_EQ(in.reading.entries.size(), 3u) << text;
        EXPECT_EQ(in.reading.entries[0].pointer_text, "c1e391");
        EXPECT_EQ(in.reading.entries[1].pointer_text, "c1e396");
        EXPECT_EQ(in.reading.entries[2].pointer_text, "c1e39b");
        EXPECT_EQ(in.reading.entries[2].address, 0xC1E39Bu);
    }
}

TEST(ProjectRead, SettingsKeepTheCallersValueWithoutANumber)
{
    scratch_folder folder;
    // A setting is replaced only if its text starts with a hex number. Names are matched with
    // case, and of two equal names the first counts, so the last row gives 6, not 5 or 7.
    struct row {
        const char* attributes;
        uint32_t max_size;
        uint32_t position;
    } rows[] = {
        {"max_compressed_size=\"\" compressed_data_position=\"\"", 0x1111, 0x2222},
        {"max_compressed_size=\"G00\" compressed_data_position=\"zz\"", 0x1111, 0x2222},
        {"max_compressed_size=\"12zz\" compressed_data_position=\" 3f\"", 0x12, 0x3F},
        {"", 0x1111, 0x2222},  // absent: like empty
        {"compressed_data_position=\"200000\"", 0x1111, 0x200000},
        {"Max_Compressed_Size=\"5\" max_compressed_size=\"6\" max_compressed_size=\"7\"", 0x6, 0x2222},
    };
    for (const row& r : rows) {
        insertion in = read_insertion(std::string("<game path=\"p\" ") + r.attributes + "><file pointer=\"1\"/></game>");
        ASSERT_EQ(in.result, 0) << r.attributes;
        EXPECT_EQ(in.reading.max_compressed_size, r.max_size) << r.attributes;
        EXPECT_EQ(in.reading.compressed_data_position, r.position) << r.attributes;
    }
}

TEST(ProjectRead, EntriesStartAtTheFirstFile)
{
    scratch_folder folder;
    // Children before the first file element are skipped; from there on an element counts whatever
    // its name. So other 1, file 2, item 3, file 4 gives 2, 3 and 4, while File with a capital
    // does not start the list. No entries at all is still a success.
    struct row {
        const char* children;
        std::vector<std::string> pointers;
    } rows[] = {
        {"", {}},
        {"<other pointer=\"1\"/><File pointer=\"2\"/>", {}},
        {"<other pointer=\"1\"/><file pointer=\"2\"/><item pointer=\"3\"/><file pointer=\"4\"/>", {"2", "3", "4"}},
        {"<file pointer=\"C1E391\" Pointer=\"x\"/><file pos_data=\"1\" pointer=\"a\" pointer=\"b\"/>",
         {"C1E391", "a"}},
        {"<file pointer=\"..\\..\\x\"/><file pointer=\"\"/><file pointer=\"xyz\"/>", {"..\\..\\x", "", "xyz"}},
        // the CR of a CR LF pair goes, as in a text-mode read; a lone CR stays
        {"<file pointer=\"a\r\nb\"/><file pointer=\"c\rd\"/><file pointer=\"e\r\r\n\"/>", {"a\nb", "c\rd", "e\r\n"}},
    };
    for (const row& r : rows) {
        insertion in = read_insertion(std::string("<game path=\"p\">") + r.children + "</game>");
        ASSERT_EQ(in.result, 0) << r.children << ": " << error_text;
        ASSERT_EQ(in.reading.entries.size(), r.pointers.size()) << r.children;
        for (size_t i = 0; i < r.pointers.size(); ++i)
            EXPECT_EQ(in.reading.entries[i].pointer_text, r.pointers[i]) << r.children;
    }

    // The rows above check the text alone. Here the number is checked too: xyz stays in the list
    // with has_address false, so code that uses address must look at that flag first.
    insertion in = read_insertion("<game path=\"p\"><file pointer=\"C1E391\"/><file pointer=\"xyz\"/></game>");
    ASSERT_EQ(in.reading.entries.size(), 2u);
    EXPECT_EQ(in.reading.entries[0].address, 0xC1E391u);
    EXPECT_TRUE(in.reading.entries[0].has_address);
    EXPECT_FALSE(in.reading.entries[1].has_address);
}

TEST(ProjectRead, UnusableFilesFailWithAMessage)
{
    scratch_folder folder;
    // 200000 elements that are never closed. The refusal comes at the 257th: 256 tags of three
    // characters fill columns 1 to 768, so it stands at column 769.
    std::string nested;
    for (int i = 0; i < 200000; ++i)
        nested += "<a>";
    struct row {
        std::string text;
        // After the first file element, loose text and CDATA count as entries too, so they are
        // reported as entry 2 without a pointer.
        std::string message;
        bool startup_fails;  // the start-up reading fails too (it needs only game and path)
    } rows[] = {
        {"", "Arquivo data.xml sem o elemento game.", true},
        {"\xEF\xBB\xBF", "Arquivo data.xml sem o elemento game.", true},
        {"just text", "Arquivo data.xml inválido na linha 1, coluna 1: esperava-se <.", true},
        {"<game path=\"p\"", "Arquivo data.xml inválido na linha 1, coluna 15: esperava-se >.", true},
        {"<game path=\"p\">", "Arquivo data.xml inválido na linha 1, coluna 16: o arquivo termina antes do fim do elemento.", true},
        {"<game path=p/>", "Arquivo data.xml inválido na linha 1, coluna 12: esperava-se ' ou \".", true},
        {"<?xml version=\"1.0\"", "Arquivo data.xml inválido na linha 1, coluna 20: o arquivo termina antes do fim do elemento.", true},
        {"<!-- open", "Arquivo data.xml inválido na linha 1, coluna 10: o arquivo termina antes do fim do elemento.", true},
        {"<Game path=\"p\"/><games path=\"p\"/>", "Arquivo data.xml sem o elemento game.", true},
        {"<root><game path=\"p\"/></root>", "Arquivo data.xml sem o elemento game.", true},
        {"<game/>", "Arquivo data.xml: atributo path ausente.", true},
        {"<game Path=\"p\" paths=\"p\"/>", "Arquivo data.xml: atributo path ausente.", true},
        {"<game path=\"p\"><file pointer=\"1\"/><file/></game>",
         "Arquivo data.xml: a entrada 2 não tem o atributo pointer.", false},
        {"<game path=\"p\"><file Pointer=\"1\"/></game>", "Arquivo data.xml: a entrada 1 não tem o atributo pointer.", false},
        {"<game path=\"p\"><file pointer=\"1\"/>text</game>", "Arquivo data.xml: a entrada 2 não tem o atributo pointer.",
         false},
        {"<game path=\"p\"><file pointer=\"1\"/><![CDATA[x]]></game>",
         "Arquivo data.xml: a entrada 2 não tem o atributo pointer.", false},
        {nested, "Arquivo data.xml inválido na linha 1, coluna 769: elementos aninhados demais.", true},
        // Lines counted over CR LF, columns in characters (UTF-8 letters are one each).
        {"<game path=\"p\">\r\n<file pointer=\"1\"/>\r\n<file pointer=\"2\"</game>",
         "Arquivo data.xml inválido na linha 3, coluna 18: esperava-se >.", true},
        {"<game path=\"Tradução\">\n  <file path=\"ç\" pointer></game>",
         "Arquivo data.xml inválido na linha 2, coluna 25: esperava-se =.", true},
        {"<game path=\"&#x110000;\"/>", "Arquivo data.xml inválido na linha 1, coluna 13: referência numérica de caractere inválida.", true},
    };
    for (const row& r : rows) {
        std::string shown = r.text.substr(0, 60);
        insertion in = read_insertion(r.text, 0x1111, 0x2222);
        EXPECT_EQ(in.result, 1) << shown;
        EXPECT_TRUE(error_pending) << shown;
        EXPECT_EQ(error_text, r.message) << shown;
        // A failed reading hands over nothing, even where the path and the first entry were good
        // before the fault in entry 2.
        EXPECT_TRUE(in.reading.rom_path.empty()) << shown;
        EXPECT_TRUE(in.reading.entries.empty()) << shown;
        EXPECT_EQ(in.reading.max_compressed_size, 0x1111u) << shown;
        EXPECT_EQ(in.reading.compressed_data_position, 0x2222u) << shown;

        clear_failure();
        // Starts as true so that a failing reading has to set it to false.
        bool found = true;
        std::string path;
        int result = read_startup_project("data.xml", found, path);
        EXPECT_EQ(result, r.startup_fails ? 1 : 0) << shown;
        EXPECT_EQ(found, !r.startup_fails) << shown;
        if (r.startup_fails) {
            EXPECT_EQ(error_text, r.message) << shown;
        }
    }
}

TEST(ProjectRead, NestingLimitLetsShallowFilesThrough)
{
    scratch_folder folder;
    // game is level 1, the n elements take 2 to levels - 1, and leaf is the deepest: 256 gives 254
    // of them. The < and /> in attribute values, the comment and the CDATA are bait: taken for
    // tags, they would spoil the count.
    auto nested = [](int levels) {
        std::string text = "<game path=\"p\"><file pointer=\"1\"/>";
        for (int i = 2; i < levels; ++i)
            text += "<n pointer='2' a='<x>' b=\"/>\"><!-- <y> --><![CDATA[<z>]]>";
        text += "<leaf/>";
        for (int i = 2; i < levels; ++i)
            text += "</n>";
        return text + "</game>";
    };
    insertion in = read_insertion(nested(256));
    EXPECT_EQ(in.result, 0) << error_text;
    // The file element and the outermost n, whose pointer is 2; elements deeper down are no
    // entries.
    EXPECT_EQ(in.reading.entries.size(), 2u);
    in = read_insertion(nested(257));
    EXPECT_EQ(in.result, 1);
    EXPECT_EQ(std::string(error_text).rfind("Arquivo data.xml inválido na linha ", 0), 0u) << error_text;
    EXPECT_NE(std::string(error_text).find(": elementos aninhados demais."), std::string::npos)
        << error_text;

    long offset = -1;
    // Depth falls again at an end tag, so b and d both stand at level 2 although four elements are
    // opened.
    EXPECT_FALSE(project_nests_too_deep("<a><b/></a><c><d></d></c>", 2, offset));
    EXPECT_TRUE(project_nests_too_deep("<a></a><c><d><e/></d></c>", 2, offset));
    // Byte offset, from 0, of the < of the first element past the limit: <a></a> takes 7, <c> and
    // <d> 3 each. That e closes itself does not spare it a level.
    EXPECT_EQ(offset, 13);
    // Text the parser refuses ends the walk: the parser stops there too.
    EXPECT_FALSE(project_nests_too_deep("<a><b c=d><e><f><g>", 2, offset));
    // The zero byte ends the text, so b, which would be level 2, is not reached.
    EXPECT_FALSE(project_nests_too_deep("<a>\0<b><c>", 1, offset));
    // "<?>" opens a processing instruction that ends only at a later "?>".
    EXPECT_FALSE(project_nests_too_deep("<?><a><b/></a>?>", 0, offset));
    // With a limit of 0 the first real element is too deep. Here the instruction ends at the later
    // ?>, so a lies outside it.
    EXPECT_TRUE(project_nests_too_deep("<?>?><a/>", 0, offset));
    // The dashes of the opening cannot also serve as those of the end, so a is still inside the
    // comment.
    EXPECT_FALSE(project_nests_too_deep("<!--><a>-->", 0, offset));
}

TEST(ProjectRead, MissingFile)
{
    scratch_folder folder;
    clear_failure();
    bool found = true;
    std::string path = "kept";
    // A missing file is no failure at start-up, which just finds no project and leaves path alone;
    // the insertion reading cannot work without one and fails.
    EXPECT_EQ(read_startup_project("data.xml", found, path), 0);
    EXPECT_FALSE(found);
    EXPECT_EQ(path, "kept");
    EXPECT_FALSE(error_pending);

    project_reading reading;
    EXPECT_EQ(read_insertion_project("data.xml", reading), 1);
    EXPECT_STREQ(error_text, "Arquivo data.xml não encontrado.");

    // A folder of that name opens on some systems but cannot be read.
    ASSERT_TRUE(std::filesystem::create_directory("data.xml"));
    // Drops the failure of the insertion reading above, so that error_pending at the end can come
    // only from the folder.
    clear_failure();
    EXPECT_EQ(read_startup_project("data.xml", found, path), 0);
    EXPECT_FALSE(found);
    EXPECT_EQ(read_insertion_project("data.xml", reading), 1);
    EXPECT_TRUE(error_pending);
}

}  // namespace

namespace {

// A number that needs more than 32 bits is refused, never taken modulo 2^32.
TEST(ProjectRead, HexNumbersThatDoNotFitAreRefused)
{
    // The value decides, not the length: leading zeros do not matter, while 123456789 is too large
    // even with other text behind it. -1 is refused rather than wrapped to ffffffff, but -0 is
    // simply 0.
    struct row {
        const char* text;
        int result;
        uint32_t value;  // starting from 0x77
    } rows[] = {
        {"100000000", hex_too_large, 0x77},
        {"0x100000000", hex_too_large, 0x77},
        {"  FFFFFFFFF", hex_too_large, 0x77},
        {"-1", hex_too_large, 0x77},
        {"-0", hex_read, 0},
        {"ffffffff", hex_read, 0xFFFFFFFF},
        {"0000000000000180000", hex_read, 0x180000},
        {"12345678zz", hex_read, 0x12345678},
        {"123456789zz", hex_too_large, 0x77},
    };
    for (const row& r : rows) {
        uint32_t value = 0x77;
        EXPECT_EQ(read_hex(r.text, value), r.result) << '[' << r.text << ']';
        EXPECT_EQ(value, r.value) << '[' << r.text << ']';
    }
}

}  // namespace
