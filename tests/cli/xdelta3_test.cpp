// gmtool apply against Debian's xdelta3 on the same patches: a table of pairs
// made here (a 4 MiB ROM, a target larger than its source, copies from the
// source and from the target, several windows), each patch made by xdelta3 -e
// with its default LZMA and without secondary compression, applied by both
// programs; what gmtool refuses, with nothing written; and hostile patches
// refused within a memory limit and a deadline.
#include <gtest/gtest.h>

#include <lzma.h>

#include <string>
#include <vector>

#include "patch/checksums.h"
#include "patch/patch.h"
#include "patch/vcdiff.h"
#include "support/child_process.h"
#include "support/synthetic_rom.h"
#include "support/test_files.h"

namespace {

process_result gmtool(const std::vector<std::string>& args) { return run_process(GMTOOL_PATH, args); }

// Debian's package puts it here.
constexpr const char xdelta3_path[] = "/usr/bin/xdelta3";

bool have_xdelta3() { return file_exists(xdelta3_path); }

process_result xdelta3(const std::vector<std::string>& args) { return run_process(xdelta3_path, args); }

bytes noise(test_random& random, size_t count)
{
    bytes data(count);
    for (uint8_t& b : data)
        b = static_cast<uint8_t>(random.next());
    return data;
}

// A ROM-like image: noise, tiles with runs of zeros, and text.
bytes rom_like(test_random& random, size_t size)
{
    bytes image = make_image(size);
    for (size_t at = 0; at + 0x1000 <= size; at += 0x1000) {
        if (at >= 0xF000 && at < 0x11000)
            continue;  // the internal header's bank
        int kind = random.pick(3);
        for (size_t i = 0; i < 0x1000; ++i)
            image[at + i] = kind == 0 ? static_cast<uint8_t>(random.next())
                            : kind == 1 ? static_cast<uint8_t>(random.chance(70) ? 0 : random.next())
                                        : static_cast<uint8_t>('a' + (i * 7 + at) % 26);
    }
    return image;
}

struct pair_case {
    const char* name;
    bytes source;
    bytes target;
};

std::vector<pair_case> pairs()
{
    test_random random(3284);
    std::vector<pair_case> list;

    bytes rom = rom_like(random, 4u << 20);
    bytes edited = rom;
    for (int i = 0; i < 300; ++i)
        edited[random.below(edited.size())] ^= 0x41;
    // A block moved (copies from elsewhere in the source) and one repeated
    // from earlier in the target.
    std::copy(rom.begin() + 0x300000, rom.begin() + 0x310000, edited.begin() + 0x180000);
    std::copy(edited.begin() + 0x10000, edited.begin() + 0x18000, edited.begin() + 0x3F0000);
    list.push_back({"4 MiB ROM, edits and moved blocks", rom, edited});

    bytes small = rom_like(random, 1u << 20);
    bytes grown = small;
    bytes fresh = noise(random, 0x20000);
    grown.insert(grown.end(), fresh.begin(), fresh.end());
    grown.insert(grown.end(), small.begin(), small.begin() + 0x40000);
    grown.resize(grown.size() + 0x60000, 0);  // a run to the end
    list.push_back({"target larger than the source", small, grown});

    bytes shrunk(small.begin(), small.begin() + 0x80000);
    shrunk[0x1234] ^= 0xFF;
    list.push_back({"target smaller than the source", small, shrunk});
    return list;
}

TEST(CliXdelta3, AppliesWhatXdelta3MakesAsXdelta3Does)
{
    if (!have_xdelta3())
        GTEST_SKIP() << "xdelta3 missing: run scripts/setup";
    scratch_folder folder;
    const std::vector<std::vector<std::string>> flag_sets = {
        {},                          // xdelta3's default: LZMA secondary compression
        {"-S", "none"},
        {"-9", "-S", "none"},
        {"-W", "16384", "-B", "524288"},  // many windows, each over its own part of the source
    };
    for (const pair_case& pair : pairs()) {
        write_file("source.sfc", pair.source);
        write_file("target.sfc", pair.target);
        for (const std::vector<std::string>& flags : flag_sets) {
            std::string label = pair.name;
            for (const std::string& f : flags)
                label += " " + f;
            SCOPED_TRACE(label);
            std::vector<std::string> args = {"-e", "-f"};
            args.insert(args.end(), flags.begin(), flags.end());
            args.insert(args.end(), {"-s", "source.sfc", "target.sfc", "patch.xdelta"});
            ASSERT_EQ(xdelta3(args).status, 0);
            ASSERT_EQ(xdelta3({"-d", "-f", "-s", "source.sfc", "patch.xdelta", "reference.sfc"}).status, 0);
            ASSERT_EQ(read_file("reference.sfc"), pair.target);
            process_result applied = gmtool({"apply", "patch.xdelta", "source.sfc", "out.sfc"});
            ASSERT_EQ(applied.status, 0) << applied.err;
            EXPECT_EQ(applied.err, "");
            EXPECT_EQ(read_file("out.sfc"), pair.target);
        }
    }
}

TEST(CliXdelta3, RefusalsNameThePatchAndWriteNothing)
{
    if (!have_xdelta3())
        GTEST_SKIP() << "xdelta3 missing: run scripts/setup";
    scratch_folder folder;
    test_random random(7);
    bytes source = rom_like(random, 0x40000);
    bytes target = source;
    // Few distinct letters, so that xdelta3's own compressors are worth it.
    for (size_t i = 0; i < 0x8000; ++i)
        target.insert(target.begin() + 0x1000, static_cast<uint8_t>("ABCD"[random.pick(4)]));
    write_file("source.sfc", source);
    write_file("target.sfc", target);
    for (const char* compressor : {"djw", "fgk"}) {
        ASSERT_EQ(xdelta3({"-e", "-f", "-S", compressor, "-s", "source.sfc", "target.sfc", "own.xdelta"}).status, 0);
        process_result refused = gmtool({"apply", "own.xdelta", "source.sfc", "out.sfc"});
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.err, formatted("O patch [own.xdelta] foi comprimido com \"%s\", que este programa não tem: "
                                         "crie-o de novo com xdelta3 -S lzma ou -S none.\n",
                                         compressor));
        EXPECT_FALSE(file_exists("out.sfc"));
    }

    ASSERT_EQ(xdelta3({"-e", "-f", "-s", "source.sfc", "target.sfc", "p.xdelta"}).status, 0);
    bytes patch = read_file("p.xdelta");
    bytes other = source;
    other[0x30000] ^= 1;
    write_file("other.sfc", other);
    write_file("short.sfc", bytes(source.begin(), source.end() - 1));
    write_file("cut.xdelta", bytes(patch.begin(), patch.begin() + static_cast<std::ptrdiff_t>(patch.size() / 2)));
    struct refusal {
        const char* patch;
        const char* rom;
        std::string message;
    } cases[] = {
        {"p.xdelta", "other.sfc", "Este patch é para outra ROM: a soma Adler-32 da janela 1 do patch [p.xdelta] não confere.\n"},
        {"p.xdelta", "short.sfc",
         "Este patch é para outra ROM: a janela 1 do patch [p.xdelta] lê além do fim da ROM (262143 bytes).\n"},
        {"cut.xdelta", "source.sfc",
         "O patch [cut.xdelta] está danificado: os números da janela 1 (byte 0x1E (30) do patch) não conferem.\n"},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.message);
        process_result refused = gmtool({"apply", c.patch, c.rom, "out.sfc"});
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.err, c.message);
        EXPECT_FALSE(file_exists("out.sfc"));
    }

    // What info reads from the patch alone.
    process_result info = gmtool({"info", "p.xdelta"});
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(info.out, "Patch xdelta (VCDIFF)\n"
                        "Resultado: 294912 bytes, em 1 janela\n"
                        "ROM de origem: lida até o byte 262144 (o formato não guarda o tamanho nem o CRC32 dela)\n"
                        "Adler-32 de cada janela: sim (confere a ROM ao aplicar)\n"
                        "Compressão secundária: lzma\n"
                        "Cabeçalho de aplicação (xdelta3):\n"
                        "  target.sfc//source.sfc/\n");
    process_result own = gmtool({"info", "own.xdelta"});
    EXPECT_NE(own.out.find("Compressão secundária: fgk (este programa não a tem: não aplica este patch)\n"),
              std::string::npos)
        << own.out;

    // Without checksums it applies, and says that nothing could be checked.
    ASSERT_EQ(xdelta3({"-e", "-f", "-n", "-s", "source.sfc", "target.sfc", "n.xdelta"}).status, 0);
    process_result unchecked = gmtool({"apply", "n.xdelta", "source.sfc", "out.sfc"});
    ASSERT_EQ(unchecked.status, 0);
    EXPECT_EQ(unchecked.err, "Aviso: o patch não tem somas de verificação (xdelta3 -n); não há como confirmar que a "
                             "ROM é a certa nem que o resultado está correto.\n");
    EXPECT_EQ(read_file("out.sfc"), target);

    // A patch made on the image fits the headered dump too; the header stays.
    write_file("headered.sfc", with_copier_header(source));
    process_result headered = gmtool({"apply", "p.xdelta", "headered.sfc", "out.sfc"});
    ASSERT_EQ(headered.status, 0) << headered.err;
    EXPECT_EQ(read_file("out.sfc"), with_copier_header(target));
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool under_sanitizer = true;  // ASan reserves far more address space than any limit here
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool under_sanitizer = true;
#else
constexpr bool under_sanitizer = false;
#endif
#else
constexpr bool under_sanitizer = false;
#endif

void append(bytes& out, const bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

// A window (no source) of target_size bytes with the sections given; the data
// section compressed by LZMA when data_compressed.
bytes window(uint64_t target_size, const bytes& data, const bytes& instructions, bool data_compressed = false)
{
    bytes delta;
    append_vcdiff_number(delta, target_size);
    delta.push_back(data_compressed ? 0x01 : 0x00);
    append_vcdiff_number(delta, data.size());
    append_vcdiff_number(delta, instructions.size());
    append_vcdiff_number(delta, 0);
    append(delta, data);
    append(delta, instructions);
    bytes out = {0x00};
    append_vcdiff_number(out, delta.size());
    append(out, delta);
    return out;
}

TEST(CliXdelta3, HostilePatchesAreRefusedWithinAMemoryLimitAndADeadline)
{
    scratch_folder folder;
    write_file("rom.sfc", make_image(0x10000));
    const bytes plain = {0xD6, 0xC3, 0xC4, 0x00, 0x00};
    const bytes with_lzma = {0xD6, 0xC3, 0xC4, 0x00, 0x01, vcdiff_compressor_lzma};

    // 16 MiB of zeros in an .xz stream of a few KiB, as a 1 KiB window's data.
    bytes zeros(16u << 20, 0);
    bytes stream(zeros.size() / 64);
    size_t stream_size = 0;
    ASSERT_EQ(lzma_easy_buffer_encode(1, LZMA_CHECK_NONE, nullptr, zeros.data(), zeros.size(), stream.data(),
                                      &stream_size, stream.size()),
              LZMA_OK);
    stream.resize(stream_size);
    auto lzma_section = [&](uint64_t declared) {
        bytes section;
        append_vcdiff_number(section, declared);
        append(section, stream);
        return section;
    };
    bytes bomb = with_lzma;
    append(bomb, window(1024, lzma_section(1024), {0, 0x88, 0x00}, true));
    bytes claims = with_lzma;
    append(claims, window(1024, lzma_section(1u << 30), {0, 0x88, 0x00}, true));
    bytes huge = plain;
    append(huge, window(uint64_t{1} << 40, {0x41}, {0}));
    // Two windows of 40 MiB, each one RUN: together past the 64 MiB a result may have.
    bytes run = {0};
    append_vcdiff_number(run, 40u << 20);
    bytes twice = plain;
    append(twice, window(40u << 20, {0x41}, run));
    append(twice, window(40u << 20, {0x41}, run));
    bytes overflowing = plain;
    append(overflowing, {0x01, 0x82, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00, 0x00, 0x05});
    // A UPS for this ROM, its CRC32s right, whose result would be 1 TiB.
    bytes rom = make_image(0x10000);
    uint32_t source_crc = crc32_of(rom.data(), rom.size());
    bytes ups = {'U', 'P', 'S', '1'};
    append_bps_number(ups, rom.size());
    append_bps_number(ups, uint64_t{1} << 40);
    for (int i = 0; i < 4; ++i)
        ups.push_back(static_cast<uint8_t>(source_crc >> (8 * i)));
    ups.insert(ups.end(), 4, 0);
    uint32_t own = crc32_of(ups.data(), ups.size());
    for (int i = 0; i < 4; ++i)
        ups.push_back(static_cast<uint8_t>(own >> (8 * i)));
    struct hostile {
        const char* name;
        bytes patch;
        std::string message;
    } cases[] = {
        {"bomba.xdelta", bomb,
         "O patch [bomba.xdelta] está danificado: uma seção comprimida da janela 1 (byte 0x6 (6) do patch) não dá o "
         "tamanho que declara.\n"},
        {"declara.xdelta", claims,
         "O patch [declara.xdelta] está danificado: uma seção comprimida da janela 1 (byte 0x6 (6) do patch) não dá o "
         "tamanho que declara.\n"},
        {"enorme.xdelta", huge, "O patch [enorme.xdelta] gera um arquivo grande demais.\n"},
        {"duas.xdelta", twice, "O patch [duas.xdelta] gera um arquivo grande demais.\n"},
        {"transborda.xdelta", overflowing,
         "O patch [transborda.xdelta] está danificado: os números da janela 1 (byte 0x5 (5) do patch) não conferem.\n"},
        {"enorme.ups", ups, "O patch [enorme.ups] gera um arquivo grande demais.\n"},
    };
    run_options limits;
    limits.deadline_seconds = 20;
    if (!under_sanitizer)
        limits.limits.address_space = 512u << 20;
    for (const hostile& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(c.name, c.patch);
        process_result refused = run_process(GMTOOL_PATH, {"apply", c.name, "rom.sfc", "out.sfc"}, limits);
        EXPECT_FALSE(refused.timed_out);
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.err, c.message);
        EXPECT_FALSE(file_exists("out.sfc"));
    }
}

}  // namespace
