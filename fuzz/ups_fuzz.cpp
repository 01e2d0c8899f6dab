// UPS both ways on arbitrary bytes.
//
// Input: one mode byte, then the rest (R).
//   mode % 2 == 0: R is a target; a UPS patch from a fixed source to R must
//                  apply back to R exactly, and not to R itself (already applied).
//   mode % 2 == 1: R is the target's size (64 times its first byte) and the
//                  hunks of a UPS patch for the fixed source, its sizes and
//                  CRC32s made right around them (the target's recorded as 0),
//                  so that every hunk is reached past the patch's own checks.
// Applying may refuse, never read or write outside its buffers.
#include <cstdlib>
#include <vector>

#include "patch/checksums.h"
#include "patch/patch.h"
#include "patch/ups.h"

namespace {

std::vector<uint8_t> fixed_source()
{
    std::vector<uint8_t> source(2048);
    uint32_t x = 777;
    for (size_t i = 0; i < source.size(); ++i) {
        x = x * 1103515245u + 12345u;
        source[i] = i % 5 == 0 ? 0 : static_cast<uint8_t>(x >> 24);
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
    ups_details details;
    if (data[0] % 2 == 0) {
        // Half the target from the source's bytes, so that unchanged stretches come up.
        std::vector<uint8_t> target(rest, rest + size);
        for (size_t i = 0; i + 1 < target.size() && i < source.size(); i += 2)
            if (target[i] & 1)
                target[i + 1] = source[i + 1];
        if (!make_ups_patch(source.data(), source.size(), target.data(), target.size(), patch) ||
            apply_ups_patch(patch.data(), patch.size(), source.data(), source.size(), largest_patch_result, result,
                            details) != ups_status::applied ||
            result != target)
            std::abort();
        ups_status again = apply_ups_patch(patch.data(), patch.size(), target.data(), target.size(),
                                           largest_patch_result, result, details);
        if (target != source && again != ups_status::already_applied && again != ups_status::other_source)
            std::abort();
        return 0;
    }
    patch = {'U', 'P', 'S', '1'};
    size_t target_size = size > 0 ? rest[0] * 64u : 0;
    append_bps_number(patch, source.size());
    append_bps_number(patch, target_size);
    if (size > 1)
        patch.insert(patch.end(), rest + 1, rest + size);
    append_le32(patch, crc32_of(source.data(), source.size()));
    append_le32(patch, 0);
    append_le32(patch, crc32_of(patch.data(), patch.size()));
    ups_status status = apply_ups_patch(patch.data(), patch.size(), source.data(), source.size(),
                                        largest_patch_result, result, details);
    // Applied only when the result's CRC32 is the recorded 0; a refusal leaves no result.
    if (status == ups_status::applied ? crc32_of(result.data(), result.size()) != 0 || result.size() != target_size
                                      : !result.empty())
        std::abort();
    return 0;
}
