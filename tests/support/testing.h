#pragma once
#include <gtest/gtest.h>
#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <ostream>
#include <type_traits>

#include "core/error.h"

// Readable gtest output for Qt strings.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QByteArray &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

// One field (a member pointer) or one computed value of each element, in
// order: pluck(world.bots, &Bot::name).
template <class List, class F>
auto pluck(const List &list, F &&f)
{
    using Item = decltype(*std::begin(list));
    QList<std::decay_t<std::invoke_result_t<F &, Item>>> out;
    for (const auto &x : list)
        out.append(std::invoke(f, x));
    return out;
}

// An absent list plucks as an empty one.
template <class T, class F>
auto pluck(const std::optional<QList<T>> &list, F &&f)
{
    return pluck(list.value_or(QList<T>()), std::forward<F>(f));
}

// The message of the E that `op` throws, or an empty text when it throws none.
template <class E = WorkspaceError, class Op>
QString refusal(Op &&op)
{
    try {
        op();
    } catch (const E &e) {
        return e.message();
    }
    return {};
}
