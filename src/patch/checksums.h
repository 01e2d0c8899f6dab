// CRC32 and the digests a release note quotes, over buffers. The work is done
// by maintained libraries: zlib for CRC32, nettle for the digests, and on
// Windows the system's own cryptographic provider.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// The usual CRC32 (reflected 0xEDB88320, start and final XOR 0xFFFFFFFF).
uint32_t crc32_of(const uint8_t* bytes, size_t count);

struct digest_set {
    uint32_t crc32 = 0;
    std::array<uint8_t, 16> md5{};
    std::array<uint8_t, 20> sha1{};
    std::array<uint8_t, 32> sha256{};
};

enum digest_status : int {
    digest_done = 0,
    digest_unavailable = 1,  // the platform's hashing refused to start or to finish
};

// Fills every field of digests (only crc32 and sha1 when not all). On
// digest_unavailable the CRC32 is still right.
digest_status compute_digests(const uint8_t* bytes, size_t count, digest_set& digests, bool all = true);

// Lower-case hexadecimal of a digest.
std::string hex_text(const uint8_t* bytes, size_t count);
template <size_t n>
std::string hex_text(const std::array<uint8_t, n>& digest)
{
    return hex_text(digest.data(), n);
}
