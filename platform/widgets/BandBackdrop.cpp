/*
 * Fills only the area outside the design rectangle; both setters schedule the repaint themselves
 * through update().
 */
#include "platform/widgets/BandBackdrop.h"

#include <QPainter>
#include <QRegion>

namespace lumo::widgets {

BandBackdrop::BandBackdrop(QWidget *parent, const QColor &colour) : QWidget(parent), m_colour(colour)
{
    setObjectName(QStringLiteral("BandBackdrop"));
    setFocusPolicy(Qt::NoFocus);
}

void BandBackdrop::SetColour(const QColor &colour)
{
    m_colour = colour;
    update();
}

void BandBackdrop::SetDesignRect(const QRect &rect)
{
    m_design = rect;
    update();
}

void BandBackdrop::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Until a design rectangle is set, m_design is empty and subtracts nothing, so the whole
    // widget is filled.
    const QRegion margin = QRegion(rect()).subtracted(QRegion(m_design));
    for (const QRect &r : margin)
        p.fillRect(r, m_colour);
}

}  // namespace lumo::widgets
