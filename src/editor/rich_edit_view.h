#pragma once

// The editor control's text view (see rich_edit.h): the QPlainTextEdit that shows the control's
// document and takes its keys. It is the control's own and no caller's: every event it gets that
// the control answers goes to the control, which calls the view's own handling where it wants
// it; and it opens to the control the calls a QPlainTextEdit keeps to its subclasses.

#include <QPlainTextEdit>

namespace editor {

class RichEdit;

class TextView final : public QPlainTextEdit {
public:
    explicit TextView(RichEdit* control);

    using QPlainTextEdit::blockBoundingGeometry;
    using QPlainTextEdit::blockBoundingRect;
    using QPlainTextEdit::contentOffset;
    using QPlainTextEdit::firstVisibleBlock;
    using QPlainTextEdit::setViewportMargins;

    // What the view does with an event by itself.
    void DefaultKeyPress(QKeyEvent* event) { QPlainTextEdit::keyPressEvent(event); }
    void DefaultInputMethod(QInputMethodEvent* event) { QPlainTextEdit::inputMethodEvent(event); }
    void DefaultMousePress(QMouseEvent* event) { QPlainTextEdit::mousePressEvent(event); }
    void DefaultMouseDoubleClick(QMouseEvent* event) {
        QPlainTextEdit::mouseDoubleClickEvent(event);
    }
    void DefaultPaint(QPaintEvent* event) { QPlainTextEdit::paintEvent(event); }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    RichEdit* m_control;
};

} // namespace editor
