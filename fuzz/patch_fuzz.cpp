// Patches both ways on arbitrary bytes.
//
// Input: one mode byte, then the rest (R).
//   mode % 3 == 0: R is a target; BPS and IPS patches from a fixed source to R
//                  must apply back to R exactly.
//   mode % 3 == 1: R is the target's size (64 times its first byte) and the
//                  actions of a BPS patch for the fixed source, its sizes and
//                  CRC32s made right around it (the target's recorded as 0),
//                  so that every action is reached past the patch's own checks.
//   mode % 3 == 2: R is the records of an IPS patch.
// Applying may refuse, never read or write outside its buffers.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "patch/checksums.h"
#include "patch/patch.h"

namespace {

std::vector<uint8_t> fixed_source()
{
    std::vector<uint8_t> source(2048);
    uint32_t x = 12345;
    for (size_t i = 0; i < source.size(); ++i) {
        x = x * 1103515245u + 12345u;
        source[i] = i % 7 == 0 ? 0 : static_cast<uint8_t>(x >> 24);
    }
    return source;
}

const std::vector<uint8_t> source = fixed_source();

void append_le32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n)
{
    if (n == 0)
        return 0;
    const uint8_t* rest = data + 1;
    size_t size = n - 1;
    std::vector<uint8_t> patch;
    std::vector<uint8_t> result;
    patch_apply_details details;
    switch (data[0] % 3) {
    case 0: {
        // Half the target from the source's bytes, so that copies are found.
        std::vector<uint8_t> target(rest, rest + size);
        for (size_t i = 0; i + 1 < target.size(); i += 2)
            if (target[i] & 1)
                target[i + 1] = source[(target[i] * 8u + i) % source.size()];
        for (bool bps : {true, false}) {
            patch_make_status made = bps ? make_bps_patch(source.data(), source.size(), target.data(), target.size(), patch)
                                         : make_ips_patch(source.data(), source.size(), target.data(), target.size(), patch);
            if (made != patch_made ||
                apply_patch(patch.data(), patch.size(), source.data(), source.size(), result, details) != patch_applied ||
                result != target)
                std::abort();
        }
        break;
    }
    case 1: {
        patch = {'B', 'P', 'S', '1'};
        // The target's size from the first byte, then the actions.
        size_t target_size = size > 0 ? rest[0] * 64u : 0;
        append_bps_number(patch, source.size());
        append_bps_number(patch, target_size);
        append_bps_number(patch, 0);
        if (size > 1)
            patch.insert(patch.end(), rest + 1, rest + size);
        append_le32(patch, crc32_of(source.data(), source.size()));
        append_le32(patch, 0);
        append_le32(patch, crc32_of(patch.data(), patch.size()));
        patch_apply_status status = apply_patch(patch.data(), patch.size(), source.data(), source.size(), result, details);
        // Applied only when the result's CRC32 is the recorded 0; a refusal leaves no result.
        if (status == patch_applied ? crc32_of(result.data(), result.size()) != 0 || result.size() != target_size
                                    : !result.empty())
            std::abort();
        break;
    }
    default:
        patch = {'P', 'A', 'T', 'C', 'H'};
        patch.insert(patch.end(), rest, rest + size);
        if (apply_patch(patch.data(), patch.size(), source.data(), source.size(), result, details) != patch_applied &&
            !result.empty())
            std::abort();
        break;
    }
    return 0;
}
