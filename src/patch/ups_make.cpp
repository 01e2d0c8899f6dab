// UPS making: every byte that differs is one XOR byte; a run of them ends
// with a zero, and the distance to the next run is counted from the byte
// after that zero.
#include <new>

#include "patch/checksums.h"
#include "patch/patch.h"
#include "patch/ups.h"

namespace {

void append_le32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

bool make_ups_patch(const uint8_t* source, size_t source_size, const uint8_t* target, size_t target_size,
                    std::vector<uint8_t>& patch)
{
    try {
        patch.assign({'U', 'P', 'S', '1'});
        append_bps_number(patch, source_size);
        append_bps_number(patch, target_size);
        // Past the source's end the source reads as zeros; past the target's
        // end nothing is written, as the result is cut to its size.
        auto source_at = [&](size_t i) { return i < source_size ? source[i] : uint8_t{0}; };
        size_t position = 0;  // where the applier's cursor stands
        size_t i = 0;
        while (i < target_size) {
            if (source_at(i) == target[i]) {
                ++i;
                continue;
            }
            append_bps_number(patch, i - position);
            while (i < target_size && source_at(i) != target[i]) {
                patch.push_back(static_cast<uint8_t>(source_at(i) ^ target[i]));
                ++i;
            }
            patch.push_back(0);
            position = i + 1;
            i = position;
        }
        append_le32(patch, crc32_of(source, source_size));
        append_le32(patch, crc32_of(target, target_size));
        append_le32(patch, crc32_of(patch.data(), patch.size()));
        return true;
    } catch (const std::bad_alloc&) {
        patch.clear();
        return false;
    }
}
