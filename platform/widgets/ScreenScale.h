#pragma once
// How the 1024 x 768 design fills a screen: one factor for the whole design (its aspect kept)
// and the place of its top-left corner, so that it lies centred and whole inside the area.
// Plain arithmetic on logical pixels, without a widget.
#include <QPoint>
#include <QRect>
#include <QSize>

namespace lumo::widgets {

inline constexpr int kDesignWidth = 1024;  // logical pixels (15360 twips)
inline constexpr int kDesignHeight = 768;  // logical pixels (11520 twips)

struct ScreenScale {
    double factor = 1.0;  // logical pixels of the screen per design pixel
    QPoint origin;        // where the design's top-left corner lies (logical pixels)
    QSize size;           // the design's size on the screen (logical pixels)

    // The design rectangle on the screen.
    QRect Rect() const { return QRect(origin, size); }
    // A design-pixel point on the screen.
    QPoint Map(const QPoint &designPoint) const;
};

// The scale that fits the design into area (the screen's geometry in logical pixels, as Qt
// gives it, already divided by the device pixel ratio). The factor is min(W / 1024, H / 768),
// so everything stays on the screen whatever its shape or scale factor; where the device
// pixels per design pixel (factor x devicePixelRatio) come within 3 % above a whole number,
// the factor drops to that number so pictures map pixel for pixel and stay sharp. An area of
// exactly 1024 x 768 at ratio 1 gives factor 1 at the area's corner: today's picture. An
// empty area gives factor 1 at its corner.
ScreenScale FitDesign(const QRect &area, double devicePixelRatio);

// Qt gives a screen of devicePixels at a scale of factor device pixels per logical pixel a
// whole number of logical pixels (rounded), and windows a whole number of device pixels
// (rounded again). At some factors (2560 x 1440 at 1.875) the round trip falls a device pixel
// short of the screen and a window covering the screen leaves its last column or row
// unpainted. The factor returned is factor, or the nearest a little smaller (by at most
// 0.5 %) whose round trip covers the screen in both directions.
double CoveringScale(const QSize &devicePixels, double factor);

}  // namespace lumo::widgets
