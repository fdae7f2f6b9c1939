#pragma once
#include <gtest/gtest.h>
#include <QByteArray>
#include <QString>
#include <ostream>

// Readable gtest output for Qt strings.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QByteArray &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
