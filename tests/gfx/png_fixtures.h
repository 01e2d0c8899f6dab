// PNGs of any colour type, written straight with libpng, for the tests of
// import: what other programs may hand us.
#pragma once

#include <csetjmp>
#include <cstdint>
#include <string>
#include <vector>

#include <png.h>
#include <zlib.h>

// Builds PNG files in memory from a png_fixture, by two separate routes. encode_fixture collects
// row pointers and texts in a fixture_writing, and run_fixture_write passes them to libpng, whose
// output comes back through fixture_write. raw_indexed_png uses no libpng writer and joins the
// chunks itself with append_chunk. Both routes step through samples by the stated dimensions
// alone, so it must hold height full rows with no padding between them.
struct png_fixture {
    uint32_t width = 0;
    uint32_t height = 0;
    int colour_type = PNG_COLOR_TYPE_PALETTE;
    int bit_depth = 8;
    // At 16 bits a sample takes two bytes, high byte first, since no byte swapping is asked of
    // libpng.
    std::vector<uint8_t> samples;            // rows of bit_depth-sized samples, unpacked (one byte each below 8 bits)
    std::vector<png_color> plte;             // for PNG_COLOR_TYPE_PALETTE
    std::vector<std::pair<std::string, std::string>> texts;
};

// libpng hands over the file in pieces; each is appended to the vector registered with
// png_set_write_fn.
inline void fixture_write(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Does nothing, yet must be passed: given null, libpng falls back on a flush that treats the I/O
// pointer as a FILE.
inline void fixture_flush(png_structp) {}

inline int fixture_channels(int colour_type)
{
    switch (colour_type) {
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    default: return 1;
    }
}

// Everything that lives across setjmp stays in the caller's frame.
struct fixture_writing {
    std::vector<uint8_t> out;
    // Pointers into png_fixture::samples, so the fixture must outlive the write.
    std::vector<png_bytep> rows;
    std::vector<png_text> texts;
};

// Holds no local object with a destructor, because a libpng error jumps straight out of the calls
// below.
inline bool run_fixture_write(png_structp png, png_infop info, const png_fixture& f, fixture_writing& w)
{
    // Has to come before the calls that may fail: an error in one of them returns here a second
    // time with a nonzero value.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, &w.out, fixture_write, fixture_flush);
    // The header goes first, as the palette is checked against the colour type and depth set here.
    png_set_IHDR(png, info, f.width, f.height, f.bit_depth, f.colour_type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // An indexed fixture without a palette gets past this point, but png_write_info then raises an
    // error and the result is false.
    if (!f.plte.empty())
        png_set_PLTE(png, info, f.plte.data(), static_cast<int>(f.plte.size()));
    if (!w.texts.empty())
        png_set_text(png, info, w.texts.data(), static_cast<int>(w.texts.size()));
    png_write_info(png, info);
    // Samples below 8 bits come one to a byte and libpng packs them: at depth 2, four bytes become
    // one.
    if (f.bit_depth < 8)
        png_set_packing(png);
    png_write_image(png, w.rows.data());
    png_write_end(png, info);
    return true;
}

inline std::vector<uint8_t> encode_fixture(const png_fixture& f)
{
    fixture_writing w;
    size_t sample_bytes = f.bit_depth == 16 ? 2 : 1;
    // For example, 3 RGBA pixels at 16 bits take 3 * 4 * 2 = 24 bytes.
    size_t row_bytes = f.width * static_cast<size_t>(fixture_channels(f.colour_type)) * sample_bytes;
    for (uint32_t y = 0; y < f.height; ++y)
        w.rows.push_back(const_cast<png_bytep>(f.samples.data() + y * row_bytes));
    for (const auto& text : f.texts) {
        png_text t{};
        t.compression = PNG_TEXT_COMPRESSION_NONE;
        t.key = const_cast<char*>(text.first.c_str());
        t.text = const_cast<char*>(text.second.c_str());
        t.text_length = text.second.size();
        w.texts.push_back(t);
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    bool written = run_fixture_write(png, info, f, w);
    png_destroy_write_struct(&png, &info);
    // After a failure the partial output is dropped, so an empty vector means that libpng refused
    // the fixture.
    return written ? w.out : std::vector<uint8_t>{};
}

// An 8-bit indexed PNG put together chunk by chunk, for what libpng's writer
// refuses to make (an index past the palette); f.samples hold one index a pixel.
inline void append_chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    // Most significant byte first, as PNG wants: 13 becomes 00 00 00 0D.
    auto put32 = [&out](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<uint8_t>(v >> shift));
    };
    put32(static_cast<uint32_t>(data.size()));
    // The CRC covers the type and the data but not the length, so it starts here.
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

inline std::vector<uint8_t> raw_indexed_png(const png_fixture& f)
{
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    for (uint32_t v : {f.width, f.height})
        for (int shift = 24; shift >= 0; shift -= 8)
            header.push_back(static_cast<uint8_t>(v >> shift));
    // Depth 8 and colour type 3 (indexed), then the standard compression and filter methods and no
    // interlacing, whatever the fixture's own colour_type and bit_depth say.
    header.insert(header.end(), {8, 3, 0, 0, 0});
    append_chunk(out, "IHDR", header);
    std::vector<uint8_t> plte;
    for (const png_color& c : f.plte)
        plte.insert(plte.end(), {c.red, c.green, c.blue});
    append_chunk(out, "PLTE", plte);
    for (const auto& text : f.texts) {
        std::vector<uint8_t> body(text.first.begin(), text.first.end());
        // A zero byte parts the keyword from the text; the text itself has no terminator.
        body.push_back(0);
        body.insert(body.end(), text.second.begin(), text.second.end());
        append_chunk(out, "tEXt", body);
    }
    std::vector<uint8_t> rows;
    for (uint32_t y = 0; y < f.height; ++y) {
        rows.push_back(0);  // no filter
        rows.insert(rows.end(), f.samples.begin() + y * f.width, f.samples.begin() + (y + 1) * f.width);
    }
    // compressBound gives the worst case; compress then replaces packed_size with the real length,
    // and the resize cuts off the unused tail.
    uLongf packed_size = compressBound(static_cast<uLong>(rows.size()));
    std::vector<uint8_t> packed(packed_size);
    compress(packed.data(), &packed_size, rows.data(), static_cast<uLong>(rows.size()));
    packed.resize(packed_size);
    append_chunk(out, "IDAT", packed);
    append_chunk(out, "IEND", {});
    return out;
}
