#include "base/png_decoder.h"

#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace base {
namespace {

constexpr std::size_t kSignatureLength = 8;
// Text, profile and other side chunks are never needed; this is far above what any sane file
// puts in one, and keeps a hostile one from taking memory.
constexpr png_alloc_size_t kMaxChunkBytes = 1u << 20;
constexpr png_uint_32 kMaxCachedChunks = 128;

struct MemorySource {
    const unsigned char* data;
    std::size_t length;
    std::size_t position;
};

// libpng's read function. A request past the end of the block is an error, never a short read:
// libpng has no way to take fewer bytes than it asked for.
void ReadFromMemory(png_structp png, png_bytep out, std::size_t count) {
    auto* source = static_cast<MemorySource*>(png_get_io_ptr(png));
    if (count > source->length - source->position)
        png_error(png, "read past the end of the data");
    std::memcpy(out, source->data + source->position, count);
    source->position += count;
}

// Errors go straight back to the setjmp of the step that is running; nothing is printed.
[[noreturn]] void OnPngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void OnPngWarning(png_structp, png_const_charp) {}

// libpng takes a chunk's buffer at the length the chunk claims, before it reads the data, and
// png_set_chunk_malloc_max does not cover every such buffer: a few hundred bytes claiming a
// text chunk of 1.6 GB would get 1.6 GB. No chunk can be longer than the data we were given,
// and libpng's own working buffers (rows, the inflate state) are small, so every allocation
// above the data's length plus a margin is refused, which libpng reports as an error.
constexpr png_alloc_size_t kAllocationMargin = 1u << 20;

png_voidp AllocateLimited(png_structp png, png_alloc_size_t size) {
    const auto* limit = static_cast<const png_alloc_size_t*>(png_get_mem_ptr(png));
    if (limit && size > *limit)
        return nullptr;
    return std::malloc(size);
}
void FreeLimited(png_structp, png_voidp block) {
    std::free(block);
}

// libpng's two structures for one decode. It lives in DecodePng's frame, above every setjmp, so
// no longjmp ever skips its destructor.
struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_alloc_size_t allocationLimit = 0;
    ~PngReader() {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

struct Layout {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitsPerPixel = 0;
};

// The steps that call libpng. Each sets its own jump point, and neither holds an object with a
// destructor, so a longjmp out of libpng leaves nothing half-destroyed behind.
bool ReadHeader(PngReader& reader, MemorySource& source, Layout& layout) {
    png_structp png = reader.png;
    png_infop info = reader.info;
    if (setjmp(png_jmpbuf(png)))
        return false;

    png_set_read_fn(png, &source, ReadFromMemory);
    png_set_user_limits(png, kMaxPngSide, kMaxPngSide);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_set_chunk_cache_max(png, kMaxCachedChunks);
    png_read_info(png, info);

    const int colourType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    const bool withAlpha =
        colourType == PNG_COLOR_TYPE_GRAY_ALPHA || colourType == PNG_COLOR_TYPE_RGB_ALPHA;

    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // Expanding a palette also turns its tRNS chunk into an alpha channel; a palette picture
    // stays opaque, so that channel goes again.
    if (!withAlpha)
        png_set_strip_alpha(png);
    if (bitDepth == 16)
        png_set_strip_16(png);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    // What the transformations made must be exactly what the bitmap holds.
    const int channels = png_get_channels(png, info);
    if (png_get_bit_depth(png, info) != 8 || channels != (withAlpha ? 4 : 3))
        return false;
    layout.width = png_get_image_width(png, info);
    layout.height = png_get_image_height(png, info);
    layout.bitsPerPixel = channels * 8;
    if (png_get_rowbytes(png, info) != std::size_t(layout.width) * std::size_t(channels))
        return false;
    return true;
}

bool ReadRows(PngReader& reader, png_bytepp rows) {
    if (setjmp(png_jmpbuf(reader.png)))
        return false;
    png_read_image(reader.png, rows);
    return true;
}

} // namespace

std::optional<Bitmap> DecodePng(const unsigned char* data, std::size_t length) {
    if (!data || length < kSignatureLength || png_sig_cmp(data, 0, kSignatureLength) != 0)
        return std::nullopt;

    PngReader reader;
    reader.allocationLimit = png_alloc_size_t(length) + kAllocationMargin;
    reader.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning,
                                          &reader.allocationLimit, AllocateLimited, FreeLimited);
    if (!reader.png)
        return std::nullopt;
    reader.info = png_create_info_struct(reader.png);
    if (!reader.info)
        return std::nullopt;

    MemorySource source{data, length, 0};
    Layout layout;
    if (!ReadHeader(reader, source, layout))
        return std::nullopt;

    Bitmap bitmap;
    bitmap.width = int(layout.width);
    bitmap.height = int(layout.height);
    bitmap.bitsPerPixel = layout.bitsPerPixel;
    std::vector<png_bytep> rows;
    try {
        bitmap.bits.assign(bitmap.Stride() * std::size_t(bitmap.height), 0);
        rows.resize(layout.height);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    // The file's first row is the picture's top row, which a bottom-up bitmap keeps last.
    for (png_uint_32 y = 0; y < layout.height; ++y)
        rows[y] = bitmap.bits.data() + std::size_t(layout.height - 1 - y) * bitmap.Stride();

    if (!ReadRows(reader, rows.data()))
        return std::nullopt;
    return bitmap;
}

} // namespace base
