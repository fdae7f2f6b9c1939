/*
 * Builds the sheet's widgets around an EventEditorModel and keeps the two in step. Edits go
 * straight into the model through the widgets' handlers, and refresh() shows the model's state in
 * the notice, the calendar button and the error text. Showing the sheet loads the model and copies
 * it into the widgets, while later changes of the store or calendar renew only the relations and
 * that state. Both saves end in finish(), which closes the sheet only after the store reports the
 * write.
 */
#include "shared/views/event_editor.h"

#include "calendar/services/bridge.h"
#include "shared/views/event_relations_view.h"
#include "ui/saving.h"
#include "ui/controls.h"
#include "ui/date_field.h"
#include "ui/date_time_row.h"
#include "ui/kit.h"
#include "ui/text_size.h"
#include "ui/refusal.h"
#include "ui/services.h"
#include "world/store.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

QString EventEditor::noteText()
{
    return QStringLiteral("As associações são guardadas na Teravin. A alteração do evento é guardada no calendário "
                          "original; numa série recorrente, apenas esta ocorrência é alterada.");
}
// Shown only while the model is not writable; refresh() leaves the links button alone, so links
// can still be saved then.
QString EventEditor::readOnlyText()
{
    return QStringLiteral("Este calendário é de leitura. Podes guardar associações locais e consultar os detalhes.");
}
QString EventEditor::confirmTitle() { return QStringLiteral("Guardar a alteração no calendário original?"); }

EventEditor::EventEditor(Store &store, CalendarBridge &calendar, CalendarItem item, QUuid spaceID, QWidget *parent)
    : QDialog(parent), m_store(store), m_model(store, calendar, std::move(item), spaceID)
{
    setObjectName(QStringLiteral("eventEditor"));
    setWindowTitle(QStringLiteral("Compromisso"));
    QVBoxLayout *stack = Kit::sheetStack(this, 680, 16, 26);
    setFixedSize(Kit::textScaled(680), Kit::textScaled(650));

    // The header reads the event's source from m_model, which the initializer list has already
    // given the item.
    buildHeader(stack);

    Kit::sheetForm(stack, QStringLiteral("eventForm"), 14, [this](QVBoxLayout *form) {
        buildTexts(form);
        buildTimes(form);
        buildRelations(form);
    });
    buildFooter(stack);

    // The notice and the calendar save follow the world and the fetch.
    connect(&store, &Store::worldChanged, this, &EventEditor::refreshSoon);
    // Both signals go to refreshSoon(), not fill(), so a sync or a change elsewhere does not
    // overwrite a title, time or note being typed.
    connect(&calendar, &CalendarBridge::changed, this, &EventEditor::refreshSoon);
    // Needs every block above: it uses m_readOnly from the relations block and m_saveEvent and
    // m_error from the footer.
    refresh();
}

// Where the appointment comes from, and the way out.
void EventEditor::buildHeader(QVBoxLayout *stack)
{
    auto *header = new QHBoxLayout;
    QLabel *heading = Kit::plainLabel(QStringLiteral("Compromisso · ") + m_model.item().source, Kit::TextStyle::boldTitle2);
    heading->setObjectName(QStringLiteral("eventHeading"));
    header->addWidget(heading, 1);
    QPushButton *close = Kit::button(QStringLiteral("Fechar"), QStringLiteral("eventClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    header->addWidget(close);
    stack->addLayout(header);
}

// Title, place and notes.
void EventEditor::buildTexts(QVBoxLayout *form)
{
    const auto field = [form](const QString &label, const QString &objectName) {
        auto *edit = new Kit::TextField(label, objectName);
        edit->setPlaceholderText(label);
        form->addWidget(edit);
        return edit;
    };
    m_title = field(QStringLiteral("Título"), QStringLiteral("eventTitle"));
    // Title, start and end call refresh() after each edit, so the calendar button is judged again
    // on the new value. Place, notes and the all-day flag only store theirs.
    connect(m_title, &Kit::TextField::changed, this, [this](const QString &text) {
        m_model.title = text;
        refresh();
    });
    m_location = field(QStringLiteral("Local"), QStringLiteral("eventLocation"));
    connect(m_location, &Kit::TextField::changed, this, [this](const QString &text) { m_model.location = text; });
    m_notes = new Kit::TextArea(QStringLiteral("Notas"), QStringLiteral("eventNotes"));
    m_notes->setFixedHeight(Kit::textScaled(110));
    m_notes->setStyleSheet(QStringLiteral(
        "QPlainTextEdit { background: rgba(255, 255, 255, 10); border: none; border-radius: 8px; padding: 5px; }"));
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this] { m_model.notes = m_notes->toPlainText(); });
    form->addWidget(m_notes);
}

// All day, or from a start to an end.
void EventEditor::buildTimes(QVBoxLayout *form)
{
    m_allDay = new Kit::Switch(QStringLiteral("Dia inteiro"), QStringLiteral("eventAllDay"));
    connect(m_allDay, &Kit::Switch::changed, this, [this](bool on) { m_model.allDay = on; });
    form->addWidget(m_allDay, 0, Qt::AlignLeft);
    m_start = Kit::dateTimeRow(form, QStringLiteral("Início"), QStringLiteral("Hora de início"),
                               QStringLiteral("eventStart"));
    m_end = Kit::dateTimeRow(form, QStringLiteral("Fim"), QStringLiteral("Hora de fim"), QStringLiteral("eventEnd"));
    connect(m_start, &Kit::DateTimeField::dateTimeChanged, this, [this](const QDateTime &at) {
        m_model.start = Instant::fromDateTime(at);
        refresh();
    });
    connect(m_end, &Kit::DateTimeField::dateTimeChanged, this, [this](const QDateTime &at) {
        m_model.end = Instant::fromDateTime(at);
        refresh();
    });
}

// The project, client and task it belongs to, and what saving will do.
void EventEditor::buildRelations(QVBoxLayout *form)
{
    // A reference to the member, not a copy: the bindings below capture it and go on reading and
    // writing the dialog's own model after this function returns.
    EventEditorModel &m = m_model;
    m_relations = new EventRelationsView(
        m.data(), TextBinding{[&m] { return m.project; }, [&m](const QString &v) { m.project = v; }},
        TextBinding{[&m] { return m.client; }, [&m](const QString &v) { m.client = v; }},
        TextBinding{[&m] { return m.task; }, [&m](const QString &v) { m.task = v; }});
    m_relations->setObjectName(QStringLiteral("eventRelations"));
    form->addWidget(m_relations);

    QLabel *note = Kit::secondaryLabel(noteText(), Kit::TextStyle::caption);
    note->setObjectName(QStringLiteral("eventNote"));
    note->setWordWrap(true);
    form->addWidget(note);
    m_readOnly = Kit::plainLabel(readOnlyText());
    m_readOnly->setObjectName(QStringLiteral("eventReadOnly"));
    m_readOnly->setWordWrap(true);
    Kit::setTextColor(m_readOnly, Kit::Color::orange);
    form->addWidget(m_readOnly);
    form->addStretch();
}

// What went wrong, and the two ways to save.
void EventEditor::buildFooter(QVBoxLayout *stack)
{
    m_error = Kit::plainLabel(QString());
    m_error->setObjectName(QStringLiteral("eventError"));
    m_error->setWordWrap(true);
    Kit::setTextColor(m_error, Kit::Color::orange);
    stack->addWidget(m_error);

    auto *buttons = new QHBoxLayout;
    m_saveLinks = Kit::button(QStringLiteral("Guardar apenas associações"), QStringLiteral("eventSaveLinks"));
    m_saveEvent = Kit::button(QStringLiteral("Guardar no calendário"), QStringLiteral("eventSaveCalendar"));
    Kit::setProminent(m_saveEvent);
    buttons->addWidget(m_saveLinks);
    buttons->addStretch();
    buttons->addWidget(m_saveEvent);
    stack->addLayout(buttons);
    // A date typed that is no day keeps the sheet open, saying why: either
    // save would close it and lose what was typed.
    connect(m_saveLinks, &QPushButton::clicked, this, [this] {
        if (Kit::DateField::checkAll(this))
            finish(m_model.saveLinks(), m_saveLinks);
    });
    connect(m_saveEvent, &QPushButton::clicked, this, &EventEditor::confirm);
}

QDialog *EventEditor::make(const Services &services, const CalendarItem &item, const QUuid &spaceID, QWidget *parent)
{
    // The store and calendar are passed by reference and the store is kept as one, so they must
    // outlive the sheet.
    return new EventEditor(services.store, services.calendar, item, spaceID, parent);
}

void EventEditor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The widgets get their values here and not in the constructor, so a sheet fresh from make()
    // has blank fields until it is shown.
    fill();
}

void EventEditor::fill()
{
    // The links come in as the embedding editor's change, so the pickers
    // react to them as to a pick.
    EventEditorModel &m = m_model;
    // Keeps the links from before the load, because m.fill() puts the loaded ones straight into
    // the model. If the project was empty and "P" is loaded, the model goes back to empty and
    // setSelections() then receives "P" as a change. Without the step back, old and new would
    // already be equal.
    const QString project = m.project, client = m.client, task = m.task;
    m.fill();
    const QString newProject = m.project, newClient = m.client, newTask = m.task;
    m.project = project;
    m.client = client;
    m.task = task;
    // The new data goes in before the selections, so the loaded ids are applied against the data
    // they belong to.
    m_relations->setData(m.data());
    m_relations->setSelections(newProject, newClient, newTask);

    // Keeps the handlers of these three from writing back into the model while it is being copied
    // out. Otherwise setting the start would store the field's own reading of it and call
    // refresh() before the end is set.
    const QSignalBlocker c(m_notes), e(m_start), f(m_end);
    m_title->setValue(m.title);
    m_location->setValue(m.location);
    m_notes->setPlainText(m.notes);
    m_allDay->setValue(m.allDay);
    m_start->setDateTime(m.start.toDateTime());
    m_end->setDateTime(m.end.toDateTime());
    refresh();
}

// Only asks m_soon, which runs redraw() later on behalf of whichever signal came.
void EventEditor::refreshSoon() { m_soon.request(); }

void EventEditor::redraw()
{
    // The relations take fresh data from the model, as projects, clients or tasks may have
    // changed; the text and time fields are not touched.
    m_relations->setData(m_model.data());
    refresh();
}

void EventEditor::refresh()
{
    m_readOnly->setVisible(!m_model.writable());
    // Asks the model anew on each call, so anything that may change the answer has to be followed
    // by refresh().
    m_saveEvent->setEnabled(m_model.canSaveToCalendar());
    m_error->setText(m_model.error);
    m_error->setVisible(!m_model.error.isEmpty());
}

void EventEditor::confirm()
{
    // While a confirmation is open a further click does nothing, and a date field that fails its
    // check stops the save before the question is asked.
    if (m_confirm || !Kit::DateField::checkAll(this))
        return;
    m_confirm = Kit::alert(this, confirmTitle(), QString(),
                           {{QStringLiteral("Guardar esta ocorrência"), Kit::AlertRole::normal,
                             QStringLiteral("confirmSaveOccurrence")},
                            {QStringLiteral("Cancelar"), Kit::AlertRole::cancel, QStringLiteral("confirmCancel")}},
                           [self = QPointer<EventEditor>(this)](int index) {
                               // The sheet may be destroyed before the answer arrives; the guarded
                               // pointer is then null and nothing is saved.
                               if (!self)
                                   return;
                               // Cleared before saving: if the save fails and the sheet stays
                               // open, the check at the top of confirm() must let the user try
                               // again.
                               self->m_confirm = nullptr;
                               // The index follows the button list above: 0 is "Guardar esta
                               // ocorrência", and 1, cancel, leaves the sheet open with its edits.
                               if (index == 0)
                                   self->finish(self->m_model.saveEvent(), self->m_saveEvent,
                                                EventEditorModel::linksLostText());
                           });
}

void EventEditor::finish(bool done, QPushButton *from, const QString &unwritten)
{
    if (done) {
        // `done` means only that the model accepted the save; the outcome of the write comes
        // later, in this callback.
        Kit::awaitWrite(m_store, from, [this, unwritten](bool written) {
            if (written) {
                accept();
                return;
            }
            // The message goes into the model first, since finish(false) shows what the model
            // holds. That second call skips the wait and goes straight to the refusal, so it does
            // not loop. Links alone pass no text and get the store's error; a calendar save passes
            // linksLostText().
            m_model.error = unwritten.isEmpty() ? m_store.error().value_or(QString()) : unwritten;
            finish(false);
        });
        // The write is still pending here; going on would show a refusal before the result is
        // known.
        return;
    }
    refresh();
    // No field answers for a save the calendar or the store refused: said
    // where the keyboard is, and shown over the buttons.
    Kit::refuseOn(m_error, m_model.error);
}
