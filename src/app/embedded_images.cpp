/*
 * Ties the PNG bytes compiled into the program to the image numbers they are decoded under, and
 * picks the Russian or English picture.
 */
#include "app/embedded_images.h"

#include "base/i18n.h"
#include "toolkit/image_registry.h"

namespace app {
namespace {
#include "app/embedded_images_data.inc"
} // namespace

namespace embedded {
// sizeof gives the exact byte count because the included arrays are complete types here; through a
// pointer it would give the pointer's size. Both banners share one image number, so users of that
// number need not know the language.
const EmbeddedImage BannerImage{BannerImageNumber, BannerImageData, sizeof BannerImageData};
const EmbeddedImage EnglishBannerImage{BannerImageNumber, EnglishBannerImageData,
                                       sizeof EnglishBannerImageData};
const EmbeddedImage FolderImage{FolderImageNumber, FolderImageData, sizeof FolderImageData};
const EmbeddedImage AboutImage{AboutImageNumber, AboutImageData, sizeof AboutImageData};
const EmbeddedImage EnglishAboutImage{AboutImageNumber, EnglishAboutImageData,
                                      sizeof EnglishAboutImageData};

namespace {
// Asked anew on each call, so a language change takes effect at the next Banner() or About().
bool English() {
    return i18n::CurrentLanguage() == i18n::Language::English;
}
} // namespace

const EmbeddedImage& Banner() {
    return English() ? EnglishBannerImage : BannerImage;
}

const EmbeddedImage& About() {
    return English() ? EnglishAboutImage : AboutImage;
}
} // namespace embedded

const base::Bitmap* DecodeEmbeddedImage(const EmbeddedImage& image) {
    return tk::DecodeImage(image.imageNumber, image.data, image.length);
}

} // namespace app
