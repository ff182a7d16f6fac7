// LUMO_pack as a separate process on packages made on Windows: a package whose folders are
// spelled in other letter cases shows its pages, and companion files with absurd numbers
// leave the window and its exit button usable.
#include "support/PackageBytes.h"
#include "support/PlayerSession.h"
#include "support/SampleCourse.h"

#include <QBuffer>
#include <QImage>
#include <QRect>
#include <map>

using namespace lumo;

namespace {

constexpr const char *kCourseKey = "SOFTWARE\\LUMO\\LUMO_Package\\Case_PCK";

// An RTF page holding text and a PNG picture of one colour, 900 x 600 twips (60 x 40 pixels).
QByteArray PageWithPicture(const QColor &colour)
{
    QImage img(60, 40, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 A page with a picture:\\par "
           "{\\pict\\pngblip\\picw60\\pich40\\picwgoal900\\pichgoal600 "
           + png.toHex() + "}\\par}";
}

using test::PixelsOf;

class PackageCaseSession : public test::PlayerSession {
protected:
    void SetUp() override
    {
        PlayerSession::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        InstallPlayer();
        ASSERT_EQ(Reg({"add", kCourseKey, "/f"}).exitCode, 0);
    }
    // A page of the course "Case_PCK" whose Content folder is spelled as given.
    void Page(const QString &contentName, const QString &stem, const QByteArray &rtf, const QByteArray &companion)
    {
        const QString folder = program + "/Case_PCK/" + contentName + "/";
        test::WriteSampleFile(folder + stem + ".rtf", rtf);
        test::WriteSampleFile(folder + stem + ".txt", companion);
    }
    // "geometry NAME x y w h" lines printed by the player, by name.
    static std::map<QString, QRect> Geometries(const QByteArray &out)
    {
        std::map<QString, QRect> g;
        for (const QByteArray &line : out.split('\n')) {
            const QList<QByteArray> w = line.split(' ');
            if (w.size() == 6 && w[0] == "geometry")
                g[QString::fromUtf8(w[1])] = QRect(w[2].toInt(), w[3].toInt(), w[4].toInt(), w[5].toInt());
        }
        return g;
    }
};

}  // namespace

TEST_F(PackageCaseSession, LowerCaseContentFolderShowsThePagePicture)
{
    const QColor red(230, 20, 20);
    Page("content", "000100010000MOD", PageWithPicture(red), "Module One\r\nFirst topic\r\n");
    Page("content", "000200010000PGE", test::RtfPage("Page two."), "");
    const QString shot = dir.path() + "/page1.png";
    const Result run = Player(QByteArray(kRegisterAnn) + "grab " + shot.toUtf8() + "\nnext\nexpect-page 2\nexit ok\n");
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QImage img(shot);
    ASSERT_FALSE(img.isNull());
    // The whole picture (60 x 40 pixels at the design size) is on screen; scaling may round.
    EXPECT_GT(PixelsOf(img, red), 60 * 40 * 3 / 4);
    EXPECT_EQ(Get(QString(kCourseKey) + "\\Ann Lee\\modules", "lastpage"), "2");
}

TEST_F(PackageCaseSession, AbsurdCompanionNumbersLeaveTheExitButtonUsable)
{
    // Page 1: a Director movie and two pictures with negative, overflowing and huge numbers;
    // page 2: a Flash movie far beyond the screen.
    Page("CONTENT", "000100010000MOD", test::RtfPage("Absurd numbers."),
         "Module One\r\nFirst topic\r\n"
         "clip.dcr\r\n-99999999999\r\n-5\r\n4294967297\r\n2147483647\r\n"
         "0\r\npic.jpg\r\n-2147483648\r\n99999999999999999999\r\n"
         "1\r\npic.jpg\r\n900000000\r\n-1\r\n");
    Page("CONTENT", "000200010000PGE", test::RtfPage("Flash far away."), "movie.swf\r\n-99999999\r\n99999999\r\n");
    QImage pic(30, 20, QImage::Format_RGB32);
    pic.fill(Qt::blue);
    QDir().mkpath(program + "/Case_PCK/CONTENT/images");
    pic.save(program + "/Case_PCK/CONTENT/images/pic.jpg", "JPG");

    const QByteArray frames = "geometry Exit_Pic\ngeometry Picture4\ngeometry Picture5\n"
                              "geometry ContentPic(0)\ngeometry ContentPic(1)\ngeometry RichTextBox1\n";
    const Result run = Player(QByteArray(kRegisterAnn) + frames + "next\nexpect-page 2\n" + frames + "exit ok\n");
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The exit button took the learner out: the page was saved as it does on the way out.
    EXPECT_EQ(Get(QString(kCourseKey) + "\\Ann Lee\\modules", "lastpage"), "2");

    // Every frame on show lies in the page area and none covers the exit button.
    const qsizetype second = run.out.lastIndexOf("geometry Exit_Pic");
    ASSERT_GT(second, 0) << run.out.toStdString();
    const struct {
        QByteArray out;
        std::vector<const char *> shown;
    } pages[] = {
        {run.out.left(second), {"Picture4", "ContentPic(0)", "ContentPic(1)"}},
        {run.out.mid(second), {"Picture5"}},
    };
    for (const auto &p : pages) {
        const auto g = Geometries(p.out);
        ASSERT_EQ(g.size(), 6u) << p.out.toStdString();
        const QRect exit = g.at("Exit_Pic");
        const QRect page = g.at("RichTextBox1").adjusted(-1, -1, 1, 1);
        ASSERT_TRUE(exit.isValid());
        for (const char *name : p.shown) {
            const QRect r = g.at(name);
            EXPECT_FALSE(r.isEmpty()) << name;
            EXPECT_FALSE(r.intersects(exit)) << name;
            EXPECT_TRUE(page.contains(r.topLeft())) << name << " at " << r.x() << "," << r.y();
        }
    }
}
