#pragma once
// Places and sizes are written in twips (1/1440 inch); at the design resolution of 1024 x 768
// one logical pixel is 15 twips. Qt's high-DPI scaling does the rest.
#include <QColor>
#include <QFont>
#include <QRect>
#include <QtMath>

namespace lumo::widgets {

inline int Tw(int twips) { return qRound(twips / 15.0); }
inline int ToTwips(int pixels) { return pixels * 15; }
inline QRect TwRect(int x, int y, int w, int h) { return QRect(Tw(x), Tw(y), Tw(w), Tw(h)); }

// A colour written &H00BBGGRR& (blue, green, red bytes).
inline QColor Bgr(unsigned int v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }

// The label colours of picture buttons, each pair at least 4.5 : 1 apart so captions stay
// readable: white on a blue a shade deeper than &H00FF6666& (on which white reached only
// 4.3 : 1), black on lavender, and a dark grey on the light grey of a disabled button (the
// grey &H00808080& reached 3.4 : 1, and the face came from the desktop theme, which may be dark).
inline QColor RestBack() { return Bgr(0x00F05858); }      // white text on this (5.2 : 1)
inline QColor HoverBack() { return Bgr(0x00FFCCCC); }     // black text on this (13.7 : 1)
inline QColor DisabledText() { return Bgr(0x00646464); }  // on DisabledBack (5.2 : 1)
inline QColor DisabledBack() { return Bgr(0x00EFEFEF); }

// A font given in points as the windows are designed ("Arial 11.25 bold").
inline QFont DesignFont(const QString &family, double points, bool bold = false)
{
    QFont f(family);
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

}  // namespace lumo::widgets
