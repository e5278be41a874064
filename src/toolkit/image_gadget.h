#pragma once

// The image gadget: shows one of the toolkit's images (toolkit/image_registry.h).

class QWidget;

namespace tk {

// Creates the gadget in the current gadget list and gives it image imageNumber. With an image
// the gadget takes the image's size, whatever width and height were asked for; its position
// stays. Without one (the number holds no image) it keeps the asked-for size and shows nothing.
QWidget* ImageGadget(int number, int x, int y, int width, int height, int imageNumber);

// Gives an image gadget another image, resizing it as at creation.
void SetGadgetImage(int gadget, int imageNumber);

} // namespace tk
