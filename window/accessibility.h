// What assistive technologies (screen readers, through AT-SPI on Linux) see
// of the forms layer. Our controls paint their own text, so Qt knows nothing
// of it: each control reads as a static text named by the caption it shows,
// read-only, as a QLabel does; a form reads as a window named by its caption.
// Names are read when an assistive technology asks, so the tree is always
// current and costs nothing until one asks.
#pragma once

#include <initializer_list>

class QWidget;

// Installs the accessible interfaces of our controls and forms; must run
// before the first form exists, once the application object stands.
void InstallAccessibility();

// `readout` is labelled by `labels`, in reading order (its heading, its
// unit): a screen reader reads them with it, and reads each of them as the
// label of `readout`. The labels are the readout's siblings on its form.
void SetAccessibleLabels(QWidget& readout, std::initializer_list<QWidget*> labels);
