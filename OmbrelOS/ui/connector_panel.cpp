/*
 * Builds the widgets and layouts that a setup panel is put together from, and looks after its
 * keyboard focus and spoken outcomes. The builders keep no state: they return new objects, mostly
 * without a parent, which the caller must place in a layout or widget that then owns them. What
 * was last said lives with the caller, who passes the same string to each sayOutcome call.
 */
#include "ui/connector_panel.h"

#include "ui/refusal.h"

#include <QApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>

namespace ConnectorPanel {

void paintSurface(QWidget *panel)
{
    // A child widget does not paint its Window colour unless this is on, so the palette change
    // alone would not show.
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, Kit::color(Kit::Color::surface));
    panel->setPalette(pal);
}

QVBoxLayout *column(QWidget *panel, int margin, int spacing)
{
    auto *stack = new QVBoxLayout(panel);
    stack->setContentsMargins(margin, margin, margin, margin);
    stack->setSpacing(spacing);
    return stack;
}

QHBoxLayout *titleRow(const QString &symbol, const QString &title, QLabel *status)
{
    auto *row = new QHBoxLayout;
    row->addWidget(Kit::symbolLabel(symbol, 20));
    row->addWidget(Kit::plainLabel(title, Kit::TextStyle::boldTitle2));
    row->addStretch();
    row->addWidget(status);
    return row;
}

QLabel *lead(const QString &text, Kit::TextStyle style)
{
    QLabel *label = Kit::secondaryLabel(text, style);
    label->setWordWrap(true);
    return label;
}

QPushButton *helpLink(const QString &text, const QString &objectName, const QUrl &page)
{
    QPushButton *link = Kit::button(text, objectName);
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    Kit::setTextColor(link, Kit::Color::blue);
    // The page is captured by value, as the click comes long after the caller's reference may be
    // gone.
    QObject::connect(link, &QPushButton::clicked, link, [page] { QDesktopServices::openUrl(page); });
    return link;
}

QLineEdit *field(const QString &placeholder, const QString &objectName, bool secret)
{
    auto *edit = Kit::name(new QLineEdit, objectName, placeholder);
    edit->setPlaceholderText(placeholder);
    if (secret)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QWidget *block(QLayout *layout)
{
    // Widgets added to the layout earlier get their parent only when setLayout runs, so hiding
    // this one widget hides them all.
    auto *w = new QWidget;
    layout->setContentsMargins(0, 0, 0, 0);
    w->setLayout(layout);
    return w;
}

QHBoxLayout *actionRow(const QList<QPushButton *> &buttons)
{
    auto *row = new QHBoxLayout;
    for (QPushButton *b : buttons)
        row->addWidget(b);
    row->addStretch();
    return row;
}

QWidget *progressRow(const QString &text, QLabel *detail, QPushButton *cancel)
{
    auto *row = new QHBoxLayout;
    auto *spinner = new QProgressBar;
    // An empty range makes the bar a busy indicator with no percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(60, 8);
    row->addWidget(spinner);
    row->addWidget(Kit::plainLabel(text));
    if (detail)
        row->addWidget(detail);
    row->addWidget(cancel);
    row->addStretch();
    return block(row);
}

QLabel *messageLine(const QString &objectName, Kit::Color colour)
{
    QLabel *line = Kit::plainLabel(QString());
    line->setObjectName(objectName);
    line->setWordWrap(true);
    Kit::setTextColor(line, colour);
    return line;
}

bool keyboardIn(const QWidget *panel)
{
    // Asks the window, not the application, so the answer holds while another window is active.
    // Focus on the panel itself does not count.
    const QWidget *focus = panel->window()->focusWidget();
    return focus && panel->isAncestorOf(focus);
}

void handKeyboard(QWidget *panel, QWidget *to)
{
    if (!to)
        return;
    // Works outwards from the control and stops short of the panel, whose own state is left alone.
    // Focus comes last, since a disabled widget cannot take it.
    for (QWidget *w = to; w && w != panel; w = w->parentWidget()) {
        if (w->isHidden())
            w->show();
        if (!w->isEnabled())
            w->setEnabled(true);
    }
    to->setFocus(Qt::OtherFocusReason);
}

void sayOutcome(QString &said, const QString &outcome, bool busy, bool ended, QWidget *blamed)
{
    if (busy) {
        // Forgetting the last outcome lets the next job say the same words again.
        said.clear();
        return;
    }
    if (outcome.isEmpty() || (!ended && outcome == said))
        return;
    said = outcome;
    if (blamed)
        Kit::refuse(blamed, outcome);
    else
        Kit::announceOutcome(outcome);
}

} // namespace ConnectorPanel
