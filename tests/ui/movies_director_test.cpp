/*
 * Checks the widget shown in place of a Director movie: it obeys the file, position, size and
 * visibility calls, but shows a notice ending in the movie's bare file name.
 */
#include "platform/movies/DirectorStandIn.h"

#include <QWidget>
#include <gtest/gtest.h>

using lumo::movies::DirectorStandIn;

TEST(DirectorStandIn, DoesWhatIsAskedOfThePlayerAndNamesTheMovie)
{
    QWidget page;
    page.resize(800, 600);
    DirectorStandIn d(&page);
    page.show();
    EXPECT_FALSE(d.isVisible());

    d.SetMovieFile(QStringLiteral("C:\\Course_PCK\\Content\\images\\intro.dcr"));
    d.Place(128, 192);
    d.SetSize(470, 340);
    d.show();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.geometry(), QRect(128, 192, 470, 340));
    EXPECT_TRUE(d.text().contains(QStringLiteral("cannot be played here")));
    EXPECT_TRUE(d.text().endsWith(QStringLiteral("intro.dcr")));
    EXPECT_FALSE(d.text().contains(QStringLiteral("Content")));

    d.SetMovieFile(QStringLiteral("/course/Content/images/other.DCR"));
    EXPECT_TRUE(d.text().endsWith(QStringLiteral("other.DCR")));

    d.hide();
    EXPECT_FALSE(d.isVisible());
    // Shown again first, so that only Clear can account for the hidden state below.
    d.show();
    d.Clear();
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(d.text().isEmpty());
    EXPECT_TRUE(d.MovieFile().isEmpty());
}

TEST(DirectorStandIn, AnEmptySizeHidesTheFrame)
{
    QWidget page;
    DirectorStandIn d(&page);
    page.show();
    d.SetMovieFile(QStringLiteral("a.dcr"));
    d.SetSize(200, 100);
    d.show();
    // One zero side is enough to hide it, and the earlier 200 x 100 stays.
    d.SetSize(0, 100);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.size(), QSize(200, 100));
}
