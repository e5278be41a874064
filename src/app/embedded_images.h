#pragma once

// The pictures the program carries in its own read-only data, each a complete PNG file
// (drawn by scripts/make_artwork.sh, kept in resources/), and the image numbers they are
// decoded under.

#include "app/numbers.h"

#include <cstddef>

namespace base {
struct Bitmap;
}

namespace app {

struct EmbeddedImage {
    int imageNumber;
    const unsigned char* data;
    std::size_t length; // exact: the file's own length, to the byte
};

namespace embedded {
// 390 x 40 RGBA: the caption at the top of MainWindow, in Russian and in English (under the
// same image number).
extern const EmbeddedImage BannerImage;
extern const EmbeddedImage EnglishBannerImage;
// The caption in the language in use.
const EmbeddedImage& Banner();
// 80 x 80 RGBA: the folder at MainWindow's top right.
extern const EmbeddedImage FolderImage;
// 320 x 320, 8-bit palette: AboutWindow's background, its caption in Russian and in English
// (under the same image number).
extern const EmbeddedImage AboutImage;
extern const EmbeddedImage EnglishAboutImage;
// The background in the language in use.
const EmbeddedImage& About();
} // namespace embedded

// tk::DecodeImage(image.imageNumber, image.data, image.length): the bitmap, or nullptr.
const base::Bitmap* DecodeEmbeddedImage(const EmbeddedImage& image);

} // namespace app
