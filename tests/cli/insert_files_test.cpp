// gmtool insert and the files around it: graphic files whose length differs
// from what their record declares, the previous ROM kept as .bak, a ROM taken
// from elsewhere with --rom, the checksum left wrong, and outputs that are
// insertion's own inputs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "codec/lz.h"
#include "rom/internal_header.h"
#include "support/child_process.h"
#include "support/game_rom.h"
#include "workflows/rom_jobs/rom_jobs.h"

namespace fs = std::filesystem;

namespace {

// Lives in this file's unnamed namespace, so it does not clash with a function of the same name in
// another test file.
process_result gmtool(const std::vector<std::string>& args) { return run_process(GMTOOL_PATH, args); }

// The image with its internal checksum pair right, so that a wrong one after
// insertion is insertion's doing.
bytes with_right_checksum(bytes image)
{
    // The sum is taken before either field is stored. The complement goes first, at the lower
    // address: a checksum of 0x1234 gives the complement 0xEDCB and the bytes CB ED 34 12.
    uint16_t checksum = snes_image_checksum(image.data(), image.size(), hirom_header_offset);
    put_le(image, hirom_header_offset + header_checksum_fields, checksum ^ 0xFFFFu, 2);
    put_le(image, hirom_header_offset + header_checksum_fields + 2, checksum, 2);
    return image;
}

// A working folder with the game extracted from rom.sfc by gmtool.
struct extracted_game {
    // Members are built in this order, and the order is needed: the scratch folder must exist
    // before the constructor writes rom.sfc, and original is computed from game.image.
    scratch_folder folder;
    game_rom game = build_game_rom();
    // The bytes really written to rom.sfc. They can differ from game.image in the checksum pair,
    // so comparisons with the untouched ROM have to use this copy.
    bytes original;
    std::string rom_path;
    extracted_game() : original(with_right_checksum(game.image))
    {
        write_file("rom.sfc", original);
        process_result extract = gmtool({"extract", "rom.sfc"});
        // An ASSERT cannot be used in a constructor, so a failed extraction is recorded here and
        // the test goes on.
        EXPECT_EQ(extract.status, 0) << extract.err;
        // The absolute path, as data.xml stores it and as the tool's messages show it.
        rom_path = (fs::current_path() / "rom.sfc").string();
    }
};

// Every entry below the current folder with the bytes of the regular files:
// what a refusal must leave as it was.
std::vector<std::pair<std::string, bytes>> snapshot()
{
    std::vector<std::pair<std::string, bytes>> entries;
    // Anything but a regular file is kept by name with empty contents. The check follows symbolic
    // links, so a link to a file is recorded with the bytes of its target, and a write through the
    // link would show.
    for (const std::string& name : folder_listing())
        entries.emplace_back(name, fs::is_regular_file(name) ? read_file(name) : bytes{});
    return entries;
}

// Takes args by value and returns the longer copy: insert and --dry-run with --resize give three
// words, and the caller's list stays as it was.
std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more)
{
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// The bytes the game decodes for the record at record_address of rom.
bytes game_reads(const bytes& rom, uint32_t record_address)
{
    // A record holds a three-byte little-endian HiROM address followed by a two-byte size. Both
    // the record's own address and the one inside it have to be turned into file offsets before
    // use.
    const uint64_t record = hirom_to_offset(record_address);
    const uint64_t stream = hirom_to_offset(get_le(rom, record, 3));
    lz_unpacked unpacked;
    // The stream's length is not stored in the record, so the decoder is given all bytes up to the
    // end of the ROM and stops by the declared size. EXPECT is used because ASSERT does not
    // compile in a function that returns a value.
    EXPECT_EQ(lz_decode(rom.data() + stream, rom.size() - stream, get_le(rom, record + 3, 2), unpacked), 0);
    return unpacked.bytes;
}

// A file may have from the declared size up to 62 bytes more. Other lengths are refused unless
// --resize stores the new size in the record, which holds 16 bits.
TEST(CliInsertFiles, GraphicLengthsAgainstTheirRecords)
{
    extracted_game t;
    size_t k = 0;
    // Picks the first graphic that decodes to exactly its declared size, so that the offsets in
    // the rows count from a file without extra bytes. At least 64 bytes keep the one-byte rows
    // well apart from the one-byte-short rows. The loop relies on the fixture having such a
    // graphic.
    while (t.game.graphics[k].declared < 64 || t.game.graphics[k].unpacked.size() != t.game.graphics[k].declared)
        ++k;
    const game_graphic& graphic = t.game.graphics[k];
    const uint32_t declared = graphic.declared;
    const uint32_t record = graphic.record;
    // Warnings show the name and refusals the path, so the rows need both.
    const std::string name = graphic_file_name(formatted("%06x", record));
    const std::string file = graphic_file_path(graphic.record);
    const std::string resize_hint =
        "Use --resize para gravar o tamanho do arquivo no registro (o jogo precisa ter espaço para ele).\n";
    // The refusal for a file of n bytes: with 64 declared, the accepted range reads from 64 to
    // 126. It always says bytes in the plural, so the row for a one-byte file spells out its own
    // text.
    auto refused = [&](uint32_t n) {
        return formatted("O arquivo [%s] tem %u bytes, mas o registro %06x declara %u (aceitos de %u a %u bytes): "
                         "o jogo não veria o gráfico como está no arquivo. Nada foi gravado.\n",
                         file.c_str(), n, record, declared, declared, declared + 62) +
               resize_hint;
    };
    // A growing record gets the extra words on room in the game, and a shrinking one does not.
    // 65535 is the largest value a two-byte field can hold, so 65536 is refused even with
    // --resize.
    struct row {
        const char* name;
        uint32_t length;
        bool resize;
        std::string err;           // empty: written
        // Doubles as the mark of success: 0 stands for a refused run, which works because the
        // smallest size written here is 1.
        uint32_t record_size = 0;  // what the record declares after a written run
    } rows[] = {
        {"one byte short", declared - 1, false, refused(declared - 1)},
        {"as declared", declared, false, "", declared},
        {"62 bytes more, which the decoder may make", declared + 62, false, "", declared},
        {"63 bytes more", declared + 63, false, refused(declared + 63)},
        {"63 bytes more, --resize", declared + 63, true,
         formatted("Aviso: o registro %06x passa a declarar %u bytes em vez de %u ([%s]); o jogo precisa ter "
                   "espaço para um gráfico maior.\n",
                   record, declared + 63, declared, name.c_str()),
         declared + 63},
        {"one byte short, --resize", declared - 1, true,
         formatted("Aviso: o registro %06x passa a declarar %u bytes em vez de %u ([%s]).\n", record, declared - 1,
                   declared, name.c_str()),
         declared - 1},
        {"a file of one byte", 1, false,
         formatted("O arquivo [%s] tem 1 byte, mas o registro %06x declara %u (aceitos de %u a %u bytes): o jogo não "
                   "veria o gráfico como está no arquivo. Nada foi gravado.\n",
                   file.c_str(), record, declared, declared, declared + 62) +
             resize_hint},
        {"a file of one byte, --resize", 1, true,
         formatted("Aviso: o registro %06x passa a declarar 1 byte em vez de %u ([%s]).\n", record, declared,
                   name.c_str()),
         1},
        {"65535 bytes, --resize", 65535, true,
         formatted("Aviso: o registro %06x passa a declarar 65535 bytes em vez de %u ([%s]); o jogo precisa ter "
                   "espaço para um gráfico maior.\n",
                   record, declared, name.c_str()),
         65535},
        {"65536 bytes, --resize", 65536, true,
         formatted("O arquivo [%s] tem 65536 bytes; o campo de tamanho do registro %06x guarda no máximo 65535. "
                   "Nada foi gravado.\n",
                   file.c_str(), record)},
    };
    // A full insertion and --only-changed check the same way and say the same.
    for (const bool only_changed : {false, true})
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        SCOPED_TRACE(only_changed ? "--only-changed" : "full");
        // Puts back the ROM and removes the backup that an earlier row may have left, so that each
        // run starts from the extracted state.
        write_file("rom.sfc", t.original);
        fs::remove("rom.sfc.bak");
        // A shorter file is the graphic cut off; a longer one is the graphic followed by filler.
        // The filler changes from byte to byte (index 64 gives 449, stored as 193), so a lost or
        // shifted tail would show in the decoded bytes.
        bytes edited(r.length);
        for (size_t i = 0; i < edited.size(); ++i)
            edited[i] = i < graphic.unpacked.size() ? graphic.unpacked[i] : static_cast<uint8_t>(i * 7 + 1);
        write_file(file, edited);
        const auto before = snapshot();
        std::vector<std::string> extra = r.resize ? std::vector<std::string>{"--resize"} : std::vector<std::string>{};
        if (only_changed)
            extra.push_back("--only-changed");

        // The dry run must reach the same verdict and print the same text as the real run, but
        // change nothing even when the row is accepted.
        process_result dry = gmtool(with({"insert", "--dry-run"}, extra));
        EXPECT_EQ(dry.status, r.record_size ? 0 : 1) << dry.err;
        EXPECT_EQ(dry.err, r.err);
        EXPECT_TRUE(snapshot() == before);

        // --fix-checksum keeps the warning about a wrong checksum out of standard error, so the
        // text can be compared with the row's message alone.
        process_result run = gmtool(with({"insert", "--fix-checksum"}, extra));
        EXPECT_EQ(run.status, r.record_size ? 0 : 1) << run.err;
        EXPECT_EQ(run.err, r.err);
        // A refused run must leave files and folder as they were, and there is no new record to
        // look at.
        if (!r.record_size) {
            EXPECT_TRUE(snapshot() == before);
            continue;
        }
        const bytes rom = read_file("rom.sfc");
        // The size follows the three address bytes of the record, hence the + 3.
        EXPECT_EQ(get_le(rom, hirom_to_offset(graphic.record) + 3, 2), r.record_size);
        bytes seen = game_reads(rom, graphic.record);
        // Guards the range below. The decoder may make more than the record declares, so only the
        // declared part is compared: a file 62 bytes too long is checked up to the declared size
        // and its tail is left out.
        ASSERT_GE(seen.size(), r.record_size);
        EXPECT_EQ(bytes(seen.begin(), seen.begin() + r.record_size),
                  bytes(edited.begin(), edited.begin() + r.record_size));
    }
}

// Follows one backup through several runs, so the steps depend on their order: the first run makes
// it, the second replaces it, and the runs with --no-backup and --output leave it alone.
TEST(CliInsertFiles, PreviousRomKeptAsBackup)
{
    extracted_game t;
    process_result first = gmtool({"insert", "--fix-checksum"});
    ASSERT_EQ(first.status, 0) << first.err;
    // Cuts out the text between the first newline and the first semicolon, which leaves the part
    // on the written ROM and its backup without the figures after it.
    EXPECT_EQ(first.out.substr(first.out.find('\n') + 1, first.out.find(';') - first.out.find('\n') - 1),
              "ROM gravada: [" + t.rom_path + "] (a anterior ficou em [" + t.rom_path + ".bak])");
    EXPECT_EQ(read_file("rom.sfc.bak"), t.original);
    // Kept because the next run must store exactly this ROM as the backup, no longer the original.
    const bytes once = read_file("rom.sfc");

    // One generation: the next run keeps the ROM it replaced.
    write_file(graphic_file_path(t.game.graphics[1].record), t.game.graphics[1].unpacked);
    bytes edited = t.game.graphics[2].unpacked;
    // Flipping the first byte changes the graphic without changing its length, so the insertion
    // has something new to write and the length check still passes.
    edited[0] ^= 0xFF;
    write_file(graphic_file_path(t.game.graphics[2].record), edited);
    ASSERT_EQ(gmtool({"insert"}).status, 0);
    EXPECT_EQ(read_file("rom.sfc.bak"), once);

    // --no-backup and --output write no backup; the one there stays.
    struct row {
        const char* name;
        std::vector<std::string> args;
        std::string written;
    } rows[] = {
        {"--no-backup", {"insert", "--no-backup"}, t.rom_path},
        {"--output", {"insert", "--output", "new.sfc"}, "new.sfc"},
    };
    // The first row flips with 0x11 and the second with 0x12, each starting from the unpacked
    // graphic, so the file differs both from the original and from the row before.
    uint8_t mark = 0x11;
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const bytes kept = read_file("rom.sfc.bak");
        bytes changed = t.game.graphics[3].unpacked;
        changed[0] ^= mark++;  // something to write each time
        write_file(graphic_file_path(t.game.graphics[3].record), changed);
        process_result run = gmtool(r.args);
        ASSERT_EQ(run.status, 0) << run.err;
        // The closing bracket must come right before the semicolon, so the words about a previous
        // ROM are absent when no backup is made.
        EXPECT_EQ(run.out.substr(run.out.find('\n') + 1, run.out.find(';') - run.out.find('\n') - 1),
                  "ROM gravada: [" + r.written + "]");
        EXPECT_EQ(read_file("rom.sfc.bak"), kept);
    }
    EXPECT_FALSE(file_exists("new.sfc.bak"));

    // A backup that cannot be written, or that would be an input: refused first.
    write_file("rom.sfc", t.original);
    fs::remove("rom.sfc.bak");
    // A folder under the backup's name cannot be replaced by a file. The message has to come
    // before the ROM is touched.
    fs::create_directory("rom.sfc.bak");
    process_result folder = gmtool({"insert"});
    EXPECT_EQ(folder.status, 1);
    EXPECT_EQ(folder.err, "A cópia de segurança [" + t.rom_path + ".bak] não é um arquivo comum.\n");
    fs::remove("rom.sfc.bak");
    // The link leads to data.xml, which insertion reads. This reason is reported in preference to
    // the general one about symbolic links that the unrelated file gets below.
    fs::create_symlink("data.xml", "rom.sfc.bak");
    const std::string project = read_text("data.xml");
    process_result input = gmtool({"insert"});
    EXPECT_EQ(input.status, 1);
    EXPECT_EQ(input.err, "A cópia de segurança [" + t.rom_path +
                             ".bak] seria um dos arquivos lidos pela inserção [data.xml]; nada foi gravado.\n");
    EXPECT_EQ(read_text("data.xml"), project);
    EXPECT_EQ(read_file("rom.sfc"), t.original);

    // A backup name that is a link to an unrelated file: that file is never
    // written through it.
    fs::remove("rom.sfc.bak");
    write_text("notes.txt", "my notes");
    fs::create_symlink("notes.txt", "rom.sfc.bak");
    process_result link = gmtool({"insert"});
    EXPECT_EQ(link.status, 1);
    EXPECT_EQ(link.err, "A cópia de segurança [" + t.rom_path +
                            ".bak] é um link simbólico; ela seria gravada no arquivo para onde ele aponta. Remova o "
                            "link ou use --no-backup; nada foi gravado.\n");
    EXPECT_EQ(read_text("notes.txt"), "my notes");
    // The link itself must survive too: the tool neither writes through it nor replaces it with a
    // backup.
    EXPECT_TRUE(fs::is_symlink("rom.sfc.bak"));
    EXPECT_EQ(read_file("rom.sfc"), t.original);
}

// A ROM file with another name of its own cannot lend its file to the backup
// (the other name may be written in place later): the backup is a copy.
TEST(CliInsertFiles, BackupIsACopyWhereNoLinkCanBeMade)
{
    extracted_game t;
    // From here rom.sfc and mirror.sfc are two names of one file, so anything written in place
    // through one would show through the other.
    fs::create_hard_link("rom.sfc", "mirror.sfc");
    process_result run = gmtool({"insert"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("(a anterior ficou em [" + t.rom_path + ".bak])"), std::string::npos) << run.out;
    EXPECT_EQ(read_file("rom.sfc.bak"), t.original);
    // The other name still holds the old bytes, so the new ROM did not go into the shared file but
    // took over the name rom.sfc.
    EXPECT_EQ(read_file("mirror.sfc"), t.original);
    EXPECT_FALSE(fs::equivalent("rom.sfc.bak", "mirror.sfc"));
    // A count of one shows that the backup shares its data with no other name; the write through
    // mirror.sfc below confirms it by content.
    EXPECT_EQ(fs::hard_link_count("rom.sfc.bak"), 1u);
    write_file("mirror.sfc", bytes{1, 2, 3});  // in place, through the other name
    EXPECT_EQ(read_file("rom.sfc.bak"), t.original);
}

TEST(CliInsertFiles, RomFromElsewhere)
{
    extracted_game t;
    fs::create_directory("moved");
    // After this the path in data.xml leads nowhere, while the project and the graphic files stay
    // in place.
    fs::rename("rom.sfc", "moved/rom.sfc");
    const std::string project = read_text("data.xml");
    process_result missing = gmtool({"insert"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "Rom [" + t.rom_path + "] não encontrada.\nUse --rom CAMINHO para indicar onde está a ROM.\n");
    process_result typo = gmtool({"insert", "--rom", "moved/rom.smc"});
    // The message repeats the path as it was given to --rom; without the option it shows the
    // stored absolute path.
    EXPECT_EQ(typo.err, "Rom [moved/rom.smc] não encontrada.\nUse --rom CAMINHO para indicar onde está a ROM.\n");

    process_result moved = gmtool({"insert", "--rom", "moved/rom.sfc", "--no-backup"});
    ASSERT_EQ(moved.status, 0) << moved.err;
    EXPECT_NE(moved.out.find("ROM gravada: [moved/rom.sfc]; "), std::string::npos) << moved.out;
    // Insertion changes the ROM even though no graphic was edited, so this shows that the file
    // named by --rom was really written.
    EXPECT_NE(read_file("moved/rom.sfc"), t.original);
    EXPECT_EQ(read_text("data.xml"), project);  // the project keeps its path
    EXPECT_FALSE(file_exists("rom.sfc"));

    // The same as an insertion of the ROM in its old place.
    const bytes there = read_file("moved/rom.sfc");
    // Puts the unmodified ROM back at the stored path, so both insertions start from the same
    // bytes and only the place differs.
    write_file("rom.sfc", t.original);
    ASSERT_EQ(gmtool({"insert", "--no-backup"}).status, 0);
    EXPECT_EQ(read_file("rom.sfc"), there);

    // --rom with --output reads that ROM and writes only the output.
    write_file("moved/rom.sfc", t.original);
    // The moved ROM was restored just above, because the earlier run had overwritten it. The
    // output can then be compared with there, and the input with the original.
    ASSERT_EQ(gmtool({"insert", "--rom", "moved/rom.sfc", "--output", "out.sfc"}).status, 0);
    EXPECT_EQ(read_file("out.sfc"), there);
    EXPECT_EQ(read_file("moved/rom.sfc"), t.original);
    // An empty value is a mistake in the command line and gives 2, unlike a path that does not
    // exist.
    EXPECT_EQ(gmtool({"insert", "--rom", ""}).status, 2);
}

// The ROM starts with a right checksum, so the warning can come only from what insertion changed.
// The run still succeeds with status 0.
TEST(CliInsertFiles, ChecksumLeftWrongIsSaid)
{
    extracted_game t;
    const std::string hint =
        "Aviso: o checksum do cabeçalho interno não confere mais; use --fix-checksum para corrigi-lo.\n";
    // The warning is due when a ROM is written, in place or elsewhere, without --fix-checksum. A
    // dry run and a patch alone stay silent, but a patch together with --output writes a ROM and
    // warns again.
    struct row {
        std::vector<std::string> args;
        std::string err;
    } rows[] = {
        {{"insert"}, hint},
        {{"insert", "--output", "new.sfc"}, hint},
        {{"insert", "--fix-checksum"}, ""},
        {{"insert", "--dry-run"}, ""},
        // A patch alone writes no ROM, so no ROM's checksum is left wrong here.
        {{"insert", "--patch", "only.bps"}, ""},
        {{"insert", "--patch", "with.bps", "--output", "with.sfc"}, hint},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.args.back());
        // Restores the right checksum for each row, since the first one leaves rom.sfc with a
        // wrong pair.
        write_file("rom.sfc", t.original);
        process_result run = gmtool(r.args);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, r.err);
    }
}

// The output is recognised as an input by the file it leads to, not by its spelling: a ./ prefix,
// a hard link and a symbolic link are all refused.
TEST(CliInsertFiles, OutputThatIsAnInputIsRefused)
{
    extracted_game t;
    const std::string graphic = graphic_file_path(t.game.graphics[7].record);
    fs::create_symlink(graphic, "link-to-graphic.bin");
    fs::create_hard_link("data.xml", "hard-link-to-project.xml");
    // output is the name as typed and input the name that insertion uses for the same file; the
    // message quotes both.
    struct row {
        std::string output;
        std::string input;
    } rows[] = {
        {"data.xml", "data.xml"},
        {"./data.xml", "data.xml"},
        {"hard-link-to-project.xml", "data.xml"},
        {graphic, graphic},
        {"link-to-graphic.bin", graphic},
    };
    // Taken after the links are made. One snapshot serves all rows, because none of them may
    // change anything.
    const auto listing = snapshot();
    for (const row& r : rows) {
        SCOPED_TRACE(r.output);
        process_result run = gmtool({"insert", "--output", r.output});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "O arquivo de saída [" + r.output + "] é um dos arquivos lidos pela inserção [" + r.input +
                               "]; nada foi gravado.\n");
        // Compares contents as well as names, so it would catch an overwritten project or graphic,
        // a changed ROM and a backup made before the refusal.
        EXPECT_TRUE(snapshot() == listing);
    }
}

}  // namespace
