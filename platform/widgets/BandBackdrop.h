#pragma once
// The screen around the scaled design: a widget that paints the margin between its edges and
// the design rectangle in one colour (the skin's band colour), and leaves the design rectangle
// to the window that lies there.
#include <QColor>
#include <QRect>
#include <QWidget>

namespace lumo::widgets {

class BandBackdrop : public QWidget {
    Q_OBJECT
public:
    explicit BandBackdrop(QWidget *parent = nullptr, const QColor &colour = QColor(34, 37, 84));

    void SetColour(const QColor &colour);
    QColor Colour() const { return m_colour; }
    // The design rectangle in this widget's coordinates.
    void SetDesignRect(const QRect &rect);
    QRect DesignRect() const { return m_design; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor m_colour;
    QRect m_design;
};

}  // namespace lumo::widgets
