// gmtool against files that are not what they seem (FIFOs, devices, folders,
// sockets, links to its own input, huge sparse files under a memory limit)
// and the messages it gives. Every run has a deadline: a tool that blocks on a
// FIFO fails the test instead of hanging it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "support/child_process.h"
#include "support/game_rom.h"
#include "workflows/rom_jobs/rom_jobs.h"

namespace fs = std::filesystem;

namespace {

#if defined(__SANITIZE_ADDRESS__)
// GCC defines the macro tested above when it builds with AddressSanitizer. When this is true, the
// rows that limit the address space are skipped.
constexpr bool under_sanitizer = true;  // ASan reserves far more address space than any limit here
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang answers through __has_feature. The test is nested because a compiler without that macro
// couldn't parse the call if both conditions stood in a single #if.
constexpr bool under_sanitizer = true;
#else
constexpr bool under_sanitizer = false;
#endif
#else
constexpr bool under_sanitizer = false;
#endif

// Runs gmtool in the current directory; kills it after 20 s.
process_result run_gmtool(const std::vector<std::string>& args, const child_limits& limits = {})
{
    run_options options;
    options.limits = limits;
    // A run that passes the deadline comes back with timed_out set, which the table tests check
    // apart from the status.
    options.deadline_seconds = 20;
    return run_process(GMTOOL_PATH, args, options);
}

// Every entry of the working folder with its kind and, for regular files, its bytes.
std::vector<std::string> folder_state()
{
    // A snapshot to compare before and after a run: equal vectors mean no entry was added,
    // removed, changed in kind or, for files under 16 MiB, changed in content.
    std::vector<std::string> state;
    // The iterator lists links to folders but doesn't go into them, so a folder reached through an
    // alias is recorded once, under its real name.
    for (auto it = fs::recursive_directory_iterator("."); it != fs::recursive_directory_iterator(); ++it) {
        std::string line = it->path().string();
        // symlink_status describes the link itself. With status the link would be followed, the
        // first branch below would never be taken, and a link replaced by a copy of its target
        // would look the same.
        fs::file_status status = it->symlink_status();
        if (fs::is_symlink(status))
            line += " -> " + fs::read_symlink(it->path()).string();
        else if (fs::is_regular_file(status)) {
            // From 16 MiB (1 << 24) on, only the size is recorded; otherwise the snapshot would
            // read the sparse files of up to 40 GB into memory.
            if (fs::file_size(it->path()) < (1u << 24)) {
                bytes content = read_file(it->path().string());
                line += " " + std::string(content.begin(), content.end());
            } else {
                line += " size " + std::to_string(fs::file_size(it->path()));
            }
        } else if (fs::is_directory(status)) {
            line += "/";
        } else {
            // FIFOs, sockets and devices are recorded but not opened: reading a FIFO that has no
            // writer would block the test itself.
            line += " (special)";
        }
        state.push_back(line);
    }
    // Directory order is unspecified and may differ between two walks of the same folder, so the
    // lines are sorted to make the snapshots comparable.
    std::sort(state.begin(), state.end());
    return state;
}

// Nothing ever opens the other end, so a tool that simply opens the FIFO waits until the deadline.
// The name must be free, because mkfifo fails on an existing one.
void make_fifo(const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0666), 0) << path; }

// A listening Unix socket bound at path; it lives until the test's folder goes.
void make_socket(const std::string& path)
{
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path is a short fixed array and snprintf cuts what doesn't fit, so callers pass a short
    // relative name, such as in.sock, and not a full path.
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    // It is bind that creates the entry in the folder, which gmtool then finds under that name.
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    listen(fd, 1);
}

// A sparse file of `size` bytes (all zeros) made with truncate.
void make_sparse(const std::string& path, off_t size)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    ASSERT_GE(fd, 0);
    // Extending a file this way leaves a hole that reads as zeros, so on a file system with sparse
    // files 40 GB takes almost no disk. Callers cast to off_t before shifting, since 40 << 30
    // doesn't fit in an int.
    ASSERT_EQ(ftruncate(fd, size), 0);
    close(fd);
}

// The line shared by every refusal of a non-regular file. For pack it is the whole message; for a
// ROM or a graphic file the rows put the line naming the failed open or read before it.
std::string not_regular(const std::string& path)
{
    return "Não é um arquivo comum (pasta, FIFO, dispositivo ou socket): [" + path + "].\n";
}

// The game ROM as rom.sfc, extracted once so that insertion has its files.
void extracted_game()
{
    // Leaves rom.sfc, data.xml and the files under arquivos. Setups call this first and then spoil
    // one of them, so the run under test meets a single wrong thing.
    write_file("rom.sfc", build_game_rom().image);
    ASSERT_EQ(run_gmtool({"extract", "rom.sfc"}).status, 0);
}

// Inputs that are not regular files, outputs that are the input itself,
// inputs too big for memory, long paths: a clear message, exit 1, nothing
// changed (unless the row expects success), never a hang or an abort.
TEST(CliInputs, FilesThatAreNotWhatTheySeem)
{
    char stream[8];  // the first graphic's stream, a good one
    // Six hexadecimal digits and the terminator need 7 of the 8 bytes. Since the stream is good,
    // the unpack row that uses it can be refused only because its output is the ROM.
    std::snprintf(stream, sizeof stream, "%06x", build_game_rom().graphics[0].pointer);
    // The setup runs inside the row's own scratch folder, not when the table is built. The last
    // two members have defaults, so most rows stop at err. As the folder isn't known yet, a
    // message that needs its absolute path writes @ in its place.
    struct row {
        const char* name;
        std::function<void()> setup;
        std::vector<std::string> args;
        int status;
        std::string err;            // "" with status 0: no message
        child_limits limits = {};
        bool changes_folder = false;  // a successful run writes its outputs
    } rows[] = {
        {"FIFO as the ROM of extract", [] { make_fifo("fifo.sfc"); }, {"extract", "fifo.sfc"}, 1,
         "Erro ao abrir arquivo [fifo.sfc]\n" + not_regular("fifo.sfc")},
        {"FIFO as the ROM of unpack", [] { make_fifo("fifo.sfc"); }, {"unpack", "fifo.sfc", "c20000", "10", "out.bin"},
         1, "Erro ao abrir arquivo [fifo.sfc]\n" + not_regular("fifo.sfc")},
        {"FIFO as the input of pack", [] { make_fifo("in.bin"); }, {"pack", "in.bin", "out.lz"}, 1,
         not_regular("in.bin")},
        {"FIFO as data.xml",
         [] {
             write_file("rom.sfc", build_game_rom().image);
             make_fifo("data.xml");
         },
         {"insert", "--dry-run"}, 1, not_regular("data.xml")},
        {"FIFO as the ROM that data.xml names",
         [] {
             // The extraction has to come first, so that data.xml names a real rom.sfc; only then
             // is the ROM moved aside and a FIFO put under the recorded name.
             extracted_game();
             fs::rename("rom.sfc", "kept.sfc");
             make_fifo("rom.sfc");
         },
         {"insert"}, 1, not_regular("@/rom.sfc")},  // @: the working folder
        {"FIFO as a graphic file",
         [] {
             extracted_game();
             // The regular file must go before mkfifo can use its name.
             fs::remove("arquivos/grafico_c1e396.bin");
             make_fifo("arquivos/grafico_c1e396.bin");
         },
         {"insert"}, 1, "Erro de leitura de [arquivos/grafico_c1e396.bin]\n" + not_regular("arquivos/grafico_c1e396.bin")},
        {"FIFO as the output of pack", [] { write_file("in.bin", bytes(100, 7)); make_fifo("out.lz"); },
         {"pack", "in.bin", "out.lz"}, 1, not_regular("out.lz")},
        {"/dev/zero as the input of pack", [] {}, {"pack", "/dev/zero", "out.lz"}, 1, not_regular("/dev/zero")},
        {"/dev/null as the ROM", [] {}, {"extract", "/dev/null"}, 1,
         "Erro ao abrir arquivo [/dev/null]\n" + not_regular("/dev/null")},
        {"a folder as the ROM", [] { fs::create_directory("folder.sfc"); }, {"extract", "folder.sfc"}, 1,
         "Erro ao abrir arquivo [folder.sfc]\n" + not_regular("folder.sfc")},
        {"a socket as the input of pack", [] { make_socket("in.sock"); }, {"pack", "in.sock", "out.lz"}, 1,
         not_regular("in.sock")},
        {"a graphic file linked to the ROM",
         [] {
             write_file("rom.sfc", build_game_rom().image);
             fs::create_directory("arquivos");
             // A link's target is resolved from the folder that holds the link, so ../rom.sfc seen
             // from arquivos is the ROM in the working folder.
             fs::create_symlink("../rom.sfc", "arquivos/grafico_c1e3a5.bin");
         },
         {"extract", "rom.sfc"}, 1,
         "Nada foi gravado: a saída seria a própria ROM lida: [arquivos/grafico_c1e3a5.bin].\n"},
        {"the ROM stored as the first graphic file",
         [] {
             fs::create_directory("arquivos");
             // No link here: the ROM simply has the path that extraction would give to its first
             // graphic.
             write_file("arquivos/grafico_c1e391.bin", build_game_rom().image);
         },
         {"extract", "arquivos/grafico_c1e391.bin"}, 1,
         "Nada foi gravado: a saída seria a própria ROM lida: [arquivos/grafico_c1e391.bin].\n"},
        {"data.xml a hard link of the ROM",
         [] {
             write_file("rom.sfc", build_game_rom().image);
             // A hard link has no target to resolve, and the two paths look unrelated. Only the
             // identity of the file, its device and inode, shows that writing data.xml would
             // overwrite the ROM.
             fs::create_hard_link("rom.sfc", "data.xml");
         },
         {"extract", "rom.sfc"}, 1, "Nada foi gravado: a saída seria a própria ROM lida: [data.xml].\n"},
        {"data.xml a link to the ROM through a linked folder",
         [] {
             fs::create_directory("roms");
             write_file("roms/game.sfc", build_game_rom().image);
             fs::create_directory_symlink("roms", "alias");
             // Two links lie between the names: data.xml leads to alias/game.sfc, and alias leads
             // to roms. Comparing path texts, or following one link only, would miss that both are
             // the same ROM.
             fs::create_symlink("alias/game.sfc", "data.xml");
         },
         {"extract", "roms/game.sfc"}, 1, "Nada foi gravado: a saída seria a própria ROM lida: [data.xml].\n"},
        {"unpack into the ROM", [] { write_file("rom.sfc", build_game_rom().image); },
         {"unpack", "rom.sfc", stream, "1", "rom.sfc"}, 1,
         "Nada foi gravado: a saída seria a própria ROM lida: [rom.sfc].\n"},
        {"pack into its own input through a link",
         [] {
             write_file("in.bin", bytes(100, 7));
             // Opening out.lz for writing would follow the link and empty in.bin, so the refusal
             // has to come before the output is opened.
             fs::create_symlink("in.bin", "out.lz");
         },
         {"pack", "in.bin", "out.lz"}, 1,
         "Nada foi gravado: a saída seria o próprio arquivo de entrada: [out.lz].\n"},
        {"pack of a 40 GB sparse file", [] { make_sparse("huge.bin", off_t(40) << 30); },
         {"pack", "huge.bin", "out.lz"}, 1, "Memória insuficiente.\n"},
        {"pack of a 5 GB sparse file under a 1 GB memory limit", [] { make_sparse("huge.bin", off_t(5) << 30); },
         {"pack", "huge.bin", "out.lz"}, 1, "Memória insuficiente.\n", {rlim_t(1) << 30}},
        {"pack of 600 MB under a 400 MB limit: no room for the input",
         [] { make_sparse("big.bin", off_t(600) << 20); }, {"pack", "big.bin", "out.lz"}, 1,
         "Memória insuficiente.\n", {rlim_t(400) << 20}},
        {"pack of 300 MB under a 1 GB limit: no room for the encoder",
         [] { make_sparse("big.bin", off_t(300) << 20); }, {"pack", "big.bin", "out.lz"}, 1,
         "Memória insuficiente.\n", {rlim_t(1) << 30}},
        {"insert of a 100 MB graphic file under a 700 MB limit",
         [] {
             extracted_game();
             // Replaces the extracted file under the same name, so data.xml still lists it and
             // insertion tries to load it.
             make_sparse("arquivos/grafico_c1e391.bin", off_t(100) << 20);
         },
         {"insert"}, 1, "Memória insuficiente.\n", {rlim_t(700) << 20}},
        {"a ROM path of more than 255 characters",
         [] {
             // 120 + 1 + 120 + 1 + 44 = 286 characters. Each component stays below the usual limit
             // of 255 for one name, so only the length of the whole path is put to the test.
             std::string deep = std::string(120, 'a') + "/" + std::string(120, 'b');
             fs::create_directories(deep);
             write_file(deep + "/" + std::string(40, 'c') + ".sfc", build_game_rom().image);
         },
         {"extract", std::string(120, 'a') + "/" + std::string(120, 'b') + "/" + std::string(40, 'c') + ".sfc"}, 0,
         "", {}, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        if (under_sanitizer && r.limits.address_space != RLIM_INFINITY)
            continue;
        // Made anew for each row and destroyed at the end of the pass, so what one row leaves
        // can't reach the next.
        scratch_folder folder;
        r.setup();
        // Taken after the setup and before the run, so the later comparison shows only what gmtool
        // did.
        std::vector<std::string> before = folder_state();
        process_result result = run_gmtool(r.args, r.limits);
        EXPECT_FALSE(result.timed_out) << "gmtool blocked";
        EXPECT_EQ(result.status, r.status) << result.err;
        std::string err = r.err;
        // Puts the working folder in place of the @ and keeps the slash, so [@/rom.sfc] becomes
        // the absolute path that data.xml recorded. Only the first @/ in a message is replaced.
        if (err.find("@/") != std::string::npos)
            err.replace(err.find("@/"), 1, fs::current_path().string());
        EXPECT_EQ(result.err, err);
        if (!r.changes_folder) {
            EXPECT_EQ(folder_state(), before);  // every input as it was, nothing written
        }
    }
}

// The long path case above records the ROM's absolute path, and insertion finds it.
TEST(CliInputs, LongRomPathIsRecordedAndFoundAgain)
{
    scratch_folder folder;
    // The two folder names alone make 300 characters, and the path is absolute, so the text
    // searched for in data.xml below is exactly the argument given to extract.
    std::string deep = (fs::current_path() / std::string(150, 'd') / std::string(150, 'e')).string();
    fs::create_directories(deep);
    std::string rom = deep + "/rom.sfc";
    write_file(rom, build_game_rom().image);
    ASSERT_EQ(run_gmtool({"extract", rom}).status, 0);
    EXPECT_NE(read_text("data.xml").find("path=\"" + rom + "\""), std::string::npos);
    // No ROM is named here, so insertion can find it only through the path stored in data.xml. A
    // path cut short on writing or on reading would make this run fail.
    process_result insert = run_gmtool({"insert"});
    EXPECT_EQ(insert.status, 0) << insert.err;
}

// Every failure ends with a message on standard error; success says what was done.
TEST(CliMessages, EveryOutcomeIsSaid)
{
    const std::string first = "arquivos/grafico_c1e391.bin";
    // Like the table above, with standard output compared too and a check that runs after the
    // other expectations. Where out says FOLDER, the loop puts the scratch folder's name, which
    // doesn't exist yet when the table is built.
    struct row {
        const char* name;
        std::function<void()> setup;
        std::vector<std::string> args;
        int status;
        std::string out;  // "*": anything
        std::string err;
        child_limits limits = {};
        std::function<void()> check = [] {};
    } rows[] = {
        {"arquivos is a regular file",
         [] {
             write_file("rom.sfc", build_game_rom().image);
             write_text("arquivos", "x");
         },
         {"extract", "rom.sfc"}, 1, "", "Nada foi gravado: [arquivos] existe e não é uma pasta.\n"},
        {"a graphic path is a folder",
         [] {
             write_file("rom.sfc", build_game_rom().image);
             // This isn't the first graphic's path, so the refusal with an unchanged folder also
             // shows that the outputs are examined before any graphic is written.
             fs::create_directories("arquivos/grafico_c1e3f0.bin");
         },
         {"extract", "rom.sfc"}, 1, "",
         "Nada foi gravado: a saída não é um arquivo comum: [arquivos/grafico_c1e3f0.bin].\n"},
        {"arquivos read-only to the user",
         [] {
             write_file("rom.sfc", build_game_rom().image);
             fs::create_directory("arquivos");
             // The child runs as another user, who must be able to use the working folder;
             // otherwise the run would fail there and not at arquivos.
             fs::permissions(".", fs::perms::all);
             // Removes write permission while leaving the folder readable and searchable. The row
             // asks for the user nobody because root isn't held back by permission bits.
             fs::permissions("arquivos", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                             fs::perms::others_exec);
         },
         // The diagnostic line on standard error says it; the failure is not repeated.
         {"extract", "rom.sfc"}, 1, "", "Erro de escrita de arquivos/grafico_c1e391.bin\n", {RLIM_INFINITY, true}},
        {"extraction says what it wrote", [] { write_file("rom.sfc", build_game_rom().image); },
         {"extract", "rom.sfc"}, 0,
         "356 gráficos gravados em " + (fs::temp_directory_path() / "FOLDER/arquivos").string() + "; projeto em " +
             (fs::temp_directory_path() / "FOLDER/data.xml").string() + ".\n",
         ""},
        {"an edited graphic file is kept",
         [] {
             extracted_game();
             write_file("arquivos/grafico_c1e396.bin", {1, 2, 3});
         },
         {"extract", "rom.sfc"}, 1, "",
         "Nada foi gravado: 1 arquivo gráfico difere do que a extração gravaria (editado?): grafico_c1e396.bin.\n"
         "Use --force para sobrescrevê-lo.\n",
         {}, [] { EXPECT_EQ(read_file("arquivos/grafico_c1e396.bin"), (bytes{1, 2, 3})); }},
        {"five edited graphic files: how many and the first three",
         [] {
             extracted_game();
             // Five files differ; the message names the first three and counts the others, 5 - 3 =
             // 2, as "e mais 2".
             for (const char* name : {"c1e391", "c1e39b", "c1e3a0", "c1e3af", "c1ea80"})
                 write_file(std::string("arquivos/grafico_") + name + ".bin", {9});
         },
         {"extract", "rom.sfc"}, 1, "",
         "Nada foi gravado: 5 arquivos gráficos diferem do que a extração gravaria (editados?): grafico_c1e391.bin, "
         "grafico_c1e39b.bin, grafico_c1e3a0.bin e mais 2.\n"
         "Use --force para sobrescrevê-los.\n"},
        {"--force overwrites the edits",
         [] {
             extracted_game();
             write_file("arquivos/grafico_c1e396.bin", {1, 2, 3});
         },
         {"extract", "--force", "rom.sfc"}, 0, "*", "", {},
         [] { EXPECT_NE(read_file("arquivos/grafico_c1e396.bin"), (bytes{1, 2, 3})); }},
        {"help", [] {}, {"help"}, 0, "*", ""},
        {"a mistyped command", [] {}, {"extrat", "rom.sfc"}, 2, "",
         "Comando desconhecido: [extrat]. Você quis dizer extract?\n"},
        {"two letters swapped", [] {}, {"unpakc"}, 2, "", "Comando desconhecido: [unpakc]. Você quis dizer unpack?\n"},
        {"a command far from every other", [] {}, {"frobnicate"}, 2, "", "Comando desconhecido: [frobnicate].\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Changing user needs privileges the test may not have. The row is then skipped with a
        // printed reason, and the other rows still run.
        if (r.limits.as_nobody && !can_become_nobody()) {
            std::printf("skipped \"%s\": %s\n", r.name, no_nobody_reason);
            continue;
        }
        scratch_folder folder;
        r.setup();
        std::vector<std::string> before = folder_state();
        process_result result = run_gmtool(r.args, r.limits);
        EXPECT_FALSE(result.timed_out);
        EXPECT_EQ(result.status, r.status);
        std::string out = r.out;
        size_t at = out.find("FOLDER");
        // The expected text may hold the word more than once: the extraction message has it in
        // both the folder and the project path. Each pass replaces the 6 letters and searches
        // again from the start, so it ends once none is left; the folder's own name must not
        // contain FOLDER.
        while (at != std::string::npos) {
            out.replace(at, 6, fs::path(folder.path).filename().string());
            at = out.find("FOLDER");
        }
        if (r.out == "*")
            EXPECT_NE(result.out, "");
        else
            EXPECT_EQ(result.out, out);
        // Status 2 marks a command line that wasn't understood. There the usage follows the
        // message, so only the beginning is compared, and the usage is recognised by its heading;
        // with other statuses the whole text must match.
        if (r.status == 2) {
            EXPECT_EQ(result.err.substr(0, r.err.size()), r.err);  // then the usage
            EXPECT_NE(result.err.find("Uso:"), std::string::npos);
        } else {
            EXPECT_EQ(result.err, r.err);
        }
        if (r.status != 0 && r.limits.as_nobody == false) {
            EXPECT_EQ(folder_state(), before);
        }
        // Has to run before the pass ends, because the checks read files in the scratch folder,
        // which goes away with it.
        r.check();
    }
}

TEST(CliMessages, HelpGoesToStandardOutput)
{
    // The output of the word help is the reference for both option spellings, so the text itself
    // needs checking only once, below.
    process_result help = run_gmtool({"help"});
    for (const char* word : {"--help", "-h"}) {
        process_result other = run_gmtool({word});
        EXPECT_EQ(other.status, 0);
        EXPECT_EQ(other.out, help.out);
    }
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("gmtool extract [--force] ROM"), std::string::npos);
    // Help that was asked for is a result and not an error: status 0 and nothing on standard
    // error, unlike the usage shown after a mistyped command.
    EXPECT_EQ(help.err, "");
}

}  // namespace
