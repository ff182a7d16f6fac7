#pragma once
// Labels of the skinned windows, placed in twips. A label array item "Label2(9)" is the label
// whose objectName is "Label2_9".
#include "platform/widgets/Twips.h"

#include <QLabel>
#include <QLineEdit>

namespace lumo::widgets {

inline QString ArrayName(const QString &array, int index)
{
    return index < 0 ? array : array + QLatin1Char('_') + QString::number(index);
}

inline QLabel *MakeLabel(QWidget *parent, const QString &name, int x, int y, int w, int h, double points,
                         const QColor &color = QColor(64, 64, 64),
                         Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter, bool bold = true)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setGeometry(TwRect(x, y, w, h));
    l->setFont(DesignFont(QStringLiteral("Arial"), points, bold));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    l->setAlignment(align);
    l->setWordWrap(true);
    return l;
}

// A borderless input field: white Arial 11.25 bold on the blue of the buttons' captions
// (white on RGB(102,102,255) reached only 4.3 : 1).
inline QLineEdit *MakeField(QWidget *parent, const QString &name, int x, int y, int w, int h)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setGeometry(TwRect(x, y, w, h));
    e->setFont(DesignFont(QStringLiteral("Arial"), 11.25, true));
    e->setFrame(false);
    e->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; color: white; padding: 0 4px; }").arg(RestBack().name()));
    return e;
}

}  // namespace lumo::widgets
