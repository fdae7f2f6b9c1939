/*
 * Builds the page's controls once, top to bottom, and copies the editor's state into them on each
 * refresh(). A change the user makes goes the other way: the control's signal wraps an edit of the
 * editor in a closure and hands it to the shared act callback, so the page stores none of the
 * draft's values itself. The constructor leaves the values unset, so the host has to call
 * refresh() before the page shows the draft and again after the editor changes. The editor is held
 * by reference and must outlive the page.
 */
#include "architect/views/architect_space_page.h"

#include "architect/services/architect_editor.h"
#include "office/palette.h"
#include "ui/buttons.h"
#include "ui/controls.h"
#include "ui/kit.h"
#include "ui/text_size.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

using namespace ArchitectPanel;

namespace {
// Word wrap lets these longer hints break over several lines instead of forcing the side panel
// wider.
QLabel *caption(const QString &text, QWidget *parent)
{
    QLabel *label = Kit::secondaryLabel(text, Kit::TextStyle::caption, parent);
    label->setWordWrap(true);
    return label;
}
} // namespace

// The act callback is stored before any build method runs, because the pickers receive m_act while
// they are being built. The build calls also fix the order on screen, since each one appends to
// the same column.
ArchitectSpacePage::ArchitectSpacePage(ArchitectEditor &model, Act act, QWidget *parent)
    : QWidget(parent), m_model(model), m_act(std::move(act))
{
    setObjectName(QStringLiteral("spacePage"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(16);
    buildRoom(col);
    col->addWidget(divider(this));
    buildWalls(col);
    buildColours(col);
    col->addWidget(divider(this));
    buildDecor(col);
}

// "A tua sala": its name, width and depth, and merging it into one room.
void ArchitectSpacePage::buildRoom(QVBoxLayout *col)
{
    col->addWidget(Kit::plainLabel(QStringLiteral("A tua sala"), Kit::TextStyle::boldTitle2, this));
    m_roomName = new Kit::TextField(QStringLiteral("Nome da sala"), QStringLiteral("roomNameField"), this);
    m_roomName->setPlaceholderText(QStringLiteral("Nome da sala"));
    // The inner closure copies the text, so the edit holds its own string and does not depend on
    // the signal's argument, whenever the callback runs it.
    connect(m_roomName, &Kit::TextField::changed, this,
            [this](const QString &t) { m_act([=, this] { m_model.roomName = t; }); });
    col->addWidget(m_roomName);
    m_width = stepper(QStringLiteral("widthStepper"), QStringLiteral("Largura"), true, col);
    m_depth = stepper(QStringLiteral("depthStepper"), QStringLiteral("Profundidade"), false, col);
    col->addWidget(caption(QStringLiteral("Uma sala por área. Aumenta a planta para acomodar mais postos e mobiliário. "
                                          "Para encolher, move primeiro os objetos que estejam fora da nova área."),
                           this));
    m_unify = Kit::button(QStringLiteral("Unificar a planta numa sala"), QStringLiteral("unifyButton"), this);
    connect(m_unify, &QPushButton::clicked, this, [this] { m_act([this] { m_model.unify(); }); });
    col->addWidget(m_unify);
}

// Builds one size field and adds it to the column. The flag is what setDimension() receives to
// tell the sides apart: true for the width, false for the depth. The range comes from the editor's
// own limits, so the box cannot offer a size outside them.
QSpinBox *ArchitectSpacePage::stepper(const QString &id, const QString &prefix, bool width, QVBoxLayout *col)
{
    auto *s = Kit::name(new QSpinBox(this), id, prefix);
    s->setRange(int(ArchitectEditor::minSize), int(ArchitectEditor::maxSize));
    s->setPrefix(prefix + QStringLiteral(": "));
    s->setSuffix(QStringLiteral(" células"));
    // Without this, valueChanged would fire while a number is still being typed: entering 12 could
    // first apply 1 if the range allowed it. Now the draft is resized once, when the typing is
    // finished with Return or by leaving the field; the arrows still apply at once.
    s->setKeyboardTracking(false);
    connect(s, &QSpinBox::valueChanged, this, [=, this](int v) { m_act([=, this] { m_model.setDimension(width, v); }); });
    col->addWidget(s);
    return s;
}

// "Paredes e portas": the tool a click on the plan uses, and its direction.
void ArchitectSpacePage::buildWalls(QVBoxLayout *col)
{
    col->addWidget(Kit::plainLabel(QStringLiteral("Paredes e portas"), Kit::TextStyle::headline, this));
    m_buildTool = picker(QStringLiteral("buildToolPicker"), QStringLiteral("Ferramenta"), col, m_act,
                         [this](const QString &v) { m_model.setBuildTool(v); });
    m_wallAxis = picker(QStringLiteral("wallAxisPicker"), QStringLiteral("Direção"), col, m_act,
                        [this](const QString &v) { m_model.wallAxis = v; });
    col->addWidget(caption(QStringLiteral("Clica numa célula da planta para editar a sua borda. Uma porta cria "
                                          "passagem. Desfazer e Cancelar permitem rever as alterações."),
                           this));
}

// The floor's and the walls' colours, and the floor's pattern.
void ArchitectSpacePage::buildColours(QVBoxLayout *col)
{
    col->addWidget(swatches(QStringLiteral("Chão"), QStringLiteral("floorSwatch"), &Studio::floor, &m_floorHeading,
                            &m_floorSwatches));
    col->addWidget(swatches(QStringLiteral("Paredes"), QStringLiteral("wallSwatch"), &Studio::wall, &m_wallHeading,
                            &m_wallSwatches));
    m_pattern = picker(QStringLiteral("patternPicker"), QStringLiteral("Padrão do chão"), col, m_act,
                       [this](const QString &v) { m_model.setText(&Studio::pattern, v); });
}

// "Decorar": what a piece takes, and the way to the catalogue.
void ArchitectSpacePage::buildDecor(QVBoxLayout *col)
{
    col->addWidget(Kit::plainLabel(QStringLiteral("Decorar"), Kit::TextStyle::headline, this));
    col->addWidget(caption(
        QStringLiteral("Cada objeto ocupa uma célula. Os tapetes ficam no chão e podem estar por baixo do mobiliário."),
        this));
    QPushButton *catalogue = Kit::button(QStringLiteral("Abrir catálogo"), QStringLiteral("openCatalogueButton"), this);
    connect(catalogue, &QPushButton::clicked, this, [this] { m_act([this] { m_model.openCatalogue(); }); });
    col->addWidget(catalogue);
}

// Builds one colour group for either surface. The pointer to member says which text field of the
// draft a click sets, so floor and walls share this code. The heading and the buttons are handed
// back through the two pointers, which must not be null, because refresh() needs them later to
// show the colour in use.
QWidget *ArchitectSpacePage::swatches(const QString &title, const QString &prefix, QString Studio::*field,
                                      QLabel **heading, QList<Kit::ChoiceButton *> *buttons)
{
    auto *box = new QWidget(this);
    // The colour in use is the chosen one of the group.
    Kit::nameGroup(box, title);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    *heading = Kit::plainLabel(QString(), Kit::TextStyle::headline, box);
    col->addWidget(*heading);
    auto *grid = new QGridLayout;
    const QStringList values = Palette::surfaces();
    // One button for each palette surface, four to a row: index 5 lands in row 1, column 1.
    for (int i = 0; i < values.size(); ++i) {
        const QString v = values[i];
        auto *b = new Kit::ChoiceButton(prefix + v, title + QLatin1Char(' ') + v, box);
        b->setFixedHeight(Kit::textScaled(30));
        b->setFlat(true);
        Kit::setPlainToolTip(b, v);
        // refresh() reads this property back to learn which colour the button stands for, so both
        // places must use the same key.
        b->setProperty("swatch", v);
        connect(b, &QPushButton::clicked, this, [=, this] { m_act([=, this] { m_model.setText(field, v); }); });
        grid->addWidget(b, i / 4, i % 4);
        buttons->append(b);
    }
    col->addLayout(grid);
    return box;
}

// Brings the controls in line with the editor. It must not cause edits of its own, which is why
// the name is compared first and the size boxes are silenced.
void ArchitectSpacePage::refresh()
{
    const ArchitectEditor &m = m_model;
    // While the user types, the field already holds the model's name. Skipping the assignment then
    // keeps the cursor where it is; setting it regardless would send it to the start after each
    // letter.
    if (m_roomName->text() != m.roomName) {
        m_roomName->setValue(m.roomName);
        m_roomName->setCursorPosition(0); // a long name shows from its start
    }
    for (auto [box, value] : {std::pair(m_width, m.draft.width), std::pair(m_depth, m.draft.depth)}) {
        // setValue() would otherwise emit valueChanged and send the draft's own size back to
        // setDimension() as if the user had entered it.
        const QSignalBlocker block(box);
        // The draft's size is 64 bits wide and the box takes an int, so the value is limited
        // before the cast to keep it from wrapping. The box then narrows it further to its own
        // range.
        box->setValue(int(std::clamp(value, qint64(-1000000), qint64(1000000))));
    }
    m_unify->setVisible(m.canUnify());
    Kit::fillPicker(m_buildTool, same(ArchitectEditor::buildTools()), m.buildTool);
    Kit::fillPicker(m_wallAxis, ArchitectEditor::wallAxes(), m.wallAxis);
    Kit::fillPicker(m_pattern, same(ArchitectEditor::patterns()), m.draft.pattern);
    // Restyles the whole group, not just the button clicked, so the former choice loses its ring.
    // The border is 2 pixels wide in both states and only its colour changes, so a button's
    // contents do not shift when it is chosen.
    const auto ring = [](const QList<Kit::ChoiceButton *> &buttons, const QString &current) {
        for (Kit::ChoiceButton *b : buttons) {
            const QString v = b->property("swatch").toString();
            const bool on = v == current;
            b->setStyleSheet(QStringLiteral("QPushButton { background: %1; border-radius: 5px; border: 2px solid %2; }")
                                 .arg(rgba(paletteColour(v)), on ? QStringLiteral("white") : QStringLiteral("transparent")));
            b->setProperty("ringed", on);
            b->setChosen(on);
        }
    };
    m_floorHeading->setText(QStringLiteral("Chão: ") + m.draft.floor);
    m_wallHeading->setText(QStringLiteral("Paredes: ") + m.draft.wall);
    ring(m_floorSwatches, m.draft.floor);
    ring(m_wallSwatches, m.draft.wall);
}
