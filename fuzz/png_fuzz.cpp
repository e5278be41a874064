// DecodePng on arbitrary bytes. libFuzzer hands over a heap block of exactly `size` bytes, so
// AddressSanitizer reports any read past the given length; a decoded bitmap must also be
// consistent and fully readable.

#include "base/png_decoder.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto bitmap = base::DecodePng(data, size);
    if (!bitmap)
        return 0;
    if (!bitmap->IsValid() || bitmap->width > base::kMaxPngSide ||
        bitmap->height > base::kMaxPngSide ||
        bitmap->bits.size() != bitmap->Stride() * std::size_t(bitmap->height))
        std::abort();
    // Touch every byte, so that uninitialised or unowned memory would show.
    unsigned sum = 0;
    for (std::uint8_t b : bitmap->bits)
        sum += b;
    volatile unsigned sink = sum;
    (void)sink;
    return 0;
}
