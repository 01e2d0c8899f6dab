// A release built on buffers and written into its folder: the names, the
// remembered name, version and authors, the files and what they say, and a
// folder that holds other files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "base/messages.h"
#include "patch/checksums.h"
#include "patch/patch.h"
#include "patch/patch_description.h"
#include "support/extraction.h"
#include "support/game_rom.h"
#include "support/test_files.h"
#include "workflows/releases/release.h"

namespace fs = std::filesystem;

namespace {

// Fills a buffer from a linear congruential generator whose 32-bit state wraps modulo 2^32. The
// same size and seed give the same bytes on every run, so the test images need no ROM on disk.
bytes noise(size_t size, uint32_t seed)
{
    bytes out(size);
    for (uint8_t& b : out) {
        seed = seed * 1103515245u + 12345u;
        // Bits 16 to 23 are taken because the low bits of such a generator repeat after a short
        // period.
        b = static_cast<uint8_t>(seed >> 16);
    }
    return out;
}

// Copies byte for byte, a byte order mark and zero bytes included, so positions found in the text
// are byte offsets in the file.
std::string text_of(const bytes& b) { return std::string(b.begin(), b.end()); }

// Returns a pointer into the caller's vector, valid only while that vector is left unchanged, or
// nullptr when no file has the name.
const release_file* file_named(const std::vector<release_file>& files, const std::string& name)
{
    for (const release_file& f : files)
        if (f.name == name)
            return &f;
    return nullptr;
}

}  // namespace

TEST(Release, FileNamesAreSafeEverywhere)
{
    // Each case gives name, version and authors, then the expected stem. A null stem means that
    // only the general rules in the loop are checked. The version "v2" gets no second "v", and a
    // "(pt-br)" already in the name is kept rather than doubled.
    struct name_case {
        release_info info;
        const char* stem;
    } cases[] = {
        {{"Grendix & Molta", "1.0", ""}, "Grendix & Molta (PT-BR) v1.0"},
        {{"Grendix & Molta (pt-br)", "v2", ""}, "Grendix & Molta (pt-br) v2"},
        {{"  Tradução: \"A/B\" <C>|D?*  ", "1.0\\beta", ""}, "Tradução_ _A_B_ _C__D__ (PT-BR) v1.0_beta"},
        {{"CON", "1", ""}, "CON (PT-BR) v1"},
        {{"con.", "", ""}, "_con. (PT-BR)"},
        {{"Jogo", "1.0.", ""}, "Jogo (PT-BR) v1.0"},
        {{"Fim\t", "1", ""}, "Fim (PT-BR) v1"},
        {{std::string(198, 'a') + "ção", "1", ""}, nullptr},
    };
    for (const name_case& c : cases) {
        SCOPED_TRACE(c.info.name);
        std::string stem = release_file_stem(c.info);
        if (c.stem) {
            EXPECT_EQ(stem, c.stem);
        }
        // The limit counts bytes, not letters, so "ç" takes two of the 200.
        EXPECT_LE(stem.size(), 200u);
        EXPECT_EQ(stem.find_first_of("<>:\"/\\|?*"), std::string::npos);
        // Windows drops dots and spaces at the end of a name, so a stem ending in one would not
        // match the file on disk. This is why version "1.0." becomes "v1.0".
        EXPECT_NE(stem.back(), '.');
        EXPECT_NE(stem.back(), ' ');
    }
    // Cut at 200 bytes between letters, never inside "ç".
    std::string cut = release_file_stem({std::string(199, 'a') + "ção", "1", ""});
    // The two bytes of "ç" would be the 200th and 201st, so the stem stops at 199 and the language
    // mark and version are lost too.
    EXPECT_EQ(cut, std::string(199, 'a'));
    // Windows takes a device's name before the first dot, whatever follows.
    EXPECT_EQ(release_file_stem({"nul.x (PT-BR)", "", ""}), "_nul.x (PT-BR)");
    EXPECT_EQ(release_file_stem({"COM1.(PT-BR)", "", ""}), "_COM1.(PT-BR)");
    // The reserved port names have a single digit, so COM10 is an ordinary name and gets no
    // underscore.
    EXPECT_EQ(release_file_stem({"COM10.(PT-BR)", "", ""}), "COM10.(PT-BR)");
}

TEST(Release, RememberedInTheProject)
{
    scratch_folder folder;
    const release_info info{"Grendix & Molta", "1.0", "Ana, João"};
    write_text(release_file_name, release_file_text(info));
    EXPECT_EQ(read_text(release_file_name),
              "# gmtool release: o nome, a versão e os autores do lançamento\r\n"
              "nome=Grendix & Molta\r\nversao=1.0\r\nautores=Ana, João\r\n");
    release_info read;
    // Both read and found are reused by the later calls, so those checks also cover what a call
    // does with values left from the one before.
    bool found = false;
    ASSERT_EQ(read_release_file(release_file_name, read, found), 0) << error_text;
    EXPECT_TRUE(found);
    EXPECT_EQ(read.name, info.name);
    EXPECT_EQ(read.version, info.version);
    EXPECT_EQ(read.authors, info.authors);

    // Edited by hand: LF, a BOM, blanks, comments.
    write_text(release_file_name, "\xEF\xBB\xBF# meu\nnome = Outro \n\nversao=2\n");
    ASSERT_EQ(read_release_file(release_file_name, read, found), 0) << error_text;
    // Blanks around the equals sign and at the end of the line are dropped, so "nome = Outro "
    // gives "Outro".
    EXPECT_EQ(read.name, "Outro");
    EXPECT_EQ(read.version, "2");
    // The second file has no autores line, so the authors left from the first read must be
    // cleared, not kept.
    EXPECT_EQ(read.authors, "");

    // Lines are counted from 1 and keys must match exactly: "versão" with its accent is refused.
    // In the second text, E9 opens a three-byte UTF-8 sequence that the line feed breaks off.
    struct bad_case {
        const char* text;
        const char* message;
    } bad[] = {
        {"nome=a\nversão=1\n", "lancamento.txt, linha 2: esperado nome=, versao= ou autores= (ou # para um comentário)."},
        {"nome=\xE9\n", "lancamento.txt não é UTF-8 válido."},
    };
    for (const bad_case& c : bad) {
        write_text(release_file_name, c.text);
        // Clears what an earlier call left, so the message taken below belongs to this read.
        clear_failure();
        EXPECT_EQ(read_release_file(release_file_name, read, found), 1);
        EXPECT_STREQ(take_pending_message(), c.message);
    }
    fs::remove(release_file_name);
    // A missing file is not an error: the call returns 0 and reports the absence through found.
    ASSERT_EQ(read_release_file(release_file_name, read, found), 0);
    EXPECT_FALSE(found);

    // A version made only of blanks counts as missing, and the name's limit is in bytes: 201 is
    // one too many.
    struct info_case {
        release_info info;
        const char* message;
    } refused[] = {
        {{"", "1", ""}, "Falta o nome do lançamento: informe --name NOME (fica lembrado no projeto, em lancamento.txt)."},
        {{"a", " ", ""},
         "Falta a versão do lançamento: informe --version VERSAO (fica lembrada no projeto, em lancamento.txt)."},
        {{"a\xFF", "1", ""}, "O nome do lançamento não é UTF-8 válido."},
        {{"a", "1", "x\ny"}, "O campo de autores do lançamento não pode ter quebras de linha."},
        {{std::string(201, 'a'), "1", ""}, "O nome do lançamento passa de 200 bytes."},
    };
    for (const info_case& c : refused) {
        clear_failure();
        EXPECT_EQ(check_release_info(c.info), 1);
        EXPECT_STREQ(take_pending_message(), c.message);
    }
}

TEST(Release, FilesSayWhatThePatchNeeds)
{
    const bytes clean = noise(0x40000, 3);
    bytes result = clean;
    // Changes only 0x1000 to 0x13FF and keeps the size, so clean and result differ in one known
    // block.
    for (size_t i = 0x1000; i < 0x1400; ++i)
        result[i] = static_cast<uint8_t>(i * 7);
    const bytes headered = with_copier_header(clean);
    const bytes headered_result = with_copier_header(result);
    const release_info info{"Grendix & Molta", "1.0", "Ana"};

    // The image members are references to the locals above. Inside the loop, c.clean is the image
    // as handed to the build, while plain clean is the one without a copier header; the checks
    // below depend on that difference.
    struct build_case {
        const char* what;
        const bytes& clean;
        const bytes& result;
        bool ips;
        const char* copier_line;
    } cases[] = {
        {"no copier header", clean, result, true,
         "  Cabeçalho de copiadora: não (a mesma ROM com um de 512 bytes, 262656 bytes, também serve)\r\n"},
        {"a copier header", headered, headered_result, false,
         "  Cabeçalho de copiadora: sim (512 bytes; a mesma ROM sem ele, de 262144 bytes, também serve)\r\n"},
    };
    for (const build_case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<release_file> files;
        release_build_report report;
        ASSERT_EQ(build_release(c.clean, c.result, info, c.ips, files, &report), 0) << error_text;
        std::vector<std::string> names;
        for (const release_file& f : files)
            names.push_back(f.name);
        // The order matters: the BPS comes first, the IPS second when requested, and the page
        // last. The code below picks files by these positions.
        std::vector<std::string> expected = {"Grendix & Molta (PT-BR) v1.0.bps"};
        if (c.ips)
            expected.push_back("Grendix & Molta (PT-BR) v1.0.ips");
        expected.push_back("LEIAME.txt");
        expected.push_back("Grendix & Molta (PT-BR) v1.0.html");
        EXPECT_EQ(names, expected);

        // The BPS: its metadata names the release; it turns the image into the result's.
        const bytes& bps = files[0].bytes;
        patch_description d;
        ASSERT_EQ(describe_patch(bps.data(), bps.size(), d), patch_described);
        EXPECT_EQ(d.metadata, "Nome: Grendix & Molta\nVersão: 1.0\nAutores: Ana\n");
        // The source size is 0x40000 in both cases, so the BPS is made against the image without
        // its 512-byte header.
        EXPECT_EQ(d.source_size, 0x40000u);
        bytes applied;
        patch_apply_details details;
        // Applied to the headerless image even when the build was given headered ones.
        ASSERT_EQ(apply_patch(bps.data(), bps.size(), clean.data(), clean.size(), applied, details), patch_applied);
        EXPECT_EQ(applied, result);
        if (c.ips) {
            const bytes& ips = files[1].bytes;
            // IPS stores plain offsets and no source checksum, so it is applied to the same image
            // the build received.
            ASSERT_EQ(apply_patch(ips.data(), ips.size(), c.clean.data(), c.clean.size(), applied, details),
                      patch_applied);
            EXPECT_EQ(applied, c.result);
        }

        const std::string readme = text_of(file_named(files, "LEIAME.txt")->bytes);
        // Searching backwards from position 0 can match only at the start, so this tests a prefix:
        // byte order mark, title, then authors.
        EXPECT_EQ(readme.rfind("\xEF\xBB\xBFGrendix & Molta v1.0\r\nAutores: Ana\r\n", 0), 0u);
        EXPECT_EQ(readme.find('\n'), readme.find("\r\n") + 1);  // every line ends in CR LF
        for (size_t at = readme.find('\n'); at != std::string::npos; at = readme.find('\n', at + 1))
            ASSERT_EQ(readme[at - 1], '\r');
        EXPECT_NE(readme.find(c.copier_line), std::string::npos);
        // The size shown is that of the file as given, header included: 262656 bytes in the second
        // case.
        EXPECT_NE(readme.find(formatted("  Tamanho do arquivo: %llu bytes\r\n", static_cast<unsigned long long>(c.clean.size()))), std::string::npos);
        digest_set digests;
        // The digests, unlike the size, describe the headerless image in both cases.
        ASSERT_EQ(compute_digests(clean.data(), clean.size(), digests), digest_done);
        EXPECT_NE(readme.find(formatted("    CRC32   %08X\r\n    MD5     %s\r\n    SHA-1   %s\r\n    SHA-256 %s\r\n",
                                        digests.crc32, hex_text(digests.md5).c_str(), hex_text(digests.sha1).c_str(),
                                        hex_text(digests.sha256).c_str())),
                  std::string::npos);
        // The names contain spaces and "&", so the command shown must quote them to work in a
        // shell.
        EXPECT_NE(readme.find("gmtool apply \"Grendix & Molta (PT-BR) v1.0.bps\" ROM_ORIGINAL.sfc "
                              "\"Grendix & Molta (PT-BR) v1.0.sfc\""),
                  std::string::npos);

        // The page embeds the very patch and nothing from the network.
        const std::string page = text_of(files.back().bytes);
        EXPECT_EQ(page.find("http://"), std::string::npos);
        EXPECT_EQ(page.find("https://"), std::string::npos);
        EXPECT_EQ(page.find("src="), std::string::npos);
        EXPECT_NE(page.find("<title>Grendix &amp; Molta v1.0 — aplicar o patch</title>"), std::string::npos);
        EXPECT_NE(page.find("\"tamanhoArquivo\": " + std::to_string(c.clean.size())), std::string::npos);
    }

    // A release that changes nothing is refused; a header alone is no change.
    std::vector<release_file> files;
    clear_failure();
    // The two images differ by 512 bytes in length but match once the header is set aside. The
    // null report shows that the argument is optional.
    EXPECT_EQ(build_release(headered, clean, info, false, files, nullptr), 1);
    EXPECT_STREQ(take_pending_message(),
                 "O resultado da inserção é igual à ROM limpa: o patch não mudaria nada. Nada foi gravado.");
    EXPECT_TRUE(files.empty());
}

// Names the user types reach the page as text, never as markup or script.
TEST(Release, PageKeepsNamesAsText)
{
    const bytes clean = noise(0x8000, 1);
    bytes result = clean;
    // Flipping one bit always changes the byte, so the build is not refused as a release without
    // changes.
    result[5] ^= 1;
    std::vector<release_file> files;
    // Each field attacks a different context: a closing script tag, a U+2028 line separator with
    // quotes, and markup holding an entity that is already escaped.
    const release_info info{"</script><script>alert(1)</script>", "1\u2028\"x\"", "<b>&amp;</b>"};
    ASSERT_EQ(build_release(clean, result, info, false, files, nullptr), 0) << error_text;
    const std::string page = text_of(files.back().bytes);
    EXPECT_EQ(page.find("<script>alert"), std::string::npos);
    EXPECT_EQ(page.find("</script><"), std::string::npos);
    EXPECT_EQ(page.find("<b>"), std::string::npos);
    // Only the part from the first script tag on is searched, because older JavaScript treats a
    // raw U+2028 as a line end, which breaks a string literal.
    const std::string script = page.substr(page.find("<script>"));
    EXPECT_EQ(script.find("\xE2\x80\xA8"), std::string::npos);
    EXPECT_NE(page.find("\"nome\": \"\\u003c/script\\u003e\\u003cscript\\u003ealert(1)\\u003c/script\\u003e\""),
              std::string::npos);
    EXPECT_NE(page.find("\"versao\": \"1\\u2028\\\"x\\\"\""), std::string::npos);
    EXPECT_EQ(std::count(page.begin(), page.end(), '\0'), 0);
}
