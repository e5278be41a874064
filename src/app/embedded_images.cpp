#include "app/embedded_images.h"

#include "toolkit/image_registry.h"

namespace app {
namespace {
#include "app/embedded_images_data.inc"
} // namespace

namespace embedded {
const EmbeddedImage BannerImage{BannerImageNumber, BannerImageData, sizeof BannerImageData};
const EmbeddedImage FolderImage{FolderImageNumber, FolderImageData, sizeof FolderImageData};
const EmbeddedImage AboutImage{AboutImageNumber, AboutImageData, sizeof AboutImageData};
} // namespace embedded

const base::Bitmap* DecodeEmbeddedImage(const EmbeddedImage& image) {
    return tk::DecodeImage(image.imageNumber, image.data, image.length);
}

} // namespace app
