// Every screen as a keyboard and screen reader user meets it: each stop of
// the Tab chain is announced with a role and a name, and no two stops of one
// screen are announced alike.
#include "need.h"
#include "testing.h"
#include "seeded_office.h"

#include "app/views/welcome_view.h"
#include "architect/views/architect_editor_sheet.h"
#include "ui/kit.h"

#include <QAccessible>
#include <QDialog>
#include <QHash>

namespace {

// The widget that takes the focus for `w`: the end of its focus proxies.
QWidget *focusTaker(QWidget *w)
{
    while (w->focusProxy())
        w = w->focusProxy();
    return w;
}

// The widgets Tab stops at in `root`'s window, from its first stop until it
// comes round again, by the rule of QWidget::focusNextPrevChild: enabled,
// shown, taking the focus by Tab, and not the inner part of a widget that
// takes the focus itself (the field of a spin box).
QList<QWidget *> tabStops(QWidget *root)
{
    QList<QWidget *> stops;
    for (QWidget *w = root->nextInFocusChain(); w && w != root; w = w->nextInFocusChain()) {
        if (w->window() != root->window() || !w->isVisibleTo(root) || !w->isEnabled())
            continue;
        QWidget *taker = focusTaker(w);
        const bool inner = taker != w && taker->isAncestorOf(w);
        if (inner || !taker->isEnabled() || !(taker->focusPolicy() & Qt::TabFocus))
            continue;
        stops << w;
    }
    return stops;
}

// What a screen reader says a widget is called. A combo box is named by
// the label that names it: its own name is the value it shows.
QString announcedName(QAccessibleInterface *iface)
{
    QStringList labels;
    for (const auto &[label, relation] : iface->relations(QAccessible::Label))
        labels << label->text(QAccessible::Name);
    if (iface->role() == QAccessible::ComboBox)
        return labels.join(u' ');
    const QString own = iface->text(QAccessible::Name);
    return own.isEmpty() ? labels.join(u' ') : own;
}

QString describe(QWidget *w, QAccessibleInterface *iface)
{
    return QStringLiteral("%1 %2 (role %3) \"%4\"")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
        .arg(iface ? int(iface->role()) : -1, 0, 16)
        .arg(iface ? announcedName(iface) : QString());
}

// What is wrong with the stops of `root`: a stop without a role or a name,
// and stops announced alike (same role, name and description).
QStringList faults(QWidget *root)
{
    QStringList out;
    if (auto *dialog = qobject_cast<QDialog *>(root); dialog && dialog->windowTitle().trimmed().isEmpty())
        out << QStringLiteral("a dialog without a title: ") + dialog->objectName();
    QHash<QString, QString> seen;
    for (QWidget *w : tabStops(root)) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
        if (!iface || iface->role() == QAccessible::NoRole || iface->role() == QAccessible::Client) {
            out << QStringLiteral("no role: ") + describe(w, iface);
            continue;
        }
        const QString name = announcedName(iface);
        if (name.trimmed().isEmpty()) {
            out << QStringLiteral("no name: ") + describe(w, iface);
            continue;
        }
        // A reader says the role too: a section's button and its content
        // may share the section's name.
        const QString said = QStringLiteral("%1 · %2 · %3")
                                 .arg(int(iface->role()))
                                 .arg(name, iface->text(QAccessible::Description));
        if (seen.contains(said))
            out << QStringLiteral("announced alike: ") + describe(w, iface) + QStringLiteral(" and ") + seen[said];
        else
            seen.insert(said, describe(w, iface));
    }
    return out;
}

struct AccessibleNames : ::testing::Test {
    seeded::Office office;

    // The window-modal sheet in front, once it has settled.
    static QDialog *front()
    {
        seeded::Office::settle();
        return seeded::Office::sheet();
    }
};

} // namespace

TEST_F(AccessibleNames, EveryTabStopOfEveryScreenAndSheetHasARoleAndAName)
{
    int screens = 0;
    const auto check = [&screens](const QString &name, QWidget *shown) {
        ++screens;
        // The smallest sheet (reminders, not yet allowed) has its one
        // action and its close button; a scroll area is no stop of its own.
        EXPECT_GE(tabStops(shown).size(), 2) << name.toStdString();
        EXPECT_EQ(faults(shown), QStringList()) << name.toStdString();
    };
    seeded::visitScreens(office, check);
    seeded::visitSheets(office, check);
    EXPECT_GT(screens, 30);
}

// The sheets the tour does not open: the first-run welcome, quick capture
// and the Architect's approval.
TEST_F(AccessibleNames, TheWelcomeQuickCaptureAndApprovalSheetsAreNamedToo)
{
    auto *welcome = new WelcomeView(*office.store, office.window.get());
    Kit::openSheet(welcome);
    ASSERT_EQ(front(), welcome);
    EXPECT_EQ(faults(welcome), QStringList());
    welcome->release();

    office.window->openQuickCapture();
    QDialog *capture = front();
    ASSERT_TRUE(capture);
    EXPECT_EQ(capture->objectName(), QStringLiteral("quickCaptureSheet"));
    EXPECT_EQ(faults(capture), QStringList());
    seeded::Office::closeSheet();

    office.content()->present(ArchitectViews::editorSheet);
    auto *editor = qobject_cast<ArchitectEditorSheet *>(front());
    ASSERT_TRUE(editor);
    drive::click(need<QPushButton>(editor, QStringLiteral("reviewButton")));
    QDialog *approval = editor->approval();
    ASSERT_TRUE(approval && approval->isVisible());
    EXPECT_EQ(faults(approval), QStringList());
    approval->reject();
    seeded::Office::closeSheet();
}
