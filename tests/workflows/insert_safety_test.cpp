// Insertion never leaves a ROM that the game or this tool cannot use: every
// layout that would destroy the table, the internal header, the vectors or a
// graphic that stays is refused by name before anything is written (the ROM
// byte-identical, and a dry run refuses it the same way), a grown ROM is
// recognised as before, and the file is replaced whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "base/files.h"
#include "base/messages.h"
#include "support/child_process.h"
#include "support/extraction.h"
#include "support/game_rom.h"
#include "workflows/rom_jobs/rom_jobs.h"

namespace fs = std::filesystem;

namespace {

// data.xml as extraction wrote it, with only the first `count` file entries.
std::string first_entries(const std::string& project, int count)
{
    size_t at = project.find("\t<file");
    for (int i = 0; i < count; ++i)
        at = project.find("\t<file", at + 1);
    return project.substr(0, at) + "</game>\r\n";
}

// A working folder in which the game was extracted from rom.sfc.
struct extracted_game {
    scratch_folder folder;
    game_rom game;
    bytes original;
    std::string project;

    explicit extracted_game(bool copier_header = false, size_t image_size = 0x300000)
        : game(build_game_rom(image_size)), original(rom_file(game, copier_header))
    {
        write_file("rom.sfc", original);
        EXPECT_EQ(extract_rom_file("rom.sfc"), 0);
        project = read_text("data.xml");
    }
    bytes rom() const { return read_file("rom.sfc"); }
};

struct outcome {
    int result = -1;
    std::string message;
    insert_report report;
};

outcome run_insert(const insert_settings_record& settings = {}, insert_options options = {}, bool dry_run = false)
{
    options.dry_run = dry_run;
    clear_failure();
    testing::internal::CaptureStdout();
    outcome out;
    out.result = insert_graphics(settings, options, &out.report);
    std::fflush(stdout);
    testing::internal::GetCapturedStdout();
    out.message = error_pending ? error_text : "";
    return out;
}

// The packed size of what data.xml lists now, as insertion packs it.
uint32_t packed_now()
{
    outcome dry = run_insert({}, {}, true);
    EXPECT_TRUE(dry.report.packed_all) << dry.message;
    return static_cast<uint32_t>(dry.report.used);
}

// Runs the insertion twice, dry and real: both must give `message` (empty:
// success) and a refusal must leave the ROM as it was.
void expect_insertion(const std::string& message, const insert_settings_record& settings = {},
                      const insert_options& options = {})
{
    const bytes before = read_file("rom.sfc");
    outcome dry = run_insert(settings, options, true);
    EXPECT_EQ(dry.message, message) << "dry run";
    EXPECT_EQ(dry.result, message.empty() ? 0 : 1) << "dry run";
    EXPECT_EQ(read_file("rom.sfc"), before) << "dry run";
    outcome real = run_insert(settings, options);
    EXPECT_EQ(real.message, message);
    EXPECT_EQ(real.result, message.empty() ? 0 : 1);
    if (!message.empty()) {
        EXPECT_EQ(read_file("rom.sfc"), before);
    }
    EXPECT_EQ(temporary_files_in(), std::vector<std::string>{});
}

// expect_insertion on rom as rom.sfc, the dialog's position field at position.
void expect_insertion_at(const bytes& rom, uint32_t position, const std::string& message)
{
    write_file("rom.sfc", rom);
    insert_settings_record settings;
    settings.compressed_data_position = position;
    expect_insertion(message, settings);
}

TEST(InsertSafety, DataOverTheTableTheHeaderOrTheVectorsIsRefused)
{
    extracted_game t;
    // Ten graphics: a small data area whose edges can be placed byte by byte.
    write_text("data.xml", with_attribute(first_entries(t.project, 10), "compressed_data_position", ""));
    const uint32_t used = packed_now();
    ASSERT_GT(used, 16u);
    ASSERT_LT(used, 0x7000u);
    auto range = [&](uint32_t at) { return formatted("(%06x a %06x)", at, at + used - 1); };
    struct row {
        uint32_t position;
        std::string message;  // empty: written
    } rows[] = {
        {0x1E391 - used, ""},
        {0x1E391 - used + 1, "Os dados comprimidos " + range(0x1E391 - used + 1) +
                                 " cobririam o registro c1e391 da tabela de gráficos."},
        {0x1E500, "Os dados comprimidos " + range(0x1E500) + " cobririam o registro c1e4fe da tabela de gráficos."},
        {0x1EA84, "Os dados comprimidos " + range(0x1EA84) + " cobririam o registro c1ea80 da tabela de gráficos."},
        {0x1EA85, ""},
        {0xFFC0 - used, ""},
        {0xFFC0 - used + 1, "Os dados comprimidos " + range(0xFFC0 - used + 1) +
                                " cobririam o cabeçalho interno ou os vetores da ROM (00ffc0 a 00ffff)."},
        {0xFFFF, "Os dados comprimidos " + range(0xFFFF) +
                     " cobririam o cabeçalho interno ou os vetores da ROM (00ffc0 a 00ffff)."},
        {0x10000, ""},
        {0x7FC0 - used, ""},
        {0x7FE0, "Os dados comprimidos " + range(0x7FE0) +
                     " cobririam o cabeçalho interno ou os vetores da ROM (007fc0 a 007fff)."},
        {0x8000, ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(formatted("position %x", r.position));
        expect_insertion_at(t.original, r.position, r.message);
    }
}

TEST(InsertSafety, RecordsKeptByTheTableKeepTheirGraphics)
{
    extracted_game t;
    // The game's streams lie back to back from 0x200000; record 20's stream:
    const game_graphic& twentieth = t.game.graphics[20];
    const uint32_t stream = twentieth.pointer & 0x3FFFFF;
    write_text("data.xml", with_attribute(first_entries(t.project, 10), "compressed_data_position", ""));
    const uint32_t used = packed_now();
    ASSERT_LE(0x200000 + used, t.game.graphics[10].pointer & 0x3FFFFF);
    auto message = [&](uint32_t at, const game_graphic& kept) {
        return formatted("O registro %06x da tabela, que data.xml não lista, aponta para %06x, dentro dos dados "
                         "comprimidos (%06x a %06x): seu gráfico seria destruído.",
                         kept.record, kept.pointer, at, at + used - 1);
    };
    struct row {
        const char* name;
        uint32_t position;
        std::string message;
    } rows[] = {
        {"on the stream's first byte", stream, message(stream, twentieth)},
        // The stream begins before the data and runs into it.
        {"on the stream's last byte", stream + twentieth.packed_size - 1, message(stream + twentieth.packed_size - 1,
                                                                                  twentieth)},
        // The listed graphics' own old streams may go.
        {"over the listed graphics' old streams", 0x200000, ""},
        {"ending right before the first stream", 0x200000 - used, ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        expect_insertion_at(t.original, r.position, r.message);
    }
}

TEST(InsertSafety, TrimmedProjectAfterAFullInsertionProtectsTheRest)
{
    extracted_game t;
    ASSERT_EQ(run_insert().result, 0);
    const bytes inserted = t.rom();
    // Graphic 0 grows, and data.xml lists only the first ten: the new data
    // would run over the stream that record 10 got from the first insertion.
    bytes longer = t.game.graphics[0].unpacked;
    for (int i = 0; i < 400; ++i)
        longer.push_back(static_cast<uint8_t>(i * 97 + 13));
    write_file(graphic_file_path(0xC1E391), longer);
    write_text("data.xml", first_entries(t.project, 10));
    const uint32_t used = packed_now();
    const uint32_t record10 = get_le(inserted, 0x01E391 + 5 * 10, 3);
    expect_insertion(formatted("O registro c1e3c3 da tabela, que data.xml não lista, aponta para %06x, dentro dos "
                               "dados comprimidos (180000 a %06x): seu gráfico seria destruído.",
                               record10, 0x180000 + used - 1));
    EXPECT_EQ(t.rom(), inserted);
}

TEST(InsertSafety, ListedRecordsThatClashAreRefused)
{
    extracted_game t;
    const std::string head = t.project.substr(0, t.project.find("\t<file"));
    auto listing = [&](std::initializer_list<const char*> pointers) {
        std::string xml = head;
        for (const char* pointer : pointers) {
            xml += std::string("\t<file pointer=\"") + pointer + "\"/>\r\n";
            std::string file = std::string("arquivos") + path_separator + "grafico_" + pointer + ".bin";
            if (!file_exists(file))
                write_file(file, {1, 2, 3, 4, 5, 6, 7, 8});
        }
        return xml + "</game>\r\n";
    };
    write_text("data.xml", listing({"c1e391"}));
    const uint32_t one = packed_now();
    struct row {
        const char* name;
        std::string xml;
        std::string message;
    } rows[] = {
        {"the same record twice", listing({"c1e391", "c1e396", "c1e391"}),
         "O registro c1e391 aparece mais de uma vez em data.xml."},
        {"one record in two banks", listing({"c1e391", "41e391"}), "Os registros c1e391 e 41e391 de data.xml se sobrepõem."},
        {"records three bytes apart outside the table", listing({"c20000", "c20003"}),
         "Os registros c20000 e c20003 de data.xml se sobrepõem."},
        {"a record across two table records", listing({"c1e392"}),
         "O registro c1e392 de data.xml corta registros da tabela de gráficos (c1e391 a c1ea80, de 5 em 5 bytes)."},
        {"a record over the table's first byte", listing({"c1e38f"}),
         "O registro c1e38f de data.xml corta registros da tabela de gráficos (c1e391 a c1ea80, de 5 em 5 bytes)."},
        {"a record in the data area", listing({"c1e391", "d80000"}),
         formatted("O registro d80000 de data.xml fica dentro dos dados comprimidos (180000 a %06x).",
                   0x180000 + one + 8)},
        {"a record on the header", listing({"c0ffd0"}),
         "O registro c0ffd0 de data.xml cobriria o cabeçalho interno ou os vetores da ROM (00ffc0 a 00ffff)."},
        {"a record on the vectors", listing({"c0fffc"}),
         "O registro c0fffc de data.xml cobriria o cabeçalho interno ou os vetores da ROM (00ffc0 a 00ffff)."},
        {"a record on the LoROM header's place", listing({"c07fc8"}),
         "O registro c07fc8 de data.xml cobriria o cabeçalho interno ou os vetores da ROM (007fc0 a 007fff)."},
        {"records side by side outside the table", listing({"c20000", "c20005"}), ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Records that may be written declare the 8 bytes of their files.
        bytes rom = t.original;
        if (r.message.empty())
            for (uint32_t record : {0xC20000u, 0xC20005u})
                rom[hirom_to_offset(record) + 3] = 8, rom[hirom_to_offset(record) + 4] = 0;
        write_file("rom.sfc", rom);
        write_text("data.xml", r.xml);
        expect_insertion(r.message);
    }
}

TEST(InsertSafety, OnlyTheExpectedGameIsPatched)
{
    extracted_game t;
    bytes odd_title = t.original;
    const char raw[] = "GRENDIX\x01MOLTA\xE9\x7F\x80     ";
    std::memcpy(odd_title.data() + 0xFFC0, raw, 21);
    bytes random(0x300000);
    test_random generator(11);
    for (uint8_t& b : random)
        b = static_cast<uint8_t>(generator.next());
    random[0xFFD5] = 0x00;  // neither probe matches
    random[0x7FD5] = 0x00;
    std::string prose;
    while (prose.size() < 200 * 1024)
        prose += "Um_arquivo_de_texto_qualquer,_que_nada_tem_de_ROM.\n";  // no byte a probe takes
    struct row {
        const char* name;
        bytes file;
        std::string message;
    } rows[] = {
        {"another game", make_game_image(0x300000), ""},  // replaced below
        {"a title with bytes that are no text", odd_title,
         "A ROM [rom.sfc] não aparenta ser do jogo esperado. ROM ID encontrado: "
         "[GRENDIX\\x01MOLTA\\xE9\\x7F\\x80     ]"},
        {"random bytes", random, "A ROM [rom.sfc] não aparenta ser do jogo esperado. ROM ID encontrado: []"},
        {"a text file of 200 KB", bytes(prose.begin(), prose.end()),
         "A ROM [rom.sfc] não aparenta ser do jogo esperado. ROM ID encontrado: []"},
    };
    rows[0].file = make_game_image(0x300000);
    std::memcpy(rows[0].file.data() + 0xFFC0, "OTHER GAME           ", 21);
    rows[0].message = "A ROM [rom.sfc] não aparenta ser do jogo esperado. ROM ID encontrado: [OTHER GAME           ]";
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        write_file("rom.sfc", r.file);
        expect_insertion(r.message);
        EXPECT_EQ(t.rom(), r.file);
    }
}

TEST(InsertSafety, ProjectNumbersThatDoNotFitAreRefused)
{
    extracted_game t;
    struct row {
        const char* attribute;
        const char* value;
        std::string message;
    } rows[] = {
        {"compressed_data_position", "100000000",
         "Arquivo data.xml: o valor de compressed_data_position [100000000] não cabe em 32 bits."},
        {"compressed_data_position", "0x1180000",  ""},  // fits; the data goes to the HiROM space's end check
        {"compressed_data_position", "-1", "Arquivo data.xml: o valor de compressed_data_position [-1] não cabe em 32 bits."},
        {"max_compressed_size", "1FFFFFFFF", "Arquivo data.xml: o valor de max_compressed_size [1FFFFFFFF] não cabe em 32 bits."},
        {"max_compressed_size", "ffffffff", ""},
        {"compressed_data_position", "000000000180000", ""},  // leading zeros are no digits that count
    };
    rows[1].message = "Os dados comprimidos passariam do fim do espaço HiROM (0x400000).";
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.attribute) + "=" + r.value);
        write_file("rom.sfc", t.original);
        write_text("data.xml", with_attribute(t.project, r.attribute, r.value));
        expect_insertion(r.message);
    }
}

TEST(InsertSafety, GrownRomIsRecognisedAsBefore)
{
    for (bool header : {false, true}) {
        SCOPED_TRACE(header ? "copier header" : "no copier header");
        extracted_game t(header);
        const size_t shift = header ? 0x200 : 0;
        // The image holds 0x300000 bytes: data past its end, and data after a gap.
        for (uint32_t position : {0x2FFF00u, 0x380000u}) {
            SCOPED_TRACE(formatted("position %x", position));
            write_file("rom.sfc", t.original);
            write_text("data.xml",
                       with_attribute(t.project, "compressed_data_position", formatted("%x", position)));
            outcome first = run_insert();
            ASSERT_EQ(first.result, 0) << first.message;
            const bytes grown = t.rom();
            const size_t data_end = position + first.report.used;
            ASSERT_EQ(grown.size(), shift + (data_end + 0x7FFF) / 0x8000 * 0x8000);
            ASSERT_GT(grown.size(), shift + data_end);
            EXPECT_TRUE(std::equal(t.original.begin(), t.original.begin() + static_cast<std::ptrdiff_t>(shift + 0x10000), grown.begin()));
            // Zeros between the old end and the data, and after the data.
            for (size_t i = shift + 0x300000; i < shift + position; ++i)
                ASSERT_EQ(grown[i], 0) << i;
            for (size_t i = shift + data_end; i < grown.size(); ++i)
                ASSERT_EQ(grown[i], 0) << i;

            // Loading decides the copier header and finds the title as before.
            rom_image rom;
            testing::internal::CaptureStdout();
            ASSERT_EQ(open_game_rom(rom, "rom.sfc"), 0) << error_text;
            testing::internal::GetCapturedStdout();
            EXPECT_EQ(rom.has_copier_header, header);

            // A second insertion writes the same bytes; extraction gives the files back.
            outcome second = run_insert();
            ASSERT_EQ(second.result, 0) << second.message;
            EXPECT_EQ(t.rom(), grown);
            fs::remove_all("arquivos");
            ASSERT_EQ(extract_graphics(rom), 0);
            for (const game_graphic& graphic : t.game.graphics)
                EXPECT_EQ(read_file(graphic_file_path(graphic.record)), graphic.unpacked);
            write_text("data.xml",
                       with_attribute(t.project, "compressed_data_position", formatted("%x", position)));
        }
    }
}

TEST(InsertSafety, OutputFileLeavesTheSourceAlone)
{
    extracted_game t;
    ASSERT_EQ(run_insert().result, 0);
    const bytes patched = t.rom();
    write_file("rom.sfc", t.original);

    insert_options options;
    options.output_path = "new.sfc";
    outcome fresh = run_insert({}, options);
    ASSERT_EQ(fresh.result, 0) << fresh.message;
    EXPECT_EQ(fresh.report.written_path, "new.sfc");
    EXPECT_EQ(read_file("new.sfc"), patched);
    EXPECT_EQ(t.rom(), t.original);

    // An existing output is replaced whole.
    write_file("new.sfc", bytes(100, 7));
    ASSERT_EQ(run_insert({}, options).result, 0);
    EXPECT_EQ(read_file("new.sfc"), patched);
    EXPECT_EQ(t.rom(), t.original);
    EXPECT_FALSE(file_exists(".new.sfc.gmtools-tmp"));

    // The source itself, by any name, is refused.
    const std::string folder_name = fs::current_path().filename().string();
    for (std::string name : {std::string("rom.sfc"), std::string(".") + path_separator + "rom.sfc",
                             std::string("..") + path_separator + folder_name + path_separator + "rom.sfc",
                             (fs::current_path() / "rom.sfc").string()}) {
        SCOPED_TRACE(name);
        options.output_path = name;
        expect_insertion(formatted("O arquivo de saída [%s] é a própria ROM de origem [rom.sfc].", name.c_str()), {},
                         options);
        EXPECT_EQ(t.rom(), t.original);
    }
    // A dry run with an output writes nothing either.
    fs::remove("new.sfc");
    options.output_path = "new.sfc";
    EXPECT_EQ(run_insert({}, options, true).result, 0);
    EXPECT_FALSE(file_exists("new.sfc"));
}

TEST(InsertSafety, LeftoverTemporaryFileIsNeverTakenForTheRom)
{
    extracted_game t;
    // Leftovers of killed runs: of an older version, of a process that is
    // gone, and one of this process's id; a live run's stays.
    const std::string ours = temporary_file_path("rom.sfc");
    std::vector<std::string> leftovers{".rom.sfc.gmtools-tmp", ours};
    std::vector<std::string> staying;
#if !defined(_WIN32)
    leftovers.push_back(".rom.sfc." + std::to_string(gone_process_id()) + ".gmtools-tmp");
    staying.push_back(".rom.sfc." + std::to_string(getppid()) + ".gmtools-tmp");  // a live process's
#endif
    for (const std::string& leftover : leftovers)
        write_file(leftover, bytes(1234, 0xAB));
    for (const std::string& live : staying)
        write_file(live, bytes(1234, 0xAB));
    ASSERT_EQ(run_insert().result, 0);
    const bytes patched = t.rom();
    EXPECT_NE(patched, t.original);
    EXPECT_EQ(patched.size(), t.original.size());
    EXPECT_EQ(temporary_files_in(), staying);
    for (const std::string& live : staying) {
        EXPECT_EQ(read_file(live), bytes(1234, 0xAB));
        fs::remove(live);
    }

    // A folder in this run's place: refused before anything is written.
    write_file("rom.sfc", t.original);
    fs::create_directory(ours);
    write_file(ours + path_separator + "x", {1});
    outcome blocked = run_insert();
    EXPECT_EQ(blocked.result, 1);
    EXPECT_EQ(blocked.message, "Não foi possível criar o arquivo temporário [" + ours + "] na pasta do arquivo "
                               "a gravar; nada foi gravado.");
    EXPECT_EQ(t.rom(), t.original);
}

TEST(AtomicFile, ReplacesWholeAndKeepsNothingBehind)
{
    scratch_folder folder;
    bytes content(300000);
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<uint8_t>(i * 31);
    EXPECT_EQ(replace_file_atomically("new.bin", content.data(), content.size()), replace_done);
    EXPECT_EQ(read_file("new.bin"), content);
    write_file("old.bin", bytes(10, 1));
    EXPECT_EQ(replace_file_atomically("old.bin", content.data(), 5), replace_done);
    EXPECT_EQ(read_file("old.bin"), bytes(content.begin(), content.begin() + 5));
    fs::create_directory("folder");
    EXPECT_EQ(replace_file_atomically("folder", content.data(), 5), replace_not_regular);
    EXPECT_TRUE(fs::is_directory("folder"));
    EXPECT_EQ(replace_file_atomically(std::string("missing") + path_separator + "x.bin", content.data(), 5),
              replace_no_temporary);
    EXPECT_EQ(names_in_folder(), (std::vector<std::string>{"folder", "new.bin", "old.bin"}));
    EXPECT_EQ(without_process_ids(temporary_file_path(std::string("a") + path_separator + "rom.sfc")),
              std::string("a") + path_separator + ".rom.sfc.PID.gmtools-tmp");
    EXPECT_TRUE(same_existing_file("old.bin", std::string(".") + path_separator + "old.bin"));
    EXPECT_FALSE(same_existing_file("old.bin", "new.bin"));
    EXPECT_FALSE(same_existing_file("old.bin", "missing.bin"));
}

}  // namespace

namespace {

// The lock is held per open file, so a second take in this process meets the
// first as another run would; once released, it is free and its file gone.
TEST(FileLock, SecondTakeWaitsThenIsRefusedAndReleaseFreesIt)
{
    scratch_folder folder;
    write_file("rom.sfc", {1, 2, 3});
#if defined(_WIN32)
    const std::string alias = "rom.sfc";
#else
    const std::string alias = "alias.sfc";
    fs::create_symlink("rom.sfc", alias);
#endif
    file_lock first;
    ASSERT_EQ(take_file_lock("rom.sfc", 0, first), lock_taken);
    EXPECT_TRUE(file_exists(".rom.sfc.gmtools-lock"));
    {
        file_lock second;
        EXPECT_EQ(take_file_lock("rom.sfc", 200, second), lock_busy);
        EXPECT_EQ(take_file_lock(alias, 0, second), lock_busy);  // the file a link names
    }
    release_file_lock(first);
    EXPECT_FALSE(file_exists(".rom.sfc.gmtools-lock"));
    {
        file_lock again;
        EXPECT_EQ(take_file_lock(alias, 0, again), lock_taken);
    }
    fs::remove("alias.sfc");
    EXPECT_EQ(names_in_folder(), std::vector<std::string>{"rom.sfc"});
    file_lock nowhere;
    EXPECT_EQ(take_file_lock(std::string("missing") + path_separator + "rom.sfc", 0, nowhere), lock_unavailable);
}

TEST(AtomicFile, ExpectedOldBytesGuardTheRename)
{
    scratch_folder folder;
    const bytes old_bytes{1, 2, 3}, new_bytes{4, 5, 6, 7};
    write_file("rom.sfc", old_bytes);
    const bytes other{9};
    EXPECT_EQ(replace_file_atomically("rom.sfc", new_bytes.data(), new_bytes.size(), &other), replace_changed);
    EXPECT_EQ(read_file("rom.sfc"), old_bytes);
    EXPECT_EQ(replace_file_atomically("rom.sfc", new_bytes.data(), new_bytes.size(), &old_bytes), replace_done);
    EXPECT_EQ(read_file("rom.sfc"), new_bytes);
    EXPECT_EQ(names_in_folder(), std::vector<std::string>{"rom.sfc"});
}

#if !defined(_WIN32)
// The backup as a second name of the old file: made whole, checked, and refused
// (nothing left behind) where no link can be made.
TEST(AtomicFile, LinkNamesTheOldFileOrSaysItCannot)
{
    scratch_folder folder;
    const bytes old_bytes{1, 2, 3}, new_bytes{4, 5, 6, 7}, earlier{8};
    auto inode = [](const char* path) {
        struct stat st {};
        return stat(path, &st) == 0 ? st.st_ino : 0;
    };
    write_file("rom.sfc", old_bytes);
    write_file("rom.sfc.bak", earlier);
    EXPECT_EQ(link_file_atomically("rom.sfc", "rom.sfc.bak", new_bytes), replace_changed);
    EXPECT_EQ(read_file("rom.sfc.bak"), earlier);
    EXPECT_EQ(link_file_atomically("rom.sfc", "rom.sfc.bak", old_bytes), replace_done);
    EXPECT_EQ(inode("rom.sfc.bak"), inode("rom.sfc"));
    // Already the same file: no rename of a file over itself.
    EXPECT_EQ(link_file_atomically("rom.sfc", "rom.sfc.bak", old_bytes), replace_no_link);
    EXPECT_EQ(replace_file_atomically("rom.sfc", new_bytes.data(), new_bytes.size(), &old_bytes), replace_done);
    EXPECT_EQ(read_file("rom.sfc"), new_bytes);
    EXPECT_EQ(read_file("rom.sfc.bak"), old_bytes);
    EXPECT_EQ(names_in_folder(), (std::vector<std::string>{"rom.sfc", "rom.sfc.bak"}));

    // A ROM with another name of its own (which someone may write in place): no link.
    ASSERT_EQ(link("rom.sfc.bak", "other.sfc"), 0);
    write_file("rom.sfc.bak", earlier);  // in place: other.sfc changes with it
    EXPECT_EQ(link_file_atomically("other.sfc", "rom.sfc", earlier), replace_no_link);
    EXPECT_EQ(read_file("rom.sfc"), new_bytes);
    fs::remove("other.sfc");
    write_file("rom.sfc.bak", old_bytes);

    // A backup name that leads to another file system: no link, nothing written.
    struct stat here {}, shm {};
    if (stat(".", &here) == 0 && stat("/dev/shm", &shm) == 0 && here.st_dev != shm.st_dev) {
        const std::string elsewhere = "/dev/shm/gmtools-link-test-" + std::to_string(getpid());
        write_file(elsewhere, earlier);
        fs::remove("rom.sfc.bak");
        fs::create_symlink(elsewhere, "rom.sfc.bak");
        EXPECT_EQ(link_file_atomically("rom.sfc", "rom.sfc.bak", new_bytes), replace_no_link);
        EXPECT_EQ(read_file(elsewhere), earlier);
        EXPECT_EQ(names_in_folder(), (std::vector<std::string>{"rom.sfc", "rom.sfc.bak"}));
        fs::remove(elsewhere);
    }
}
#endif

}  // namespace
