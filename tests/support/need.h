#pragma once
// The widgets a test needs. One that is missing fails the test that needed
// it, at the line that asked, naming what was looked for, and ends that
// test alone: the program goes on with the next test, where a null pointer
// would have ended them all.
#include <QObject>
#include <QString>
#include <gtest/gtest.h>
#include <memory>
#include <source_location>
#include <stdexcept>
#include <string>

// Thrown to end the current test once its failure is recorded; googletest
// reports it and runs the next test.
class TestStopped : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] inline void stopTest(const std::string &why, const std::source_location &at)
{
    ADD_FAILURE_AT(at.file_name(), int(at.line())) << why;
    throw TestStopped("test stopped: " + why);
}

// `found`, or the end of the test when it is null; `what` names it.
template <class T>
T *required(T *found, const QString &what, const std::source_location &at = std::source_location::current())
{
    if (!found)
        stopTest("missing: " + what.toStdString(), at);
    return found;
}

// The W named `name` inside `root`, however deep, or the end of the test.
template <class W = QWidget>
W *need(const QObject *root, const QString &name, const std::source_location &at = std::source_location::current())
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
W *need(const std::unique_ptr<P> &root, const QString &name,
        const std::source_location &at = std::source_location::current())
{
    return need<W>(root.get(), name, at);
}
