// lumo-rtf-render: the verbs of lumo-rtf that need the page's document (lumo-rtf runs it).
//   lumo-rtf-render html FILE               the document as HTML
//   lumo-rtf-render png FILE OUT.png [WIDTH] the page rendered as the player shows it (offscreen)
#include "platform/program/ProgramInfo.h"
#include "platform/rtf/RtfReader.h"
#include "platform/widgets/RichTextBox.h"

#include <QApplication>
#include <QFile>
#include <QTextDocument>
#include <cstdio>

namespace {

// Turns an RTF file into HTML on standard output or into a PNG picture, one verb per run. Each
// verb picks the Qt platform, creates the application object it needs, and only then builds a
// document or widget. A verb ends with 1 when its input cannot be opened or the picture cannot be
// saved, and wrong arguments end with 2.
const char kUsage[] = "usage: lumo-rtf-render html FILE\n"
                      "       lumo-rtf-render png FILE OUT.png [WIDTH]\n"
                      "The verbs of lumo-rtf that need the page's document; lumo-rtf runs this program.\n";

int Usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

bool ReadAll(const char *path, QByteArray *out)
{
    QFile f(QString::fromLocal8Bit(path));
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "lumo-rtf: cannot read %s\n", path);
        return false;
    }
    *out = f.readAll();
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    if (const int answered = lumo::program::AnswerHelpOrVersion(argc, argv, "lumo-rtf-render", kUsage); answered >= 0)
        return answered;
    if (argc < 3)
        return Usage();
    const QByteArray command = argv[1];
    if (command == "html") {
        QByteArray data;
        if (!ReadAll(argv[2], &data))
            return 1;
        // Must come before the application object, whose constructor loads the platform plugin; a
        // value already in the environment wins.
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);  // fonts for the document
        QTextDocument doc;
        lumo::rtf::ReadRtf(data, doc);
        const QByteArray utf8 = doc.toHtml().toUtf8();
        std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), stdout);
        return 0;
    }
    if (command == "png") {
        if (argc < 4)
            return Usage();
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        // Text that is not a number becomes 0, so "abc" fails the range check below and gets the
        // usage message.
        const int width = argc > 4 ? QByteArray(argv[4]).toInt() : 996;  // the main window's page area
        if (width < 50 || width > 10000)
            return Usage();
        lumo::widgets::RichTextBox box;
        if (!box.LoadFile(QString::fromLocal8Bit(argv[2]))) {
            std::fprintf(stderr, "lumo-rtf: cannot read %s\n", argv[2]);
            return 1;
        }
        box.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        box.resize(width, 400);
        // Wraps the text at the viewport's width, so the height read next is that of the wrapped
        // page; the 400 above is only provisional.
        box.document()->setTextWidth(box.viewport()->width());
        // A document 1200.6 high gives 1208, one 10 high is raised to 50, and whatever lies beyond
        // 20000 is cut off.
        const int height = std::clamp(static_cast<int>(box.document()->size().height()) + 8, 50, 20000);
        box.resize(width, height);
        box.show();
        // The format is fixed, so OUT may have any extension.
        if (!box.grab().save(QString::fromLocal8Bit(argv[3]), "PNG")) {
            std::fprintf(stderr, "lumo-rtf: cannot write %s\n", argv[3]);
            return 1;
        }
        return 0;
    }
    return Usage();
}
