#include "gfx/png_image.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <utility>
#include <new>

#include <png.h>

// libpng reports errors by longjmp. Each function below keeps everything that
// lives across its setjmp in a record owned by the caller, so nothing local is
// left indeterminate and no C++ destructor is skipped.

namespace {

struct png_errors {
    char message[200] = {};
};

void on_png_error(png_structp png, png_const_charp message)
{
    auto* errors = static_cast<png_errors*>(png_get_error_ptr(png));
    if (errors)
        std::snprintf(errors->message, sizeof errors->message, "%s", message ? message : "");
    png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

}  // namespace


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
    try {
        writing->out->insert(writing->out->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        png_error(png, "out of memory");
    }
}

void on_png_flush(png_structp) {}

int run_write(png_writing& w, const indexed_picture& picture, int bpp, int compression_level)
{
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

// The chunks of the file walked from their lengths alone, for the text
// chunk that carries the export's record: libpng drops a damaged one quietly.
struct chunk_map {
    std::string record_chunk;  // type of the first chunk keyed picture_record_keyword
};

uint32_t big_endian32(const uint8_t* p)
{
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

chunk_map map_chunks(const uint8_t* data, size_t size)
{
    chunk_map map;
    const size_t keyword_size = sizeof picture_record_keyword;  // with its zero
    size_t at = 8;
    while (at <= size && size - at >= 12) {
        size_t length = big_endian32(data + at);
        std::string type(reinterpret_cast<const char*>(data + at + 4), 4);
        size_t begin = at + 8;
        size_t end = length <= size - begin ? begin + length : size;
        if ((type == "tEXt" || type == "zTXt" || type == "iTXt") && map.record_chunk.empty() &&
                 end - begin >= keyword_size && std::memcmp(data + begin, picture_record_keyword, keyword_size) == 0)
            map.record_chunk = type;
        if (end - begin < length || size - end < 4)
            break;
        at = end + 4;
    }
    return map;
}

struct png_reading {
    png_errors errors;
    chunk_map chunks;
    bool ended = false;  // the reader came to IEND
    png_structp png = nullptr;
    png_infop info = nullptr;
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t at = 0;
    std::vector<uint8_t> image;
    std::vector<png_bytep> rows;
    decoded_png* out = nullptr;
    bool too_large = false;
};

// A 16-bit sample pair as the 8-bit value it widens, or -1.
int narrow_sample(const uint8_t* sample) { return sample[0] == sample[1] ? sample[0] : -1; }

void store_pixels(png_reading& r, int channels, int depth)
{
    decoded_png& out = *r.out;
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

// The reader is libpng's progressive one, fed the whole file: unlike the
// sequential reader, it stops inflating the image data at the last row
// instead of inflating whatever follows to its end.
void on_png_info(png_structp png, png_infop info)
{
    auto* r = static_cast<png_reading*>(png_get_progressive_ptr(png));
    decoded_png& out = *r->out;
    out.width = png_get_image_width(png, info);
    out.height = png_get_image_height(png, info);
    if (static_cast<uint64_t>(out.width) * out.height > largest_picture_pixels) {
        r->too_large = true;
        png_error(png, "too many pixels");
    }
    out.bit_depth = png_get_bit_depth(png, info);
    int colour_type = png_get_color_type(png, info);
    if (colour_type == PNG_COLOR_TYPE_PALETTE) {
        out.kind = png_indexed;
        png_colorp plte = nullptr;
        int count = 0;
        if (png_get_PLTE(png, info, &plte, &count) & PNG_INFO_PLTE)
            for (int i = 0; i < count; ++i)
                out.image_palette.push_back(rgb_colour{plte[i].red, plte[i].green, plte[i].blue});
        if (out.bit_depth < 8)
            png_set_packing(png);
    } else {
        out.kind = (colour_type & PNG_COLOR_MASK_COLOR) ? png_truecolour : png_greyscale;
        if (out.bit_depth < 8)
            png_set_expand_gray_1_2_4_to_8(png);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    size_t row_bytes = png_get_rowbytes(png, info);
    // No exception may pass through libpng's frames.
    try {
        r->image.resize(row_bytes * out.height);
        r->rows.resize(out.height);
    } catch (const std::bad_alloc&) {
        png_error(png, "out of memory");
    }
    for (uint32_t y = 0; y < out.height; ++y)
        r->rows[y] = r->image.data() + row_bytes * y;
}

void on_png_row(png_structp png, png_bytep row, png_uint_32 number, int)
{
    auto* r = static_cast<png_reading*>(png_get_progressive_ptr(png));
    if (row && number < r->rows.size())
        png_progressive_combine_row(png, r->rows[number], row);
}

void on_png_end(png_structp png, png_infop)
{
    static_cast<png_reading*>(png_get_progressive_ptr(png))->ended = true;
}

int run_read(png_reading& r)
{
    if (setjmp(png_jmpbuf(r.png)))
        return 1;
    png_set_chunk_cache_max(r.png, most_ancillary_chunks);
    png_set_progressive_read_fn(r.png, &r, on_png_info, on_png_row, on_png_end);
    png_process_data(r.png, r.info, const_cast<png_bytep>(r.data), r.size);
    if (!r.ended)
        png_error(r.png, "unexpected end of file");
    decoded_png& out = *r.out;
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
    r.chunks = map_chunks(data, size);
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
    try {
        result = run_read(r);
    } catch (const std::bad_alloc&) {
        std::snprintf(r.errors.message, sizeof r.errors.message, "out of memory");
        result = 1;
    }
    png_destroy_read_struct(&r.png, &r.info, nullptr);
    if (r.too_large) {
        out.width = decoded.width;
        out.height = decoded.height;
        return png_too_large;
    }
    if (result != 0) {
        fault = r.errors.message;
        return png_damaged;
    }
    if (!decoded.has_record)
        decoded.lost_record_chunk = r.chunks.record_chunk;
    out = std::move(decoded);
    return png_read_ok;
}
