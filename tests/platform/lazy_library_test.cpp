// The system libraries loaded on first use: a function is found and called through its
// stand-in, a library that is missing answers as a failed call, and the player program itself
// needs neither libpq, libcups nor Qt Multimedia to start.
#include "platform/program/LazyLibrary.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QStandardPaths>
#include <cstring>
#include <gtest/gtest.h>
#include <libpq-fe.h>

namespace {

TEST(LazyLibrary, FindsAFunctionOfALoadedLibraryAndTellsAMissingOne)
{
    lumo::program::LazyLibrary libc("libc.so.6");
    const auto length = lumo::program::LazyFunction<decltype(&std::strlen)>(libc, "strlen");
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length("four"), 4u);
    EXPECT_EQ(libc.Symbol("no_such_function_in_libc"), nullptr);

    lumo::program::LazyLibrary missing("liblumo-no-such-library.so.1");
    EXPECT_EQ(missing.Symbol("strlen"), nullptr);
    EXPECT_EQ(missing.Symbol("strlen"), nullptr);  // asked again: still none, no second attempt
}

TEST(LazyLibrary, ServerStoreCallsReachLibpqThroughTheStandIns)
{
    // A connection to a server that cannot exist fails inside libpq with libpq's own message.
    PGconn *conn = PQconnectdb("host=/nonexistent-lumo-socket-folder connect_timeout=1");
    ASSERT_NE(conn, nullptr);
    EXPECT_EQ(PQstatus(conn), CONNECTION_BAD);
    EXPECT_NE(std::strstr(PQerrorMessage(conn), "nonexistent-lumo-socket-folder"), nullptr) << PQerrorMessage(conn);
    PQfinish(conn);
}

TEST(LazyLibrary, ThePlayerStartsWithoutLibpqLibcupsOrMultimedia)
{
    const QString readelf = QStandardPaths::findExecutable(QStringLiteral("readelf"));
    const QString player = lumo::test::binDir() + QStringLiteral("/LUMO_pack");
    if (readelf.isEmpty() || !QFile::exists(player))
        GTEST_SKIP() << "readelf or the built LUMO_pack is missing";
    QProcess p;
    p.start(readelf, {QStringLiteral("-d"), player});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QByteArray dynamic = p.readAllStandardOutput();
    ASSERT_TRUE(dynamic.contains("NEEDED")) << dynamic.constData();
    EXPECT_FALSE(dynamic.contains("libpq.so")) << dynamic.constData();
    EXPECT_FALSE(dynamic.contains("libcups.so")) << dynamic.constData();
    EXPECT_FALSE(dynamic.contains("libQt6Multimedia.so")) << dynamic.constData();
}

}  // namespace
