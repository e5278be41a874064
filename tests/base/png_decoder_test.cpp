// DecodePng over small PNG files written here with libpng's own writer, one of each kind the
// decoder must turn into a bitmap, and damaged ones it must refuse.

#include "base/png_decoder.h"

#include <QList>
#include <QTest>
#include <QtEndian>
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <vector>

namespace {

// What to write: the IHDR fields, the rows as PNG stores them (packed, big-endian samples),
// and an optional palette with its tRNS alphas.
struct PngPicture {
    int width = 1;
    int height = 1;
    int colourType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    bool interlaced = false;
    // Must hold one entry per picture row, each long enough for the width: libpng gets bare
    // pointers and can't check. Nine 1-bit pixels need 2 bytes, nine 8-bit RGB pixels 27.
    std::vector<QByteArray> rows;
    std::vector<png_color> palette;
    // May be shorter than the palette: PNG takes the entries without an alpha as opaque.
    std::vector<png_byte> paletteAlpha;
};

// libpng calls this for each piece of output; the io pointer is the QByteArray that WritePng
// handed to png_set_write_fn.
void WriteToVector(png_structp png, png_bytep data, std::size_t length) {
    auto* out = static_cast<QByteArray*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), qsizetype(length));
}
// Nothing is buffered, yet a function must be given: with null libpng falls back to its stdio
// flush, which would take the byte array for a FILE.
void FlushNothing(png_structp) {}

// Kept apart from WritePng because a libpng error jumps back to the setjmp here. The byte arrays
// and vectors live in the caller, so the jump skips no destructor, and the caller frees the libpng
// structures on either outcome.
bool WriteRows(png_structp png, png_infop info, const PngPicture& picture, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    // The header fields go in first, since libpng checks the palette against the colour type and
    // bit depth set here.
    png_set_IHDR(png, info, png_uint_32(picture.width), png_uint_32(picture.height),
                 picture.bitDepth, picture.colourType,
                 picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!picture.palette.empty())
        png_set_PLTE(png, info, picture.palette.data(), int(picture.palette.size()));
    if (!picture.paletteAlpha.empty())
        png_set_tRNS(png, info, picture.paletteAlpha.data(), int(picture.paletteAlpha.size()),
                     nullptr);
    png_write_info(png, info);
    // Takes all rows at once, because Adam7 goes over the picture in seven passes; libpng runs
    // those passes itself.
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

QByteArray WritePng(const PngPicture& picture) {
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, WriteToVector, FlushNothing);
    // libpng wants writable row pointers and the picture is const, so the rows are copied. The
    // copy must keep its size once the pointers are collected, or they would dangle.
    std::vector<QByteArray> rows = picture.rows;
    std::vector<png_bytep> pointers;
    for (QByteArray& row : rows)
        pointers.push_back(reinterpret_cast<png_bytep>(row.data()));
    const bool ok = WriteRows(png, info, picture, pointers.data());
    png_destroy_write_struct(&png, &info);
    // An empty array stands for a failed write; a data row that expects a bitmap then fails in
    // decodes().
    return ok ? out : QByteArray();
}

// Takes ints so that values above 127 can be written plainly; each is cut to its low byte, 200
// becoming 0xC8.
QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

// The offset of the first chunk of the given type in a PNG file, -1 when there is none.
qsizetype ChunkOffset(const QByteArray& png, const char* type) {
    // Starts behind the 8-byte signature. A chunk is a 4-byte big-endian length, a 4-byte type,
    // the data and a 4-byte CRC, and the length counts the data alone, hence the step of 12 + len.
    // IHDR stands at 8 with 13 bytes of data, so the next chunk is at 33.
    qsizetype at = 8;
    while (at + 12 <= png.size()) {
        const auto len = qsizetype(qFromBigEndian<quint32>(png.constData() + at));
        if (png.mid(at + 4, 4) == QByteArray(type))
            return at;
        at += 12 + len;
    }
    return -1;
}

// A text chunk that claims 1.6 GB but brings a few bytes, after the header.
QByteArray WithHugeTextChunk(const QByteArray& png) {
    const qsizetype afterHeader = 8 + 12 + 13;
    // The length is 0x6000003A, that is 1610612794. After the type come the 7 bytes of "Comment"
    // and no CRC, so a reader that believes the length takes the real chunks behind it for text
    // and runs out of data.
    return png.left(afterHeader) + Bytes({0x60, 0x00, 0x00, 0x3A}) + QByteArray("tEXtComment") +
           png.mid(afterHeader);
}

QByteArray WithBadCrc(QByteArray png, const char* type) {
    // The chunk must exist in the file, since the offset is used without a test for -1.
    const qsizetype at = ChunkOffset(png, type);
    const auto len = qsizetype(qFromBigEndian<quint32>(png.constData() + at));
    // Skips length, type and data to reach the first CRC byte, for IHDR 8 + 8 + 13 = 29. XOR with
    // a nonzero value is bound to change it. The array came in by value, so the caller's file
    // stays intact.
    png[at + 8 + len] = char(png[at + 8 + len] ^ 0x5A);
    return png;
}

// A 9 x 9 RGB picture in which every pixel differs, so a wrongly de-interlaced pass shows.
PngPicture Gradient9(bool interlaced) {
    PngPicture s;
    // One more than the 8 x 8 block of Adam7, so both directions also have an incomplete block.
    s.width = 9;
    s.height = 9;
    s.interlaced = interlaced;
    for (int y = 0; y < 9; ++y) {
        QByteArray row;
        // Red tells the column and green the row. The largest values are 160, 160 and 200, so none
        // wraps in a byte. Pixel (4, 3) is 80, 60, 193, which the bitmap holds as 193, 60, 80.
        for (int x = 0; x < 9; ++x)
            row += Bytes({x * 20, y * 20, 200 - x - y});
        s.rows.push_back(row);
    }
    return s;
}

// One pixel to look at: where, and the bytes the bitmap must hold there (B, G, R(, A)).
struct Probe {
    int x;
    int y;
    // Its length counts too: decodes() compares it with BytesPerPixel() bytes, so 3 are needed at
    // 24 bpp and 4 at 32.
    QByteArray bytes;
};
using Probes = QList<Probe>;

} // namespace

// Declaring the element type is enough: Qt then knows QList<Probe> as well, which the "probes"
// column needs.
Q_DECLARE_METATYPE(Probe)

class PngDecoderTest : public QObject {
    Q_OBJECT

private slots:
    void decodes_data();
    void decodes();
    void interlacedEqualsPlain();
    void neverReadsPastTheGivenLength();
    void refusesPicturesOverTheSizeLimit();
};

void PngDecoderTest::decodes_data() {
    QTest::addColumn<QByteArray>("png");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("bitsPerPixel");
    QTest::addColumn<Probes>("probes");

    {
        PngPicture s;
        s.width = 3;
        s.height = 2;
        s.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
        s.rows = {Bytes({255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0}),
                  Bytes({10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120})};
        // Straight alpha: a half-transparent green keeps its full green.
        QTest::newRow("RGBA 8-bit: 32 bpp, B G R A, straight alpha")
            << WritePng(s) << true << 3 << 2 << 32
            << Probes{{0, 0, Bytes({0, 0, 255, 255})},
                      {1, 0, Bytes({0, 255, 0, 128})},
                      {2, 0, Bytes({255, 0, 0, 0})},
                      {2, 1, Bytes({110, 100, 90, 120})}};
    }
    {
        PngPicture s;
        s.width = 3;
        s.height = 1;
        s.rows = {Bytes({1, 2, 3, 200, 150, 100, 0, 0, 0})};
        QTest::newRow("RGB 8-bit: 24 bpp, B G R")
            << WritePng(s) << true << 3 << 1 << 24
            << Probes{{0, 0, Bytes({3, 2, 1})}, {1, 0, Bytes({100, 150, 200})}};
    }
    {
        PngPicture s;
        s.width = 4;
        s.height = 2;
        s.colourType = PNG_COLOR_TYPE_PALETTE;
        s.palette = {{0, 0, 0}, {43, 86, 200}, {255, 255, 255}};
        // Two alphas for three colours, so entry 2 is opaque. Entry 1 has alpha 128 and must still
        // come out as its full colour, not blended with anything.
        s.paletteAlpha = {0, 128};
        s.rows = {Bytes({0, 1, 2, 1}), Bytes({2, 2, 0, 1})};
        // Entry 0 is fully transparent in tRNS and still comes out as its opaque colour.
        QTest::newRow("palette 8-bit with tRNS: 24 bpp, transparency dropped")
            << WritePng(s) << true << 4 << 2 << 24
            << Probes{{0, 0, Bytes({0, 0, 0})},
                      {1, 0, Bytes({200, 86, 43})},
                      {2, 0, Bytes({255, 255, 255})},
                      {3, 1, Bytes({200, 86, 43})}};
    }
    {
        PngPicture s;
        s.width = 5;
        s.height = 1;
        s.colourType = PNG_COLOR_TYPE_PALETTE;
        s.bitDepth = 2;
        s.palette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {100, 110, 120}};
        // Pixels are packed from the high bits down. Five of 2 bits take 10 bits, so the fifth
        // sits at the top of a second byte whose other 6 bits are padding.
        s.rows = {Bytes({0b00011011, 0b11000000})}; // 0 1 2 3 | 3
        QTest::newRow("palette 2-bit: unpacked to 24 bpp")
            << WritePng(s) << true << 5 << 1 << 24
            << Probes{{0, 0, Bytes({30, 20, 10})},
                      {3, 0, Bytes({120, 110, 100})},
                      {4, 0, Bytes({120, 110, 100})}};
    }
    {
        PngPicture s;
        s.width = 2;
        s.height = 2;
        s.colourType = PNG_COLOR_TYPE_GRAY;
        s.rows = {Bytes({0, 77}), Bytes({200, 255})};
        QTest::newRow("grey 8-bit: 24 bpp, grey made RGB")
            << WritePng(s) << true << 2 << 2 << 24
            << Probes{{1, 0, Bytes({77, 77, 77})}, {0, 1, Bytes({200, 200, 200})}};
    }
    {
        PngPicture s;
        s.width = 2;
        s.height = 1;
        s.colourType = PNG_COLOR_TYPE_GRAY_ALPHA;
        // Pairs of grey and alpha. The first pixel is fully transparent and must still keep its
        // grey of 90.
        s.rows = {Bytes({90, 0, 180, 255})};
        QTest::newRow("grey with alpha 8-bit: 32 bpp")
            << WritePng(s) << true << 2 << 1 << 32
            << Probes{{0, 0, Bytes({90, 90, 90, 0})}, {1, 0, Bytes({180, 180, 180, 255})}};
    }
    {
        PngPicture s;
        s.width = 9; // 27 bytes of pixels padded to a 28-byte row
        s.height = 2;
        s.colourType = PNG_COLOR_TYPE_GRAY;
        s.bitDepth = 1;
        // The leftmost pixel is the highest bit, and pixel 8 is the top bit of the second byte: 1
        // in the first row, 0 in the second.
        s.rows = {Bytes({0b10100000, 0b10000000}), Bytes({0b01011111, 0b00000000})};
        QTest::newRow("grey 1-bit: expanded to 0 and 255")
            << WritePng(s) << true << 9 << 2 << 24
            << Probes{{0, 0, Bytes({255, 255, 255})}, {1, 0, Bytes({0, 0, 0})},
                      {8, 0, Bytes({255, 255, 255})}, {0, 1, Bytes({0, 0, 0})},
                      {7, 1, Bytes({255, 255, 255})}, {8, 1, Bytes({0, 0, 0})}};
    }
    {
        PngPicture s;
        s.width = 2;
        s.height = 1;
        s.colourType = PNG_COLOR_TYPE_RGB;
        s.bitDepth = 16;
        // Each sample is cut to its high byte, not scaled: 0x12AB gives 0x12, while scaling by
        // 255/65535 and rounding would give 0x13.
        s.rows = {Bytes({0x12, 0xAB, 0x34, 0xCD, 0xFF, 0xFF, 0x00, 0x01, 0x80, 0x00, 0x7F, 0xFF})};
        QTest::newRow("RGB 16-bit: made 8-bit")
            << WritePng(s) << true << 2 << 1 << 24
            << Probes{{0, 0, Bytes({0xFF, 0x34, 0x12})}, {1, 0, Bytes({0x7F, 0x80, 0x00})}};
    }
    {
        PngPicture s;
        s.width = 1;
        s.height = 1;
        s.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
        s.bitDepth = 16;
        s.rows = {Bytes({0xC0, 0x00, 0x40, 0x00, 0x20, 0x00, 0x80, 0x00})};
        QTest::newRow("RGBA 16-bit: 32 bpp, made 8-bit")
            << WritePng(s) << true << 1 << 1 << 32
            << Probes{{0, 0, Bytes({0x20, 0x40, 0xC0, 0x80})}};
    }
    QTest::newRow("interlaced RGB: de-interlaced")
        << WritePng(Gradient9(true)) << true << 9 << 9 << 24
        << Probes{{0, 0, Bytes({200, 0, 0})},
                  {1, 0, Bytes({199, 0, 20})},
                  {4, 3, Bytes({193, 60, 80})},
                  {8, 8, Bytes({184, 160, 160})}};

    // The intact file that the refused rows cut or alter. Their zeros and empty probes are
    // placeholders, as decodes() returns before reading them.
    const QByteArray good = WritePng(Gradient9(false));
    QTest::newRow("shorter than the signature") << good.left(7) << false << 0 << 0 << 0 << Probes{};
    QTest::newRow("signature only") << good.left(8) << false << 0 << 0 << 0 << Probes{};
    QTest::newRow("empty") << QByteArray() << false << 0 << 0 << 0 << Probes{};
    QByteArray noSignature = good;
    noSignature[1] = 'Q';
    QTest::newRow("no PNG signature") << noSignature << false << 0 << 0 << 0 << Probes{};
    // Keeps the signature, the length and type of IHDR and 4 of its 13 data bytes, so the data
    // ends right after the width.
    QTest::newRow("truncated in the header") << good.left(20) << false << 0 << 0 << 0 << Probes{};
    QTest::newRow("truncated in the pixel data")
        << good.left(ChunkOffset(good, "IDAT") + 20) << false << 0 << 0 << 0 << Probes{};
    QTest::newRow("bad CRC in IHDR")
        << WithBadCrc(good, "IHDR") << false << 0 << 0 << 0 << Probes{};
    QTest::newRow("text chunk claiming more than the data holds")
        << WithHugeTextChunk(good) << false << 0 << 0 << 0 << Probes{};
    QTest::newRow("bad CRC in IDAT")
        << WithBadCrc(good, "IDAT") << false << 0 << 0 << 0 << Probes{};
}

void PngDecoderTest::decodes() {
    QFETCH(QByteArray, png);
    QFETCH(bool, ok);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, bitsPerPixel);
    QFETCH(Probes, probes);

    const auto bitmap = base::DecodePng(reinterpret_cast<const unsigned char*>(png.constData()),
                                        std::size_t(png.size()));
    QCOMPARE(bitmap.has_value(), ok);
    // A refused file has no bitmap, and the checks below would dereference an empty optional.
    if (!ok)
        return;
    QCOMPARE(bitmap->width, width);
    QCOMPARE(bitmap->height, height);
    QCOMPARE(bitmap->bitsPerPixel, bitsPerPixel);
    QVERIFY(bitmap->IsValid());
    // Rows are padded to a multiple of 4 bytes: 9 RGB pixels take 27 bytes and a stride of 28, so
    // two such rows make 56 bytes in bits.
    QCOMPARE(bitmap->Stride() % 4, std::size_t(0));
    QCOMPARE(bitmap->bits.size(), bitmap->Stride() * std::size_t(height));
    for (const Probe& p : probes) {
        const QByteArray got(reinterpret_cast<const char*>(bitmap->PixelAt(p.x, p.y)),
                             bitmap->BytesPerPixel());
        QVERIFY2(got == p.bytes, qPrintable(QStringLiteral("pixel (%1, %2): %3, expected %4")
                                                .arg(p.x)
                                                .arg(p.y)
                                                .arg(QString::fromLatin1(got.toHex(' ')),
                                                     QString::fromLatin1(p.bytes.toHex(' ')))));
    }
    // Bottom-up: the picture's top row is the last row in memory.
    QCOMPARE(bitmap->PixelAt(0, 0),
             bitmap->bits.data() + std::size_t(height - 1) * bitmap->Stride());
}

void PngDecoderTest::interlacedEqualsPlain() {
    const QByteArray plain = WritePng(Gradient9(false));
    const QByteArray interlaced = WritePng(Gradient9(true));
    // Makes sure the writer really interlaced; two equal files would make the comparison below
    // pass for nothing.
    QVERIFY(plain != interlaced);
    const auto a = base::DecodePng(reinterpret_cast<const unsigned char*>(plain.constData()),
                                   std::size_t(plain.size()));
    const auto b = base::DecodePng(reinterpret_cast<const unsigned char*>(interlaced.constData()),
                                   std::size_t(interlaced.size()));
    QVERIFY(a && b);
    // Compares whole buffers, so any padding at the row ends must come out alike too.
    QVERIFY(a->bits == b->bits);
}

// The whole file lies in memory, but the decoder is told it is shorter: every cut must fail,
// since reading on would find the rest and succeed.
void PngDecoderTest::neverReadsPastTheGivenLength() {
    const QByteArray good = WritePng(Gradient9(false));
    const auto* data = reinterpret_cast<const unsigned char*>(good.constData());
    // The full length has to decode first, or the failures of the cuts would prove nothing.
    QVERIFY(base::DecodePng(data, std::size_t(good.size())).has_value());
    // Cuts run from 0 to just before IEND, so a file that lacks exactly that last chunk is not
    // tried.
    const qsizetype iend = ChunkOffset(good, "IEND");
    for (qsizetype cut = 0; cut < iend; ++cut)
        QVERIFY2(!base::DecodePng(data, std::size_t(cut)).has_value(),
                 qPrintable(QString::number(cut)));
}

void PngDecoderTest::refusesPicturesOverTheSizeLimit() {
    PngPicture s;
    s.colourType = PNG_COLOR_TYPE_GRAY;
    // One bit a pixel keeps the row small, an eighth of the side in bytes. The limit itself is
    // still accepted.
    s.bitDepth = 1;
    s.height = 1;
    s.width = base::kMaxPngSide;
    s.rows = {QByteArray(base::kMaxPngSide / 8, '\0')};
    QByteArray png = WritePng(s);
    QVERIFY(base::DecodePng(reinterpret_cast<const unsigned char*>(png.constData()),
                            std::size_t(png.size())));
    // Eight pixels more are one whole byte more at this depth, so the row length again follows
    // from a plain division.
    s.width = base::kMaxPngSide + 8;
    s.rows = {QByteArray(s.width / 8, '\0')};
    png = WritePng(s);
    QVERIFY(!base::DecodePng(reinterpret_cast<const unsigned char*>(png.constData()),
                             std::size_t(png.size())));
}

QTEST_GUILESS_MAIN(PngDecoderTest)
#include "png_decoder_test.moc"
