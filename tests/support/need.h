#pragma once
// The widgets a test needs. One that is missing fails the test that needed
// it, at the line that asked, naming what was looked for, and ends that
// test alone: the program goes on with the next test, where a null pointer
// would have ended them all.
#include <QList>
#include <QObject>
#include <QString>
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

// The caller's file and line, taken as a default argument: `Here at = {}`.
// (std::source_location is out of reach of clang 14 with this libstdc++;
// both compilers fill these builtins in where the call is written. An
// aggregate, so no text or number turns into one by mistake.)
struct Here {
    const char *file = __builtin_FILE();
    int line = __builtin_LINE();
};

// Thrown to end the current test once its failure is recorded; googletest
// reports it and runs the next test. Thrown from a fixture's constructor
// or SetUp it fails that test the same way, and its body does not run.
class TestStopped : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] inline void stopTest(const std::string &why, Here at)
{
    ADD_FAILURE_AT(at.file, at.line) << why;
    throw TestStopped("test stopped: " + why);
}

// `found`, or the end of the test when it is null; `what` names it.
template <class T>
T *required(T *found, const QString &what, Here at = {})
{
    if (!found)
        stopTest("missing: " + what.toStdString(), at);
    return found;
}

// The W named `name` inside `root`, however deep, or the end of the test.
template <class W = QWidget>
W *need(const QObject *root, const QString &name, Here at = {})
{
    const std::string what = std::string(W::staticMetaObject.className()) + " \"" + name.toStdString() + '"';
    if (!root)
        stopTest("nothing to look in for " + what, at);
    W *found = root->findChild<W *>(name);
    if (!found)
        stopTest("no " + what + " in " + root->metaObject()->className() + " \""
                     + root->objectName().toStdString() + '"',
                 at);
    return found;
}

template <class W = QWidget, class P>
W *need(const std::unique_ptr<P> &root, const QString &name, Here at = {})
{
    return need<W>(root.get(), name, at);
}

// The W named `name` inside `root`, shown on screen (a sheet open, a
// message up), or the end of the test.
template <class W = QWidget>
W *needShown(const QObject *root, const QString &name, Here at = {})
{
    W *found = need<W>(root, name, at);
    if (!found->isVisible())
        stopTest("the " + std::string(W::staticMetaObject.className()) + " \"" + name.toStdString()
                     + "\" is not shown",
                 at);
    return found;
}

// Whether a W named `name` inside `root` is shown: a state the screen is
// in, as a sheet that has closed.
template <class W = QWidget>
bool isShown(const QObject *root, const QString &name)
{
    if (!root)
        return false;
    const QList<W *> found = root->findChildren<W *>(name);
    return std::any_of(found.cbegin(), found.cend(), [](const W *w) { return w->isVisible(); });
}

// Every W named `name` inside `root` (every W at all for an empty name),
// or the end of the test when there is none.
template <class W = QWidget>
QList<W *> needAll(const QObject *root, const QString &name, Here at = {})
{
    const std::string what = std::string(W::staticMetaObject.className()) + " \"" + name.toStdString() + '"';
    if (!root)
        stopTest("nothing to look in for " + what, at);
    QList<W *> found = root->findChildren<W *>(name);
    if (found.isEmpty())
        stopTest("no " + what + " in " + root->metaObject()->className() + " \"" + root->objectName().toStdString()
                     + '"',
                 at);
    return found;
}

// Every W inside `root` whose name starts with `prefix` (cards named by
// their record's id), in the order findChildren gives, or the end of the
// test when there is none.
template <class W = QWidget>
QList<W *> needPrefixed(const QObject *root, const QString &prefix, Here at = {})
{
    QList<W *> found;
    for (W *w : needAll<W>(root, {}, at))
        if (w->objectName().startsWith(prefix))
            found.append(w);
    if (found.isEmpty())
        stopTest("no " + std::string(W::staticMetaObject.className()) + " named \"" + prefix.toStdString() + "…\" in "
                     + root->metaObject()->className() + " \"" + root->objectName().toStdString() + '"',
                 at);
    return found;
}

// Every W named `name` inside `root`, none at all included: for a test that
// counts them, knowing that none may be the right count.
template <class W = QWidget>
QList<W *> every(const QObject *root, const QString &name = {}, Here at = {})
{
    if (!root)
        stopTest("nothing to look in for " + std::string(W::staticMetaObject.className()) + " \""
                     + name.toStdString() + '"',
                 at);
    return root->findChildren<W *>(name);
}

// Whether `root` holds no W named `name`: for EXPECT_TRUE, which names
// what was found where when it fails. It proves nothing alone (a widget
// renamed is absent too): a test of absence also shows, in the state where
// it belongs, that the same name is found.
template <class W = QWidget>
::testing::AssertionResult absent(const QObject *root, const QString &name)
{
    const std::string what = std::string(W::staticMetaObject.className()) + " \"" + name.toStdString() + '"';
    if (!root)
        return ::testing::AssertionFailure() << "nothing to look in for " << what;
    if (root->findChild<W *>(name))
        return ::testing::AssertionFailure() << "a " << what << " is in " << root->metaObject()->className()
                                             << " \"" << root->objectName().toStdString() << '"';
    return ::testing::AssertionSuccess() << "no " << what << " in " << root->metaObject()->className();
}

// The `i`-th of `found`, the widgets a test found by `what`, or the end of
// the test, saying how many there were.
template <class W>
W *nth(const QList<W *> &found, qsizetype i, const QString &what, Here at = {})
{
    if (i < 0 || i >= found.size())
        stopTest("no " + std::string(W::staticMetaObject.className()) + " number " + std::to_string(i) + " of \""
                     + what.toStdString() + "\" (" + std::to_string(found.size()) + " found)",
                 at);
    return found.at(i);
}

// The lookups of a fixture that tests one screen: find<W>(name) is the W
// named `name` in what `lookIn()` gives (the screen, or the sheet in
// front), find<W>(in, name) the one inside `in`; W is `Default` unless the
// call names it. A missing widget ends the test, as need<W> does.
template <class Default = QWidget>
struct Lookups {
    virtual ~Lookups() = default;
    virtual const QObject *lookIn() const = 0;

    template <class W = Default>
    W *find(const QString &name, Here at = {}) const
    {
        return need<W>(lookIn(), name, at);
    }
    template <class W = Default>
    static W *find(const QObject *in, const QString &name, Here at = {})
    {
        return need<W>(in, name, at);
    }
    template <class W = Default>
    QList<W *> findAll(const QString &name, Here at = {}) const
    {
        return needAll<W>(lookIn(), name, at);
    }
    template <class W = Default>
    static QList<W *> findAll(const QObject *in, const QString &name, Here at = {})
    {
        return needAll<W>(in, name, at);
    }
    template <class W = Default>
    W *findShown(const QString &name, Here at = {}) const
    {
        return needShown<W>(lookIn(), name, at);
    }
    template <class W = Default>
    bool shownNow(const QString &name) const
    {
        return isShown<W>(lookIn(), name);
    }
    template <class W = Default>
    ::testing::AssertionResult lacks(const QString &name) const
    {
        return absent<W>(lookIn(), name);
    }
};
