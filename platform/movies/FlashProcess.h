#pragma once
// FlashProcess: the Flash player in a process of its own. The web engine (Chromium inside Qt
// WebEngine, with its GL stack, its profile and its helper processes) takes some hundreds of
// megabytes that it never gives back while its process lives; kept out of the program, it costs
// nothing before the first Flash page is near, and all of it comes back when the process ends
// after a while without a movie.
//
// The program starts itself again with "--flash-player": that process (RunFlashHost) loads the
// plugin lumo_flash, draws the movie offscreen and sends its pictures; this widget shows them,
// hands the learner's mouse and keys to it and relays the movie's commands. Messages go both ways
// over the child's standard input and a private copy of its standard output.
#include "platform/movies/FlashControl.h"

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QTimer>

namespace lumo::movies {

class FlashProcess : public FlashControl {
    Q_OBJECT
public:
    // program: the player's own executable; programFolder and pluginDir as LoadFlashPlayer takes
    // them. Nothing starts before the first movie or warm-up.
    FlashProcess(QString program, QString programFolder, QString pluginDir, QWidget *parent = nullptr);
    ~FlashProcess() override;

    void SetMovieFile(const QString &path) override;
    QString MovieFile() const override { return m_movie; }
    void Clear() override;
    void SetContentFolder(const QString &folder) override;
    void Warm() override;
    void CommandDone() override;

    // How long the process stays without a movie before it ends (milliseconds; negative: for
    // the rest of the run). LUMO_FLASH_IDLE_MS sets the default, a minute.
    void SetIdleRelease(int ms);
    bool Running() const { return m_process != nullptr; }
    // The process id of the running player process, 0 when none runs.
    qint64 ProcessId() const;
    // True once the movie's first picture has come.
    bool HasPicture() const { return !m_frame.isNull(); }

signals:
    void ProcessEnded();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void EnsureProcess();
    void StopProcess();
    void Send(char kind, const QByteArray &payload = QByteArray());
    void Received();
    void Ended(QProcess *process);
    void SendMouse(QMouseEvent *event);
    void SendKey(QKeyEvent *event);

    QString m_program, m_programFolder, m_pluginDir;
    QPointer<QProcess> m_process;
    QByteArray m_input;
    QImage m_frame;
    QString m_movie, m_content;
    QTimer m_idle;
    bool m_keep = false;
    int m_restarts = 0;  // for the movie on show, after a crash of the process
};

// The player process's main: argv holds "--flash-player", the program folder and the plugin
// folder. Returns the exit code.
int RunFlashHost(int argc, char **argv);

}  // namespace lumo::movies
