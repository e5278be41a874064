/*
 * Copies a bitmap pixel by pixel into a QImage with memory of its own, so the result does not
 * depend on the bitmap afterwards. Both public functions run the same conversion and differ only
 * in whether alpha is kept.
 */
#include "toolkit/bitmap_image.h"

namespace tk {
namespace {

QImage Convert(const base::Bitmap& bitmap, bool keepAlpha) {
    if (!bitmap.IsValid())
        return {};
    const bool alpha = keepAlpha && bitmap.HasAlpha();
    QImage image(bitmap.width, bitmap.height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return {};
    const int step = bitmap.BytesPerPixel();
    for (int y = 0; y < bitmap.height; ++y) {
        // Blue comes first in memory: bytes 10, 20, 30 give red 30, green 20, blue 10.
        const std::uint8_t* in = bitmap.PixelAt(0, y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < bitmap.width; ++x, in += step)
            out[x] = qRgba(in[2], in[1], in[0], alpha ? in[3] : 0xFF);
    }
    // Premultiplied once here, so that no paint has to convert the picture again.
    return alpha ? image.convertToFormat(QImage::Format_ARGB32_Premultiplied) : image;
}

} // namespace

QImage ToQImage(const base::Bitmap& bitmap) {
    return Convert(bitmap, true);
}
QImage ToOpaqueQImage(const base::Bitmap& bitmap) {
    return Convert(bitmap, false);
}

} // namespace tk
