// Draws the program's icon, a small game cartridge whose label shows four
// coloured tiles, and writes it as an .ico file with a 16 x 16 and a 32 x 32
// image of 32-bit colour. Runs on the build machine: make_icon OUT.ico
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

struct rgba {
    double r, g, b, a;
};

bool in_rounded_rect(double u, double v, double x0, double y0, double x1, double y1, double radius)
{
    if (u < x0 || u > x1 || v < y0 || v > y1)
        return false;
    double cx = u < x0 + radius ? x0 + radius : u > x1 - radius ? x1 - radius : u;
    double cy = v < y0 + radius ? y0 + radius : v > y1 - radius ? y1 - radius : v;
    double dx = u - cx, dy = v - cy;
    return dx * dx + dy * dy <= radius * radius;
}

rgba hex(uint32_t c) { return {((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0, 1.0}; }

// The colour at (u, v) of the unit square, v growing downwards; pixel is the
// width of one pixel, so outlines stay one pixel wide at every size.
rgba sample(double u, double v, double pixel)
{
    const double x0 = 0.12, y0 = 0.04, x1 = 0.88, y1 = 0.96;
    if (!in_rounded_rect(u, v, x0, y0, x1, y1, 0.10))
        return {0, 0, 0, 0};
    if (!in_rounded_rect(u, v, x0 + pixel, y0 + pixel, x1 - pixel, y1 - pixel, 0.10 - pixel))
        return hex(0x2E3038);  // outline
    // Label with a 2 x 2 grid of tiles.
    const double lx0 = 0.22, ly0 = 0.14, lx1 = 0.78, ly1 = 0.62;
    if (in_rounded_rect(u, v, lx0, ly0, lx1, ly1, 0.04)) {
        double inset = 0.05;
        double mx = (lx0 + lx1) / 2, my = (ly0 + ly1) / 2;
        double gap = pixel > 0.05 ? pixel / 2 : pixel;
        bool left = u < mx, top = v < my;
        bool tile = u > lx0 + inset && u < lx1 - inset && v > ly0 + inset && v < ly1 - inset &&
                    (u < mx - gap || u > mx + gap) && (v < my - gap || v > my + gap);
        if (tile) {
            static const uint32_t colours[4] = {0x9B4FC4, 0x2FA597, 0xE8842E, 0xD9508A};
            return hex(colours[(top ? 0 : 2) + (left ? 0 : 1)]);
        }
        return hex(0xF2EAD3);
    }
    // Connector with its contacts.
    if (u > 0.26 && u < 0.74 && v > 0.76 && v < y1 - pixel) {
        int contact = static_cast<int>((u - 0.26) / 0.08);
        double in_contact = (u - 0.26) - contact * 0.08;
        if (v > 0.80 && in_contact > 0.02 && in_contact < 0.06)
            return hex(0xD8B04A);
        return hex(0x3E414B);
    }
    // Body, a little lighter towards the top.
    rgba body = hex(0x8A8F9C);
    double shade = 1.08 - 0.16 * v;
    return {body.r * shade, body.g * shade, body.b * shade, 1.0};
}

// BGRA rows, bottom row first, as an icon image stores them.
std::vector<uint8_t> draw(int size)
{
    const int sub = 4;
    std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4);
    double pixel = 1.0 / size;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < sub; ++sy)
                for (int sx = 0; sx < sub; ++sx) {
                    rgba c = sample((x + (sx + 0.5) / sub) * pixel, (y + (sy + 0.5) / sub) * pixel, pixel);
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            uint8_t* p = &pixels[(static_cast<size_t>(size - 1 - y) * size + x) * 4];
            auto channel = [&](double premultiplied) {
                double value = a > 0 ? premultiplied / a : 0;
                if (value > 1)
                    value = 1;
                return static_cast<uint8_t>(value * 255 + 0.5);
            };
            p[0] = channel(b);
            p[1] = channel(g);
            p[2] = channel(r);
            p[3] = static_cast<uint8_t>(a / (sub * sub) * 255 + 0.5);
        }
    }
    return pixels;
}

void put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// One icon image: header, colour rows, and the AND mask (1 = transparent).
std::vector<uint8_t> icon_image(int size)
{
    std::vector<uint8_t> pixels = draw(size);
    std::vector<uint8_t> out;
    size_t mask_row = ((static_cast<size_t>(size) + 31) / 32) * 4;
    put32(out, 40);
    put32(out, static_cast<uint32_t>(size));
    put32(out, static_cast<uint32_t>(size * 2));  // colour rows and mask rows
    put16(out, 1);
    put16(out, 32);
    put32(out, 0);
    put32(out, static_cast<uint32_t>(pixels.size() + mask_row * size));
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    out.insert(out.end(), pixels.begin(), pixels.end());
    for (int y = 0; y < size; ++y) {
        std::vector<uint8_t> row(mask_row, 0);
        for (int x = 0; x < size; ++x)
            if (pixels[(static_cast<size_t>(y) * size + x) * 4 + 3] == 0)
                row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icon OUT.ico\n");
        return 1;
    }
    const int sizes[2] = {16, 32};
    std::vector<uint8_t> images[2] = {icon_image(16), icon_image(32)};
    std::vector<uint8_t> out;
    put16(out, 0);
    put16(out, 1);  // icon
    put16(out, 2);
    uint32_t offset = 6 + 16 * 2;
    for (int i = 0; i < 2; ++i) {
        out.push_back(static_cast<uint8_t>(sizes[i]));
        out.push_back(static_cast<uint8_t>(sizes[i]));
        out.push_back(0);  // no palette
        out.push_back(0);
        put16(out, 1);
        put16(out, 32);
        put32(out, static_cast<uint32_t>(images[i].size()));
        put32(out, offset);
        offset += static_cast<uint32_t>(images[i].size());
    }
    for (const auto& image : images)
        out.insert(out.end(), image.begin(), image.end());

    std::FILE* file = std::fopen(argv[1], "wb");
    if (!file || std::fwrite(out.data(), 1, out.size(), file) != out.size() || std::fclose(file) != 0) {
        std::fprintf(stderr, "make_icon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
