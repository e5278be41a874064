#pragma once

#include <cstdint>

namespace base {

// A 24-bit colour packed as red + green * 256 + blue * 65536 (Windows' COLORREF).
using Colour = std::uint32_t;

constexpr Colour Rgb(int r, int g, int b) {
    return Colour(r & 0xFF) | (Colour(g & 0xFF) << 8) | (Colour(b & 0xFF) << 16);
}
constexpr int RedOf(Colour c) {
    return int(c & 0xFF);
}
constexpr int GreenOf(Colour c) {
    return int((c >> 8) & 0xFF);
}
constexpr int BlueOf(Colour c) {
    return int((c >> 16) & 0xFF);
}

// Not a colour: text in this colour is drawn in the editor's automatic text colour.
constexpr Colour kAutoColour = 0xFFFFFFFFu;

} // namespace base
