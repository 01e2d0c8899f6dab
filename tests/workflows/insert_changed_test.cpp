#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "base/messages.h"
#include "codec/lz.h"
#include "support/extraction.h"
#include "support/game_rom.h"
#include "workflows/rom_jobs/rom_jobs.h"
#include "workflows/rom_jobs/rom_space.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t table_offset = 0x01E391;

// A working folder in which the game was extracted from rom.sfc.
struct changed_project {
    scratch_folder folder;
    game_rom game;
    bytes original;
    bool header;

    explicit changed_project(bool copier_header = false)
        : game(build_game_rom()), original(rom_file(game, copier_header)), header(copier_header)
    {
        write_file("rom.sfc", original);
        EXPECT_EQ(extract_rom_file("rom.sfc"), 0);
        clear_failure();
    }
    // The image: the ROM file without its copier header.
    bytes rom() const
    {
        bytes file = read_file("rom.sfc");
        return header ? bytes(file.begin() + 0x200, file.end()) : file;
    }
    std::string path(int k) const { return graphic_file_path(game.graphics[static_cast<size_t>(k)].record); }
    bytes file(int k) const { return read_file(path(k)); }
    void edit(int k, const bytes& content) const { write_file(path(k), content); }
    void set_area(uint32_t position, uint32_t maximum) const
    {
        std::string xml = read_text("data.xml");
        xml = with_attribute(xml, "compressed_data_position", formatted("%X", position));
        write_text("data.xml", with_attribute(xml, "max_compressed_size", formatted("%X", maximum)));
    }
};

insert_options changed_only(bool share = false)
{
    insert_options options;
    options.only_changed = true;
    options.share_identical = share;
    return options;
}

int insert(const insert_options& options, insert_report* report = nullptr)
{
    clear_failure();
    insert_report local;
    return insert_graphics({}, options, report ? report : &local);
}

// The offsets at which two files differ.
std::vector<size_t> differing(const bytes& a, const bytes& b)
{
    std::vector<size_t> at;
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i)
        if (i >= a.size() || i >= b.size() || a[i] != b[i])
            at.push_back(i);
    return at;
}

uint32_t pointer_of(const bytes& rom, int k) { return get_le(rom, table_offset + 5 * static_cast<size_t>(k), 3); }

// What a record's stream decodes to in a ROM file without copier header.
bytes decoded(const bytes& rom, int k)
{
    uint32_t start = pointer_of(rom, k) & 0x3FFFFF;
    lz_unpacked out;
    EXPECT_EQ(lz_decode(rom.data() + start, rom.size() - start, get_le(rom, table_offset + 5 * size_t(k) + 3, 2), out), 0);
    return out.bytes;
}

// Every graphic of the ROM extracted afresh equals the files of the folder.
void expect_round_trip(const changed_project& t)
{
    std::vector<bytes> files;
    for (int k = 0; k < 356; ++k)
        files.push_back(t.file(k));
    fs::remove_all("arquivos");
    ASSERT_EQ(extract_rom_file("rom.sfc"), 0) << error_text;
    for (int k = 0; k < 356; ++k)
        EXPECT_EQ(t.file(k), files[static_cast<size_t>(k)]) << k;
}

// Free room of the data area counted here: the area minus the bytes of every
// live stream (the union of what each record's stream takes), the table and
// the boot areas.
uint64_t free_counted(const bytes& rom, uint64_t position, uint64_t maximum)
{
    std::vector<bool> taken(maximum, false);
    auto take = [&](uint64_t begin, uint64_t end) {
        for (uint64_t i = std::max(begin, position); i < std::min(end, position + maximum); ++i)
            taken[i - position] = true;
    };
    lz_unpacked out;
    for (int k = 0; k < 356; ++k) {
        uint64_t start = pointer_of(rom, k) & 0x3FFFFF;
        EXPECT_EQ(lz_decode(rom.data() + start, rom.size() - start, get_le(rom, table_offset + 5 * size_t(k) + 3, 2), out), 0);
        take(start, start + static_cast<uint64_t>(out.consumed));
    }
    take(table_offset, table_offset + 356 * 5);
    take(0x7FC0, 0x8000);
    take(0xFFC0, 0x10000);
    return static_cast<uint64_t>(std::count(taken.begin(), taken.end(), false));
}

// A graphic from `from` on whose full insertion's stream is well below the
// literals-only size, so that noise of its length packs larger.
bool compressible(const changed_project& t, const insert_report& full, int k)
{
    size_t n = t.file(k).size();
    return k % 50 != 3 && full.placements[static_cast<size_t>(k)].packed_size + 16 < n + n / 8;
}

int compressible_graphic(const changed_project& t, const insert_report& full, int from)
{
    for (int k = from; k < 356; ++k)
        if (compressible(t, full, k))
            return k;
    ADD_FAILURE() << "no compressible graphic";
    return from;
}

bytes noise(size_t n, uint64_t seed)
{
    test_random rng(seed);
    bytes out(n);
    for (uint8_t& b : out)
        b = static_cast<uint8_t>(rng.next());
    return out;
}

TEST(InsertChanged, OneEditChangesOnlyItsStreamAndPointer)
{
    struct start {
        const char* name;
        bool full_insertion_first;
        bool copier_header;
    };
    for (const start& s : {start{"after a fresh extraction", false, false}, start{"after a full insertion", true, false},
                           start{"with a copier header", false, true}}) {
        SCOPED_TRACE(s.name);
        changed_project t(s.copier_header);
        if (s.full_insertion_first) {
            ASSERT_EQ(insert({}), 0) << error_text;
        }
        const bytes before = t.rom();
        const int k = 120;
        bytes edited = t.file(k);
        for (size_t i = 0; i < edited.size(); ++i)
            edited[i] = static_cast<uint8_t>(edited[i] ^ (i % 7 == 0 ? 0x5A : 0));
        t.edit(k, edited);

        insert_report report;
        ASSERT_EQ(insert(changed_only(), &report), 0) << error_text;
        const bytes after = t.rom();
        ASSERT_EQ(report.placements.size(), 1u);
        const insert_placement& p = report.placements[0];
        EXPECT_EQ(p.entry_address, 0xC1E391u + 5 * k);
        EXPECT_EQ(p.old_pointer, pointer_of(before, k));
        EXPECT_EQ(p.new_pointer, pointer_of(after, k));
        EXPECT_EQ(report.unchanged, 355);
        EXPECT_EQ(report.data_written, p.packed_size);
        EXPECT_EQ(decoded(after, k), edited);

        const size_t stream = p.new_pointer & 0x3FFFFF;
        for (size_t at : differing(before, after)) {
            bool in_stream = at >= stream && at < stream + p.packed_size;
            bool in_pointer = at >= table_offset + 5 * k && at < table_offset + 5 * k + 3;
            EXPECT_TRUE(in_stream || in_pointer) << std::hex << at;
        }
        EXPECT_EQ(report.area_free, free_counted(after, 0x180000, 0x10CC8A));

        // Nothing changed since: not a byte differs.
        ASSERT_EQ(insert(changed_only(), &report), 0) << error_text;
        EXPECT_TRUE(report.placements.empty());
        EXPECT_EQ(t.rom(), after);
        expect_round_trip(t);
    }
}

TEST(InsertChanged, AGraphicThatGrowsMovesIntoFreeSpaceAndItsOldPlaceIsFreed)
{
    changed_project t;
    insert_report full;
    ASSERT_EQ(insert({}, &full), 0) << error_text;
    const int k = compressible_graphic(t, full, 40);
    const bytes original = t.file(k);
    t.edit(k, bytes(original.size(), 0));  // shrinks: packed over its own stream
    insert_report report;
    ASSERT_EQ(insert(changed_only(), &report), 0) << error_text;
    ASSERT_EQ(report.placements.size(), 1u);
    EXPECT_EQ(report.placements[0].kind, placement_in_place);
    EXPECT_EQ(report.placements[0].new_pointer, full.placements[static_cast<size_t>(k)].new_pointer);
    EXPECT_EQ(report.pointers_written, 0);
    EXPECT_LT(report.placements[0].packed_size, report.placements[0].old_packed_size);

    const bytes grown = noise(original.size(), 7);  // larger than the room it had
    t.edit(k, grown);
    const bytes before = t.rom();
    ASSERT_EQ(insert(changed_only(), &report), 0) << error_text;
    ASSERT_EQ(report.placements.size(), 1u);
    const insert_placement& p = report.placements[0];
    EXPECT_EQ(p.kind, placement_in_free);
    EXPECT_GE(p.new_pointer & 0x3FFFFF, 0x180000 + full.used);  // past every stream of the full insertion
    EXPECT_EQ(p.new_pointer >> 22, 1u);                         // banks 40-7F
    EXPECT_EQ(report.pointers_written, 1);
    EXPECT_EQ(decoded(t.rom(), k), grown);
    EXPECT_EQ(report.area_free, free_counted(t.rom(), 0x180000, 0x10CC8A));
    EXPECT_EQ(free_counted(t.rom(), 0x180000, 0x10CC8A) + p.packed_size,
              free_counted(before, 0x180000, 0x10CC8A) + p.old_packed_size);
    expect_round_trip(t);
}

TEST(InsertChanged, IdenticalGraphicsShareOneStreamUntilOneIsEdited)
{
    changed_project t;
    // Two graphics of one length, so that one content suits both records' sizes.
    int a = 10;
    int b = a + 1;
    while (b % 50 == 3 || t.file(b).size() != t.file(a).size())
        ++b;
    ASSERT_LT(b, 356);
    const bytes same = noise(t.file(a).size(), 3);
    t.edit(a, same);
    t.edit(b, same);
    insert_report report;
    ASSERT_EQ(insert(changed_only(true), &report), 0) << error_text;
    ASSERT_EQ(report.placements.size(), 2u);
    EXPECT_EQ(report.placements[0].new_pointer & 0x3FFFFF, report.placements[1].new_pointer & 0x3FFFFF);
    EXPECT_EQ(report.placements[1].kind, placement_shared);
    EXPECT_EQ(report.data_written, report.placements[0].packed_size);

    rom_space_map map = map_rom_space(t.rom().data(), t.rom().size(), 0x180000, 0x10CC8A);
    auto shared = std::find_if(map.streams.begin(), map.streams.end(),
                               [](const space_stream& s) { return s.records.size() == 2; });
    ASSERT_NE(shared, map.streams.end());
    EXPECT_EQ(shared->records, (std::vector<uint32_t>{0xC1E391u + 5u * uint32_t(a), 0xC1E391u + 5u * uint32_t(b)}));

    // One of them edited: the other keeps the shared stream, byte for byte.
    const bytes kept = t.rom();
    const uint32_t shared_pointer = pointer_of(kept, a);
    bytes other = same;
    other[0] ^= 0xFF;
    t.edit(b, other);
    ASSERT_EQ(insert(changed_only(true), &report), 0) << error_text;
    ASSERT_EQ(report.placements.size(), 1u);
    EXPECT_EQ(report.placements[0].entry_address, 0xC1E391u + 5u * static_cast<uint32_t>(b));
    EXPECT_NE(report.placements[0].new_pointer & 0x3FFFFF, shared_pointer & 0x3FFFFF);
    const bytes after = t.rom();
    EXPECT_EQ(pointer_of(after, a), shared_pointer);
    EXPECT_EQ(decoded(after, a), same);
    EXPECT_EQ(decoded(after, b), other);
    expect_round_trip(t);
}

TEST(InsertChanged, ChangedGraphicsThatDoNotFitAreRefusedNamingTheBytesMissing)
{
    changed_project t;
    insert_report full;
    ASSERT_EQ(insert({}, &full), 0) << error_text;
    t.set_area(0x180000, static_cast<uint32_t>(full.used));  // the area holds exactly the streams
    const int k = compressible_graphic(t, full, 200);
    const uint32_t old_size = full.placements[static_cast<size_t>(k)].packed_size;
    const bytes grown = noise(t.file(k).size(), 11);
    lz_encoder encoder;
    encoder.method = lz_reference;
    ASSERT_EQ(lz_compress(encoder, grown.data(), grown.size()), 0);
    const uint64_t missing = static_cast<uint64_t>(encoder.packed_size) - old_size;
    ASSERT_GT(missing, 0u);
    t.edit(k, grown);
    const bytes before = t.rom();

    for (bool dry_run : {false, true}) {
        insert_options options = changed_only();
        options.dry_run = dry_run;
        insert_report report;
        ASSERT_EQ(insert(options, &report), 1);
        EXPECT_EQ(report.missing, missing);
        // The changed graphic's own bytes, and the room it could have: the area
        // less the unchanged streams that would move (their bytes count on neither side).
        const auto needed = static_cast<unsigned long long>(encoder.packed_size);
        const unsigned long long room = static_cast<unsigned long long>(old_size);
        EXPECT_EQ(std::string(error_text),
                  formatted("Compressão insuficiente: os gráficos alterados precisam de %llx (%llu) bytes e a área "
                            "de dados tem %llx (%llu) livres; faltam %llx (%llu) bytes.",
                            needed, needed, room, room, static_cast<unsigned long long>(missing),
                            static_cast<unsigned long long>(missing)));
        EXPECT_EQ(t.rom(), before);
    }
}

// Best fit between two holes of the same size takes the lower one, so the
// same inputs give the same bytes whatever order the holes were made in.
TEST(InsertChanged, BestFitTiesGoToTheLowestAddress)
{
    changed_project t;
    insert_report full;
    ASSERT_EQ(insert({}, &full), 0) << error_text;
    auto packed_of = [](const bytes& content) {
        lz_encoder encoder;
        encoder.method = lz_reference;
        EXPECT_EQ(lz_compress(encoder, content.data(), content.size()), 0);
        return static_cast<uint32_t>(encoder.packed_size);
    };
    // Two graphics far apart whose streams take the same room.
    int low = -1, high = -1;
    for (int i = 0; i < 356 && high < 0; ++i) {
        if (!compressible(t, full, i) || full.placements[static_cast<size_t>(i)].packed_size < 48)
            continue;
        for (int j = i + 2; j < 356; ++j)
            if (compressible(t, full, j) &&
                full.placements[static_cast<size_t>(j)].packed_size == full.placements[static_cast<size_t>(i)].packed_size) {
                low = i;
                high = j;
                break;
            }
    }
    ASSERT_GE(high, 0) << "no two streams of one size";
    const uint32_t hole = full.placements[static_cast<size_t>(low)].packed_size;
    // Both grow and move out: their old places are two holes of that size.
    t.edit(high, noise(t.file(high).size(), 31));
    t.edit(low, noise(t.file(low).size(), 32));
    insert_report moved;
    ASSERT_EQ(insert(changed_only(), &moved), 0) << error_text;
    ASSERT_EQ(moved.placements.size(), 2u);
    for (const insert_placement& p : moved.placements)
        ASSERT_EQ(p.kind, placement_in_free);

    // A third graphic grown to fit either hole exactly or nearly.
    int k = -1;
    bytes grown;
    for (int c = 0; c < 356 && k < 0; ++c) {
        if (c == low || c == high || !compressible(t, full, c) ||
            full.placements[static_cast<size_t>(c)].packed_size + 8 > hole)
            continue;
        const bytes original = t.file(c);
        for (size_t m = original.size(); m > 0; --m) {
            bytes candidate = original;
            const bytes part = noise(m, 33);
            std::copy(part.begin(), part.end(), candidate.begin());
            uint32_t size = packed_of(candidate);
            if (size <= hole) {
                if (size > full.placements[static_cast<size_t>(c)].packed_size) {
                    k = c;
                    grown = candidate;
                }
                break;
            }
        }
    }
    ASSERT_GE(k, 0) << "no graphic to grow into the holes";
    t.edit(k, grown);
    insert_report report;
    ASSERT_EQ(insert(changed_only(), &report), 0) << error_text;
    ASSERT_EQ(report.placements.size(), 1u);
    EXPECT_EQ(report.placements[0].kind, placement_in_free);
    EXPECT_EQ(report.placements[0].new_pointer & 0x3FFFFF, full.placements[static_cast<size_t>(low)].new_pointer & 0x3FFFFF);
    expect_round_trip(t);
}

// Room that exists only in holes too small for the grown graphic: the movable
// streams are laid again from the area's start, and every graphic stays whole.
TEST(InsertChanged, HolesTooSmallForAGrownGraphicAreJoined)
{
    changed_project t;
    insert_report full;
    ASSERT_EQ(insert({}, &full), 0) << error_text;
    t.set_area(0x180000, static_cast<uint32_t>(full.used));  // no room past the streams
    int grown = -1;
    size_t largest = 0;
    for (int k = 0; k < 356; ++k) {
        if (compressible(t, full, k) && t.file(k).size() > largest) {
            largest = t.file(k).size();
            grown = k;
        }
    }
    ASSERT_GE(grown, 0);
    const uint64_t big = largest + (largest + 7) / 8;  // noise packs to about the literals' size
    const uint64_t growth = big - full.placements[static_cast<size_t>(grown)].packed_size;
    // Shrink graphics whose holes are each too small for it, far apart, until
    // their room together is enough.
    uint64_t room = 0;
    for (int k = 0; k < 356 && room < growth + 64; k += 9) {
        size_t n = t.file(k).size();
        uint32_t packed = full.placements[static_cast<size_t>(k)].packed_size;
        if (k == grown || k % 50 == 3 || packed < 40 || packed + 16 > big || packed + 16 > n + n / 8)
            continue;
        t.edit(k, bytes(n, 0));
        room += packed - 16;
    }
    ASSERT_GE(room, growth + 64);
    insert_report report;
    ASSERT_EQ(insert(changed_only(), &report), 0) << error_text;

    t.edit(grown, noise(largest, 5));
    ASSERT_EQ(insert(changed_only(), &report), 0) << error_text;
    EXPECT_TRUE(std::any_of(report.placements.begin(), report.placements.end(),
                            [](const insert_placement& p) { return p.kind == placement_moved; }));
    EXPECT_EQ(report.area_free, free_counted(t.rom(), 0x180000, static_cast<uint32_t>(full.used)));
    expect_round_trip(t);
}

// A changed graphic of another length is refused as a full insertion refuses
// it; with resize its record takes the new length, and it comes back whole.
TEST(InsertChanged, LengthsAreCheckedAndResizeRewritesTheRecord)
{
    changed_project t;
    const int k = 90;
    const bytes longer = noise(t.file(k).size() + 100, 9);
    t.edit(k, longer);
    const bytes before = t.rom();
    insert_report report;
    ASSERT_EQ(insert(changed_only(), &report), 1);
    EXPECT_EQ(report.failure, insert_length_refused);
    const unsigned declared = t.game.graphics[k].declared;
    EXPECT_EQ(std::string(error_text),
              formatted("O arquivo [%s] tem %u bytes, mas o registro %06x declara %u (aceitos de %u a %u bytes): o jogo "
                        "não veria o gráfico como está no arquivo. Nada foi gravado.",
                        t.path(k).c_str(), static_cast<unsigned>(longer.size()), t.game.graphics[k].record, declared,
                        declared, declared + 62));
    EXPECT_EQ(t.rom(), before);
    // One byte agrees as a full insertion says it.
    t.edit(k, bytes{7});
    ASSERT_EQ(insert(changed_only(), &report), 1);
    EXPECT_EQ(std::string(error_text),
              formatted("O arquivo [%s] tem 1 byte, mas o registro %06x declara %u (aceitos de %u a %u bytes): o jogo "
                        "não veria o gráfico como está no arquivo. Nada foi gravado.",
                        t.path(k).c_str(), t.game.graphics[k].record, declared, declared, declared + 62));
    EXPECT_EQ(t.rom(), before);
    t.edit(k, longer);

    insert_options resize = changed_only();
    resize.resize = true;
    ASSERT_EQ(insert(resize, &report), 0) << error_text;
    ASSERT_EQ(report.placements.size(), 1u);
    EXPECT_TRUE(report.placements[0].resized);
    EXPECT_EQ(get_le(t.rom(), table_offset + 5 * k + 3, 2), longer.size());
    EXPECT_EQ(decoded(t.rom(), k), longer);
    ASSERT_EQ(insert(changed_only(), &report), 0) << error_text;  // unchanged now
    EXPECT_TRUE(report.placements.empty());
    expect_round_trip(t);
}

TEST(InsertChanged, DryRunAndOutputLeaveTheRomAsItIs)
{
    changed_project t;
    t.edit(5, bytes(t.file(5).size(), 0x11));
    insert_options dry = changed_only();
    dry.dry_run = true;
    insert_report dry_report;
    ASSERT_EQ(insert(dry, &dry_report), 0) << error_text;
    EXPECT_EQ(t.rom(), t.original);
    ASSERT_EQ(dry_report.placements.size(), 1u);

    insert_options output = changed_only();
    output.output_path = "new.sfc";
    output.method = lz_optimal;
    insert_report report;
    ASSERT_EQ(insert(output, &report), 0) << error_text;
    EXPECT_EQ(t.rom(), t.original);
    const bytes written = read_file("new.sfc");
    EXPECT_EQ(decoded(written, 5), t.file(5));
    EXPECT_EQ(report.written_path, "new.sfc");
    EXPECT_EQ(report.area_free, dry_report.area_free + dry_report.placements[0].packed_size -
                                    report.placements[0].packed_size);
}

// Rounds of edits, sizes growing and shrinking, in an area with little more
// room than the live streams: every round fits, and the free room is always
// the area minus the live streams.
TEST(InsertChanged, FiftyRoundsOfEditsNeitherRunOutOfRoomNorLeakIt)
{
    changed_project t;
    insert_report full;
    ASSERT_EQ(insert({}, &full), 0) << error_text;
    // Twenty graphics are edited; the area has just the room for all of them
    // at their largest (a stream of literals only) at once.
    std::vector<int> edited;
    uint64_t slack = 0;
    for (int k = 7; edited.size() < 20; k += 17) {
        if (k % 50 == 3)
            continue;  // its declared size covers only part of its file
        edited.push_back(k);
        size_t n = t.file(k).size();
        slack += n + (n + 7) / 8 - full.placements[static_cast<size_t>(k)].packed_size;
    }
    const uint32_t maximum = static_cast<uint32_t>(full.used + slack);
    t.set_area(0x180000, maximum);
    test_random rng(2024);
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        for (int edits = rng.range(1, 4); edits > 0; --edits) {
            int k = edited[rng.below(edited.size())];
            bytes content = t.file(k);
            size_t n = content.size();
            switch (rng.range(0, 2)) {
            case 0: content.assign(n, static_cast<uint8_t>(rng.next())); break;  // shrinks
            case 1: content = noise(n, rng.next64()); break;                     // grows
            default: content[rng.below(n)] ^= 0x80; break;                       // about the same
            }
            t.edit(k, content);
        }
        insert_report report;
        ASSERT_EQ(insert(changed_only(), &report), 0) << error_text;
        ASSERT_EQ(report.area_free, free_counted(t.rom(), 0x180000, maximum));
    }
    expect_round_trip(t);
}

// Records that data.xml does not list, and records that share a stream, in
// rounds of random edits: every record that is not listed keeps its pointer
// and the bytes its stream decodes to, every listed one decodes to its file,
// and the free room is the area minus the live streams.
TEST(InsertChanged, UnlistedAndSharedRecordsKeepTheirGraphicsThroughRounds)
{
    game_rom game = build_game_rom();
    for (int k : {60, 61, 62})  // three records on record 59's stream
        put_record(game.image, k, game.graphics[59].pointer, game.graphics[59].declared);
    scratch_folder folder;
    write_file("rom.sfc", game.image);
    ASSERT_EQ(extract_rom_file("rom.sfc"), 0) << error_text;
    // Every third record is left out of data.xml.
    std::string xml = read_text("data.xml");
    std::vector<int> listed;
    for (int k = 0; k < 356; ++k) {
        if (k % 3 != 1) {
            listed.push_back(k);
            continue;
        }
        std::string line = formatted("\t<file pointer=\"%06x\"", 0xC1E391 + 5 * k);
        size_t at = xml.find(line);
        ASSERT_NE(at, std::string::npos);
        xml.erase(at, xml.find('\n', at) + 1 - at);
    }
    size_t end = 0x200000;
    for (const game_graphic& g : game.graphics)
        end += g.packed_size;
    const uint32_t maximum = static_cast<uint32_t>(end + 0x2000 - 0x200000);
    xml = with_attribute(xml, "compressed_data_position", "200000");
    write_text("data.xml", with_attribute(xml, "max_compressed_size", formatted("%X", maximum)));

    const bytes original = read_file("rom.sfc");
    test_random rng(77);
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        for (int edits = rng.range(1, 6); edits > 0; --edits) {
            int k = listed[rng.below(listed.size())];
            if (k % 50 == 3)
                continue;
            bytes content = read_file(graphic_file_path(game.graphics[static_cast<size_t>(k)].record));
            if (rng.chance(50))
                content.assign(content.size(), static_cast<uint8_t>(rng.next()));
            else
                content = noise(content.size(), rng.next64());
            write_file(graphic_file_path(game.graphics[static_cast<size_t>(k)].record), content);
        }
        insert_report report;
        ASSERT_EQ(insert(changed_only(rng.chance(50)), &report), 0) << error_text;
        const bytes rom = read_file("rom.sfc");
        for (int k = 0; k < 356; ++k) {
            if (k % 3 == 1) {
                const size_t record = table_offset + 5 * size_t(k);
                ASSERT_TRUE(std::equal(rom.begin() + long(record), rom.begin() + long(record + 5),
                                       original.begin() + long(record)))
                    << k;
                ASSERT_EQ(decoded(rom, k), decoded(original, k)) << k;
            } else {
                ASSERT_EQ(decoded(rom, k), read_file(graphic_file_path(game.graphics[static_cast<size_t>(k)].record)))
                    << k;
            }
        }
        ASSERT_EQ(report.area_free, free_counted(rom, 0x200000, maximum));
    }
}

TEST(RomSpace, MapsEveryStreamAndTheFreeExtentsOfTheArea)
{
    changed_project t;
    const bytes rom = t.rom();
    // The game's streams lie back to back from 0x200000.
    rom_space_map map = map_rom_space(rom.data(), rom.size(), 0x1F0000, 0x20000);
    ASSERT_EQ(map.streams.size(), 356u);
    uint64_t end = 0x200000;
    for (const game_graphic& g : t.game.graphics)
        end += g.packed_size;
    EXPECT_EQ(map.streams.front().extent.begin, 0x200000u);
    EXPECT_EQ(map.streams.back().extent.end, end);
    EXPECT_EQ(map.image_stream_bytes, end - 0x200000);
    EXPECT_EQ(map.area_stream_bytes, end - 0x200000);
    ASSERT_EQ(map.free.size(), 2u);
    EXPECT_EQ(map.free[0].begin, 0x1F0000u);
    EXPECT_EQ(map.free[0].end, 0x200000u);
    EXPECT_EQ(map.free[1].begin, end);
    EXPECT_EQ(map.free[1].end, 0x210000u);
    EXPECT_EQ(map.area_free_bytes, 0x20000 - (end - 0x200000));

    // An area over the table and the HiROM header: they are never free; an
    // area past 0x400000 ends there.
    map = map_rom_space(rom.data(), rom.size(), 0xFF00, 0x1F000);
    EXPECT_EQ(map.area_reserved_bytes, 0x40u + 356 * 5);
    EXPECT_EQ(map.area_free_bytes, 0x1F000u - 0x40 - 356 * 5);
    map = map_rom_space(rom.data(), rom.size(), 0x3FF000, 0x10000);
    EXPECT_EQ(map.area.end, 0x400000u);
    EXPECT_EQ(map.area_free_bytes, 0x1000u);
}

}  // namespace
