/*
 * The constructor lays the page out once and refresh() then fills it from the editor model; the
 * controls change the model only through m_act, which ends in another refresh. Cards and sprites
 * sit in two parallel lists in the order of Furnishings::all(), and rows follow the order of the
 * draft's objects, so a position is what links a control to its kind or piece. Much of the refresh
 * code is there to keep the keyboard focus in a sensible place when pieces disappear, and it
 * depends on the rows being updated before the panel of the selected piece.
 */
#include "architect/views/architect_objects_page.h"

#include "architect/services/architect_editor.h"
#include "office/palette.h"
#include "shared/views/furniture_sprite.h"
#include "ui/buttons.h"
#include "ui/controls.h"
#include "ui/kit.h"
#include "ui/text_size.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

using namespace ArchitectPanel;

// Only the frame is made here: the pickers have no items, the cards no grid and the object list no
// rows until the first refresh().
ArchitectObjectsPage::ArchitectObjectsPage(ArchitectEditor &model, Act act, QWidget *parent)
    : QWidget(parent), m_model(model), m_act(std::move(act))
{
    setObjectName(QStringLiteral("objectsPage"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(14);
    buildSearch(col);
    buildCatalogue(col);
    m_endTool = Kit::button(QStringLiteral("Terminar ferramenta"), QStringLiteral("endToolButton"), this);
    connect(m_endTool, &QPushButton::clicked, this, [this] { m_act([this] { m_model.endTool(); }); });
    col->addWidget(m_endTool);
    buildChosenPanel(col);
    col->addWidget(divider(this));
    col->addWidget(Kit::plainLabel(QStringLiteral("Objetos na sala"), Kit::TextStyle::headline, this));
    m_objectList = new QVBoxLayout;
    m_objectList->setSpacing(4);
    col->addLayout(m_objectList);
}

// The heading, the search and the finish new pieces get.
void ArchitectObjectsPage::buildSearch(QVBoxLayout *col)
{
    col->addWidget(Kit::plainLabel(QStringLiteral("Catálogo Ombrel"), Kit::TextStyle::boldTitle2, this));
    m_search = new Kit::TextField(QStringLiteral("Pesquisar mobiliário"), QStringLiteral("searchField"), this);
    m_search->setPlaceholderText(QStringLiteral("Pesquisar mobiliário"));
    // The typed text goes into the model and comes back through refresh(), which sets the field
    // again and filters the cards. The filter reads m_model.search, not the field.
    connect(m_search, &Kit::TextField::changed, this, [this](const QString &t) { m_act([=, this] { m_model.search = t; }); });
    col->addWidget(m_search);
    // The choice shows in the catalogue as well, because refreshCatalogue() draws each sample in
    // m_model.finish.
    m_finish = picker(QStringLiteral("newFinishPicker"), QStringLiteral("Acabamento para novos objetos"), col, m_act,
                      [this](const QString &v) { m_model.finish = v; });
}

// One card per kind, two to a row; the search hides those that do not match.
void ArchitectObjectsPage::buildCatalogue(QVBoxLayout *col)
{
    auto *cards = new QWidget(this);
    cards->setObjectName(QStringLiteral("catalogue"));
    // The armed card is the one chosen of the group.
    Kit::nameGroup(cards, QStringLiteral("Catálogo Ombrel"));
    // The cards are made in this order because refreshCatalogue() pairs card i with kind i. They
    // get no layout here; the grid is made at each refresh.
    const QList<Furnishing> all = Furnishings::all();
    for (int i = 0; i < all.size(); ++i)
        catalogueCard(i, cards);
    col->addWidget(cards);
}

// Makes the card for one kind and appends it and its sprite to the two lists. It has to be called
// once per index, rising from 0, or the positions in the lists no longer match the kinds.
Kit::ChoiceButton *ArchitectObjectsPage::catalogueCard(int index, QWidget *parent)
{
    const Furnishing k = Furnishings::all().at(index);
    const QString name = Furnishings::rawValue(k);
    auto *card = new Kit::ChoiceButton(QStringLiteral("card") + name, name, parent);
    card->setFlat(true);
    auto *inner = new QVBoxLayout(card);
    inner->setContentsMargins(6, 6, 6, 6);
    inner->setSpacing(5);
    auto *sprite = new FurnitureSprite(RoomObject(k, 0, 0), 21, card);
    sprite->setFixedHeight(65);
    // The sprite and the name lie on top of the button. Letting the mouse through makes a press on
    // either of them land on the card itself.
    sprite->setAttribute(Qt::WA_TransparentForMouseEvents);
    QLabel *label = Kit::plainLabel(name, Kit::TextStyle::caption, card);
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    inner->addWidget(sprite, 0, Qt::AlignHCenter);
    inner->addWidget(label);
    card->setMinimumHeight(Kit::textScaled(100));
    card->setMinimumWidth(10);
    // The width is left to the grid: with the policy ignored on both card and label, a long name
    // does not widen its column in the narrow panel.
    card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    connect(card, &QPushButton::clicked, this, [=, this] { m_act([=, this] { m_model.arm(k); }); });
    m_cardButtons.append(card);
    m_cardSprites.append(sprite);
    return card;
}

// The selected piece: its finish, moving, turning, removing and copying it.
void ArchitectObjectsPage::buildChosenPanel(QVBoxLayout *col)
{
    m_chosenPanel = new QWidget(this);
    m_chosenPanel->setObjectName(QStringLiteral("chosenPanel"));
    auto *panel = new QVBoxLayout(m_chosenPanel);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->setSpacing(14);
    panel->addWidget(divider(m_chosenPanel));
    m_chosenTitle = Kit::plainLabel(QString(), Kit::TextStyle::headline, m_chosenPanel);
    m_chosenTitle->setObjectName(QStringLiteral("chosenTitle"));
    panel->addWidget(m_chosenTitle);
    m_chosenFinish = picker(QStringLiteral("chosenFinishPicker"), QStringLiteral("Acabamento"), panel, m_act,
                            [this](const QString &v) { m_model.setChosenFinish(v); });
    auto *row = new QHBoxLayout;
    const std::tuple<QString, QString, std::function<void()>> actions[] = {
        {QStringLiteral("Mover"), QStringLiteral("moveButton"), [this] { m_model.startMove(); }},
        {QStringLiteral("Rodar"), QStringLiteral("rotateButton"), [this] { m_model.rotate(); }},
        {QStringLiteral("Retirar"), QStringLiteral("removeButton"), [this] { m_model.remove(); }},
    };
    for (const auto &[text, id, action] : actions) {
        QPushButton *b = Kit::button(text, id, m_chosenPanel);
        // The function is copied into the connection, since the array of actions ends with this
        // method while the buttons live on.
        connect(b, &QPushButton::clicked, this, [this, f = action] { m_act(f); });
        row->addWidget(b);
        m_chosenActions.append(b);
    }
    panel->addLayout(row);
    QPushButton *dup = Kit::button(QStringLiteral("Duplicar"), QStringLiteral("duplicateButton"), m_chosenPanel);
    connect(dup, &QPushButton::clicked, this, [this] { m_act([this] { m_model.duplicate(); }); });
    panel->addWidget(dup, 0, Qt::AlignLeft);
    m_chosenActions.append(dup);
    m_orientation = Kit::secondaryLabel(QString(), Kit::TextStyle::caption, m_chosenPanel);
    m_orientation->setObjectName(QStringLiteral("orientation"));
    panel->addWidget(m_orientation);
    col->addWidget(m_chosenPanel);
}

void ArchitectObjectsPage::refresh()
{
    m_search->setValue(m_model.search);
    Kit::fillPicker(m_finish, same(Palette::finishes()), m_model.finish);
    refreshCatalogue();
    // One button ends both tools, so it shows while a piece is being placed or moved.
    m_endTool->setVisible(m_model.placing || m_model.moving);
    // The list first: a piece taken away ("Retirar") hands the keyboard
    // from its panel to the row that now stands where it stood.
    refreshList();
    refreshChosen();
}

// The matching cards, packed two to a row from the top: a fresh grid each
// time, so the rows of hidden cards leave no gaps.
void ArchitectObjectsPage::refreshCatalogue()
{
    // The cards all share one parent, so the first one is enough to find it. This needs at least
    // one kind in the catalogue.
    QWidget *box = m_cardButtons.first()->parentWidget();
    // A widget takes a new layout only once the old one is gone, so the deletion must come first.
    // Deleting a layout leaves its widgets alive as children of the box, and on the first call the
    // pointer is null, which delete accepts.
    delete m_cards;
    m_cards = new QGridLayout(box);
    m_cards->setContentsMargins(0, 0, 0, 0);
    m_cards->setVerticalSpacing(10);
    const QList<Furnishing> shown = m_model.catalogue();
    const QList<Furnishing> all = Furnishings::all();
    int n = 0;
    for (int i = 0; i < all.size(); ++i) {
        Kit::ChoiceButton *card = m_cardButtons[i];
        const bool visible = shown.contains(all[i]);
        card->setVisible(visible);
        // The sprite shows a sample rather than a piece of the room: it has a null id and wears
        // the finish the next new piece will get.
        m_cardSprites[i]->setObject(RoomObject(all[i], 0, 0, 0, m_model.finish, QUuid()));
        // While no kind is being placed the comparison is false for each card, so none stays lit
        // after the tool ends.
        const bool armed = m_model.placing == all[i];
        card->setProperty("armed", armed);
        card->setChosen(armed);
        card->setStyleSheet(QStringLiteral("QPushButton { background: %1; border-radius: 10px; border: none; }")
                                .arg(armed ? rgba(paletteColour(QStringLiteral("Lima"), 0.2))
                                           : QStringLiteral("rgba(255,255,255,10)")));
        if (visible) {
            // n counts the visible cards only, which closes the gaps. If kinds 0, 3 and 4 match,
            // they get n = 0, 1 and 2 and land at row 0 column 0, row 0 column 1 and row 1 column
            // 0.
            m_cards->addWidget(card, n / 2, n % 2);
            ++n;
        }
    }
}

void ArchitectObjectsPage::refreshChosen()
{
    const std::optional<RoomObject> chosen = m_model.chosen();
    if (!chosen) {
        // The keyboard on the panel of a piece that went moves to the row
        // that now stands in its place, else the last row, else the
        // search, before the panel goes: it passes by nothing in between.
        QWidget *focus = QApplication::focusWidget();
        if (m_chosenPanel->isVisible() && m_chosenPanel->isAncestorOf(focus)) {
            // m_chosenIndex still holds the place from the last refresh that had a selection, and
            // the rows are already up to date. With pieces A, B, C and B removed, index 1 now
            // gives C. With C removed, index 2 is past the end and the default, the last row,
            // gives B.
            QWidget *heir = m_rows.isEmpty() ? static_cast<QWidget *>(m_search)
                                             : m_rows.value(m_chosenIndex, m_rows.last());
            heir->setFocus(Qt::OtherFocusReason);
        }
        m_chosenPanel->setVisible(false);
        return;
    }
    // Noted while the piece exists, because after its removal the draft no longer has its id to
    // search for.
    for (qsizetype i = 0; i < m_model.draft.objects.size(); ++i)
        if (m_model.draft.objects[i].id == chosen->id)
            m_chosenIndex = i;
    m_chosenPanel->setVisible(true);
    // Each action says which piece it acts on.
    const QString title = ArchitectEditor::title(*chosen);
    for (QPushButton *b : std::as_const(m_chosenActions))
        b->setAccessibleDescription(title);
    m_chosenTitle->setText(title);
    m_orientation->setText(ArchitectEditor::orientation(*chosen));
    Kit::fillPicker(m_chosenFinish, same(Palette::finishes()), chosen->finish);
}

// "Objetos na sala": one row per piece, the selected one in lime. The rows
// are kept and renamed rather than made anew, so the row that has the
// keyboard keeps it whatever the action did.
void ArchitectObjectsPage::refreshList()
{
    const QList<RoomObject> &objects = m_model.draft.objects;
    // A row stands for a position, not for a piece, so the surplus is taken from the end whichever
    // piece went. With A, B, C and B removed, the third row goes and the second is renamed to C
    // below.
    while (m_rows.size() > objects.size()) {
        Kit::RowButton *gone = m_rows.takeLast();
        // The row is already out of the list, so last() is its new end. The focus moves before the
        // row is hidden, as hiding a focused widget would make Qt pass the keyboard on by itself.
        if (gone->hasFocus() && !m_rows.isEmpty())
            m_rows.last()->setFocus(Qt::OtherFocusReason);
        // deleteLater() waits for the event loop, so hiding takes the row out of sight and out of
        // the layout at once.
        gone->hide();
        gone->deleteLater();
    }
    for (qsizetype i = 0; i < objects.size(); ++i) {
        const RoomObject &o = objects[i];
        // There are never more rows than pieces after the loop above, and i rises by one, so
        // equality is enough to tell that a row is missing.
        if (i == m_rows.size()) {
            auto *row = new Kit::RowButton(QString(), QStringLiteral("objectRow%1").arg(i), this);
            row->setPadding(2, 2);
            // The piece the row shows when it is pressed.
            connect(row, &QPushButton::clicked, this, [this, i] {
                // i is fixed when the row is made but the draft keeps changing, so the bound is
                // checked and the id looked up at the moment of the press.
                if (i < m_model.draft.objects.size()) {
                    const QUuid id = m_model.draft.objects[i].id;
                    m_act([=, this] { m_model.select(id); });
                }
            });
            m_objectList->addWidget(row);
            m_rows.append(row);
        }
        Kit::RowButton *row = m_rows[i];
        const QString title = ArchitectEditor::title(o);
        // The accessible name holds the plain title, while the visible text has gone through
        // buttonText(), so the name is the one to compare. Rows whose title is the same are left
        // untouched.
        if (row->accessibleName() != title) {
            row->setText(Kit::buttonText(title));
            row->setAccessibleName(title);
        }
        Kit::setTextColor(row, m_model.selection == o.id ? paletteColour(QStringLiteral("Lima")) : QColor(Qt::white));
    }
}
