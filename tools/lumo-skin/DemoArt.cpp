/*
 * Draws the demo courses' pictures in code and turns plain-text sources into PDF documents. A
 * table pairs each illustration name with a function that paints it, and both the list of names
 * and the lookup by name read that table, so a new picture needs one new entry. The painting
 * functions share a canvas helper that prepares the paper, frame, title and drawing area. The
 * course splash looks its motif up in the same table and paints it on a gradient. The PDF writer
 * stands apart and shares only the font helper and the ink colour.
 */
#include "tools/lumo-skin/DemoArt.h"

#include "tools/lumo-skin/SkinPainter.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QRadialGradient>
#include <functional>
#include <vector>

namespace lumo::skintool {
namespace {

const QColor kInk(40, 44, 72);
const QColor kPaper(250, 248, 244);

// Sizes are in pixels, not points, so text keeps its proportion to the hard-coded coordinates
// whatever the screen's resolution.
QFont ArtFont(int px, bool bold = false)
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

// Begins p on a new image and leaves it active: the caller goes on drawing and calls end itself.
// body receives the area left for the drawing, inside the frame and below the title if there is
// one.
QImage Canvas(int w, int h, const QString &title, QPainter &p, QRectF &body)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(kPaper);
    p.begin(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(210, 204, 194), 1));
    p.setBrush(Qt::NoBrush);
    // The half-pixel offset centres the one-pixel pen on pixel rows and columns, which keeps the
    // straight edges sharp under antialiasing.
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 8, 8);
    body = QRectF(14, 12, w - 28, h - 24);
    if (!title.isEmpty()) {
        p.setFont(ArtFont(15, true));
        p.setPen(kInk);
        p.drawText(QRectF(14, 8, w - 28, 24), Qt::AlignLeft | Qt::AlignVCenter, title);
        // setTop moves the upper edge only, so the title takes its room from the height. On a 340
        // x 230 canvas the body shrinks from 206 to 178 pixels high and still ends at 218.
        body.setTop(40);
    }
    return img;
}

struct Bar {
    QString label;
    double value;
};

// Heights are relative to the largest value, which fills the plot. The list needs at least one bar
// and one value above zero, because the bar count and the maximum are both divisors.
QImage BarChart(const QString &title, const std::vector<Bar> &bars, const QString &unit, QColor colour)
{
    QPainter p;
    QRectF body;
    QImage img = Canvas(340, 230, title, p, body);
    double maxV = 0;
    for (const Bar &b : bars)
        maxV = std::max(maxV, b.value);
    const qreal labelH = 20, valueH = 16;
    const qreal slot = body.width() / bars.size();
    // The strip kept above the plot holds the number over the tallest bar; without it that number
    // would run into the title.
    const qreal plotH = body.height() - labelH - valueH;
    p.setPen(QPen(QColor(200, 196, 188), 1));
    p.drawLine(QPointF(body.left(), body.bottom() - labelH), QPointF(body.right(), body.bottom() - labelH));
    for (size_t i = 0; i < bars.size(); ++i) {
        // With body 178 high, plotH is 178 - 20 - 16 = 142. In "brew_ratio" the 18 g bar gets all
        // 142 pixels and a 15 g bar 142 * 15 / 18, about 118.
        qreal h = plotH * bars[i].value / maxV;
        QRectF bar(body.left() + slot * i + slot * 0.2, body.bottom() - labelH - h, slot * 0.6, h);
        QLinearGradient g(bar.topLeft(), bar.bottomLeft());
        g.setColorAt(0, colour.lighter(125));
        g.setColorAt(1, colour);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(bar, 3, 3);
        p.setPen(kInk);
        p.setFont(ArtFont(11, true));
        // The text box is 10 pixels wider than the bar on each side, so a number with its unit has
        // room beyond a narrow bar.
        p.drawText(QRectF(bar.left() - 10, bar.top() - valueH, bar.width() + 20, valueH), Qt::AlignCenter,
                   QString::number(bars[i].value) + unit);
        p.setFont(ArtFont(11));
        p.drawText(QRectF(body.left() + slot * i, body.bottom() - labelH + 2, slot, labelH), Qt::AlignCenter,
                   bars[i].label);
    }
    p.end();
    return img;
}

struct Swatch {
    QString label;
    QColor colour;
    qreal size;
};

// Round swatches side by side, each with its label; size scales the circle (0..1).
QImage Swatches(const QString &title, const std::vector<Swatch> &items)
{
    QPainter p;
    QRectF body;
    QImage img = Canvas(340, 200, title, p, body);
    const qreal slot = body.width() / items.size();
    for (size_t i = 0; i < items.size(); ++i) {
        QPointF c(body.left() + slot * (i + 0.5), body.top() + (body.height() - 22) / 2);
        // The diameter is at most 0.84 of the slot, which leaves a gap between full-size
        // neighbours. Four items in a 312-pixel body have slots of 78, so size 1 gives a radius of
        // about 32.8 and size 0.35 about 11.5.
        qreal rad = std::min(slot, body.height() - 22) * 0.42 * items[i].size;
        // The gradient's centre lies up and to the left of the circle's, which makes the flat disc
        // look like a lit ball.
        QRadialGradient g(c - QPointF(rad * 0.3, rad * 0.3), rad * 1.3);
        g.setColorAt(0, items[i].colour.lighter(135));
        g.setColorAt(1, items[i].colour);
        p.setPen(QPen(items[i].colour.darker(130), 1));
        p.setBrush(g);
        p.drawEllipse(c, rad, rad);
        p.setPen(kInk);
        p.setFont(ArtFont(11));
        p.drawText(QRectF(body.left() + slot * i, body.bottom() - 20, slot, 20), Qt::AlignCenter, items[i].label);
    }
    p.end();
    return img;
}

// Tea and coffee differ only in the liquid's colour. Coordinates are fixed for the 220 x 180
// canvas, so the body rectangle goes unused, and later shapes cover earlier ones.
QImage Cup(bool tea)
{
    QPainter p;
    QRectF body;
    QImage img = Canvas(220, 180, QString(), p, body);
    const QColor liquid = tea ? QColor(176, 112, 38) : QColor(92, 56, 32);
    const QColor cup(255, 255, 255), line(70, 72, 110);
    // Saucer.
    p.setPen(QPen(line, 2));
    p.setBrush(QColor(230, 232, 246));
    p.drawEllipse(QRectF(30, 132, 160, 26));
    // Body of the cup.
    QPainterPath bodyPath;
    bodyPath.moveTo(52, 62);
    bodyPath.lineTo(152, 62);
    bodyPath.cubicTo(150, 120, 130, 142, 102, 142);
    bodyPath.cubicTo(74, 142, 54, 120, 52, 62);
    p.setBrush(cup);
    p.drawPath(bodyPath);
    // Handle.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(line, 6, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock: this runs
    // from -80 to 120 degrees. The same arc is then drawn again in white, 3 wide over 6, leaving a
    // dark edge of 1.5 on each side.
    p.drawArc(QRectF(138, 76, 40, 36), -80 * 16, 200 * 16);
    p.setPen(QPen(cup, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(138, 76, 40, 36), -80 * 16, 200 * 16);
    // Surface of the drink.
    p.setPen(QPen(line, 2));
    p.setBrush(liquid);
    // Drawn after the body so that the ellipse hides the straight rim line at y = 62.
    p.drawEllipse(QRectF(54, 56, 96, 14));
    // Steam.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(102, 102, 255, 160), 3, Qt::SolidLine, Qt::RoundCap));
    for (int k = 0; k < 3; ++k) {
        QPainterPath s;
        qreal x = 80 + k * 22;
        s.moveTo(x, 50);
        s.cubicTo(x - 10, 40, x + 10, 32, x, 20);
        p.drawPath(s);
    }
    p.end();
    return img;
}

// Painted from back to front: the body comes after the spout and handle to cover their open ends,
// and the saucer comes last to cover the foot of the pot.
QImage Teapot()
{
    QPainter p;
    QRectF body;
    QImage img = Canvas(240, 180, QString(), p, body);
    const QColor line(70, 72, 110), glaze(120, 170, 150);
    p.setPen(QPen(line, 2));
    // Spout and handle behind the body.
    QPainterPath spout;
    spout.moveTo(70, 110);
    spout.cubicTo(40, 104, 34, 80, 22, 66);
    spout.lineTo(34, 62);
    spout.cubicTo(48, 80, 56, 90, 74, 92);
    p.setBrush(glaze.darker(110));
    p.drawPath(spout);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(line, 7, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(150, 70, 56, 60), -90 * 16, 180 * 16);
    p.setPen(QPen(glaze.darker(110), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(150, 70, 56, 60), -90 * 16, 180 * 16);
    // Body, lid and knob.
    p.setPen(QPen(line, 2));
    QRadialGradient g(QPointF(100, 96), 80);
    g.setColorAt(0, glaze.lighter(140));
    g.setColorAt(1, glaze);
    p.setBrush(g);
    p.drawEllipse(QRectF(62, 64, 110, 90));
    p.setBrush(glaze.darker(115));
    p.drawEllipse(QRectF(88, 58, 58, 16));
    p.drawEllipse(QRectF(110, 46, 14, 14));
    p.setBrush(QColor(230, 232, 246));
    p.drawEllipse(QRectF(56, 150, 124, 14));
    p.end();
    return img;
}

// The drawing is held as a function, so listing the names paints nothing.
struct Illustration {
    const char *name;
    std::function<QImage()> draw;
};

// Built once, on the first call. The order here is the order IllustrationNames reports, and the
// lookup takes the first match, so names must be unique.
const std::vector<Illustration> &Illustrations()
{
    static const std::vector<Illustration> list = {
        {"coffee_cup", [] { return Cup(false); }},
        {"tea_cup", [] { return Cup(true); }},
        {"teapot", [] { return Teapot(); }},
        {"brew_ratio",
         [] {
             return BarChart(QStringLiteral("Coffee for 250 ml of water"),
                             {{"Pour-over", 15}, {"French press", 16}, {"AeroPress", 15}, {"Moka pot", 18}},
                             QStringLiteral(" g"), QColor(140, 90, 60));
         }},
        {"grind_sizes",
         [] {
             return Swatches(QStringLiteral("Grind sizes"), {{"Extra fine", QColor(120, 84, 60), 0.35},
                                                             {"Fine", QColor(120, 84, 60), 0.55},
                                                             {"Medium", QColor(120, 84, 60), 0.75},
                                                             {"Coarse", QColor(120, 84, 60), 1.0}});
         }},
        {"roast_levels",
         [] {
             return Swatches(QStringLiteral("Roast levels"), {{"Light", QColor(176, 124, 76), 1},
                                                              {"Medium", QColor(132, 86, 50), 1},
                                                              {"Medium-dark", QColor(92, 58, 34), 1},
                                                              {"Dark", QColor(54, 34, 22), 1}});
         }},
        {"extraction",
         [] {
             return BarChart(QStringLiteral("Brewing time in minutes"),
                             {{"Espresso", 0.5}, {"AeroPress", 2}, {"Pour-over", 3.5}, {"French press", 4}}, QString(),
                             QColor(102, 102, 255));
         }},
        {"tea_types",
         [] {
             return Swatches(QStringLiteral("From leaf to cup: oxidation"), {{"White", QColor(226, 222, 170), 1},
                                                                             {"Green", QColor(130, 170, 80), 1},
                                                                             {"Oolong", QColor(190, 140, 60), 1},
                                                                             {"Black", QColor(120, 60, 30), 1},
                                                                             {"Pu-erh", QColor(70, 40, 30), 1}});
         }},
        {"water_temperature",
         [] {
             // Bars start from zero, not from the lowest value, so 75 and 98 differ by only about
             // a quarter in height.
             return BarChart(QStringLiteral("Water temperature (\u00B0C)"),
                             {{"White", 80}, {"Green", 75}, {"Oolong", 90}, {"Black", 95}, {"Pu-erh", 98}}, QString(),
                             QColor(86, 150, 190));
         }},
        {"steep_times",
         [] {
             return BarChart(QStringLiteral("Steeping time in minutes"),
                             {{"White", 4}, {"Green", 2}, {"Oolong", 3}, {"Black", 4}, {"Herbal", 6}}, QString(),
                             QColor(120, 170, 150));
         }},
    };
    return list;
}

}  // namespace

QStringList IllustrationNames()
{
    QStringList names;
    for (const Illustration &i : Illustrations())
        names << QString::fromLatin1(i.name);
    return names;
}

// The match is exact, including case, and the picture is painted anew on each call.
QImage DrawIllustration(const QString &name)
{
    for (const Illustration &i : Illustrations())
        if (name == QLatin1String(i.name))
            return i.draw();
    return QImage();
}

QImage DrawCourseSplash(const QString &title, const QString &motif)
{
    // The size is 6315 x 6330 twips at 15 twips to the pixel.
    QImage img(421, 422, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, img.height());
    g.setColorAt(0, QColor(62, 66, 140));
    g.setColorAt(1, QColor(34, 37, 84));
    p.fillRect(img.rect(), g);
    QImage art = DrawIllustration(motif);
    // An unknown motif gives a null image; the splash then simply has no picture, while the title
    // and the rest are still drawn.
    if (!art.isNull()) {
        QRectF target(0, 0, art.width(), art.height());
        // A 340 x 230 chart centred at y = 150 spans 35 to 265, just above the title box at 270. A
        // taller illustration would run into the title.
        target.moveCenter(QPointF(img.width() / 2.0, 150));
        QPainterPath clip;
        clip.addRoundedRect(target, 12, 12);
        // The clip's radius of 12 is larger than the 8 of the canvas frame, so the light corners
        // outside that frame are cut away. It has to be lifted again before the title is drawn.
        p.setClipPath(clip);
        p.drawImage(target, art);
        p.setClipping(false);
    }
    p.setPen(Qt::white);
    p.setFont(ArtFont(30, true));
    p.drawText(QRectF(10, 270, img.width() - 20, 50), Qt::AlignCenter, title);
    p.fillRect(QRectF(img.width() * 0.3, 330, img.width() * 0.4, 3), QColor(kRestBack));
    p.setFont(ArtFont(15));
    p.setPen(QColor(kHoverBack));
    p.drawText(QRectF(10, 344, img.width() - 20, 30), Qt::AlignCenter, QStringLiteral("a LUMO demo course"));
    p.end();
    return img;
}

// error may be null, and it is written only on failure. The page is filled from top to bottom,
// with y as the position of the next block.
bool WritePdf(const QString &sourcePath, const QString &pdfPath, QString *error)
{
    QFile src(sourcePath);
    if (!src.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (error)
            *error = QStringLiteral("cannot read %1").arg(sourcePath);
        return false;
    }
    // split returns at least one entry even for an empty source, which then yields a page with an
    // empty title.
    const QStringList lines = QString::fromUtf8(src.readAll()).split(QLatin1Char('\n'));
    QPdfWriter pdf(pdfPath);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    // At 72 dots per inch one unit is one point, so the font sizes and distances below are in
    // points. It is set before painting begins and before the page's width and height are read.
    pdf.setResolution(72);
    pdf.setTitle(lines.value(0));
    pdf.setCreator(QStringLiteral("lumo-skin"));
    QPainter p;
    if (!p.begin(&pdf)) {
        if (error)
            *error = QStringLiteral("cannot write %1").arg(pdfPath);
        return false;
    }
    const QRectF page(0, 0, pdf.width(), pdf.height());
    const qreal margin = 56, width = page.width() - 2 * margin;
    qreal y = margin;
    // Call this before drawing a block at y, with the block's full height, as it may start a new
    // page and reset y. Blocks are not split, and a table that continues on a new page does not
    // repeat its header.
    auto ensureRoom = [&](qreal h) {
        if (y + h > page.height() - margin) {
            pdf.newPage();
            y = margin;
        }
    };
    p.fillRect(QRectF(0, 0, page.width(), 8), QColor(102, 102, 255));
    p.setPen(kInk);
    p.setFont(ArtFont(22, true));
    p.drawText(QRectF(margin, y, width, 32), Qt::AlignLeft | Qt::AlignVCenter, lines.value(0));
    y += 44;
    bool inTable = false;
    for (int i = 1; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty()) {
            y += 8;
            // A blank line ends the table, so the next row with "|" is styled as a header again.
            inTable = false;
            continue;
        }
        if (line.contains(QLatin1Char('|'))) {
            const QStringList cells = line.split(QLatin1Char('|'));
            // Column width comes from this row's own cell count, so rows line up only if they all
            // have the same number of cells.
            const qreal cw = width / cells.size(), rh = 22;
            ensureRoom(rh);
            p.setFont(ArtFont(11, !inTable));
            if (!inTable)
                p.fillRect(QRectF(margin, y, width, rh), QColor(204, 204, 255));
            p.setPen(QPen(QColor(170, 170, 200), 0.8));
            for (int c = 0; c < cells.size(); ++c) {
                QRectF cell(margin + c * cw, y, cw, rh);
                p.drawRect(cell);
                p.setPen(kInk);
                p.drawText(cell.adjusted(6, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter, cells[c].trimmed());
                // The border colour is put back because the text switched the pen to ink;
                // otherwise the next cell's frame would be drawn in ink.
                p.setPen(QPen(QColor(170, 170, 200), 0.8));
            }
            y += rh;
            inTable = true;
            continue;
        }
        inTable = false;
        // The line is already trimmed, so a lone "- " has become "-" and counts as a paragraph.
        const bool bullet = line.startsWith(QLatin1String("- "));
        const QString text = bullet ? line.mid(2) : line;
        p.setFont(ArtFont(12));
        const qreal indent = bullet ? 18 : 0;
        // Measured with the same font, width and wrapping as the drawing below, so the height
        // reserved matches the text. The indent narrows bullets by 18, and their wrapped lines
        // stay aligned to the right of the dot.
        QRectF bounds =
            QFontMetricsF(p.font()).boundingRect(QRectF(0, 0, width - indent, 1000), Qt::TextWordWrap, text);
        ensureRoom(bounds.height() + 6);
        p.setPen(kInk);
        if (bullet)
            p.drawText(QRectF(margin, y, 18, bounds.height()), Qt::AlignLeft, QStringLiteral("\u2022"));
        p.drawText(QRectF(margin + indent, y, width - indent, bounds.height()), Qt::TextWordWrap, text);
        y += bounds.height() + 6;
    }
    return p.end();
}

}  // namespace lumo::skintool
