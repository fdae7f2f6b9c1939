#include "architect/views/architect_objects_page.h"

#include "architect/services/architect_editor.h"
#include "office/palette.h"
#include "shared/views/furniture_sprite.h"
#include "ui/buttons.h"
#include "ui/controls.h"
#include "ui/kit.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

using namespace ArchitectPanel;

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
    connect(m_search, &Kit::TextField::changed, this, [this](const QString &t) { m_act([=, this] { m_model.search = t; }); });
    col->addWidget(m_search);
    m_finish = picker(QStringLiteral("newFinishPicker"), QStringLiteral("Acabamento para novos objetos"), col, m_act,
                      [this](const QString &v) { m_model.finish = v; });
}

// One card per kind, two to a row; the search hides those that do not match.
void ArchitectObjectsPage::buildCatalogue(QVBoxLayout *col)
{
    auto *cards = new QWidget(this);
    cards->setObjectName(QStringLiteral("catalogue"));
    const QList<Furnishing> all = Furnishings::all();
    for (int i = 0; i < all.size(); ++i)
        catalogueCard(i, cards);
    col->addWidget(cards);
}

QPushButton *ArchitectObjectsPage::catalogueCard(int index, QWidget *parent)
{
    const Furnishing k = Furnishings::all().at(index);
    const QString name = Furnishings::rawValue(k);
    auto *card = Kit::name(new QPushButton(parent), QStringLiteral("card") + name, name);
    card->setFlat(true);
    auto *inner = new QVBoxLayout(card);
    inner->setContentsMargins(6, 6, 6, 6);
    inner->setSpacing(5);
    auto *sprite = new FurnitureSprite(RoomObject(k, 0, 0), 21, card);
    sprite->setFixedHeight(65);
    sprite->setAttribute(Qt::WA_TransparentForMouseEvents);
    QLabel *label = Kit::plainLabel(name, Kit::TextStyle::caption, card);
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    inner->addWidget(sprite, 0, Qt::AlignHCenter);
    inner->addWidget(label);
    card->setMinimumHeight(100);
    card->setMinimumWidth(10);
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
        connect(b, &QPushButton::clicked, this, [this, f = action] { m_act(f); });
        row->addWidget(b);
    }
    panel->addLayout(row);
    QPushButton *dup = Kit::button(QStringLiteral("Duplicar"), QStringLiteral("duplicateButton"), m_chosenPanel);
    connect(dup, &QPushButton::clicked, this, [this] { m_act([this] { m_model.duplicate(); }); });
    panel->addWidget(dup, 0, Qt::AlignLeft);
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
    m_endTool->setVisible(m_model.placing || m_model.moving);
    refreshChosen();
    refreshList();
}

// The matching cards, packed two to a row from the top: a fresh grid each
// time, so the rows of hidden cards leave no gaps.
void ArchitectObjectsPage::refreshCatalogue()
{
    QWidget *box = m_cardButtons.first()->parentWidget();
    delete m_cards;
    m_cards = new QGridLayout(box);
    m_cards->setContentsMargins(0, 0, 0, 0);
    m_cards->setVerticalSpacing(10);
    const QList<Furnishing> shown = m_model.catalogue();
    const QList<Furnishing> all = Furnishings::all();
    int n = 0;
    for (int i = 0; i < all.size(); ++i) {
        QPushButton *card = m_cardButtons[i];
        const bool visible = shown.contains(all[i]);
        card->setVisible(visible);
        m_cardSprites[i]->setObject(RoomObject(all[i], 0, 0, 0, m_model.finish, QUuid()));
        const bool armed = m_model.placing == all[i];
        card->setProperty("armed", armed);
        card->setStyleSheet(QStringLiteral("QPushButton { background: %1; border-radius: 10px; border: none; }")
                                .arg(armed ? rgba(paletteColour(QStringLiteral("Lima"), 0.2))
                                           : QStringLiteral("rgba(255,255,255,10)")));
        if (visible) {
            m_cards->addWidget(card, n / 2, n % 2);
            ++n;
        }
    }
}

void ArchitectObjectsPage::refreshChosen()
{
    const std::optional<RoomObject> chosen = m_model.chosen();
    m_chosenPanel->setVisible(bool(chosen));
    if (!chosen)
        return;
    m_chosenTitle->setText(ArchitectEditor::title(*chosen));
    m_orientation->setText(ArchitectEditor::orientation(*chosen));
    Kit::fillPicker(m_chosenFinish, same(Palette::finishes()), chosen->finish);
}

// "Objetos na sala": one row per piece, the selected one in lime.
void ArchitectObjectsPage::refreshList()
{
    Kit::clearRows(m_objectList);
    const QList<RoomObject> &objects = m_model.draft.objects;
    for (int i = 0; i < objects.size(); ++i) {
        const RoomObject &o = objects[i];
        auto *row = new Kit::RowButton(ArchitectEditor::title(o), QStringLiteral("objectRow%1").arg(i), this);
        row->setPadding(2, 2);
        Kit::setTextColor(row, m_model.selection == o.id ? paletteColour(QStringLiteral("Lima")) : QColor(Qt::white));
        const QUuid id = o.id;
        connect(row, &QPushButton::clicked, this, [=, this] { m_act([=, this] { m_model.select(id); }); });
        m_objectList->addWidget(row);
    }
}
