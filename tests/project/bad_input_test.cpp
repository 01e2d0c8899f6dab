// data.xml files made by hand or by other tools, through both readings: each
// gives a clear result, and a failure always comes with a message.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/messages.h"
#include "project/project_file.h"
#include "support/synthetic_rom.h"

namespace {

// Builds a well-formed project with count entries whose pointers rise by 5 from c1e391. With
// 100000 entries the last pointer is c984ac, still six hex digits.
std::string many_files(int count)
{
    std::string text = "<game path=\"rom.sfc\">\r\n";
    char line[64];
    for (int k = 0; k < count; ++k) {
        // One entry takes 59 characters and the closing zero, so 64 bytes hold it; a longer
        // attribute needs a larger buffer, as snprintf would cut the line and leave broken XML.
        std::snprintf(line, sizeof line, "\t<file pointer=\"%06x\" pos_data=\"c00000\" size_data=\"1\"/>\r\n",
                      0xC1E391 + 5 * k);
        text += line;
    }
    return text + "</game>\r\n";
}

// The pointer goes in unescaped, so a quote, & or < in it would change the XML around it. No
// settings are given, which makes the reading keep the caller's two numbers.
std::string with_pointer(const std::string& pointer)
{
    return "<game path=\"rom.sfc\"><file pointer=\"" + pointer + "\"/></game>";
}

TEST(ProjectBadInput, EveryFileGivesAClearResult)
{
    const std::string long_path(8000, 'x');
    // Starts with six hex digits, so the entry still has an address although the text runs on for
    // 5000 more characters.
    const std::string long_pointer = "c1e391" + std::string(5000, 'z');
    struct row {
        const char* name;
        // Built from a plain literal, the text ends at its first zero byte, so the PK row holds
        // five bytes; the rows that must contain zero bytes pass a length, such as 18.
        std::string text;
        int result;             // of the insertion reading
        std::string message;    // its message on failure (prefix)
        size_t entries;         // on success
        std::string first_pointer;
        bool first_has_address;
        // These defaults equal the numbers the loop puts in before reading, so a row that leaves
        // them out expects them kept. The last row has 6000 zeros and a 1, read as 1, and 6000
        // blanks, which hold no number and keep 0x180000.
        uint32_t max_size = 0x10CC8A;
        uint32_t position = 0x180000;
    } rows[] = {
        {"empty", "", 1, "Arquivo data.xml sem o elemento game.", 0, "", false},
        {"not XML", "PK\x03\x04\x14\x00\x06\x00 binary", 1, "Arquivo data.xml inválido na linha 1, coluna 1: esperava-se <.", 0, "", false},
        {"zero bytes inside", std::string("<game path=\"a\0b\"/>", 18), 1, "Arquivo data.xml inválido na linha 1, coluna ", 0, "", false},
        {"only a byte-order mark", "\xEF\xBB\xBF", 1, "Arquivo data.xml sem o elemento game.", 0, "", false},
        {"byte-order mark", "\xEF\xBB\xBF" + with_pointer("c1e391"), 0, "", 1, "c1e391", true},
        {"two byte-order marks", "\xEF\xBB\xBF\xEF\xBB\xBF" + with_pointer("c1e391"), 1,
         "Arquivo data.xml inválido na linha 1, coluna 2: esperava-se <.", 0, "", false},
        {"UTF-16 text", std::string("\xFF\xFE<\0g\0", 6), 1, "Arquivo data.xml inválido na linha 1, coluna 1: esperava-se <.", 0, "", false},
        {"no game", "<?xml version=\"1.0\"?><project path=\"rom.sfc\"/>", 1, "Arquivo data.xml sem o elemento game.", 0, "", false},
        {"no path", "<game mapper=\"HIROM\"><file pointer=\"c1e391\"/></game>", 1,
         "Arquivo data.xml: atributo path ausente.", 0, "", false},
        {"100 000 files", many_files(100000), 0, "", 100000, "c1e391", true},
        {"pointer with path characters", with_pointer("..\\..\\windows\\x"), 0, "", 1, "..\\..\\windows\\x", false},
        {"pointer with a folder", with_pointer("c1e391/../../x"), 0, "", 1, "c1e391/../../x", true},
        {"pointer in upper case", with_pointer("C1E391"), 0, "", 1, "C1E391", true},
        {"pointer without hex digits", with_pointer("ghij"), 0, "", 1, "ghij", false},
        {"pointer of several kilobytes", with_pointer(long_pointer), 0, "", 1, long_pointer, true},
        {"path of several kilobytes", "<game path=\"" + long_path + "\"><file pointer=\"1\"/></game>", 0, "", 1,
         "1", true},
        {"settings of several kilobytes",
         "<game path=\"p\" max_compressed_size=\"" + std::string(6000, '0') + "1\" compressed_data_position=\"" +
             std::string(6000, ' ') + "\"><file pointer=\"1\"/></game>",
         0, "", 1, "1", true, 0x1, 0x180000},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        scratch_folder folder;
        write_file("data.xml", bytes(r.text.begin(), r.text.end()));

        // error_pending is shared state: a failure left by the row before would make a good row
        // look failed below.
        clear_failure();
        project_reading reading;
        reading.max_compressed_size = 0x10CC8A;
        reading.compressed_data_position = 0x180000;
        int result = read_insertion_project("data.xml", reading);
        EXPECT_EQ(result, r.result) << error_text;
        EXPECT_EQ(error_pending, result == 1);
        if (result == 1) {
            // rfind from position 0 can match only at the start, so this is a prefix test; the row
            // with zero bytes leaves the column open that way.
            EXPECT_EQ(std::string(error_text).rfind(r.message, 0), 0u) << error_text << error_text;
        } else {
            ASSERT_EQ(reading.entries.size(), r.entries);
            EXPECT_EQ(reading.entries[0].pointer_text, r.first_pointer);
            EXPECT_EQ(reading.entries[0].has_address, r.first_has_address);
            EXPECT_EQ(reading.max_compressed_size, r.max_size);
            EXPECT_EQ(reading.compressed_data_position, r.position);
        }

        // The insertion reading may have failed just now; without this its failure would be
        // counted against the start-up reading.
        clear_failure();
        bool found = false;
        std::string path;
        int startup = read_startup_project("data.xml", found, path);
        // Nothing here fails for an entry alone, so both readings agree.
        EXPECT_EQ(startup, result);
        EXPECT_EQ(found, result == 0);
        EXPECT_EQ(error_pending, startup == 1);
        if (result == 0) {
            EXPECT_EQ(path, reading.rom_path);
        }
    }
}

}  // namespace
