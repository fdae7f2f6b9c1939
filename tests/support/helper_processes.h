#pragma once
// Stand-in helper programs and the processes they leave: for the tests of
// the helpers the program starts (platform/confined_process.h).
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

// A stand-in helper: a shell script with `body`, made executable.
inline QString script(const QTemporaryDir &dir, const QString &name, const QByteArray &body)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n" + body + "\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// The number a script wrote to `name` in `dir` (0 while there is none).
inline qint64 pidIn(const QTemporaryDir &dir, const char *name)
{
    QFile f(dir.filePath(QString::fromLatin1(name)));
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
}

// /proc/<pid>/stat's fields after the command's name: state, parent,
// group, session...; empty when there is no such process.
inline QList<QByteArray> statOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2).split(' ');
}

// The process is gone, or dead and waiting only to be reaped, within `ms`.
inline bool ends(qint64 pid, int ms = 3000)
{
    QElapsedTimer t;
    t.start();
    do {
        const QList<QByteArray> fields = statOf(pid);
        if (fields.isEmpty() || fields[0] == "Z")
            return true;
        QThread::msleep(20);
    } while (t.elapsed() < ms);
    return false;
}

// The live processes of the session `sid` (a helper's, whose id it is).
inline QList<qint64> session(qint64 sid)
{
    QList<qint64> out;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        const QList<QByteArray> fields = number ? statOf(pid) : QList<QByteArray>();
        if (fields.size() > 3 && fields[0] != "Z" && fields[3].toLongLong() == sid)
            out << pid;
    }
    return out;
}

// Nothing of the session `sid` is alive within `ms`.
inline bool sessionEnds(qint64 sid, int ms = 3000)
{
    QElapsedTimer t;
    t.start();
    while (!session(sid).isEmpty()) {
        if (t.elapsed() >= ms)
            return false;
        QThread::msleep(20);
    }
    return true;
}

// printf text for `bytes`, so a script can answer with them.
inline QByteArray printfOf(const QByteArray &bytes)
{
    QByteArray out = "printf '";
    for (char c : bytes)
        out += "\\" + QByteArray::number(uchar(c), 8).rightJustified(3, '0');
    return out + "'";
}
