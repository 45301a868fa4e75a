// What kwin shows of an area of its global layout, through its screenshot
// interface (org.kde.KWin.ScreenShot2 on the session bus), at the output's
// own resolution. kwin serves it only to an executable whose desktop entry
// names it among its X-KDE-DBUS-Restricted-Interfaces (run-with-kwin.sh
// --screenshots writes one for the test).
#pragma once

#include <QImage>
#include <QRect>
#include <QString>

namespace kwin_screenshot {

// `area` (logical pixels) in device pixels, without the cursor, the caller's
// own windows included; a null image, with kwin's answer in `whyNot`, when
// kwin gives none.
QImage CaptureArea(QRect area, QString& whyNot);

}  // namespace kwin_screenshot
