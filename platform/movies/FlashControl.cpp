#include "platform/movies/FlashControl.h"

#include <QVBoxLayout>

namespace lumo::movies {

QString MovieFileName(const QString &path)
{
    QString name = path;
    name.replace(u'\\', u'/');
    return name.mid(name.lastIndexOf(u'/') + 1);
}

FlashStandIn::FlashStandIn(QWidget *parent) : FlashControl(parent), m_notice(new QLabel(this))
{
    setObjectName(QStringLiteral("ShockwaveFlash1"));
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setWordWrap(true);
    m_notice->setMargin(8);
    m_notice->setAutoFillBackground(true);
    m_notice->setStyleSheet(QStringLiteral("QLabel { background: #2b2b2b; color: #d0d0d0; border: 1px solid #555555; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_notice);
    hide();
}

void FlashStandIn::SetMovieFile(const QString &path)
{
    m_movie = path;
    m_notice->setText(path.isEmpty() ? QString()
                                     : tr("This Flash movie cannot be played here.") + QStringLiteral("\n\n") + MovieFileName(path));
}

void FlashStandIn::Clear()
{
    m_movie.clear();
    m_notice->clear();
    hide();
}

} // namespace lumo::movies
