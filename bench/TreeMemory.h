#pragma once
// The memory of a process and all its descendants (the player with its Flash player process and
// the web engine's helpers), read from /proc: proportional and resident set sizes in kB.
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

namespace lumo::bench {

struct Memory {
    long pss = 0, rss = 0;
};

inline Memory TreeMemory(qint64 root)
{
    QList<qint64> tree{root};
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (int i = 0; i < tree.size(); ++i)
        for (const QString &entry : entries) {
            bool numeric = false;
            const qint64 pid = entry.toLongLong(&numeric);
            if (!numeric)
                continue;
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray line = stat.readAll();
            const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 1 && fields[1].toLongLong() == tree[i])
                tree << pid;
        }
    Memory m;
    for (qint64 pid : tree) {
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
        if (!rollup.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : rollup.readAll().split('\n')) {
            const QList<QByteArray> f = line.simplified().split(' ');
            if (f.size() >= 2 && f[0] == "Pss:")
                m.pss += f[1].toLong();
            else if (f.size() >= 2 && f[0] == "Rss:")
                m.rss += f[1].toLong();
        }
    }
    return m;
}

}  // namespace lumo::bench
