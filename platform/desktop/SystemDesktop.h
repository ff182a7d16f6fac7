#pragma once
// The desktop of the machine the player runs on: documents and addresses open through gio
// (or xdg-open), documents print through CUPS (office files converted by LibreOffice first),
// sounds play through the sound output plugin (SoundOutput.h), loaded for the first sound.
//
// Opening never waits for the opener: gio or xdg-open is started and the call returns; what
// it reports later (within reportTimeoutMs) reaches the caller's late-failure report through
// the event loop. Only without an event loop (a tool, a test) does Open wait for that report.
//
// Opening never runs a program: a target that is an executable file (execute bit, or a name
// ending ".exe", ".sh", ".desktop", ".bat" or ".com" in any case) is refused with 31.
#include "platform/desktop/Desktop.h"
#include "platform/desktop/SoundOutput.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <memory>

class QObject;
class QTemporaryDir;

namespace lumo::desktop {

// The helper programs used, as absolute paths; empty when not installed.
struct DesktopTools {
    QString gio;
    QString xdgOpen;
    QString soffice;
    int reportTimeoutMs = 3000;  // how long a helper may take to say it failed

    // The helpers found on PATH.
    static DesktopTools Find();
};

class SystemDesktop : public Desktop {
public:
    explicit SystemDesktop(DesktopTools tools = DesktopTools::Find());
    ~SystemDesktop() override;

    using Desktop::Open;
    int Open(const QString &verb, const QString &target, ShowMode mode, const QString &parameters,
             const QString &folder, LateFailure lateFailure) override;
    int Print(const QString &path) override;
    void PlaySound(const QString &path) override;
    bool IsOnline() override;

private:
    int Launch(const QString &target, const QString &folder, LateFailure lateFailure);

    DesktopTools m_tools;
    std::unique_ptr<QObject> m_reports;            // owns the readers of openers' reports still to come
    QHash<QString, QString> m_sounds;              // each sound file played, and its copy that is played
    std::unique_ptr<QTemporaryDir> m_soundCopies;  // what the sound output is given to play
    std::unique_ptr<SoundOutput> m_output;
    int m_audio = -1;  // whether an audio output exists; -1 until the first sound
    bool m_networkTried = false;
};

// Helpers of the desktop, for its tests.
namespace detail {
// The address to open for a web or mail address ("www." gets "http://"), else empty.
QString WebAddress(const QString &target);
// Whether a file is one the player must never start.
bool IsProgramFile(const QString &path);
// 0 when the document is there and readable, with a path that opens that very file in
// resolved (whatever the bytes of its name); else 2, 3 or 5, or 31 for a pipe or device.
int CheckDocument(const QString &path, QString *resolved);
// The largest sound file played.
constexpr qint64 kMaxSoundBytes = 16 * 1024 * 1024;
// A copy in folder of the sound file at path (a resolved path), for the sound player to play;
// empty when the file cannot be read as the player reads package files (not a regular file,
// behind a link out of its package) or is empty. At most kMaxSoundBytes of it are copied.
QString SoundCopy(const QString &path, const QString &folder);
// Whether /proc/net/route or /proc/net/ipv6_route content has a usable default route.
bool HasDefaultRoute(const QByteArray &ipv4Routes, const QByteArray &ipv6Routes);
// How a document would be printed.
enum class PrintKind { Cups, Office, Unsupported };
PrintKind PrintKindOf(const QString &path);
}  // namespace detail

}  // namespace lumo::desktop
