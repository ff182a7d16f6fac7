#include "platform/widgets/ScreenScale.h"

#include <algorithm>
#include <cmath>

namespace lumo::widgets {

QPoint ScreenScale::Map(const QPoint &designPoint) const
{
    return origin + QPoint(int(std::lround(designPoint.x() * factor)), int(std::lround(designPoint.y() * factor)));
}

ScreenScale FitDesign(const QRect &area, double devicePixelRatio)
{
    ScreenScale s;
    if (area.width() <= 0 || area.height() <= 0) {
        s.origin = area.topLeft();
        s.size = QSize(kDesignWidth, kDesignHeight);
        return s;
    }
    const double dpr = devicePixelRatio > 0 && std::isfinite(devicePixelRatio) ? devicePixelRatio : 1.0;
    double f = std::min(double(area.width()) / kDesignWidth, double(area.height()) / kDesignHeight);
    // Whole device pixels per design pixel keep pictures and lines sharp: give up a sliver of
    // the screen for them, never more than 3 %, and never grow past the area.
    const double device = f * dpr;
    const double whole = std::floor(device + 1e-9);
    if (whole >= 1 && device - whole <= 0.03 * whole)
        f = whole / dpr;
    s.factor = f;
    // The size rounds down so the design never spills over the area's edge.
    s.size = QSize(std::min(area.width(), int(std::floor(kDesignWidth * f + 1e-6))),
                   std::min(area.height(), int(std::floor(kDesignHeight * f + 1e-6))));
    s.origin = area.topLeft() + QPoint((area.width() - s.size.width()) / 2, (area.height() - s.size.height()) / 2);
    return s;
}

namespace {
bool Covers(int device, double factor)
{
    const double logical = std::round(device / factor);
    return std::lround(logical * factor) >= device;
}
}  // namespace

double CoveringScale(const QSize &devicePixels, double factor)
{
    if (!(factor > 0) || !std::isfinite(factor) || devicePixels.isEmpty())
        return factor;
    // A thousandth of a percent a step, up to half a percent.
    for (double f = factor; f > factor * 0.995; f -= factor * 1e-5)
        if (Covers(devicePixels.width(), f) && Covers(devicePixels.height(), f))
            return f;
    return factor;
}

}  // namespace lumo::widgets
