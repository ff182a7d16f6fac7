#pragma once
// The keyboard focus mark: a 2 px outline, white under black dashes, so it stands out on the
// deep bands, on the light paper and on a button's own picture alike. It lies above its
// control (a child covering it), lets the mouse through, and is hidden until the control has
// keyboard focus.
#include <QPainter>
#include <QWidget>

namespace lumo::widgets {

class FocusMark : public QWidget {
public:
    explicit FocusMark(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        p.setPen(QPen(Qt::white, 2));
        p.drawRect(r);
        QPen dash(Qt::black, 2, Qt::CustomDashLine, Qt::FlatCap);
        dash.setDashPattern({2, 2});
        p.setPen(dash);
        p.drawRect(r);
    }
};

}  // namespace lumo::widgets
