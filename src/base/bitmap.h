#pragma once

// A device-independent bitmap, laid out as Windows lays out an uncompressed DIB section:
// rows stored bottom-up (the first row in memory is the picture's lowest row), each row padded
// to a multiple of four bytes, pixels as blue, green, red (24 bits) or blue, green, red, alpha
// (32 bits) with straight, not premultiplied, alpha.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace base {

struct Bitmap {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0; // 24 or 32
    std::vector<std::uint8_t> bits;

    static std::size_t StrideFor(int width, int bitsPerPixel) {
        return (std::size_t(width) * std::size_t(bitsPerPixel) + 31) / 32 * 4;
    }
    std::size_t Stride() const { return StrideFor(width, bitsPerPixel); }
    int BytesPerPixel() const { return bitsPerPixel / 8; }
    bool HasAlpha() const { return bitsPerPixel == 32; }

    // Whether the fields describe a picture the bits can hold: what a caller checks before it
    // trusts a bitmap it did not make.
    bool IsValid() const {
        return width > 0 && height > 0 && (bitsPerPixel == 24 || bitsPerPixel == 32) &&
               bits.size() >= Stride() * std::size_t(height);
    }

    // The pixel at (x, y) counted from the top left corner, as the picture is seen.
    const std::uint8_t* PixelAt(int x, int y) const {
        return bits.data() + std::size_t(height - 1 - y) * Stride() +
               std::size_t(x) * std::size_t(BytesPerPixel());
    }
};

} // namespace base
