/*
 * Builds byte arrays to feed a codec: drawn graphics shaped like SNES data, a fixed set of stress
 * inputs, and seeded inputs of a chosen kind. The graphic makers paint palette indexes on a
 * canvas, which append_tiles turns into planar tile bytes; tilemap writes its entries directly.
 * Random choices come from one test_random shared by reference along each path, so the bytes
 * depend on the order of draws: adding, dropping or moving a draw changes what follows it.
 * append_kind and make_stress_inputs build similar patterns separately, so a change to one does
 * not reach the other.
 */
#include "support/corpus.h"

#include "gfx/tiles.h"
#include "support/synthetic_rom.h"

#include <algorithm>
#include <cmath>

namespace {

// A picture of palette indexes, cut into 8x8 tiles in reading order.
struct canvas {
    int w, h;
    std::vector<uint8_t> px;
    canvas(int width, int height) : w(width), h(height), px(static_cast<size_t>(width * height), 0) {}
    // Does no bounds check; x and y must lie inside the picture, as they do in the loops that walk
    // a whole canvas.
    uint8_t& at(int x, int y) { return px[static_cast<size_t>(y * w + x)]; }
    // Ignores points outside the picture, so shapes may hang over an edge without their callers
    // clipping them.
    void put(int x, int y, int c)
    {
        if (x >= 0 && y >= 0 && x < w && y < h)
            at(x, y) = static_cast<uint8_t>(c);
    }
};

// The picture as SNES planar tiles in reading order (every canvas here is a
// whole number of tiles), written the way gmtool bin writes them.
void append_tiles(const canvas& c, int bpp, byte_string& out)
{
    tile_layout layout;
    layout.bpp = bpp;
    layout.tiles_per_row = c.w / tile_side;
    layout.tiles = static_cast<size_t>(c.w / tile_side) * static_cast<size_t>(c.h / tile_side);
    indexed_picture picture;
    picture.width = static_cast<uint32_t>(c.w);
    picture.height = static_cast<uint32_t>(c.h);
    picture.pixels = c.px;
    // Grow out first and take the pointer afterwards, since resize may move the buffer. Bytes
    // already there stay, so repeated calls lay frames end to end: a 16x16 canvas at 4 bpp adds 4
    // tiles of 32 bytes, 128 in all.
    size_t at = out.size();
    out.resize(at + layout.tiles * tile_bytes(bpp));
    picture_to_tiles(picture, layout, out.data() + at);
}

// Tests each pixel of the bounding square against the ellipse equation. The extra 0.5 rounds the
// tips and keeps a zero radius from dividing by zero. With rx = 3 on the centre row, a pixel 2
// away gives d = 0.33 and is filled, 3 away gives 0.73 and is outline, 4 away is outside. Filled
// pixels below the centre take colour fill + 1.
void ellipse(canvas& c, int cx, int cy, int rx, int ry, int fill, int outline)
{
    for (int y = cy - ry - 1; y <= cy + ry + 1; ++y)
        for (int x = cx - rx - 1; x <= cx + rx + 1; ++x) {
            double dx = (x - cx) / (rx + 0.5), dy = (y - cy) / (ry + 0.5);
            double d = dx * dx + dy * dy;
            if (d <= 1.0)
                c.put(x, y, d > 0.7 ? outline : fill + (y > cy ? 1 : 0));
        }
}

// The outline lies within the w by h area, so a limb 3 pixels wide keeps one column of fill.
void box(canvas& c, int x0, int y0, int w, int h, int fill, int outline)
{
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            c.put(x, y, (x == x0 || y == y0 || x == x0 + w - 1 || y == y0 + h - 1) ? outline : fill);
}

// Animation frames of one character: the same design, limbs and offsets moving.
byte_string sprite_sheet(test_random& r)
{
    static const int sizes[][2] = {{16, 16}, {16, 32}, {32, 32}, {24, 32}, {32, 48}};
    const int* s = sizes[r.below(5)];
    int w = s[0], h = s[1];
    int frames = r.range(3, 14);
    // Chosen once per sheet, outside the frame loop, so frames differ only by bob, swing and the
    // random touches and share much of their data.
    int body = r.range(4, 7), skin = r.range(2, 3), detail = r.range(8, 12);
    int head_r = std::max(3, w / 5 + r.range(-1, 1));
    byte_string out;
    for (int f = 0; f < frames; ++f) {
        canvas c(w, h);
        int bob = (f % 4 == 1 || f % 4 == 3) ? 1 : 0;
        // Runs -1, 0, 1, 2 and is added for the left limb but subtracted for the right, so they
        // move against each other: at w = 16 they start at x 3 and 10, then 4 and 9, 5 and 8, 6
        // and 7.
        int swing = (f % 4) - 1;
        ellipse(c, w / 2, head_r + 1 + bob, head_r, head_r, skin, 1);
        ellipse(c, w / 2, h / 2 + bob, w / 3, h / 4, body, 1);
        box(c, w / 2 - w / 4 + swing, h * 3 / 4, 3, h / 4 - 1, body + 2, 1);
        box(c, w / 2 + w / 4 - 3 - swing, h * 3 / 4, 3, h / 4 - 1, body + 2, 1);
        c.put(w / 2 - 2, head_r + bob, detail);
        c.put(w / 2 + 1, head_r + bob, detail);
        for (int k = r.range(0, 6); k > 0; --k)  // a few hand-drawn touches per frame
            c.put(r.pick(w), r.pick(h), r.range(9, 15));
        append_tiles(c, 4, out);
    }
    return out;
}

// A 2bpp font: strokes on a 5x7 grid, with a drop shadow in colour 2.
byte_string font(test_random& r)
{
    int glyphs = r.range(48, 220);
    bool tall = r.chance(30);
    byte_string out;
    for (int g = 0; g < glyphs; ++g) {
        canvas c(8, tall ? 16 : 8);
        if (g != 0) {  // glyph 0 is the blank
            int strokes = r.range(2, 5);
            for (int k = 0; k < strokes; ++k) {
                int x0 = r.range(1, 5), y0 = r.range(0, 6), x1 = r.range(1, 5), y1 = r.range(0, 6);
                // The longer axis sets the step count, so a line has no gaps. Equal end points
                // give 0 steps, and the checks below then draw one dot instead of dividing by
                // zero.
                int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
                for (int t = 0; t <= steps; ++t) {
                    int x = steps ? x0 + (x1 - x0) * t / steps : x0;
                    // A tall glyph doubles y and paints two rows per point. The lowest shadow row
                    // is then 6 * 2 + 2 = 14, still inside the 16 rows.
                    int y = (steps ? y0 + (y1 - y0) * t / steps : y0) * (tall ? 2 : 1);
                    c.put(x + 1, y + 1, 2);
                    c.put(x, y, 1);
                    if (tall) {
                        c.put(x + 1, y + 2, 2);
                        c.put(x, y + 1, 1);
                    }
                }
            }
        }
        append_tiles(c, 2, out);
    }
    return out;
}

// Background tiles: bricks, soil, water, stone; some repeated or nearly so.
byte_string background_tiles(test_random& r)
{
    int tiles = r.range(64, 560);
    int style = r.pick(4);
    byte_string out;
    byte_string previous;
    for (int t = 0; t < tiles; ++t) {
        // The empty check comes first because the first tile has nothing to repeat. previous is
        // left as it is, so one tile can repeat several times in a row.
        if (!previous.empty() && r.chance(18)) {  // the same tile again
            out.insert(out.end(), previous.begin(), previous.end());
            continue;
        }
        canvas c(8, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                int v;
                switch (style) {
                case 0:  // bricks with mortar lines and a little grain
                    // Mortar fills every fourth row and one column in eight; that column shifts by
                    // 4 between the two courses and by one pixel per tile number.
                    v = (y % 4 == 3 || (x + (y / 4) * 4 + t) % 8 == 0) ? 1 : 2 + (r.chance(15) ? r.pick(3) : 0);
                    break;
                case 1:  // soil: clustered noise over a few colours
                    v = 4 + ((x * 3 + y * 5 + t) % 7 < 2 ? 1 : 0) + (r.chance(25) ? r.pick(3) : 0);
                    break;
                case 2:  // water: waves shifted per tile
                    // The wave reaches 5 only at a full crest, where % 5 folds it to 0, so colours
                    // stay within 8 to 12.
                    v = 8 + static_cast<int>(2.5 + 2.5 * std::sin((x + t * 2) * 0.8 + y * 0.4)) % 5;
                    break;
                default:  // stone: flat areas with cracks
                    // The edge between the two greys steps left as y grows: colour 11 starts at x
                    // = 6 in rows 0 to 2, at 5 in rows 3 to 5 and at 4 below.
                    v = r.chance(8) ? 1 : 10 + (x > 5 - y / 3 ? 1 : 0);
                    break;
                }
                c.at(x, y) = static_cast<uint8_t>(v);
            }
        // append_tiles only appends, so without the clear previous would hold all earlier tiles
        // and each repeat would copy them too.
        previous.clear();
        append_tiles(c, 4, previous);
        out.insert(out.end(), previous.begin(), previous.end());
    }
    return out;
}

// A screen of 16-bit entries: sky, a ground of 2x2 blocks, scattered decor.
byte_string tilemap(test_random& r)
{
    int w = 32, h = r.chance(50) ? 32 : 64;
    int ground = h / 2 + r.range(-6, 6);
    int sky = r.range(0, 3), block = r.range(16, 200) & ~1, palette = r.range(0, 7);
    byte_string out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int tile, pal = palette;
            if (y < ground) {
                tile = sky;
                if (r.chance(4))
                    tile = 4 + r.pick(8);  // a cloud or a star
            } else {
                // The lower pair of a block is numbered 16 above the upper: block 40 gives 40, 41
                // over 56, 57. Counting rows from ground puts the upper pair first whether ground
                // is odd or even.
                tile = block + (x & 1) + (((y - ground) & 1) << 4);
                if (r.chance(6))
                    tile += 2 * r.range(1, 3);
                pal = (palette + 1) & 7;
            }
            // The tile number takes bits 0 to 9 and the palette bits 10 to 12. Tile numbers stay
            // far below 1024, so they cannot spill into the palette. Tile 41 with palette 3 gives
            // 0x0C29, stored as 29 0C.
            uint16_t entry = static_cast<uint16_t>(tile | pal << 10 | (r.chance(3) ? 0x4000 : 0));
            out.push_back(static_cast<uint8_t>(entry & 0xFF));
            out.push_back(static_cast<uint8_t>(entry >> 8));
        }
    return out;
}

// Mostly transparent graphics: sparks, small items, a status bar.
byte_string sparse_graphic(test_random& r)
{
    int frames = r.range(4, 24);
    byte_string out;
    for (int f = 0; f < frames; ++f) {
        canvas c(16, 16);
        // Dots may land on each other, so this is an upper bound. With the frame's shift of -1 to
        // 1 they stay within 3 to 12.
        int dots = r.range(0, 10);
        for (int k = 0; k < dots; ++k)
            c.put(r.range(4, 11) + (f % 3) - 1, r.range(4, 11), r.range(1, 15));
        if (r.chance(40))
            ellipse(c, 8, 8, 1 + f % 4, 1 + f % 4, 3, 2);
        append_tiles(c, 4, out);
    }
    return out;
}

// A dithered picture: high entropy in every bitplane.
byte_string noisy_graphic(test_random& r)
{
    int w = 8 * r.range(4, 16), h = 8 * r.range(4, 8);
    canvas c(w, h);
    static const int dither[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    double fx = r.range(1, 9) * 0.05, fy = r.range(1, 9) * 0.05;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double v = 7.5 + 7.0 * std::sin(x * fx + std::cos(y * fy) * 2.0) + r.range(-2, 2);
            // Works in sixteenths of a level, so the 4x4 matrix decides which pixels round up: v =
            // 7.5 gives 120, which becomes level 7 where the matrix holds less than 8 and level 8
            // elsewhere. Noise can push v below 0 or above 15, hence the clamp.
            int level = static_cast<int>(v * 16) + dither[y & 3][x & 3];
            c.at(x, y) = static_cast<uint8_t>(std::clamp(level / 16, 0, 15));
        }
    byte_string out;
    append_tiles(c, 4, out);
    return out;
}

}  // namespace

std::vector<corpus_graphic> make_project_corpus()
{
    struct share {
        const char* kind;
        int count;
        byte_string (*make)(test_random&);
    };
    // The counts add up to 356. Changing a count or the order of rows also changes the graphics
    // made after it.
    static const share shares[] = {
        {"sprites", 150, sprite_sheet}, {"font", 30, font},          {"background", 80, background_tiles},
        {"tilemap", 50, tilemap},       {"sparse", 30, sparse_graphic}, {"noisy", 16, noisy_graphic},
    };
    std::vector<corpus_graphic> all;
    // After making the graphics, this same generator drives the shuffle, which walks down from the
    // last entry and swaps each with one at or before it.
    test_random r(0x6D6F6C7461ull);
    for (const share& s : shares)
        for (int i = 0; i < s.count; ++i) {
            byte_string b = s.make(r);
            if (b.size() > 58254)
                b.resize(58254);
            all.push_back({s.kind, std::move(b)});
        }
    // Interleave the kinds the way a real table mixes them.
    for (size_t i = all.size(); i > 1; --i)
        std::swap(all[i - 1], all[r.below(i)]);
    return all;
}

std::vector<stress_input> make_stress_inputs(size_t size)
{
    std::vector<stress_input> inputs;
    test_random r(0x737472657373ull);
    // Fillers may run past size, since they append whole blocks; the resize cuts the excess. They
    // share r, so a new input that draws from it belongs at the end if the existing ones are to
    // keep their bytes.
    auto add = [&](const char* name, auto fill) {
        byte_string b;
        b.reserve(size);
        fill(b);
        b.resize(size);
        inputs.push_back({name, std::move(b)});
    };
    add("random", [&](byte_string& b) {
        while (b.size() < size)
            b.push_back(static_cast<uint8_t>(r.next()));
    });
    add("one_value", [&](byte_string& b) { b.assign(size, 0x00); });
    add("two_symbols", [&](byte_string& b) {
        while (b.size() < size)
            b.push_back(r.chance(50) ? 0x00 : 0xFF);
    });
    add("tiles_zero_runs", [&](byte_string& b) {
        while (b.size() < size) {
            canvas c(16, 16);
            if (r.chance(60))
                ellipse(c, r.range(4, 11), r.range(4, 11), r.range(1, 5), r.range(1, 5), r.range(2, 9), 1);
            append_tiles(c, 4, b);
        }
    });
    add("period_100", [&](byte_string& b) {
        byte_string block;
        for (int i = 0; i < 100; ++i)
            block.push_back(static_cast<uint8_t>(r.next()));
        while (b.size() < size)
            b.insert(b.end(), block.begin(), block.end());
    });
    add("short_of_63", [&](byte_string& b) {
        // A 62-byte block again and again, each copy followed by a different byte.
        byte_string block;
        for (int i = 0; i < 62; ++i)
            block.push_back(static_cast<uint8_t>(r.below(4)));
        // Block bytes are 0 to 3 and separators 0x80 or more, so a separator never looks like
        // block data. The copy at 63 matches the one at 0 for 62 bytes, then stops unless both
        // separators drew the same value.
        while (b.size() < size) {
            b.insert(b.end(), block.begin(), block.end());
            b.push_back(static_cast<uint8_t>(0x80 + r.below(128)));
        }
    });
    for (size_t span : {size_t(1023), size_t(1024)})
        add(span == 1023 ? "sources_1023_back" : "sources_1024_back", [&](byte_string& b) {
            while (b.size() < size) {
                // Start of this piece: span random bytes, then 60 that repeat its beginning. At i
                // = span the byte read is b[at], exactly span back.
                size_t at = b.size();
                for (size_t i = 0; i < span + 60; ++i)
                    b.push_back(i >= span ? b[at + i - span] : static_cast<uint8_t>(r.next()));
            }
        });
    return inputs;
}

// The names follow the order of input_kind, and k indexes them directly, so it must be from 0 to
// below kind_count.
const char* kind_name(int k)
{
    static const char* names[] = {"random", "one value", "two symbols", "tiles", "long period",
                                  "short of 63", "far sources", "mixed"};
    return names[k];
}

// Appends exactly n bytes and leaves earlier ones alone; inner loops also check end, so a pattern
// may be cut anywhere.
void append_kind(byte_string& out, int kind, size_t n, test_random& rng)
{
    size_t end = out.size() + n;
    switch (kind) {
    case kind_random:
        while (out.size() < end)
            out.push_back(static_cast<uint8_t>(rng.next()));
        break;
    case kind_one_value: {
        uint8_t v = static_cast<uint8_t>(rng.next());
        out.resize(end, v);
        break;
    }
    case kind_two_symbols: {
        // The offset from a is 1 to 255 modulo 256, so b always differs from a: a = 250 with a
        // draw of 9 gives 260, stored as 4.
        uint8_t a = static_cast<uint8_t>(rng.next()), b = static_cast<uint8_t>(a + 1 + rng.below(255));
        while (out.size() < end)
            out.push_back(rng.below(2) ? a : b);
        break;
    }
    case kind_tiles:
        while (out.size() < end) {
            // A row of 8 pixels in 4 bitplanes: mostly transparent, some solid.
            int shape = static_cast<int>(rng.below(6));
            for (int row = 0; row < 8 && out.size() < end; ++row) {
                uint8_t mask = shape == 0 ? 0 : static_cast<uint8_t>(rng.below(3) == 0 ? rng.next() : 0x3C);
                for (int plane = 0; plane < 2 && out.size() < end; ++plane)
                    out.push_back(shape < 3 ? 0 : static_cast<uint8_t>(mask & (plane ? 0xF0 : 0xFF)));
            }
        }
        break;
    case kind_long_period: {
        byte_string block;
        size_t period = 64 + rng.below(237);
        for (size_t i = 0; i < period; ++i)
            block.push_back(static_cast<uint8_t>(rng.next()));
        for (size_t i = 0; out.size() < end; ++i)
            out.push_back(block[i % period]);
        break;
    }
    case kind_short_of_63: {
        byte_string block;
        size_t len = 60 + rng.below(3);
        for (size_t i = 0; i < len; ++i)
            block.push_back(static_cast<uint8_t>(rng.below(4)));
        while (out.size() < end) {
            for (size_t i = 0; i < len && out.size() < end; ++i)
                out.push_back(block[i]);
            if (out.size() < end)
                out.push_back(static_cast<uint8_t>(0x80 + rng.below(128)));
        }
        break;
    }
    case kind_far_sources:
        while (out.size() < end) {
            // Copies are taken relative to this piece's start, so bytes already in out are never
            // the source. A piece cut before span bytes holds no repeat.
            size_t at = out.size();
            size_t span = rng.below(2) ? 1023 : 1024;
            for (size_t i = 0; i < span + 40 && out.size() < end; ++i)
                out.push_back(i >= span ? out[at + i - span] : static_cast<uint8_t>(rng.next()));
        }
        break;
    default:
        // Drawing below kind_mixed keeps this from choosing itself, so the recursion is one level
        // deep. Each piece has at least 1 byte and at most what is left, so the loop ends exactly
        // at end.
        while (out.size() < end)
            append_kind(out, static_cast<int>(rng.below(kind_mixed)), std::min<size_t>(end - out.size(), 1 + rng.below(3000)),
                        rng);
        break;
    }
    out.resize(end);
}

byte_string make_input(int kind, size_t n, uint64_t seed)
{
    test_random rng(seed);
    byte_string out;
    append_kind(out, kind, n, rng);
    return out;
}
