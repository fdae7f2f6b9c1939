/*
 * Builds the blocks of a profile form as widgets bound to a draft held by the view. The blocks
 * fill their controls from m_editing, m_appearance or m_permission and connect them so that an
 * edit goes straight back to those members; the store is changed only by the actions behind the
 * buttons. Edits that change which blocks are shown ask for a rebuild on the next event loop turn,
 * while others at most update the figure, the station line or the save button in place. The
 * pointers kept for this belong to the current form and are cleared at each rebuild.
 */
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
#include "ui/text_size.h"
#include "ui/lines_label.h"
#include "world/store.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QMessageBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>

// The blocks of the profile form, top to bottom; rebuildForm puts them
// together.

namespace {

// Each option is its own value: the text shown is also the entry's data, so rewording an option
// changes what is stored for a look.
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
    // The shared minimum width lines up the controls of separate rows, as no grid joins them.
    text->setMinimumWidth(Kit::textScaled(150));
    line->addWidget(text);
    line->addWidget(control, 1);
    return line;
}

} // namespace

// The title and the figure, which follows the look at once.
void PeopleView::buildHeader(QVBoxLayout *stack, QWidget *form)
{
    auto *header = new QHBoxLayout;
    // A core member's name wins over the agent draft, which stays in m_editing while a core member
    // is shown. existing() asks the store, so the title turns from new to edit once the first save
    // has gone through and the form is rebuilt.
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
    // Needs m_core to be set; rebuildForm calls it only then. A name other than the two tested
    // gets the last caption.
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
        // Filled before changed is connected, so that only later edits reach write; the save
        // button does not exist yet at this point.
        edit->setValue(value);
        edit->setPlaceholderText(label);
        connect(edit, &Kit::TextField::changed, this, [this, write](const QString &text) {
            write(text);
            refreshSaveEnabled();
            // A draft that is not stored looks up its workstation by the typed name, so the
            // station line can change with the text. For a stored agent the key stays the stored
            // name.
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
    // The entry's data is the enum value as decimal text; the handler turns it back with toInt and
    // a cast.
    for (LocalFunction f : LocalFunctions::all())
        entries.append({LocalFunctions::title(f), QString::number(int(f))});
    Kit::fillPicker(function, entries, QString::number(int(m_editing.function())));
    connect(function, &QComboBox::activated, this, [this, function](int index) {
        const int value = function->itemData(index).toString().toInt();
        // Rebuilding deletes the picker that sent this: wait for the next turn.
        QTimer::singleShot(0, this, [this, value] { chooseFunction(LocalFunction(value)); });
    });
    stack->addLayout(labelled(QStringLiteral("Função"), function));

    // Offered only before the first save. The choice lives in m_createStation, so it outlasts the
    // rebuild that a change of function brings.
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
    // localFunction is optional and function() yields a value either way, so both are tested:
    // without a function set in the draft no settings are shown.
    if (m_editing.localFunction && (fn == LocalFunction::deadlines || fn == LocalFunction::financial))
        buildNoticeDays(stack, form);
    if (m_editing.localFunction && fn == LocalFunction::monthlyPlanning) {
        auto *allow = new Kit::Switch(QStringLiteral("Permitir criar planeamentos e tarefas dos modelos configurados"),
                                      QStringLiteral("peopleAllowCreation"), form);
        // An unset permission reads as allowed and stays unset until the switch is used.
        allow->bind([this] { return m_editing.allowLocalCreation.value_or(true); },
                    [this](bool on) { m_editing.allowLocalCreation = on; });
        stack->addWidget(allow, 0, Qt::AlignLeft);
    }
}

// How many days ahead the deadline and payment functions warn.
void PeopleView::buildNoticeDays(QVBoxLayout *stack, QWidget *form)
{
    // An unset value shows as 3 and is not written to the draft until the number changes.
    const qint64 days = m_editing.noticeDays.value_or(3);
    auto *line = new QHBoxLayout;
    QLabel *label = Kit::plainLabel(QStringLiteral("Antecedência dos avisos: %1 dias").arg(days));
    label->setObjectName(QStringLiteral("peopleNoticeLabel"));
    auto *stepper = Kit::name(new QSpinBox(form), QStringLiteral("peopleNoticeDays"),
                              QStringLiteral("Antecedência dos avisos"));
    stepper->setRange(1, 30);
    // Clamped for the spin box and set before connect, so opening the form does not alter the
    // draft: a stored 45 shows as 30 here while noticeDays keeps 45.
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
    // Set before connect, so that filling the area is not taken for an edit. Each change goes into
    // the draft at once, so a rebuild shows what was typed even when it was not saved.
    routine->setPlainText(m_editing.routine);
    routine->setFixedHeight(Kit::textScaled(80));
    connect(routine, &QPlainTextEdit::textChanged, this, [this, routine] { m_editing.routine = routine->toPlainText(); });
    aiStack->addWidget(routine);
    aiStack->addWidget(Kit::plainLabel(QStringLiteral("Limites para propostas com IA"), Kit::TextStyle::headline, ai));
    auto *permission =
        new Kit::TextArea(QStringLiteral("Limites para propostas com IA"), QStringLiteral("peoplePermission"), ai);
    // The limits are held in m_permission, apart from m_editing; save joins the two when it builds
    // the agent to store.
    permission->setPlainText(m_permission);
    permission->setFixedHeight(Kit::textScaled(60));
    connect(permission, &QPlainTextEdit::textChanged, this, [this, permission] { m_permission = permission->toPlainText(); });
    aiStack->addWidget(permission);
    // The content is a sibling below the disclosure in the stack, not a child of it, so it has to
    // be handed over for folding.
    disclosure->fold(ai);
    stack->addWidget(ai);
}

// The look, for everyone; the suspension, for agents.
void PeopleView::buildLook(QVBoxLayout *stack, QWidget *form)
{
    // The member pointer lets one lambda serve four fields of Appearance. The handler copies it
    // along with the picker and writes the chosen text itself: picking Mel puts "Mel" in skin and
    // then updates the figure.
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
    // Core members cannot be suspended, and m_editing may still hold the agent shown before them,
    // so the switch must not reach it here.
    if (!m_core) {
        auto *suspend = new Kit::Switch(QStringLiteral("Suspender funcionário"), QStringLiteral("peopleSuspended"), form);
        suspend->bind([this] { return m_editing.isSuspended(); }, [this](bool on) {
            // Changes the draft only; the agent is suspended in the store once it is saved.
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
    // Created empty; refreshStationBlock below writes the text and decides whether the button
    // shows, so both widgets must exist before it is called.
    m_stationLine = Kit::secondaryLabel(QString(), Kit::TextStyle::caption, form);
    m_stationLine->setObjectName(QStringLiteral("peopleStationLine"));
    stack->addWidget(m_stationLine);
    m_addStation = Kit::button(QStringLiteral("Adicionar posto completo"), QStringLiteral("peopleAddStation"), form);
    connect(m_addStation, &QPushButton::clicked, this, &PeopleView::addStation);
    stack->addWidget(m_addStation, 0, Qt::AlignLeft);
    refreshStationBlock();

    // Running goes through a save, so it is offered only for an agent already in the store, with a
    // function set in the draft other than none. The draft decides about suspension: switching it
    // on hides the button before anything is saved.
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
    // The first report of this agent ends the search, so the order of the list decides which one
    // counts as the latest.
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
    // Starts from m_error, which outlives the form, so a message set before a rebuild is shown
    // again. An empty one hides the label and leaves no gap.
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
    // Sets the state for the first showing; until an edit nothing else would.
    refreshSaveEnabled();
}
