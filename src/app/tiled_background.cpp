#include "app/tiled_background.h"

#include "toolkit/bitmap_image.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <new>

namespace app {

std::vector<BackgroundEntry> BackgroundTable;
std::unique_ptr<TileContext> TileDC;

namespace {

class TiledBackgroundFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        return watched->isWidgetType() &&
               TiledBackgroundProc(static_cast<QWidget*>(watched), event);
    }
};

// One filter serves every tiled window; it lives as long as the application object.
QObject* Filter() {
    static QPointer<QObject> filter;
    if (!filter)
        filter = new TiledBackgroundFilter(QCoreApplication::instance());
    return filter;
}

// A destroyed window's entry stays (indices never move) but no longer names it: a window made
// later at the same address is a new window and gets its own entry and its own take-over.
void ForgetWindow(const QObject* window) {
    for (BackgroundEntry& entry : BackgroundTable)
        if (entry.Window == window)
            entry = BackgroundEntry{};
}

} // namespace

int FindBackgroundEntry(const QWidget* window, bool create) {
    // Blank entries and those of destroyed windows hold null: null names no window.
    if (!window)
        return -1;
    for (std::size_t i = 0; i < BackgroundTable.size(); ++i)
        if (BackgroundTable[i].Window == window)
            return int(i);
    if (!create)
        return -1;
    try {
        BackgroundTable.emplace_back();
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return int(BackgroundTable.size()) - 1;
}

int SetTiledBackground(QWidget* window, const base::Bitmap* bitmap) {
    if (!window || !bitmap)
        return 0;
    const int index = FindBackgroundEntry(window, true);
    if (index < 0)
        return 0;
    // The bitmap must describe a picture; a new entry stays blank when it does not.
    QImage tile = bitmap->IsValid() ? tk::ToOpaqueQImage(*bitmap) : QImage();
    if (tile.isNull())
        return 0;

    BackgroundEntry& entry = BackgroundTable[std::size_t(index)];
    entry.Width = bitmap->width;
    entry.Height = bitmap->height;
    entry.Window = window;
    if (!entry.PreviousProc) {
        window->installEventFilter(Filter());
        QObject::connect(window, &QObject::destroyed, Filter(), ForgetWindow);
        entry.PreviousProc = window;
    }
    // Nothing but the tiles paints this window's background from now on; other windows keep
    // theirs.
    window->setAutoFillBackground(false);
    window->setAttribute(Qt::WA_OpaquePaintEvent);
    entry.Bitmap = bitmap;
    entry.Tile = std::move(tile);
    window->update();
    window->repaint();
    return index + 1;
}

std::vector<QPoint> TileOrigins(const QRect& clientRect, int width, int height) {
    std::vector<QPoint> origins;
    if (width <= 0 || height <= 0)
        return origins;
    const int right = clientRect.x() + clientRect.width(); // exclusive, as Windows counts
    const int bottom = clientRect.y() + clientRect.height();
    for (int x = 0; x < right; x += width)
        for (int y = 0; y < bottom; y += height)
            origins.emplace_back(x, y);
    return origins;
}

bool TiledBackgroundProc(QWidget* window, QEvent* event) {
    if (!TileDC)
        TileDC = std::make_unique<TileContext>();
    const int index = FindBackgroundEntry(window, false);
    if (index < 0)
        return false;
    const BackgroundEntry& entry = BackgroundTable[std::size_t(index)];
    if (event->type() != QEvent::Paint)
        return false;

    const QImage* previous = TileDC->SelectObject(&entry.Tile);
    {
        QPainter painter(window);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        // Whole tiles, unscaled; the painter clips to what needs painting.
        for (const QPoint& origin : TileOrigins(window->rect(), entry.Width, entry.Height))
            painter.drawImage(origin, *TileDC->Selected());
    }
    TileDC->SelectObject(previous);
    return true;
}

void FreeTiledBackgrounds() {
    TileDC.reset();
}

} // namespace app
