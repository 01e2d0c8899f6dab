/*
 * Writes indexed pictures as PNG and reads PNGs into one value per pixel, both on memory buffers,
 * and converts the picture record to and from text. encode_indexed_png and decode_png each prepare
 * a state struct, create the libpng objects, let run_write or run_read do the work under setjmp,
 * and destroy the objects whatever the result. libpng moves data through callbacks that reach the
 * same struct by its io pointer, and the error callback leaves its message there for the fault
 * text. The record text is checked field by field, since import sizes its buffers from those
 * numbers.
 */
#include "gfx/png_image.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <png.h>

// libpng reports errors by longjmp. Each function below keeps everything that
// lives across its setjmp in a record owned by the caller, so nothing local is
// left indeterminate and no C++ destructor is skipped.

namespace {

struct png_errors {
    char message[200] = {};
};

// libpng requires an error handler that doesn't return. The message is copied before the jump, cut
// to fit the buffer, and during run_write or run_read the jump lands in their setjmp, which makes
// them return 1.
void on_png_error(png_structp png, png_const_charp message)
{
    auto* errors = static_cast<png_errors*>(png_get_error_ptr(png));
    if (errors)
        std::snprintf(errors->message, sizeof errors->message, "%s", message ? message : "");
    png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

const char hex_digits[] = "0123456789abcdef";

void append_hex_byte(std::string& text, unsigned byte)
{
    text += hex_digits[(byte >> 4) & 15];
    text += hex_digits[byte & 15];
}

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Two digits make a byte, high one first: "4d" gives 4 * 16 + 13 = 77. Empty text is valid and
// yields no bytes; on failure out may hold the bytes read so far.
bool read_hex_bytes(const std::string& text, std::vector<uint8_t>& out)
{
    if (text.size() % 2 != 0)
        return false;
    out.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        int high = hex_value(text[i]);
        int low = hex_value(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        out.push_back(static_cast<uint8_t>(high * 16 + low));
    }
    return true;
}

bool read_decimal(const std::string& text, unsigned long long limit, unsigned long long& value)
{
    // Twelve digits stay below 10^12, so the sum can't overflow before it is compared with limit.
    // Leading zeros are accepted.
    if (text.empty() || text.size() > 12)
        return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value <= limit;
}

}  // namespace

std::string picture_record_text(const picture_record& record)
{
    std::string text = "version=1;graphic=" + record.graphic + ";bpp=" + std::to_string(record.bpp) +
                       ";tiles_per_row=" + std::to_string(record.tiles_per_row) +
                       ";length=" + std::to_string(record.length) + ";tail=";
    for (uint8_t byte : record.tail)
        append_hex_byte(text, byte);
    text += ";palette=";
    for (size_t i = 0; i < record.colours.size(); ++i) {
        if (i)
            text += ',';
        append_hex_byte(text, record.colours[i].red);
        append_hex_byte(text, record.colours[i].green);
        append_hex_byte(text, record.colours[i].blue);
    }
    return text;
}

bool read_picture_record(const std::string& text, picture_record& record)
{
    // Fields are stored by their position in names, so their order in the text doesn't matter;
    // each has to appear exactly once.
    std::string fields[7];
    const char* names[7] = {"version", "graphic", "bpp", "tiles_per_row", "length", "tail", "palette"};
    bool seen[7] = {};
    size_t start = 0;
    // The bound is inclusive so that empty text, or the nothing after a final ';', is still
    // examined as a field and refused for lacking '='. The last field sets start to size + 1,
    // which ends the loop.
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos)
            end = text.size();
        std::string field = text.substr(start, end - start);
        size_t equals = field.find('=');
        if (equals == std::string::npos)
            return false;
        std::string name = field.substr(0, equals);
        int which = -1;
        for (int i = 0; i < 7; ++i)
            if (name == names[i])
                which = i;
        if (which < 0 || seen[which])
            return false;
        seen[which] = true;
        fields[which] = field.substr(equals + 1);
        start = end + 1;
    }
    for (bool s : seen)
        if (!s)
            return false;
    unsigned long long bpp = 0, per_row = 0, length = 0;
    // The order of these tests matters: valid_depth sees bpp only after read_decimal has limited
    // it to 8, so the cast to int can't lose anything.
    if (fields[0] != "1" || fields[1].empty() || !read_decimal(fields[2], 8, bpp) ||
        !valid_depth(static_cast<int>(bpp)) || !read_decimal(fields[3], 256, per_row) || per_row == 0 ||
        !read_decimal(fields[4], 0x1000000, length))
        return false;
    picture_record read;
    read.graphic = fields[1];
    read.bpp = static_cast<int>(bpp);
    read.tiles_per_row = static_cast<int>(per_row);
    read.length = static_cast<size_t>(length);
    // The tail has to be exactly the remainder: with 32-byte tiles, a length of 100 needs 4 tail
    // bytes. tile_bytes gets a depth that has already been validated.
    if (!read_hex_bytes(fields[5], read.tail) || read.tail.size() != read.length % tile_bytes(read.bpp))
        return false;
    const std::string& colours = fields[6];
    size_t count = size_t{1} << read.bpp;
    // Each colour takes six digits and all but the last a comma, so 16 colours need 16 * 7 - 1 =
    // 111 characters. Checking this first keeps the fixed offsets below inside the text.
    if (colours.size() != count * 7 - 1)
        return false;
    for (size_t i = 0; i < count; ++i) {
        if (i && colours[i * 7 - 1] != ',')
            return false;
        std::vector<uint8_t> channels;
        if (!read_hex_bytes(colours.substr(i * 7, 6), channels))
            return false;
        read.colours.push_back(rgb_colour{channels[0], channels[1], channels[2]});
    }
    // Parsing filled a local record, so a refused text leaves the caller's untouched.
    record = std::move(read);
    return true;
}

// ---- writing ----

namespace {

struct png_writing {
    png_errors errors;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<uint8_t>* out = nullptr;
    std::vector<png_color> colours;
    std::vector<png_bytep> rows;
    std::string record_text;
};

void on_png_write(png_structp png, png_bytep data, png_size_t length)
{
    auto* writing = static_cast<png_writing*>(png_get_io_ptr(png));
    // An exception must not unwind through libpng's C frames, so running out of memory is reported
    // as a libpng error.
    try {
        writing->out->insert(writing->out->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        png_error(png, "out of memory");
    }
}

// Memory needs no flushing, but a null function would select libpng's default, which treats the io
// pointer as a FILE.
void on_png_flush(png_structp) {}

int run_write(png_writing& w, const indexed_picture& picture, int bpp, int compression_level)
{
    // A libpng error below resumes here with a nonzero value. Nothing local is read afterwards, so
    // it doesn't matter which locals changed since setjmp.
    if (setjmp(png_jmpbuf(w.png)))
        return 1;
    png_set_write_fn(w.png, &w, on_png_write, on_png_flush);
    png_set_compression_level(w.png, compression_level);
    png_set_IHDR(w.png, w.info, picture.width, picture.height, bpp, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(w.png, w.info, w.colours.data(), static_cast<int>(w.colours.size()));
    png_text text;
    std::memset(&text, 0, sizeof text);
    if (!w.record_text.empty()) {
        text.compression = PNG_TEXT_COMPRESSION_NONE;
        text.key = const_cast<char*>(picture_record_keyword);
        text.text = const_cast<char*>(w.record_text.c_str());
        text.text_length = w.record_text.size();
        png_set_text(w.png, w.info, &text, 1);
    }
    png_write_info(w.png, w.info);
    // The rows hold one byte per pixel; packing makes libpng join them, four to a byte at 2 bpp.
    // It has to follow png_write_info, which gives the write struct its bit depth.
    if (bpp < 8)
        png_set_packing(w.png);
    png_write_image(w.png, w.rows.data());
    png_write_end(w.png, w.info);
    return 0;
}

}  // namespace

int encode_indexed_png(const indexed_picture& picture, int bpp, const palette& colours,
                       const std::string& record_text, int compression_level, std::vector<uint8_t>& png,
                       std::string& fault)
{
    png_writing w;
    try {
        w.out = &png;
        // Output is appended piece by piece, so old content must go first. After a failure png may
        // hold the start of a file.
        png.clear();
        png.reserve(picture.pixels.size() / 2 + 1024);
        for (const rgb_colour& c : colours)
            w.colours.push_back(png_color{c.red, c.green, c.blue});
        w.rows.resize(picture.height);
        for (uint32_t y = 0; y < picture.height; ++y)
            w.rows[y] = const_cast<png_bytep>(picture.pixels.data() + static_cast<size_t>(y) * picture.width);
        w.record_text = record_text;
    } catch (const std::bad_alloc&) {
        fault = "out of memory";
        return 1;
    }
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &w.errors, on_png_error, on_png_warning);
    if (w.png)
        w.info = png_create_info_struct(w.png);
    if (!w.png || !w.info) {
        png_destroy_write_struct(&w.png, nullptr);
        fault = "out of memory";
        return 1;
    }
    int result = run_write(w, picture, bpp, compression_level);
    png_destroy_write_struct(&w.png, &w.info);
    if (result != 0)
        fault = w.errors.message;
    return result;
}

// ---- reading ----

namespace {

// Sixteen times the largest graphic a table record can give (65597 bytes at 2bpp).
constexpr uint64_t most_pixels = uint64_t{1} << 22;
constexpr png_uint_32 most_ancillary_chunks = 1000;

// libpng allocates a chunk's declared length before it reads the bytes, and
// on reading only warns when that length passes its limit: a damaged length
// would ask for gigabytes. Its allocations for a sound file are small (the
// pixels go into buffers of ours), so one larger than this is refused, which
// libpng turns into an error or a skipped chunk.
constexpr png_alloc_size_t largest_allocation = png_alloc_size_t{16} << 20;

png_voidp bounded_malloc(png_structp, png_alloc_size_t size)
{
    return size > largest_allocation ? nullptr : std::malloc(size);
}

void bounded_free(png_structp, png_voidp memory) { std::free(memory); }

struct png_reading {
    png_errors errors;
    png_structp png = nullptr;
    png_infop info = nullptr;
    const uint8_t* data = nullptr;
    size_t size = 0;
    // Offset of the next unread byte; it never passes size, which keeps the subtraction in
    // on_png_read from wrapping.
    size_t at = 0;
    std::vector<uint8_t> image;
    std::vector<png_bytep> rows;
    decoded_png* out = nullptr;
    bool too_large = false;
};

void on_png_read(png_structp png, png_bytep data, png_size_t length)
{
    auto* reading = static_cast<png_reading*>(png_get_io_ptr(png));
    if (length > reading->size - reading->at)
        png_error(png, "unexpected end of file");
    std::memcpy(data, reading->data + reading->at, length);
    reading->at += length;
}

// A 16-bit sample pair as the 8-bit value it widens, or -1.
int narrow_sample(const uint8_t* sample) { return sample[0] == sample[1] ? sample[0] : -1; }

void store_pixels(png_reading& r, int channels, int depth)
{
    decoded_png& out = *r.out;
    // Samples of fewer than 8 bits have been widened to a byte by run_read, so only 16-bit samples
    // take two.
    size_t sample_bytes = depth == 16 ? 2 : 1;
    out.values.resize(static_cast<size_t>(out.width) * out.height);
    for (uint32_t y = 0; y < out.height; ++y) {
        const uint8_t* row = r.rows[y];
        for (uint32_t x = 0; x < out.width; ++x) {
            const uint8_t* pixel = row + static_cast<size_t>(x) * static_cast<size_t>(channels) * sample_bytes;
            uint64_t value = 0;
            if (out.kind == png_indexed) {
                value = pixel[0];
            } else {
                // Grey (and grey + alpha) repeats its one sample; alpha is not a colour here.
                const uint8_t* samples[3];
                for (int c = 0; c < 3; ++c)
                    samples[c] = pixel + (channels >= 3 ? static_cast<size_t>(c) : 0) * sample_bytes;
                // A sample of 0xABAB narrows to 0xAB, but 0x1234 doesn't. One such sample makes
                // the whole pixel wide: red is shifted by 32, green by 16 and blue by 0, all below
                // the flag in bit 62.
                if (depth == 16) {
                    int narrow[3];
                    bool exact = true;
                    for (int c = 0; c < 3; ++c) {
                        narrow[c] = narrow_sample(samples[c]);
                        exact = exact && narrow[c] >= 0;
                    }
                    if (exact) {
                        value = (static_cast<uint64_t>(narrow[0]) << 16) | (static_cast<uint64_t>(narrow[1]) << 8) |
                                static_cast<uint64_t>(narrow[2]);
                    } else {
                        value = wide_colour_flag;
                        for (int c = 0; c < 3; ++c)
                            value |= static_cast<uint64_t>((samples[c][0] << 8) | samples[c][1]) << (32 - 16 * c);
                    }
                } else {
                    value = (static_cast<uint64_t>(*samples[0]) << 16) | (static_cast<uint64_t>(*samples[1]) << 8) |
                            static_cast<uint64_t>(*samples[2]);
                }
            }
            out.values[static_cast<size_t>(y) * out.width + x] = value;
        }
    }
}

int run_read(png_reading& r)
{
    if (setjmp(png_jmpbuf(r.png)))
        return 1;
    png_set_read_fn(r.png, &r, on_png_read);
    png_set_chunk_cache_max(r.png, most_ancillary_chunks);
    png_read_info(r.png, r.info);
    decoded_png& out = *r.out;
    out.width = png_get_image_width(r.png, r.info);
    out.height = png_get_image_height(r.png, r.info);
    // The product is taken in 64 bits so it can't wrap, and it is tested before the pixel buffers
    // are allocated. 2048 by 2048 is the largest square that passes.
    if (static_cast<uint64_t>(out.width) * out.height > most_pixels) {
        r.too_large = true;
        return 1;
    }
    out.bit_depth = png_get_bit_depth(r.png, r.info);
    int colour_type = png_get_color_type(r.png, r.info);
    if (colour_type == PNG_COLOR_TYPE_PALETTE) {
        out.kind = png_indexed;
        png_colorp plte = nullptr;
        int count = 0;
        if (png_get_PLTE(r.png, r.info, &plte, &count) & PNG_INFO_PLTE)
            for (int i = 0; i < count; ++i)
                out.image_palette.push_back(rgb_colour{plte[i].red, plte[i].green, plte[i].blue});
        // Packing gives each index its own byte without changing its value.
        if (out.bit_depth < 8)
            png_set_packing(r.png);
    } else {
        out.kind = (colour_type & PNG_COLOR_MASK_COLOR) ? png_truecolour : png_greyscale;
        // Grey samples are scaled, not just unpacked: a 2-bit 1 becomes 0x55, and so the colour
        // 0x555555.
        if (out.bit_depth < 8)
            png_set_expand_gray_1_2_4_to_8(r.png);
    }
    png_set_interlace_handling(r.png);
    // Transformations have to be set before this call; row size, channels and depth read
    // afterwards describe the converted rows, while out.bit_depth keeps the stored depth.
    png_read_update_info(r.png, r.info);
    size_t row_bytes = png_get_rowbytes(r.png, r.info);
    r.image.resize(row_bytes * out.height);
    r.rows.resize(out.height);
    for (uint32_t y = 0; y < out.height; ++y)
        r.rows[y] = r.image.data() + row_bytes * y;
    png_read_image(r.png, r.rows.data());
    png_read_end(r.png, r.info);
    // Text is fetched after png_read_end so that a record placed behind the image data is found
    // too. If several match, the first counts.
    png_textp texts = nullptr;
    int text_count = 0;
    png_get_text(r.png, r.info, &texts, &text_count);
    for (int i = 0; i < text_count; ++i)
        if (std::strcmp(texts[i].key, picture_record_keyword) == 0 && !out.has_record) {
            out.has_record = true;
            out.record_text = texts[i].text ? texts[i].text : "";
        }
    store_pixels(r, png_get_channels(r.png, r.info), png_get_bit_depth(r.png, r.info));
    return 0;
}

}  // namespace

png_read_status decode_png(const uint8_t* data, size_t size, decoded_png& out, std::string& fault)
{
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0)
        return png_not_png;
    png_reading r;
    decoded_png decoded;
    r.data = data;
    r.size = size;
    r.out = &decoded;
    r.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &r.errors, on_png_error, on_png_warning, nullptr,
                                     bounded_malloc, bounded_free);
    if (r.png)
        r.info = png_create_info_struct(r.png);
    if (!r.png || !r.info) {
        png_destroy_read_struct(&r.png, nullptr, nullptr);
        fault = "out of memory";
        return png_damaged;
    }
    int result = 1;
    // The vectors that run_read resizes can throw; catching here lets the libpng structs be
    // destroyed below.
    try {
        result = run_read(r);
    } catch (const std::bad_alloc&) {
        std::snprintf(r.errors.message, sizeof r.errors.message, "out of memory");
        result = 1;
    }
    png_destroy_read_struct(&r.png, &r.info, nullptr);
    // run_read returns 1 for this case too, without a libpng message, so the flag is tested before
    // the result.
    if (r.too_large)
        return png_too_large;
    if (result != 0) {
        fault = r.errors.message;
        return png_damaged;
    }
    out = std::move(decoded);
    return png_read_ok;
}
