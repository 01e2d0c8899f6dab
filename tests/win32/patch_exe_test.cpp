// The cross-built gmtool.exe under Windows (Wine): patches made and applied
// in both formats, the copier header put back, and info's digests from the
// system's own hashing against known values.
#include <gtest/gtest.h>

#include <string>

#include "base/windows_text.h"
#include "support/child_process.h"
#include "support/synthetic_rom.h"
#include "support/test_files.h"

namespace {

process_result gmtool(const std::string& args) { return run_process(GMTOOL_EXE, args); }

// What gmtool.exe writes to a redirected stream: the text's Windows-1252 bytes.
std::string redirected(const char* text) { return code_page_from_utf8(text, windows_1252); }

TEST(Win32GmtoolPatch, MakeAndApplyBothFormats)
{
    scratch_folder folder;
    bytes original = make_image(0x20000);
    bytes modified = original;
    for (size_t i = 0x3000; i < 0x3400; ++i)
        modified[i] = static_cast<uint8_t>(i);
    modified.insert(modified.end(), original.begin(), original.begin() + 0x8000);  // grown by a bank
    write_file("a.sfc", original);
    write_file("b.sfc", modified);
    write_file("a.smc", with_copier_header(original));
    for (const char* name : {"p.bps", "p.ips"}) {
        SCOPED_TRACE(name);
        process_result made = gmtool(std::string("patch a.sfc b.sfc ") + name);
        ASSERT_EQ(made.status, 0) << made.err;
        EXPECT_NE(made.out.find("Origem:    CRC32 "), std::string::npos) << made.out;
        process_result applied = gmtool(std::string("apply ") + name + " a.sfc out.sfc");
        ASSERT_EQ(applied.status, 0) << applied.err;
        EXPECT_EQ(read_file("out.sfc"), modified);
    }
    // The BPS patch fits the headered dump too, and the header comes back.
    process_result headered = gmtool("apply p.bps a.smc out.smc");
    ASSERT_EQ(headered.status, 0) << headered.err;
    EXPECT_EQ(read_file("out.smc"), with_copier_header(modified));
    EXPECT_EQ(headered.out.substr(headered.out.find("\r\n") + 2),
              redirected("O cabeçalho de copiadora da ROM foi mantido na saída.\r\n"));

    process_result onto_rom = gmtool("apply p.bps a.sfc a.sfc");
    EXPECT_EQ(onto_rom.status, 1);
    EXPECT_EQ(onto_rom.err, redirected("Nada foi gravado: a saída [a.sfc] é um dos arquivos de entrada.\r\n"));
    EXPECT_EQ(read_file("a.sfc"), original);
}

TEST(Win32GmtoolPatch, InfoDigestsOfKnownBytes)
{
    scratch_folder folder;
    write_text("abc.bin", "abc");
    process_result info = gmtool("info abc.bin");
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find(redirected("Imagem (sem cabeçalho de copiadora):\r\n"
                                       "  CRC32   352441C2\r\n"
                                       "  MD5     900150983cd24fb0d6963f7d28e17f72\r\n"
                                       "  SHA-1   a9993e364706816aba3e25717850c26c9cd0d89d\r\n"
                                       "  SHA-256 ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad\r\n")),
              std::string::npos)
        << info.out;
    EXPECT_NE(info.out.find(redirected("Título interno: nenhum cabeçalho interno encontrado\r\n")), std::string::npos)
        << info.out;
}

}  // namespace
