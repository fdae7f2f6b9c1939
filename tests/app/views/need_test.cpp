// A widget a test needs and cannot find fails that test, naming what it
// looked for and where, and ends it there instead of ending the program.
#include "drive.h"

#include <QPushButton>
#include <gtest/gtest-spi.h>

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
