// BPS made small: copies from anywhere in the source and from what the
// target already holds, found through hash chains.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "patch/bps_format.h"
#include "patch/checksums.h"
#include "patch/patch.h"

namespace {

void append_le32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

size_t number_size(uint64_t value)
{
    size_t size = 1;
    while (value >= 0x80) {
        value = (value >> 7) - 1;
        ++size;
    }
    return size;
}

// ---- the matcher ----
// Hash chains over four-byte prefixes: one for the whole source, one for the
// target filled as the output advances. At each position the cheapest known
// copies (the source at the same place, the continuation of either cursor)
// are measured first, then the chains' nearest candidates; the copy kept is
// the one that saves most bytes against literals.

constexpr size_t prefix_size = 4;
constexpr int most_hash_bits = 20;  // a table of 4 MB; small inputs get a smaller one
constexpr int chain_depth = 32;
constexpr size_t good_enough = 1024;  // a copy this long ends the search at once
constexpr int literal_skip_shift = 6;
constexpr int source_stride_shift = 1;  // every other source position: a copy found one byte late is stretched back

uint32_t prefix_hash(const uint8_t* p, int bits)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return (v * 2654435761u) >> (32 - bits);
}

// About two table entries per position of the larger input.
int hash_bits_for(size_t size)
{
    int bits = 10;
    while (bits < most_hash_bits && (size_t{1} << bits) < size * 2)
        ++bits;
    return bits;
}

size_t common_length(const uint8_t* a, const uint8_t* b, size_t limit)
{
    size_t n = 0;
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    while (n + 8 <= limit) {
        uint64_t x;
        uint64_t y;
        std::memcpy(&x, a + n, 8);
        std::memcpy(&y, b + n, 8);
        if (x != y)
            return n + static_cast<size_t>(__builtin_ctzll(x ^ y)) / 8;
        n += 8;
    }
#endif
    while (n < limit && a[n] == b[n])
        ++n;
    return n;
}

// Zeroed memory for a table of count entries, taken from the system and not
// filled: on Linux whole pages asked to be huge ones, so that the first touch
// of a 16 MB table costs a few faults instead of thousands; elsewhere calloc
// (which takes fresh pages for a large block too).
struct table_block {
    uint32_t* entries = nullptr;
    size_t bytes = 0;

    table_block() = default;
    table_block(const table_block&) = delete;
    table_block& operator=(const table_block&) = delete;
    ~table_block() { release(); }

    void allocate(size_t count)
    {
        release();
        bytes = count * sizeof(uint32_t);
#if defined(__linux__)
        constexpr size_t huge_page = size_t{2} << 20;
        if (bytes >= huge_page) {
            size_t mapped = (bytes + huge_page - 1) / huge_page * huge_page;
            void* block = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (block == MAP_FAILED)
                throw std::bad_alloc();
            (void)madvise(block, mapped, MADV_HUGEPAGE);
            entries = static_cast<uint32_t*>(block);
            bytes = mapped;
            return;
        }
#endif
        entries = static_cast<uint32_t*>(std::calloc(count, sizeof(uint32_t)));
        if (entries == nullptr)
            throw std::bad_alloc();
        bytes = 0;  // from calloc
    }
    void release()
    {
        if (entries == nullptr)
            return;
#if defined(__linux__)
        if (bytes > 0)
            munmap(entries, bytes);
        else
#endif
            std::free(entries);
        entries = nullptr;
    }
};

// Chains of the positions whose prefixes hash alike, nearest first, each
// link position + 1 (0 ends a chain). Neither table is filled first (filling
// 40 MB took a third of a making's time): the heads come zeroed from the
// system, and the links are never read before they are written (a walk meets
// only positions that were added). Only every (1 << stride_shift)th position
// may be added, and the links have one entry per such position.
struct chain_index {
    table_block heads;
    table_block links;
    int bits = 10;
    int stride_shift = 0;

    void prepare(size_t size, int hash_bits, int shift)
    {
        bits = hash_bits;
        stride_shift = shift;
        heads.allocate(size_t{1} << hash_bits);
        links.allocate((size >> shift) + 1);
    }
    void add(const uint8_t* data, size_t size, size_t position)
    {
        if (position + prefix_size > size)
            return;
        uint32_t h = prefix_hash(data + position, bits);
        links.entries[position >> stride_shift] = heads.entries[h];
        heads.entries[h] = static_cast<uint32_t>(position + 1);
    }
    // The chain's first position, or -1.
    int64_t first(uint32_t hash) const { return static_cast<int64_t>(heads.entries[hash]) - 1; }
    // The position after position on its chain, or -1.
    int64_t next(int64_t position) const
    {
        return static_cast<int64_t>(links.entries[static_cast<size_t>(position) >> stride_shift]) - 1;
    }
};

struct candidate {
    bps_action action = target_read;
    size_t from = 0;
    size_t length = 0;
    int64_t gain = 0;  // bytes saved against writing the same bytes as literals
};

struct bps_writer {
    const uint8_t* source;
    size_t source_size;
    const uint8_t* target;
    size_t target_size;
    std::vector<uint8_t>& out;
    int64_t source_cursor = 0;
    int64_t target_cursor = 0;
    chain_index source_chains;
    chain_index target_chains;

    static uint64_t cursor_move(int64_t from, int64_t to)
    {
        int64_t delta = to - from;
        return delta < 0 ? (static_cast<uint64_t>(-delta) << 1) | 1 : static_cast<uint64_t>(delta) << 1;
    }

    int64_t copy_cost(bps_action action, size_t from, size_t length) const
    {
        uint64_t command = (static_cast<uint64_t>(length - 1) << 2) | action;
        size_t cost = number_size(command);
        if (action == source_copy)
            cost += number_size(cursor_move(source_cursor, static_cast<int64_t>(from)));
        else if (action == target_copy)
            cost += number_size(cursor_move(target_cursor, static_cast<int64_t>(from)));
        return static_cast<int64_t>(cost);
    }

    void consider(candidate& best, bps_action action, size_t from, size_t length) const
    {
        if (length == 0)
            return;
        int64_t gain = static_cast<int64_t>(length) - copy_cost(action, from, length);
        if (gain > best.gain || (gain == best.gain && length > best.length)) {
            best.action = action;
            best.from = from;
            best.length = length;
            best.gain = gain;
        }
    }

    candidate best_copy(size_t p) const
    {
        candidate best;
        size_t remaining = target_size - p;
        const uint8_t* here = target + p;
        if (p < source_size)
            consider(best, source_read, p, common_length(source + p, here, std::min(remaining, source_size - p)));
        if (source_cursor >= 0 && static_cast<size_t>(source_cursor) < source_size) {
            size_t from = static_cast<size_t>(source_cursor);
            consider(best, source_copy, from, common_length(source + from, here, std::min(remaining, source_size - from)));
        }
        if (target_cursor >= 0 && static_cast<size_t>(target_cursor) < p) {
            size_t from = static_cast<size_t>(target_cursor);
            consider(best, target_copy, from, common_length(target + from, here, remaining));
        }
        if (best.length >= good_enough || remaining < prefix_size)
            return best;
        uint32_t h = prefix_hash(here, source_chains.bits);
        int64_t link = source_chains.first(h);
        for (int depth = 0; link >= 0 && depth < chain_depth; ++depth, link = source_chains.next(link)) {
            size_t from = static_cast<size_t>(link);
            size_t limit = std::min(remaining, source_size - from);
            if (best.length < limit && source[from + best.length] != here[best.length])
                continue;
            consider(best, source_copy, from, common_length(source + from, here, limit));
            if (best.length >= good_enough)
                return best;
        }
        link = target_chains.first(h);
        for (int depth = 0; link >= 0 && depth < chain_depth; ++depth, link = target_chains.next(link)) {
            size_t from = static_cast<size_t>(link);
            if (best.length < remaining && target[from + best.length] != here[best.length])
                continue;
            consider(best, target_copy, from, common_length(target + from, here, remaining));
            if (best.length >= good_enough)
                return best;
        }
        return best;
    }

    void emit_literals(size_t start, size_t end)
    {
        if (end == start)
            return;
        append_bps_number(out, (static_cast<uint64_t>(end - start - 1) << 2) | target_read);
        out.insert(out.end(), target + start, target + end);
    }

    void emit_copy(const candidate& c)
    {
        append_bps_number(out, (static_cast<uint64_t>(c.length - 1) << 2) | c.action);
        int64_t from = static_cast<int64_t>(c.from);
        int64_t end = from + static_cast<int64_t>(c.length);
        if (c.action == source_copy) {
            append_bps_number(out, cursor_move(source_cursor, from));
            source_cursor = end;
        } else if (c.action == target_copy) {
            append_bps_number(out, cursor_move(target_cursor, from));
            target_cursor = end;
        }
    }

    void run()
    {
        // One hash for both tables, so that a position is hashed once.
        int bits = hash_bits_for(std::max(source_size, target_size));
        source_chains.prepare(source_size, bits, source_stride_shift);
        for (size_t i = 0; i < source_size; i += size_t{1} << source_stride_shift)
            source_chains.add(source, source_size, i);
        target_chains.prepare(target_size, bits, 0);
        size_t literal_start = 0;
        size_t p = 0;
        while (p < target_size) {
            candidate best = best_copy(p);
            // One position of look-ahead: a clearly better copy one byte on
            // is worth a literal first.
            if (best.gain >= 2 && best.length < good_enough && p + 1 < target_size) {
                target_chains.add(target, target_size, p);
                candidate next = best_copy(p + 1);
                if (next.gain > best.gain + 1) {
                    ++p;
                    continue;
                }
            } else if (best.gain < 2) {
                target_chains.add(target, target_size, p);
                // Data that matches nothing (new or noisy bytes) is searched
                // ever more sparsely; a copy found again is stretched back
                // over the literals, so little is lost.
                p += 1 + ((p - literal_start) >> literal_skip_shift);
                continue;
            } else {
                target_chains.add(target, target_size, p);
            }
            size_t searched = p;
            // A copy from elsewhere may also cover the literals just before it.
            if (best.action != source_read) {
                const uint8_t* origin = best.action == source_copy ? source : target;
                while (p > literal_start && best.from > 0 && origin[best.from - 1] == target[p - 1]) {
                    --p;
                    --best.from;
                    ++best.length;
                }
            } else {
                while (p > literal_start && p - 1 < source_size && source[p - 1] == target[p - 1]) {
                    --p;
                    --best.from;
                    ++best.length;
                }
            }
            emit_literals(literal_start, p);
            emit_copy(best);
            size_t end = p + best.length;
            // Bytes read from the source in place are found again through the
            // source's own index: only what came from elsewhere joins the target's.
            if (best.action != source_read)
                for (size_t q = searched + 1; q < end; ++q)
                    target_chains.add(target, target_size, q);
            p = end;
            literal_start = p;
        }
        emit_literals(literal_start, target_size);
    }
};

// CRC32 of source and target, on another thread where one can start (else
// at wait()); wait() before reading them. Waits on destruction too, so that
// no thread outlives the buffers on a failure.
struct image_crcs {
    const uint8_t* source;
    size_t source_size;
    const uint8_t* target;
    size_t target_size;
    uint32_t source_crc = 0;
    uint32_t target_crc = 0;
    bool done = false;
    std::thread worker;

    image_crcs(const uint8_t* s, size_t s_size, const uint8_t* t, size_t t_size)
        : source(s), source_size(s_size), target(t), target_size(t_size)
    {
        try {
            worker = std::thread([this] { compute(); });
        } catch (const std::system_error&) {
            // No thread to be had: wait() computes them.
        }
    }
    image_crcs(const image_crcs&) = delete;
    image_crcs& operator=(const image_crcs&) = delete;
    ~image_crcs() { wait(); }

    void compute()
    {
        source_crc = crc32_of(source, source_size);
        target_crc = crc32_of(target, target_size);
        done = true;
    }
    void wait()
    {
        if (worker.joinable())
            worker.join();
        if (!done)
            compute();
    }
};

}  // namespace

void append_bps_number(std::vector<uint8_t>& out, uint64_t value)
{
    for (;;) {
        uint8_t x = static_cast<uint8_t>(value & 0x7F);
        value >>= 7;
        if (value == 0) {
            out.push_back(static_cast<uint8_t>(0x80 | x));
            return;
        }
        out.push_back(x);
        --value;
    }
}

patch_make_status make_bps_patch(const uint8_t* source, size_t source_size, const uint8_t* target,
                                 size_t target_size, std::vector<uint8_t>& patch)
{
    try {
        patch.clear();
        patch.reserve(4096);
        const uint8_t magic[] = {'B', 'P', 'S', '1'};
        patch.insert(patch.end(), magic, magic + 4);
        append_bps_number(patch, source_size);
        append_bps_number(patch, target_size);
        append_bps_number(patch, 0);  // no metadata
        // The two images' CRC32s on a thread of their own while the search
        // runs: they need nothing of it, and take a tenth of the time.
        image_crcs crcs{source, source_size, target, target_size};
        bps_writer writer{source, source_size, target, target_size, patch, 0, 0, {}, {}};
        writer.run();
        crcs.wait();
        append_le32(patch, crcs.source_crc);
        append_le32(patch, crcs.target_crc);
        append_le32(patch, crc32_of(patch.data(), patch.size()));
        return patch_made;
    } catch (const std::bad_alloc&) {
        patch.clear();
        return patch_make_no_memory;
    }
}

