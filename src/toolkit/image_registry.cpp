/*
 * Holds decoded bitmaps in a map by number, beside a list of decoder functions. Decoding frees the
 * number, then tries the decoders in the order they were registered and stores the first result.
 * Lookups and releases work on the same static registry.
 */
#include "toolkit/image_registry.h"

#include "base/png_decoder.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tk {
namespace {

using Decoder = std::optional<base::Bitmap> (*)(const unsigned char*, std::size_t);

struct Registry {
    std::map<int, std::unique_ptr<base::Bitmap>> images;
    std::vector<Decoder> decoders;
};

Registry& R() {
    static Registry registry;
    return registry;
}

} // namespace

void UsePngImageDecoder() {
    // A repeated call finds the decoder already listed and adds no second entry.
    for (Decoder d : R().decoders)
        if (d == &base::DecodePng)
            return;
    R().decoders.push_back(&base::DecodePng);
}

const base::Bitmap* DecodeImage(int imageNumber, const unsigned char* data, std::size_t length) {
    FreeImage(imageNumber);
    for (Decoder decode : R().decoders) {
        std::optional<base::Bitmap> bitmap = decode(data, length);
        if (!bitmap)
            continue;
        auto owned = std::make_unique<base::Bitmap>(std::move(*bitmap));
        // Taken before the move, which leaves owned null; the bitmap itself stays at the same heap
        // address.
        const base::Bitmap* handle = owned.get();
        R().images[imageNumber] = std::move(owned);
        return handle;
    }
    return nullptr;
}

bool IsImage(int imageNumber) {
    return ImageBitmap(imageNumber) != nullptr;
}

const base::Bitmap* ImageBitmap(int imageNumber) {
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
