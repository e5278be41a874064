#pragma once

// The toolkit's images, addressed by numbers the program chooses, like its windows and gadgets.
//
// An image is a bitmap (base/bitmap.h) that the registry owns; the pointer DecodeImage and
// ImageBitmap give out is the image's handle. It stays valid until the number is reused or freed,
// so whoever keeps a picture beyond that (the image gadget, the tiled background) keeps a copy.

#include "base/bitmap.h"

#include <cstddef>

namespace tk {

// Registers the PNG decoder. DecodeImage accepts no data until a decoder is registered; start-up
// does this once, before the first DecodeImage.
void UsePngImageDecoder();

// Decodes the complete image file in data[0, length) under imageNumber and returns its handle,
// or nullptr when no decoder accepts the data. The number is claimed first: an image registered
// under it is released before the data is even looked at, so a failed decode leaves the number
// empty.
const base::Bitmap* DecodeImage(int imageNumber, const unsigned char* data, std::size_t length);

bool IsImage(int imageNumber);
const base::Bitmap* ImageBitmap(int imageNumber); // nullptr when the number holds no image
void FreeImage(int imageNumber);
void FreeAllImages();

} // namespace tk
