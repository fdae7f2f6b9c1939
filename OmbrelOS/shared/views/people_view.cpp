#include "shared/views/people_view.h"

#include "agents/local_function.h"
#include "agents/team_editor.h"
#include "core/date_text.h"
#include "office/palette.h"
#include "shared/views/avatar_view.h"
#include "shared/views/figure_thumbnail.h"
#include "office/workstations.h"
#include "agents/agent_removal.h"
#include "core/text.h"
#include "ui/buttons.h"
#include "ui/controls.h"
#include "ui/focus.h"
#include "ui/kit.h"
#include "ui/lines_label.h"
#include "world/store.h"

#include <QComboBox>
#include <QFrame>
#include <QMessageBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>

namespace {
const QString kReviewed = QStringLiteral("Perfil guardado.");

// A list row: a full-width row button holding its own content, the chosen
// one on a lime wash.
QPushButton *row(const QString &objectName, const QString &name, bool selected, QWidget *parent)
{
    auto *button = Kit::RowButton::withFace(objectName, name, parent);
    button->setMinimumHeight(44);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (selected) {
        const Palette::Rgb c = Palette::color(QStringLiteral("Lima"));
        button->setFill(Kit::rgb({c.r, c.g, c.b}, 0.15), 6);
    }
    return button;
}

QComboBox *textPicker(const QString &objectName, const QString &label, const QStringList &options, const QString &current,
                      QWidget *parent)
{
    auto *picker = Kit::name(new QComboBox(parent), objectName, label);
    QList<std::pair<QString, QString>> entries;
    for (const QString &o : options)
        entries.append({o, o});
    Kit::fillPicker(picker, entries, current);
    return picker;
}

QHBoxLayout *labelled(const QString &label, QWidget *control)
{
    auto *line = new QHBoxLayout;
    QLabel *text = Kit::fieldLabel(label, control);
    text->setMinimumWidth(150);
    line->addWidget(text);
    line->addWidget(control, 1);
    return line;
}

} // namespace

PeopleView::PeopleView(Store &store, QWidget *parent)
    : QDialog(parent), m_store(store), m_editing(TeamEditor::blankDraft(false)),
      m_permission(TeamEditor::defaultPermission())
{
    setObjectName(QStringLiteral("peopleSheet"));
    setWindowTitle(QStringLiteral("Pessoas e agentes"));
    setFixedSize(880, 720);

    // Opening on the first agent, when the space has any.
    if (m_editing.name.isEmpty() && !m_store.world().bots.isEmpty()) {
        const Bot &first = m_store.world().bots.first();
        m_editing = first;
        m_appearance = TeamEditor::agentLook(first);
        if (first.permissions)
            m_permission = *first.permissions;
    }

    auto *split = new QHBoxLayout(this);
    split->setContentsMargins(0, 0, 0, 0);
    split->setSpacing(0);

    auto *column = new QWidget(this);
    column->setFixedWidth(240);
    auto *left = new QVBoxLayout(column);
    left->setContentsMargins(14, 18, 14, 14);
    left->setSpacing(10);
    left->addWidget(Kit::plainLabel(QStringLiteral("Pessoas e agentes"), Kit::TextStyle::boldTitle2));
    m_search = Kit::name(new QLineEdit(column), QStringLiteral("peopleSearch"), QStringLiteral("Pesquisar"));
    m_search->setPlaceholderText(QStringLiteral("Pesquisar"));
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_query = text;
        rebuildList();
    });
    left->addWidget(m_search);
    QPushButton *newAgent = Kit::button(QStringLiteral("Novo agente"), QStringLiteral("peopleNewAgent"), column);
    connect(newAgent, &QPushButton::clicked, this, &PeopleView::startNewAgent);
    left->addWidget(newAgent);
    auto *listScroll = new QScrollArea(column);
    Kit::nameRegion(listScroll, QStringLiteral("Pessoas e agentes"));
    listScroll->setWidgetResizable(true);
    listScroll->setFrameShape(QFrame::NoFrame);
    listScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listBox = new QWidget(listScroll);
    m_listStack = new QVBoxLayout(m_listBox);
    m_listStack->setContentsMargins(0, 0, 0, 0);
    m_listStack->setSpacing(2);
    m_listStack->setAlignment(Qt::AlignTop);
    listScroll->setWidget(m_listBox);
    Kit::tabThrough(listScroll);
    left->addWidget(listScroll, 1);
    QPushButton *close = Kit::button(QStringLiteral("Fechar"), QStringLiteral("peopleClose"), column);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    left->addWidget(close);
    split->addWidget(column);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    split->addWidget(divider);

    m_formScroll = new QScrollArea(this);
    m_formScroll->setObjectName(QStringLiteral("peopleForm"));
    Kit::nameRegion(m_formScroll, QString()); // named by the form's title
    m_formScroll->setWidgetResizable(true);
    m_formScroll->setFrameShape(QFrame::NoFrame);
    Kit::tabThrough(m_formScroll);
    split->addWidget(m_formScroll, 1);

    // A commit may come from inside a button of the form: redraw on the next turn.
    connect(&m_store, &Store::worldChanged, this, [this] { m_soon.request(); });
    rebuildList();
    rebuildForm();
}

bool PeopleView::existing() const
{
    for (const Bot &b : m_store.world().bots)
        if (b.id == m_editing.id)
            return true;
    return false;
}

// The name a workstation is looked up and added under. A stored agent's
// desk belongs to its stored name: an unsaved rename must not leave a desk
// under a name no agent carries.
QString PeopleView::personKey() const
{
    if (m_core)
        return *m_core;
    for (const Bot &b : m_store.world().bots)
        if (b.id == m_editing.id)
            return b.name;
    return m_editing.name;
}

void PeopleView::selectCore(const QString &name)
{
    m_core = name;
    m_appearance = Workstations::appearance(m_store.world(), name);
    m_error.clear();
    rebuildList();
    rebuildForm();
}

void PeopleView::selectAgent(const Bot &agent)
{
    m_core.reset();
    m_error.clear();
    m_editing = agent;
    m_appearance = TeamEditor::agentLook(agent);
    m_permission = agent.permissions.value_or(TeamEditor::defaultPermission());
    rebuildList();
    rebuildForm();
}

void PeopleView::startNewAgent()
{
    m_core.reset();
    m_editing = TeamEditor::blankDraft(true);
    m_appearance = Appearance();
    m_permission = TeamEditor::defaultPermission();
    rebuildList();
    rebuildForm();
}

void PeopleView::chooseFunction(LocalFunction function)
{
    m_editing.localFunction = function;
    if (const auto written = TeamEditor::roleAndDepartment(function)) {
        m_editing.role = written->first;
        m_editing.department = written->second;
    }
    rebuildForm();
}

void PeopleView::setError(const QString &text)
{
    m_error = text;
    if (m_message) {
        m_message->setText(text);
        m_message->setVisible(!text.isEmpty());
    }
}

void PeopleView::save()
{
    if (m_core) {
        const QString name = *m_core;
        const Appearance look = m_appearance;
        if (m_store.commit([&](World &w) { TeamEditor::saveCore(w, name, look); }))
            setError(kReviewed);
        return;
    }
    const Bot agent = TeamEditor::toStore(m_editing, m_appearance, m_permission);
    if (const auto refusal = TeamEditor::nameRefusal(m_store.world(), agent)) {
        setError(*refusal);
        return;
    }
    const bool existed = existing();
    const bool createStation = m_createStation;
    const Instant at = m_store.now();
    if (m_store.commit([&](World &w) { TeamEditor::saveAgent(w, agent, existed, createStation, at); })) {
        m_editing = agent;
        setError(kReviewed);
    } else {
        setError(m_store.error().value_or(QStringLiteral("Erro ao guardar.")));
    }
}

void PeopleView::addStation()
{
    const QString key = personKey();
    m_store.commit([&](World &w) { Workstations::addWorkstation(w, key); });
}

// Saving a stored agent already runs its function once, forced: running it
// again here would run it twice per press.
void PeopleView::runNow()
{
    save();
    if (m_error == kReviewed)
        setError(QStringLiteral("Função executada. O resultado está no histórico abaixo."));
}

void PeopleView::askToSave()
{
    const QString name = m_core ? *m_core : m_editing.name;
    Kit::alert(this, QStringLiteral("Guardar o perfil de ") + name + QStringLiteral("?"), QString(),
               {{QStringLiteral("Cancelar"), Kit::AlertRole::cancel, QStringLiteral("peopleConfirmCancel")},
                {QStringLiteral("Aprovar e guardar"), Kit::AlertRole::normal, QStringLiteral("peopleConfirmSave")}},
               [this](int index) {
                   if (index == 1)
                       save();
               })
        ->setObjectName(QStringLiteral("peopleSaveConfirmation"));
}

void PeopleView::askToRemove()
{
    const QUuid id = m_editing.id;
    Kit::alert(this, QStringLiteral("Eliminar este agente?"),
               QStringLiteral("O perfil fica recuperável na Equipa. As tarefas passam para ti; o mobiliário e o "
                              "histórico são preservados."),
               {{QStringLiteral("Cancelar"), Kit::AlertRole::cancel, QStringLiteral("peopleRemoveCancel")},
                {QStringLiteral("Eliminar"), Kit::AlertRole::destructive, QStringLiteral("peopleRemoveConfirm")}},
               [this, id](int index) {
                   if (index == 1 && m_store.commit([&](World &w) { Agents::removeAgent(w, id); }))
                       accept();
               })
        ->setObjectName(QStringLiteral("peopleRemoveAlert"));
}

void PeopleView::rebuildList()
{
    while (QLayoutItem *item = m_listStack->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const TeamEditor::CoreCharacter &c : TeamEditor::coreCharacters()) {
        if (!TeamEditor::admits(c.name, m_query))
            continue;
        QPushButton *b = row(QStringLiteral("peopleCore:") + c.name, c.name, m_core && *m_core == c.name, m_listBox);
        auto *line = new QHBoxLayout(b);
        line->setContentsMargins(8, 4, 8, 4);
        line->addWidget(Kit::symbolLabel(c.symbol, 18, b));
        line->addWidget(Kit::plainLabel(c.name, Kit::TextStyle::body, b), 1);
        const QString picked = c.name;
        connect(b, &QPushButton::clicked, this, [this, picked] { selectCore(picked); });
        m_listStack->addWidget(b);
    }
    auto *divider = new QFrame(m_listBox);
    divider->setFrameShape(QFrame::HLine);
    m_listStack->addWidget(divider);
    for (const Bot &agent : m_store.world().bots) {
        if (!TeamEditor::admits(agent.name, m_query))
            continue;
        QPushButton *b = row(QStringLiteral("peopleAgent:") + agent.id.toString(QUuid::WithoutBraces), agent.name,
                             agent.id == m_editing.id, m_listBox);
        b->setMinimumHeight(48);
        auto *line = new QHBoxLayout(b);
        line->setContentsMargins(6, 4, 6, 4);
        line->addWidget(new FigureThumbnail(TeamEditor::agentLook(agent), QSize(30, 40), b));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        // A long name ends in "…" within the list's width.
        texts->addWidget(new Kit::LinesLabel(agent.name, Kit::font(Kit::TextStyle::boldBody), 1, b));
        texts->addWidget(Kit::secondaryLabel(agent.isSuspended() ? QStringLiteral("Suspenso") : agent.department,
                                             Kit::TextStyle::caption, b));
        line->addLayout(texts, 1);
        const Bot picked = agent;
        connect(b, &QPushButton::clicked, this, [this, picked] { selectAgent(picked); });
        m_listStack->addWidget(b);
    }
}

void PeopleView::refreshSaveEnabled()
{
    if (!m_saveButton)
        return;
    const bool blank = !m_core && (m_editing.name.trimmed().isEmpty() || m_editing.role.trimmed().isEmpty()
                                   || m_editing.department.trimmed().isEmpty());
    m_saveButton->setEnabled(!blank);
}

void PeopleView::refreshStationBlock()
{
    if (!m_stationLine)
        return;
    const World &w = m_store.world();
    const bool has = w.workstations && w.workstations->contains(personKey());
    m_stationLine->setText(has ? QStringLiteral("Posto de trabalho atribuído") : QStringLiteral("Sem posto atribuído"));
    if (m_addStation)
        m_addStation->setVisible(!has && (m_core || existing()));
}

void PeopleView::rebuildForm()
{
    // Keep the place the user was reading: a save redraws the form.
    const QString shown = m_core ? *m_core : m_editing.id.toString();
    const int scrolled = shown == m_shownProfile ? m_formScroll->verticalScrollBar()->value() : 0;
    m_shownProfile = shown;
    QWidget *old = m_formScroll->takeWidget();
    if (old)
        old->deleteLater();
    m_figure = nullptr;
    m_saveButton = nullptr;
    m_stationLine = nullptr;
    m_addStation = nullptr;
    m_message = nullptr;

    auto *form = new QWidget(m_formScroll);
    auto *stack = new QVBoxLayout(form);
    stack->setContentsMargins(24, 24, 24, 24);
    stack->setSpacing(12);

    buildHeader(stack, form);
    if (m_core) {
        buildCoreCaption(stack);
    } else {
        buildIdentity(stack, form);
        buildFunction(stack, form);
        buildAIOptions(stack, form);
    }
    buildLook(stack, form);
    buildStation(stack, form);
    if (!m_core)
        buildLastReport(stack, form);
    buildActions(stack, form);
    stack->addStretch(1); // a short form sits at the top

    m_formScroll->setWidget(form);
    QTimer::singleShot(0, m_formScroll, [scroll = m_formScroll, scrolled] { scroll->verticalScrollBar()->setValue(scrolled); });
}

// The title and the figure, which follows the look at once.
void PeopleView::buildHeader(QVBoxLayout *stack, QWidget *form)
{
    auto *header = new QHBoxLayout;
    QLabel *title = Kit::plainLabel(m_core ? *m_core : existing() ? QStringLiteral("Editar funcionário") : QStringLiteral("Novo funcionário"),
                                    Kit::TextStyle::boldTitle);
    title->setObjectName(QStringLiteral("peopleTitle"));
    m_formScroll->setAccessibleName(title->text());
    header->addWidget(title);
    header->addStretch();
    m_figure = new AvatarView(m_appearance, QString(), false, form);
    m_figure->setObjectName(QStringLiteral("peopleFigure"));
    header->addWidget(m_figure);
    stack->addLayout(header);
}

// What a member of the core team is for: they have no form of their own.
void PeopleView::buildCoreCaption(QVBoxLayout *stack)
{
    const QString caption = *m_core == QLatin1String("Tu") ? QStringLiteral("O teu perfil pessoal")
                            : *m_core == QLatin1String("Arquiteto")
                                ? QStringLiteral("Planta, mobiliário e sugestões de organização. Funciona sem IA.")
                                : QStringLiteral("Gestão de perfis, funções e postos. Funciona sem IA.");
    stack->addWidget(Kit::secondaryLabel(caption));
}

// Name, responsibility and department.
void PeopleView::buildIdentity(QVBoxLayout *stack, QWidget *form)
{
    const auto field = [&](const QString &label, const QString &objectName, const QString &value,
                           std::function<void(const QString &)> write) {
        auto *edit = new Kit::TextField(label, objectName, form);
        edit->setValue(value);
        edit->setPlaceholderText(label);
        connect(edit, &Kit::TextField::changed, this, [this, write](const QString &text) {
            write(text);
            refreshSaveEnabled();
            refreshStationBlock();
        });
        stack->addLayout(labelled(label, edit));
    };
    field(QStringLiteral("Nome"), QStringLiteral("peopleName"), m_editing.name, [this](const QString &t) { m_editing.name = t; });
    field(QStringLiteral("Responsabilidade"), QStringLiteral("peopleRole"), m_editing.role,
          [this](const QString &t) { m_editing.role = t; });
    field(QStringLiteral("Departamento"), QStringLiteral("peopleDepartment"), m_editing.department,
          [this](const QString &t) { m_editing.department = t; });
}

// The local function, what it does and the settings it takes.
void PeopleView::buildFunction(QVBoxLayout *stack, QWidget *form)
{
    auto *function = Kit::name(new QComboBox(form), QStringLiteral("peopleFunction"), QStringLiteral("Função"));
    QList<std::pair<QString, QString>> entries;
    for (LocalFunction f : LocalFunctions::all())
        entries.append({LocalFunctions::title(f), QString::number(int(f))});
    Kit::fillPicker(function, entries, QString::number(int(m_editing.function())));
    connect(function, &QComboBox::activated, this, [this, function](int index) {
        const int value = function->itemData(index).toString().toInt();
        // Rebuilding deletes the picker that sent this: wait for the next turn.
        QTimer::singleShot(0, this, [this, value] { chooseFunction(LocalFunction(value)); });
    });
    stack->addLayout(labelled(QStringLiteral("Função"), function));

    if (!existing()) {
        auto *station = new Kit::Switch(QStringLiteral("Criar ou atribuir posto de trabalho ao guardar"),
                                        QStringLiteral("peopleCreateStation"), form);
        station->bind([this] { return m_createStation; }, [this](bool on) { m_createStation = on; });
        stack->addWidget(station, 0, Qt::AlignLeft);
    }
    QLabel *detail = Kit::secondaryLabel(LocalFunctions::detail(m_editing.function()), Kit::TextStyle::callout, form);
    detail->setObjectName(QStringLiteral("peopleFunctionDetail"));
    detail->setWordWrap(true);
    stack->addWidget(detail);

    const LocalFunction fn = m_editing.function();
    if (m_editing.localFunction && (fn == LocalFunction::deadlines || fn == LocalFunction::financial))
        buildNoticeDays(stack, form);
    if (m_editing.localFunction && fn == LocalFunction::monthlyPlanning) {
        auto *allow = new Kit::Switch(QStringLiteral("Permitir criar planeamentos e tarefas dos modelos configurados"),
                                      QStringLiteral("peopleAllowCreation"), form);
        allow->bind([this] { return m_editing.allowLocalCreation.value_or(true); },
                    [this](bool on) { m_editing.allowLocalCreation = on; });
        stack->addWidget(allow, 0, Qt::AlignLeft);
    }
}

// How many days ahead the deadline and payment functions warn.
void PeopleView::buildNoticeDays(QVBoxLayout *stack, QWidget *form)
{
    const qint64 days = m_editing.noticeDays.value_or(3);
    auto *line = new QHBoxLayout;
    QLabel *label = Kit::plainLabel(QStringLiteral("Antecedência dos avisos: %1 dias").arg(days));
    label->setObjectName(QStringLiteral("peopleNoticeLabel"));
    auto *stepper = Kit::name(new QSpinBox(form), QStringLiteral("peopleNoticeDays"),
                              QStringLiteral("Antecedência dos avisos"));
    stepper->setRange(1, 30);
    stepper->setValue(int(std::clamp<qint64>(days, 1, 30)));
    connect(stepper, &QSpinBox::valueChanged, this, [this, label](int v) {
        m_editing.noticeDays = v;
        label->setText(QStringLiteral("Antecedência dos avisos: %1 dias").arg(v));
    });
    line->addWidget(label);
    line->addWidget(stepper);
    line->addStretch();
    stack->addLayout(line);
}

// The AI instructions, folded away unless asked for.
void PeopleView::buildAIOptions(QVBoxLayout *stack, QWidget *form)
{
    auto *disclosure = new Kit::Disclosure(QStringLiteral("Capacidades com IA · opcional"),
                                           QStringLiteral("peopleAIOptions"), form);
    disclosure->keepIn(m_aiOptions);
    stack->addWidget(disclosure);
    auto *ai = new QWidget(form);
    auto *aiStack = new QVBoxLayout(ai);
    aiStack->setContentsMargins(16, 0, 0, 0);
    QLabel *note = Kit::secondaryLabel(
        QStringLiteral("Estas instruções só são usadas em propostas de IA, quando houver uma API configurada."),
        Kit::TextStyle::caption, ai);
    note->setWordWrap(true);
    aiStack->addWidget(note);
    aiStack->addWidget(Kit::plainLabel(QStringLiteral("Instruções"), Kit::TextStyle::headline, ai));
    auto *routine = new Kit::TextArea(QStringLiteral("Instruções"), QStringLiteral("peopleRoutine"), ai);
    routine->setPlainText(m_editing.routine);
    routine->setFixedHeight(80);
    connect(routine, &QPlainTextEdit::textChanged, this, [this, routine] { m_editing.routine = routine->toPlainText(); });
    aiStack->addWidget(routine);
    aiStack->addWidget(Kit::plainLabel(QStringLiteral("Limites para propostas com IA"), Kit::TextStyle::headline, ai));
    auto *permission =
        new Kit::TextArea(QStringLiteral("Limites para propostas com IA"), QStringLiteral("peoplePermission"), ai);
    permission->setPlainText(m_permission);
    permission->setFixedHeight(60);
    connect(permission, &QPlainTextEdit::textChanged, this, [this, permission] { m_permission = permission->toPlainText(); });
    aiStack->addWidget(permission);
    disclosure->fold(ai);
    stack->addWidget(ai);
}

// The look, for everyone; the suspension, for agents.
void PeopleView::buildLook(QVBoxLayout *stack, QWidget *form)
{
    const auto lookPicker = [&](const QString &label, const QString &objectName, const QStringList &options,
                                QString Appearance::*field) {
        QComboBox *picker = textPicker(objectName, label, options, m_appearance.*field, form);
        connect(picker, &QComboBox::activated, this, [this, picker, field](int index) {
            m_appearance.*field = picker->itemText(index);
            if (m_figure)
                m_figure->setAppearance(m_appearance);
        });
        stack->addLayout(labelled(label, picker));
    };
    lookPicker(QStringLiteral("Pele"), QStringLiteral("peopleSkin"),
               {QStringLiteral("Claro"), QStringLiteral("Mel"), QStringLiteral("Escuro pele")}, &Appearance::skin);
    lookPicker(QStringLiteral("Cabelo"), QStringLiteral("peopleHair"),
               {QStringLiteral("Escuro"), QStringLiteral("Castanho"), QStringLiteral("Loiro"), QStringLiteral("Branco")},
               &Appearance::hair);
    lookPicker(QStringLiteral("Penteado"), QStringLiteral("peopleHairstyle"),
               {QStringLiteral("Curto"), QStringLiteral("Comprido"), QStringLiteral("Sem cabelo")}, &Appearance::hairstyle);
    lookPicker(QStringLiteral("Roupa"), QStringLiteral("peopleOutfit"), Palette::finishes(), &Appearance::outfit);
    auto *glasses = new Kit::Switch(QStringLiteral("Óculos"), QStringLiteral("peopleGlasses"), form);
    glasses->bind([this] { return m_appearance.glasses; }, [this](bool on) {
        m_appearance.glasses = on;
        if (m_figure)
            m_figure->setAppearance(m_appearance);
    });
    stack->addWidget(glasses, 0, Qt::AlignLeft);
    if (!m_core) {
        auto *suspend = new Kit::Switch(QStringLiteral("Suspender funcionário"), QStringLiteral("peopleSuspended"), form);
        suspend->bind([this] { return m_editing.isSuspended(); }, [this](bool on) {
            m_editing.suspended = on;
            // "Executar função agora" is not offered for a suspended agent.
            QTimer::singleShot(0, this, &PeopleView::rebuildForm);
        });
        stack->addWidget(suspend, 0, Qt::AlignLeft);
    }
}

// The workstation line, and the function that can run at once: a stored
// agent's, unless suspended.
void PeopleView::buildStation(QVBoxLayout *stack, QWidget *form)
{
    m_stationLine = Kit::secondaryLabel(QString(), Kit::TextStyle::caption, form);
    m_stationLine->setObjectName(QStringLiteral("peopleStationLine"));
    stack->addWidget(m_stationLine);
    m_addStation = Kit::button(QStringLiteral("Adicionar posto completo"), QStringLiteral("peopleAddStation"), form);
    connect(m_addStation, &QPushButton::clicked, this, &PeopleView::addStation);
    stack->addWidget(m_addStation, 0, Qt::AlignLeft);
    refreshStationBlock();

    if (!m_core && existing() && m_editing.localFunction && m_editing.function() != LocalFunction::none
        && !m_editing.isSuspended()) {
        QPushButton *run = Kit::button(QStringLiteral("Executar função agora"), QStringLiteral("peopleRunNow"), form);
        connect(run, &QPushButton::clicked, this, &PeopleView::runNow);
        stack->addWidget(run, 0, Qt::AlignLeft);
    }
}

// The agent's latest local report, when it has one.
void PeopleView::buildLastReport(QVBoxLayout *stack, QWidget *form)
{
    const WorkspaceData records = m_store.world().workspace();
    if (!records.localReports)
        return;
    for (const LocalReport &r : *records.localReports)
        if (r.agentID == m_editing.id) {
            QLabel *when = Kit::plainLabel(QStringLiteral("Última execução · ") + Text::abbreviatedDateTime(r.date),
                                           Kit::TextStyle::caption, form);
            when->setObjectName(QStringLiteral("peopleLastRun"));
            stack->addWidget(when);
            QLabel *text = Kit::plainLabel(r.text, Kit::TextStyle::body, form);
            text->setObjectName(QStringLiteral("peopleLastReport"));
            text->setWordWrap(true);
            text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
            stack->addWidget(text);
            return;
        }
}

// The message line and the buttons: remove (a stored agent) and save.
void PeopleView::buildActions(QVBoxLayout *stack, QWidget *form)
{
    m_message = Kit::plainLabel(m_error, Kit::TextStyle::body, form);
    m_message->setObjectName(QStringLiteral("peopleMessage"));
    m_message->setWordWrap(true);
    Kit::setTextColor(m_message, Kit::Color::orange);
    m_message->setVisible(!m_error.isEmpty());
    stack->addWidget(m_message);

    auto *actions = new QHBoxLayout;
    if (!m_core && existing()) {
        QPushButton *remove = Kit::button(QStringLiteral("Eliminar agente"), QStringLiteral("peopleRemove"), form);
        connect(remove, &QPushButton::clicked, this, &PeopleView::askToRemove);
        actions->addWidget(remove);
    }
    actions->addStretch();
    m_saveButton = Kit::button(QStringLiteral("Rever e guardar"), QStringLiteral("peopleSave"), form);
    Kit::setProminent(m_saveButton);
    connect(m_saveButton, &QPushButton::clicked, this, &PeopleView::askToSave);
    actions->addWidget(m_saveButton);
    stack->addLayout(actions);
    refreshSaveEnabled();
}
