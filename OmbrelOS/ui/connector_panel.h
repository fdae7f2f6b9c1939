#pragma once
// The pieces every connector's setup panel is made of (mail, invoicing,
// shop): a title row with the connection's state, a lead saying what the
// connector reads and never does, the credential form, the row shown while
// a job runs and the coloured message lines. Each panel arranges them in
// its own order.
#include "ui/kit.h"

#include <QList>
#include <QString>

class QHBoxLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QUrl;
class QVBoxLayout;
class QWidget;

namespace ConnectorPanel {

// Paints the panel on the surface colour of a sheet.
void paintSurface(QWidget *panel);
// The panel's column, `margin` on every side; the host gives the panel
// the height of its content.
QVBoxLayout *column(QWidget *panel, int margin, int spacing);
// The symbol and the connector's name on the left, `status` on the right.
QHBoxLayout *titleRow(const QString &symbol, const QString &title, QLabel *status);
// A wrapped paragraph in the secondary colour.
QLabel *lead(const QString &text, Kit::TextStyle style = Kit::TextStyle::body);
// A flat, link-coloured button that opens a page of the provider's help.
QPushButton *helpLink(const QString &text, const QString &objectName, const QUrl &page);
// A field of the credential form, its placeholder its accessible name;
// a secret field hides what is typed.
QLineEdit *field(const QString &placeholder, const QString &objectName, bool secret = false);
// A block without margins around `layout`, to show or hide as one.
QWidget *block(QLayout *layout);
// Buttons side by side from the left.
QHBoxLayout *actionRow(const QList<QPushButton *> &buttons);
// What is shown while a job runs: a spinner, `text`, the job's own progress
// line when there is one, and its cancel button.
QWidget *progressRow(const QString &text, QLabel *detail, QPushButton *cancel);
// A wrapped message line in `colour`, empty until a job speaks.
QLabel *messageLine(const QString &objectName, Kit::Color colour);

// Whether the keyboard is in `panel`, or was when its window last had it.
bool keyboardIn(const QWidget *panel);
// Gives `to` the keyboard before the panel changes what it shows: `to`, and
// every block around it inside `panel`, is shown and enabled first, so that
// the keyboard never passes by a control on its way out (hiding or
// disabling the control that has it would send it on down the window, to
// the sheet's "Fechar"). Call it only for a control that stays shown.
void handKeyboard(QWidget *panel, QWidget *to);

// What a panel says of its job, where the keyboard is: nothing while it
// runs; then its outcome once, again only when it changes or the job ends,
// refused at the field it blames (`blamed`) or else as an outcome.
// `said` keeps the outcome said last, so a redraw does not say it again.
void sayOutcome(QString &said, const QString &outcome, bool busy, bool ended, QWidget *blamed);

} // namespace ConnectorPanel
