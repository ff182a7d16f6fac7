#pragma once
// FlashPlayer: plays a course's Flash movies with the Ruffle emulator in one web view, made on
// the first movie; later movies are swapped in the loaded page. When no movie has been on show
// for a while (a minute by default) the page is let go, and with it the web engine's page
// process and its memory; the next movie loads it again. Ruffle and the movie are served through the "lumo" URL scheme, which reaches only the
// Ruffle folder and the course's images folder. The movie's fscommand calls come back as
// Command(command, argument).
#include "platform/movies/FlashControl.h"

#include <QString>
#include <QTimer>

class QWebEngineView;
class QWebEngineProfile;

namespace lumo::movies {

class FlashSchemeHandler;
class FlashBridge;

class FlashPlayer : public FlashControl {
    Q_OBJECT
public:
    // Registers the "lumo" scheme; must run before the first object of the web engine is made
    // (the plugin does it as it makes its first player). Runs once.
    static void RegisterScheme();
    // The web engine's sandbox cannot run as root; it is switched off only then.
    static void PrepareEnvironment();

    // The file of root that a request path names (case-insensitive, "/" between folders); empty
    // for a name that is absolute, steps up with "..", leaves root through a link or is missing.
    static QString ServedFile(const QString &root, const QString &path);

    FlashPlayer(const QString &ruffleFolder, QWidget *parent = nullptr);
    ~FlashPlayer() override;

    // The course's "\Content\images" folder; movies are served only from there.
    void SetContentFolder(const QString &folder) override;
    // Plays a movie of the content folder (a path inside it or its file name).
    void SetMovieFile(const QString &path) override;
    QString MovieFile() const override { return m_pending; }
    void Place(int left, int top);
    void SetSize(int width, int height);
    // Stops the movie and hides the player; the page stays loaded for the next movie. A movie
    // set at once (the next page's) is swapped in; otherwise the movie is dropped.
    void Clear() override;
    // Makes the view and loads the page without a movie.
    void Warm() override;
    void CommandDone() override;
    // How long the page stays loaded without a movie before it is let go (milliseconds; a
    // negative time keeps it for the rest of the run). LUMO_FLASH_IDLE_MS sets the default.
    void SetIdleRelease(int ms);
    // True once the page with Ruffle is ready for movies.
    bool IsReady() const { return m_ready; }
    // True once Ruffle has been started by Warm (or by a movie).
    bool IsWarm() const { return m_warm; }

    bool HasView() const { return m_view != nullptr; }
    QWebEngineView *View() const { return m_view; }

    // The movie's fscommand call; dropped when no movie is on show.
    void MovieCommand(const QString &command, const QString &argument);

signals:
    void PageReady();

private:
    void EnsureView();
    void LoadPending();
    void ReleaseView();

    QString m_ruffle;
    QString m_content;
    QString m_pending;
    bool m_ready = false;
    bool m_warm = false;
    QWebEngineProfile *m_profile = nullptr;
    QWebEngineView *m_view = nullptr;
    FlashSchemeHandler *m_handler = nullptr;
    FlashBridge *m_bridge = nullptr;
    QTimer m_idle;
    bool m_keepPage = false;
};

}  // namespace lumo::movies
