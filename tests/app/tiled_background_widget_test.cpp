// The tiled background on real toolkit windows, offscreen: which entry a window gets, where the
// tiles land, and that everything but the background stays the window's own.

#include "app/tiled_background.h"
#include "toolkit/toolkit_testing.h"

#include <QPaintEvent>
#include <QScreen>
#include <QTest>
#include <QWidget>

namespace {

// A 24-bit bitmap whose every pixel tells where it came from: red = x, green = y (both modulo
// 256), blue = 7 + x / 256 + 2 * (y / 256).
base::Bitmap PositionBitmap(int width, int height) {
    // The bitmap's three bytes per pixel lie blue, green, red. With width and height up to 512 no
    // two pixels share a colour: (300, 10) gives red 44, green 10, blue 8, while (44, 10) has the
    // same red and green but blue 7.
    base::Bitmap b;
    b.width = width;
    b.height = height;
    b.bitsPerPixel = 24;
    // Sized by Stride() and not by width * 3, so the buffer fits whatever row length PixelAt()
    // reckons with.
    b.bits.assign(b.Stride() * std::size_t(height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // PixelAt() hands out a const pointer; casting it is allowed because b itself is not
            // const.
            auto* p = const_cast<std::uint8_t*>(b.PixelAt(x, y));
            p[0] = std::uint8_t(7 + x / 256 + 2 * (y / 256));
            p[1] = std::uint8_t(y % 256);
            p[2] = std::uint8_t(x % 256);
        }
    return b;
}

// Turns the stored blue, green, red order round for qRgb, which also sets alpha to 255, as pixel()
// of an RGB32 image reports it. The two can therefore be compared as whole values.
QRgb BitmapColour(const base::Bitmap& b, int x, int y) {
    const std::uint8_t* p = b.PixelAt(x, y);
    return qRgb(p[2], p[1], p[0]);
}

// grab() paints the widget anew into a pixmap, so the result shows what a repaint gives now and
// needs no exposed window. A check that a repaint has already taken place has to use Shown()
// instead.
QImage Screen(QWidget* window) {
    return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// What the window last put on the screen, without painting it again.
QImage Shown(QWidget* window) {
    return window->screen()
        ->grabWindow(window->winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Window numbers of this test, away from the program's own.
constexpr int kFirstWindow = 200;

} // namespace

// Qt Test runs the slots in the order declared here, and the entries of BackgroundTable outlive
// the test that made them. Tests after the first therefore compare with a count taken beforehand,
// and the one that frees the shared tile context stands last.
class TiledBackgroundTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    // Runs first: the table is still empty.
    void entriesNumberWindowsInOrderOfFirstUse();
    void secondBitmapForOneWindowKeepsItsEntry();
    void nullWindowOrBitmapChangesNothing();
    void bitmapThatDescribesNoPictureLeavesTheWindowAlone();
    void tileOrigins_data();
    void tileOrigins();
    void paintsWholeUnscaledTilesOverTheClientArea();
    void windowWithoutEntryIsPassedOn();
    void otherEventsGoOnToTheWindow();
    void destroyedWindowNoLongerOwnsItsEntry();
    void tileContextIsMadeOnceAndFreedAtShutdown();
};

void TiledBackgroundTest::initTestCase() {
    // QTEST_MAIN has already built the QApplication from the real command line, so the toolkit is
    // handed an empty one.
    int argc = 0;
    tk::InitToolkit(argc, nullptr);
}

// Runs after a failed test too, since a failing QVERIFY or QCOMPARE returns early from the slot.
// It goes through numbers 200 to 204, whether or not the test opened them, so the next test can
// use kFirstWindow again.
void TiledBackgroundTest::cleanup() {
    for (int n = kFirstWindow; n < kFirstWindow + 5; ++n)
        tk::CloseWindow(n);
}

void TiledBackgroundTest::entriesNumberWindowsInOrderOfFirstUse() {
    QVERIFY(app::BackgroundTable.empty());
    const base::Bitmap bitmap = PositionBitmap(16, 16);
    QWidget* a = tk::OpenWindow(kFirstWindow, 0, 0, 40, 40, "a");
    QWidget* b = tk::OpenWindow(kFirstWindow + 1, 0, 0, 40, 40, "b");
    QWidget* c = tk::OpenWindow(kFirstWindow + 2, 0, 0, 40, 40, "c");
    // SetTiledBackground() answers with a one-based number, which leaves 0 free for "not taken
    // over". FindBackgroundEntry() and the table itself count from zero, with -1 for no entry:
    // window b is number 2 here and index 1 below.
    QCOMPARE(app::SetTiledBackground(a, &bitmap), 1);
    QCOMPARE(app::SetTiledBackground(b, &bitmap), 2);
    QCOMPARE(app::SetTiledBackground(c, &bitmap), 3);
    QCOMPARE(app::BackgroundTable.size(), std::size_t(3));
    QCOMPARE(app::FindBackgroundEntry(b, false), 1);
    QCOMPARE(app::BackgroundTable[2].Window, c);
}

void TiledBackgroundTest::secondBitmapForOneWindowKeepsItsEntry() {
    const base::Bitmap first = PositionBitmap(20, 10);
    base::Bitmap second = PositionBitmap(8, 30);
    // One grey in every byte makes the expected colour the same wherever a tile starts. Pixel (45,
    // 45) lies in the sixth column and second row of 8 x 30 tiles; the first bitmap would show red
    // 5, green 5, blue 7 there.
    for (std::uint8_t& byte : second.bits)
        byte = 0x40;
    QWidget* w = tk::OpenWindow(kFirstWindow, 0, 0, 50, 50, "w");
    // Shown() reads the screen, so the window must really be up before its picture means anything.
    QVERIFY(QTest::qWaitForWindowExposed(w));
    const std::size_t before = app::BackgroundTable.size();

    const int index = app::SetTiledBackground(w, &first);
    QVERIFY(index > 0);
    // The pointer is copied out of the entry, so the comparison below notices if the second call
    // stores another one.
    const QObject* taken = app::BackgroundTable[std::size_t(index - 1)].PreviousProc;
    QVERIFY(taken);
    QCOMPARE(app::SetTiledBackground(w, &second), index);

    QCOMPARE(app::BackgroundTable.size(), before + 1);
    const app::BackgroundEntry& entry = app::BackgroundTable[std::size_t(index - 1)];
    QCOMPARE(entry.PreviousProc, taken);
    // The entry holds the caller's pointer and no copy of the pixels, so a bitmap has to live as
    // long as its window may still be painted. Width and height are stored beside it and must
    // change with it; the two bitmaps differ in both.
    QCOMPARE(entry.Bitmap, &second);
    QCOMPARE(entry.Width, 8);
    QCOMPARE(entry.Height, 30);
    // Redrawn with the new bitmap before the call returned: no event has been handled since.
    QCOMPARE(Shown(w).pixel(45, 45), qRgb(0x40, 0x40, 0x40));
}

void TiledBackgroundTest::nullWindowOrBitmapChangesNothing() {
    const base::Bitmap bitmap = PositionBitmap(4, 4);
    QWidget* w = tk::OpenWindow(kFirstWindow, 0, 0, 30, 30, "w");
    const std::size_t before = app::BackgroundTable.size();
    QCOMPARE(app::SetTiledBackground(nullptr, &bitmap), 0);
    QCOMPARE(app::SetTiledBackground(w, nullptr), 0);
    QCOMPARE(app::BackgroundTable.size(), before);
    // A refused bitmap must not leave an entry behind for the window either.
    QCOMPARE(app::FindBackgroundEntry(w, false), -1);
}

void TiledBackgroundTest::bitmapThatDescribesNoPictureLeavesTheWindowAlone() {
    base::Bitmap empty; // no width, no height, no bits
    QWidget* w = tk::OpenWindow(kFirstWindow, 0, 0, 30, 30, "w");
    // The window's own colour is sampled before the call, so the test depends on no particular
    // palette.
    const QRgb face = Screen(w).pixel(15, 15);
    QCOMPARE(app::SetTiledBackground(w, &empty), 0);
    QCOMPARE(app::FindBackgroundEntry(w, false), -1);
    // This attribute tells Qt not to fill the background before a paint event. Left set on a
    // window that gets no tiles, it would leave nobody to erase the old contents.
    QVERIFY(!w->testAttribute(Qt::WA_OpaquePaintEvent));
    QCOMPARE(Screen(w).pixel(15, 15), face);
}

// Along each side the number of copies is the client size divided by the tile size, rounded up.
// 330 x 100 over 320 x 320 gives two columns and one row; 25 x 20 over 10 x 10 gives three columns
// and two rows. 20 over 10 is exactly two, as a third column would start at 20, just outside.
void TiledBackgroundTest::tileOrigins_data() {
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QSize>("tile");
    QTest::addColumn<QList<QPoint>>("origins");
    QTest::newRow("client the size of the bitmap: one copy")
        << QSize(320, 320) << QSize(320, 320) << QList<QPoint>{{0, 0}};
    QTest::newRow("330 x 100 over 320 x 320: two copies, clipped")
        << QSize(330, 100) << QSize(320, 320) << QList<QPoint>{{0, 0}, {320, 0}};
    QTest::newRow("narrower and lower than the bitmap: one clipped copy")
        << QSize(100, 50) << QSize(320, 320) << QList<QPoint>{{0, 0}};
    QTest::newRow("columns outer, rows inner")
        << QSize(25, 20) << QSize(10, 10)
        << QList<QPoint>{{0, 0}, {0, 10}, {10, 0}, {10, 10}, {20, 0}, {20, 10}};
    QTest::newRow("an exact multiple adds no empty column or row")
        << QSize(20, 10) << QSize(10, 10) << QList<QPoint>{{0, 0}, {10, 0}};
}

void TiledBackgroundTest::tileOrigins() {
    QFETCH(QSize, client);
    QFETCH(QSize, tile);
    QFETCH(QList<QPoint>, origins);
    const std::vector<QPoint> got =
        app::TileOrigins(QRect(QPoint(0, 0), client), tile.width(), tile.height());
    // Lists are compared element by element, so the order of the origins counts as well as their
    // positions.
    QCOMPARE(QList<QPoint>(got.begin(), got.end()), origins);
}

void TiledBackgroundTest::paintsWholeUnscaledTilesOverTheClientArea() {
    // Wider than 256, so that red alone does not tell the columns apart and the blue byte has to
    // match too.
    const base::Bitmap bitmap = PositionBitmap(320, 320);
    QWidget* w = tk::OpenWindow(kFirstWindow, 0, 0, 330, 100, "w");
    QVERIFY(app::SetTiledBackground(w, &bitmap) > 0);
    const QImage screen = Screen(w);
    // Equal sizes mean that one image pixel is one window pixel, which the coordinates below rely
    // on.
    QCOMPARE(screen.size(), QSize(330, 100));
    // A point of the window and the bitmap pixel expected there. In the second copy 320 is taken
    // off: (329, 99) shows (9, 99). A bitmap stretched over the window would fail at (160, 50),
    // where it would show about (155, 160).
    struct Spot {
        int x, y, bx, by;
    };
    // The first copy at (0, 0), the second at (320, 0) showing the bitmap's left edge again.
    for (const Spot s : {Spot{0, 0, 0, 0}, Spot{5, 5, 5, 5}, Spot{319, 99, 319, 99},
                         Spot{320, 0, 0, 0}, Spot{329, 99, 9, 99}, Spot{160, 50, 160, 50}})
        QVERIFY2(screen.pixel(s.x, s.y) == BitmapColour(bitmap, s.bx, s.by),
                 qPrintable(QStringLiteral("(%1, %2)").arg(s.x).arg(s.y)));
}

void TiledBackgroundTest::windowWithoutEntryIsPassedOn() {
    QWidget* w = tk::OpenWindow(kFirstWindow, 0, 0, 30, 30, "w");
    QPaintEvent paint(QRect(0, 0, 30, 30));
    // The handler is called directly; false means that it leaves the event to the window.
    QVERIFY(!app::TiledBackgroundProc(w, &paint));
}

void TiledBackgroundTest::otherEventsGoOnToTheWindow() {
    const base::Bitmap bitmap = PositionBitmap(10, 10);
    QWidget* w = tk::OpenWindow(kFirstWindow, 0, 0, 30, 30, "w");
    QVERIFY(app::SetTiledBackground(w, &bitmap) > 0);
    QPaintEvent paint(QRect(0, 0, 30, 30));
    QEvent resize(QEvent::Resize);
    QEvent close(QEvent::Close);
    // This window does have an entry, so the refusal comes from the kind of event, not from a
    // failed lookup.
    QVERIFY(!app::TiledBackgroundProc(w, &resize));
    QVERIFY(!app::TiledBackgroundProc(w, &close));
    // The toolkit still sees the window's close box: the request is queued, the window stays.
    while (tk::WindowEvent() != tk::kEventNone) {
    }
    // The queue was emptied first, so the next event fetched must come from this close().
    // WindowEvent() has to be called before EventWindow(), which tells the window of the event
    // just fetched.
    w->close();
    QCOMPARE(tk::WindowEvent(), tk::kEventCloseWindow);
    QCOMPARE(tk::EventWindow(), kFirstWindow);
    QVERIFY(tk::IsWindow(kFirstWindow));
}

void TiledBackgroundTest::destroyedWindowNoLongerOwnsItsEntry() {
    const base::Bitmap bitmap = PositionBitmap(10, 10);
    QWidget* w = tk::OpenWindow(kFirstWindow, 0, 0, 30, 30, "w");
    const int index = app::SetTiledBackground(w, &bitmap);
    QVERIFY(index > 0);
    const std::size_t count = app::BackgroundTable.size();
    tk::CloseWindow(kFirstWindow);
    // The entry stays, so no other window's index moves, but it names no window any more: a
    // new window at the same address must be taken over afresh.
    QCOMPARE(app::BackgroundTable.size(), count);
    // w is no more than an old address from here on. A lookup that still matched it would take a
    // new widget placed there for one already taken over.
    QCOMPARE(app::FindBackgroundEntry(w, false), -1);
    QVERIFY(!app::BackgroundTable[std::size_t(index - 1)].PreviousProc);

    QWidget* again = tk::OpenWindow(kFirstWindow, 0, 0, 30, 30, "again");
    // A number one past the old count shows that a new entry was appended and the dead one not
    // used again.
    QCOMPARE(app::SetTiledBackground(again, &bitmap), int(count) + 1);
    // Pixel (12, 3) falls in the second column of 10 x 10 tiles, so it shows bitmap pixel (2, 3).
    QCOMPARE(Screen(again).pixel(12, 3), BitmapColour(bitmap, 2, 3));
}

void TiledBackgroundTest::tileContextIsMadeOnceAndFreedAtShutdown() {
    const base::Bitmap bitmap = PositionBitmap(10, 10);
    QWidget* a = tk::OpenWindow(kFirstWindow, 0, 0, 30, 30, "a");
    QWidget* b = tk::OpenWindow(kFirstWindow + 1, 0, 0, 30, 30, "b");
    QVERIFY(app::SetTiledBackground(a, &bitmap) > 0);
    // Kept as a bare pointer for comparing identity: taking over a second window and painting both
    // must go on using this same context. It is not to be used once FreeTiledBackgrounds() has
    // run.
    const app::TileContext* made = app::TileDC.get();
    QVERIFY(made);
    QVERIFY(app::SetTiledBackground(b, &bitmap) > 0);
    Screen(a);
    Screen(b);
    QCOMPARE(app::TileDC.get(), made);
    // Nothing stays selected between two erasures.
    QVERIFY(!made->Selected());
    app::FreeTiledBackgrounds();
    QVERIFY(!app::TileDC);
}

// Widgets need a QApplication, which this macro creates before the first slot runs.
QTEST_MAIN(TiledBackgroundTest)
#include "tiled_background_widget_test.moc"
