#pragma once
// FlashControl: what the main window asks of its Flash player (ShockwaveFlash1): a movie file,
// place and size (as a widget), show and hide, clear; the movie's fscommand calls come back as
// Command(command, argument). A movie waits in its call: it stays paused from its command until
// CommandDone has answered every command it sent.
//
// FlashFrame is the control the main window holds. The real player (Ruffle in a web engine, in
// a process of its own: FlashProcess) is made only when a Flash page is near (shown, or a step
// away), so a learner who reads text pages never starts the web engine; until then, and where no
// player can be made, the frame names its movie.
#include <QLabel>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <utility>

namespace lumo::movies {

// The file name of a movie path written with either separator.
QString MovieFileName(const QString &path);

class FlashControl : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Plays a movie (its full path inside the content folder).
    virtual void SetMovieFile(const QString &path) = 0;
    virtual QString MovieFile() const = 0;
    // Stops and drops the movie and hides the control.
    virtual void Clear() = 0;
    // The course's "\Content\images" folder: the only folder movies are played from.
    virtual void SetContentFolder(const QString &folder) { Q_UNUSED(folder); }
    // Starts the player ahead of the first movie.
    virtual void Warm() {}
    // The action of the movie's oldest unanswered command is over; once all are, it plays on.
    virtual void CommandDone() {}

signals:
    void Command(const QString &command, const QString &argument);
};

// The frame hands on its player's commands one at a time, each once the player's own call has
// returned: Command returns when the command's action is over (a window it opened has closed),
// and commands sent meanwhile wait in order. The movie is answered after each. A movie that is
// left (Clear) takes its waiting commands with it.
class FlashFrame : public FlashControl {
    Q_OBJECT
public:
    // Makes the real player inside parent; nullptr when there is none.
    using PlayerFactory = std::function<FlashControl *(QWidget *parent)>;

    explicit FlashFrame(QWidget *parent = nullptr);
    void SetPlayerFactory(PlayerFactory factory) { m_factory = std::move(factory); }
    // The real player, once made.
    FlashControl *Player() const { return m_player; }

    void SetMovieFile(const QString &path) override;
    QString MovieFile() const override { return m_movie; }
    void Clear() override;
    void SetContentFolder(const QString &folder) override;
    void Warm() override;

    // Starts the player in the background when a Flash page is near the page on show, once that
    // page has been drawn; a page change before then cancels it (the next page decides again).
    void WarmIfNear(bool flashPageNear);
    // Whether a Flash page is near the page on show, or a jump open to the learner (a menu's
    // topic, a link under the pointer) lands on one: asked after every page change (each clears
    // the frame) and by LookAhead, so the player is warmed as WarmIfNear does; asked again when
    // the wait is over, so a menu closed or a link left in the meantime warms nothing.
    void SetFlashPageNear(std::function<bool()> flashPageNear) { m_flashPageNear = std::move(flashPageNear); }
    // The jumps open to the learner have changed (a topic menu opened, the pointer reached or
    // left a link).
    void LookAhead()
    {
        if (m_flashPageNear)
            WarmIfNear(m_flashPageNear());
    }

signals:
    // The movie on show has been left (each page change clears the frame).
    void MovieLeft();

private:
    bool EnsurePlayer();
    void PlayerCommand(const QString &command, const QString &argument);
    void RunCommands();

    QLabel *m_notice;
    FlashControl *m_player = nullptr;
    PlayerFactory m_factory;
    bool m_tried = false;
    QString m_movie;
    QString m_content;
    std::function<bool()> m_flashPageNear;
    QTimer m_warmLater;
    std::deque<std::pair<QString, QString>> m_waiting;  // commands, arguments
    bool m_running = false;
    int m_movieSerial = 0;  // counts the movies left
};

}  // namespace lumo::movies
