#pragma once

// The line numbers at the left of an editor control: one number per line of the text (a long
// line shown in rows has one, on its first row), the caret's line's number marked, as wide as
// the largest number, and beside each number a fold marker where a line opens a block that folds
// (a click folds it or shows it again). Folded lines have no number shown. It follows the
// control's scrolling, font and text.

#include "highlight/colour_scheme.h"

#include <QWidget>

namespace editor {

class RichEdit;

class LineGutter : public QWidget {
    Q_OBJECT
public:
    explicit LineGutter(RichEdit* edit);

    void SetScheme(const highlight::ColourScheme& scheme);
    // The width the numbers of the text now need.
    int NeededWidth() const;
    // Takes the width it needs and its place beside the viewport (after a resize, a font
    // change, a new line count).
    void UpdatePlace();

    // The lines whose numbers are shown now, with the top of each in the gutter (for tests).
    struct Shown {
        int Line = 0;
        int Top = 0;
    };
    std::vector<Shown> ShownNumbers() const;
    // The marker beside a line: none, a block that can be folded, a folded one.
    enum class Marker { None, Open, Folded };
    Marker MarkerOf(int line) const;
    // Where the marker of a line shown at `top` is (gutter coordinates).
    QRect MarkerRect(int top) const;

signals:
    // The marker of the line was clicked.
    void MarkerClicked(int line);

private:
    // The lines whose numbers stand (in part) between two heights of the gutter.
    std::vector<Shown> NumbersBetween(int top, int bottom) const;

public:
protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    RichEdit* m_edit;
    highlight::ColourScheme m_scheme;
    int m_digits = 0;
    int m_caretLine = -1;
};

} // namespace editor
