/*
 * Runs graphics insertion on a generated ROM and compares the file it leaves, byte for byte, with
 * an image worked out here. Constructing extracted_project writes rom.sfc and extracts it, which
 * supplies data.xml and the graphic files; a test then changes those inputs, calls insert, and
 * reads the ROM back. The expected image comes from patched, which takes its streams from
 * pack_reference. Results also pass through the global error_text and error_pending, so they must
 * be read before the next insert clears them. Where insertion has to refuse, the tests check the
 * message and that the ROM kept its bytes.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>

#include "base/messages.h"
#include "codec/lz.h"
#include "support/extraction.h"
#include "support/game_rom.h"
#include "workflows/rom_jobs/rom_jobs.h"

namespace fs = std::filesystem;

namespace {

// The exhaustive packer's stream, which insertion's default packer must equal.
// Kept per input: the tests ask for the same graphics many times.
const bytes& pack_reference(const bytes& input)
{
    // Lives as long as the process, so the tests share it. Adding to a std::map doesn't move its
    // existing elements, so references returned earlier stay valid; a container that relocates its
    // values would break callers.
    static std::map<bytes, bytes> packed;
    auto found = packed.find(input);
    if (found != packed.end())
        return found->second;
    lz_encoder encoder;
    encoder.method = lz_reference;
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
    // function must return a reference.
    EXPECT_EQ(lz_compress(encoder, input.data(), input.size()), 0);
    // The stream is just the first packed_size bytes of output, so the copy stops there instead of
    // taking the whole buffer.
    return packed[input] = bytes(encoder.output.begin(), encoder.output.begin() + encoder.packed_size);
}

// The ROM file as insertion must leave it: the streams of files (table order)
// back to back from position, each record's pointer field aimed at its stream
// in banks 40-7F, nothing else changed.
bytes patched(bytes file, bool header, uint32_t position, const std::vector<bytes>& files)
{
    // Position and table offset count from the start of the image; a copier header moves both by
    // 512 bytes in the file.
    size_t shift = header ? 0x200 : 0;
    size_t used = 0;
    for (size_t k = 0; k < files.size(); ++k) {
        const bytes& stream = pack_reference(files[k]);
        // Records are 5 bytes apart and only the first 3, the little-endian pointer, are written.
        // The mask keeps the offset within 4 MiB, so the sum stays between 0x400000 and 0x7FFFFF:
        // position 0x180000 with nothing used yet gives 0x580000.
        put_le(file, shift + 0x01E391 + 5 * k, 0x400000 + ((position + used) & 0x3FFFFF), 3);
        // The file grows just far enough for this stream, with zeros in any gap between the old
        // end and the position. A file that is already long enough keeps its size.
        if (file.size() < shift + position + used + stream.size())
            file.resize(shift + position + used + stream.size(), 0);
        put_bytes(file, shift + position + used, stream);
        used += stream.size();
    }
    return file;
}

size_t packed_total(const std::vector<bytes>& files)
{
    size_t total = 0;
    for (const bytes& file : files)
        total += pack_reference(file).size();
    return total;
}

std::vector<bytes> unpacked_files(const game_rom& game)
{
    // Keeps the order of game.graphics, because patched takes the index of a file as its record
    // number.
    std::vector<bytes> files;
    for (const game_graphic& graphic : game.graphics)
        files.push_back(graphic.unpacked);
    return files;
}

// A working folder in which game was extracted from rom.sfc.
struct extracted_project {
    // The tests name rom.sfc, data.xml and the graphic files by relative paths, so they work on
    // them only while this object is alive.
    scratch_folder folder;
    // Must stay declared before original: members are initialised in declaration order, and
    // original is built from game.
    game_rom game;
    // The ROM file before any insertion, including the copier header if there is one. Tests
    // restore from it and compare with it.
    bytes original;
    bool header;

    explicit extracted_project(bool copier_header = false, size_t image_size = 0x300000)
        : game(build_game_rom(image_size)), original(rom_file(game, copier_header)), header(copier_header)
    {
        write_file("rom.sfc", original);
        // Extraction has to follow the writing of rom.sfc, as it reads that file. A constructor
        // can't use ASSERT, so a failure here is recorded and the test goes on.
        EXPECT_EQ(extract_rom_file("rom.sfc"), 0);
        clear_failure();
    }
    std::string project() const { return read_text("data.xml"); }
    // Reads the disk at each call, so it shows what the latest insertion left, whereas original
    // stays fixed.
    bytes rom() const { return read_file("rom.sfc"); }
};

int insert(const insert_settings_record& settings = {}, const insert_options& options = {},
           insert_report* report = nullptr)
{
    // Drops the failure of an earlier call, so that error_text and error_pending afterwards tell
    // about this insertion alone.
    clear_failure();
    return insert_graphics(settings, options, report);
}

TEST(InsertGraphics, UnchangedFilesThenEditedFilesRoundTrip)
{
    for (bool header : {false, true}) {
        SCOPED_TRACE(header ? "copier header" : "no copier header");
        extracted_project t(header);
        std::vector<bytes> files = unpacked_files(t.game);

        testing::internal::CaptureStdout();
        insert_report report;
        int result = insert({}, {}, &report);
        std::fflush(stdout);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), header ? "Rom com Header\n" : "");
        ASSERT_EQ(result, 0) << error_text;
        bytes expected = patched(t.original, header, 0x180000, files);
        EXPECT_EQ(t.rom(), expected);
        // File offset of the first record's pointer. The 2 bytes after those 3 hold the declared
        // size, which a plain insertion must leave alone.
        size_t first = (header ? 0x200 : 0) + 0x01E391;
        EXPECT_EQ(get_le(t.rom(), first, 3), 0x580000u);
        EXPECT_EQ(get_le(t.rom(), first + 3, 2), t.game.graphics[0].declared);
        ASSERT_EQ(report.placements.size(), 356u);
        // Streams touch without padding, so the second pointer is the first one plus the first
        // packed size.
        EXPECT_EQ(report.placements[1].new_pointer, 0x580000u + report.placements[0].packed_size);
        EXPECT_EQ(report.used, packed_total(files));

        // Again with the same files: the same bytes.
        ASSERT_EQ(insert(), 0);
        // The second run starts from the already patched ROM. Equality shows that data goes to the
        // same place again instead of after the earlier data.
        EXPECT_EQ(t.rom(), expected);

        // Edit graphics (same lengths, so the table's sizes still cover them),
        // insert, extract the patched ROM: the edited files come back.
        for (size_t k = 0; k < files.size(); k += 3) {
            if (k % 50 == 3)
                continue;  // its declared size covers only the first 10 of 64 bytes
            for (size_t i = 0; i < files[k].size(); ++i)
                files[k][i] = static_cast<uint8_t>(files[k][i] * 7 + i);
            write_file(graphic_file_path(t.game.graphics[k].record), files[k]);
        }
        ASSERT_EQ(insert(), 0);
        EXPECT_EQ(t.rom(), patched(t.original, header, 0x180000, files));
        // Without the old files, whatever is read below can only have come from extracting the
        // patched ROM.
        fs::remove_all("arquivos");
        ASSERT_EQ(extract_rom_file("rom.sfc"), 0);
        for (size_t k = 0; k < files.size(); ++k)
            EXPECT_EQ(read_file(graphic_file_path(t.game.graphics[k].record)), files[k]) << k;
    }
}

TEST(InsertGraphics, FitsUpToTheMaximumAndTheProjectSettingsWin)
{
    extracted_project t;
    const uint32_t total = static_cast<uint32_t>(packed_total(unpacked_files(t.game)));
    char hex[16];
    // The exact total is written in upper case and the total less one in lower case, so the rows
    // also show that the attribute is read as hexadecimal with either kind of digit.
    std::snprintf(hex, sizeof hex, "%X", total);
    const std::string total_text = hex;
    std::snprintf(hex, sizeof hex, "%x", total - 1);
    const std::string below_text = hex;
    // The limit is inclusive: a maximum equal to the total passes and one byte less fails. With an
    // empty attribute the field decides. The last two rows set the two against each other: a field
    // of 0x100 doesn't stop a sufficient project value, and a large field doesn't rescue a project
    // value that is too small.
    struct row {
        std::string project_max;  // max_compressed_size in data.xml
        uint32_t field_max;       // the dialog's field
        int result;
    } rows[] = {
        {"", total, 0},
        {"", total - 1, 1},
        {total_text, 0x100, 0},
        {below_text, 0x10CC8A, 1},
    };
    const std::string project = t.project();
    for (const row& r : rows) {
        SCOPED_TRACE("max_compressed_size=\"" + r.project_max + "\"");
        // Starts each row from the unpatched ROM; otherwise the failing rows would be compared
        // with a file that an earlier success had changed.
        write_file("rom.sfc", t.original);
        write_text("data.xml", with_attribute(project, "max_compressed_size", r.project_max));
        insert_settings_record settings;
        settings.max_compressed_size = r.field_max;
        insert_report report;
        EXPECT_EQ(insert(settings, {}, &report), r.result);
        if (r.result == 0) {
            EXPECT_EQ(t.rom(), patched(t.original, false, 0x180000, unpacked_files(t.game)));
        } else {
            EXPECT_STREQ(error_text, "Compressão insuficiente.");
            EXPECT_EQ(t.rom(), t.original);
        }
    }
}

TEST(InsertGraphics, DataMayGrowTheFileButNotPassTheHiromSpace)
{
    for (bool header : {false, true}) {
        SCOPED_TRACE(header ? "copier header" : "no copier header");
        extracted_project t(header);
        std::vector<bytes> files = unpacked_files(t.game);
        // The highest start at which the data still fits: its last byte lands on 0x3FFFFF. One
        // byte further on, the end would pass 0x400000.
        const uint32_t last_start = 0x400000 - static_cast<uint32_t>(packed_total(files));
        // Emptied so that the position in the settings counts instead of the one in the project
        // file.
        const std::string project = with_attribute(t.project(), "compressed_data_position", "");
        write_text("data.xml", project);

        insert_settings_record settings;
        settings.compressed_data_position = last_start + 1;
        EXPECT_EQ(insert(settings), 1);
        EXPECT_STREQ(error_text, "Os dados comprimidos passariam do fim do espaço HiROM (0x400000).");
        EXPECT_EQ(t.rom(), t.original);

        settings.compressed_data_position = last_start;
        ASSERT_EQ(insert(settings), 0) << error_text;
        bytes rom = t.rom();
        // A 3 MiB image grows to exactly 4 MiB, since last_start plus the total is 0x400000. The
        // copier header comes on top and doesn't count against the limit.
        EXPECT_EQ(rom.size(), 0x400000u + (header ? 0x200 : 0));
        EXPECT_EQ(rom, patched(t.original, header, last_start, files));
        EXPECT_EQ(get_le(rom, (header ? 0x200 : 0) + 0x01E391, 3), 0x400000 + last_start);
    }
}

TEST(InsertGraphics, FailuresFoundBeforeWritingLeaveTheRomUntouched)
{
    extracted_project t;
    const std::string project = t.project();
    const std::string first_file = graphic_file_path(0xC1E391);
    // Record 5, counted from zero: 0xC1E391 + 5 * 5 = 0xC1E3AA.
    const std::string sixth_file = graphic_file_path(0xC1E3AA);
    // Returns a copy of the project with the first c1e391 replaced; project itself stays as it
    // was, ready for the next row.
    auto first_pointer = [&](const std::string& text) {
        std::string xml = project;
        return xml.replace(xml.find("c1e391"), 6, text);
    };
    // Far longer than the 255 characters that error_text may hold, to exercise the shortened
    // message.
    const std::string long_pointer(5000, 'a');
    const std::string long_path(5000, 'p');
    std::string many_entries;
    {
        std::string head = project.substr(0, project.find("\t<file"));
        // The same good pointer 100000 times, then a bad one as the last entry. The expected
        // message names that last entry, so the whole list has to be read before anything is
        // written.
        many_entries = head;
        for (int i = 0; i < 100000; ++i)
            many_entries += "\t<file pointer=\"c1e391\"/>\r\n";
        many_entries += "\t<file pointer=\"c1e39z\"/>\r\n</game>\r\n";
    }
    // setup runs only after the loop has restored the files, so a row describes just its own
    // damage. stdout_text is compared exactly, and an empty one means that nothing may be printed.
    struct row {
        const char* name;
        std::function<void()> setup;
        std::string message;  // empty: any message
        std::string stdout_text;
    } rows[] = {
        {"graphic file missing", [&] { fs::remove(sixth_file); },
         "O gráfico [" + sixth_file + "] que data.xml lista não existe. Restaure o arquivo, extraia os gráficos de novo "
         "ou tire-o de data.xml.", ""},
        {"graphic file is a folder",
         [&] {
             fs::remove(sixth_file);
             fs::create_directory(sixth_file);
         },
         "Erro de leitura de [" + sixth_file + "].", "Erro de leitura de [" + sixth_file + "]\n"},
        {"graphic file emptied", [&] { write_file(sixth_file, {}); }, "Arquivo vazio: [" + sixth_file + "].", ""},
        {"too much data", [&] { write_text("data.xml", with_attribute(project, "max_compressed_size", "10")); },
         "Compressão insuficiente.", ""},
        {"ROM removed", [&] { fs::remove("rom.sfc"); }, "Rom [rom.sfc] não encontrada.", ""},
        {"ROM path too long for the message",
         [&] { write_text("data.xml", with_attribute(project, "path", long_path)); },
         "Rom [" + long_path + "] não encontrada.", ""},
        {"data.xml missing", [&] { fs::remove("data.xml"); }, "Arquivo data.xml não encontrado.", ""},
        {"data.xml empty", [&] { write_text("data.xml", ""); }, "", ""},
        {"data.xml not XML", [&] { write_text("data.xml", "grafico"); }, "", ""},
        {"data.xml without game", [&] { write_text("data.xml", "<jogo path=\"rom.sfc\"/>"); }, "", ""},
        {"data.xml without path",
         [&] {
             std::string xml = project;
             size_t at = xml.find(" path=");
             // The value starts at + 7, after the blank, the name, the equals sign and the quote.
             // For path="rom.sfc" the closing quote is at + 14, so 15 characters go, the leading
             // blank included.
             write_text("data.xml", xml.erase(at, xml.find('"', at + 7) + 1 - at));
         },
         "", ""},
        {"ROM emptied", [&] { write_file("rom.sfc", {}); },
         "A ROM [rom.sfc] não aparenta ser do jogo esperado. ROM ID encontrado: []", ""},
        // An odd size, read as a file with a copier header, whose image holds records 0 to 196.
        {"ROM cut inside the table",
         [&] { write_file("rom.sfc", bytes(t.original.begin(), t.original.begin() + 0x01E391 + 5 * 300)); },
         "A ROM [rom.sfc] não aparenta ser do jogo esperado. ROM ID encontrado: []",
         "Rom com Header\nTamanho fora do padrão: 125293 bytes, nem bancos inteiros de 32 KiB nem 512 bytes a mais "
         "(sobram 26989); lida como se tivesse cabeçalho de copiadora\n"},
        {"ROM with a copier header cut inside the table",
         [&] {
             // With the added 512 bytes the file has 125293 + 512 = 125805, and the image behind
             // the header is the full cut. It holds records 0 to 299, so the first one missing is
             // 0xC1E391 + 5 * 300 = 0xC1E96D, the entry named in the message.
             bytes cut(t.original.begin(), t.original.begin() + 0x01E391 + 5 * 300);
             write_file("rom.sfc", with_copier_header(cut));
         },
         "A tabela de gráficos está fora da ROM (entrada c1e96d).",
         "Rom com Header\nTamanho fora do padrão: 125805 bytes, nem bancos inteiros de 32 KiB nem 512 bytes a mais "
         "(sobram 27501); lida como se tivesse cabeçalho de copiadora\n"},
        {"entry outside the ROM",
         [&] {
             write_text("data.xml", first_pointer("ffffff"));
             // The graphic file has to exist, so that the failure is about the address and not
             // about a missing file. Offset 0x3FFFFF lies beyond the 3 MiB image.
             write_file(graphic_file_path(0xFFFFFF), {1, 2, 3});
         },
         "Ponteiro ffffff fora da ROM.", ""},
        {"100 000 entries, the last one bad", [&] { write_text("data.xml", many_entries); },
         "Ponteiro inválido em data.xml: [c1e39z].", ""},
        {"pointer of 5000 characters", [&] { write_text("data.xml", first_pointer(long_pointer)); },
         "Ponteiro inválido em data.xml: [" + long_pointer + "].", ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        write_file("rom.sfc", t.original);
        write_text("data.xml", project);
        fs::remove_all(sixth_file);  // the only graphic file a row changes; may be a folder
        write_file(sixth_file, t.game.graphics[5].unpacked);
        r.setup();
        // Taken after setup, because some rows cut, empty or remove the ROM. Insertion must leave
        // the file as setup left it, not as it was originally.
        const bool rom_present = file_exists("rom.sfc");
        const bytes rom_before = rom_present ? t.rom() : bytes{};

        testing::internal::CaptureStdout();
        int result = insert();
        std::fflush(stdout);
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(result, 1);
        EXPECT_TRUE(error_pending);
        EXPECT_GT(std::strlen(error_text), 0u);
        EXPECT_LE(std::strlen(error_text), 255u);
        if (!r.message.empty()) {
            std::string cut = error_text;
            if (r.message.size() <= 255) {
                EXPECT_EQ(cut, r.message);
            } else {
                // error_text keeps the start and the end, where the reason is; the
                // bracketed path loses its middle. The fronts get it whole.
                size_t open = r.message.find('[') + 20, close = r.message.rfind(']') - 20;
                EXPECT_GE(cut.size(), 250u);
                EXPECT_EQ(cut.substr(0, open), r.message.substr(0, open));
                EXPECT_EQ(cut.substr(cut.size() - (r.message.size() - close)), r.message.substr(close));
                EXPECT_NE(cut.find("..."), std::string::npos);
            }
            // The pending message must be complete even when error_text was shortened.
            EXPECT_EQ(std::string(take_pending_message()), r.message);
        }
        EXPECT_EQ(printed, r.stdout_text);
        if (rom_present) {
            EXPECT_EQ(t.rom(), rom_before);
        } else {
            EXPECT_FALSE(file_exists("rom.sfc"));  // never created
        }
        // Left by the row with the entry outside the ROM; for the other rows there is nothing to
        // remove, which remove_all accepts.
        fs::remove_all(graphic_file_path(0xFFFFFF));
    }
}

TEST(InsertGraphics, PointerTextsAreAddressesOnly)
{
    extracted_project t;
    const std::string project = t.project();
    // Each would name a file outside arquivos or another file than its address says.
    for (const char* text : {"", "../rom.sfc", "c1e391/../x", "..\\rom", "c1e391.bin", "1234567", " c1e391",
                             "0xc1e391", "+c1e391", "c1e39g"}) {
        // A leading blank, a plus sign and 0x are forms that strtoul accepts, and it would stop
        // quietly at the g of c1e39g. Each of them must be refused here, with the text repeated
        // unchanged in the message.
        SCOPED_TRACE(text);
        std::string xml = project;
        write_text("data.xml", xml.replace(xml.find("c1e391"), 6, text));
        EXPECT_EQ(insert(), 1);
        EXPECT_EQ(std::string(error_text), "Ponteiro inválido em data.xml: [" + std::string(text) + "].");
        EXPECT_EQ(t.rom(), t.original);
    }
    // Upper case is an address; its file name keeps the case, as the project file wrote it.
    std::string xml = project;
    write_text("data.xml", xml.replace(xml.find("c1e391"), 6, "C1E391"));
    // The name is put together by hand because graphic_file_path takes a number, which can't carry
    // the case of the digits.
    write_file(std::string("arquivos") + path_separator + "grafico_C1E391.bin", t.game.graphics[0].unpacked);
    EXPECT_EQ(insert(), 0) << error_text;
    EXPECT_EQ(t.rom(), patched(t.original, false, 0x180000, unpacked_files(t.game)));
}

TEST(InsertGraphics, EmptyProjectAndStreamsPast64KiB)
{
    extracted_project t;
    const std::string project = t.project();

    // No file entries: the ROM is opened and nothing is written.
    std::string empty_game = project.substr(0, project.find("\t<file")) + "</game>\r\n";
    write_text("data.xml", empty_game);
    EXPECT_EQ(insert(), 0) << error_text;
    EXPECT_EQ(t.rom(), t.original);

    // A graphic whose stream is longer than 65536 bytes is placed whole.
    write_text("data.xml", project);
    // 65535 is the largest size that the 2-byte field of a record can hold. Random bytes hardly
    // pack, so the stream comes out longer than its input; the fixed seed makes it the same in
    // each run.
    bytes noise(65535);
    test_random random(5);
    for (uint8_t& b : noise)
        b = static_cast<uint8_t>(random.next());
    write_file(graphic_file_path(0xC1E391), noise);
    insert_options resize;
    resize.resize = true;
    insert_report report;
    ASSERT_EQ(insert({}, resize, &report), 0) << error_text;
    // Makes sure that the case is really reached: a length kept in 16 bits would have wrapped
    // here.
    ASSERT_GT(report.placements[0].packed_size, 65536u);
    bytes rom = t.rom();
    lz_unpacked unpacked;
    // There is no copier header, so image offsets are file offsets and the first stream starts at
    // 0x180000. The bytes consumed must equal the reported size, and the next pointer must lie
    // just behind them.
    ASSERT_EQ(lz_decode(rom.data() + 0x180000, rom.size() - 0x180000, 65535, unpacked), 0);
    EXPECT_EQ(unpacked.bytes, noise);
    EXPECT_EQ(static_cast<uint32_t>(unpacked.consumed), report.placements[0].packed_size);
    EXPECT_EQ(get_le(rom, 0x01E391 + 5, 3), 0x580000 + report.placements[0].packed_size);
}

TEST(InsertGraphics, DryRunPacksAndReportsButWritesNothing)
{
    extracted_project t;
    std::vector<bytes> files = unpacked_files(t.game);
    const size_t total = packed_total(files);
    insert_options options;
    // Placements, totals and limits must be the same as for a real insertion; only the writing is
    // left out.
    options.dry_run = true;

    insert_report report;
    ASSERT_EQ(insert({}, options, &report), 0) << error_text;
    EXPECT_TRUE(report.packed_all);
    EXPECT_EQ(report.used, total);
    EXPECT_EQ(report.effective_position, 0x180000u);
    EXPECT_EQ(report.effective_maximum, 0x10CC8Au);
    ASSERT_EQ(report.placements.size(), 356u);
    for (size_t k = 0; k < 356; ++k) {
        EXPECT_EQ(report.placements[k].entry_address, t.game.graphics[k].record);
        EXPECT_EQ(report.placements[k].unpacked_size, files[k].size());
        EXPECT_EQ(report.placements[k].packed_size, pack_reference(files[k]).size());
    }
    EXPECT_EQ(t.rom(), t.original);

    // Too much: the report still shows every graphic and the whole total.
    write_text("data.xml", with_attribute(t.project(), "max_compressed_size", "100"));
    // The attribute means 0x100 bytes. The same report is passed again and must still have 356
    // placements, so a call has to replace the earlier contents and not add to them.
    EXPECT_EQ(insert({}, options, &report), 1);
    EXPECT_STREQ(error_text, "Compressão insuficiente.");
    EXPECT_TRUE(report.packed_all);
    EXPECT_EQ(report.placements.size(), 356u);
    EXPECT_EQ(report.used, total);
    EXPECT_EQ(t.rom(), t.original);
}

// The checksum as SNES tools compute it, written out plainly: the bytes of the
// image mirrored to a power of two, with the header's complement counted as
// FF FF and its checksum as 00 00.
uint16_t expected_checksum(const bytes& image, size_t header)
{
    // Whatever the checksum is, its two bytes and those of its complement add up to 0x1FE, the
    // same as FF + FF + 00 + 00. The result therefore doesn't depend on what the fields hold now.
    auto byte = [&](size_t i) -> uint32_t {
        if (i == header + 0x1C || i == header + 0x1D)
            return 0xFF;
        if (i == header + 0x1E || i == header + 0x1F)
            return 0;
        return image[i];
    };
    // Finds the largest power of two that fits in the image: 0x200000 for a 3 MiB image, 0x400000
    // for a 4 MiB one.
    size_t power = 1;
    while (power * 2 <= image.size())
        power *= 2;
    uint32_t sum = 0;
    for (size_t i = 0; i < power; ++i)
        sum += byte(i);
    size_t rest = image.size() - power;  // a power of two in these cases
    // The remainder is repeated until it fills as much as the first part. With 3 MiB the last
    // 0x100000 bytes count twice; with 4 MiB nothing remains and the loop adds nothing.
    for (size_t i = 0; i < rest; ++i)
        sum += static_cast<uint32_t>(power / (rest ? rest : 1)) * byte(power + i);
    // The checksum is the low 16 bits. 4 MiB of FF bytes add up to less than 2^32, so the sum
    // itself can't wrap.
    return static_cast<uint16_t>(sum);
}

TEST(InsertGraphics, FixChecksum)
{
    struct row {
        size_t image_size;
        bool header;
    } rows[] = {{0x400000, false}, {0x300000, true}, {0x300000, false}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.image_size + (r.header ? 0x200 : 0));
        extracted_project t(r.header, r.image_size);
        insert_options options;
        options.fix_checksum = true;
        ASSERT_EQ(insert({}, options, nullptr), 0) << error_text;
        bytes rom = t.rom();
        size_t shift = r.header ? 0x200 : 0;
        // The checksum covers the image alone, so the copier header is cut off before summing.
        bytes image(rom.begin() + static_cast<long>(shift), rom.end());
        uint16_t checksum = expected_checksum(image, 0xFFC0);
        EXPECT_EQ(get_le(image, 0xFFC0 + 0x1E, 2), checksum);
        EXPECT_EQ(get_le(image, 0xFFC0 + 0x1C, 2), checksum ^ 0xFFFFu);
        // Apart from the two fields, the same bytes as a plain insertion.
        bytes plain = patched(t.original, r.header, 0x180000, unpacked_files(t.game));
        // Takes the complement and checksum from the result, both checked above, so that the
        // comparison covers all the other bytes.
        for (size_t i = 0xFFDC; i < 0xFFE0; ++i)
            plain[shift + i] = rom[shift + i];
        EXPECT_EQ(rom, plain);
    }
    // Without an internal header it is no ROM of the game: nothing is written.
    extracted_project t;
    bytes headless = t.original;
    // Byte 0x15 of the internal header at 0xFFC0, the map mode. With it zeroed the header is no
    // longer recognised, and insertion must refuse before it computes any checksum.
    headless[0xFFD5] = 0x00;
    write_file("rom.sfc", headless);
    insert_options options;
    options.fix_checksum = true;
    EXPECT_EQ(insert({}, options, nullptr), 1);
    EXPECT_STREQ(error_text, "A ROM [rom.sfc] não aparenta ser do jogo esperado. ROM ID encontrado: []");
    EXPECT_EQ(read_file("rom.sfc"), headless);
}

TEST(InsertGraphics, OptimalPackingRoundTrips)
{
    extracted_project t;
    insert_options options;
    options.method = lz_optimal;
    insert_report report;
    ASSERT_EQ(insert({}, options, &report), 0) << error_text;
    // These streams may differ from the reference ones, so they aren't compared byte for byte.
    // Their total must not be larger, and extracting them again must give back the original
    // graphics.
    EXPECT_LE(report.used, packed_total(unpacked_files(t.game)));
    fs::remove_all("arquivos");
    ASSERT_EQ(extract_rom_file("rom.sfc"), 0);
    for (const game_graphic& graphic : t.game.graphics)
        EXPECT_EQ(read_file(graphic_file_path(graphic.record)), graphic.unpacked);
}

}  // namespace
