#pragma once

// Counts the events of one type that reach an object (paints of a widget, key presses of a
// window), letting every one of them through.

#include <QEvent>
#include <QObject>

namespace support {

class EventCount : public QObject {
public:
    EventCount(QObject* watched, QEvent::Type type) : m_type(type) {
        watched->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == m_type)
            ++count;
        return false;
    }

private:
    QEvent::Type m_type;
};

} // namespace support
