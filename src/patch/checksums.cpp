/*
 * Computes CRC32 through zlib, digests through the platform's library, and their hexadecimal text.
 * compute_digests has one body for Windows and one for other systems, chosen when compiling; both
 * take the CRC32 first and then SHA-1, and go on to MD5 and SHA-256 only when all is set. Long
 * buffers are passed to zlib and CryptoAPI in pieces, as their counts are narrower than size_t can
 * be.
 */
#include "patch/checksums.h"

#include <zlib.h>

#if defined(_WIN32)
#include <windows.h>
#include <wincrypt.h>
#else
#include <nettle/md5.h>
#include <nettle/sha1.h>
#include <nettle/sha2.h>
#endif

uint32_t crc32_of(const uint8_t* bytes, size_t count)
{
    // zlib takes at most a uInt at a time.
    uLong crc = crc32(0L, Z_NULL, 0);
    while (count > 0) {
        // The running CRC is passed back in for each piece, so the split does not change the
        // result. A count of 0 skips the loop and gives 0.
        uInt step = count > 0x40000000u ? 0x40000000u : static_cast<uInt>(count);
        crc = crc32(crc, bytes, step);
        bytes += step;
        count -= step;
    }
    return static_cast<uint32_t>(crc);
}

std::string hex_text(const uint8_t* bytes, size_t count)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        // High half first, so 0x3f becomes "3f".
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 15]);
    }
    return text;
}

#if defined(_WIN32)

namespace {

// One digest through the AES provider of CryptoAPI (advapi32, present on every
// Windows the program runs on, and already among its imports).
bool system_digest(HCRYPTPROV provider, ALG_ID algorithm, const uint8_t* bytes, size_t count, uint8_t* out,
                   DWORD out_size)
{
    HCRYPTHASH hash = 0;
    if (!CryptCreateHash(provider, algorithm, 0, 0, &hash))
        return false;
    bool ok = true;
    while (ok && count > 0) {
        // A DWORD has 32 bits, so more than 1 GB is hashed in several calls.
        DWORD step = count > 0x40000000u ? 0x40000000u : static_cast<DWORD>(count);
        ok = CryptHashData(hash, bytes, step, 0) != 0;
        bytes += step;
        count -= step;
    }
    DWORD size = out_size;
    // size goes in as the room in out and comes back as the digest's length; a length other than
    // the one expected counts as failure.
    ok = ok && CryptGetHashParam(hash, HP_HASHVAL, out, &size, 0) && size == out_size;
    CryptDestroyHash(hash);
    return ok;
}

}  // namespace

digest_status compute_digests(const uint8_t* bytes, size_t count, digest_set& digests, bool all)
{
    digests.crc32 = crc32_of(bytes, count);
    HCRYPTPROV provider = 0;
    // CRYPT_VERIFYCONTEXT asks for no stored key container, which hashing does not need, and
    // CRYPT_SILENT keeps any window from opening.
    if (!CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT | CRYPT_SILENT))
        return digest_unavailable;
    // Stops at the first failure, which leaves the digests after it unfilled.
    bool ok = system_digest(provider, CALG_SHA1, bytes, count, digests.sha1.data(), 20) &&
              (!all || (system_digest(provider, CALG_MD5, bytes, count, digests.md5.data(), 16) &&
                        system_digest(provider, CALG_SHA_256, bytes, count, digests.sha256.data(), 32)));
    // Runs whether or not the digests succeeded; each hash was already destroyed in system_digest,
    // before its provider goes.
    CryptReleaseContext(provider, 0);
    return ok ? digest_done : digest_unavailable;
}

#else

// This version always returns digest_done. Nettle's update calls take the count before the bytes,
// and each digest call writes straight into its array.
digest_status compute_digests(const uint8_t* bytes, size_t count, digest_set& digests, bool all)
{
    digests.crc32 = crc32_of(bytes, count);
    sha1_ctx sha1;
    sha1_init(&sha1);
    sha1_update(&sha1, count, bytes);
    sha1_digest(&sha1, SHA1_DIGEST_SIZE, digests.sha1.data());
    if (!all)
        return digest_done;
    md5_ctx md5;
    md5_init(&md5);
    md5_update(&md5, count, bytes);
    md5_digest(&md5, MD5_DIGEST_SIZE, digests.md5.data());
    sha256_ctx sha256;
    sha256_init(&sha256);
    sha256_update(&sha256, count, bytes);
    sha256_digest(&sha256, SHA256_DIGEST_SIZE, digests.sha256.data());
    return digest_done;
}

#endif
