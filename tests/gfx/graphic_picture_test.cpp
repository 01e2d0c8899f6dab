// Export and import on buffers: the round trip over a whole synthetic project,
// what image editors save back, and each refused PNG with its reason.
#include <gtest/gtest.h>

#include "gfx/graphic_picture.h"
#include "gfx/png_fixtures.h"
#include "support/synthetic_rom.h"

namespace {

// Builds PNGs in memory and runs them through png_from_graphic and graphic_from_png, with no file
// on disk. The helpers form a chain: exported makes the PNG, record_of takes out the text that
// export stored in it, picture_of gives the pixels, and rgb_fixture or a hand-filled png_fixture
// joins pixels and record again as an editor would save them. Import then has to give the exact
// bytes, tail included, or a status with the first faulty pixel. exported and import share the
// default name c1e391, so that the record matches.
std::vector<uint8_t> exported(const bytes& graphic, int bpp, int per_row, const palette& colours,
                              const std::string& name = "c1e391")
{
    std::vector<uint8_t> png;
    std::string fault;
    EXPECT_EQ(png_from_graphic(graphic.data(), graphic.size(), name, bpp, per_row, colours, png, fault), 0) << fault;
    return png;
}

// A palette of distinct colours, like most game palettes.
palette distinct_colours(int bpp)
{
    palette colours;
    // Green, 255 - i, differs for each i, so no two colours are equal even where red would wrap
    // past 255. Colour 3 is (21, 252, 10).
    for (int i = 0; i < (1 << bpp); ++i)
        colours.push_back(rgb_colour{static_cast<uint8_t>(i * 7), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 3 + 1)});
    return colours;
}

// The graphic's picture as export lays it out.
indexed_picture picture_of(const bytes& graphic, int bpp, int per_row)
{
    // Bytes past the last whole tile do not show in the picture: 223 bytes at 4bpp give 6 tiles,
    // and the other 31 travel only in the record.
    tile_layout layout{bpp, per_row, graphic.size() / tile_bytes(bpp)};
    indexed_picture picture;
    tiles_to_picture(graphic.data(), layout, picture);
    return picture;
}

// The picture's pixels as RGB samples of colours, with the export's record.
png_fixture rgb_fixture(const indexed_picture& picture, const palette& colours, const std::string& record)
{
    png_fixture f;
    f.width = picture.width;
    f.height = picture.height;
    f.colour_type = PNG_COLOR_TYPE_RGB;
    for (uint8_t p : picture.pixels) {
        f.samples.push_back(colours[p].red);
        f.samples.push_back(colours[p].green);
        f.samples.push_back(colours[p].blue);
    }
    if (!record.empty())
        f.texts.emplace_back("gmtools", record);
    return f;
}

std::string record_of(const std::vector<uint8_t>& png)
{
    decoded_png image;
    std::string fault;
    EXPECT_EQ(decode_png(png.data(), png.size(), image, fault), png_read_ok);
    return image.record_text;
}

// With bpp 0 no depth is given and import takes it from the record; any other value must agree
// with the record when there is one.
int import(const std::vector<uint8_t>& png, bytes& out, graphic_import_problem& problem, int bpp = 0,
           const std::string& name = "c1e391")
{
    return graphic_from_png(png.data(), png.size(), name, bpp, out, problem);
}

}  // namespace

// Every graphic of the synthetic project, every depth, several widths: the
// bytes come back exactly, tails past the last whole tile included.
TEST(GfxRoundTrip, EveryGraphicEveryDepthSeveralWidths)
{
    std::vector<bytes> graphics;
    for (int k = 0; k < 356; ++k)
        graphics.push_back(graphic_bytes(k));
    graphics.push_back(bytes{});           // empty
    graphics.push_back(bytes(15, 0xA7));   // shorter than any tile
    graphics.push_back(bytes(65535 + 62, 0x5C));  // the largest a record can give
    for (int bpp : {2, 4, 8}) {
        palette colours = bpp == 8 ? grey_ramp(8) : distinct_colours(bpp);
        for (int per_row : {1, 3, 16, 32}) {
            for (size_t k = 0; k < graphics.size(); ++k) {
                const bytes& graphic = graphics[k];
                std::vector<uint8_t> png = exported(graphic, bpp, per_row, colours);
                bytes back;
                graphic_import_problem problem;
                ASSERT_EQ(import(png, back, problem), import_ok)
                    << "graphic " << k << " bpp " << bpp << " width " << per_row << " status " << problem.status;
                ASSERT_EQ(back, graphic) << "graphic " << k << " bpp " << bpp << " width " << per_row;
            }
        }
    }
}

TEST(GfxRoundTrip, RecordKeepsWhatImportNeeds)
{
    bytes graphic = graphic_bytes(5);  // 186 bytes: 5 tiles of 32 and 26 more at 4bpp
    ASSERT_EQ(graphic.size(), 186u);
    std::vector<uint8_t> png = exported(graphic, 4, 3, grey_ramp(4));
    std::string record = record_of(png);
    // rfind from position 0 matches only at the start, so this is a prefix test. The tail and the
    // colours are checked below from the parsed record.
    EXPECT_EQ(record.rfind("version=1;graphic=c1e391;bpp=4;tiles_per_row=3;length=186;tail=", 0), 0u) << record;
    picture_record read;
    ASSERT_TRUE(read_picture_record(record, read));
    EXPECT_EQ(read.tail, bytes(graphic.begin() + 160, graphic.end()));
    EXPECT_EQ(read.colours, grey_ramp(4));
    decoded_png image;
    std::string fault;
    ASSERT_EQ(decode_png(png.data(), png.size(), image, fault), png_read_ok);
    EXPECT_EQ(image.kind, png_indexed);
    EXPECT_EQ(image.bit_depth, 4);
    // 3 tiles of 8 pixels make 24; 5 tiles need a second row, so the height is 16 and one cell is
    // filler.
    EXPECT_EQ(image.width, 24u);
    EXPECT_EQ(image.height, 16u);
    EXPECT_EQ(image.image_palette.size(), 16u);
}

// What editors write instead of the exported indexed PNG: the same colours as
// RGB, RGBA, 16-bit RGB, greyscale of the ramp's depth, or indexed with the
// palette reordered and trimmed. All give the edited bytes exactly.
TEST(GfxImport, EditorVariantsOfTheSameColours)
{
    bytes graphic = graphic_bytes(9);
    palette colours = distinct_colours(4);
    std::vector<uint8_t> png = exported(graphic, 4, 4, colours);
    std::string record = record_of(png);
    indexed_picture picture = picture_of(graphic, 4, 4);
    picture.pixels[0] = 13;
    picture.pixels[picture.width + 5] = 2;
    // The tiles come from the edited picture and the tail from the original graphic, since no
    // pixel shows it.
    bytes expected(graphic.size());
    tile_layout layout{4, 4, graphic.size() / 32};
    picture_to_tiles(picture, layout, expected.data());
    std::copy(graphic.begin() + static_cast<long>(layout.tiles * 32), graphic.end(),
              expected.begin() + static_cast<long>(layout.tiles * 32));

    std::vector<png_fixture> variants;
    variants.push_back(rgb_fixture(picture, colours, record));
    png_fixture rgba = rgb_fixture(picture, colours, record);
    rgba.colour_type = PNG_COLOR_TYPE_RGB_ALPHA;
    rgba.samples.clear();
    for (uint8_t p : picture.pixels)
        rgba.samples.insert(rgba.samples.end(), {colours[p].red, colours[p].green, colours[p].blue, 0xFF});
    variants.push_back(rgba);
    png_fixture wide = rgb_fixture(picture, colours, record);
    wide.bit_depth = 16;
    wide.samples.clear();
    // Each 16-bit sample is the 8-bit one written twice: red of colour 13 is 91 or 0x5B, so
    // 0x5B5B, which is 91 * 257, its exact 16-bit form. Equal halves also make the byte order
    // irrelevant.
    for (uint8_t p : picture.pixels)
        for (uint8_t c : {colours[p].red, colours[p].green, colours[p].blue})
            wide.samples.insert(wide.samples.end(), {c, c});
    variants.push_back(wide);
    // Indexed, palette reversed and only the colours used kept.
    png_fixture reordered;
    reordered.width = picture.width;
    reordered.height = picture.height;
    reordered.bit_depth = 8;
    // Holds -1 for unused and 0 for used at first, then the colour's place in the new palette. The
    // loop goes down from 15, so colours 15, 13 and 2 in use would get places 0, 1 and 2. The
    // first place, 0, does not clash with the mark, because each slot is looked at once.
    std::vector<int> slot(16, -1);
    for (uint8_t p : picture.pixels)
        if (slot[p] < 0)
            slot[p] = 0;
    for (size_t c = 16; c-- > 0;)
        if (slot[c] == 0) {
            slot[c] = static_cast<int>(reordered.plte.size());
            reordered.plte.push_back(png_color{colours[c].red, colours[c].green, colours[c].blue});
        }
    for (uint8_t p : picture.pixels)
        reordered.samples.push_back(static_cast<uint8_t>(slot[p]));
    reordered.texts.emplace_back("gmtools", record);
    variants.push_back(reordered);

    for (size_t v = 0; v < variants.size(); ++v) {
        std::vector<uint8_t> edited = encode_fixture(variants[v]);
        bytes back;
        graphic_import_problem problem;
        ASSERT_EQ(import(edited, back, problem), import_ok) << "variant " << v << " status " << problem.status;
        EXPECT_EQ(back, expected) << "variant " << v;
    }

    // Greyscale of the ramp's depth, as ImageMagick saves an edited grey export.
    std::vector<uint8_t> grey_png = exported(graphic, 4, 4, grey_ramp(4));
    // A 4-bit grey level is already the number in the 16-step ramp, so the pixels serve as samples
    // as they are. The record has to come from the grey export, because import looks colours up in
    // the palette recorded there.
    png_fixture grey;
    grey.width = picture.width;
    grey.height = picture.height;
    grey.colour_type = PNG_COLOR_TYPE_GRAY;
    grey.bit_depth = 4;
    grey.samples = picture.pixels;
    grey.texts.emplace_back("gmtools", record_of(grey_png));
    bytes back;
    graphic_import_problem problem;
    ASSERT_EQ(import(encode_fixture(grey), back, problem), import_ok) << problem.status;
    EXPECT_EQ(back, expected);
}

// A PNG made elsewhere has no record: with a depth its tiles are the graphic.
TEST(GfxImport, PictureWithoutRecordNeedsDepth)
{
    // Two tiles side by side; at 16 bytes a tile for 2bpp, import must give 32 bytes.
    png_fixture f;
    f.width = 16;
    f.height = 8;
    f.bit_depth = 2;
    for (int i = 0; i < 4; ++i)
        f.plte.push_back(png_color{static_cast<uint8_t>(i), 0, 0});
    for (uint32_t i = 0; i < 128; ++i)
        f.samples.push_back(static_cast<uint8_t>(i % 4));
    std::vector<uint8_t> png = encode_fixture(f);
    bytes back;
    graphic_import_problem problem;
    // With neither record nor depth nothing says how many bits a pixel has. The same PNG passes
    // once 2 is given.
    EXPECT_EQ(import(png, back, problem), import_needs_depth);
    ASSERT_EQ(import(png, back, problem, 2), import_ok);
    ASSERT_EQ(back.size(), 32u);
    indexed_picture picture = picture_of(back, 2, 2);
    EXPECT_EQ(picture.pixels, f.samples);
}

// Each refused PNG names its reason and, where one pixel is at fault, the first one.
TEST(GfxImport, RefusedPictures)
{
    bytes graphic = graphic_bytes(6);  // 223 bytes: 6 tiles and 31 more at 4bpp
    palette colours = distinct_colours(4);
    std::vector<uint8_t> png = exported(graphic, 4, 4, colours);
    std::string record = record_of(png);
    indexed_picture picture = picture_of(graphic, 4, 4);  // 32 x 16, tiles 6 and 7 are filler

    // Colours 3 and 9 are now equal, so a pixel known only by its RGB could be either.
    palette twice = colours;
    twice[9] = twice[3];
    std::string twice_record = record_of(exported(graphic, 4, 4, twice));

    // bpp is what the caller passes, 0 for none. x, y and value stay 0 where no single pixel is at
    // fault, and are then not compared.
    struct refusal {
        const char* what;
        std::vector<uint8_t> png;
        int bpp;
        int status;
        uint32_t x, y;
        uint64_t value;
    };
    std::vector<refusal> cases;
    cases.push_back({"not a PNG", std::vector<uint8_t>{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}, 0, import_not_png, 0, 0, 0});
    cases.push_back({"empty file", {}, 0, import_not_png, 0, 0, 0});
    cases.push_back({"cut in half", std::vector<uint8_t>(png.begin(), png.begin() + static_cast<long>(png.size() / 2)), 0,
                     import_damaged, 0, 0, 0});
    std::vector<uint8_t> bad_crc = png;
    // Signature, length, type and 13 data bytes fill offsets 0 to 28, and the checksum of IHDR
    // takes 29 to 32. Flipping a bit of byte 30 makes the stored checksum disagree with the
    // header.
    bad_crc[30] ^= 0x40;  // inside IHDR
    cases.push_back({"damaged header", bad_crc, 0, import_damaged, 0, 0, 0});
    cases.push_back({"depth other than exported", png, 2, import_depth_differs, 0, 0, 0});
    {
        png_fixture f = rgb_fixture(picture, colours, record);
        // Sample 3 * 69 + 1 is the pixel's green, and its lowest bit is bit 8 of the colour code,
        // hence the 0x100 below. Red is unchanged and no two of the 16 colours share a red, so
        // nothing else in the palette can match.
        f.samples[3 * (2 * 32 + 5) + 1] ^= 1;  // pixel (5, 2) slightly off
        cases.push_back({"RGB colour not in the palette", encode_fixture(f), 0, import_colour_not_in_palette, 5, 2,
                         colour_code(colours[picture.pixels[2 * 32 + 5]]) ^ 0x100});
    }
    {
        // Colours 3 and 9 are cleared everywhere first, so that (7, 1) is the one ambiguous pixel;
        // otherwise an earlier one could be reported.
        indexed_picture p = picture;
        for (uint8_t& value : p.pixels)
            if (value == 3 || value == 9)
                value = 0;
        p.pixels[1 * 32 + 7] = 3;
        png_fixture f = rgb_fixture(p, twice, twice_record);
        cases.push_back({"colour the palette holds twice", encode_fixture(f), 0, import_colour_ambiguous, 7, 1,
                         colour_code(twice[3])});
    }
    {
        png_fixture f = rgb_fixture(picture, colours, record);
        f.height = 8;
        f.samples.resize(32 * 8 * 3);
        cases.push_back({"cropped", encode_fixture(f), 0, import_size_differs, 0, 0, 0});
    }
    {
        png_fixture f = rgb_fixture(picture, colours, record);
        // x 17 is in tile column 2 and y 9 in tile row 1, so this is tile 1 * 4 + 2 = 6, just past
        // the real tiles 0 to 5. Colour 4 is in the palette, so only the place is wrong.
        f.samples[3 * (9 * 32 + 17)] = colours[4].red;  // tile 6 (filler), pixel (17, 9)
        f.samples[3 * (9 * 32 + 17) + 1] = colours[4].green;
        f.samples[3 * (9 * 32 + 17) + 2] = colours[4].blue;
        cases.push_back({"painted past the last tile", encode_fixture(f), 0, import_past_last_tile, 17, 9,
                         colour_code(colours[4])});
    }
    {
        // There is no record here, so the indexes themselves are the pixel values. 4 lies inside
        // the PNG's own 16 colours but above 3, the highest value at 2bpp.
        png_fixture f;
        f.width = 16;
        f.height = 8;
        f.plte.assign(16, png_color{1, 2, 3});
        f.samples.assign(128, 1);
        f.samples[1 * 16 + 3] = 4;
        cases.push_back({"value beyond the depth given", encode_fixture(f), 2, import_value_out_of_range, 3, 1, 4});
    }
    {
        png_fixture f;
        f.width = 12;
        f.height = 8;
        f.plte.assign(4, png_color{1, 2, 3});
        f.samples.assign(96, 0);
        cases.push_back({"no whole tiles", encode_fixture(f), 2, import_not_tiles, 0, 0, 0});
    }
    {
        // An index past the image's own (trimmed) palette: libpng reads it
        // (it will not write it).
        png_fixture f;
        f.width = picture.width;
        f.height = picture.height;
        // Four colours allow indexes 0 to 3. The 9 put at 3 * 32 + 6 would fit 4bpp, so the
        // refusal comes from the image's palette and not from the depth.
        for (size_t i = 0; i < 4; ++i)
            f.plte.push_back(png_color{colours[i].red, colours[i].green, colours[i].blue});
        f.samples.assign(picture.pixels.size(), 1);
        f.samples[3 * 32 + 6] = 9;
        f.texts.emplace_back("gmtools", record);
        std::vector<uint8_t> file = raw_indexed_png(f);
        cases.push_back({"index past the image's palette", file, 0, import_index_outside_palette, 6, 3, 9});
    }
    {
        // A depth of 3 is none of 2, 4 and 8, and the width, length and tail fields are absent.
        png_fixture f = rgb_fixture(picture, colours, "version=1;graphic=c1e391;bpp=3");
        cases.push_back({"damaged record", encode_fixture(f), 0, import_bad_record, 0, 0, 0});
    }
    cases.push_back({"another graphic's picture", exported(graphic, 4, 4, colours, "c1e396"), 0,
                     import_other_graphic, 0, 0, 0});

    for (const refusal& c : cases) {
        // Filled beforehand, so that a refusal which clears or half writes the output shows up.
        bytes back = {1, 2, 3};
        graphic_import_problem problem;
        EXPECT_EQ(import(c.png, back, problem, c.bpp), c.status) << c.what;
        EXPECT_EQ(problem.status, c.status) << c.what;
        EXPECT_EQ(back, (bytes{1, 2, 3})) << c.what << ": output touched";
        if (c.x || c.y || c.value) {
            EXPECT_EQ(problem.x, c.x) << c.what;
            EXPECT_EQ(problem.y, c.y) << c.what;
            EXPECT_EQ(problem.value, c.value) << c.what;
        }
    }
}

TEST(GfxImport, SixteenBitSampleThatIsNoEightBitColour)
{
    bytes graphic(32, 0);
    palette colours = grey_ramp(2);
    std::string record = record_of(exported(graphic, 2, 1, colours));
    png_fixture f;
    f.width = 8;
    f.height = 16;
    f.colour_type = PNG_COLOR_TYPE_GRAY;
    f.bit_depth = 16;
    f.samples.assign(8 * 16 * 2, 0);
    // Pixel 1 * 8 + 1 = 9, two bytes a sample, high byte first. An 8-bit grey widened to 16 bits
    // has equal halves, so 0x1234 has no exact 8-bit form, and cutting it to 0x12 would hide the
    // difference.
    f.samples[2 * 9] = 0x12;  // pixel (1, 1) = 0x1234
    f.samples[2 * 9 + 1] = 0x34;
    f.texts.emplace_back("gmtools", record);
    bytes back;
    graphic_import_problem problem;
    ASSERT_EQ(import(encode_fixture(f), back, problem), import_colour_not_in_palette);
    EXPECT_EQ(problem.x, 1u);
    EXPECT_EQ(problem.y, 1u);
    // The reported value keeps all 16 bits, with the grey repeated for red, green and blue, so it
    // prints as 12 hex digits.
    EXPECT_EQ(colour_value_text(problem.value), "123412341234");
}
