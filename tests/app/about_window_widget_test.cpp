// The About window, the embedded pictures and the gadgets that show them, offscreen: what is
// embedded, what the registry and the image gadget do with it, and what the user sees and
// gets from the About window's labels and links.

#include "app/about_window.h"
#include "app/embedded_images.h"
#include "app/tiled_background.h"
#include "base/codepage.h"
#include "base/png_decoder.h"
#include "session/version.h"
#include "support/languages.h"
#include "toolkit/image_gadget.h"
#include "toolkit/image_registry.h"
#include "toolkit/toolkit_testing.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFontMetrics>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

using codepage::Ansi;

namespace {

// Catches what the program hands to the desktop's web browser.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // open() appends in call order and cleanup() empties the list, so a test sees just the
    // addresses requested during its own run.
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.append(url); }
};

// The length is passed explicitly because a PNG contains zero bytes, at which a C-string
// constructor would stop. The bytes are copied, so the result may be changed without touching the
// embedded data.
QByteArray Bytes(const app::EmbeddedImage& image) {
    return QByteArray(reinterpret_cast<const char*>(image.data), qsizetype(image.length));
}

// Goes straight to the decoder and leaves the image registry alone, so a test can compare what a
// gadget shows with an independent decode. Data that does not decode gives an empty optional,
// which callers check before they dereference it.
std::optional<base::Bitmap> Decode(const app::EmbeddedImage& image) {
    return base::DecodePng(image.data, image.length);
}

// B, G, R, A of a bitmap pixel as one QRgb (alpha 255 for 24-bit bitmaps).
QRgb PixelOf(const base::Bitmap& b, int x, int y) {
    // The fourth byte is read only when the bitmap has alpha: in a 24-bit bitmap p[3] already
    // belongs to the next pixel, or lies past the end of the data.
    const std::uint8_t* p = b.PixelAt(x, y);
    return qRgba(p[2], p[1], p[0], b.HasAlpha() ? p[3] : 255);
}

// The default rectangle, with its size of -1 by -1, is Qt's way of asking for the whole widget.
// The conversion to RGB32 makes the alpha of a pixel read back 255, so it compares directly with
// kBlack and with qRgb() values.
QImage Grab(QWidget* w, const QRect& r = QRect(QPoint(0, 0), QSize(-1, -1))) {
    return w->grab(r).toImage().convertToFormat(QImage::Format_RGB32);
}

// The top byte is masked off on both sides, so colours with different alpha still match. The
// comparison yields 0 or 1, which is added to the count.
int Count(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}

// Pixels of text drawn in colour over black: the colour itself, or an antialiased edge that
// covers at least half the pixel (the colour scaled by that coverage, to rounding).
int Shades(const QImage& image, QRgb colour) {
    // The strongest channel gives the best estimate of coverage. It must not be zero, so black
    // cannot be passed as the colour.
    const int top = std::max({qRed(colour), qGreen(colour), qBlue(colour)});
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // For colour (255, 81, 78) a pixel (128, 41, 39) gives t = 128 / 255, about 0.50. The
            // expected green is then 40.7 and the expected blue 39.2, so the pixel counts. Against
            // (255, 4, 0) the same t expects a green of 2, and 41 is too far off. The lower limit
            // of 0.5 keeps out dark edge pixels, where the colours grow too alike to tell apart.
            const double t = std::max({qRed(p), qGreen(p), qBlue(p)}) / double(top);
            n += t >= 0.5 && t <= 1.0 && std::abs(qRed(p) - qRed(colour) * t) <= 3 &&
                 std::abs(qGreen(p) - qGreen(colour) * t) <= 3 &&
                 std::abs(qBlue(p) - qBlue(colour) * t) <= 3;
        }
    return n;
}

// The top left corner of everything in the image that is not the given background.
QPoint InkTopLeft(const QImage& image, QRgb background) {
    // Starts one past the last column and row, so an image without ink returns its own size, and a
    // caller's upper limit then fails. The two minima are taken separately: ink at (2, 8) and (5,
    // 4) gives (2, 4), which need not be an inked pixel itself.
    QPoint at(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF)) {
                at.setX(std::min(at.x(), x));
                at.setY(std::min(at.y(), y));
            }
    return at;
}

// Events left from opening a window or from an earlier step would otherwise be fetched by the next
// count.
void DrainEvents() {
    while (tk::WindowEvent() != tk::kEventNone) {
    }
}

// The gadget events of one gadget among everything queued now.
int GadgetEventsOf(int gadget) {
    // Empties the queue as it counts, events of other gadgets included, so a second call reports
    // just what has arrived since the first. EventGadget() is read before the next event is
    // fetched, because it describes the current one.
    int n = 0;
    for (int e = tk::WindowEvent(); e != tk::kEventNone; e = tk::WindowEvent())
        n += e == tk::kEventGadget && tk::EventGadget() == gadget;
    return n;
}

// Carries full alpha, because it is compared whole, without a mask, with pixels from Grab() and
// PixelOf().
constexpr QRgb kBlack = 0xFF000000;
// For tests that need gadgets but not the About window. cleanup() closes it after every test,
// which does nothing if the number was never opened.
constexpr int kTestWindow = 210;

} // namespace

// Qt Test finds the tests through the private slots: initTestCase() runs first, cleanup() after
// each test function and each of its data rows, and cleanupTestCase() last. A slot ending in _data
// fills the table for the test of the same name, so the two names have to be changed together.
class AboutWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void embeddedPictures_data();
    void embeddedPictures();
    void bannerIsBlueLetteringOnATransparentGround_data();
    void bannerIsBlueLetteringOnATransparentGround();
    void captionsFollowTheLanguage_data();
    void captionsFollowTheLanguage();
    void folderHasSoftTransparentEdges();

    void decodeClaimsTheNumberFirst();
    void decodeRefusesWhatIsNoPng_data();
    void decodeRefusesWhatIsNoPng();
    void imageGadgetTakesTheImageSize();
    void imageGadgetBlendsAlphaOverTheWindowFace();
    void imageGadgetWithoutImageStaysEmpty();

    void opensWithItsGadgets_data();
    void opensWithItsGadgets();
    void pictureIsBlackUnderEveryGadget();
    void backgroundIsTheAboutPicture();
    void environmentLinkUsesItsFont();
    void textsFitTheirGadgets_data();
    void textsFitTheirGadgets();
    void openingAgainReplacesTheWindow();
    void closingKeepsThePicture();

    void labelsAreGreyOnBlack();
    void linkColoursFollowThePointer_data();
    void linkColoursFollowThePointer();
    void linkShowsTheHandAndNoUnderline();
    void linkReportsOneEventPerReleaseOverIt();
    void labelWithFrontColourOnlyShowsTheButtonFace();

    void linksOpenTheirAddresses();
    void cleanupTestCase();

private:
    // Registered as the https handler from initTestCase() to cleanupTestCase(). As a member it
    // lives longer than that registration.
    UrlRecorder m_browser;
};

void AboutWindowTest::initTestCase() {
    // QTEST_MAIN has already built the application object by now, so the toolkit is handed an
    // empty command line.
    int argc = 0;
    tk::InitToolkit(argc, nullptr);
    tk::UsePngImageDecoder();
    // QDesktopServices::openUrl() now calls the recorder's open() for https addresses, so no
    // browser starts. The slot is looked up by this string, so renaming the method without
    // changing the string would break the link.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_browser, "open");
}

void AboutWindowTest::cleanup() {
    // Tests that choose English would otherwise leave it set for later tests that choose no
    // language.
    languages::Use(languages::Russian());
    tk::CloseWindow(app::AboutWindow);
    tk::CloseWindow(kTestWindow);
    // Comes after both windows are closed, so that whatever they left in the queue is gone before
    // the next test.
    DrainEvents();
    m_browser.urls.clear();
}

// --- the embedded pictures ---------------------------------------------------------------------

void AboutWindowTest::embeddedPictures_data() {
    // The columns are filled by position, so the values streamed into a row below must keep this
    // order and these exact types; QFETCH asks for them by the same names.
    QTest::addColumn<QString>("file");
    QTest::addColumn<const app::EmbeddedImage*>("image");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("colourType");
    QTest::addColumn<int>("bitsPerPixel");
    // The last two values belong together: PNG colour type 6 is truecolour with alpha and is
    // decoded to 32 bits a pixel, while type 3, a palette, is expanded to 24. Both language
    // versions of a picture carry the same image number.
    QTest::newRow("BannerImage: 390 x 40 RGBA")
        << QStringLiteral("banner.png") << &app::embedded::BannerImage << 13 << 390 << 40 << 6
        << 32;
    QTest::newRow("EnglishBannerImage: 390 x 40 RGBA")
        << QStringLiteral("banner_en.png") << &app::embedded::EnglishBannerImage << 13 << 390 << 40
        << 6 << 32;
    QTest::newRow("FolderImage: 80 x 80 RGBA")
        << QStringLiteral("folder.png") << &app::embedded::FolderImage << 14 << 80 << 80 << 6 << 32;
    QTest::newRow("AboutImage: 320 x 320 palette")
        << QStringLiteral("about.png") << &app::embedded::AboutImage << 69 << 320 << 320 << 3 << 24;
    QTest::newRow("EnglishAboutImage: 320 x 320 palette")
        << QStringLiteral("about_en.png") << &app::embedded::EnglishAboutImage << 69 << 320 << 320
        << 3 << 24;
}

void AboutWindowTest::embeddedPictures() {
    QFETCH(QString, file);
    QFETCH(const app::EmbeddedImage*, image);
    QFETCH(int, number);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, colourType);
    QFETCH(int, bitsPerPixel);

    // The directory is a string literal joined to the path at compile time, so the test reads the
    // source tree when it runs and needs it to be still in place.
    QFile committed(QStringLiteral(CODALUNE_SOURCE_DIR "/resources/") + file);
    QVERIFY(committed.open(QIODevice::ReadOnly));
    const QByteArray bytes = Bytes(*image);
    // Checked before the contents, so that a file of another size is reported with both lengths
    // rather than just as different.
    QCOMPARE(image->length, std::size_t(committed.size()));
    QVERIFY2(bytes == committed.readAll(), "run scripts/make_artwork.sh and commit its outputs");
    QCOMPARE(image->imageNumber, number);

    // IHDR: bit depth 8, and the colour type asked for.
    QCOMPARE(int(quint8(bytes[24])), 8);
    // The offsets follow from the PNG layout: 8 bytes of signature, 4 of chunk length, 4 of chunk
    // type, 4 of width and 4 of height put the bit depth at byte 24 and the colour type at 25. The
    // quint8 cast matters where char is signed.
    QCOMPARE(int(quint8(bytes[25])), colourType);
    const auto bitmap = Decode(*image);
    QVERIFY(bitmap);
    QCOMPARE(bitmap->width, width);
    QCOMPARE(bitmap->height, height);
    QCOMPARE(bitmap->bitsPerPixel, bitsPerPixel);
}

void AboutWindowTest::bannerIsBlueLetteringOnATransparentGround_data() {
    QTest::addColumn<const app::EmbeddedImage*>("image");
    QTest::newRow("Записная книжка") << &app::embedded::BannerImage;
    QTest::newRow("Notebook") << &app::embedded::EnglishBannerImage;
}

void AboutWindowTest::bannerIsBlueLetteringOnATransparentGround() {
    QFETCH(const app::EmbeddedImage*, image);
    const auto banner = Decode(*image);
    QVERIFY(banner);
    int clear = 0, soft = 0, solid = 0;
    for (int y = 0; y < banner->height; ++y)
        for (int x = 0; x < banner->width; ++x) {
            const QRgb p = PixelOf(*banner, x, y);
            const int a = qAlpha(p);
            clear += a == 0;
            soft += a > 0 && a < 255;
            solid += a == 255;
            // The colour stored under a fully transparent pixel is never seen, so it is not
            // checked. Partly transparent pixels must carry the full lettering colour, because the
            // edge is softened by alpha alone.
            if (a > 0)
                QVERIFY2((p & 0xFFFFFF) == (qRgb(43, 86, 200) & 0xFFFFFF),
                         qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
        }
    for (const QPoint corner : {QPoint(0, 0), QPoint(389, 0), QPoint(0, 39), QPoint(389, 39)})
        QCOMPARE(qAlpha(PixelOf(*banner, corner.x(), corner.y())), 0);
    // Of the 390 * 40 = 15600 pixels, more than 7800 must be clear. The two counts below ask for
    // both antialiased edges and solid strokes, so a blank picture or a hard-edged mask fails.
    QVERIFY(clear > banner->width * banner->height / 2);
    QVERIFY(soft > 100);
    QVERIFY(solid > 100);
}

// The captions are in the interface's language; each pair goes under one image number.
void AboutWindowTest::captionsFollowTheLanguage_data() {
    QTest::addColumn<QLocale>("language");
    QTest::addColumn<const app::EmbeddedImage*>("image");
    QTest::addColumn<const app::EmbeddedImage*>("about");
    QTest::newRow("ru") << languages::Russian() << &app::embedded::BannerImage
                        << &app::embedded::AboutImage;
    QTest::newRow("en") << languages::English() << &app::embedded::EnglishBannerImage
                        << &app::embedded::EnglishAboutImage;
}

void AboutWindowTest::captionsFollowTheLanguage() {
    QFETCH(QLocale, language);
    QFETCH(const app::EmbeddedImage*, image);
    // Set before Banner() and About() are called, because their answer depends on the current
    // language.
    languages::Use(language);
    QFETCH(const app::EmbeddedImage*, about);
    // Addresses are compared, not contents: the function has to return that very object.
    QCOMPARE(&app::embedded::Banner(), image);
    QCOMPARE(app::embedded::Banner().imageNumber, int(app::BannerImageNumber));
    QCOMPARE(&app::embedded::About(), about);
    QCOMPARE(app::embedded::About().imageNumber, int(app::AboutImageNumber));
}

void AboutWindowTest::folderHasSoftTransparentEdges() {
    const auto folder = Decode(app::embedded::FolderImage);
    QVERIFY(folder);
    for (const QPoint corner : {QPoint(0, 0), QPoint(79, 0), QPoint(0, 79), QPoint(79, 79)})
        QCOMPARE(qAlpha(PixelOf(*folder, corner.x(), corner.y())), 0);
    int soft = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x) {
            const int a = qAlpha(PixelOf(*folder, x, y));
            soft += a > 0 && a < 255;
        }
    // An outline cut out without antialiasing would have no partly transparent pixels and fail
    // here.
    QVERIFY(soft > 40);
    // The front of the folder, below its middle, is opaque and blue.
    const QRgb front = PixelOf(*folder, 40, 58);
    QCOMPARE(qAlpha(front), 255);
    QVERIFY(qBlue(front) > qRed(front) + 80);
}

// --- the registry and the image gadget ----------------------------------------------------------

void AboutWindowTest::decodeClaimsTheNumberFirst() {
    const app::EmbeddedImage& banner = app::embedded::BannerImage;
    // The registry keeps the bitmap and the caller just gets a pointer to it. The next decode into
    // 300 releases that bitmap, so handle is not used after that point.
    const base::Bitmap* handle = tk::DecodeImage(300, banner.data, banner.length);
    QVERIFY(handle);
    QCOMPARE(tk::ImageBitmap(300), handle);
    QCOMPARE(handle->width, 390);

    // A decode that fails still releases what the number held.
    QVERIFY(!tk::DecodeImage(300, banner.data, 100));
    // The 100 bytes still hold the signature and the whole header chunk, which ends at byte 33, so
    // this is a picture that starts properly and is cut off.
    QVERIFY(!tk::IsImage(300));
    QVERIFY(!tk::ImageBitmap(300));

    // Two numbers are filled so that the checks after FreeAllImages() cover more than the latest
    // image. The call also drops images decoded by earlier tests, so each test has to decode what
    // it needs.
    QVERIFY(tk::DecodeImage(300, banner.data, banner.length));
    QVERIFY(tk::DecodeImage(301, banner.data, banner.length));
    tk::FreeAllImages();
    QVERIFY(!tk::IsImage(300));
    QVERIFY(!tk::IsImage(301));
}

void AboutWindowTest::decodeRefusesWhatIsNoPng_data() {
    QTest::addColumn<QByteArray>("data");
    const QByteArray png = Bytes(app::embedded::FolderImage);
    // One byte less than the PNG signature, so there is not even enough data to compare it.
    QTest::newRow("shorter than 8 bytes") << png.left(7);
    QByteArray noSignature = png;
    // Writing to the copy detaches it from png, which stays intact. Everything after the first
    // byte is still a valid picture, so the signature alone decides this row.
    noSignature[0] = 'G';
    QTest::newRow("no PNG signature") << noSignature;
    QTest::newRow("empty") << QByteArray();
}

void AboutWindowTest::decodeRefusesWhatIsNoPng() {
    QFETCH(QByteArray, data);
    // The number is filled with a good picture first. Otherwise the last check would also pass for
    // a number that had never been used.
    QVERIFY(
        tk::DecodeImage(302, app::embedded::FolderImage.data, app::embedded::FolderImage.length));
    QVERIFY(!tk::DecodeImage(302, reinterpret_cast<const unsigned char*>(data.constData()),
                             std::size_t(data.size())));
    QVERIFY(!tk::IsImage(302));
}

void AboutWindowTest::imageGadgetTakesTheImageSize() {
    // The picture is registered under the number it carries itself, and the gadgets below find it
    // by that number, so decoding has to come first.
    QVERIFY(app::DecodeEmbeddedImage(app::embedded::BannerImage));
    QVERIFY(app::DecodeEmbeddedImage(app::embedded::FolderImage));
    tk::OpenWindow(kTestWindow, 0, 0, 940, 645, "images");
    // As MainWindow creates them.
    QWidget* banner = tk::ImageGadget(app::BannerImage, 380, 5, 60, 47, app::BannerImageNumber);
    QWidget* folder = tk::ImageGadget(app::FolderImage, 845, 5, 60, 47, app::FolderImageNumber);
    // The 60 by 47 asked for gives way to the picture's own 390 by 40, while the position is kept.
    // Changing the image later resizes the gadget again, as the last check shows.
    QCOMPARE(banner->geometry(), QRect(380, 5, 390, 40));
    QCOMPARE(folder->geometry(), QRect(845, 5, 80, 80));
    QCOMPARE(tk::GadgetID(app::BannerImage), banner);

    tk::SetGadgetImage(app::BannerImage, app::FolderImageNumber);
    QCOMPARE(banner->geometry(), QRect(380, 5, 80, 80));
}

void AboutWindowTest::imageGadgetBlendsAlphaOverTheWindowFace() {
    QVERIFY(app::DecodeEmbeddedImage(app::embedded::BannerImage));
    QVERIFY(app::DecodeEmbeddedImage(app::embedded::AboutImage));
    // The size leaves both pictures whole and apart: the banner covers x 10 to 399 and y 5 to 44,
    // the About picture x 10 to 329 and y 50 to 369. The column at 415 is therefore bare window.
    QWidget* window = tk::OpenWindow(kTestWindow, 0, 0, 420, 380, "images");
    QWidget* banner = tk::ImageGadget(300, 10, 5, 60, 47, app::BannerImageNumber);
    tk::ImageGadget(301, 10, 50, 60, 47, app::AboutImageNumber);
    const QImage screen = Grab(window);
    const QRgb face = screen.pixel(415, 2); // no gadget there
    const base::Bitmap* bitmap = tk::ImageBitmap(app::BannerImageNumber);

    int clear = 0, solid = 0, soft = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 390; ++x) {
            const QRgb source = PixelOf(*bitmap, x, y);
            const QRgb shown = screen.pixel(banner->x() + x, banner->y() + y);
            const int a = qAlpha(source);
            // Straight alpha over the face: face * (1 - a) + colour * a, to rounding.
            auto mix = [a](int under, int over) { return (under * (255 - a) + over * a) / 255.0; };
            // With a face of 240, the banner's red of 43 and an alpha of 128, mix gives (240 * 127
            // + 43 * 128) / 255, about 141. The tolerance of 2 allows for the rounding of
            // different blending formulas.
            QVERIFY2(std::abs(qRed(shown) - mix(qRed(face), qRed(source))) <= 2 &&
                         std::abs(qGreen(shown) - mix(qGreen(face), qGreen(source))) <= 2 &&
                         std::abs(qBlue(shown) - mix(qBlue(face), qBlue(source))) <= 2,
                     qPrintable(QStringLiteral("(%1, %2) alpha %3").arg(x).arg(y).arg(a)));
            clear += a == 0;
            solid += a == 255;
            soft += a > 0 && a < 255;
        }
    // Each kind of pixel must have occurred, or the loop would have tested less of the blending
    // than it seems to.
    QVERIFY(clear && solid && soft);

    // The 24-bit picture is opaque: its own colours, the face nowhere.
    const base::Bitmap* about = tk::ImageBitmap(app::AboutImageNumber);
    for (const QPoint p : {QPoint(0, 0), QPoint(160, 30), QPoint(319, 319), QPoint(270, 250)})
        QCOMPARE(screen.pixel(10 + p.x(), 50 + p.y()), PixelOf(*about, p.x(), p.y()));
}

void AboutWindowTest::imageGadgetWithoutImageStaysEmpty() {
    // Makes sure the number holds nothing. With no picture to take a size from, the gadget keeps
    // the 60 by 47 it was given.
    tk::FreeImage(399);
    QWidget* window = tk::OpenWindow(kTestWindow, 0, 0, 100, 100, "images");
    QWidget* empty = tk::ImageGadget(300, 10, 10, 60, 47, 399);
    QCOMPARE(empty->geometry(), QRect(10, 10, 60, 47));
    const QImage screen = Grab(window);
    // The reference pixel lies outside the gadget, which ends at (69, 56). All 2820 pixels of the
    // gadget have to match it, so even a border or a placeholder would fail.
    QCOMPARE(Count(screen.copy(10, 10, 60, 47), screen.pixel(95, 95)), 60 * 47);
}

// --- AboutWindow ------------------------------------------------------------------------------

void AboutWindowTest::opensWithItsGadgets_data() {
    QTest::addColumn<QLocale>("language");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("gadget");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    const QString version = QString::fromLatin1(app::kVersion);
    // One entry serves both languages and becomes two data rows in the loop below. The geometry is
    // shared, so a translation has to fit the same box.
    struct Row {
        const char* name;
        int gadget;
        QRect geometry;
        QString russian;
        QString english;
    };
    const Row rows[] = {
        {"SiteLabel", 70, QRect(20, 295, 95, 15), QStringLiteral("Сайт программы :"),
         QStringLiteral("Website:")},
        // The program's own page, as the AppStream metadata and the package name it.
        {"AuthorSiteLink", 71, QRect(140, 295, 150, 15), QStringLiteral("https://codalune.io"),
         QStringLiteral("https://codalune.io")},
        {"VersionLabel", 72, QRect(120, 124, 65, 15), QStringLiteral("Версия : ") + version,
         QStringLiteral("Version: ") + version},
        {"AuthorLabel", 73, QRect(30, 250, 165, 15), QStringLiteral("Автор :    Команда Codalune"),
         QStringLiteral("Author:    The Codalune team")},
        {"ProjectLabel", 74, QRect(30, 144, 265, 15), QStringLiteral("Проект Codalune"),
         QStringLiteral("The Codalune project")},
        {"EditionLabel", 75, QRect(30, 160, 265, 15), QStringLiteral("Бесплатная версия"),
         QStringLiteral("Free edition")},
        {"MadeWithLabel", 76, QRect(30, 176, 265, 15),
         QStringLiteral("Сделано в программной среде : "), QStringLiteral("Made with: ")},
        {"EnvironmentLink", 77, QRect(50, 200, 130, 30), QStringLiteral("Qt 6"),
         QStringLiteral("Qt 6")},
    };
    for (const Row& row : rows) {
        QTest::addRow("ru: %s", row.name)
            << languages::Russian() << QStringLiteral("Информация о программе") << row.gadget
            << row.geometry << row.russian;
        QTest::addRow("en: %s", row.name)
            << languages::English() << QStringLiteral("About Codalune") << row.gadget
            << row.geometry << row.english;
    }
}

void AboutWindowTest::opensWithItsGadgets() {
    QFETCH(QLocale, language);
    QFETCH(QString, title);
    QFETCH(int, gadget);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    // Chosen before the window opens, so that the title and the gadget texts are made in this
    // language.
    languages::Use(language);
    app::OpenAboutWindow();
    QWidget* window = tk::WindowID(app::AboutWindow);
    QVERIFY(window);
    // The window has no menu bar, so its size is the client size, and it matches the 320 by 320
    // picture behind the gadgets.
    QCOMPARE(window->size(), QSize(320, 320));
    QCOMPARE(window->windowTitle(), title);
    QVERIFY(window->isVisible());
    QVERIFY(window->isWindow());
    QVERIFY(!window->parentWidget());
    QVERIFY(!window->isModal());

    QWidget* w = tk::GadgetID(gadget);
    QVERIFY(w);
    // Gadgets are direct children of a window without a menu bar; SetMenuBar() would move them
    // into a separate client widget. Their geometry is therefore in window coordinates, which the
    // grabs and mouse positions in other tests rely on.
    QCOMPARE(w->parentWidget(), window);
    QCOMPARE(w->geometry(), geometry);
    QCOMPARE(codepage::ToQString(tk::GetGadgetText(gadget)), text);
}

// The labels and links draw black boxes, which stay invisible just as long as the picture is black
// beneath them. Moving a gadget or redrawing the artwork can break this. One opening is enough for
// both pictures, since the gadgets have the same places in either language.
void AboutWindowTest::pictureIsBlackUnderEveryGadget() {
    app::OpenAboutWindow();
    for (const app::EmbeddedImage* picture :
         {&app::embedded::AboutImage, &app::embedded::EnglishAboutImage}) {
        const auto about = Decode(*picture);
        QVERIFY(about);
        for (int gadget = 70; gadget <= 77; ++gadget) {
            const QRect r = tk::GadgetID(gadget)->geometry();
            // QRect's bottom() and right() are the last row and column inside the rectangle, hence
            // the <= here: a box at y 295 with height 15 ends at 309.
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    QVERIFY2(
                        PixelOf(*about, x, y) == kBlack,
                        qPrintable(
                            QStringLiteral("gadget %1 at (%2, %3)").arg(gadget).arg(x).arg(y)));
        }
    }
}

void AboutWindowTest::backgroundIsTheAboutPicture() {
    app::OpenAboutWindow();
    QWidget* window = tk::WindowID(app::AboutWindow);
    const int index = app::FindBackgroundEntry(window, false);
    QVERIFY(index >= 0);
    const base::Bitmap* picture = tk::ImageBitmap(app::AboutImageNumber);
    QVERIFY(picture);
    // The same pointer, not an equal picture: the table refers to the bitmap that the registry
    // holds.
    QCOMPARE(app::BackgroundTable[std::size_t(index)].Bitmap, picture);
    const QImage screen = Grab(window);
    // Away from the gadgets: the caption, the circuit, the frame, the folder.
    for (const QPoint p : {QPoint(160, 30), QPoint(40, 20), QPoint(8, 200), QPoint(270, 255),
                           QPoint(319, 319), QPoint(0, 0)})
        QCOMPARE(screen.pixel(p), PixelOf(*picture, p.x(), p.y()));
}

void AboutWindowTest::environmentLinkUsesItsFont() {
    app::OpenAboutWindow();
    const QFont* font = tk::FontID(app::EnvironmentLinkFont);
    QVERIFY(font);
    QCOMPARE(font->family(), QStringLiteral("Arial"));
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchY();
    // The font is 20 points high, converted with 72 points to the inch: at 96 dots per inch 20 *
    // 96 / 72 is 26.67, which rounds to 27 pixels.
    QCOMPARE(font->pixelSize(), int(std::lround(20 * dpi / 72)));
    QVERIFY(!font->italic() && !font->underline() && !font->strikeOut());
    QCOMPARE(tk::GadgetID(app::EnvironmentLink)->font(), *font);
    QCOMPARE(tk::GadgetID(app::AuthorSiteLink)->font(), QApplication::font());
}

// A text cut off at its gadget's edge is a text the user cannot read.
void AboutWindowTest::textsFitTheirGadgets_data() {
    QTest::addColumn<QLocale>("language");
    QTest::newRow("ru") << languages::Russian();
    QTest::newRow("en") << languages::English();
}

void AboutWindowTest::textsFitTheirGadgets() {
    QFETCH(QLocale, language);
    languages::Use(language);
    app::OpenAboutWindow();
    for (int gadget = 70; gadget <= 77; ++gadget) {
        QWidget* w = tk::GadgetID(gadget);
        // Measured with the gadget's own font, since EnvironmentLink uses a larger one than the
        // rest. The widths depend on the fonts installed where the test runs.
        const QFontMetrics metrics(w->font());
        const QString text = codepage::ToQString(tk::GetGadgetText(gadget));
        QVERIFY2(metrics.horizontalAdvance(text) <= w->width() && metrics.height() <= w->height(),
                 qPrintable(QStringLiteral("gadget %1: %2 px for %3")
                                .arg(gadget)
                                .arg(metrics.horizontalAdvance(text))
                                .arg(w->width())));
    }
}

void AboutWindowTest::openingAgainReplacesTheWindow() {
    app::OpenAboutWindow();
    // A QPointer turns null when its object is deleted, so the two checks after the second opening
    // show that the old window and its label are really gone, not just hidden.
    QPointer<QWidget> first = tk::WindowID(app::AboutWindow);
    const QPoint firstPos = first->pos();
    QPointer<QWidget> firstLabel = tk::GadgetID(app::SiteLabel);
    const std::size_t entries = app::BackgroundTable.size();
    app::OpenAboutWindow();
    QVERIFY(!first);
    QVERIFY(!firstLabel);
    QWidget* second = tk::WindowID(app::AboutWindow);
    QVERIFY(second);
    // Opening again adds one entry, and the new window's entry is the last: with three entries its
    // index is 2.
    QCOMPARE(app::BackgroundTable.size(), entries + 1);
    QCOMPARE(int(app::BackgroundTable.size()), app::FindBackgroundEntry(second, false) + 1);
    QCOMPARE(tk::GadgetID(app::SiteLabel)->parentWidget(), second);
    // Centred again on the screen.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(second->pos(), firstPos);
    // One pixel of slack, because both the centring and QRect::center() halve whole numbers, and
    // an odd difference cannot be split evenly.
    QVERIFY(std::abs(second->frameGeometry().center().x() - area.center().x()) <= 1 &&
            std::abs(second->frameGeometry().center().y() - area.center().y()) <= 1);
}

void AboutWindowTest::closingKeepsThePicture() {
    app::OpenAboutWindow();
    tk::CloseWindow(app::AboutWindow);
    // CloseWindow() removes the window's gadgets from the toolkit's tables, but images are
    // registered apart from windows and outlive them.
    QVERIFY(!tk::IsGadget(app::SiteLabel));
    QVERIFY(tk::IsImage(app::AboutImageNumber));
}

// --- colours, pointer and clicks ----------------------------------------------------------------

void AboutWindowTest::labelsAreGreyOnBlack() {
    app::OpenAboutWindow();
    QWidget* window = tk::WindowID(app::AboutWindow);
    // 71 and 77 are missing because they are the links, whose colours change with the pointer and
    // have their own test.
    for (int gadget : {70, 72, 73, 74, 75, 76}) {
        const QImage label = Grab(window, tk::GadgetID(gadget)->geometry());
        // Grey letters in a black box: nothing else shows. Antialiased edges are the grey
        // blended with black; the fullest pixels reach the grey itself.
        int brightest = 0;
        for (int y = 0; y < label.height(); ++y)
            for (int x = 0; x < label.width(); ++x) {
                const QRgb p = label.pixel(x, y);
                QVERIFY(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p) && qRed(p) <= 129);
                brightest = std::max(brightest, qRed(p));
            }
        // Thin strokes may not cover any pixel completely, so the brightest one may fall a little
        // short of 129.
        QVERIFY2(brightest >= 120,
                 qPrintable(QStringLiteral("gadget %1: %2").arg(gadget).arg(brightest)));
        QCOMPARE(label.pixel(label.width() - 1, label.height() - 1), kBlack);
    }
}

void AboutWindowTest::linkColoursFollowThePointer_data() {
    QTest::addColumn<int>("gadget");
    QTest::addColumn<QRgb>("away");
    QTest::addColumn<QRgb>("over");
    // Away from the pointer this link has the same grey as the labels; the other link has a light
    // red of its own. Both turn to the same red under the pointer.
    QTest::newRow("AuthorSiteLink")
        << int(app::AuthorSiteLink) << qRgb(129, 129, 129) << qRgb(255, 4, 0);
    QTest::newRow("EnvironmentLink")
        << int(app::EnvironmentLink) << qRgb(255, 81, 78) << qRgb(255, 4, 0);
}

void AboutWindowTest::linkColoursFollowThePointer() {
    QFETCH(int, gadget);
    QFETCH(QRgb, away);
    QFETCH(QRgb, over);
    app::OpenAboutWindow();
    QWidget* window = tk::WindowID(app::AboutWindow);
    // The mouse moves below go through the platform window, which has to be on the screen first.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QWidget* link = tk::GadgetID(gadget);
    const QRect r = link->geometry();

    QWindow* handle = window->windowHandle();
    // No gadget covers this point, as the leftmost ones start at x 20. Moving here first gives a
    // known state wherever the pointer was before.
    QTest::mouseMove(handle, QPoint(5, 5));
    QImage shown = Grab(window, r);
    QVERIFY(Shades(shown, away) > 0);
    QCOMPARE(Shades(shown, over), 0);
    QCOMPARE(shown.pixel(r.width() - 1, r.height() - 1), kBlack);
    // The text stands at the link's top left.
    const QPoint ink = InkTopLeft(shown, kBlack);
    // The small margins allow for the space a font leaves beside and above its letters. A link
    // without any text fails too, because InkTopLeft() then returns the size of the image.
    QVERIFY2(ink.x() <= 3 && ink.y() <= 6,
             qPrintable(QStringLiteral("%1, %2").arg(ink.x()).arg(ink.y())));

    QTest::mouseMove(handle, r.center());
    shown = Grab(window, r);
    QVERIFY(Shades(shown, over) > 0);
    QCOMPARE(Shades(shown, away), 0);
    QCOMPARE(shown.pixel(r.width() - 1, r.height() - 1), kBlack);

    // Going back shows that the colour is restored when the pointer leaves, not just set when it
    // enters.
    QTest::mouseMove(handle, QPoint(5, 5));
    shown = Grab(window, r);
    QVERIFY(Shades(shown, away) > 0);
    QCOMPARE(Shades(shown, over), 0);
}

void AboutWindowTest::linkShowsTheHandAndNoUnderline() {
    app::OpenAboutWindow();
    for (int gadget : {int(app::AuthorSiteLink), int(app::EnvironmentLink)}) {
        QWidget* link = tk::GadgetID(gadget);
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(!link->font().underline());
        QCOMPARE(link->focusPolicy(), Qt::StrongFocus); // reached by Tab, followed by Enter
    }
    // No underline drawn either: the row under the letters' baseline stays black.
    QWidget* window = tk::WindowID(app::AboutWindow);
    const QImage link = Grab(window, tk::GadgetID(app::AuthorSiteLink)->geometry());
    const QFontMetrics metrics(tk::GadgetID(app::AuthorSiteLink)->font());
    // ascent() leads from the top of the text to the baseline and underlinePos() from there down
    // to the underline. With an ascent of 12 and a position of 1 this is row 13 of the 15.
    const int underline = metrics.ascent() + metrics.underlinePos();
    QVERIFY(underline < link.height());
    int lit = 0;
    for (int x = 0; x < link.width(); ++x)
        lit += link.pixel(x, underline) != kBlack;
    // Some lit pixels are allowed, because the tail of the p in https crosses this row. In a link
    // 150 pixels wide fewer than 37 may be lit, while an underline would light the full length of
    // the text.
    QVERIFY2(lit < link.width() / 4, qPrintable(QString::number(lit)));
}

void AboutWindowTest::linkReportsOneEventPerReleaseOverIt() {
    app::OpenAboutWindow();
    QWidget* window = tk::WindowID(app::AboutWindow);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QRect link = tk::GadgetID(app::AuthorSiteLink)->geometry();
    // Discards what opening the window has queued, so the counts below start from nothing.
    DrainEvents();

    // Through the window, as the window system delivers them: the link under the pointer gets
    // the press and, holding the mouse from then on, the release.
    QWindow* handle = window->windowHandle();
    QTest::mouseClick(handle, Qt::LeftButton, {}, link.center());
    QCOMPARE(GadgetEventsOf(app::AuthorSiteLink), 1);

    // Pressed on the link, released elsewhere: nothing.
    QTest::mousePress(handle, Qt::LeftButton, {}, link.center());
    QTest::mouseMove(handle, QPoint(5, 5));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(GadgetEventsOf(app::AuthorSiteLink), 0);

    // Pressed elsewhere, released over the link: nothing either.
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(5, 5));
    // The window part pressed first holds the mouse until the release, so the link does not get
    // this release although the pointer is over it.
    QTest::mouseMove(handle, link.center());
    QTest::mouseRelease(handle, Qt::LeftButton, {}, link.center());
    QCOMPARE(GadgetEventsOf(app::AuthorSiteLink), 0);

    // The right button does not follow the link.
    QTest::mouseClick(handle, Qt::RightButton, {}, link.center());
    QCOMPARE(GadgetEventsOf(app::AuthorSiteLink), 0);
}

void AboutWindowTest::labelWithFrontColourOnlyShowsTheButtonFace() {
    QWidget* window = tk::OpenWindow(kTestWindow, 0, 0, 200, 40, "labels");
    QWidget* label = tk::TextGadget(300, 10, 10, 150, 15, "Codalune");
    // The background colour is left unset on purpose: the label must then fall back to the
    // palette's button colour, which is read at the bottom right corner, clear of the short text.
    tk::SetGadgetColour(300, tk::ColourRole::Front, base::Rgb(200, 0, 0));
    const QImage shown = Grab(window, label->geometry());
    const QRgb face = QApplication::palette().color(QPalette::Button).rgb();
    QCOMPARE(shown.pixel(shown.width() - 1, shown.height() - 1), face);
    int red = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb p = shown.pixel(x, y);
            // A little below the full 200 is accepted for rounding, and the limits on green and
            // blue keep a light face from counting as red.
            red += qRed(p) >= 195 && qGreen(p) < 100 && qBlue(p) < 100;
        }
    QVERIFY(red > 0);
}

void AboutWindowTest::linksOpenTheirAddresses() {
    app::OpenAboutWindow();
    // The two functions are called directly, without clicks. The window is open just so that the
    // link's text can be read and compared with the address.
    app::OpenAuthorSite();
    app::OpenEnvironmentSite();
    const QString shown = codepage::ToQString(tk::GetGadgetText(app::AuthorSiteLink));
    QCOMPARE(shown + QLatin1Char('/'), QString::fromLatin1(app::kHomepage));
    // Compares number and order as well as the addresses: the author's site first, then Qt's. The
    // extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(m_browser.urls, (QList<QUrl>{QUrl(shown + QLatin1Char('/')),
                                          QUrl(QStringLiteral("https://www.qt.io/"))}));
}

void AboutWindowTest::cleanupTestCase() {
    // Done while the recorder still exists, so that QDesktopServices is not left with a handler
    // that has been destroyed.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

// Supplies main() with a QApplication, which the widgets need. The classes with Q_OBJECT are
// defined in a .cpp, so their generated meta-object code has to be included after them.
QTEST_MAIN(AboutWindowTest)
#include "about_window_widget_test.moc"
