#pragma once
// Where the tests find the shared RTF corpus, and what they do when it is absent.
//
// The corpus lives outside the project. Its folder is LUMO_CORPUS_DIR from the environment,
// else the folder the build was configured with. A test that needs it skips with the path it
// looked at; with LUMO_REQUIRE_CORPUS=1 (as CI sets) an absent corpus fails the test instead.
#include <QDir>
#include <QString>
#include <QtGlobal>
#include <gtest/gtest.h>

namespace lumo::test {

inline QString CorpusRoot()
{
    const QString env = qEnvironmentVariable("LUMO_CORPUS_DIR");
    return QDir::cleanPath(env.isEmpty() ? QStringLiteral(LUMO_CORPUS_DIR) : env);
}

inline QString RtfCorpusDir() { return CorpusRoot() + QStringLiteral("/rtf"); }

inline bool RtfCorpusPresent() { return !QDir(RtfCorpusDir()).entryList({"*.rtf"}, QDir::Files).isEmpty(); }

inline bool CorpusRequired() { return qEnvironmentVariable("LUMO_REQUIRE_CORPUS") == QLatin1String("1"); }

}  // namespace lumo::test

// In a test body: skips the test (fails it under LUMO_REQUIRE_CORPUS=1) when the corpus is absent.
#define LUMO_NEED_RTF_CORPUS()                                                                                         \
    do {                                                                                                               \
        if (!::lumo::test::RtfCorpusPresent()) {                                                                       \
            const std::string where_ = ::lumo::test::RtfCorpusDir().toStdString();                                     \
            if (::lumo::test::CorpusRequired())                                                                        \
                FAIL() << "RTF corpus not found in " << where_ << " (LUMO_REQUIRE_CORPUS=1)";                          \
            GTEST_SKIP() << "RTF corpus not found in " << where_ << " (set LUMO_CORPUS_DIR to its parent folder)";     \
        }                                                                                                              \
    } while (0)
