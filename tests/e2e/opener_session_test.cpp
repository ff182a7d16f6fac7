// LUMO_pack as a separate process, started from a folder that is not its program folder, opens
// a document link with a stand-in for gio that takes its time and then fails: the window goes
// on answering meanwhile, the document is the program folder's, and the failure is told when
// it comes.
#include "support/PlayerSession.h"
#include "support/SampleCourse.h"

#include <QDir>
#include <QRegularExpression>

using namespace lumo;

namespace {

class OpenerSession : public test::PlayerSession {
protected:
    void SetUp() override
    {
        PlayerSession::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        test::WriteSampleCourse(program);
        // Page one reads "Page one: welcome."
        test::WriteSampleFile(program + "/Demo_PCK/Content/Links.txt", "welcome <Repository\\notes.txt\r\n");
        test::WriteSampleFile(program + "/Repository/notes.txt", "the program folder's notes");
        test::WriteSampleFile(program + "/VB_Text.txt", "-<ErrMessages>\r\n~<RepyErrHdr>=Course documents\r\n"
                                                        "~<NOAsoc>=No program opens this kind of document.\r\n");
        InstallPlayer();
        ASSERT_EQ(Reg({"add", "SOFTWARE\\LUMO\\LUMO_Package\\Demo_PCK", "/f"}).exitCode, 0);

        // The opener: records what it is asked to open, takes two seconds, finds no application.
        record = dir.path() + "/opened.txt";
        const QString tools = dir.path() + "/tools";
        const QString gio =
            test::writeFile(tools + "/gio", "#!/bin/sh\nprintf '%s\\n' \"$2\" >> '" + QFile::encodeName(record)
                                                + "'\nsleep 2\n"
                                                  "echo 'gio: No application is registered as handling this file' >&2\n"
                                                  "exit 4\n");
        QFile::setPermissions(gio, QFile::permissions(gio) | QFileDevice::ExeOwner);
        env.insert("PATH", tools + ":" + env.value("PATH"));
    }

    QString record;
};

}  // namespace

TEST_F(OpenerSession, WindowAnswersWhileTheOpenerRunsAndItsFailureComesLater)
{
    QTemporaryDir elsewhere;
    test::WriteSampleFile(elsewhere.path() + "/Repository/notes.txt", "the wrong notes");
    const QString started = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    // The move onto Next is due while the opener runs (it takes two seconds), after the click
    // on the link.
    const Result run = Player(QByteArray(kRegisterAnn)
                              + "hover-in 300 NextBtn\n"
                                "click-link welcome\n"
                                "expect-message No program opens this kind of document.\n"
                                "answer ok\n"
                                "quit\n");
    QDir::setCurrent(started);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    const QRegularExpressionMatch m =
        QRegularExpression("hover-answered NextBtn (-?\\d+) (\\S+)").match(QString::fromUtf8(run.out));
    ASSERT_TRUE(m.hasMatch()) << run.out.toStdString();
    EXPECT_LT(m.captured(1).toInt(), 100) << "the window was busy while the opener ran";
    EXPECT_TRUE(m.captured(2).endsWith("nextOn.jpg")) << m.captured(2).toStdString();

    QFile f(record);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().trimmed(), QFile::encodeName(program + "/Repository/notes.txt"));
}
