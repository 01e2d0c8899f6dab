// Combining patches on buffers: team patches of one clean ROM, patches built
// on each other, the conflicts they have and the order of the arguments,
// which changes no conflict and no byte of the result.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>

#include "base/messages.h"
#include "patch/checksums.h"
#include "patch/patch.h"
#include "patch/ups.h"
#include "support/synthetic_rom.h"
#include "support/test_files.h"
#include "workflows/releases/combine.h"

namespace {

bytes clean_rom()
{
    test_random random(4);
    bytes rom(0x40000);
    for (uint8_t& b : rom)
        b = static_cast<uint8_t>(random.next());
    return rom;
}

bytes bps(const bytes& from, const bytes& to)
{
    bytes patch;
    EXPECT_EQ(make_bps_patch(from.data(), from.size(), to.data(), to.size(), patch), patch_made);
    return patch;
}

bytes ups(const bytes& from, const bytes& to)
{
    bytes patch;
    EXPECT_TRUE(make_ups_patch(from.data(), from.size(), to.data(), to.size(), patch));
    return patch;
}

bytes with(bytes rom, size_t at, const bytes& values)
{
    std::copy(values.begin(), values.end(), rom.begin() + static_cast<std::ptrdiff_t>(at));
    return rom;
}

struct named_patch {
    std::string name;
    bytes bytes_;
};

int combine(const bytes& clean, const std::vector<named_patch>& patches, bytes& out, combine_report& report)
{
    std::vector<combine_input> inputs;
    for (const named_patch& p : patches)
        inputs.push_back({p.name.c_str(), &p.bytes_});
    clear_failure();
    return combine_patches(clean, "limpa.sfc", inputs, out, report);
}

// A conflict as offset, length and the two names, whatever their places.
using named_conflict = std::tuple<uint64_t, uint64_t, std::set<std::string>>;

std::vector<named_conflict> named(const combine_report& report, const std::vector<named_patch>& patches)
{
    std::vector<named_conflict> list;
    for (const combine_conflict& c : report.conflicts)
        list.emplace_back(c.offset, c.length, std::set<std::string>{patches[c.first].name, patches[c.second].name});
    std::sort(list.begin(), list.end());
    return list;
}

TEST(CombinePatches, TeamPatchesOverlappingOrTouching)
{
    bytes clean = clean_rom();
    bytes graphics = with(clean, 0x1000, bytes(16, 0xAA));  // 0x1000-0x100F
    bytes text_overlap = with(clean, 0x100F, {0x55, 0x56});  // one byte over the graphics
    bytes text_touching = with(clean, 0x1010, {0x55, 0x56});  // the next two bytes
    bytes same_byte = with(clean, 0x100F, {0xAA});           // the graphics' own value there

    std::vector<named_patch> overlapping = {{"graficos.bps", bps(clean, graphics)}, {"texto.ups", ups(clean, text_overlap)}};
    bytes out = {1};
    combine_report report;
    ASSERT_EQ(combine(clean, overlapping, out, report), 1);
    EXPECT_TRUE(out.empty());
    EXPECT_STREQ(take_pending_message(),
                 "Nada foi gravado: dois patches dão bytes diferentes aos mesmos lugares da ROM (1 trecho):\n"
                 "  0x00100F (4111), 1 byte: [graficos.bps] e [texto.ups]");

    std::vector<named_patch> touching = {{"graficos.bps", bps(clean, graphics)}, {"texto.ups", ups(clean, text_touching)},
                                         {"igual.bps", bps(clean, same_byte)}};
    ASSERT_EQ(combine(clean, touching, out, report), 0) << take_pending_message();
    bytes expected = with(graphics, 0x1010, {0x55, 0x56});
    EXPECT_EQ(out, expected);
    EXPECT_EQ(report.bytes_changed, 18u);
    EXPECT_EQ(report.order.size(), 3u);
}

TEST(CombinePatches, EveryConflictNamedWhateverTheOrderOfTheArguments)
{
    bytes clean = clean_rom();
    bytes a = with(with(clean, 0x100, bytes(8, 1)), 0x30000, bytes(0x200, 1));
    bytes b = with(with(clean, 0x104, bytes(8, 2)), 0x30100, bytes(0x10, 1));  // agrees with a at 0x30100
    bytes c = with(clean, 0x106, bytes(2, 3));
    bytes stacked = with(a, 0x100, bytes(8, 4));  // built on a: overrides a, conflicts with b and c
    std::vector<named_patch> patches = {{"a.bps", bps(clean, a)},
                                        {"b.ups", ups(clean, b)},
                                        {"c.bps", bps(clean, c)},
                                        {"sobre_a.ups", ups(a, stacked)}};
    std::vector<size_t> places = {0, 1, 2, 3};
    std::vector<named_conflict> first;
    do {
        std::vector<named_patch> ordered;
        for (size_t p : places)
            ordered.push_back(patches[p]);
        bytes out;
        combine_report report;
        ASSERT_EQ(combine(clean, ordered, out, report), 1);
        std::vector<named_conflict> found = named(report, ordered);
        if (first.empty())
            first = found;
        EXPECT_EQ(found, first);
    } while (std::next_permutation(places.begin(), places.end()));
    // a and b meet at 0x104-0x107 (1 against 2), a and c and b and c at
    // 0x106-0x107; sobre_a (4 at 0x100-0x107) meets b and c where a did, and
    // overrides a itself. At 0x30100 a and b agree.
    const std::vector<named_conflict> want = {
        {0x104, 4, {"a.bps", "b.ups"}},
        {0x104, 4, {"b.ups", "sobre_a.ups"}},
        {0x106, 2, {"a.bps", "c.bps"}},
        {0x106, 2, {"b.ups", "c.bps"}},
        {0x106, 2, {"c.bps", "sobre_a.ups"}},
    };
    EXPECT_EQ(first, want);
}

TEST(CombinePatches, PatchesBuiltOnEachOtherInTheOrderTheirChecksumsAllow)
{
    bytes clean = clean_rom();
    bytes first = with(clean, 0x2000, bytes(32, 7));
    bytes second = with(first, 0x2010, bytes(32, 8));       // over half of the first's bytes
    bytes third = with(second, 0x2000, {clean[0x2000]});    // gives one byte back to the clean value
    bytes other = with(clean, 0x8000, bytes(4, 9));
    std::vector<named_patch> patches = {{"3.bps", bps(second, third)},
                                        {"outro.bps", bps(clean, other)},
                                        {"2.ups", ups(first, second)},
                                        {"1.bps", bps(clean, first)}};
    bytes out;
    combine_report report;
    ASSERT_EQ(combine(clean, patches, out, report), 0) << take_pending_message();
    EXPECT_EQ(out, with(third, 0x8000, bytes(4, 9)));
    ASSERT_EQ(report.order.size(), 4u);
    // The clean ROM's patches first, then each on the one it starts from.
    EXPECT_EQ(report.order[0].patch, 1u);
    EXPECT_EQ(report.order[0].based_on, -1);
    EXPECT_EQ(report.order[1].patch, 3u);
    EXPECT_EQ(report.order[2].patch, 2u);
    EXPECT_EQ(report.order[2].based_on, 3);
    EXPECT_EQ(report.order[3].patch, 0u);
    EXPECT_EQ(report.order[3].based_on, 2);

    // Without the middle one no order fits.
    std::vector<named_patch> gap = {patches[0], patches[3]};
    ASSERT_EQ(combine(clean, gap, out, report), 1);
    EXPECT_EQ(std::string(take_pending_message()),
              formatted("Nada foi gravado: nenhuma ordem serve, pois estes patches não partem da ROM limpa "
                        "[limpa.sfc] (CRC32 %08X, 262144 bytes) nem do resultado de outro dos patches:\n"
                        "  [3.bps] é para uma ROM de CRC32 %08X (262144 bytes)",
                        crc32_of(clean.data(), clean.size()), crc32_of(second.data(), second.size())));
}

}  // namespace
