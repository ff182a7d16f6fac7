#include "tools/lumo-skin/SkinPainter.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstring>

namespace lumo::skintool {
namespace {

using lumo::skin::PictureInfo;
using lumo::skin::PictureRole;
using lumo::skin::PictureState;

QColor C(QRgb c) { return QColor(c); }

// Light surfaces and the deep accent of the skin.
const QColor kPaper(246, 247, 252);
const QColor kDeep(34, 37, 84);
const QColor kDeepHigh(62, 66, 140);
const QColor kOutlineRest(58, 58, 190);
const QColor kOutlineHover(40, 44, 102);
const QColor kDisabledFill(226, 226, 230);
const QColor kDisabledLine(176, 176, 182);
const QColor kExitHover(222, 86, 86);
const QColor kNight(8, 8, 20);           // the about window's black
const QColor kTestFrame(134, 175, 200);  // &H00C8AF86&, the question window's frame

// A rounded button body in the look of its state; the window's label covers the middle.
void ButtonBody(QPainter &p, const QRectF &r, PictureState s, qreal radius)
{
    QRectF body = r.adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient g(body.topLeft(), body.bottomLeft());
    switch (s) {
    case PictureState::Off:
        g.setColorAt(0, QColor(126, 126, 255));
        g.setColorAt(1, QColor(88, 88, 236));
        p.setPen(QPen(kOutlineRest, 1));
        break;
    case PictureState::On:
        g.setColorAt(0, QColor(226, 226, 255));
        g.setColorAt(1, C(kHoverBack));
        p.setPen(QPen(kOutlineHover, 2));
        body.adjust(0.5, 0.5, -0.5, -0.5);
        break;
    case PictureState::Disabled:
        g.setColorAt(0, kDisabledFill);
        g.setColorAt(1, kDisabledFill.darker(104));
        p.setPen(QPen(kDisabledLine, 1, Qt::DashLine));
        break;
    }
    p.setBrush(g);
    p.drawRoundedRect(body, radius, radius);
    if (s == PictureState::Off) {
        // A soft sheen on the upper edge.
        p.setPen(QPen(QColor(255, 255, 255, 90), 1));
        p.drawLine(QPointF(body.left() + radius, body.top() + 1.5), QPointF(body.right() - radius, body.top() + 1.5));
    }
    if (s == PictureState::On) {
        // An accent bar on the left edge marks the button under the mouse.
        p.setPen(Qt::NoPen);
        p.setBrush(kOutlineHover);
        p.drawRoundedRect(QRectF(body.left() + 2, body.top() + 4, 3, body.height() - 8), 1.5, 1.5);
    }
}

// The question window's buttons: white with a blue outline at rest, blue under the mouse,
// pale and dashed when disabled (their labels stay white with blue text, or pale text).
void TestButtonBody(QPainter &p, const QRectF &r, PictureState s)
{
    QRectF body = r.adjusted(1, 1, -1, -1);
    switch (s) {
    case PictureState::Off:
        p.setBrush(Qt::white);
        p.setPen(QPen(C(kTestBlue), 2));
        break;
    case PictureState::On: {
        QLinearGradient g(body.topLeft(), body.bottomLeft());
        g.setColorAt(0, C(kTestBlue).lighter(130));
        g.setColorAt(1, C(kTestBlue));
        p.setBrush(g);
        p.setPen(QPen(C(kTestBlue).darker(140), 2));
        break;
    }
    case PictureState::Disabled:
        p.setBrush(QColor(224, 231, 238));
        p.setPen(QPen(C(kTestPale), 1.5, Qt::DashLine));
        break;
    }
    p.drawRoundedRect(body, 6, 6);
}

// A chevron pointing right (dir 1), left (-1), up (2) or down (-2).
void Chevron(QPainter &p, QPointF c, qreal size, int dir, const QColor &colour, qreal width)
{
    QPainterPath path;
    qreal a = size / 2;
    switch (dir) {
    case 1:
        path.moveTo(c.x() - a / 2, c.y() - a);
        path.lineTo(c.x() + a / 2, c.y());
        path.lineTo(c.x() - a / 2, c.y() + a);
        break;
    case -1:
        path.moveTo(c.x() + a / 2, c.y() - a);
        path.lineTo(c.x() - a / 2, c.y());
        path.lineTo(c.x() + a / 2, c.y() + a);
        break;
    case 2:
        path.moveTo(c.x() - a, c.y() + a / 2);
        path.lineTo(c.x(), c.y() - a / 2);
        path.lineTo(c.x() + a, c.y() + a / 2);
        break;
    default:
        path.moveTo(c.x() - a, c.y() - a / 2);
        path.lineTo(c.x(), c.y() + a / 2);
        path.lineTo(c.x() + a, c.y() - a / 2);
        break;
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
}

QColor GlyphColour(PictureState s)
{
    switch (s) {
    case PictureState::Off: return Qt::white;
    case PictureState::On: return kOutlineHover;
    case PictureState::Disabled: return kDisabledLine;
    }
    return Qt::white;
}

void NavButton(QPainter &p, const QRectF &r, PictureState s, int dir)
{
    ButtonBody(p, r, s, 7);
    Chevron(p, r.center() + QPointF(dir, 0), r.height() * 0.42, dir, GlyphColour(s), 3);
}

void ReturnButton(QPainter &p, const QRectF &r, PictureState s)
{
    ButtonBody(p, r, s, 7);
    // A hooked arrow: along the top to the right, down, and back to the left.
    QColor colour = GlyphColour(s);
    QPointF c = r.center();
    qreal w = r.height() * 0.36;
    QPainterPath hook;
    hook.moveTo(c.x() - w, c.y() - w * 0.55);
    hook.lineTo(c.x() + w * 0.5, c.y() - w * 0.55);
    hook.arcTo(QRectF(c.x() + w * 0.05, c.y() - w * 0.55, w * 0.9, w * 1.1), 90, -180);
    hook.lineTo(c.x() - w * 0.6, c.y() + w * 0.55);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(hook);
    Chevron(p, QPointF(c.x() - w * 0.55, c.y() + w * 0.55), w * 0.9, -1, colour, 2.6);
}

void CloseButton(QPainter &p, const QRectF &r, PictureState s)
{
    QRectF body = r.adjusted(1, 1, -1, -1);
    qreal radius = body.width() / 2;
    if (s == PictureState::On) {
        p.setBrush(kExitHover);
        p.setPen(QPen(kExitHover.darker(130), 1.5));
    } else {
        QLinearGradient g(body.topLeft(), body.bottomLeft());
        g.setColorAt(0, QColor(126, 126, 255));
        g.setColorAt(1, QColor(88, 88, 236));
        p.setBrush(g);
        p.setPen(QPen(kOutlineRest, 1));
    }
    p.drawRoundedRect(body, radius, radius);
    qreal a = body.width() * 0.2;
    QPointF c = body.center();
    p.setPen(QPen(Qt::white, qMax<qreal>(2, body.width() / 11), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(-a, -a), c + QPointF(a, a));
    p.drawLine(c + QPointF(-a, a), c + QPointF(a, -a));
}

// A menu entry; only a module entry opens a menu of its own (its topics), and only it carries
// the arrow that says so.
void MenuSlot(QPainter &p, const QRectF &r, PictureState s, bool opensMenu)
{
    if (s == PictureState::On) {
        p.fillRect(r, C(kHoverBack));
        p.fillRect(QRectF(r.left(), r.top(), 5, r.height()), kOutlineHover);
        p.setPen(QPen(kOutlineHover, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
        if (opensMenu)
            Chevron(p, QPointF(r.right() - 12, r.center().y()), 10, 1, kOutlineHover, 2.2);
    } else {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, QColor(116, 116, 255));
        g.setColorAt(1, C(kRestBack));
        p.fillRect(r, g);
        p.setPen(QPen(QColor(80, 80, 214), 1));
        p.drawLine(r.bottomLeft() + QPointF(0, -0.5), r.bottomRight() + QPointF(0, -0.5));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 150));
        p.drawEllipse(QPointF(r.left() + 7, r.center().y()), 2, 2);
    }
}

void ArrowBar(QPainter &p, const QRectF &r, PictureState s, bool up)
{
    bool on = s == PictureState::On;
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, on ? QColor(226, 226, 255) : QColor(84, 84, 226));
    g.setColorAt(1, on ? C(kHoverBack) : QColor(70, 70, 200));
    p.fillRect(r, g);
    QColor glyph = on ? kOutlineHover : QColor(Qt::white);
    qreal size = qMin<qreal>(r.height() * 0.9, 16);
    qreal width = r.height() < 20 ? 1.8 : 2.6;
    for (int k = -1; k <= 1; ++k)
        Chevron(p, QPointF(r.center().x() + k * size * 2.2, r.center().y()), size, up ? 2 : -2, glyph, width);
}

// The toolbar and Modules buttons: a button body; when their menu is open, a tab joins the
// button to the menu (below the toolbar button, above the Modules button).
void MenuButton(QPainter &p, const QRectF &r, PictureState s, bool open, bool menuBelow)
{
    ButtonBody(p, r, s, 8);
    if (!open)
        return;
    p.setPen(Qt::NoPen);
    p.setBrush(kOutlineHover);
    QRectF tab = menuBelow ? QRectF(r.left() + 10, r.bottom() - 4, r.width() - 20, 3)
                           : QRectF(r.left() + 10, r.top() + 1, r.width() - 20, 3);
    p.drawRoundedRect(tab, 1.5, 1.5);
    Chevron(p, QPointF(r.right() - 8, r.center().y()), 7, menuBelow ? -2 : 2, kOutlineHover, 1.8);
}

void TitleBar(QPainter &p, const QRectF &r, const char *text)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, kDeepHigh);
    g.setColorAt(1, kDeep);
    p.fillRect(r, g);
    p.setPen(QPen(QColor(255, 255, 255, 60), 1));
    p.drawLine(r.topLeft() + QPointF(0, 0.5), r.topRight() + QPointF(0, 0.5));
    p.setPen(QPen(C(kRestBack), 2));
    p.drawLine(QPointF(r.left() + 14, r.bottom() - 2), QPointF(r.right() - 14, r.bottom() - 2));
    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    f.setPixelSize(int(r.height() * 0.45));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(r.adjusted(0, 0, 0, -3), Qt::AlignCenter, QString::fromLatin1(text));
}

// The skin's emblem: three stacked, staggered bars (pages of a course).
void Emblem(QPainter &p, QPointF c, qreal size, qreal alpha)
{
    p.setPen(Qt::NoPen);
    const QColor shades[] = {C(kRestBack), C(kHoverBack), Qt::white};
    for (int i = 0; i < 3; ++i) {
        QColor col = shades[i];
        col.setAlphaF(alpha);
        p.setBrush(col);
        QRectF bar(c.x() - size / 2 + i * size * 0.12, c.y() - size / 2 + i * size * 0.34, size * 0.76, size * 0.24);
        p.drawRoundedRect(bar, size * 0.08, size * 0.08);
    }
}

void SoftCircles(QPainter &p, const QRectF &area, int seed)
{
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 5; ++i) {
        qreal x = area.left() + area.width() * (((seed * 37 + i * 53) % 100) / 100.0);
        qreal y = area.top() + area.height() * (((seed * 61 + i * 29) % 100) / 100.0);
        qreal rad = qMin(area.width(), area.height()) * (0.18 + 0.07 * ((seed + i) % 4));
        QRadialGradient g(QPointF(x, y), rad);
        g.setColorAt(0, QColor(255, 255, 255, 26));
        g.setColorAt(1, QColor(255, 255, 255, 0));
        p.setBrush(g);
        p.drawEllipse(QPointF(x, y), rad, rad);
    }
}

// A deep band or column. It is one flat colour where buttons sit (their pictures' corners are
// drawn in that colour); the soft light circles keep to its leading part, away from them.
void DeepArea(QPainter &p, const QRectF &r, bool vertical, int seed)
{
    p.fillRect(r, kDeep);
    QRectF lights = vertical ? QRectF(r.left(), r.top(), r.width(), r.height() * 0.7)
                             : QRectF(r.left(), r.top(), r.width() * 0.7, r.height());
    p.save();
    p.setClipRect(lights);
    SoftCircles(p, lights, seed);
    p.restore();
}

struct BackgroundPlan {
    const char *window;
    int header;   // height of the deep band at the top (pixels), 0 for none
    int sidebar;  // width of the deep column at the left (pixels), 0 for none
};

// Where each window keeps its titles (on the deep band, in white) and its content (on paper).
// The progress view's title has a white box of its own that starts 27 pixels down: its band
// stays a strip above it.
constexpr BackgroundPlan kPlans[] = {
    {"CourseSelection", 48, 140}, {"Help", 100, 136},        {"Glossary", 56, 145},
    {"Repository", 52, 0},        {"Status", 16, 0},         {"Welcome", 0, 220},
    {"UserLogin", 44, 140},       {"NewUserLogin", 64, 110}, {"ProfileBox", 62, 140},
};

void DialogBackground(QPainter &p, const QRectF &r, const char *window)
{
    BackgroundPlan plan{window, 48, 0};
    for (const auto &pl : kPlans)
        if (std::strcmp(pl.window, window) == 0)
            plan = pl;
    p.fillRect(r, kPaper);
    int seed = int(std::strlen(window));
    if (plan.sidebar > 0) {
        DeepArea(p, QRectF(0, 0, plan.sidebar, r.height()), true, seed);
        Emblem(p, QPointF(plan.sidebar / 2.0, r.height() - plan.sidebar * 0.55), plan.sidebar * 0.5, 0.9);
    }
    if (plan.header > 0) {
        DeepArea(p, QRectF(plan.sidebar, 0, r.width() - plan.sidebar, plan.header), false, seed + 3);
        p.fillRect(QRectF(plan.sidebar, plan.header, r.width() - plan.sidebar, 3), C(kRestBack));
    }
    if (plan.sidebar > 0)
        p.fillRect(QRectF(plan.sidebar, plan.header, 3, r.height() - plan.header), C(kRestBack));
    // A fine frame keeps the borderless window apart from what lies behind it.
    p.setPen(QPen(kDeep, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(1, 1, -1, -1));
}

void MainBackground(QPainter &p, const QRectF &r)
{
    p.fillRect(r, Qt::white);
    const qreal top = 72, bottom = 735;  // the page area lies between these lines
    // The buttons sit at both ends of the bands; the lights stay between them.
    p.fillRect(QRectF(0, 0, r.width(), top), kDeep);
    p.fillRect(QRectF(0, bottom, r.width(), r.height() - bottom), kDeep);
    p.save();
    p.setClipRect(QRectF(120, 0, 720, top));
    SoftCircles(p, QRectF(120, 0, 720, top), 7);
    p.setClipRect(QRectF(120, bottom, 620, r.height() - bottom));
    SoftCircles(p, QRectF(120, bottom, 620, r.height() - bottom), 11);
    p.restore();
    p.fillRect(QRectF(0, top - 3, r.width(), 3), C(kRestBack));
    p.fillRect(QRectF(0, bottom - 2, r.width(), 2), C(kRestBack));  // above the buttons, which start at the band
}

// The question window: a deep header in the colour of the test kind, the question area's
// frame in the middle (drawn by the window), the buttons on light paper below.
void QuestionBackground(QPainter &p, const QRectF &r, const char *name)
{
    QColor accent = kDeep;
    if (std::strncmp(name, "PT_", 3) == 0)
        accent = QColor(20, 96, 110);  // pre-test: teal
    else if (std::strncmp(name, "MR_", 3) == 0)
        accent = QColor(32, 72, 130);  // module test: steel blue
    else if (std::strncmp(name, "SV_", 3) == 0)
        accent = QColor(44, 104, 72);  // survey: green
    p.fillRect(r, kPaper);
    QRectF head(0, 0, r.width(), 80);
    // The kind's colour fades into the deep colour on the right, under the exit button.
    QLinearGradient g(head.topLeft(), head.topRight());
    g.setColorAt(0, accent);
    g.setColorAt(0.55, accent);
    g.setColorAt(0.9, kDeep);
    g.setColorAt(1, kDeep);
    p.fillRect(head, g);
    p.save();
    p.setClipRect(QRectF(0, 0, r.width() * 0.55, 80));
    SoftCircles(p, QRectF(0, 0, r.width() * 0.55, 80), int(accent.red()));
    p.restore();
    p.fillRect(QRectF(0, 80, r.width(), 3), C(kTestPale));
    Emblem(p, QPointF(40, 40), 44, 0.85);
    p.setPen(QPen(accent.darker(130), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(1, 1, -1, -1));
}

// Beside each question: a speech bubble with a question mark over three answer rows.
void QuestionIllustration(QPainter &p, const QRectF &r)
{
    p.fillRect(r, Qt::white);
    QRectF bubble(r.width() * 0.12, r.height() * 0.1, r.width() * 0.76, r.width() * 0.62);
    QPainterPath path;
    path.addRoundedRect(bubble, 14, 14);
    QPainterPath tail;
    tail.moveTo(bubble.left() + bubble.width() * 0.3, bubble.bottom() - 2);
    tail.lineTo(bubble.left() + bubble.width() * 0.22, bubble.bottom() + 18);
    tail.lineTo(bubble.left() + bubble.width() * 0.5, bubble.bottom() - 2);
    path = path.united(tail);
    QLinearGradient g(bubble.topLeft(), bubble.bottomLeft());
    g.setColorAt(0, C(kRestBack).lighter(115));
    g.setColorAt(1, C(kRestBack));
    p.setPen(QPen(kOutlineRest, 1.5));
    p.setBrush(g);
    p.drawPath(path);
    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    f.setPixelSize(int(bubble.height() * 0.7));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(bubble, Qt::AlignCenter, QStringLiteral("?"));
    // Three answer rows below it, the first one chosen.
    for (int i = 0; i < 3; ++i) {
        const qreal y = r.height() * 0.68 + i * 18;
        p.setPen(QPen(kOutlineRest, 1.5));
        p.setBrush(i == 0 ? QBrush(kOutlineRest) : QBrush(Qt::white));
        p.drawEllipse(QPointF(r.width() * 0.2, y), 5, 5);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(204, 204, 255));
        p.drawRoundedRect(QRectF(r.width() * 0.32, y - 3, r.width() * (0.5 - 0.08 * i), 6), 3, 3);
    }
}

void AboutBackground(QPainter &p, const QRectF &r)
{
    p.fillRect(r, kNight);
    // The glow stays clear of the close button at the bottom right.
    QRadialGradient glow(QPointF(r.width() * 0.62, r.height() * 0.35), r.width() * 0.35);
    glow.setColorAt(0, QColor(62, 66, 140, 200));
    glow.setColorAt(1, QColor(kNight.red(), kNight.green(), kNight.blue(), 0));
    p.fillRect(r, glow);
    Emblem(p, QPointF(76, 70), 90, 0.95);
    p.setPen(QPen(C(kRestBack), 1.5));
    p.drawLine(QPointF(145, 20), QPointF(145, r.height() - 20));
}

void SplashPicture(QPainter &p, const QRectF &r, const char *text)
{
    DeepArea(p, r, true, 5);
    Emblem(p, QPointF(r.center().x(), r.height() * 0.36), r.width() * 0.38, 1.0);
    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    f.setPixelSize(int(r.height() * 0.13));
    f.setLetterSpacing(QFont::PercentageSpacing, 115);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, r.height() * 0.58, r.width(), r.height() * 0.16), Qt::AlignCenter, QString::fromLatin1(text));
    p.fillRect(QRectF(r.width() * 0.3, r.height() * 0.76, r.width() * 0.4, 3), C(kRestBack));
}

}  // namespace

QImage DrawPicture(const PictureInfo &info, int scale)
{
    // Drawn in the control's own pixels; at scale 2 every line and letter gets twice the
    // pixels, for screens that show the design at twice its size.
    scale = qBound(1, scale, 4);
    QImage img(info.WidthPixels() * scale, info.HeightPixels() * scale, QImage::Format_RGB32);
    img.setDevicePixelRatio(scale);
    img.fill(kPaper);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF r(0, 0, info.WidthPixels(), info.HeightPixels());
    const QString name = QString::fromLatin1(info.name);
    switch (info.role) {
    case PictureRole::Background:
        if (std::strcmp(info.window, "Form1") == 0)
            MainBackground(p, r);
        else if (std::strcmp(info.window, "QuestionForm") == 0)
            QuestionBackground(p, r, info.name);
        else if (std::strcmp(info.window, "About") == 0)
            AboutBackground(p, r);
        else
            DialogBackground(p, r, info.window);
        break;
    case PictureRole::Button: {
        // The pictures sit on the window's paper (or on the main window's deep bands).
        if (std::strcmp(info.window, "Form1") == 0)
            img.fill(kDeep);
        else if (std::strcmp(info.window, "About") == 0)
            img.fill(kNight);
        else
            img.fill(kPaper);
        if (name.startsWith(QLatin1String("ToolbarMenu_")))
            MenuButton(p, r.adjusted(1, 1, -1, -1), info.state, name.contains(QLatin1String("Open")), true);
        else if (name.startsWith(QLatin1String("ModuleMenu_Button")))
            MenuButton(p, r.adjusted(1, 1, -1, -1), info.state, name.contains(QLatin1String("Open")), false);
        else
            ButtonBody(p, r.adjusted(1, 1, -1, -1), info.state, 8);
        break;
    }
    case PictureRole::TestButton:
        img.fill(kTestFrame);  // they lie on the question area's frame
        TestButtonBody(p, r, info.state);
        if (info.text) {
            QFont f(QStringLiteral("Arial"));
            f.setBold(true);
            f.setPixelSize(15);
            p.setFont(f);
            p.setPen(info.state == PictureState::Disabled ? C(kTestDisabledText) : C(kTestBlue));
            p.drawText(r, Qt::AlignCenter, QString::fromLatin1(info.text));
        }
        break;
    case PictureRole::Illustration: QuestionIllustration(p, r); break;
    case PictureRole::CloseButton: {
        bool onDeep = std::strcmp(info.window, "Form1") == 0 || std::strcmp(info.window, "QuestionForm") == 0
                      || std::strcmp(info.window, "CourseSelection") == 0 || std::strcmp(info.window, "UserLogin") == 0;
        img.fill(onDeep ? kDeep : kPaper);
        CloseButton(p, r, info.state);
        break;
    }
    case PictureRole::NextButton:
        img.fill(kDeep);
        NavButton(p, r.adjusted(1, 1, -1, -1), info.state, 1);
        break;
    case PictureRole::PrevButton:
        img.fill(kDeep);
        NavButton(p, r.adjusted(1, 1, -1, -1), info.state, -1);
        break;
    case PictureRole::ReturnButton:
        img.fill(kDeep);
        ReturnButton(p, r.adjusted(1, 1, -1, -1), info.state);
        break;
    case PictureRole::MenuSlot: MenuSlot(p, r, info.state, std::strcmp(info.name, skin::kModuleMenu_ON) == 0); break;
    case PictureRole::ArrowUp:
    case PictureRole::ArrowDown: ArrowBar(p, r, info.state, info.role == PictureRole::ArrowUp); break;
    case PictureRole::TitleBar:
        img.fill(kDeep);
        TitleBar(p, r, info.text ? info.text : "");
        break;
    case PictureRole::Splash: SplashPicture(p, r, info.text ? info.text : ""); break;
    }
    p.end();
    return img;
}

QString DoubleSizeName(const QString &fileName)
{
    const int dot = fileName.lastIndexOf(u'.');
    return dot < 0 ? fileName + QStringLiteral("@2x") : fileName.left(dot) + QStringLiteral("@2x") + fileName.mid(dot);
}

}  // namespace lumo::skintool
