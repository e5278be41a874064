#pragma once

// Bitmaps as Qt draws them.

#include "base/bitmap.h"

#include <QImage>

namespace tk {

// The picture top-down. A 32-bit bitmap becomes premultiplied ARGB, ready to be blended over
// what lies beneath it; a 24-bit one becomes opaque RGB. A bitmap that is not valid gives a null
// image.
QImage ToQImage(const base::Bitmap& bitmap);

// The colours alone, every pixel opaque, alpha ignored: what a plain copy of the bitmap puts on
// the screen.
QImage ToOpaqueQImage(const base::Bitmap& bitmap);

} // namespace tk
