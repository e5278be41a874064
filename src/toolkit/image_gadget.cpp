#include "toolkit/image_gadget.h"

#include "toolkit/bitmap_image.h"
#include "toolkit/image_registry.h"
#include "toolkit/toolkit.h"

#include <QPainter>
#include <QWidget>

namespace tk {
namespace {

// Draws a copy of its picture: the registry may release or replace the image later, the gadget
// keeps showing what it was given. A 32-bit picture is blended over whatever the window painted
// beneath the gadget (its face shows through the transparent parts); a 24-bit one is opaque.
class ImageGadgetWidget : public QWidget {
public:
    ImageGadgetWidget() { setFocusPolicy(Qt::NoFocus); }

    void SetBitmap(const base::Bitmap* bitmap) {
        m_image = bitmap ? tk::ToQImage(*bitmap) : QImage();
        if (!m_image.isNull())
            resize(m_image.size());
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (m_image.isNull())
            return;
        QPainter painter(this);
        painter.drawImage(0, 0, m_image);
    }

private:
    QImage m_image;
};

} // namespace

QWidget* ImageGadget(int number, int x, int y, int width, int height, int imageNumber) {
    auto* gadget = new ImageGadgetWidget;
    AdoptGadget(number, gadget, x, y, width, height);
    gadget->SetBitmap(ImageBitmap(imageNumber));
    return gadget;
}

void SetGadgetImage(int gadget, int imageNumber) {
    if (auto* image = dynamic_cast<ImageGadgetWidget*>(GadgetID(gadget)))
        image->SetBitmap(ImageBitmap(imageNumber));
}

} // namespace tk
