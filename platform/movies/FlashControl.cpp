#include "platform/movies/FlashControl.h"

#include <QVBoxLayout>

namespace lumo::movies {

namespace {
// How long after a page change a near Flash page starts the player: the page on show is drawn
// first (loading the web engine holds the window thread for a moment).
constexpr int kWarmAfterPageMs = 300;
}  // namespace

QString MovieFileName(const QString &path)
{
    QString name = path;
    name.replace(u'\\', u'/');
    return name.mid(name.lastIndexOf(u'/') + 1);
}

FlashFrame::FlashFrame(QWidget *parent) : FlashControl(parent), m_notice(new QLabel(this))
{
    setObjectName(QStringLiteral("ShockwaveFlash1"));
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setWordWrap(true);
    m_notice->setMargin(8);
    m_notice->setAutoFillBackground(true);
    m_notice->setStyleSheet(
        QStringLiteral("QLabel { background: #2b2b2b; color: #d0d0d0; border: 1px solid #555555; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_notice);
    hide();
    m_warmLater.setSingleShot(true);
    m_warmLater.setInterval(kWarmAfterPageMs);
    connect(&m_warmLater, &QTimer::timeout, this, [this] {
        // A page with its own movie has made the player already.
        if (m_movie.isEmpty() && (!m_flashPageNear || m_flashPageNear()))
            Warm();
    });
}

bool FlashFrame::EnsurePlayer()
{
    if (m_player || m_tried || !m_factory)
        return m_player != nullptr;
    m_tried = true;  // a player that cannot be made is not asked for again
    m_player = m_factory(this);
    if (!m_player)
        return false;
    m_player->setObjectName(QStringLiteral("FlashPlayer"));
    m_player->SetContentFolder(m_content);
    connect(m_player, &FlashControl::Command, this, &FlashFrame::PlayerCommand);
    m_notice->hide();
    layout()->addWidget(m_player);
    return true;
}

void FlashFrame::PlayerCommand(const QString &command, const QString &argument)
{
    m_waiting.emplace_back(command, argument);
    // Never inside the player's own call: the action may open a window and wait there.
    if (!m_running)
        QTimer::singleShot(0, this, &FlashFrame::RunCommands);
}

void FlashFrame::RunCommands()
{
    if (m_running)
        return;
    m_running = true;
    while (!m_waiting.empty()) {
        const auto [command, argument] = m_waiting.front();
        m_waiting.pop_front();
        const int movie = m_movieSerial;
        emit Command(command, argument);
        // A movie left during the action (a jump from a window it opened) is not answered.
        if (movie == m_movieSerial && m_player)
            m_player->CommandDone();
    }
    m_running = false;
}

void FlashFrame::SetMovieFile(const QString &path)
{
    m_movie = path;
    if (EnsurePlayer()) {
        m_player->show();
        m_player->SetMovieFile(path);
        return;
    }
    m_notice->setText(path.isEmpty() ? QString()
                                     : tr("This Flash movie cannot be played here.") + QStringLiteral("\n\n")
                                           + MovieFileName(path));
}

void FlashFrame::Clear()
{
    m_waiting.clear();
    ++m_movieSerial;
    m_movie.clear();
    m_notice->clear();
    if (m_player)
        m_player->Clear();
    hide();
    m_warmLater.stop();
    emit MovieLeft();
    if (m_flashPageNear)
        QTimer::singleShot(0, this, [this] {
            // The page change has ended by now: its page is the one on show.
            if (m_flashPageNear)
                WarmIfNear(m_flashPageNear());
        });
}

void FlashFrame::WarmIfNear(bool flashPageNear)
{
    if (flashPageNear && m_movie.isEmpty())
        m_warmLater.start();
    else
        m_warmLater.stop();
}

void FlashFrame::SetContentFolder(const QString &folder)
{
    m_content = folder;
    if (m_player)
        m_player->SetContentFolder(folder);
}

void FlashFrame::Warm()
{
    if (EnsurePlayer())
        m_player->Warm();
}

}  // namespace lumo::movies
