#pragma once

// What a gadget kind made above the toolkit (the editor control) gives the toolkit: the generic
// operations on it, and its registration under a number.

#include "toolkit/toolkit.h"

#include <QString>
#include <memory>
#include <string>
#include <string_view>

class QWidget;

namespace tk {

// The generic operations on a gadget (items, state, text, colour). Each kind answers those it
// has; the others do nothing and answer nothing, whatever the kind.
class GadgetAdapter {
public:
    virtual ~GadgetAdapter() = default;
    virtual void AddItem(int /*position*/, const QString& /*text*/) {}
    virtual void RemoveItem(int /*index*/) {}
    virtual void ClearItems() {}
    virtual int CountItems() const { return 0; }
    virtual std::string ItemText(int /*item*/) const { return {}; }
    virtual int State() const { return 0; }
    virtual void SetState(int /*state*/) {}
    virtual std::string Text() const { return {}; }
    virtual void SetText(std::string_view /*text*/) {}
    virtual void SetReadOnly(bool /*readOnly*/) {}
    // By default the colours of an editable text: Front the text, Back its background.
    virtual void SetColour(QWidget* widget, ColourRole role, Colour colour);
};

// Registers widget under number in the current gadget list (freeing what held the number),
// placed at x, y, width, height; the toolkit owns both from then on.
QWidget* RegisterGadget(int number, QWidget* widget, std::unique_ptr<GadgetAdapter> adapter, int x,
                        int y, int width, int height);

// Queues a change event of the gadget, as the toolkit's own gadgets do on a change.
void QueueGadgetChange(int number);

} // namespace tk
