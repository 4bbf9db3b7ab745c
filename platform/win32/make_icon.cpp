// Build-time generator of the station's icon (IDR_MAINFRAME): a fingertip with curved ridges
// around a core, blue on a pale pad. Writes one .ico with the images Windows picks from:
// 16, 24, 32 and 48 pixels at 4 and 8 bits per pixel, and 16, 24, 32, 48 and 256 pixels at
// 32 bits per pixel. Runs on the build machine, so it uses nothing but the standard library.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <vector>

namespace {

struct Rgba {
    double r, g, b, a;
};

constexpr Rgba kRidge{0x1F, 0x4E, 0x9A, 1.0};
constexpr Rgba kPad{0xEA, 0xF1, 0xFB, 1.0};
constexpr Rgba kClear{0, 0, 0, 0.0};

// The colour of one point of the unit square (-1..1 on both axes, y down).
Rgba PointColour(double u, double v, double ridgesPerRadius) {
    const double ox = u / 0.80;
    const double oy = (v - 0.02) / 0.96;
    if (ox * ox + oy * oy > 1.0) return kClear;
    // Ridges wind around a core below the centre (a whorl), squeezed a little sideways, with a
    // slow wobble so they do not look like plain rings.
    const double dx = u - 0.04;
    const double dy = (v - 0.18) * 0.82;
    const double radius = std::sqrt(dx * dx + dy * dy);
    const double angle = std::atan2(dy, dx);
    const double phase =
        radius * ridgesPerRadius + 0.18 * std::sin(2.0 * angle) + 0.5 * angle / std::numbers::pi;
    const bool ridge = std::cos(2.0 * std::numbers::pi * phase) > -0.1 && radius > 0.06;
    return ridge ? kRidge : kPad;
}

// Each pixel averaged over 4 x 4 points, so the 32-bit images have smooth edges.
std::vector<Rgba> Render(int size) {
    const double ridges = size <= 16 ? 2.6 : size <= 32 ? 3.6 : size <= 48 ? 5.0 : 8.5;
    std::vector<Rgba> pixels(static_cast<std::size_t>(size) * size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            Rgba sum{0, 0, 0, 0};
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    const double u = ((x + (sx + 0.5) / 4.0) / size) * 2.0 - 1.0;
                    const double v = ((y + (sy + 0.5) / 4.0) / size) * 2.0 - 1.0;
                    const Rgba c = PointColour(u, v, ridges);
                    sum.r += c.r * c.a;
                    sum.g += c.g * c.a;
                    sum.b += c.b * c.a;
                    sum.a += c.a;
                }
            }
            Rgba& p = pixels[static_cast<std::size_t>(y) * size + x];
            p = sum.a > 0 ? Rgba{sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, sum.a / 16.0}
                          : kClear;
        }
    }
    return pixels;
}

void Put16(std::vector<std::uint8_t>& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

int RowBytes(int width, int bits) {
    return ((width * bits + 31) / 32) * 4;
}

std::vector<Rgba> Palette(int bits) {
    if (bits == 4) {
        // The standard 16 colours; the image uses white, navy and blue from them.
        const int vga[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
        std::vector<Rgba> palette;
        for (const auto& c : vga) palette.push_back({double(c[0]), double(c[1]), double(c[2]), 1});
        return palette;
    }
    // 256 steps from the pad colour to the ridge colour.
    std::vector<Rgba> palette;
    for (int i = 0; i < 256; ++i) {
        const double t = i / 255.0;
        palette.push_back({kPad.r + (kRidge.r - kPad.r) * t, kPad.g + (kRidge.g - kPad.g) * t,
                           kPad.b + (kRidge.b - kPad.b) * t, 1});
    }
    return palette;
}

// The nearest palette entry; of the 16 standard colours only navy, blue, silver and white,
// so the small images stay blue rather than teal.
int Nearest(const std::vector<Rgba>& palette, const Rgba& c) {
    const std::vector<std::size_t> candidates =
        palette.size() == 16 ? std::vector<std::size_t>{4, 12, 7, 15} : [&] {
            std::vector<std::size_t> all(palette.size());
            for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
            return all;
        }();
    int best = 0;
    double bestDistance = 1e18;
    for (std::size_t i : candidates) {
        const double dr = palette[i].r - c.r, dg = palette[i].g - c.g, db = palette[i].b - c.b;
        const double distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// One icon image: BITMAPINFOHEADER (height doubled for the mask), palette, colour rows bottom
// up, then the 1-bit transparency mask.
std::vector<std::uint8_t> Image(int size, int bits) {
    const std::vector<Rgba> pixels = Render(size);
    const std::vector<Rgba> palette = bits <= 8 ? Palette(bits) : std::vector<Rgba>{};
    const int colourRow = RowBytes(size, bits);
    const int maskRow = RowBytes(size, 1);
    std::vector<std::uint8_t> out;
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(size));
    Put32(out, static_cast<std::uint32_t>(size * 2));
    Put16(out, 1);
    Put16(out, static_cast<unsigned>(bits));
    Put32(out, 0);
    Put32(out, static_cast<std::uint32_t>((colourRow + maskRow) * size));
    for (int i = 0; i < 4; ++i) Put32(out, 0);
    for (const Rgba& c : palette) {
        out.push_back(static_cast<std::uint8_t>(std::lround(c.b)));
        out.push_back(static_cast<std::uint8_t>(std::lround(c.g)));
        out.push_back(static_cast<std::uint8_t>(std::lround(c.r)));
        out.push_back(0);
    }
    for (int y = size - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(static_cast<std::size_t>(colourRow), 0);
        for (int x = 0; x < size; ++x) {
            const Rgba& c = pixels[static_cast<std::size_t>(y) * size + x];
            if (bits == 32) {
                row[x * 4 + 0] = static_cast<std::uint8_t>(std::lround(c.b));
                row[x * 4 + 1] = static_cast<std::uint8_t>(std::lround(c.g));
                row[x * 4 + 2] = static_cast<std::uint8_t>(std::lround(c.r));
                row[x * 4 + 3] = static_cast<std::uint8_t>(std::lround(c.a * 255.0));
                continue;
            }
            const int index = c.a >= 0.5 ? Nearest(palette, c) : 0;
            if (bits == 8) {
                row[x] = static_cast<std::uint8_t>(index);
            } else {
                row[x / 2] |= static_cast<std::uint8_t>(x % 2 == 0 ? index << 4 : index);
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    for (int y = size - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(static_cast<std::size_t>(maskRow), 0);
        for (int x = 0; x < size; ++x) {
            if (pixels[static_cast<std::size_t>(y) * size + x].a < 0.5) {
                row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icon <output.ico>\n");
        return 2;
    }
    struct Entry {
        int size, bits;
    };
    const Entry entries[] = {{16, 4}, {24, 4},  {32, 4},  {48, 4},  {16, 8},  {24, 8},  {32, 8},
                             {48, 8}, {16, 32}, {24, 32}, {32, 32}, {48, 32}, {256, 32}};
    const std::size_t count = std::size(entries);
    std::vector<std::vector<std::uint8_t>> images;
    for (const Entry& e : entries) images.push_back(Image(e.size, e.bits));

    std::vector<std::uint8_t> file;
    Put16(file, 0);
    Put16(file, 1);
    Put16(file, static_cast<unsigned>(count));
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * count);
    for (std::size_t i = 0; i < count; ++i) {
        const Entry& e = entries[i];
        file.push_back(static_cast<std::uint8_t>(e.size == 256 ? 0 : e.size));
        file.push_back(static_cast<std::uint8_t>(e.size == 256 ? 0 : e.size));
        file.push_back(static_cast<std::uint8_t>(e.bits == 4 ? 16 : 0));
        file.push_back(0);
        Put16(file, 1);
        Put16(file, static_cast<unsigned>(e.bits));
        Put32(file, static_cast<std::uint32_t>(images[i].size()));
        Put32(file, offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const auto& image : images) file.insert(file.end(), image.begin(), image.end());

    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
    if (!out) {
        std::fprintf(stderr, "make_icon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
