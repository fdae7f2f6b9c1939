#pragma once
// The tests' own folder (tests/ in the sources), learnt at run time rather
// than compiled in, so that no test object names the clone it was built in
// and a clone elsewhere shares them through the compiler cache. ctest sets
// OMBREL_TESTS_DIR for every test; a program run by hand reads the folder
// from the file the build leaves beside it.
#include <QFile>
#include <QFileInfo>
#include <QString>

inline QString testsDir()
{
    static const QString dir = [] {
        const QString fromEnv = qEnvironmentVariable("OMBREL_TESTS_DIR");
        if (!fromEnv.isEmpty())
            return fromEnv;
        const QString programDir = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).path();
        QFile beside(programDir + QStringLiteral("/ombrel-tests-dir"));
        return beside.open(QIODevice::ReadOnly) ? QString::fromUtf8(beside.readAll()).trimmed() : QString();
    }();
    return dir;
}
