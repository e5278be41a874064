#pragma once

// A bitmap as a window's background, repeated (tiled) over the whole client area.
//
// SetTiledBackground takes the window over with an event filter, TiledBackgroundProc, which
// paints the tiles wherever the window's own background would be painted and lets every other
// event through to the window as before. One table holds the windows served, one tile context
// serves them all.

#include "base/bitmap.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <memory>
#include <vector>

class QEvent;
class QObject;
class QWidget;

namespace app {

struct BackgroundEntry {
    QWidget* Window = nullptr; // the key, compared by pointer value; null once the window is gone
    // What handled the window's events before the take-over: the window itself, which still gets
    // every event the filter passes on. Null until the window is taken over, which happens once
    // however often the window is given a bitmap.
    QObject* PreviousProc = nullptr;
    const base::Bitmap* Bitmap = nullptr; // the toolkit's; never freed here
    int Width = 0;                        // the tile step, taken when the bitmap is set
    int Height = 0;
    // The bitmap's colours as a plain copy puts them down, made when the bitmap is set: no paint
    // converts anything, and a bitmap the toolkit releases later is never read again.
    QImage Tile;
};

// One entry per window ever given a background, in the order of first use; never shrinks.
extern std::vector<BackgroundEntry> BackgroundTable;

// The one place a tile is selected for the length of one erasure; nothing is selected in it
// between two erasures. Made on the first event that reaches a tiled window, kept until
// FreeTiledBackgrounds.
class TileContext {
public:
    const QImage* SelectObject(const QImage* image) {
        const QImage* previous = m_selected;
        m_selected = image;
        return previous;
    }
    const QImage* Selected() const { return m_selected; }

private:
    const QImage* m_selected = nullptr;
};
extern std::unique_ptr<TileContext> TileDC;

// The entry's index; -1 when the window has none and create is false, or the table cannot grow.
int FindBackgroundEntry(const QWidget* window, bool create);

// Gives the window the bitmap as its tiled background and repaints it before returning.
// 0 when the window or the bitmap is null or the bitmap describes no picture (the window keeps
// its ordinary background); otherwise the entry's index + 1, the same for every call with the
// same window.
int SetTiledBackground(QWidget* window, const base::Bitmap* bitmap);

// The filter's work for one event of a window: true when it painted the background (the event
// then goes no further), false when the event goes on to the window.
bool TiledBackgroundProc(QWidget* window, QEvent* event);

// Where the tiles go: columns outer, rows inner, whole tiles from (0, 0) while they begin
// inside the client rectangle; the window clips the last column and row.
std::vector<QPoint> TileOrigins(const QRect& clientRect, int width, int height);

// Deletes TileDC. Bitmaps are the toolkit's, windows keep their filter: this runs at shutdown.
void FreeTiledBackgrounds();

} // namespace app
