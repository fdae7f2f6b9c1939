// A widget a test needs and cannot find fails that test, naming what it
// looked for and where, and ends it there instead of ending the program.
#include "drive.h"

#include <QComboBox>
#include <QPushButton>
#include <functional>
#include <gtest/gtest-spi.h>
#include <string>

TEST(Need, GivesTheWidgetOrEndsTheTestNamingWhatIsMissing)
{
    QWidget root;
    root.setObjectName(QStringLiteral("panel"));
    auto *save = new QPushButton(&root);
    save->setObjectName(QStringLiteral("saveButton"));
    EXPECT_EQ(need<QPushButton>(&root, QStringLiteral("saveButton")), save);

    bool ended = false;
    const auto lookFor = [&](const QString &name, QObject *in) {
        ended = true;
        try {
            need<QPushButton>(in, name);
            ended = false;
        } catch (const TestStopped &) {
        }
    };
    EXPECT_NONFATAL_FAILURE(lookFor(QStringLiteral("sendButton"), &root),
                            "no QPushButton \"sendButton\" in QWidget \"panel\"");
    EXPECT_TRUE(ended);
    EXPECT_NONFATAL_FAILURE(lookFor(QStringLiteral("saveButton"), nullptr),
                            "nothing to look in for QPushButton \"saveButton\"");
    EXPECT_TRUE(ended);
}

namespace {

// What a step that must end the test left: whether it ended it, the one
// failure it recorded and where.
struct Ending {
    bool stopped = false;
    int failures = 0;
    std::string message, file;
    int line = 0;
};

Ending ending(const std::function<void()> &step)
{
    Ending out;
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter intercept(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        try {
            step();
        } catch (const TestStopped &) {
            out.stopped = true;
        }
    }
    out.failures = results.size();
    if (out.failures > 0) {
        out.message = results.GetTestPartResult(0).message();
        out.file = results.GetTestPartResult(0).file_name() ? results.GetTestPartResult(0).file_name() : "";
        out.line = results.GetTestPartResult(0).line_number();
    }
    return out;
}

} // namespace

// A driver handed no widget, a wait that runs out and a pick beyond what
// was found each end the test at the line of the call, saying what was
// missing.
TEST(Need, DriversWaitsAndPicksEndTheTestAtTheCallersLine)
{
    QComboBox combo;
    combo.setObjectName(QStringLiteral("statusPicker"));
    QWidget hidden; // never shown, and so neither is what it holds
    hidden.setObjectName(QStringLiteral("sheet"));
    (new QComboBox(&hidden))->setObjectName(QStringLiteral("hiddenPicker"));
    (new QPushButton(&hidden))->setObjectName(QStringLiteral("saveButton"));
    combo.addItem(QStringLiteral("Aberto"));
    QWidget *none = nullptr;
    const QList<QPushButton *> found;
    const struct {
        std::function<void()> step;
        int line;
        const char *says;
    } cases[] = {
        {[&] { drive::click(none); }, __LINE__, "drive::click was given no widget"},
        {[&] { drive::press(none); }, __LINE__, "drive::press was given no widget"},
        {[&] { drive::pressAt(none, QPointF(1, 1)); }, __LINE__, "drive::pressAt was given no widget"},
        {[&] { drive::key(none, Qt::Key_Return); }, __LINE__, "drive::key was given no widget"},
        {[&] { drive::type(none, QStringLiteral("a")); }, __LINE__, "drive::type was given no widget"},
        {[&] { drive::choose(nullptr, QStringLiteral("Aberto")); }, __LINE__, "drive::choose was given no widget"},
        {[&] { drive::choose(&combo, QStringLiteral("Fechado")); }, __LINE__, "\"Fechado\" is not offered by \"statusPicker\""},
        {[&] { drive::until([] { return false; }, 20, "the answer"); }, __LINE__, "waited 20 ms for the answer"},
        {[&] { nth(found, 0, QStringLiteral("rowButton")); }, __LINE__, "no QPushButton number 0 of \"rowButton\" (0 found)"},
        {[&] { needAll<QPushButton>(&combo, QStringLiteral("rowButton")); }, __LINE__,
         "no QPushButton \"rowButton\" in QComboBox \"statusPicker\""},
        {[&] { needPrefixed<QPushButton>(&hidden, QStringLiteral("row:")); }, __LINE__,
         "no QPushButton named \"row:…\" in QWidget \"sheet\""},
        {[&] { needShown<QComboBox>(&hidden, QStringLiteral("hiddenPicker")); }, __LINE__,
         "the QComboBox \"hiddenPicker\" is not shown"},
        {[&] { every(none, QStringLiteral("rowButton")); }, __LINE__, "nothing to look in for QWidget \"rowButton\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.says);
        const Ending e = ending(c.step);
        EXPECT_TRUE(e.stopped);
        ASSERT_EQ(e.failures, 1);
        EXPECT_NE(e.message.find(c.says), std::string::npos) << e.message;
        EXPECT_EQ(e.file, __FILE__);
        EXPECT_EQ(e.line, c.line);
    }
}

// A test of absence says what it found where; the lists a test counts may
// be empty, and a name's prefix finds the cards named by their records.
TEST(Need, AbsenceListsAndPrefixes)
{
    QWidget root;
    root.setObjectName(QStringLiteral("panel"));
    auto *first = new QPushButton(&root);
    first->setObjectName(QStringLiteral("row:1"));
    auto *second = new QPushButton(&root);
    second->setObjectName(QStringLiteral("row:2"));
    (new QPushButton(&root))->setObjectName(QStringLiteral("saveButton"));

    EXPECT_TRUE(absent<QPushButton>(&root, QStringLiteral("sendButton")));
    const ::testing::AssertionResult found = absent<QPushButton>(&root, QStringLiteral("saveButton"));
    EXPECT_FALSE(found);
    EXPECT_STREQ(found.message(), "a QPushButton \"saveButton\" is in QWidget \"panel\"");
    EXPECT_FALSE(absent<QComboBox>(nullptr, QStringLiteral("saveButton")));

    EXPECT_EQ(needPrefixed<QPushButton>(&root, QStringLiteral("row:")), (QList<QPushButton *>{first, second}));
    EXPECT_EQ(needAll<QPushButton>(&root, QStringLiteral("row:2")), QList<QPushButton *>{second});
    EXPECT_TRUE(every<QComboBox>(&root).isEmpty());
    EXPECT_FALSE(isShown(&root, QStringLiteral("saveButton")));
    root.show();
    EXPECT_TRUE(isShown(&root, QStringLiteral("saveButton")));
    EXPECT_EQ(needShown<QPushButton>(&root, QStringLiteral("row:1")), first);
}
