#pragma once
// Measures text as the widgets paint it: a widget is grabbed with its text and without it; the
// pixels that change are the text's, and the strongest of them (a glyph's core) is compared
// with each pixel that lies behind the text (WCAG contrast ratios).
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace lumo::test {

inline double Channel(int v)
{
    const double c = v / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

inline double Luminance(QRgb c)
{
    return 0.2126 * Channel(qRed(c)) + 0.7152 * Channel(qGreen(c)) + 0.0722 * Channel(qBlue(c));
}

inline double Contrast(QRgb a, QRgb b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct Measured {
    int textPixels = 0;
    QRgb text = 0;
    double worst = 0;  // the text colour against the least contrasting pixel behind it
};

// Grabs host with setText(true) and setText(false) and measures the text in area (host pixels).
inline Measured MeasureText(QWidget *host, const QRect &area, const std::function<void(bool)> &setText)
{
    setText(false);
    const QImage bare = host->grab().toImage().convertToFormat(QImage::Format_RGB32);
    setText(true);
    const QImage with = host->grab().toImage().convertToFormat(QImage::Format_RGB32);
    Measured m;
    double strongest = -1;
    QList<QPoint> glyphs;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb a = bare.pixel(x, y), b = with.pixel(x, y);
            if (a == b)
                continue;
            glyphs.append(QPoint(x, y));
            const double c = Contrast(a, b);
            if (c > strongest) {
                strongest = c;
                m.text = b;
            }
        }
    m.textPixels = int(glyphs.size());
    m.worst = 1e9;
    for (const QPoint &p : glyphs)
        m.worst = std::min(m.worst, Contrast(m.text, bare.pixel(p)));
    return m;
}

inline std::string Describe(const Measured &m)
{
    return QStringLiteral("text #%1, %2 : 1 over %3 pixels")
        .arg(m.text & 0xFFFFFF, 6, 16, QLatin1Char('0'))
        .arg(m.worst, 0, 'f', 2)
        .arg(m.textPixels)
        .toStdString();
}

}  // namespace lumo::test
