// lumo-skin: draws the player's skin pictures and the demo's pictures, documents and sounds.
//
//   lumo-skin --skin DIR                       every GUIimages picture, as JPEG, into DIR, each
//                                              with its twice-as-large NAME@2x.jpg beside it
//   lumo-skin --contact-sheet OUT.png          all skin pictures on one sheet, with their names
//   lumo-skin --sounds DIR                     clickfast.wav, click.wav and menu.wav into DIR
//   lumo-skin --illustration NAME OUT          one page illustration (PNG or JPEG by extension)
//   lumo-skin --splash OUT TITLE MOTIF         a course's splash picture
//   lumo-skin --pdf SOURCE.txt OUT.pdf         a small document rendered from plain text
//   lumo-skin --scramble IN OUT                a file through the player's text scrambler
//
// Exit status 0 on success, 1 when a file cannot be written, 2 on bad arguments.
#include "platform/program/ProgramInfo.h"
#include "platform/skin/PictureNames.h"
#include "platform/text/Text.h"
#include "tools/lumo-skin/DemoArt.h"
#include "tools/lumo-skin/SkinPainter.h"
#include "tools/lumo-skin/Sounds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QSaveFile>
#include <cstdio>

namespace {

using namespace lumo::skintool;

const char *const kUsageText = "usage: lumo-skin --skin DIR | --contact-sheet OUT.png | --sounds DIR |\n"
                               "       --illustration NAME OUT | --splash OUT TITLE MOTIF | --pdf SOURCE OUT |\n"
                               "       --scramble IN OUT\n";

int Usage()
{
    std::fputs(kUsageText, stderr);
    return 2;
}

int Fail(const QString &message)
{
    std::fprintf(stderr, "lumo-skin: %s\n", qPrintable(message));
    return 1;
}

bool SaveImage(const QImage &img, const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const bool jpeg = path.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive);
    return img.save(path, jpeg ? "JPEG" : "PNG", jpeg ? 92 : -1);
}

int WriteSkin(const QString &dir)
{
    for (const auto &info : lumo::skin::AllPictures()) {
        const QString path = QDir(dir).filePath(QString::fromLatin1(info.name));
        if (!SaveImage(DrawPicture(info), path))
            return Fail(QStringLiteral("cannot write %1").arg(path));
        const QString path2x = QDir(dir).filePath(DoubleSizeName(QString::fromLatin1(info.name)));
        if (!SaveImage(DrawPicture(info, 2), path2x))
            return Fail(QStringLiteral("cannot write %1").arg(path2x));
    }
    return 0;
}

// Every skin picture in a grid, backgrounds scaled down to fit, each with its name and size.
int WriteContactSheet(const QString &out)
{
    const int cell = 300, thumbH = 120, captionH = 34, cols = 6;
    const auto pictures = lumo::skin::AllPictures();
    const int rows = int((pictures.size() + cols - 1) / cols);
    QImage sheet(cols * cell, rows * (thumbH + captionH + 16) + 50, QImage::Format_RGB32);
    sheet.fill(QColor(200, 202, 214));
    QPainter p(&sheet);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QFont title(QStringLiteral("Arial"));
    title.setPixelSize(22);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(0, 0, sheet.width(), 44), Qt::AlignCenter,
               QStringLiteral("LUMO skin: %1 pictures in GUIimages").arg(pictures.size()));
    QFont small(QStringLiteral("Arial"));
    small.setPixelSize(12);
    p.setFont(small);
    for (size_t i = 0; i < pictures.size(); ++i) {
        const auto &info = pictures[i];
        const int x = int(i % cols) * cell, y = 50 + int(i / cols) * (thumbH + captionH + 16);
        QImage img = DrawPicture(info);
        // Small pictures are shown twice their size so their details can be judged.
        QSize fit = img.size();
        if (fit.width() * 2 <= cell - 16 && fit.height() * 2 <= thumbH)
            fit *= 2;
        else if (fit.width() > cell - 16 || fit.height() > thumbH)
            fit.scale(cell - 16, thumbH, Qt::KeepAspectRatio);
        QRect target(x + (cell - fit.width()) / 2, y + (thumbH - fit.height()) / 2, fit.width(), fit.height());
        p.drawImage(target, img);
        p.setPen(QColor(120, 120, 140));
        p.drawRect(target.adjusted(-1, -1, 0, 0));
        p.setPen(Qt::black);
        p.drawText(QRect(x, y + thumbH + 2, cell, captionH), Qt::AlignHCenter | Qt::AlignTop,
                   QStringLiteral("%1\n%2 x %3 px")
                       .arg(QString::fromLatin1(info.name))
                       .arg(info.WidthPixels())
                       .arg(info.HeightPixels()));
    }
    p.end();
    return SaveImage(sheet, out) ? 0 : Fail(QStringLiteral("cannot write %1").arg(out));
}

int Scramble(const QString &in, const QString &out)
{
    QFile src(in);
    if (!src.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("cannot read %1").arg(in));
    QDir().mkpath(QFileInfo(out).absolutePath());
    QSaveFile dst(out);
    if (!dst.open(QIODevice::WriteOnly) || dst.write(lumo::text::ScrambleText(src.readAll())) < 0 || !dst.commit())
        return Fail(QStringLiteral("cannot write %1").arg(out));
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    if (const int answered = lumo::program::AnswerHelpOrVersion(argc, argv, "lumo-skin", kUsageText); answered >= 0)
        return answered;
    // Drawing needs fonts but no screen: the offscreen platform works on any build machine.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString cmd = args.value(0);
    QString error;
    if (cmd == QLatin1String("--skin") && args.size() == 2)
        return WriteSkin(args[1]);
    if (cmd == QLatin1String("--contact-sheet") && args.size() == 2)
        return WriteContactSheet(args[1]);
    if (cmd == QLatin1String("--sounds") && args.size() == 2)
        return WriteSounds(args[1], &error) ? 0 : Fail(error);
    if (cmd == QLatin1String("--illustration") && args.size() == 3) {
        QImage img = DrawIllustration(args[1]);
        if (img.isNull()) {
            std::fprintf(stderr, "lumo-skin: unknown illustration %s (known: %s)\n", qPrintable(args[1]),
                         qPrintable(IllustrationNames().join(QLatin1String(", "))));
            return 2;
        }
        return SaveImage(img, args[2]) ? 0 : Fail(QStringLiteral("cannot write %1").arg(args[2]));
    }
    if (cmd == QLatin1String("--splash") && args.size() == 4)
        return SaveImage(DrawCourseSplash(args[2], args[3]), args[1])
                   ? 0
                   : Fail(QStringLiteral("cannot write %1").arg(args[1]));
    if (cmd == QLatin1String("--pdf") && args.size() == 3)
        return WritePdf(args[1], args[2], &error) ? 0 : Fail(error);
    if (cmd == QLatin1String("--scramble") && args.size() == 3)
        return Scramble(args[1], args[2]);
    return Usage();
}
