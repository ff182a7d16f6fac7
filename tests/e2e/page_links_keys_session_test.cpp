// The links of a page by keyboard, in the scripted player: Tab reaches each link of the page
// text in reading order after the top row, the link with the focus is marked (measured on the
// painted window: the link's text on the link blue), past the last link Tab goes on to the bottom
// row, Enter opens the link as a click does, and the page keys still turn pages.
#include "support/PlayerSession.h"
#include "support/SampleCourse.h"

#include <QImage>

using namespace lumo;

namespace {

class PageLinksKeys : public test::PlayerSession {
protected:
    void SetUp() override
    {
        PlayerSession::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        test::WriteSampleCourse(program);
        // Page 4 with two links: to page 7 (module 2, link key 0012) and to page 8.
        test::WriteSampleFile(program + "/Demo_PCK/Content/000400010000PGE.rtf",
                              test::RtfPage("Read the First guide, then the Second part."));
        test::WriteSampleFile(program + "/Demo_PCK/Content/Links.txt",
                              "First guide <00010012\r\nSecond part <00010000\r\n");
        InstallPlayer();
        ASSERT_EQ(Reg({"add", "SOFTWARE\\LUMO\\LUMO_Package\\Demo_PCK", "/f"}).exitCode, 0);
    }
};

// The pixels of the link blue in the second picture that are not in the first: how many, and
// their mean x.
struct NewBlue {
    int count = 0;
    double meanX = 0;
};

NewBlue BlueAdded(const QImage &before, const QImage &after)
{
    NewBlue n;
    const auto blue = [](QRgb c) { return qRed(c) < 40 && qGreen(c) < 40 && qBlue(c) > 215; };
    for (int y = 0; y < after.height() && y < before.height(); ++y)
        for (int x = 0; x < after.width() && x < before.width(); ++x)
            if (blue(after.pixel(x, y)) && !blue(before.pixel(x, y))) {
                ++n.count;
                n.meanX += x;
            }
    if (n.count)
        n.meanX /= n.count;
    return n;
}

}  // namespace

TEST_F(PageLinksKeys, TabReachesEachLinkInReadingOrderShowsItAndEnterOpensIt)
{
    const QString shot = dir.path() + "/shot";
    const Result r = Player(QByteArray(kRegisterAnn)
                            + "page 4\nexpect-page 4\n"
                              "tab-to Exit_Pic\ngrab "
                            + shot.toUtf8()
                            + "0.png\n"
                              "key Tab\nexpect-focus RichTextBox1\ngrab "
                            + shot.toUtf8()
                            + "1.png\n"
                              "key Tab\nexpect-focus RichTextBox1\ngrab "
                            + shot.toUtf8()
                            + "2.png\n"
                              // Past the last link: the bottom row (the menus are closed).
                              "key Tab\nexpect-focus Modules\n"
                              "key Shift+Tab\nexpect-focus RichTextBox1\ngrab "
                            + shot.toUtf8()
                            + "3.png\n"
                              "key Shift+Tab\nexpect-focus RichTextBox1\n"
                              // Enter on the first link opens it: page 7.
                              "key Return\nawait-page 7\n"
                              // The page keys turn pages from the page text.
                              "key Right\nawait-page 8\n"
                              "quit\n");
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QImage none(shot + "0.png"), first(shot + "1.png"), second(shot + "2.png"), back(shot + "3.png");
    ASSERT_FALSE(none.isNull());
    const NewBlue a = BlueAdded(none, first), b = BlueAdded(none, second), c = BlueAdded(none, back);
    // A mark as large as a word's box (not the link's own blue letters, which show already).
    EXPECT_GT(a.count, 400);
    EXPECT_GT(b.count, 400);
    EXPECT_LT(a.meanX, b.meanX) << "the first link of the line is reached first";
    EXPECT_NEAR(c.meanX, b.meanX, 2.0) << "Shift+Tab comes back to the last link";
}
