// gmtool combine as a process, with patches made by gmtool and by Debian's
// xdelta3: what it prints, the ROM or patch it writes, and every refusal
// with nothing written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patch/checksums.h"
#include "support/child_process.h"
#include "support/synthetic_rom.h"
#include "support/test_files.h"

namespace {

// File names in the arguments are relative, so the child has to start in the same working folder
// that write_file and read_file use. The returned status, out and err are what the tests compare.
process_result gmtool(const std::vector<std::string>& args) { return run_process(GMTOOL_PATH, args); }

// Looked up on disk when the test runs: without it the xdelta patch is replaced by one from
// gmtool, so the test still runs on a machine that lacks the tool.
constexpr const char xdelta3_path[] = "/usr/bin/xdelta3";

// Fills 0x200000 to 0x2FFFFF with pseudo-random bytes from a fixed seed, and the first test makes
// its edits in that area. A random byte may already hold the value an edit writes there, so the
// number of differing bytes has to be counted and can't be taken from the edit's length.
bytes clean_rom()
{
    test_random random(11);
    bytes rom = make_image(0x400000);  // 4 MiB
    for (size_t i = 0; i < 0x100000; ++i)
        rom[0x200000 + i] = static_cast<uint8_t>(random.next());
    return rom;
}

// Takes the image by value, so the caller's ROM stays as it was and several edits can start from
// one clean image. The copy neither grows the image nor checks its end: at plus values.size() must
// not pass rom.size().
bytes with(bytes rom, size_t at, const bytes& values)
{
    std::copy(values.begin(), values.end(), rom.begin() + static_cast<std::ptrdiff_t>(at));
    return rom;
}

// The output's extension picks the format for .bps, .ups and .ips names. A failed ASSERT leaves
// only this helper, not the test that called it; the test goes on and fails again where the patch
// is needed.
void make_patch(const char* from, const char* to, const char* patch)
{
    ASSERT_EQ(gmtool({"patch", from, to, patch}).status, 0);
}

TEST(CliCombine, TeamPatchesFromGmtoolAndXdelta3)
{
    scratch_folder folder;
    bytes clean = clean_rom();
    // Covers 0x200000 to 0x2000FF, 256 bytes. The text edit starts at 0x200100, one past the end,
    // so the two share no byte; the third edit sits on 0x2000FF and wants 0x33 where this one
    // wants 0x11.
    bytes graphics = with(clean, 0x200000, bytes(0x100, 0x11));
    bytes text = with(clean, 0x200100, {0x22, 0x23});      // the next bytes: touching
    bytes overlapping = with(clean, 0x2000FF, {0x33});      // the graphics' last byte
    write_file("limpa.sfc", clean);
    write_file("graficos.sfc", graphics);
    write_file("texto.sfc", text);
    write_file("outro.sfc", overlapping);
    make_patch("limpa.sfc", "graficos.sfc", "graficos.bps");
    make_patch("limpa.sfc", "outro.sfc", "outro.ups");
    // Both branches write texto.xdelta, so the commands and messages below hold whichever tool
    // made it.
    bool have_xdelta3 = file_exists(xdelta3_path);
    if (have_xdelta3)
        ASSERT_EQ(run_process(xdelta3_path, {"-e", "-s", "limpa.sfc", "texto.sfc", "texto.xdelta"}).status, 0);
    else
        make_patch("limpa.sfc", "texto.sfc", "texto.xdelta");  // a BPS under another name: the content tells

    // The expected ROM is built by hand from the two edits, without gmtool, so it can show a wrong
    // combination.
    bytes both = with(graphics, 0x200100, {0x22, 0x23});
    unsigned long long differing = 0;
    // Each comparison adds 0 or 1. The result is at most 0x100 + 2 = 258, and lower by one for
    // each place where the clean ROM already had the edited value.
    for (size_t i = 0; i < clean.size(); ++i)
        differing += clean[i] != both[i];
    // The two edits are disjoint, so either order must give the same ROM, CRC32 and count; only
    // the order printed on the first line changes with the arguments.
    for (const std::vector<std::string>& order :
         {std::vector<std::string>{"graficos.bps", "texto.xdelta"}, {"texto.xdelta", "graficos.bps"}}) {
        std::vector<std::string> args = {"combine", "limpa.sfc", order[0], order[1], "saida.sfc"};
        process_result combined = gmtool(args);
        ASSERT_EQ(combined.status, 0) << combined.err;
        EXPECT_EQ(combined.out, formatted("Ordem usada: [%s], [%s].\n"
                                          "ROM combinada gravada: [saida.sfc], 4194304 bytes, CRC32 %08X; %llu "
                                          "bytes diferem da ROM limpa.\n",
                                          order[0].c_str(), order[1].c_str(), crc32_of(both.data(), both.size()),
                                          differing));
        EXPECT_EQ(read_file("saida.sfc"), both);
    }

    // As one patch from the clean ROM, which gives the same ROM.
    process_result as_patch = gmtool({"combine", "--patch", "limpa.sfc", "graficos.bps", "texto.xdelta", "tudo.ups"});
    ASSERT_EQ(as_patch.status, 0) << as_patch.err;
    // The combined patch is judged by applying it to the clean ROM and comparing the result with
    // the hand-made one, so its own bytes are not pinned down.
    ASSERT_EQ(gmtool({"apply", "tudo.ups", "limpa.sfc", "aplicada.sfc"}).status, 0);
    EXPECT_EQ(read_file("aplicada.sfc"), both);

    // One byte over: nothing written, the same range whatever the order.
    std::remove("saida.sfc");
    for (const std::vector<std::string>& order :
         {std::vector<std::string>{"graficos.bps", "outro.ups", "texto.xdelta"},
          {"texto.xdelta", "outro.ups", "graficos.bps"}}) {
        process_result refused = gmtool({"combine", "limpa.sfc", order[0], order[1], order[2], "saida.sfc"});
        EXPECT_EQ(refused.status, 1);
        // The message names the two clashing patches in command-line order. With graficos.bps,
        // outro.ups, texto.xdelta neither condition holds, so first is graficos.bps; in the other
        // order graficos.bps comes last, so first is outro.ups. texto.xdelta doesn't touch the
        // contested byte and isn't named.
        std::string first = order[0] == "outro.ups" || order[2] == "graficos.bps" ? "outro.ups" : "graficos.bps";
        std::string second = first == "outro.ups" ? "graficos.bps" : "outro.ups";
        EXPECT_EQ(refused.err,
                  formatted("Nada foi gravado: dois patches dão bytes diferentes aos mesmos lugares da ROM (1 trecho):\n"
                            "  0x2000FF (2097407), 1 byte: [%s] e [%s]\n",
                            first.c_str(), second.c_str()));
        EXPECT_EQ(refused.out, "");
        EXPECT_FALSE(file_exists("saida.sfc"));
    }
}

TEST(CliCombine, RefusalsWithNothingWritten)
{
    scratch_folder folder;
    bytes clean = make_image(0x80000);
    bytes edited = with(clean, 0x1000, {1, 2, 3});
    bytes grown = edited;
    // Keeps the same three edited bytes and pads with zeros from 0x80000 to 0x100000, so this
    // patch agrees with a.bps on the edits and clashes only in the size of its result.
    grown.resize(0x100000, 0);
    write_file("limpa.sfc", clean);
    write_file("editada.sfc", edited);
    write_file("maior.sfc", grown);
    write_file("cabecalho.sfc", with_copier_header(clean));
    make_patch("limpa.sfc", "editada.sfc", "a.bps");
    make_patch("limpa.sfc", "maior.sfc", "maior.bps");
    make_patch("limpa.sfc", "editada.sfc", "a.ips");
    // Made backwards: it expects the edited ROM and yields the clean one. That is why its refusal
    // shows edited_crc as the wanted source and also says the patch is already applied.
    make_patch("editada.sfc", "limpa.sfc", "volta.bps");
    bytes damaged = read_file("a.bps");
    // Flips one bit past the four-letter BPS mark and keeps the length, so the file is still
    // recognised as BPS and it is the patch's own CRC32 that fails.
    damaged[6] ^= 1;
    write_file("danificado.bps", damaged);
    uint32_t clean_crc = crc32_of(clean.data(), clean.size());
    uint32_t edited_crc = crc32_of(edited.data(), edited.size());
    // The args hold the clean ROM and the patches; the loop puts the command before them and the
    // output after them. An empty message marks the row whose output is one of its inputs.
    struct refusal {
        const char* name;
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {"IPS", {"limpa.sfc", "a.bps", "a.ips"},
         "O patch [a.ips] é IPS: o formato não tem somas de verificação, então não há como saber se ele é para a ROM "
         "limpa nem em que ordem aplicá-lo. Use um patch BPS, UPS ou xdelta.\n"},
        {"copier header", {"cabecalho.sfc", "a.bps"},
         "A ROM limpa [cabecalho.sfc] tem cabeçalho de copiadora: os patches BPS e UPS são feitos sobre a imagem sem "
         "ele. Tire os 512 bytes do começo e combine sobre a imagem.\n"},
        {"sizes", {"limpa.sfc", "a.bps", "maior.bps"},
         "Nada foi gravado: os patches dão ROMs de tamanhos diferentes, e bytes em lugares diferentes não se "
         "combinam:\n"
         "  [a.bps]: 0x80000 (524288) bytes\n"
         "  [maior.bps]: 0x100000 (1048576) bytes\n"},
        {"not for the clean ROM", {"limpa.sfc", "volta.bps"},
         formatted("Nada foi gravado: nenhuma ordem serve, pois estes patches não partem da ROM limpa [limpa.sfc] "
                   "(CRC32 %08X, 524288 bytes) nem do resultado de outro dos patches:\n"
                   "  [volta.bps] é para uma ROM de CRC32 %08X (524288 bytes)\n"
                   "  [volta.bps] já está aplicado nela: o resultado dele tem esse CRC32\n",
                   clean_crc, edited_crc)},
        {"damaged", {"limpa.sfc", "danificado.bps"},
         "O patch [danificado.bps] está danificado: o CRC32 do próprio patch não confere (o arquivo foi cortado ou "
         "alterado). Baixe-o de novo.\n"},
        {"output is an input", {"limpa.sfc", "a.bps"}, ""},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"combine"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        bool output_is_input = c.message.empty();
        // In the marked row a.bps is both a patch to read and the file to write. The other rows
        // name saida.sfc, which must not exist after any of them, so the loop needs no clean-up
        // between rows.
        args.push_back(output_is_input ? "a.bps" : "saida.sfc");
        // Read again before each run, so the last check shows that a.bps keeps its bytes even when
        // it was named as the output.
        bytes patch_before = read_file("a.bps");
        process_result refused = gmtool(args);
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.err, output_is_input ? "Nada foi gravado: a saída [a.bps] é um dos arquivos de entrada.\n"
                                               : c.message);
        EXPECT_FALSE(file_exists("saida.sfc"));
        EXPECT_EQ(read_file("a.bps"), patch_before);
    }
}

}  // namespace
