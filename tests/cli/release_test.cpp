// gmtool release as a user runs it: the folder it writes, what its LEIAME
// says checked against gmtool info of the same files, the name, version and
// authors remembered, and a folder that holds other files.
#include <gtest/gtest.h>

#include <filesystem>

#include "patch/checksums.h"
#include "support/child_process.h"
#include "support/extraction.h"
#include "support/game_rom.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

process_result gmtool(const std::vector<std::string>& args) { return run_process(GMTOOL_PATH, args); }

// The lines after the line that starts with heading, up to the next line
// that does not start with a blank, each with its leading blanks removed.
std::vector<std::string> block_after(const std::string& text, const std::string& heading)
{
    std::vector<std::string> lines;
    size_t at = text.find(heading);
    if (at == std::string::npos)
        return lines;
    at = text.find('\n', at);
    while (at != std::string::npos && at + 1 < text.size() && text[at + 1] == ' ') {
        size_t end = text.find('\n', at + 1);
        std::string line = text.substr(at + 1, end - at - 1);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line.substr(line.find_first_not_of(' ')));
        at = end;
    }
    return lines;
}

std::vector<std::string> first(std::vector<std::string> lines, size_t count)
{
    lines.resize(std::min(count, lines.size()));
    return lines;
}

const std::string stem = "Grendix & Molta (PT-BR) v1.0";
const std::string folder_name = stem;

// Changes one byte the game reads (inside the declared size) of the first
// graphic large enough; the same mask twice gives the file back.
void edit_a_graphic(const game_rom& game, uint8_t mask = 0x3C)
{
    for (const game_graphic& g : game.graphics) {
        if (g.declared < 64)
            continue;
        const std::string path = formatted("arquivos/grafico_%06x.bin", g.record);
        bytes edited = read_file(path);
        edited[g.declared / 2] ^= mask;
        write_file(path, edited);
        return;
    }
}

}  // namespace

TEST(CliRelease, LeiameAgreesWithInfo)
{
    scratch_folder folder;
    game_rom game = build_game_rom();
    write_file("rom.sfc", game.image);
    ASSERT_EQ(extract_rom_file(fs::absolute("rom.sfc").string()), 0);
    edit_a_graphic(game);
    const bytes rom_before = read_file("rom.sfc");

    process_result missing = gmtool({"release"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err,
              "Falta o nome do lançamento: informe --name NOME (fica lembrado no projeto, em lancamento.txt).\n");
    const std::string copy = formatted("rom_original_%08x.sfc", crc32_of(game.image.data(), game.image.size()));
    EXPECT_EQ(names_in_folder(),
              (std::vector<std::string>{".gmtools-gravados", "arquivos", "data.xml", "rom.sfc", copy}));

    process_result made = gmtool({"release", "--name", "Grendix & Molta", "--version", "1.0", "--authors", "Ana, João",
                                  "--ips"});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.err, "");
    EXPECT_EQ(made.out.substr(0, made.out.find('\n') + 1),
              "Lançamento gravado na pasta [" + folder_name + "]: " + stem + ".bps, " + stem + ".ips, LEIAME.txt, " +
                  stem + ".html.\n");
    EXPECT_EQ(names_in_folder(folder_name),
              (std::vector<std::string>{stem + ".bps", stem + ".html", stem + ".ips", "LEIAME.txt"}));
    EXPECT_EQ(read_file("rom.sfc"), rom_before);
    EXPECT_EQ(read_text("lancamento.txt"), "# gmtool release: o nome, a versão e os autores do lançamento\r\n"
                                           "nome=Grendix & Molta\r\nversao=1.0\r\nautores=Ana, João\r\n");

    const std::string bps = folder_name + "/" + stem + ".bps";
    ASSERT_EQ(gmtool({"apply", bps, "rom.sfc", "traduzida.sfc"}).status, 0);
    const std::string readme = read_text(folder_name + "/LEIAME.txt");
    process_result clean_info = gmtool({"info", "rom.sfc"});
    process_result result_info = gmtool({"info", "traduzida.sfc"});
    process_result patch_info = gmtool({"info", bps});
    ASSERT_EQ(clean_info.status, 0);
    ASSERT_EQ(result_info.status, 0);
    ASSERT_EQ(patch_info.status, 0);

    // The clean ROM's size, header and the four hashes of its image, as info gives them.
    const std::vector<std::string> clean_hashes = block_after(clean_info.out, "Imagem (sem cabeçalho de copiadora):");
    ASSERT_EQ(clean_hashes.size(), 4u) << clean_info.out;
    EXPECT_EQ(first(block_after(readme, "  Imagem sem o cabeçalho de copiadora (como as listas de ROMs dão):"), 4),
              clean_hashes);
    EXPECT_NE(clean_info.out.find("Tamanho: arquivo 3145728 bytes"), std::string::npos);
    EXPECT_NE(readme.find("  Tamanho do arquivo: 3145728 bytes\r\n"), std::string::npos);
    EXPECT_NE(clean_info.out.find("Cabeçalho de copiadora: não\n"), std::string::npos);
    EXPECT_NE(readme.find("  Cabeçalho de copiadora: não "), std::string::npos);
    // The result's, as info gives them of the ROM that the patch makes.
    EXPECT_EQ(block_after(readme, "Resultado (a ROM traduzida, imagem sem cabeçalho de copiadora, 3145728 bytes):"),
              first(block_after(result_info.out, "Imagem (sem cabeçalho de copiadora):"), 4));
    // The patch: the same CRC32s, and the release named in its metadata.
    EXPECT_NE(patch_info.out.find("ROM de origem: 3145728 bytes, CRC32 " + clean_hashes[0].substr(8) +
                                  " (imagem sem cabeçalho de copiadora)\n"),
              std::string::npos)
        << patch_info.out;
    EXPECT_NE(patch_info.out.find("Metadados:\n  Nome: Grendix & Molta\n  Versão: 1.0\n  Autores: Ana, João\n"),
              std::string::npos)
        << patch_info.out;
    EXPECT_NE(readme.find("  " + stem + ".bps  patch BPS (" + std::to_string(fs::file_size(bps)) + " bytes)\r\n"),
              std::string::npos);
    // The second and third lines of the report are the hashes the LEIAME has.
    EXPECT_NE(made.out.find("ROM limpa: CRC32 " + clean_hashes[0].substr(8) + "  SHA-1 " + clean_hashes[2].substr(8) +
                            "  (3145728 bytes)\n"),
              std::string::npos)
        << made.out;
}

TEST(CliRelease, RemembersAndKeepsOtherFiles)
{
    scratch_folder folder;
    game_rom game = build_game_rom();
    write_file("rom.sfc", game.image);
    ASSERT_EQ(extract_rom_file(fs::absolute("rom.sfc").string()), 0);
    edit_a_graphic(game);
    ASSERT_EQ(gmtool({"release", "--name", "Grendix & Molta", "--version", "1.0"}).status, 0);
    const std::string bps = folder_name + "/" + stem + ".bps";
    const bytes first_patch = read_file(bps);

    // Again with nothing given: the remembered name and version, the same bytes.
    process_result again = gmtool({"release"});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(read_file(bps), first_patch);

    // A folder that holds files of someone else's, or a changed LEIAME, is refused...
    write_text(folder_name + "/notas.txt", "minhas notas");
    write_text(folder_name + "/LEIAME.txt", "editado");
    process_result refused = gmtool({"release"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "Nada foi gravado: a pasta [" + folder_name + "] já tem 2 arquivos que não são deste "
                           "lançamento ou que mudaram: LEIAME.txt, notas.txt. Use --force para gravar assim mesmo (os "
                           "outros arquivos ficam como estão) ou outra pasta.\n");
    EXPECT_EQ(read_text(folder_name + "/LEIAME.txt"), "editado");
    // ...unless forced, which keeps the other files as they are.
    process_result forced = gmtool({"release", "--force", "--version", "1.1"});
    ASSERT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(read_text(folder_name + "/notas.txt"), "minhas notas");
    EXPECT_EQ(names_in_folder("Grendix & Molta (PT-BR) v1.1"),
              (std::vector<std::string>{"Grendix & Molta (PT-BR) v1.1.bps", "Grendix & Molta (PT-BR) v1.1.html",
                                        "LEIAME.txt"}));
    EXPECT_NE(read_text("lancamento.txt").find("\r\nversao=1.1\r\n"), std::string::npos);

    // A folder given by name; a file in its place; an output that is the ROM itself.
    write_text("ocupado", "x");
    process_result blocked = gmtool({"release", "ocupado"});
    EXPECT_EQ(blocked.status, 1);
    EXPECT_EQ(blocked.err, "Nada foi gravado: [ocupado] existe e não é uma pasta.\n");
    fs::create_directory("saida");
    fs::create_symlink(fs::absolute("rom.sfc"), "saida/Grendix & Molta (PT-BR) v1.1.bps");
    const bytes rom_before = read_file("rom.sfc");
    process_result onto_rom = gmtool({"release", "--force", "saida"});
    EXPECT_EQ(onto_rom.status, 1);
    EXPECT_EQ(onto_rom.err, "Nada foi gravado: a saída seria o próprio arquivo de entrada: [saida/Grendix & Molta "
                            "(PT-BR) v1.1.bps].\n");
    EXPECT_EQ(read_file("rom.sfc"), rom_before);
    EXPECT_EQ(names_in_folder("saida"), (std::vector<std::string>{"Grendix & Molta (PT-BR) v1.1.bps"}));
    fs::create_directory("saida2");
    fs::create_symlink(fs::absolute("lancamento.txt"), "saida2/LEIAME.txt");
    const std::string remembered = read_text("lancamento.txt");
    process_result onto_remembered = gmtool({"release", "--force", "saida2"});
    EXPECT_EQ(onto_remembered.status, 1);
    EXPECT_EQ(onto_remembered.err, "Nada foi gravado: a saída seria o próprio arquivo de entrada: [saida2/LEIAME.txt].\n");
    EXPECT_EQ(read_text("lancamento.txt"), remembered);

    // Nothing edited, only what changed inserted: a patch that would change nothing is refused.
    edit_a_graphic(game);  // the byte back as it was
    process_result unchanged = gmtool({"release", "--only-changed", "outra"});
    EXPECT_EQ(unchanged.status, 1);
    EXPECT_EQ(unchanged.err,
              "O resultado da inserção é igual à ROM limpa: o patch não mudaria nada. Nada foi gravado.\n");
    EXPECT_FALSE(fs::exists("outra"));
}

// After insertions in place the project's ROM is no longer the clean one: the
// release still starts from the clean ROM, and without it refuses, naming it.
TEST(CliRelease, StartsFromTheCleanRomAfterInsertionsInPlace)
{
    scratch_folder folder;
    game_rom game = build_game_rom();
    write_file("rom.sfc", game.image);
    ASSERT_EQ(extract_rom_file(fs::absolute("rom.sfc").string()), 0);
    edit_a_graphic(game);
    ASSERT_EQ(gmtool({"insert"}).status, 0);
    edit_a_graphic(game, 0x5A);  // a second round that changes it again
    ASSERT_EQ(gmtool({"insert"}).status, 0);
    ASSERT_NE(read_file("rom.sfc"), game.image);
    write_file("limpa.sfc", game.image);

    process_result made = gmtool({"release", "--name", "Grendix & Molta", "--version", "1.0"});
    ASSERT_EQ(made.status, 0) << made.err;
    const std::string bps = folder_name + "/" + stem + ".bps";
    // The patch takes the clean ROM to what insert --output writes now.
    ASSERT_EQ(gmtool({"insert", "--output", "agora.sfc"}).status, 0);
    process_result applied = gmtool({"apply", bps, "limpa.sfc", "traduzida.sfc"});
    ASSERT_EQ(applied.status, 0) << applied.err;
    EXPECT_EQ(read_file("traduzida.sfc"), read_file("agora.sfc"));
    EXPECT_NE(gmtool({"apply", bps, "rom.sfc", "nao.sfc"}).status, 0);

    // The clean ROM lost (its copy and the ROM.bak of the last insertion are edited ones too).
    const std::string copy = formatted("rom_original_%08x.sfc", crc32_of(game.image.data(), game.image.size()));
    fs::remove(copy);
    process_result lost = gmtool({"release", "--version", "1.1"});
    EXPECT_EQ(lost.status, 1) << lost.out;
    EXPECT_EQ(lost.err.rfind(formatted("A ROM original do projeto não foi encontrada: a imagem dela tem 3145728 bytes e "
                                       "CRC32 %08X (sem cabeçalho de copiadora), e não está em ",
                                       crc32_of(game.image.data(), game.image.size())),
                             0),
              0u)
        << lost.err;
    EXPECT_FALSE(fs::exists("Grendix & Molta (PT-BR) v1.1"));
    // Named with --from, checked by its hashes.
    process_result from = gmtool({"release", "--version", "1.1", "--from", "limpa.sfc"});
    ASSERT_EQ(from.status, 0) << from.err;
    process_result wrong = gmtool({"release", "--version", "1.2", "--from", "rom.sfc"});
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(wrong.err.rfind("A ROM [rom.sfc] não é a original do projeto: ", 0), 0u) << wrong.err;
}
