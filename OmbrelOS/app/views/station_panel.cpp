/*
 * Lets the user give each character a desk and commits a choice as soon as it is made. refresh()
 * is the way from the world to the widgets: it runs at construction, after world changes and after
 * a choice that failed, and rebuilds the rows when the names differ. choose() and addStation() go
 * the other way and edit the world inside Store::commit().
 */
#include "app/views/station_panel.h"

#include "app/roster.h"
#include "agents/views/agents_screens.h"
#include "app/views/screen_table.h"
#include "office/workstations.h"
#include "ui/focus.h"
#include "ui/kit.h"
#include "ui/text_size.h"
#include "ui/lines_label.h"
#include "world/store.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>

StationPanel::StationPanel(Store &store, std::function<void(const QString &)> presentLater, QWidget *parent)
    : QDialog(parent), m_store(store), m_presentLater(std::move(presentLater))
{
    setObjectName(QStringLiteral("teamSheet"));
    setWindowTitle(QStringLiteral("Equipa e postos de trabalho"));
    QVBoxLayout *stack = Kit::sheetStack(this, 0, 18, 26);
    setFixedSize(Kit::textScaled(720), Kit::textScaled(480));

    auto *heading = new QHBoxLayout;
    heading->addWidget(Kit::plainLabel(QStringLiteral("Equipa e postos de trabalho"), Kit::TextStyle::boldTitle2, this));
    heading->addStretch();
    QPushButton *close = Kit::button(QStringLiteral("Fechar"), QStringLiteral("closeButton"), this);
    heading->addWidget(close);
    stack->addLayout(heading);
    stack->setAlignment(heading, Qt::Alignment());

    QLabel *lead = Kit::secondaryLabel(QStringLiteral("Atribui uma secretária com computador a cada personagem. Mantém livre "
                                                      "a célula em frente ao monitor ou coloca aí uma cadeira."),
                                       Kit::TextStyle::body, this);
    lead->setWordWrap(true);
    stack->addWidget(lead);
    stack->setAlignment(lead, Qt::Alignment());

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("stationRows"));
    Kit::nameRegion(scroll, QStringLiteral("Postos de trabalho"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *list = new QWidget(scroll);
    m_rows = new QVBoxLayout(list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(18);
    // Keeps the rows at their own size in the top left corner when the list is taller or wider
    // than they need.
    m_rows->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scroll->setWidget(list);
    Kit::tabThrough(scroll);
    // The stretch of 1 gives the spare height of the fixed-size sheet to the rows, not to the
    // texts and buttons around them.
    stack->addWidget(scroll, 1);
    stack->setAlignment(scroll, Qt::Alignment());

    QLabel *note = Kit::secondaryLabel(QStringLiteral("Equipa exclusiva deste espaço. A atribuição de um posto não inicia "
                                                      "trabalho de IA."),
                                       Kit::TextStyle::callout, this);
    note->setWordWrap(true);
    stack->addWidget(note);
    stack->setAlignment(note, Qt::Alignment());
    QPushButton *add = Kit::button(QStringLiteral("Adicionar posto completo"), QStringLiteral("addStationButton"), this);
    stack->addWidget(add, 0, Qt::AlignLeft);
    QPushButton *people = Kit::button(QStringLiteral("Gerir equipa, funções e aparência"), QStringLiteral("manageTeamButton"), this);
    stack->addWidget(people, 0, Qt::AlignLeft);

    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(add, &QPushButton::clicked, this, &StationPanel::addStation);
    // The panel closes before it asks for the next sheet, so the two are not open together. An
    // empty callback leaves just the closing.
    connect(people, &QPushButton::clicked, this, [this] {
        reject();
        if (m_presentLater)
            m_presentLater(AgentsViews::peopleSheet);
    });
    // Connected after m_rows is made, as refresh() works on that layout.
    connect(&m_store, &Store::worldChanged, this, &StationPanel::refresh);
    refresh();
}

// Searches the rows in order and gives the first match. The pointer holds until refresh() rebuilds
// the rows, so it should not be kept across changes of the world.
QComboBox *StationPanel::picker(const QString &name) const
{
    for (const auto &[n, combo] : m_pickers)
        if (n == name)
            return combo;
    return nullptr;
}

void StationPanel::refresh()
{
    const World &world = m_store.world();
    const QList<QString> names = Roster::characters(world);
    // Order counts as well as content: with rows A, B and names B, A both sizes are 2, but the
    // first pair differs and the rows are rebuilt. When nothing differs the combo boxes stay,
    // which matters because a refused choice calls refresh() from inside the signal of the combo
    // box it came from.
    bool same = names.size() == m_pickers.size();
    for (qsizetype i = 0; same && i < names.size(); ++i)
        same = m_pickers[i].first == names[i];
    if (!same) {
        // takeAt() hands over the item, and deleting an item does not delete its widget, so each
        // cell needs both deletes. The stretch has no widget, and deleting null does nothing. The
        // row is itself the item, so the last delete removes the layout.
        while (QLayoutItem *item = m_rows->takeAt(0)) {
            if (QLayout *row = item->layout()) {
                while (QLayoutItem *cell = row->takeAt(0)) {
                    delete cell->widget();
                    delete cell;
                }
            }
            delete item;
        }
        // The combo boxes listed here have just been deleted; the list must be emptied before new
        // ones are added.
        m_pickers.clear();
        QWidget *list = m_rows->parentWidget();
        for (const QString &name : names) {
            auto *row = new QHBoxLayout;
            // Named by the person it seats, as its row shows: the lists of
            // the sheet differ by whose desk each one sets.
            auto *combo = Kit::name(new QComboBox(list), QStringLiteral("deskPicker"), name);
            combo->setToolTip(QStringLiteral("Secretária"));
            combo->setAccessibleDescription(QStringLiteral("Secretária"));
            // A long name wraps to two lines and ends in "…"; the picker is
            // announced by the whole name.
            QLabel *label = new Kit::LinesLabel(name, Kit::font(Kit::TextStyle::body), 2, list);
            // The height is worked out for the same scaled width of 160 that the label is given,
            // so a name on two lines gets room for both.
            label->setFixedSize(Kit::textScaled(160), label->heightForWidth(Kit::textScaled(160)));
            Kit::hiddenLabel(combo, name);
            row->addWidget(label);
            combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
            // activated comes from the user's choice and not from changes made in code, so filling
            // the pickers in refresh() commits nothing. The name is copied, since the loop's
            // reference does not last until the click.
            connect(combo, &QComboBox::activated, this, [this, combo, name](int index) {
                choose(name, combo->itemData(index).toString());
            });
            row->addWidget(combo);
            row->addStretch();
            m_rows->addLayout(row);
            m_pickers.append({name, combo});
        }
    }
    // Done even when the rows were kept, as the desks or assignments may have changed while the
    // names did not. "Sem posto" comes first with an empty tag: two desks make three entries, and
    // index 0 is the one without a desk.
    for (const auto &[name, combo] : m_pickers) {
        QList<std::pair<QString, QString>> entries{{QStringLiteral("Sem posto"), QString()}};
        for (const Roster::DeskEntry &d : Roster::desks(world, name))
            entries.append({d.label, d.tag});
        Kit::fillPicker(combo, entries, Roster::assigned(world, name));
    }
}

// A choice can fail at two moments: at once, when commit() returns false, or later, when
// whenWritten() reports false. In both cases refresh() puts the picker back to what the world
// holds.
void StationPanel::choose(const QString &name, const QString &tag)
{
    // A change refused or not written leaves the former assignment: it is
    // shown again.
    if (!m_store.commit([&](World &w) { Roster::assign(w, name, tag); }))
        refresh();
    else
        m_store.whenWritten(this, [this](bool written) {
            if (!written)
                refresh();
        });
}

// The message is set only when the commit is accepted. The pickers are not touched here; they are
// refilled by refresh() when the store signals the changed world.
void StationPanel::addStation()
{
    if (m_store.commit([](World &w) { Workstations::addWorkstation(w, std::nullopt); }))
        m_store.setMessage(QStringLiteral("Posto adicionado: secretária com computador e cadeira."));
}
