#pragma once
// Checks documents against a peer's published JSON Schema (kept under
// tests/peers/) with python3-jsonschema, all documents of one batch in one
// process. Each result is "ok" or "invalid: <reason>", in input order.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include "process.h"
#include "tests_dir.h"

inline QStringList schemaCheck(const QList<QByteArray> &documents, const QString &schema, const QString &def = {})
{
    TiedProcess p;
    QStringList args{testsDir() + QStringLiteral("/support/check_schema.py"), testsDir() + QStringLiteral("/peers/") + schema};
    if (!def.isEmpty())
        args << def;
    // Debian's interpreter, which has python3-jsonschema; a python3 earlier
    // on the PATH may not.
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                            : QStringLiteral("python3");
    p.start(python, args);
    if (!p.waitForStarted(30000))
        return {QStringLiteral("python3 did not start")};
    for (QByteArray d : documents) {
        d.replace('\n', ' '); // JSON text allows no raw line break inside strings
        p.write(d + '\n');
    }
    p.closeWriteChannel();
    p.waitForFinished(300000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    QStringList lines = out.isEmpty() ? QStringList() : out.split(QLatin1Char('\n'));
    if (lines.size() != documents.size())
        lines.append(QStringLiteral("checker failed: ") + QString::fromUtf8(p.readAllStandardError()));
    return lines;
}
