// The rule that keeps package files opening alike: the program's sources open a file of a
// program folder or course package only through the files layer (files::ReadFile, or a path
// files::Resolve returned), which matches names without regard to case. A file opened by its
// literal path works on our own packages and fails on one whose folders are spelled otherwise,
// so every other way of opening a file is listed here with the reason it is not a package path.
#include "support/TestSupport.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

struct Allowed {
    const char *file;  // relative to the source folder
    const char *line;  // a piece of the line that opens
    const char *why;
};

const Allowed kAllowed[] = {
    {"player/app/Script.cpp", "QFile f(path)", "the test script named by the environment, not a package file"},
    {"player/app/Script.cpp", "QFile f(a.word)", "the file a script's \"signal\" step makes for its test"},
    {"player/reference/RepositoryFiles.cpp", "QSaveFile target(", "writes the learner's copy outside the package"},
    {"platform/desktop/SystemDesktop.cpp", "QFile f(QString::fromLatin1(name))", "the kernel's route tables"},
    {"platform/desktop/SystemDesktop.cpp", "QUrl::fromLocalFile(work.", "a temporary LibreOffice profile"},
    {"platform/desktop/SystemDesktop.cpp", "QSaveFile out(copy)",
     "the private copy of a sound files::ReadResolvedFile read"},
    {"platform/desktop/sound/SoundPlugin.cpp", "effect->setSource(QUrl::fromLocalFile(path))",
     "the private copy of a sound SystemDesktop made"},
    {"platform/desktop/Launch.cpp", "::open(tmp.constData()", "an anonymous temporary file"},
    {"platform/desktop/Launch.cpp", "::open(\"/dev/null\"", "the null device"},
    {"platform/text/Text.cpp", "QFile f(files::Join(dir, name))",
     "creates a missing file in the folder the resolver found"},
    {"platform/movies/flash/FlashPlayer.cpp", "QFile channelJs(QStringLiteral(\":/", "a Qt resource"},
    {"platform/movies/flash/FlashPlayer.cpp", ".load({", "script text run by the web page"},
    {"platform/registry/SqliteStore.cpp", "QFile::copy(", "the settings store's own files"},
    {"platform/rtf/RtfDocumentSink.cpp", "QImageReader reader(&buffer", "picture data inside the rich text"},
    {"platform/rtf/RtfDocumentSink.cpp", "QImageReader guess(&buffer", "picture data inside the rich text"},
    {"platform/movies/flash/FlashPlayer.cpp", "r.load(options)", "script text run by the web page"},
    {"platform/registry/Store.cpp", "QFile f(file)", "the settings store's configuration files"},
    {"platform/registry/ServerStore.cpp", "QFile f(QStringLiteral(\"/etc/machine-id\"))", "the machine's id"},
    {"platform/registry/SystemDefaults.cpp", "QFile f(FilePath(folder))",
     "the machine's list of courses for every account"},
    {"platform/registry/SystemDefaults.cpp", "QSaveFile f(FilePath(folder))",
     "the machine's list of courses for every account"},
    {"platform/widgets/Skin.cpp", "QImageReader reader(&buffer)", "picture bytes files::ReadFile read"},
    {"tools/lumo-check/main.cpp", "QFile::copy(storePath", "a private copy of the settings store"},
    {"tools/lumo-check/CourseCheck.cpp", "::open(packageBytes.constData(), O_PATH",
     "the course folder the resolver found, for walking its links"},
};

}  // namespace

TEST(PackageOpenRule, OnlyTheFilesLayerOpensPackageFiles)
{
    const QString root = QStringLiteral(LUMO_SOURCE_DIR);
    // Ways of opening a file by its path.
    const QRegularExpression opens(QStringLiteral(
        R"(QFile\s+\w+\s*[({]|QFile\s*\(|QSaveFile\s+\w+\s*\(|ifstream|fopen\s*\(|QImageReader\s+\w+\s*\()"
        R"(|QImage\s*\(\s*[a-z]\w*\s*\)|QPixmap\s*\(\s*[a-z]\w*\s*\)|\.load\s*\(|::open\s*\(|QFile::copy\s*\()"
        R"(|QUrl::fromLocalFile\s*\()"));
    QStringList unexpected;
    int seen = 0;
    for (const char *top : {"player", "platform", "tools/lumo-check"}) {
        QDirIterator it(root + u'/' + QLatin1String(top), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString rel = path.mid(root.size() + 1);
            if (rel.startsWith(QLatin1String("platform/files/")))
                continue;  // the files layer itself
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << rel.toStdString();
            int number = 0;
            for (const QByteArray &raw : f.readAll().split('\n')) {
                ++number;
                const QString line = QString::fromUtf8(raw);
                if (!opens.match(line).hasMatch())
                    continue;
                ++seen;
                const bool allowed = std::any_of(std::begin(kAllowed), std::end(kAllowed), [&](const Allowed &a) {
                    return rel == QLatin1String(a.file) && line.contains(QLatin1String(a.line));
                });
                if (!allowed)
                    unexpected << rel + u':' + QString::number(number) + QStringLiteral(": ") + line.trimmed();
            }
        }
    }
    EXPECT_GT(seen, 0) << "no source found under " << root.toStdString();
    EXPECT_TRUE(unexpected.isEmpty())
        << "open package files through files::ReadFile (or a path from files::Resolve), or list the line "
           "here with why it is no package path:\n"
        << unexpected.join(u'\n').toStdString();
}
