#pragma once

// PNG decoding from memory, for the pictures the program carries in its own data.

#include "base/bitmap.h"

#include <cstddef>
#include <optional>

namespace base {

// Pictures wider or higher than this are refused before any pixel memory is taken, so that a
// damaged header cannot make the decoder reserve gigabytes.
constexpr int kMaxPngSide = 4096;

// Decodes the PNG file in data[0, length) into a bottom-up bitmap: 24 bits per pixel for grey,
// RGB and palette pictures (palette transparency is dropped), 32 bits with straight alpha for
// grey with alpha and RGBA. Grey becomes RGB, 16-bit samples become 8-bit, interlaced pictures
// are de-interlaced. Nothing past data + length is ever read.
//
// Gives nothing for data shorter than the 8-byte signature, without the signature, or for
// anything libpng finds wrong in it (bad header, bad checksum, truncated or corrupt pixel data):
// a picture that cannot be decoded whole is not shown at all.
std::optional<Bitmap> DecodePng(const unsigned char* data, std::size_t length);

} // namespace base
