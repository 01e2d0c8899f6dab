// The core's readers and writers against what is not a regular file, and
// extraction against outputs that are its own ROM: the dialog meets these
// through the same functions. Each job runs in a child with an alarm, so that
// one blocking on a FIFO fails instead of hanging the run.
#if !defined(_WIN32)

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "base/files.h"
#include "base/messages.h"
#include "project/project_file.h"
#include "support/child_process.h"
#include "support/game_rom.h"
#include "workflows/rom_jobs/rom_jobs.h"

namespace fs = std::filesystem;

namespace {

// bind alone creates the socket file, with no listen needed. A path too long for sun_path is cut,
// and snprintf still ends it with a zero.
void make_socket(const char* path)
{
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
}

// Returns the reader's code and drops the bytes. The limit is 1048576 bytes, so a file one byte
// longer gives file_over_limit.
int read_kind(const char* path)
{
    std::vector<uint8_t> bytes;
    return read_regular_file(path, 1 << 20, bytes);
}

// Folds two results into one number for the child to return. found starts true, so 0 means the
// reader cleared it and also reported no error; a project taken as found gives 100 + result.
int startup_reading()
{
    bool found = true;
    std::string path;
    int result = read_startup_project("data.xml", found, path);
    return found ? 100 + result : result;
}

// 90 marks a ROM that did not open, apart from the 0 and 1 of extraction, so a row tells which
// step refused.
int extract_rom(const char* path)
{
    rom_image rom;
    if (open_game_rom(rom, path) != 0)
        return 90;
    return extract_graphics(rom);  // the dialog's way: edits are overwritten, the ROM never
}

TEST(CoreInputs, WhatIsNotARegularFileIsRefusedWithoutBlocking)
{
    struct row {
        const char* name;
        std::function<void()> setup;
        std::function<int()> job;
        int result;
        // Empty where the job calls a reader or writer directly: the refusal shows in the code
        // alone.
        std::string message;
    } rows[] = {
        {"read: FIFO", [] { mkfifo("f", 0666); }, [] { return read_kind("f"); }, file_not_regular, ""},
        {"read: /dev/zero", [] {}, [] { return read_kind("/dev/zero"); }, file_not_regular, ""},
        {"read: folder", [] { fs::create_directory("d"); }, [] { return read_kind("d"); }, file_not_regular, ""},
        {"read: socket", [] { make_socket("s"); }, [] { return read_kind("s"); }, file_not_regular, ""},
        {"read: link to a FIFO", [] { mkfifo("f", 0666); fs::create_symlink("f", "l"); },
         [] { return read_kind("l"); }, file_not_regular, ""},
        {"read: more than the limit", [] { write_file("big", bytes((1 << 20) + 1, 0)); },
         [] { return read_kind("big"); }, file_over_limit, ""},
        {"write: FIFO without reader", [] { mkfifo("f", 0666); },
         [] { return static_cast<int>(write_regular_file("f", reinterpret_cast<const uint8_t*>("x"), 1)); },
         file_not_regular, ""},
        {"write: /dev/null", [] {},
         [] { return static_cast<int>(write_regular_file("/dev/null", reinterpret_cast<const uint8_t*>("x"), 1)); },
         file_not_regular, ""},
        {"dialog start-up: data.xml a FIFO is no project", [] { mkfifo("data.xml", 0666); }, startup_reading, 0, ""},
        {"dialog start-up: data.xml a link to /dev/zero is no project",
         [] { fs::create_symlink("/dev/zero", "data.xml"); }, startup_reading, 0, ""},
        {"dialog ROM: a FIFO", [] { mkfifo("rom.sfc", 0666); }, [] { return extract_rom("rom.sfc"); }, 90,
         "Não é um arquivo comum (pasta, FIFO, dispositivo ou socket): [rom.sfc]."},
        {"dialog extraction: a graphic file linked to the ROM",
         [] {
             write_file("rom.sfc", build_game_rom().image);
             fs::create_directory("arquivos");
             // The name belongs to the last record, 0xC1E391 + 5 * 355 = 0xC1EA80, so the clash
             // must be found before the 355 graphics ahead of it are written. The target is
             // absolute because a relative one would be resolved from inside arquivos.
             fs::create_symlink(fs::absolute("rom.sfc"), "arquivos/grafico_c1ea80.bin");
         },
         [] { return extract_rom("rom.sfc"); }, 1,
         "Nada foi gravado: a saída seria a própria ROM lida: [arquivos/grafico_c1ea80.bin]."},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        scratch_folder folder;
        r.setup();
        // Only a regular file is read here: this runs in the test process, outside the child's
        // alarm, and opening the FIFO row's rom.sfc would block it.
        bytes rom_before = file_exists("rom.sfc") && fs::is_regular_file("rom.sfc") ? read_file("rom.sfc") : bytes();
        child_outcome out = run_in_child(r.job, {}, 10);
        EXPECT_FALSE(out.hung);
        EXPECT_EQ(out.result, r.result);
        EXPECT_EQ(out.message, r.message);
        // Empty unless the row made a regular rom.sfc, as the linked graphic's row does; a write
        // through that link would change these bytes.
        if (!rom_before.empty()) {
            EXPECT_EQ(read_file("rom.sfc"), rom_before);
        }
    }
}

}  // namespace

#endif
