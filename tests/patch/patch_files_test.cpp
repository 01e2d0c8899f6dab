// Making and applying patches between files, copier headers, refusals that
// leave the output alone, and a ROM's description.
#include <gtest/gtest.h>

#include <string>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "base/messages.h"
#include "patch/checksums.h"
#include "patch/patch.h"
#include "rom/internal_header.h"
#include "support/synthetic_rom.h"
#include "support/test_files.h"
#include "workflows/releases/patch_files.h"

namespace {

// Writes the low byte first, the order in which BPS and UPS footers keep their CRC32s.
void append_le32(bytes& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A BPS patch of the given actions for source, with right CRC32s of its own.
bytes crafted_bps(const bytes& source, uint64_t target_size, const bytes& actions, uint32_t target_crc)
{
    bytes patch = {'B', 'P', 'S', '1'};
    append_bps_number(patch, source.size());
    append_bps_number(patch, target_size);
    // A metadata length of zero, a single byte. With the source's 0x20000 taking three bytes and a
    // target size below 128 taking one, the actions start at byte 4 + 3 + 1 + 1 = 9; a target size
    // near 0x20000 moves them to byte 11. The positions expected in the refusal table rest on
    // this.
    append_bps_number(patch, 0);
    patch.insert(patch.end(), actions.begin(), actions.end());
    append_le32(patch, crc32_of(source.data(), source.size()));
    // Stored as given, not computed from the actions, so a caller can record a CRC32 that the
    // result will not have. Cases that should fail while the actions run pass 0.
    append_le32(patch, target_crc);
    // The CRC32 is computed before the append starts, so it covers the patch up to here and not
    // its own four bytes. It has to come last: without a right value, a crafted patch would be
    // refused for its checksum and its faulty action would go untested.
    append_le32(patch, crc32_of(patch.data(), patch.size()));
    return patch;
}

// A UPS patch of the given hunks for source, with right CRC32s of its own.
bytes crafted_ups(const bytes& source, uint64_t target_size, const bytes& hunks, uint32_t target_crc)
{
    bytes patch = {'U', 'P', 'S', '1'};
    append_bps_number(patch, source.size());
    // UPS has no metadata length after the sizes. For a source and target of 0x20000 bytes the
    // hunks therefore start at 4 + 3 + 3 = 10, one byte earlier than the actions of a BPS with the
    // same sizes.
    append_bps_number(patch, target_size);
    patch.insert(patch.end(), hunks.begin(), hunks.end());
    append_le32(patch, crc32_of(source.data(), source.size()));
    append_le32(patch, target_crc);
    append_le32(patch, crc32_of(patch.data(), patch.size()));
    return patch;
}

// GoogleTest builds a new fixture object for each test, so a test may change its images without
// affecting the next one.
struct PatchFiles : ::testing::Test {
    scratch_folder folder;
    bytes original = make_image(0x20000);
    bytes modified;

    void SetUp() override
    {
        modified = original;
        // Rewrites 0x100 bytes in the middle and keeps the size. As 7 is odd, i * 7 cut to a byte
        // takes each of the 256 values once over this range, so the stretch is no plain run.
        for (size_t i = 0x1000; i < 0x1100; ++i)
            modified[i] = static_cast<uint8_t>(i * 7);
        write_file("original.sfc", original);
        write_file("modified.sfc", modified);
    }
};

TEST_F(PatchFiles, MadeAndAppliedWithTheDigestsOfBothSides)
{
    // Both formats go through the same round trip. The digests in the report are checked against
    // the images in memory, so a report filled from the wrong side would fail.
    for (patch_format format : {patch_bps, patch_ips}) {
        const char* name = format == patch_bps ? "p.bps" : "p.ips";
        make_patch_report made;
        ASSERT_EQ(make_patch_file("original.sfc", "modified.sfc", name, format, &made), 0) << error_text;
        EXPECT_EQ(made.patch_size, read_file(name).size());
        EXPECT_EQ(made.source.crc32, crc32_of(original.data(), original.size()));
        EXPECT_EQ(made.result.crc32, crc32_of(modified.data(), modified.size()));
        apply_patch_report applied;
        ASSERT_EQ(apply_patch_file(name, "original.sfc", "out.sfc", &applied), 0) << error_text;
        EXPECT_EQ(read_file("out.sfc"), modified);
        EXPECT_EQ(applied.format, format);
        // Ties the two reports together: what applying wrote has the CRC32 that making had
        // announced as the result.
        EXPECT_EQ(applied.output_crc32, made.result.crc32);
    }
}

TEST_F(PatchFiles, BpsServesBothKindsOfDumpAndPutsTheHeaderBack)
{
    bytes header(0x200, 0);
    header[0] = 0x40;  // a header of its own, that must come back as it was
    bytes headered_original = header;
    headered_original.insert(headered_original.end(), original.begin(), original.end());
    // Filled with 0x11 so that it differs from the original's header. If either header leaked into
    // the patch or the output, the comparisons below would show which one.
    bytes headered_modified = bytes(0x200, 0x11);
    headered_modified.insert(headered_modified.end(), modified.begin(), modified.end());
    write_file("original.smc", headered_original);
    write_file("modified.smc", headered_modified);

    // Made from a headered pair, a plain pair and a mix: the same patch.
    bytes patch;
    for (auto pair : {std::pair{"original.smc", "modified.smc"}, std::pair{"original.sfc", "modified.smc"},
                      std::pair{"original.smc", "modified.sfc"}}) {
        make_patch_report made;
        ASSERT_EQ(make_patch_file(pair.first, pair.second, "p.bps", patch_bps, &made), 0) << error_text;
        // The first pair supplies the reference and the later ones are compared with it. Equal
        // bytes mean that the sizes and CRC32s inside the patch describe the images without their
        // copier headers.
        if (patch.empty())
            patch = read_file("p.bps");
        EXPECT_EQ(read_file("p.bps"), patch) << pair.first << " " << pair.second;
    }
    ASSERT_EQ(apply_patch_file("p.bps", "original.smc", "out.smc", nullptr), 0) << error_text;
    // The expected file is the input's own header followed by the modified image. The 0x11 header
    // of modified.smc must not appear, since the patch was made without it.
    bytes expected = header;
    expected.insert(expected.end(), modified.begin(), modified.end());
    EXPECT_EQ(read_file("out.smc"), expected);
    ASSERT_EQ(apply_patch_file("p.bps", "original.sfc", "out.sfc", nullptr), 0) << error_text;
    EXPECT_EQ(read_file("out.sfc"), modified);

    // A BPS made on the whole headered files (as a tool that keeps headers
    // makes it) fits the headered dump as it is.
    bytes whole_patch;
    // Calls the in-memory maker directly, because make_patch_file leaves copier headers out of a
    // BPS. The source recorded here is 0x20200 bytes long, header included.
    ASSERT_EQ(make_bps_patch(headered_original.data(), headered_original.size(), headered_modified.data(),
                             headered_modified.size(), whole_patch),
              patch_made);
    write_file("whole.bps", whole_patch);
    apply_patch_report whole;
    ASSERT_EQ(apply_patch_file("whole.bps", "original.smc", "out.smc", &whole), 0) << error_text;
    EXPECT_EQ(read_file("out.smc"), headered_modified);
    // Here the header was ordinary patch data and came out as 0x11 bytes, so nothing was set aside
    // and put back.
    EXPECT_FALSE(whole.header_kept);

    // IPS takes the files as they are: made for a headered dump, its offsets
    // are 0x200 further on, and it fits only such a dump.
    make_patch_report made;
    ASSERT_EQ(make_patch_file("original.smc", "modified.smc", "p.ips", patch_ips, &made), 0);
    EXPECT_TRUE(made.original_headered);
    apply_patch_report applied;
    ASSERT_EQ(apply_patch_file("p.ips", "original.smc", "out.smc", &applied), 0);
    EXPECT_TRUE(applied.rom_headered);
    // The header changes as well: its bytes differ between the two files, so the IPS carries
    // records for them. The change at 0x1000 of the image is at 0x1200 in these files.
    EXPECT_EQ(read_file("out.smc"), headered_modified);
}

TEST_F(PatchFiles, DamagedAndMismatchedPatchesAreRefusedWithNothingWritten)
{
    bytes good;
    {
        make_patch_report made;
        ASSERT_EQ(make_patch_file("original.sfc", "modified.sfc", "good.bps", patch_bps, &made), 0);
        good = read_file("good.bps");
        ASSERT_EQ(make_patch_file("original.sfc", "modified.sfc", "good.ips", patch_ips, &made), 0);
    }
    bytes good_ips = read_file("good.ips");
    ASSERT_EQ(make_patch_file("original.sfc", "modified.sfc", "good.ups", patch_ups, nullptr), 0);
    bytes good_ups = read_file("good.ups");
    bytes flipped_ups = good_ups;
    // Each size of 0x20000 takes three bytes after the magic, so byte 8 falls inside the target
    // size. The expected message is still the checksum one, not a complaint about sizes.
    flipped_ups[8] ^= 1;
    // The modified image behind a copier header: the already-applied check has to recognise it in
    // this form too.
    write_file("modified.smc", with_copier_header(modified));
    bytes flipped = good;
    // The header and the empty metadata end at byte 11, so this flips a bit beyond them.
    flipped[20] ^= 1;
    bytes other = original;
    // One changed bit and the same size, which calls for the message without sizes. The shortened
    // ROM below, 0x18000 or 98304 bytes, calls for the longer one.
    other[5] ^= 1;
    write_file("other.sfc", other);
    write_file("short.sfc", bytes(original.begin(), original.begin() + 0x18000));
    uint32_t source_crc = crc32_of(original.data(), original.size());
    uint32_t other_crc = crc32_of(other.data(), other.size());
    uint32_t modified_crc = crc32_of(modified.data(), modified.size());
    size_t n = original.size();
    // What the crafted UPS hunk 0x80 0x01 0x00 produces: skip nothing, XOR the first byte with 1,
    // then end at the zero. Its CRC32 is the one reported as obtained.
    bytes with_first_flipped = original;
    with_first_flipped[0] ^= 1;
    bytes whole_read;  // one source read of the whole image
    // A BPS action is one number: the length less one, shifted left by two, with the kind in the
    // low two bits. Kind 0 reads the source at the current output position.
    append_bps_number(whole_read, (static_cast<uint64_t>(n - 1) << 2) | 0);
    bytes read_past;   // a source read past the source's end
    // Using n where n - 1 belongs makes the length n + 1. The case also declares a target of n + 1
    // bytes, so the source's end is the bound that is crossed.
    append_bps_number(read_past, (static_cast<uint64_t>(n) << 2) | 0);
    // 0x82 holds 2, a source copy of length 1. 0x83 holds 3, a relative offset whose low bit is
    // the sign and whose remaining bits are the distance, hence -1 from a cursor at 0.
    bytes copy_before_start = {0x82, 0x83};  // source copy of 1 from cursor -1
    // The literal fills output byte 0 and takes patch bytes 9 and 10. The copy at byte 11 moves
    // its cursor by +1 (0x82) to output byte 1, the very byte it is about to write.
    bytes copy_not_written = {0x81, 0x00, 0x83, 0x82};  // one literal, then a target copy from 1 (not yet written)
    // The offset 0x80 is zero, so the copy points at output byte 0 while the output is still
    // empty.
    bytes copy_first = {0x83, 0x80};  // a target copy before anything is written
    // 0x85 holds 5: kind 1, a literal, with length 5 / 4 + 1 = 2.
    bytes past_target = {0x85, 1, 2};  // a literal of 2 for a target of 1
    // The same action for a target of 2, so the output has room, but one literal byte is left
    // before the footer.
    bytes literal_past_end = {0x85, 1};  // a literal running into the footer
    // The read yields n bytes for a target of n + 5. No action remains to blame, so the expected
    // position is where the footer begins, 12 bytes before the end.
    bytes ends_early = crafted_bps(original, n + 5, whole_read, modified_crc);
    // The byte of the patch where the faulty action starts.
    auto bad_action = [](size_t at) {
        return formatted("O patch [bad] está danificado: a ação no byte %llu do patch sai da ROM, do patch ou do "
                         "resultado. Baixe-o de novo; se o erro continuar, peça ao autor que refaça o patch.",
                         static_cast<unsigned long long>(at));
    };
    // Shared by the cut and the altered patches. It holds even for a BPS cut to 18 bytes, fewer
    // than the 11 of header and 12 of footer it should have, so a cut is reported as damage rather
    // than as a bad action.
    const std::string checksum_wrong =
        "O patch [bad] está danificado: o CRC32 do próprio patch não confere (o arquivo foi cortado ou alterado). "
        "Baixe-o de novo.";

    // In the UPS hunk past both sizes, 0x00 0x7F 0x86 decodes to 128 + 127 * 128 + 16384 + 6 *
    // 16384 = 131072, which is n, so the first XOR byte falls just past the end. For IPS, the
    // position is where the faulty record starts, at byte 5 after the magic. An IPS without its
    // EOF fails at byte 11, after one complete record of six bytes.
    struct refusal {
        const char* name;
        bytes patch;
        const char* rom;
        std::string message;
    } cases[] = {
        {"no format", {'B', 'P', 'S', '2', 0, 0, 0}, "original.sfc", "O arquivo [bad] não é um patch BPS, UPS, IPS nem xdelta (VCDIFF)."},
        {"empty file", {}, "original.sfc", "O arquivo [bad] não é um patch BPS, UPS, IPS nem xdelta (VCDIFF)."},
        {"cut short", bytes(good.begin(), good.begin() + 18), "original.sfc", checksum_wrong},
        {"footer cut", bytes(good.begin(), good.end() - 1), "original.sfc", checksum_wrong},
        {"a byte changed", flipped, "original.sfc", checksum_wrong},
        {"applied to its own result", good, "modified.sfc",
         "A ROM [modified.sfc] já é o resultado do patch [bad]: ele já foi aplicado. Aplique-o à ROM original."},
        {"applied to its own result with a copier header", good, "modified.smc",
         "A ROM [modified.smc] já é o resultado do patch [bad]: ele já foi aplicado. Aplique-o à ROM original."},
        {"IPS applied to its own result", good_ips, "modified.sfc",
         "A ROM [modified.sfc] já é o resultado do patch [bad]: ele já foi aplicado. Aplique-o à ROM original."},
        {"another ROM", good, "other.sfc",
         formatted("Este patch é para outra ROM: CRC32 esperado %08X, encontrado %08X.", source_crc, other_crc)},
        {"a ROM of another size", good, "short.sfc",
         formatted("Este patch é para outra ROM: CRC32 esperado %08X, encontrado %08X (tamanho esperado %llu bytes, "
                   "encontrado 98304).",
                   source_crc, crc32_of(original.data(), 0x18000), static_cast<unsigned long long>(n))},
        {"reads past the source", crafted_bps(original, n + 1, read_past, 0), "original.sfc", bad_action(11)},
        {"copies from before the start", crafted_bps(original, 1, copy_before_start, 0), "original.sfc",
         bad_action(9)},
        {"copies what is not written yet", crafted_bps(original, 2, copy_not_written, 0), "original.sfc",
         bad_action(11)},
        {"copies from an empty target", crafted_bps(original, 1, copy_first, 0), "original.sfc", bad_action(9)},
        {"writes past the target's size", crafted_bps(original, 1, past_target, 0), "original.sfc",
         bad_action(9)},
        {"a literal into the footer", crafted_bps(original, 2, literal_past_end, 0), "original.sfc",
         bad_action(9)},
        {"ends early", ends_early, "original.sfc", bad_action(ends_early.size() - 12)},
        {"result not the recorded one", crafted_bps(original, n, whole_read, modified_crc), "original.sfc",
         formatted("O resultado do patch [bad] não confere: CRC32 esperado %08X, obtido %08X.", modified_crc,
                   source_crc)},
        {"result too large", crafted_bps(original, largest_patch_result + 1, whole_read, 0), "original.sfc",
         "O patch [bad] gera um arquivo grande demais."},
        {"UPS cut short", bytes(good_ups.begin(), good_ups.begin() + 17), "original.sfc", checksum_wrong},
        {"UPS a byte changed", flipped_ups, "original.sfc", checksum_wrong},
        {"UPS applied to its own result", good_ups, "modified.sfc",
         "A ROM [modified.sfc] já é o resultado do patch [bad]: ele já foi aplicado. Aplique-o à ROM original."},
        {"UPS applied to its own result with a copier header", good_ups, "modified.smc",
         "A ROM [modified.smc] já é o resultado do patch [bad]: ele já foi aplicado. Aplique-o à ROM original."},
        {"UPS for another ROM", good_ups, "other.sfc",
         formatted("Este patch é para outra ROM: CRC32 esperado %08X, encontrado %08X.", source_crc, other_crc)},
        // A hunk that starts at the end of both sizes (a skip of n), and one whose zero never comes.
        {"UPS hunk past both sizes", crafted_ups(original, n, {0x00, 0x7F, 0x86, 0x01, 0x00}, 0), "original.sfc",
         bad_action(10)},
        {"UPS hunk without its end", crafted_ups(original, n, {0x80, 0x01}, 0), "original.sfc", bad_action(10)},
        {"UPS result not the recorded one", crafted_ups(original, n, {0x80, 0x01, 0x00}, modified_crc),
         "original.sfc", formatted("O resultado do patch [bad] não confere: CRC32 esperado %08X, obtido %08X.",
                                   modified_crc, crc32_of(with_first_flipped.data(), with_first_flipped.size()))},
        {"IPS without EOF", {'P', 'A', 'T', 'C', 'H', 0, 0, 1, 0, 1, 7}, "original.sfc", bad_action(11)},
        {"IPS record past its end", {'P', 'A', 'T', 'C', 'H', 0, 0, 1, 0, 9, 7, 'E', 'O', 'F'}, "original.sfc",
         bad_action(5)},
        {"IPS run of none", {'P', 'A', 'T', 'C', 'H', 0, 0, 1, 0, 0, 0, 0, 7, 'E', 'O', 'F'}, "original.sfc",
         bad_action(5)},
        {"IPS cut inside a header", {'P', 'A', 'T', 'C', 'H', 0, 0, 1, 0}, "original.sfc", bad_action(5)},
        {"IPS bytes after EOF", {'P', 'A', 'T', 'C', 'H', 'E', 'O', 'F', 0, 1}, "original.sfc", bad_action(5)},
    };
    // Stands for an output file that already exists. Each refusal is tried against it and against
    // a name that does not exist, to catch both an overwrite and a leftover new file.
    write_file("kept.sfc", {1, 2, 3});
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.name);
        write_file("bad", c.patch);
        // The message is kept in a global, so without this a case that set none could pass on the
        // text of the one before.
        clear_failure();
        EXPECT_EQ(apply_patch_file("bad", c.rom, "kept.sfc", nullptr), 1);
        EXPECT_EQ(std::string(error_text), c.message);
        EXPECT_EQ(read_file("kept.sfc"), (bytes{1, 2, 3}));
        EXPECT_EQ(apply_patch_file("bad", c.rom, "new.sfc", nullptr), 1);
        EXPECT_FALSE(file_exists("new.sfc"));
    }
}

TEST_F(PatchFiles, OutputThatIsAnInputIsRefused)
{
    ASSERT_EQ(make_patch_file("original.sfc", "modified.sfc", "p.bps", patch_bps, nullptr), 0);
    struct refusal {
        // A plain function pointer, which a lambda without captures converts to. The calls run in
        // the loop below, after the error text has been cleared, and not while the table is built.
        int (*job)();
        const char* message;
    } cases[] = {
        {[] { return apply_patch_file("p.bps", "original.sfc", "original.sfc", nullptr); },
         "Nada foi gravado: a saída [original.sfc] é um dos arquivos de entrada."},
        {[] { return apply_patch_file("p.bps", "original.sfc", "p.bps", nullptr); },
         "Nada foi gravado: a saída [p.bps] é um dos arquivos de entrada."},
        {[] { return make_patch_file("original.sfc", "modified.sfc", "modified.sfc", patch_bps, nullptr); },
         "Nada foi gravado: a saída [modified.sfc] é um dos arquivos de entrada."},
        {[] { return make_patch_file("original.sfc", "modified.sfc", "./original.sfc", patch_ips, nullptr); },
         "Nada foi gravado: a saída [./original.sfc] é um dos arquivos de entrada."},
        {[] { return apply_patch_file("p.bps", "missing.sfc", "out.sfc", nullptr); },
         "Erro de leitura de [missing.sfc]."},
    };
#if !defined(_WIN32)
    // Inputs that are no regular file are refused at once, never waited on.
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    // Opening a FIFO for reading normally blocks until something opens it for writing. Nothing
    // here does, so a missing check would hang the test instead of failing it.
    EXPECT_EQ(apply_patch_file("fifo", "original.sfc", "out.sfc", nullptr), 1);
    EXPECT_EQ(std::string(error_text), "Não é um arquivo comum (pasta, FIFO, dispositivo ou socket): [fifo].");
    EXPECT_EQ(make_patch_file("original.sfc", "fifo", "out.bps", patch_bps, nullptr), 1);
    // A FIFO as the output is refused too, with a message of its own that says nothing was
    // written.
    EXPECT_EQ(apply_patch_file("p.bps", "original.sfc", "fifo", nullptr), 1);
    EXPECT_EQ(std::string(error_text), "Nada foi gravado: a saída não é um arquivo comum: [fifo].");
#endif
    bytes patch = read_file("p.bps");
    for (const refusal& c : cases) {
        clear_failure();
        EXPECT_EQ(c.job(), 1);
        EXPECT_EQ(std::string(error_text), c.message);
    }
    // The refused outputs were the inputs themselves, one of them spelled ./original.sfc, so the
    // inputs must still hold their bytes. The missing ROM must not leave an out.sfc behind either.
    EXPECT_EQ(read_file("original.sfc"), original);
    EXPECT_EQ(read_file("modified.sfc"), modified);
    EXPECT_EQ(read_file("p.bps"), patch);
    EXPECT_FALSE(file_exists("out.sfc"));
}

TEST_F(PatchFiles, RomDescriptionWithAndWithoutCopierHeader)
{
    bytes image = make_image(0x40000);
    uint16_t sum = snes_image_checksum(image.data(), image.size(), 0xFFC0);
    // The complement is stored just before the checksum. The four bytes total 0x1FE whatever the
    // sum is: 0x1234 goes with 0xEDCB, and 0x12 + 0xED and 0x34 + 0xCB are both 0xFF.
    put_le(image, 0xFFDC, sum ^ 0xFFFFu, 2);
    put_le(image, 0xFFDE, sum, 2);
    bytes wrong = image;
    // Changes the byte sum by one while leaving the internal header alone, so the title is still
    // read and the checksum alone is reported as wrong.
    wrong[0x100] ^= 1;
    struct description_case {
        const char* name;
        bytes file;
        bool copier_header;
        bool checksum_right;
    } cases[] = {
        {"plain", image, false, true},
        {"headered", with_copier_header(image), true, true},
        {"checksum wrong", wrong, false, false},
    };
    // Digests of the bare image, computed once and expected for the headered file as well, which
    // shows that the image digests leave the copier header out.
    digest_set plain;
    ASSERT_EQ(compute_digests(image.data(), image.size(), plain), digest_done);
    for (const description_case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file("rom.sfc", c.file);
        rom_info_report info;
        ASSERT_EQ(describe_rom_file("rom.sfc", info), 0) << error_text;
        EXPECT_EQ(info.title, "GRENDIX&MOLTA");
        EXPECT_EQ(info.copier_header, c.copier_header);
        EXPECT_EQ(info.checksum_right, c.checksum_right);
        EXPECT_EQ(info.file_size, c.file.size());
        EXPECT_EQ(info.image_size, c.file.size() - (c.copier_header ? 0x200u : 0u));
        // The file digests cover the bytes as stored, copier header included, unlike the image
        // digests below.
        EXPECT_EQ(info.file.crc32, crc32_of(c.file.data(), c.file.size()));
        // The altered image has a SHA-256 of its own, so the comparison with the plain one is
        // skipped for it.
        if (c.checksum_right) {
            EXPECT_EQ(info.image.sha256, plain.sha256);
        }
    }
    // A file with no recognisable internal header is still described: the call succeeds,
    // has_header is false and the title stays empty.
    write_file("rom.sfc", bytes(0x8000, 0));
    rom_info_report info;
    ASSERT_EQ(describe_rom_file("rom.sfc", info), 0);
    EXPECT_FALSE(info.has_header);
    EXPECT_EQ(info.title, "");
}

}  // namespace
