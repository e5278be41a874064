/*
 * Keeps decoded bitmaps under numbers the caller chooses. DecodeImage tries the registered
 * decoders in order and stores the first bitmap one yields; with none registered it returns null.
 * The registry owns the bitmaps, so a pointer it hands out lasts until that number is freed or
 * decoded again.
 */
#include "platform/image_registry.h"

#include "platform/png_decoder.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tk {
namespace {

using Decoder = std::optional<platform::Bitmap> (*)(const unsigned char*, std::size_t);

struct Registry {
    std::map<int, std::unique_ptr<platform::Bitmap>> images;
    std::vector<Decoder> decoders;
};

Registry& R() {
    static Registry registry;
    return registry;
}

} // namespace

void UsePngImageDecoder() {
    // A repeated call adds nothing, so failing data is not put through the same decoder twice.
    for (Decoder d : R().decoders)
        if (d == &platform::DecodePng)
            return;
    R().decoders.push_back(&platform::DecodePng);
}

const platform::Bitmap* DecodeImage(int imageNumber, const unsigned char* data,
                                    std::size_t length) {
    // The old image goes first, even if decoding then fails: the number is left without an image.
    FreeImage(imageNumber);
    for (Decoder decode : R().decoders) {
        std::optional<platform::Bitmap> bitmap = decode(data, length);
        if (!bitmap)
            continue;
        auto owned = std::make_unique<platform::Bitmap>(std::move(*bitmap));
        const platform::Bitmap* handle = owned.get();
        R().images[imageNumber] = std::move(owned);
        return handle;
    }
    return nullptr;
}

bool IsImage(int imageNumber) {
    return ImageBitmap(imageNumber) != nullptr;
}

const platform::Bitmap* ImageBitmap(int imageNumber) {
    const auto it = R().images.find(imageNumber);
    return it != R().images.end() ? it->second.get() : nullptr;
}

void FreeImage(int imageNumber) {
    R().images.erase(imageNumber);
}

void FreeAllImages() {
    R().images.clear();
}

} // namespace tk
