#pragma once

// The widgets of the gadget kinds that Qt has no class for as they behave here: the combo box
// that says when its list opens and closes, the list view, the hyperlink (with what a screen
// reader is told of it) and the splitter bar. Each tells the queue of what the user did with
// it; the adapters in toolkit_gadgets.cpp give them the generic operations.

#include "toolkit/toolkit.h"

#include <QComboBox>
#include <QString>
#include <QTableWidget>
#include <QWidget>

namespace tk::detail {

// The combo box says when its list opens and closes.
class Combo : public QComboBox {
public:
    Combo(int number, int listHeight) : m_number(number), m_listHeight(listHeight) {}
    void showPopup() override;
    void hidePopup() override;

private:
    int m_number;
    int m_listHeight;
};

// The list view: a one-column report whose rows are selected whole.
class ListView : public QTableWidget {
public:
    explicit ListView(int number);
    // See SetListPicksOnEnter.
    void SetPicksOnEnter() { m_picksOnEnter = true; }
    // A selection made without a change event (keys and a right click in that mode).
    bool Quiet() const { return m_quiet; }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SelectQuietly(int row);

    int m_number;
    bool m_pressedBeside = false;
    bool m_picksOnEnter = false;
    bool m_quiet = false;
};

// The hyperlink: plain text at its top left, drawn over whatever the window painted beneath.
class HyperLink : public QWidget {
public:
    HyperLink(int number, QString text, Colour hover);
    void SetText(QString text);
    // What a screen reader's "press" of the link does: the click.
    void Follow();
    QString Text() const { return m_text; }
    void SetFront(Colour c);
    void SetBack(Colour c);
    bool Hovered() const { return m_hovered; }
    Colour CurrentColour() const { return m_hovered ? m_hover : m_front; }

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* e) override;
    void enterEvent(QEnterEvent*) override { SetHovered(true); }
    void leaveEvent(QEvent*) override { SetHovered(false); }
    void changeEvent(QEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void SetHovered(bool on);

    int m_number;
    QString m_text;
    Colour m_front = base::Rgb(0, 0, 0);
    Colour m_hover;
    Colour m_back = 0;
    bool m_hasBack = false;
    bool m_hovered = false;
};

// The splitter bar: a press remembers where the bar and the pointer were; every move after it
// asks for the bar moved by as much as the pointer.
class SplitterBar : public QWidget {
public:
    explicit SplitterBar(int number);
    int Asked() const { return m_asked; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent*) override { m_dragging = false; }

private:
    int m_number;
    bool m_dragging = false;
    int m_pressX = 0;
    int m_startX = 0;
    int m_asked = 0;
};

// Tells Qt's accessibility of the hyperlinks and the program's windows, once per process.
void InstallFactoryOnce();

} // namespace tk::detail
