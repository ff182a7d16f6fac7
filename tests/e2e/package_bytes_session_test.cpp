// LUMO_pack as a separate process on packages as they come: names written on Windows in
// Windows-1252 bytes open like UTF-8 ones (and in any letter case), and a package that is
// broken or hostile (links out of it, pipes for pictures, a page of one endless word, pages of
// huge pictures) neither shows what lies outside it nor hangs or exhausts the player.
#include "platform/text/Text.h"
#include "support/PackageBytes.h"
#include "support/PlayerSession.h"
#include "support/SampleCourse.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRect>

#include <cstdio>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace lumo;

namespace {

constexpr const char *kProduct = "SOFTWARE\\LUMO\\LUMO_Package\\";

void WriteBytes(const QByteArray &path, const QByteArray &content)
{
    ASSERT_TRUE(test::WriteBytesFile(path, content)) << path.constData();
}

QByteArray Png(const QSize &size, const QColor &colour)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return png;
}

// An RTF page holding text and a picture of one colour, 60 x 40 pixels.
QByteArray PageWithPicture(const QColor &colour)
{
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 A page:\\par "
           "{\\pict\\pngblip\\picw60\\pich40\\picwgoal900\\pichgoal600 "
           + Png(QSize(60, 40), colour).toHex() + "}\\par}";
}

using test::PixelsOf;

// "geometry NAME x y w h" printed by the player for that control.
QRect GeometryOf(const QByteArray &out, const QByteArray &name)
{
    for (const QByteArray &line : out.split('\n')) {
        const QList<QByteArray> w = line.split(' ');
        if (w.size() == 6 && w[0] == "geometry" && w[1] == name)
            return QRect(w[2].toInt(), w[3].toInt(), w[4].toInt(), w[5].toInt());
    }
    return {};
}

class PackageBytesSession : public test::PlayerSession {
protected:
    // Names in Windows-1252 bytes are beyond QTemporaryDir's own clean-up.
    void TearDown() override { test::RemoveInsideByBytes(QFile::encodeName(dir.path())); }
    // A fresh program folder of its own, with the player in it.
    void NewProgramFolder(const QString &name)
    {
        program = dir.path() + u'/' + name;
        QDir().mkpath(program);
        InstallPlayer();
    }
    QByteArray ProgramBytes() const { return QFile::encodeName(program); }

    test::ProgramResult Check(const QStringList &args)
    {
        return Run(test::binDir() + QStringLiteral("/lumo-check"), args, env);
    }
};

}  // namespace

TEST_F(PackageBytesSession, NamesInUtf8Windows1252AndAnyCaseOpenAlike)
{
    const QColor red(230, 20, 20);
    // Course folder, page file, picture, question file and a repository document the page links
    // to, as the package names them on disk; the companion and link files name the picture and
    // the document in their own encoding and letter case.
    const struct {
        const char *form;
        QByteArray folder, page, picture, questions;
        QByteArray companionPicture;  // as the companion file writes it
        QString key;                  // the course's registry key: the decoded folder name
        QByteArray document, link;    // a document of the program folder's Repository, and the
                                      // link file's target for it
    } rows[] = {
        {"UTF-8", "Caf\xc3\xa9_PCK", "000100000001MOD Caf\xc3\xa9.rtf", "pic\xc3\xa9.png", "Questions/Module1.txt",
         "pic\xc3\xa9.png", QString::fromUtf8("Café_PCK"), "guide \xc3\xa9.pdf", "guide \xc3\xa9.pdf"},
        {"Windows-1252", "Th\xe9_PCK", "000100000001MOD Th\xe9.rtf", "pic\xe9.png", "Questions/Module1.txt",
         "pic\xe9.png", QString::fromUtf8("Thé_PCK"), "guide \xe9.pdf", "guide \xe9.pdf"},
        // Windows-1252 on disk in capitals, named in UTF-8 small letters by the companion file.
        {"mixed case", "CR\xc8ME_PCK", "000100000001MOD cr\xe8Me.RTF", "PIC\xc8.PNG", "QUESTIONS/MODULE1.TXT",
         "pic\xc3\xa8.png", QString::fromUtf8("CRÈME_PCK"), "GUIDE \xc8.PDF", "guide \xc3\xa8.pdf"},
    };
    // The opener: copies what it opens into opened.txt.
    const QString opened = dir.path() + "/opened.txt";
    const QString gio =
        test::writeFile(dir.path() + "/tools/gio", "#!/bin/sh\ncat \"$2\" >> '" + QFile::encodeName(opened) + "'\n");
    QFile::setPermissions(gio, QFile::permissions(gio) | QFileDevice::ExeOwner);
    env.insert("PATH", dir.path() + "/tools:" + env.value("PATH"));
    int n = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.form);
        NewProgramFolder(QStringLiteral("program%1").arg(++n));
        const QByteArray content = ProgramBytes() + '/' + row.folder + "/Content/";
        WriteBytes(content + row.page, PageWithPicture(red));
        QByteArray companion = row.page;
        companion.chop(3);
        WriteBytes(content + companion + "txt",
                   "Module One\r\nFirst topic\r\n0\r\n" + row.companionPicture + "\r\n3000\r\n3000\r\n");
        WriteBytes(content + "000200000002SAT.rtf", test::RtfPage("The test."));
        WriteBytes(content + "000200000002SAT.txt", "");
        WriteBytes(content + "000300000003PGE.rtf", test::RtfPage("After the test."));
        WriteBytes(content + "000300000003PGE.txt", "");
        WriteBytes(content + "images/" + row.picture, Png(QSize(60, 40), Qt::blue));
        WriteBytes(content + row.questions, text::ScrambleText("001^Is it open?@Yes@No^"));
        WriteBytes(ProgramBytes() + "/Repository/" + row.document, "%PDF-1.4 " + QByteArray(row.form) + "\n");
        WriteBytes(content + "Links.txt", "page <" + row.link + "\r\n");
        ASSERT_EQ(Reg({"add", QString::fromLatin1(kProduct) + row.key, "/f"}).exitCode, 0);

        // The player lists the course, shows the page and places its picture.
        const QString shot = dir.path() + QStringLiteral("/page%1.png").arg(n);
        QFile::remove(opened);
        const Result run = Player(QByteArray(kRegisterAnn) + "geometry ContentPic(0)\ngrab " + shot.toUtf8()
                                  + "\nclick-link page\nwait-file " + opened.toUtf8() + "\nexit ok\n");
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(GeometryOf(run.out, "ContentPic(0)"), QRect(200, 200, 60, 40)) << run.out.toStdString();
        const QImage img(shot);
        EXPECT_GT(PixelsOf(img, red), 60 * 40 * 3 / 4);
        EXPECT_GT(PixelsOf(img, Qt::blue), 60 * 40 * 3 / 4);
        // The page's link opened the repository document.
        QFile document(opened);
        EXPECT_TRUE(document.open(QIODevice::ReadOnly)
                    && document.readAll() == "%PDF-1.4 " + QByteArray(row.form) + "\n");
        // Progress went to the course's own key.
        EXPECT_EQ(Get(QString::fromLatin1(kProduct) + row.key + "\\Ann Lee\\modules", "lastpage"), "1");

        // lumo-check reads it alike: every page, the picture and the module test's questions.
        const auto checked = Check({"--json", program, row.key.chopped(4)});
        EXPECT_EQ(checked.exitCode, 0) << checked.out.toStdString() << checked.err.toStdString();
        const QJsonObject report = QJsonDocument::fromJson(checked.out).object();
        EXPECT_EQ(report.value("pageCount").toInt(), 3);
        EXPECT_TRUE(report.value("problems").toArray().isEmpty()) << checked.out.toStdString();
        EXPECT_TRUE(report.value("slots").toArray().at(1).toObject().value("fileFound").toBool())
            << checked.out.toStdString();
    }
}

TEST_F(PackageBytesSession, LinksOutPipesAndEndlessWordsNeitherLeakNorHang)
{
    NewProgramFolder(QStringLiteral("program"));
    const QColor red(230, 20, 20);
    const QByteArray outside = QFile::encodeName(dir.path()) + "/home";
    WriteBytes(outside + "/secret.rtf", PageWithPicture(red));
    WriteBytes(outside + "/secret.png", Png(QSize(60, 40), red));
    const QByteArray content = ProgramBytes() + "/Bad_PCK/Content/";
    // Page 1: its pictures are a pipe and a link out. Page 2: one word of a megabyte.
    // Page 3: a link to a page outside the package (the player must not count it).
    WriteBytes(content + "000100010001MOD.rtf", test::RtfPage("First page."));
    WriteBytes(content + "000100010001MOD.txt",
               "Module One\r\nFirst topic\r\n0\r\npipe.png\r\n3000\r\n3000\r\n1\r\nlinked.png\r\n6000\r\n3000\r\n");
    ASSERT_EQ(::mkdir((content + "images").constData(), 0755), 0);
    ASSERT_EQ(::mkfifo((content + "images/pipe.png").constData(), 0600), 0);
    ASSERT_EQ(::symlink((outside + "/secret.png").constData(), (content + "images/linked.png").constData()), 0);
    WriteBytes(content + "000200010002PGE.rtf", "{\\rtf1 " + QByteArray(1 << 20, 'w') + "}");
    WriteBytes(content + "000200010002PGE.txt", "");
    ASSERT_EQ(::symlink((outside + "/secret.rtf").constData(), (content + "000300010003PGE.rtf").constData()), 0);
    WriteBytes(content + "000300010003PGE.txt", "");
    // The splash picture and a button picture of the program folder are pipes too.
    ASSERT_EQ(::mkfifo((content + "images/splashScreen.jpg").constData(), 0600), 0);
    WriteBytes(ProgramBytes() + "/GUIimages/keep", "");
    ASSERT_EQ(::mkfifo((ProgramBytes() + "/GUIimages/nextOff.jpg").constData(), 0600), 0);
    ASSERT_EQ(Reg({"add", QString::fromLatin1(kProduct) + "Bad_PCK", "/f"}).exitCode, 0);

    const QString shot = dir.path() + QStringLiteral("/page3.png");
    const Result run = Player(QByteArray(kRegisterAnn)
                              + "geometry ContentPic(0)\ngeometry ContentPic(1)\n"
                                "next\nexpect-page 2\nnext\nexpect-page 2\ngrab "
                              + shot.toUtf8() + "\nexit ok\n");
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Both holders stay empty (their design size): nothing was read from the pipe or from outside.
    const QSize empty(49, 41);
    EXPECT_EQ(GeometryOf(run.out, "ContentPic(0)").size(), empty) << run.out.toStdString();
    EXPECT_EQ(GeometryOf(run.out, "ContentPic(1)").size(), empty) << run.out.toStdString();
    // The page outside was never counted, so Next stayed on page 2, and none of it showed.
    EXPECT_EQ(PixelsOf(QImage(shot), red), 0);
    EXPECT_EQ(Get(QString::fromLatin1(kProduct) + "Bad_PCK\\Ann Lee\\modules", "lastpage"), "2");

    // lumo-check names the links out of the package and the endless word.
    const auto checked = Check({"--json", program, "Bad"});
    EXPECT_EQ(checked.exitCode, 1);
    const QString problems =
        QJsonDocument(QJsonDocument::fromJson(checked.out).object().value("problems").toArray()).toJson();
    EXPECT_TRUE(problems.contains("Content/000300010003PGE.rtf is a link that leads out of the course package"))
        << problems.toStdString();
    EXPECT_TRUE(problems.contains("Content/images/linked.png is a link that leads out of the course package"))
        << problems.toStdString();
    EXPECT_TRUE(problems.contains("page 2 (000200010002PGE.rtf) holds a run of 1048576 characters without a space"))
        << problems.toStdString();
}

// A page of thirty pictures of 5,600 x 5,600 pixels in its text (a 6 MB page) whose companion
// file names thirty more: each picture is kept at the size it shows, each holder only what it
// shows, and the text's pictures within a bound for the page, so the player stays small.
TEST_F(PackageBytesSession, APageOfHugePicturesStaysSmall)
{
    NewProgramFolder(QStringLiteral("program"));
    const QByteArray content = ProgramBytes() + "/Big_PCK/Content/";
    const QByteArray png = Png(QSize(5600, 5600), QColor(20, 160, 20));
    QByteArray companion = "Module One\r\nFirst topic\r\n";
    for (int i = 0; i < 30; ++i) {
        WriteBytes(content + "images/big" + QByteArray::number(i) + ".png", png);
        companion += QByteArray::number(i % 8) + "\r\nbig" + QByteArray::number(i) + ".png\r\n"
                     + QByteArray::number(300 * i) + "\r\n1500\r\n";
    }
    QByteArray page = "{\\rtf1\\ansi Pictures: ";
    for (int i = 0; i < 30; ++i)
        page += "{\\pict\\pngblip\\picw5600\\pich5600\\picwgoal3000\\pichgoal3000 " + png.toHex() + "}";
    WriteBytes(content + "000100010001MOD.rtf", page + "}");
    WriteBytes(content + "000100010001MOD.txt", companion);
    ASSERT_EQ(Reg({"add", QString::fromLatin1(kProduct) + "Big_PCK", "/f"}).exitCode, 0);

    const Result run = Player(QByteArray(kRegisterAnn) + "geometry ContentPic(0)\nexit ok\n");
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The holder shows the part of its picture inside the window.
    const QRect holder = GeometryOf(run.out, "ContentPic(0)");
    EXPECT_GT(holder.width(), 300);
    EXPECT_LT(holder.width(), 5600);
    // The largest resident size any program this test ran reached (the player is the largest):
    // one picture decoded at a time, and eight holders of at most the window each.
    struct rusage children {};
    ASSERT_EQ(::getrusage(RUSAGE_CHILDREN, &children), 0);
    RecordProperty("peak_rss_mb", int(children.ru_maxrss / 1024));
#ifndef __SANITIZE_ADDRESS__  // the sanitizer keeps freed memory and adds its own
    EXPECT_LT(children.ru_maxrss / 1024, 700) << "peak resident size " << children.ru_maxrss / 1024 << " MB";
#endif
}
