// Every screen as a keyboard and screen reader user meets it: each stop of
// the Tab chain is announced with a role and a name, and no two stops of one
// screen are announced alike; nothing a reader hears holds markup, a pick
// list is heard by what it asks with its choice as its value, a row of
// segments or of space symbols is a named group of radio buttons, and a
// group's header is a button that expands.
#include "need.h"
#include "testing.h"
#include "seeded_office.h"

#include "app/views/welcome_view.h"
#include "architect/views/architect_editor_sheet.h"
#include "ui/controls.h"
#include "ui/kit.h"
#include "ui/space_icon_picker.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHash>
#include <QKeyEvent>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>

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

// What a screen reader says a widget is called: its name, which for a
// field is its label's text when it has no name of its own.
QString announcedName(QAccessibleInterface *iface) { return iface->text(QAccessible::Name); }

QString describe(QWidget *w, QAccessibleInterface *iface)
{
    return QStringLiteral("%1 %2 (role %3) \"%4\"")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
        .arg(iface ? int(iface->role()) : -1, 0, 16)
        .arg(iface ? announcedName(iface) : QString());
}

// Whether the focused `w` claims Return before its window's shortcuts do,
// as Qt asks it first.
bool claimsReturn(QWidget *w)
{
    w->setFocus(Qt::TabFocusReason);
    QKeyEvent ask(QEvent::ShortcutOverride, Qt::Key_Return, Qt::NoModifier);
    ask.ignore();
    QApplication::sendEvent(w, &ask);
    return ask.isAccepted();
}

// What is wrong with the stops of `root`: a stop without a role or a name,
// stops announced alike (same role, name and description), and a button
// that Return does not press as Space does (a check box, a radio button
// and a menu button keep Return for their window or their menu).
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
        if (auto *button = qobject_cast<QAbstractButton *>(w);
            button && !qobject_cast<QCheckBox *>(w) && !qobject_cast<QRadioButton *>(w) &&
            !w->inherits("Kit::MenuButton") && !claimsReturn(button))
            out << QStringLiteral("Return does not press: ") + describe(w, iface);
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

// Markup a reader would spell out: a tag of the rich text Qt renders, or
// an entity.
bool holdsMarkup(const QString &text)
{
    static const QRegularExpression markup(
        QStringLiteral("<\\s*/?\\s*(qt|html|body|b|i|u|s|p|br|hr|span|div|a|font|em|strong|big|small|sub|sup|"
                       "h[1-6]|ul|ol|li|table|tr|td|th|img|pre|code|tt|center|blockquote|style)\\b[^>]*>|"
                       "&(amp|lt|gt|quot|apos|nbsp|#[0-9]+|#x[0-9a-f]+);"),
        QRegularExpression::CaseInsensitiveOption);
    return markup.match(text).hasMatch();
}

// What the tour met, so that a check that found nothing to check fails.
struct Met {
    int objects = 0;
    int lists = 0;
    int segments = 0;
    int symbols = 0;
    int disclosures = 0;
};

// What a reader hears wrongly in `root`'s window: markup in any name or
// description of its accessibility tree, a pick list named by its choice
// rather than by what it asks, and a row of segments not heard as one
// group of radio buttons.
QStringList spokenFaults(QWidget *root, Met &met)
{
    QStringList out;
    // The whole tree under the window, as a reader walks it.
    QList<QAccessibleInterface *> pending{QAccessible::queryAccessibleInterface(root)};
    QSet<QAccessibleInterface *> seen;
    while (!pending.isEmpty() && seen.size() < 20000) {
        QAccessibleInterface *iface = pending.takeFirst();
        if (!iface || !iface->isValid() || seen.contains(iface))
            continue;
        seen.insert(iface);
        ++met.objects;
        for (const QAccessible::Text t : {QAccessible::Name, QAccessible::Description, QAccessible::Value})
            if (const QString said = iface->text(t); holdsMarkup(said))
                out << QStringLiteral("markup in \"%1\" of %2")
                           .arg(said, iface->object() ? iface->object()->objectName() : QStringLiteral("(a part)"));
        // A reader reaches nothing hidden (a closed list, a folded group).
        if (iface->state().invisible)
            continue;
        for (int i = 0; i < iface->childCount(); ++i)
            pending << iface->child(i);
    }
    for (QComboBox *list : every<QComboBox>(root)) {
        if (!list->isVisibleTo(root))
            continue;
        ++met.lists;
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(list);
        const QString name = iface->text(QAccessible::Name);
        const QString value = iface->text(QAccessible::Value);
        const QString where = list->objectName();
        if (name.trimmed().isEmpty())
            out << QStringLiteral("a pick list without a name: ") + where;
        else if (name == value)
            out << QStringLiteral("a pick list named by its choice \"%1\": %2").arg(value, where);
        QAccessibleTextInterface *text = iface->textInterface();
        if (value != list->currentText() || !text || text->text(0, -1) != value)
            out << QStringLiteral("a pick list whose value or text is not its choice: ") + where;
    }
    for (Kit::Segmented *row : every<Kit::Segmented>(root)) {
        if (!row->isVisibleTo(root))
            continue;
        ++met.segments;
        QAccessibleInterface *group = QAccessible::queryAccessibleInterface(row);
        if (group->role() != QAccessible::Grouping || group->text(QAccessible::Name).trimmed().isEmpty())
            out << QStringLiteral("segments not in a named group: ") + row->objectName();
        for (int i = 0; i < row->count(); ++i) {
            QAccessibleInterface *segment = QAccessible::queryAccessibleInterface(row->segment(i));
            if (segment->role() != QAccessible::RadioButton || bool(segment->state().checked) != (row->current() == i))
                out << QStringLiteral("a segment not heard as a radio button: ") + row->segment(i)->objectName();
        }
    }
    // A group's header is heard as a button that expands, never as a check
    // box a reader would call "marcado".
    for (Kit::Disclosure *header : every<Kit::Disclosure>(root)) {
        if (!header->isVisibleTo(root))
            continue;
        ++met.disclosures;
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(header);
        const QAccessible::State state = iface->state();
        if (iface->role() != QAccessible::Button || state.checkable || !state.expandable ||
            bool(state.expanded) != header->isOpen())
            out << QStringLiteral("a group's header not heard as a button that expands: ") + header->objectName();
    }
    for (SymbolChoice *choice : every<SymbolChoice>(root)) {
        if (!choice->isVisibleTo(root))
            continue;
        ++met.symbols;
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(choice);
        const QString name = iface->text(QAccessible::Name);
        if (iface->role() != QAccessible::RadioButton || bool(iface->state().checked) != choice->highlighted())
            out << QStringLiteral("a symbol not heard as a radio button: ") + choice->symbol();
        if (name.contains(u'.') || name == choice->symbol())
            out << QStringLiteral("a symbol heard by its stored name: ") + name;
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

TEST_F(AccessibleNames, EveryScreenAndSheetIsHeardRightFromEveryTabStop)
{
    int screens = 0;
    Met met;
    const auto check = [&screens, &met](const QString &name, QWidget *shown) {
        ++screens;
        // The smallest sheet (reminders, not yet allowed) has its one
        // action and its close button; a scroll area is no stop of its own.
        EXPECT_GE(tabStops(shown).size(), 2) << name.toStdString();
        EXPECT_EQ(faults(shown), QStringList()) << name.toStdString();
        EXPECT_EQ(spokenFaults(shown, met), QStringList()) << name.toStdString();
    };
    seeded::visitScreens(office, check);
    seeded::visitSheets(office, check);
    EXPECT_GT(screens, 30);
    // The tour heard the editors' lists and the views' segments.
    EXPECT_GT(met.lists, 20);
    EXPECT_GT(met.segments, 1);
    EXPECT_GE(met.symbols, 12); // the campus's create form
    EXPECT_GT(met.disclosures, 3);
    EXPECT_GT(met.objects, 1000);
}

// The sheets the tour does not open: the first-run welcome, quick capture
// and the Architect's approval.
TEST_F(AccessibleNames, TheWelcomeQuickCaptureAndApprovalSheetsAreHeardRightToo)
{
    auto *welcome = new WelcomeView(*office.store, office.window.get());
    Kit::openSheet(welcome);
    ASSERT_EQ(front(), welcome);
    EXPECT_EQ(faults(welcome), QStringList());
    Met met;
    EXPECT_EQ(spokenFaults(welcome, met), QStringList());
    welcome->release();

    office.window->openQuickCapture();
    QDialog *capture = front();
    ASSERT_TRUE(capture);
    EXPECT_EQ(capture->objectName(), QStringLiteral("quickCaptureSheet"));
    EXPECT_EQ(faults(capture), QStringList());
    EXPECT_EQ(spokenFaults(capture, met), QStringList());
    seeded::Office::closeSheet();

    office.content()->present(ArchitectViews::editorSheet);
    auto *editor = qobject_cast<ArchitectEditorSheet *>(front());
    ASSERT_TRUE(editor);
    drive::click(need<QPushButton>(editor, QStringLiteral("reviewButton")));
    QDialog *approval = editor->approval();
    ASSERT_TRUE(approval && approval->isVisible());
    EXPECT_EQ(faults(approval), QStringList());
    EXPECT_EQ(spokenFaults(approval, met), QStringList());
    approval->reject();
    seeded::Office::closeSheet();
}
