/*
 * Builds the record form and keeps it in step with the working copy. The constructor loads the
 * copy, lets the builders create just the controls that the record's kind needs, then calls
 * refresh() to fill them. An edit runs a handler that writes to m_model; where the edit can change
 * what other controls show, the handler also calls refresh(), which reads everything back from the
 * model. Store changes reach the same refresh() through refreshSoon(). A control the kind does not
 * need stays a null pointer, and refresh() uses those pointers to tell which parts exist. save()
 * ends in accept() once the write is done, or in showRefusal().
 */
#include "shared/views/workspace_editor.h"

#include "ui/saving.h"
#include "ui/controls.h"
#include "ui/date_field.h"
#include "ui/date_time_row.h"
#include "ui/eliding_picker.h"
#include "ui/kit.h"
#include "ui/text_size.h"
#include "ui/lines_label.h"
#include "ui/priority_badge.h"
#include "ui/refusal.h"
#include "shared/views/event_relations_view.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

// Each entry is the label first and the tag second. The handlers of these pickers take the tag
// back with itemData() and store it in the model, so the label is only for reading and may change
// without touching what is saved.
void fill(QComboBox *combo, const QList<EditorChoice> &choices, const QString &current)
{
    QList<std::pair<QString, QString>> entries;
    for (const EditorChoice &c : choices)
        entries.append({c.label, c.tag});
    Kit::fillPicker(combo, entries, current);
}

// A titled picker: the title, then the menu to the end of its row, so the
// pickers of the form end on one line whatever their choices.
QComboBox *picker(QBoxLayout *into, const QString &title, const QString &objectName)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    auto *combo = Kit::name(new Kit::ElidingPicker, objectName, title);
    row->addWidget(Kit::fieldLabel(title, combo));
    combo->setMinimumWidth(Kit::textScaled(180));
    row->addWidget(combo, 1);
    into->addLayout(row);
    return combo;
}

QLabel *caption(const QString &text, const QString &objectName)
{
    QLabel *label = Kit::secondaryLabel(text, Kit::TextStyle::caption);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    return label;
}

// The title doubles as the placeholder, so the field needs no label of its own in the form.
Kit::TextField *field(const QString &title, const QString &objectName)
{
    auto *edit = new Kit::TextField(title, objectName);
    edit->setPlaceholderText(title);
    edit->setClearButtonEnabled(false);
    return edit;
}

// Puts rows back in step with a list: existing rows are dropped (later, so
// that a row may be the sender of the change) and new ones made.
void clearRows(QVBoxLayout *layout, WorkspaceEditor::Rows &rows)
{
    for (QWidget *row : std::as_const(rows.widgets)) {
        // deleteLater() acts only once control is back in the event loop, and removeWidget()
        // neither hides nor reparents the row. Without hide() the old row would stay painted among
        // the new ones until then.
        row->hide();
        layout->removeWidget(row);
        row->deleteLater();
    }
    // Both lists are emptied together: the pointers are about to dangle, and empty keys no longer
    // claim that any row is shown. The caller stores the new keys after it has made the new rows.
    rows.widgets.clear();
    rows.keys.clear();
}

QDateTime shown(Instant at) { return at.toDateTime(); }

} // namespace

WorkspaceEditor::WorkspaceEditor(Store &store, WorkspaceRecord record, std::optional<QUuid> spaceID, QWidget *parent)
    : QDialog(parent), m_model(store, std::move(record), spaceID)
{
    // Loading comes before any control is made, because the builders read the title, the details
    // and the priority straight from the copy. refresh() never sets the title or the details
    // again, so a later load would not show in them.
    m_model.load();
    const WorkspaceRecord &r = m_model.record();
    setWindowTitle(r.kind());
    setObjectName(QStringLiteral("workspaceEditor"));

    QVBoxLayout *stack = Kit::sheetStack(this, 620, 16, 28);
    setFixedSize(Kit::textScaled(620), r.isTask() ? Kit::textScaled(680) : Kit::textScaled(500));

    auto *header = new QHBoxLayout;
    QLabel *kind = Kit::plainLabel(r.kind(), Kit::TextStyle::boldTitle);
    kind->setObjectName(QStringLiteral("editorKind"));
    header->addWidget(kind);
    header->addStretch();
    if (r.isTask()) {
        // Made for tasks only. refreshTask() and the priority handler use it without a null check,
        // which holds because both depend on controls that buildTaskFields() makes, and that too
        // runs for tasks only.
        m_badge = new PriorityBadge(m_model.priority);
        m_badge->setObjectName(QStringLiteral("editorPriorityBadge"));
        header->addWidget(m_badge);
    }
    stack->addLayout(header);

    // A kind that matches no branch, such as a note, gets the common fields alone. The order of
    // the calls is the order of the fields on the sheet.
    Kit::sheetForm(stack, QStringLiteral("editorForm"), 16, [this, &r](QVBoxLayout *form) {
        buildCommon(form);
        if (r.isTask()) {
            buildTaskFields(form);
            buildStructureFields(form);
        } else if (r.isProject()) {
            m_client = boundPicker(form, QStringLiteral("Cliente / entidade"), QStringLiteral("editorClient"),
                                   &WorkspaceEditorModel::client);
        } else if (r.isEvent()) {
            buildEventFields(form);
        } else if (r.isInbox()) {
            form->addWidget(caption(QStringLiteral("Registo manual. Não envia mensagens nem consulta uma conta de e-mail."),
                                    QStringLiteral("editorManualNote")));
        }
        form->addStretch(); // a short form keeps its spacing and sits at the top
    });

    // What no field answers for, over the buttons: in sight however the
    // form is scrolled.
    m_error = Kit::plainLabel(QString());
    m_error->setObjectName(QStringLiteral("editorError"));
    m_error->setWordWrap(true);
    Kit::setTextColor(m_error, Kit::Color::orange);
    stack->addWidget(m_error);

    auto *buttons = new QHBoxLayout;
    QPushButton *cancel = Kit::button(QStringLiteral("Cancelar"), QStringLiteral("editorCancel"));
    m_save = Kit::button(QStringLiteral("Guardar"), QStringLiteral("editorSave"));
    Kit::setProminent(m_save);
    buttons->addWidget(cancel);
    buttons->addStretch();
    buttons->addWidget(m_save);
    stack->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &WorkspaceEditor::save);

    // The world can change while the sheet is open, for example when a project is added. The
    // pickers then get their new choices, while what the user has entered stays, since it lives in
    // the working copy.
    connect(&store, &Store::worldChanged, this, &WorkspaceEditor::refreshSoon);
    // The builders leave most pickers, captions and switches empty, and this first call fills
    // them. It must follow the making of m_error and m_save, which refresh() uses without a check.
    refresh();
    // The sheet opens with the keyboard in the title, the one field a save needs.
    m_title->setFocus();
}

WorkspaceEditor *WorkspaceEditor::present(Store &store, WorkspaceRecord record, std::optional<QUuid> spaceID,
                                          QWidget *parent, std::function<void()> onClose)
{
    auto *editor = new WorkspaceEditor(store, std::move(record), spaceID, parent);
    Kit::openSheet(editor, std::move(onClose));
    return editor;
}

// ---- Building ------------------------------------------------------------

void WorkspaceEditor::buildCommon(QVBoxLayout *form)
{
    const WorkspaceRecord &r = m_model.record();
    // One of the two is made and the other stays null: a picker where the record may be placed
    // elsewhere, or the space's name as plain text. refresh() tests each pointer before using it.
    if (r.isTask() || r.isProject()) {
        m_destination = picker(form, QStringLiteral("Campus · espaço de destino"), QStringLiteral("editorDestination"));
        // QComboBox::activated comes only from the user's own choice, not from a change made in
        // code. The refresh() below refills this same picker, and that does not lead back into
        // this handler. The same holds for the other pickers of the form.
        connect(m_destination, &QComboBox::activated, this, [this](int i) {
            m_model.setDestination(m_destination->itemData(i).toString());
            refresh();
        });
        m_destinationCaption = caption(QString(), QStringLiteral("editorDestinationCaption"));
        form->addWidget(m_destinationCaption);
    } else {
        // A space's whole legal name wraps, and a longer one ends in "…".
        m_spaceName = new Kit::LinesLabel(QString(), Kit::font(Kit::TextStyle::body), 2);
        Kit::setTextColor(m_spaceName, Kit::Color::secondary);
        m_spaceName->setObjectName(QStringLiteral("editorSpaceName"));
        form->addWidget(m_spaceName);
    }

    m_title = field(QStringLiteral("Título"), QStringLiteral("editorTitle"));
    // The value goes in before the handler is connected. The handler uses m_save, which the
    // constructor makes only after the whole form, so a signal sent by this call would otherwise
    // meet a null pointer.
    m_title->setValue(m_model.title);
    connect(m_title, &Kit::TextField::changed, this, [this](const QString &text) {
        m_model.title = text;
        // Typing updates only the save button instead of running a full refresh() on each key.
        m_save->setEnabled(m_model.canSave());
    });
    form->addWidget(m_title);

    form->addWidget(Kit::plainLabel(QStringLiteral("Detalhes"), Kit::TextStyle::headline));
    m_detail = new Kit::TextArea(QStringLiteral("Detalhes"), QStringLiteral("editorDetail"));
    m_detail->setPlainText(m_model.detail);
    m_detail->setFixedHeight(Kit::textScaled(130));
    m_detail->setStyleSheet(QStringLiteral(
        "QPlainTextEdit { background: rgba(255, 255, 255, 10); border: none; border-radius: 8px; padding: 5px; }"));
    connect(m_detail, &QPlainTextEdit::textChanged, this, [this] { m_model.detail = m_detail->toPlainText(); });
    form->addWidget(m_detail);

    if (r.note()) {
        // The hint's own sample markup is shown applied; it holds no real link.
        auto *hint = new QLabel;
        hint->setObjectName(QStringLiteral("editorMarkdownHint"));
        hint->setTextFormat(Qt::MarkdownText);
        hint->setText(QStringLiteral("Podes usar Markdown simples, como **negrito**, *itálico* e [texto](URL)."));
        hint->setTextInteractionFlags(Qt::NoTextInteraction);
        hint->setOpenExternalLinks(false);
        Kit::setTextStyle(hint, Kit::TextStyle::caption);
        Kit::setTextColor(hint, Kit::Color::secondary);
        form->addWidget(hint);
    }
}

void WorkspaceEditor::buildTaskFields(QVBoxLayout *form)
{
    auto *block = new QVBoxLayout;
    block->setSpacing(16);
    m_project =
        boundPicker(block, QStringLiteral("Projeto"), QStringLiteral("editorProject"), &WorkspaceEditorModel::project);
    m_assignment = boundPicker(block, QStringLiteral("Quem recebe esta tarefa?"), QStringLiteral("editorAssignment"),
                               &WorkspaceEditorModel::assignment);
    m_assignmentNote = caption(QString(), QStringLiteral("editorAssignmentNote"));
    block->addWidget(m_assignmentNote);
    m_noAgents = caption(WorkspaceEditorModel::noAgentsText(), QStringLiteral("editorNoAgents"));
    block->addWidget(m_noAgents);

    auto *row = new QHBoxLayout;
    m_status = picker(row, QStringLiteral("Estado"), QStringLiteral("editorStatus"));
    // The statuses and priorities are fixed lists, so they are filled once here and not on each
    // refresh. The item data is the enum as an int; refreshTask() finds the entry by that same
    // int, so both sides must convert alike.
    for (WorkStatus s : WorkStatuses::all())
        m_status->addItem(WorkStatuses::label(s), int(s));
    m_priority = picker(row, QStringLiteral("Prioridade"), QStringLiteral("editorPriority"));
    for (WorkPriority p : WorkPriorities::all())
        m_priority->addItem(WorkPriorities::label(p), int(p));
    block->addLayout(row);
    // No refresh() here: no other control shows the status. The priority is shown in one more
    // place, the badge, which its handler updates directly.
    connect(m_status, &QComboBox::activated, this, [this](int i) {
        m_model.status = WorkStatus(m_status->itemData(i).toInt());
    });
    connect(m_priority, &QComboBox::activated, this, [this](int i) {
        m_model.priority = WorkPriority(m_priority->itemData(i).toInt());
        m_badge->setPriority(m_model.priority);
    });

    m_hasDate = new Kit::Switch(QStringLiteral("Definir prazo"), QStringLiteral("editorHasDate"));
    connect(m_hasDate, &Kit::Switch::changed, this, [this](bool on) {
        // Only the flag changes, not m_model.date. Switching the deadline off hides its row, and
        // switching it on again brings back the day that was there. The refresh() is what shows or
        // hides the row.
        m_model.hasDate = on;
        refresh();
    });
    block->addWidget(m_hasDate, 0, Qt::AlignLeft);

    m_dueRow = new QWidget;
    auto *dueRow = new QHBoxLayout(m_dueRow);
    dueRow->setContentsMargins(0, 0, 0, 0);
    m_due = new Kit::DateField(QStringLiteral("Prazo"), QStringLiteral("editorDue"));
    dueRow->addWidget(m_due->rowLabel(QStringLiteral("Prazo")), 0, Qt::AlignTop);
    dueRow->addWidget(m_due->withLine(), 1);
    // Only the day is picked; the time of day the deadline had stays.
    connect(m_due, &Kit::DateField::dateChanged, this, [this](QDate day) {
        // With a deadline of 10 March at 17:30, picking 12 March gives 12 March at 17:30: the day
        // comes from the field and the time from the copy's present date.
        m_model.date = Instant::fromDateTime(QDateTime(day, shown(m_model.date).time()));
    });
    block->addWidget(m_dueRow);
    form->addLayout(block);
}

// `value` points to a text member of the model, so one handler serves every field of this sort.
// The picker comes back empty; refresh() or one of its helpers must fill it. The handler refreshes
// because one choice may alter what other pickers offer, or the notes beneath them.
QComboBox *WorkspaceEditor::boundPicker(QBoxLayout *into, const QString &title, const QString &objectName,
                                        QString WorkspaceEditorModel::*value)
{
    QComboBox *combo = picker(into, title, objectName);
    connect(combo, &QComboBox::activated, this, [this, combo, value](int i) {
        m_model.*value = combo->itemData(i).toString();
        refresh();
    });
    return combo;
}

// Returns the whole group for the caller to place, and hands out the header and the inner layout
// through the references. The header has no title yet: refreshStructure() sets those that can
// change, and buildStructureFields() sets the fixed one.
QWidget *WorkspaceEditor::disclosure(const QString &objectName, Kit::Disclosure *&header, QVBoxLayout *&body)
{
    auto *group = new QWidget;
    auto *layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    header = new Kit::Disclosure(QString(), objectName); // every group starts closed
    Kit::setTextStyle(header, Kit::TextStyle::headline);
    layout->addWidget(header);
    auto *content = new QWidget;
    content->setObjectName(objectName + QStringLiteral("Content"));
    body = new QVBoxLayout(content);
    body->setContentsMargins(22, 0, 0, 0);
    body->setSpacing(8);
    header->fold(content);
    layout->addWidget(content);
    return group;
}

QVBoxLayout *WorkspaceEditor::addingRows(QVBoxLayout *group, const QString &title, const QString &added,
                                         const QString &fieldName, const QString &buttonName,
                                         Kit::TextField *&input, QPushButton *&add,
                                         QString WorkspaceEditorModel::*typed,
                                         bool (WorkspaceEditorModel::*canAdd)() const,
                                         void (WorkspaceEditorModel::*doAdd)())
{
    // This layout goes in first so that the rows stand above the field. It stays empty here;
    // refreshStructure() fills it through the pointer returned at the end.
    auto *rows = new QVBoxLayout;
    rows->setSpacing(6);
    group->addLayout(rows);
    auto *adding = new QHBoxLayout;
    input = field(title, fieldName);
    add = Kit::button(QStringLiteral("Adicionar"), buttonName);
    adding->addWidget(input);
    adding->addWidget(add);
    group->addLayout(adding);
    QPushButton *button = add;
    // Return in the field adds nothing: only the button does.
    connect(input, &Kit::TextField::changed, this, [this, button, typed, canAdd](const QString &text) {
        m_model.*typed = text;
        button->setEnabled((m_model.*canAdd)());
    });
    Kit::TextField *typing = input;
    connect(add, &QPushButton::clicked, this, [this, typing, added, typed, doAdd] {
        // Copied before doAdd runs, since that call may change the member, and the announcement
        // below needs the text as it was typed.
        const QString entry = m_model.*typed;
        // The keyboard goes back to the field for the next entry before the
        // button, with nothing left to add, gives it up to the next control.
        typing->setFocus(Qt::OtherFocusReason);
        (m_model.*doAdd)();
        // Makes the row for the new entry, puts the model's text back into the field and sets the
        // button's state again.
        refresh();
        Kit::announce(typing, added + QStringLiteral(": ") + entry);
    });
    return rows;
}

void WorkspaceEditor::buildStructureFields(QVBoxLayout *form)
{
    auto *block = new QVBoxLayout;
    block->setSpacing(12);
    m_parent = boundPicker(block, QStringLiteral("Tarefa principal · opcional"), QStringLiteral("editorParent"),
                           &WorkspaceEditorModel::parent);
    m_blocked = field(QStringLiteral("Bloqueio · motivo, se existir"), QStringLiteral("editorBlocked"));
    connect(m_blocked, &Kit::TextField::changed, this, [this](const QString &text) { m_model.blocked = text; });
    block->addWidget(m_blocked);

    // Checklist: one toggle per step, then the row that adds one.
    QVBoxLayout *checks = nullptr;
    block->addWidget(disclosure(QStringLiteral("editorChecklist"), m_checklistHeader, checks));
    m_checkList = addingRows(checks, QStringLiteral("Nova etapa"), QStringLiteral("Etapa adicionada"),
                             QStringLiteral("editorNewCheck"),
                             QStringLiteral("editorAddCheck"), m_newCheck, m_addCheck, &WorkspaceEditorModel::newCheck,
                             &WorkspaceEditorModel::canAddCheck, &WorkspaceEditorModel::addCheck);

    QVBoxLayout *dependencies = nullptr;
    Kit::Disclosure *dependencyHeader = nullptr;
    block->addWidget(disclosure(QStringLiteral("editorDependencies"), dependencyHeader, dependencies));
    dependencyHeader->setTitle(QStringLiteral("Depende de outras tarefas"));
    // Nothing can be typed in this group, so its body serves directly as the list of rows, without
    // the inner layout that addingRows() makes for the other two.
    m_dependencyList = dependencies;

    QVBoxLayout *comments = nullptr;
    block->addWidget(disclosure(QStringLiteral("editorComments"), m_commentsHeader, comments));
    m_commentList = addingRows(comments, QStringLiteral("Novo comentário"), QStringLiteral("Comentário adicionado"),
                               QStringLiteral("editorNewComment"),
                               QStringLiteral("editorAddComment"), m_newComment, m_addComment,
                               &WorkspaceEditorModel::newComment, &WorkspaceEditorModel::canAddComment,
                               &WorkspaceEditorModel::addComment);
    form->addLayout(block);
}

void WorkspaceEditor::buildEventFields(QVBoxLayout *form)
{
    // `m` names the editor's own member and not a local copy, so the bindings below still read and
    // write the working copy after this function has returned. Their setters only store the text
    // and do not call refresh().
    WorkspaceEditorModel &m = m_model;
    m_relations = new EventRelationsView(
        m.targetData(), TextBinding{[&m] { return m.project; }, [&m](const QString &v) { m.project = v; }},
        TextBinding{[&m] { return m.client; }, [&m](const QString &v) { m.client = v; }},
        TextBinding{[&m] { return m.eventTask; }, [&m](const QString &v) { m.eventTask = v; }});
    m_relations->setObjectName(QStringLiteral("editorRelations"));
    form->addWidget(m_relations);

    m_allDay = new Kit::Switch(QStringLiteral("Dia inteiro"), QStringLiteral("editorAllDay"));
    connect(m_allDay, &Kit::Switch::changed, this, [this](bool on) { m_model.allDay = on; });
    form->addWidget(m_allDay, 0, Qt::AlignLeft);

    // Both times stay shown on an all-day appointment; saving ignores them.
    m_start = Kit::dateTimeRow(form, QStringLiteral("Início"), QStringLiteral("Hora de início"),
                               QStringLiteral("editorStart"));
    m_end = Kit::dateTimeRow(form, QStringLiteral("Fim"), QStringLiteral("Hora de fim"), QStringLiteral("editorEnd"));
    // A changed time takes back what was said of their order.
    connect(m_start, &Kit::DateTimeField::dateTimeChanged, this, [this](const QDateTime &at) {
        m_model.date = Instant::fromDateTime(at);
        // The refusal about the order of the times is placed on the end field by showRefusal(), so
        // a change of the start has to clear it there too.
        Kit::clearRefusal(m_end);
    });
    connect(m_end, &Kit::DateTimeField::dateTimeChanged, this, [this](const QDateTime &at) {
        m_model.endDate = Instant::fromDateTime(at);
        Kit::clearRefusal(m_end);
    });

    m_recurrence = boundPicker(form, QStringLiteral("Repetição"), QStringLiteral("editorRecurrence"),
                               &WorkspaceEditorModel::recurrence);
    form->addWidget(caption(QStringLiteral("Editar uma ocorrência altera toda a série local."),
                            QStringLiteral("editorSeriesNote")));
}

// ---- Showing ---------------------------------------------------------------

void WorkspaceEditor::refreshSoon() { m_soon.request(); }

// Can be called at any time after construction and any number of times, as it only copies model
// state into controls. The title and the details are left out on purpose of their handlers: those
// two fields are the source, and the model follows them.
void WorkspaceEditor::refresh()
{
    const WorkspaceEditorModel &m = m_model;
    if (m_destination) {
        fill(m_destination, m.destinationOptions(), m.destination());
        // The destination can be chosen only while the record is new; for an existing one the
        // picker shows the space but is locked.
        m_destination->setEnabled(!m.existing());
        m_destinationCaption->setText(m.destinationCaption());
    }
    if (m_spaceName)
        m_spaceName->setText(m.targetName());
    m_save->setEnabled(m.canSave());
    // A refusal a field answers for is shown beside that field instead.
    const QString unplaced = m.errorField == WorkspaceEditorModel::Field::none ? m.error : QString();
    m_error->setText(unplaced);
    m_error->setVisible(!unplaced.isEmpty());
    if (m_client)
        fill(m_client, m.clientOptions(), m.client);
    if (m_project)
        refreshTask();
    if (m_parent)
        refreshStructure();
    if (m_relations) {
        m_relations->setData(m.targetData());
        // Setting the times here must not look like an edit. Without the blockers, a signal from
        // either field would write the shown value back into the model and clear a refusal that
        // still stands on the end field.
        const QSignalBlocker s(m_start), e(m_end);
        m_allDay->setValue(m.allDay);
        m_start->setDateTime(shown(m.date));
        m_end->setDateTime(shown(m.endDate));
        QList<EditorChoice> repetitions;
        // The repetition's text is both what is shown and what is stored, so label and tag are the
        // same.
        for (const QString &r : WorkspaceEditorModel::repetitions())
            repetitions.append({r, r});
        fill(m_recurrence, repetitions, m.recurrence);
    }
}

void WorkspaceEditor::refreshTask()
{
    const WorkspaceEditorModel &m = m_model;
    fill(m_project, m.projectOptions(), m.project);
    fill(m_assignment, m.assignmentOptions(), m.assignment);
    const std::optional<QString> note = m.assignmentNote();
    m_assignmentNote->setText(note.value_or(QString()));
    m_assignmentNote->setVisible(bool(note));
    m_noAgents->setVisible(m.hasNoActiveAgents());
    {
        // The blockers keep these calls from passing as edits; a signal from the date field, above
        // all, would write the deadline back into the model. The braces end the blocking as soon
        // as the values are set.
        const QSignalBlocker s(m_status), p(m_priority), d(m_due);
        // findData() gives -1 for a value that is not in the list, and the picker then shows no
        // selection.
        m_status->setCurrentIndex(m_status->findData(int(m.status)));
        m_priority->setCurrentIndex(m_priority->findData(int(m.priority)));
        m_hasDate->setValue(m.hasDate);
        m_due->setDate(shown(m.date).date());
    }
    m_dueRow->setVisible(m.hasDate);
    m_badge->setPriority(m.priority);
}

// Rebuilt only when entries come, go or change their text, so that a tick
// keeps the focus where it is; otherwise only the ticks follow.
void WorkspaceEditor::syncToggles(QVBoxLayout *list, Rows &rows, const QList<Toggle> &toggles,
                                  const std::function<void(qsizetype, bool)> &onToggle)
{
    QStringList keys;
    // The key holds all that is fixed when a row is made, but not `on`. A step with key A, the
    // first in its list and titled "Rever", gives "A|editorCheck0|Rever " with a closing space, or
    // "!" in its place when it warns. Ticking it leaves the key as it was, so the row stays;
    // renaming it does not.
    for (const Toggle &t : toggles)
        keys << t.key + QLatin1Char('|') + t.objectName + QLatin1Char('|') + t.label + (t.warn ? u'!' : u' ');
    if (keys != rows.keys) {
        clearRows(list, rows);
        for (qsizetype i = 0; i < toggles.size(); ++i) {
            const Toggle &t = toggles.at(i);
            auto *box = new Kit::Switch(t.label, t.objectName);
            if (t.warn)
                Kit::setTextColor(box, Kit::Color::orange);
            // The handler keeps the index and the callback of the refresh that made the row. They
            // stay right because any entry that comes, goes or moves changes the keys and so
            // replaces every row with new handlers.
            connect(box, &Kit::Switch::changed, this, [this, i, onToggle](bool on) {
                onToggle(i, on);
                // This may remove the very switch whose signal is being handled, as when a
                // dependency no longer offered is switched off. It works only because clearRows()
                // deletes its rows later.
                refresh();
            });
            list->addWidget(box, 0, Qt::AlignLeft);
            rows.widgets << box;
        }
        rows.keys = keys;
    }
    // After the step above, rows and toggles match one to one, so at(i) stays in range. The cast
    // relies on these Rows holding only switches made here; the comment rows hold labels and must
    // not be passed to this method.
    for (qsizetype i = 0; i < rows.widgets.size(); ++i) {
        static_cast<Kit::Switch *>(rows.widgets.at(i))->setValue(toggles.at(i).on);
    }
}

void WorkspaceEditor::refreshStructure()
{
    WorkspaceEditorModel &m = m_model;
    fill(m_parent, m.parentOptions(), m.parent);
    m_blocked->setValue(m.blocked);

    m_checklistHeader->setTitle(m.checklistTitle());
    QList<Toggle> steps;
    for (qsizetype i = 0; i < m.checks.size(); ++i) {
        const WorkCheck &c = m.checks.at(i);
        steps.append({uuidText(c.id), QStringLiteral("editorCheck%1").arg(i), c.title, c.done, false});
    }
    syncToggles(m_checkList, m_checkRows, steps, [this](qsizetype i, bool on) { m_model.checks[i].done = on; });
    // While the user types, the field and the model already agree and this changes nothing. It
    // counts after an entry is added, when the field has to follow whatever text the model now
    // holds.
    m_newCheck->setValue(m.newCheck);
    m_addCheck->setEnabled(m.canAddCheck());

    // Dependencies: offered tasks, then chosen ones no longer offered (in
    // orange, gone once switched off).
    QList<Toggle> dependencies;
    for (const DependencyToggle &t : m.dependencyToggles())
        dependencies.append(
            {uuidText(t.id), QStringLiteral("editorDependency-") + uuidText(t.id), t.label, t.on, !t.offered});
    // The list is captured by value, so a row looks up its task in the list it was made from, even
    // after later refreshes. The id is turned back from the key's text, so the key must stay a
    // plain id.
    syncToggles(m_dependencyList, m_dependencyRows, dependencies, [this, dependencies](qsizetype i, bool on) {
        m_model.setDependency(QUuid::fromString(dependencies.at(i).key), on);
    });

    m_commentsHeader->setTitle(m.commentsTitle());
    QStringList commentIds;
    for (const WorkComment &c : m.comments)
        commentIds << uuidText(c.id);
    // Compared by id alone: the lines are made again when comments come, go or change order, and
    // otherwise a text selected in one of them survives the refresh.
    if (commentIds != m_commentRows.keys) {
        clearRows(m_commentList, m_commentRows);
        for (qsizetype i = 0; i < m.comments.size(); ++i) {
            QLabel *line =
                Kit::plainLabel(WorkspaceEditorModel::commentLine(m.comments.at(i)), Kit::TextStyle::callout);
            line->setObjectName(QStringLiteral("editorComment%1").arg(i));
            line->setWordWrap(true);
            line->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
            m_commentList->addWidget(line);
            m_commentRows.widgets << line;
        }
        m_commentRows.keys = commentIds;
    }
    m_newComment->setValue(m.newComment);
    m_addComment->setEnabled(m.canAddComment());
}

// ---- Saving ------------------------------------------------------------------

void WorkspaceEditor::save()
{
    // A date typed that is no day keeps the sheet open, saying why.
    if (!Kit::DateField::checkAll(this))
        return;
    // Refusals from the last attempt go before the next one, so that a fault since mended is not
    // still shown beside its field.
    Kit::clearRefusals(this);
    // There are two stages. A false result means the model refused the record, and the reason is
    // already in its error and errorField. A true result means only that the change was taken;
    // whether it was written is told later to the callback.
    if (m_model.save()) {
        // Open, saying so, until the change is written; a write that fails
        // leaves the copy here and says why.
        Kit::awaitWrite(m_model.store(), m_save, [this](bool written) {
            if (written) {
                accept();
                return;
            }
            // A failed write is no single field's fault, so the field is set to none and the
            // store's message goes to the line above the buttons. With no message from the store
            // the text is empty.
            m_model.error = m_model.store().error().value_or(QString());
            m_model.errorField = WorkspaceEditorModel::Field::none;
            showRefusal();
        });
        // The outcome is still open at this point, so nothing may be shown as refused yet; the
        // callback takes it from here.
        return;
    }
    showRefusal();
}

void WorkspaceEditor::showRefusal()
{
    // This comes before the switch because it sets the line above the buttons: filled and visible
    // when no field is at fault, emptied and hidden when one is. Only then is the refusal placed.
    refresh();
    // Said, and shown beside the field at fault, which takes the keyboard.
    switch (m_model.errorField) {
    // m_end exists only on an appointment's form and m_destination only on a task's or a
    // project's. The model has to name these fields for those kinds alone. A new Field value needs
    // its own case here, or its message is not shown, since refresh() hides the general line for
    // it.
    case WorkspaceEditorModel::Field::end:
        Kit::refuse(m_end, m_model.error);
        break;
    case WorkspaceEditorModel::Field::destination:
        Kit::refuse(m_destination, m_model.error);
        break;
    case WorkspaceEditorModel::Field::none:
        Kit::refuseOn(m_error, m_model.error);
        break;
    }
}
