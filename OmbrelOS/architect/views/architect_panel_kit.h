#pragma once
// What the blocks of the Architect's editor sheet share: the way an action
// reaches the editor model (run it, then show the whole model again), the
// palette's colours as screen colours, the thin divider, the look of a
// segment of a switch, and the labelled picker of the side panel.
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

class QComboBox;
class QFrame;
class QVBoxLayout;
class QWidget;

namespace ArchitectPanel {

// Runs an action on the editor model, then refreshes every control.
using Act = std::function<void(const std::function<void()> &)>;

// A colour or finish name of the palette, at `alpha`.
QColor paletteColour(const QString &name, double alpha = 1);
// "rgba(r,g,b,a)" for a style sheet.
QString rgba(const QColor &c);
QFrame *divider(QWidget *parent);
// Each value as its own label.
QList<std::pair<QString, QString>> same(const QStringList &values);
// A picker with its label over it (the panel is narrow and some labels are
// long), added to `into`; `chosen` gets the value the user picks, through
// `act`.
QComboBox *picker(const QString &objectName, const QString &label, QVBoxLayout *into, const Act &act,
                  std::function<void(const QString &)> chosen);

} // namespace ArchitectPanel
