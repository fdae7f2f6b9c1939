#include "architect/views/architect_editor_sheet.h"

#include "architect/views/floor_plan_view.h"
#include "office/figure_shape.h"
#include "office/palette.h"
#include "office/views/furniture_sprite.h"
#include "office/views/room_view.h"
#include "office/views/sketch_painter.h"
#include "ui/controls.h"
#include "ui/kit.h"
#include "world/store.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>

// The Architect's figure, drawn larger than in the office.
class ArchitectFigure : public QWidget {
public:
    explicit ArchitectFigure(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("architectFigure"));
        setFixedHeight(130);
    }
    void setLook(const Appearance &look)
    {
        m_look = look;
        update();
    }
    const Appearance &look() const { return m_look; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double k = 1.6;
        p.translate(width() / 2.0 - 22 * k, height() / 2.0 - 40 * k);
        p.scale(k, k);
        paintSketch(p, Figure::sketch(m_look, QString(), false, 0));
    }

private:
    Appearance m_look;
};

namespace {

QColor paletteColour(const QString &name, double alpha = 1)
{
    const Palette::Rgb c = Palette::color(name);
    return QColor::fromRgbF(float(c.r), float(c.g), float(c.b), float(alpha));
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet(QStringLiteral("color: rgba(255,255,255,40);"));
    return line;
}

QList<std::pair<QString, QString>> same(const QStringList &values)
{
    QList<std::pair<QString, QString>> out;
    for (const QString &v : values)
        out.append({v, v});
    return out;
}

QString rgba(const QColor &c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

} // namespace

ArchitectEditorSheet::ArchitectEditorSheet(Store &store, QWidget *parent)
    : QDialog(parent), m_store(store), m_model(store)
{
    setObjectName(QStringLiteral("architectEditorSheet"));
    setWindowTitle(QStringLiteral("Construir"));
    setFixedSize(1080, 730);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor::fromRgbF(0.065f, 0.08f, 0.105f));
    setPalette(pal);

    auto *root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(buildWorkArea(), 1);
    root->addWidget(buildSidePanel());

    connect(&m_store, &Store::worldChanged, this, [this] { QMetaObject::invokeMethod(this, &ArchitectEditorSheet::refresh, Qt::QueuedConnection); });
    connect(&m_store, &Store::errorChanged, this, [this] { QMetaObject::invokeMethod(this, &ArchitectEditorSheet::showError, Qt::QueuedConnection); });
    refresh();
}

// ---- Work area ------------------------------------------------------------

QWidget *ArchitectEditorSheet::buildWorkArea()
{
    auto *area = new QWidget(this);
    auto *col = new QVBoxLayout(area);
    col->setContentsMargins(24, 24, 24, 24);
    col->setSpacing(16);

    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(Kit::plainLabel(QStringLiteral("Oficina do Arquiteto"), Kit::TextStyle::boldTitle, area));
    titles->addWidget(Kit::secondaryLabel(
        QStringLiteral("Pré-visualização · as alterações só são guardadas ao aprovar."), Kit::TextStyle::body, area));
    header->addLayout(titles);
    header->addStretch();
    m_undo = Kit::button(QStringLiteral("Desfazer"), QStringLiteral("undoButton"), area);
    m_redo = Kit::button(QStringLiteral("Refazer"), QStringLiteral("redoButton"), area);
    connect(m_undo, &QPushButton::clicked, this, [this] { act([this] { m_model.undo(); }); });
    connect(m_redo, &QPushButton::clicked, this, [this] { act([this] { m_model.redo(); }); });
    header->addWidget(m_undo);
    header->addWidget(m_redo);
    col->addLayout(header);

    // "Vista": two segments.
    m_view = new Kit::Segmented(QStringLiteral("Vista"), QStringLiteral("architectView"),
                                {{QStringLiteral("Planta · editar"), QStringLiteral("planViewButton")},
                                 {QStringLiteral("Isométrica"), QStringLiteral("isometricViewButton")}},
                                area);
    m_view->setFixedWidth(280);
    connect(m_view, &Kit::Segmented::chosen, this, [this](int i) { act([=, this] { m_model.plan = i == 0; }); });
    col->addWidget(m_view);

    auto *frame = new QFrame(area);
    frame->setObjectName(QStringLiteral("previewFrame"));
    frame->setStyleSheet(QStringLiteral("#previewFrame { background: rgb(26,33,43); border-radius: 16px; }"));
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    m_preview = new QStackedWidget(frame);
    m_planView = new FloorPlanView(m_preview);
    m_roomView = new RoomView(m_preview);
    m_roomView->setObjectName(QStringLiteral("isometricView"));
    m_roomView->setEditing(true);
    m_preview->addWidget(m_planView);
    m_preview->addWidget(m_roomView);
    frameLayout->addWidget(m_preview);
    connect(m_planView, &FloorPlanView::cellClicked, this,
            [this](qint64 x, qint64 y) { act([=, this] { m_model.planClick(x, y); }); });
    connect(m_roomView, &RoomView::cellClicked, this,
            [this](int x, int y) { act([=, this] { m_model.planClick(x, y); }); });
    connect(m_roomView, &RoomView::objectClicked, this,
            [this](const QUuid &id) { act([=, this] { m_model.select(id); }); });
    connect(m_roomView, &RoomView::characterSelected, this,
            [this](const QString &name) { m_model.selectedPerson = name; });
    col->addWidget(frame, 1);

    auto *status = new QHBoxLayout;
    m_statusIcon = new QLabel(area);
    m_statusIcon->setObjectName(QStringLiteral("statusIcon"));
    m_note = Kit::plainLabel(QString(), Kit::TextStyle::callout, area);
    m_note->setObjectName(QStringLiteral("statusNote"));
    status->addWidget(m_statusIcon);
    status->addWidget(m_note);
    status->addStretch();
    col->addLayout(status);

    auto *bottom = new QHBoxLayout;
    m_summary = Kit::secondaryLabel(QString(), Kit::TextStyle::caption, area);
    m_summary->setObjectName(QStringLiteral("summary"));
    bottom->addWidget(m_summary);
    bottom->addStretch();
    QPushButton *cancel = Kit::button(QStringLiteral("Cancelar"), QStringLiteral("closeButton"), area);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_review = Kit::button(QStringLiteral("Rever e guardar"), QStringLiteral("reviewButton"), area);
    Kit::setProminent(m_review);
    connect(m_review, &QPushButton::clicked, this, &ArchitectEditorSheet::openApproval);
    bottom->addWidget(cancel);
    bottom->addWidget(m_review);
    col->addLayout(bottom);
    return area;
}

// ---- Side panel -----------------------------------------------------------

QWidget *ArchitectEditorSheet::buildSidePanel()
{
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("sidePanel"));
    scroll->setFixedWidth(310);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("sidePanelContent"));
    content->setStyleSheet(QStringLiteral("#sidePanelContent { background: rgba(255,255,255,9); }"));
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(20, 20, 20, 20);
    col->setSpacing(18);

    const QStringList names{ArchitectEditor::spaceTab(), ArchitectEditor::objectsTab(), ArchitectEditor::architectTab()};
    m_tabs = new Kit::Segmented(QStringLiteral("Painel"), QStringLiteral("architectTabs"),
                                {{names[0], QStringLiteral("spaceTab")},
                                 {names[1], QStringLiteral("objectsTab")},
                                 {names[2], QStringLiteral("architectTab")}},
                                content);
    connect(m_tabs, &Kit::Segmented::chosen, this, [this, names](int i) { act([=, this] { m_model.tab = names[i]; }); });
    col->addWidget(m_tabs);

    m_pages = new QStackedWidget(content);
    m_pages->addWidget(buildSpacePage());
    m_pages->addWidget(buildObjectsPage());
    m_pages->addWidget(buildArchitectPage());
    col->addWidget(m_pages);
    col->addStretch();
    scroll->setWidget(content);
    // The panel never scrolls sideways: its content takes the viewport's width.
    content->setMinimumWidth(10);
    return scroll;
}

QComboBox *ArchitectEditorSheet::picker(const QString &objectName, const QString &label, QVBoxLayout *into,
                                        std::function<void(const QString &)> chosen)
{
    // Label over the picker: the panel is narrow and some labels are long.
    auto *row = new QVBoxLayout;
    row->setSpacing(4);
    QLabel *title = Kit::plainLabel(label, Kit::TextStyle::body);
    title->setWordWrap(true);
    row->addWidget(title);
    auto *combo = Kit::name(new QComboBox, objectName, label);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(8);
    row->addWidget(combo);
    into->addLayout(row);
    connect(combo, &QComboBox::activated, this, [this, combo, chosen](int i) {
        const QString value = combo->itemData(i).toString();
        act([=] { chosen(value); });
    });
    return combo;
}

QWidget *ArchitectEditorSheet::swatches(const QString &title, const QString &prefix, QString Studio::*field,
                                        QLabel **heading, QList<QPushButton *> *buttons)
{
    auto *box = new QWidget;
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    *heading = Kit::plainLabel(QString(), Kit::TextStyle::headline, box);
    col->addWidget(*heading);
    auto *grid = new QGridLayout;
    const QStringList values = Palette::surfaces();
    for (int i = 0; i < values.size(); ++i) {
        const QString v = values[i];
        auto *b = Kit::name(new QPushButton(box), prefix + v, title + QLatin1Char(' ') + v);
        b->setFixedHeight(30);
        b->setFlat(true);
        b->setToolTip(Kit::plainToolTip(v));
        b->setProperty("swatch", v);
        connect(b, &QPushButton::clicked, this, [=, this] { act([=, this] { m_model.setText(field, v); }); });
        grid->addWidget(b, i / 4, i % 4);
        buttons->append(b);
    }
    col->addLayout(grid);
    return box;
}

QWidget *ArchitectEditorSheet::buildSpacePage()
{
    auto *page = new QWidget;
    auto *col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(16);
    col->addWidget(Kit::plainLabel(QStringLiteral("A tua sala"), Kit::TextStyle::boldTitle2, page));
    m_roomName = Kit::name(new QLineEdit(page), QStringLiteral("roomNameField"), QStringLiteral("Nome da sala"));
    m_roomName->setPlaceholderText(QStringLiteral("Nome da sala"));
    connect(m_roomName, &QLineEdit::textEdited, this,
            [this](const QString &t) { act([=, this] { m_model.roomName = t; }); });
    col->addWidget(m_roomName);

    auto stepper = [&](const QString &id, const QString &prefix, bool width) {
        auto *s = Kit::name(new QSpinBox(page), id, prefix);
        s->setRange(int(ArchitectEditor::minSize), int(ArchitectEditor::maxSize));
        s->setPrefix(prefix + QStringLiteral(": "));
        s->setSuffix(QStringLiteral(" células"));
        s->setKeyboardTracking(false);
        connect(s, &QSpinBox::valueChanged, this,
                [=, this](int v) { act([=, this] { m_model.setDimension(width, v); }); });
        col->addWidget(s);
        return s;
    };
    m_width = stepper(QStringLiteral("widthStepper"), QStringLiteral("Largura"), true);
    m_depth = stepper(QStringLiteral("depthStepper"), QStringLiteral("Profundidade"), false);
    QLabel *sizes = Kit::secondaryLabel(
        QStringLiteral("Uma sala por área. Aumenta a planta para acomodar mais postos e mobiliário. Para encolher, move "
                       "primeiro os objetos que estejam fora da nova área."),
        Kit::TextStyle::caption, page);
    sizes->setWordWrap(true);
    col->addWidget(sizes);
    m_unify = Kit::button(QStringLiteral("Unificar a planta numa sala"), QStringLiteral("unifyButton"), page);
    connect(m_unify, &QPushButton::clicked, this, [this] { act([this] { m_model.unify(); }); });
    col->addWidget(m_unify);
    col->addWidget(divider(page));
    col->addWidget(Kit::plainLabel(QStringLiteral("Paredes e portas"), Kit::TextStyle::headline, page));
    m_buildTool = picker(QStringLiteral("buildToolPicker"), QStringLiteral("Ferramenta"), col,
                         [this](const QString &v) { m_model.setBuildTool(v); });
    m_wallAxis = picker(QStringLiteral("wallAxisPicker"), QStringLiteral("Direção"), col,
                        [this](const QString &v) { m_model.wallAxis = v; });
    QLabel *walls = Kit::secondaryLabel(QStringLiteral("Clica numa célula da planta para editar a sua borda. Uma porta "
                                                       "cria passagem. Desfazer e Cancelar permitem rever as alterações."),
                                        Kit::TextStyle::caption, page);
    walls->setWordWrap(true);
    col->addWidget(walls);
    col->addWidget(swatches(QStringLiteral("Chão"), QStringLiteral("floorSwatch"), &Studio::floor, &m_floorHeading,
                            &m_floorSwatches));
    col->addWidget(swatches(QStringLiteral("Paredes"), QStringLiteral("wallSwatch"), &Studio::wall, &m_wallHeading,
                            &m_wallSwatches));
    m_pattern = picker(QStringLiteral("patternPicker"), QStringLiteral("Padrão do chão"), col,
                       [this](const QString &v) { m_model.setText(&Studio::pattern, v); });
    col->addWidget(divider(page));
    col->addWidget(Kit::plainLabel(QStringLiteral("Decorar"), Kit::TextStyle::headline, page));
    QLabel *decor = Kit::secondaryLabel(
        QStringLiteral("Cada objeto ocupa uma célula. Os tapetes ficam no chão e podem estar por baixo do mobiliário."),
        Kit::TextStyle::caption, page);
    decor->setWordWrap(true);
    col->addWidget(decor);
    QPushButton *catalogue = Kit::button(QStringLiteral("Abrir catálogo"), QStringLiteral("openCatalogueButton"), page);
    connect(catalogue, &QPushButton::clicked, this, [this] { act([this] { m_model.openCatalogue(); }); });
    col->addWidget(catalogue);
    return page;
}

QWidget *ArchitectEditorSheet::buildObjectsPage()
{
    auto *page = new QWidget;
    auto *col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(14);
    col->addWidget(Kit::plainLabel(QStringLiteral("Catálogo Ombrel"), Kit::TextStyle::boldTitle2, page));
    m_search = Kit::name(new QLineEdit(page), QStringLiteral("searchField"), QStringLiteral("Pesquisar mobiliário"));
    m_search->setPlaceholderText(QStringLiteral("Pesquisar mobiliário"));
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString &t) { act([=, this] { m_model.search = t; }); });
    col->addWidget(m_search);
    m_finish = picker(QStringLiteral("newFinishPicker"), QStringLiteral("Acabamento para novos objetos"), col,
                      [this](const QString &v) { m_model.finish = v; });

    auto *cards = new QWidget(page);
    m_cards = new QGridLayout(cards);
    m_cards->setContentsMargins(0, 0, 0, 0);
    m_cards->setVerticalSpacing(10);
    for (const Furnishing k : Furnishings::all()) {
        const QString name = Furnishings::rawValue(k);
        auto *card = Kit::name(new QPushButton(cards), QStringLiteral("card") + name, name);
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
        connect(card, &QPushButton::clicked, this, [=, this] { act([=, this] { m_model.arm(k); }); });
        m_cardButtons.append(card);
        m_cardSprites.append(sprite);
    }
    col->addWidget(cards);

    m_endTool = Kit::button(QStringLiteral("Terminar ferramenta"), QStringLiteral("endToolButton"), page);
    connect(m_endTool, &QPushButton::clicked, this, [this] { act([this] { m_model.endTool(); }); });
    col->addWidget(m_endTool);

    m_chosenPanel = new QWidget(page);
    m_chosenPanel->setObjectName(QStringLiteral("chosenPanel"));
    auto *panel = new QVBoxLayout(m_chosenPanel);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->setSpacing(14);
    panel->addWidget(divider(m_chosenPanel));
    m_chosenTitle = Kit::plainLabel(QString(), Kit::TextStyle::headline, m_chosenPanel);
    m_chosenTitle->setObjectName(QStringLiteral("chosenTitle"));
    panel->addWidget(m_chosenTitle);
    m_chosenFinish = picker(QStringLiteral("chosenFinishPicker"), QStringLiteral("Acabamento"), panel,
                            [this](const QString &v) { m_model.setChosenFinish(v); });
    auto *row = new QHBoxLayout;
    const std::pair<const char *, std::function<void()>> actions[] = {
        {"Mover", [this] { m_model.startMove(); }},
        {"Rodar", [this] { m_model.rotate(); }},
        {"Retirar", [this] { m_model.remove(); }},
    };
    const QStringList ids{QStringLiteral("moveButton"), QStringLiteral("rotateButton"), QStringLiteral("removeButton")};
    for (int i = 0; i < 3; ++i) {
        QPushButton *b = Kit::button(QString::fromUtf8(actions[i].first), ids[i], m_chosenPanel);
        const auto f = actions[i].second;
        connect(b, &QPushButton::clicked, this, [=, this] { act(f); });
        row->addWidget(b);
    }
    panel->addLayout(row);
    QPushButton *dup = Kit::button(QStringLiteral("Duplicar"), QStringLiteral("duplicateButton"), m_chosenPanel);
    connect(dup, &QPushButton::clicked, this, [this] { act([this] { m_model.duplicate(); }); });
    panel->addWidget(dup, 0, Qt::AlignLeft);
    m_orientation = Kit::secondaryLabel(QString(), Kit::TextStyle::caption, m_chosenPanel);
    m_orientation->setObjectName(QStringLiteral("orientation"));
    panel->addWidget(m_orientation);
    col->addWidget(m_chosenPanel);

    col->addWidget(divider(page));
    col->addWidget(Kit::plainLabel(QStringLiteral("Objetos na sala"), Kit::TextStyle::headline, page));
    m_objectList = new QVBoxLayout;
    m_objectList->setSpacing(4);
    col->addLayout(m_objectList);
    return page;
}

QWidget *ArchitectEditorSheet::buildArchitectPage()
{
    auto *page = new QWidget;
    auto *col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(18);
    m_advice = new QVBoxLayout;
    m_advice->setSpacing(12);
    col->addLayout(m_advice);
    col->addWidget(Kit::plainLabel(QStringLiteral("O teu Arquiteto"), Kit::TextStyle::boldTitle2, page));
    m_figure = new ArchitectFigure(page);
    col->addWidget(m_figure);
    m_skin = picker(QStringLiteral("skinPicker"), QStringLiteral("Pele"), col,
                    [this](const QString &v) { m_model.setLook(&Appearance::skin, v); });
    m_hair = picker(QStringLiteral("hairPicker"), QStringLiteral("Cabelo"), col,
                    [this](const QString &v) { m_model.setLook(&Appearance::hair, v); });
    m_hairstyle = picker(QStringLiteral("hairstylePicker"), QStringLiteral("Penteado"), col,
                         [this](const QString &v) { m_model.setLook(&Appearance::hairstyle, v); });
    m_outfit = picker(QStringLiteral("outfitPicker"), QStringLiteral("Roupa"), col,
                      [this](const QString &v) { m_model.setLook(&Appearance::outfit, v); });
    m_glasses = new Kit::Switch(QStringLiteral("Óculos"), QStringLiteral("glassesToggle"), page);
    connect(m_glasses, &Kit::Switch::changed, this, [this](bool on) { act([=, this] { m_model.setGlasses(on); }); });
    col->addWidget(m_glasses);
    QLabel *note = Kit::secondaryLabel(QStringLiteral("A aparência é guardada com a sala. Personaliza os restantes "
                                                      "agentes em Equipa e postos."),
                                       Kit::TextStyle::caption, page);
    note->setWordWrap(true);
    col->addWidget(note);
    return page;
}

// ---- Actions --------------------------------------------------------------

void ArchitectEditorSheet::act(const std::function<void()> &action)
{
    action();
    refresh();
}

void ArchitectEditorSheet::openApproval()
{
    if (!m_model.canReview() || m_approval)
        return;
    m_model.showApproval = true;
    auto *sheet = new QDialog(this);
    sheet->setObjectName(QStringLiteral("approvalSheet"));
    QVBoxLayout *col = Kit::sheetStack(sheet, 450, 18, 28);
    col->addWidget(Kit::plainLabel(QStringLiteral("Aprovar o novo espaço"), Kit::TextStyle::boldTitle2, sheet));
    QLabel *summary = Kit::plainLabel(m_model.approvalSummary(), Kit::TextStyle::body, sheet);
    summary->setObjectName(QStringLiteral("approvalSummary"));
    col->addWidget(summary);
    QLabel *warning = Kit::secondaryLabel(QStringLiteral("A sala atual será substituída por esta proposta. Os bots e "
                                                         "departamentos permanecem guardados."),
                                          Kit::TextStyle::body, sheet);
    warning->setWordWrap(true);
    col->addWidget(warning);
    auto *row = new QHBoxLayout;
    QPushButton *back = Kit::button(QStringLiteral("Voltar a editar"), QStringLiteral("backButton"), sheet);
    QPushButton *approve = Kit::button(QStringLiteral("Aprovar e aplicar"), QStringLiteral("approveButton"), sheet);
    Kit::setProminent(approve);
    row->addWidget(back);
    row->addStretch();
    row->addWidget(approve);
    col->addLayout(row);
    connect(back, &QPushButton::clicked, sheet, &QDialog::reject);
    connect(approve, &QPushButton::clicked, this, [this, sheet] {
        const bool saved = m_model.save();
        m_approval = nullptr;
        sheet->close();
        if (saved)
            accept();
        else
            showError();
    });
    m_approval = sheet;
    Kit::openSheet(sheet, [this] {
        m_model.showApproval = false;
        refresh();
    });
}

void ArchitectEditorSheet::showError()
{
    if (!m_store.error() || m_alert || m_approval || !isVisible())
        return;
    m_alert = Kit::alert(this, QStringLiteral("Não foi possível guardar"), *m_store.error(), {},
                         [this](int) { m_store.clearError(); });
}

// ---- Showing the model ----------------------------------------------------

void ArchitectEditorSheet::refresh()
{
    const ArchitectEditor &m = m_model;
    const std::optional<RoomObject> chosen = m.chosen();

    m_undo->setEnabled(!m.history.isEmpty());
    m_redo->setEnabled(!m.future.isEmpty());
    m_view->setCurrent(m.plan ? 0 : 1);
    m_planView->setPlan(m.draft, m.selection);
    m_roomView->setWorld(m.preview());
    m_roomView->setSelectedObject(m.selection);
    m_preview->setCurrentIndex(m.plan ? 0 : 1);
    m_statusIcon->setPixmap(Kit::symbolIcon(m.statusSymbol(), 16).pixmap(16, 16));
    m_statusIcon->setAccessibleName(m.statusSymbol());
    m_note->setText(m.note);
    m_summary->setText(m.summary());
    m_review->setEnabled(m.canReview());

    const QStringList tabs{ArchitectEditor::spaceTab(), ArchitectEditor::objectsTab(), ArchitectEditor::architectTab()};
    const int page = std::max<qsizetype>(0, tabs.indexOf(m.tab));
    m_tabs->setCurrent(page);
    m_pages->setCurrentIndex(page);

    // Space.
    if (m_roomName->text() != m.roomName)
        m_roomName->setText(m.roomName);
    for (auto [box, value] : {std::pair(m_width, m.draft.width), std::pair(m_depth, m.draft.depth)}) {
        const QSignalBlocker block(box);
        box->setValue(int(std::clamp(value, qint64(-1000000), qint64(1000000))));
    }
    m_unify->setVisible(m.canUnify());
    Kit::fillPicker(m_buildTool, same(ArchitectEditor::buildTools()), m.buildTool);
    Kit::fillPicker(m_wallAxis, ArchitectEditor::wallAxes(), m.wallAxis);
    Kit::fillPicker(m_pattern, same(ArchitectEditor::patterns()), m.draft.pattern);
    auto ring = [](const QList<QPushButton *> &buttons, const QString &current) {
        for (QPushButton *b : buttons) {
            const QString v = b->property("swatch").toString();
            const bool on = v == current;
            b->setStyleSheet(QStringLiteral("QPushButton { background: %1; border-radius: 5px; border: 2px solid %2; }")
                                 .arg(rgba(paletteColour(v)), on ? QStringLiteral("white") : QStringLiteral("transparent")));
            b->setProperty("ringed", on);
        }
    };
    m_floorHeading->setText(QStringLiteral("Chão: ") + m.draft.floor);
    m_wallHeading->setText(QStringLiteral("Paredes: ") + m.draft.wall);
    ring(m_floorSwatches, m.draft.floor);
    ring(m_wallSwatches, m.draft.wall);

    // Objects.
    if (m_search->text() != m.search)
        m_search->setText(m.search);
    Kit::fillPicker(m_finish, same(Palette::finishes()), m.finish);
    const QList<Furnishing> shown = m.catalogue();
    const QList<Furnishing> all = Furnishings::all();
    for (QPushButton *card : m_cardButtons)
        m_cards->removeWidget(card);
    int n = 0;
    for (int i = 0; i < all.size(); ++i) {
        QPushButton *card = m_cardButtons[i];
        const bool visible = shown.contains(all[i]);
        card->setVisible(visible);
        m_cardSprites[i]->setObject(RoomObject(all[i], 0, 0, 0, m.finish, QUuid()));
        const bool armed = m.placing == all[i];
        card->setProperty("armed", armed);
        card->setStyleSheet(QStringLiteral("QPushButton { background: %1; border-radius: 10px; border: none; }")
                                .arg(armed ? rgba(paletteColour(QStringLiteral("Lima"), 0.2))
                                           : QStringLiteral("rgba(255,255,255,10)")));
        if (visible) {
            m_cards->addWidget(card, n / 2, n % 2);
            ++n;
        }
    }
    m_endTool->setVisible(m.placing || m.moving);
    m_chosenPanel->setVisible(bool(chosen));
    if (chosen) {
        m_chosenTitle->setText(ArchitectEditor::title(*chosen));
        m_orientation->setText(ArchitectEditor::orientation(*chosen));
        Kit::fillPicker(m_chosenFinish, same(Palette::finishes()), chosen->finish);
    }
    refreshObjects();

    // Architect.
    refreshAdvice();
    m_figure->setLook(m.draft.architect);
    Kit::fillPicker(m_skin, same(ArchitectEditor::skins()), m.draft.architect.skin);
    Kit::fillPicker(m_hair, same(ArchitectEditor::hairs()), m.draft.architect.hair);
    Kit::fillPicker(m_hairstyle, same(ArchitectEditor::hairstyles()), m.draft.architect.hairstyle);
    Kit::fillPicker(m_outfit, same(Palette::finishes()), m.draft.architect.outfit);
    m_glasses->setValue(m.draft.architect.glasses);
}

void ArchitectEditorSheet::refreshObjects()
{
    while (QLayoutItem *item = m_objectList->takeAt(0)) {
        // The row clicked may be the one asking for this rebuild.
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const QList<RoomObject> &objects = m_model.draft.objects;
    for (int i = 0; i < objects.size(); ++i) {
        const RoomObject &o = objects[i];
        const QString title = ArchitectEditor::title(o);
        QPushButton *row = Kit::button(title, QStringLiteral("objectRow%1").arg(i));
        row->setFlat(true);
        row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; padding: 2px; }"));
        Kit::setTextColor(row, m_model.selection == o.id ? paletteColour(QStringLiteral("Lima")) : QColor(Qt::white));
        const QUuid id = o.id;
        connect(row, &QPushButton::clicked, this, [=, this] { act([=, this] { m_model.select(id); }); });
        m_objectList->addWidget(row);
    }
}

void ArchitectEditorSheet::refreshAdvice()
{
    while (QLayoutItem *item = m_advice->takeAt(0)) {
        // The row clicked may be the one asking for this rebuild.
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    m_advice->addWidget(Kit::plainLabel(QStringLiteral("Sugestões do Arquiteto"), Kit::TextStyle::headline));
    QLabel *lead = Kit::secondaryLabel(QStringLiteral("Conselhos locais atualizados com a planta. Não precisam de API e "
                                                      "só alteram a pré-visualização quando escolhes uma sugestão."),
                                       Kit::TextStyle::caption);
    lead->setWordWrap(true);
    m_advice->addWidget(lead);
    const QList<ArchitectAdvice> lines = m_model.advice();
    for (int i = 0; i < lines.size(); ++i) {
        QLabel *text = Kit::plainLabel(lines[i].text, Kit::TextStyle::body);
        text->setWordWrap(true);
        text->setObjectName(QStringLiteral("adviceText%1").arg(i));
        m_advice->addWidget(text);
        if (lines[i].button.isEmpty())
            continue;
        const ArchitectAdvice::Action action = lines[i].action;
        static const QStringList ids{QString(), QStringLiteral("adviceDesk"), QStringLiteral("advicePlant"),
                                     QStringLiteral("adviceArmchair"), QStringLiteral("adviceFloor")};
        QPushButton *b = Kit::button(lines[i].button, ids[int(action)]);
        connect(b, &QPushButton::clicked, this, [=, this] { act([=, this] { m_model.follow(action); }); });
        m_advice->addWidget(b, 0, Qt::AlignLeft);
    }
}
