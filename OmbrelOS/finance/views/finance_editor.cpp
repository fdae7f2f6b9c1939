/*
 * Builds the sheet for one finance entry and ties its controls to the working copy in m_model.
 * What is typed or picked goes into the model through the controls' signals; refresh() carries the
 * model's state the other way, into the pickers, dates and switch, and decides which rows and
 * notes show. The text fields are filled once, as they are made, so a refresh leaves typing alone.
 * save() waits for the store's write before it closes the sheet; a failure goes through
 * showRefusal(), which refreshes first and then marks the place at fault.
 */
#include "finance/views/finance_editor.h"
#include "finance/finance.h"

#include "ui/saving.h"
#include "ui/controls.h"
#include "ui/date_field.h"
#include "ui/kit.h"
#include "ui/text_size.h"
#include "ui/lines_label.h"
#include "ui/refusal.h"
#include "world/store.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QSignalBlocker>

namespace {

// The text is set before the caller connects to changed(), so filling the field does not write
// back into the model.
Kit::TextField *field(const QString &title, const QString &objectName, const QString &text)
{
    auto *edit = new Kit::TextField(title, objectName);
    edit->setValue(text);
    return edit;
}

QComboBox *picker(const QString &title, const QString &objectName)
{
    auto *combo = Kit::name(new QComboBox, objectName, title);
    // Follows its contents at each change, not just when first shown: refresh() fills the project
    // and client lists again while the sheet is open.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    combo->setMinimumWidth(Kit::textScaled(200));
    return combo;
}

// A picked day keeps the time of day the date had.
Instant onDay(Instant at, QDate day) { return Instant::fromDateTime(QDateTime(day, at.toDateTime().time())); }

// The label is what the list shows and the tag is what the choice stands for: buildLinks() reads
// the tag back from the item's data into the model, and `current` is such a tag too.
void fill(QComboBox *combo, const QList<FinanceChoice> &choices, const QString &current)
{
    QList<std::pair<QString, QString>> entries;
    for (const FinanceChoice &c : choices)
        entries.append({c.label, c.tag});
    Kit::fillPicker(combo, entries, current);
}

} // namespace

// The entry is moved into the model, so edits touch that copy and not the caller's entry. The
// store is held by reference and must outlive the sheet.
FinanceEditor::FinanceEditor(Store &store, FinanceEntry entry, std::optional<QUuid> spaceID, QWidget *parent)
    : QDialog(parent), m_store(store), m_model(store, std::move(entry), spaceID)
{
    setObjectName(QStringLiteral("financeEditor"));
    setWindowTitle(QStringLiteral("Movimento financeiro"));
    QVBoxLayout *stack = Kit::sheetStack(this, 540, 18, 24);
    FinanceEditorModel &m = m_model;

    stack->addWidget(Kit::plainLabel(QStringLiteral("Movimento financeiro"), Kit::TextStyle::boldTitle2));
    m_space = new Kit::LinesLabel(m.spaceName(), Kit::font(Kit::TextStyle::body), 2, this);
    Kit::setTextColor(m_space, Kit::Color::secondary);
    m_space->setObjectName(QStringLiteral("financeEditorSpace"));
    stack->addWidget(m_space);

    m_form = new QFormLayout;
    m_form->setLabelAlignment(Qt::AlignLeft);
    m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_form->setHorizontalSpacing(14);
    m_form->setVerticalSpacing(10);

    // The order of these calls is the order of the form's rows, since each block appends its own.
    buildDocument();
    buildLinks();
    buildDates();
    stack->addLayout(m_form);

    buildFooter(stack);

    // The pickers list the active space's projects and clients as they are.
    connect(&store, &Store::worldChanged, this, [this] { m_soon.request(); });
    // The first fill: until here the project and client pickers are empty, and no row or note has
    // been shown or hidden.
    refresh();
}

// What the entry is: description, amount, kind, entity and category.
void FinanceEditor::buildDocument()
{
    FinanceEditorModel &m = m_model;
    Kit::TextField *title = field(QStringLiteral("Descrição"), QStringLiteral("financeEditorTitle"), m.value.title);
    // `m` refers to the member m_model, not to a local copy, so the captured reference holds for
    // as long as the sheet does.
    connect(title, &Kit::TextField::changed, this, [&m](const QString &t) { m.value.title = t; });
    m_form->addRow(QStringLiteral("Descrição"), title);

    Kit::TextField *amount = field(QStringLiteral("Valor · EUR"), QStringLiteral("financeEditorAmount"), m.amount);
    // The amount stays text while it is typed; it is kept beside the entry, not in it.
    connect(amount, &Kit::TextField::changed, this, [&m](const QString &t) { m.amount = t; });
    m_form->addRow(QStringLiteral("Valor · EUR"), amount);

    m_kind = picker(QStringLiteral("Tipo"), QStringLiteral("financeEditorKind"));
    for (FinanceKind k : FinanceKinds::all())
        m_kind->addItem(FinanceKinds::label(k), int(k));
    // activated() comes only from the user's choice, not from setCurrentIndex(). The kind is read
    // from the item's data, so it does not depend on the order of the list.
    connect(m_kind, &QComboBox::activated, this,
            [this](int i) { m_model.value.kind = FinanceKind(m_kind->itemData(i).toInt()); });
    m_form->addRow(QStringLiteral("Tipo"), m_kind);

    Kit::TextField *entity = field(QStringLiteral("Entidade"), QStringLiteral("financeEditorEntity"), m.value.entity);
    connect(entity, &Kit::TextField::changed, this, [&m](const QString &t) { m.value.entity = t; });
    m_form->addRow(QStringLiteral("Entidade"), entity);

    Kit::TextField *category = field(QStringLiteral("Categoria"), QStringLiteral("financeEditorCategory"), m.value.category);
    connect(category, &Kit::TextField::changed, this, [&m](const QString &t) { m.value.category = t; });
    m_form->addRow(QStringLiteral("Categoria"), category);
}

// The project and client it belongs to.
void FinanceEditor::buildLinks()
{
    m_project = picker(QStringLiteral("Projeto"), QStringLiteral("financeEditorProject"));
    connect(m_project, &QComboBox::activated, this,
            [this](int i) { m_model.project = m_project->itemData(i).toString(); });
    m_form->addRow(QStringLiteral("Projeto"), m_project);

    m_client = picker(QStringLiteral("Cliente"), QStringLiteral("financeEditorClient"));
    connect(m_client, &QComboBox::activated, this,
            [this](int i) { m_model.client = m_client->itemData(i).toString(); });
    m_form->addRow(QStringLiteral("Cliente"), m_client);
}

// When it was issued, whether and when it was paid, and when it falls due.
void FinanceEditor::buildDates()
{
    m_date = new Kit::DateField(QStringLiteral("Data de emissão"), QStringLiteral("financeEditorDate"));
    // Only the day changes: an entry of 3 March at 14:30 moved to the 5th becomes 5 March at
    // 14:30.
    connect(m_date, &Kit::DateField::dateChanged, this,
            [this](QDate day) { m_model.value.date = onDay(m_model.value.date, day); });
    m_form->addRow(QStringLiteral("Data de emissão"), m_date->withLine());

    m_state = picker(QStringLiteral("Pagamento"), QStringLiteral("financeEditorState"));
    for (PaymentState s : PaymentStates::all())
        m_state->addItem(PaymentStates::label(s), int(s));
    // The state decides whether the payment date's row shows, so the form is refreshed at once.
    connect(m_state, &QComboBox::activated, this, [this](int i) {
        m_model.value.state = PaymentState(m_state->itemData(i).toInt());
        refresh();
    });
    m_form->addRow(QStringLiteral("Pagamento"), m_state);

    m_paid = new Kit::DateField(QStringLiteral("Data de pagamento"), QStringLiteral("financeEditorPaidDate"));
    connect(m_paid, &Kit::DateField::dateChanged, this, [this](QDate day) { m_model.paid = onDay(m_model.paid, day); });
    m_form->addRow(QStringLiteral("Data de pagamento"), m_paid->withLine());

    m_hasDue = new Kit::Switch(QStringLiteral("Tem vencimento"), QStringLiteral("financeEditorHasDue"));
    // Turning this off hides the due row but leaves the day in the model's `due`, so turning it on
    // again brings the same day back.
    connect(m_hasDue, &Kit::Switch::changed, this, [this](bool on) {
        m_model.hasDue = on;
        refresh();
    });
    m_hasDue->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); // clicks land on its text only
    m_form->addRow(QString(), m_hasDue);

    m_due = new Kit::DateField(QStringLiteral("Vencimento"), QStringLiteral("financeEditorDue"));
    connect(m_due, &Kit::DateField::dateChanged, this, [this](QDate day) { m_model.due = onDay(m_model.due, day); });
    m_form->addRow(QStringLiteral("Vencimento"), m_due->withLine());
}

// Where an imported document comes from, what went wrong, cancel and save.
void FinanceEditor::buildFooter(QVBoxLayout *stack)
{
    m_importNote = Kit::secondaryLabel(QStringLiteral("Documento importado do Moloni. Uma nova importação atualiza o "
                                                      "documento e preserva o estado de pagamento confirmado aqui."),
                                       Kit::TextStyle::caption);
    m_importNote->setObjectName(QStringLiteral("financeEditorImportNote"));
    m_importNote->setWordWrap(true);
    stack->addWidget(m_importNote);

    // Starts empty; refresh() hides it whenever it has no text, so it takes no room in the sheet.
    m_error = Kit::plainLabel(QString());
    m_error->setObjectName(QStringLiteral("financeEditorError"));
    m_error->setWordWrap(true);
    Kit::setTextColor(m_error, Kit::Color::red);
    stack->addWidget(m_error);

    auto *buttons = new QHBoxLayout;
    QPushButton *cancel = Kit::button(QStringLiteral("Cancelar"), QStringLiteral("financeEditorCancel"));
    m_saveButton = Kit::button(QStringLiteral("Guardar"), QStringLiteral("financeEditorSave"));
    Kit::setProminent(m_saveButton);
    buttons->addWidget(cancel);
    buttons->addStretch();
    buttons->addWidget(m_saveButton);
    stack->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_saveButton, &QPushButton::clicked, this, &FinanceEditor::save);
}

// Hands back the open editor so that the caller can hold on to it, as the finance view does to
// keep a second one from opening; `onClose` is where such a pointer is cleared.
FinanceEditor *FinanceEditor::present(Store &store, FinanceEntry entry, std::optional<QUuid> spaceID, QWidget *parent,
                                      std::function<void()> onClose)
{
    auto *editor = new FinanceEditor(store, std::move(entry), spaceID, parent);
    Kit::openSheet(editor, std::move(onClose));
    return editor;
}

void FinanceEditor::refresh()
{
    const FinanceEditorModel &m = m_model;
    m_space->setText(m.spaceName());
    // The lists are made anew from the model each time, as a change in the world may add, rename
    // or remove a project or client.
    fill(m_project, m.projectOptions(), m.project);
    fill(m_client, m.clientOptions(), m.client);
    {
        // Blocked while the model's values are put in, so that showing a date cannot run the
        // handler that writes it back. The blockers end with this scope, before the rows are shown
        // or hidden.
        const QSignalBlocker k(m_kind), s(m_state), d(m_date), p(m_paid), u(m_due);
        m_kind->setCurrentIndex(m_kind->findData(int(m.value.kind)));
        m_state->setCurrentIndex(m_state->findData(int(m.value.state)));
        m_date->setDate(m.value.date.toDateTime().date());
        m_paid->setDate(m.paid.toDateTime().date());
        m_hasDue->setValue(m.hasDue);
        m_due->setDate(m.due.toDateTime().date());
    }
    m_kind->setEnabled(!m.imported());
    // The form knows a row by the widget added to it. For a date that is the holder withLine()
    // returned, hence the field's parent and not the field itself.
    m_form->setRowVisible(m_paid->parentWidget(), m.showsPaidDate());
    m_form->setRowVisible(m_due->parentWidget(), m.hasDue);
    m_importNote->setVisible(m.imported());
    // A refusal a field answers for is shown beside that field instead.
    const QString unplaced = m.errorField == FinanceEditorModel::Field::none ? m.error : QString();
    m_error->setText(unplaced);
    m_error->setVisible(!unplaced.isEmpty());
    // Rows, note and error may have come or gone, which changes the height the sheet needs.
    adjustSize();
}

// Checks run from the cheapest on: dates first, then the model's own save, then the store's write.
// Each failure leaves the sheet open with the working copy as it was.
void FinanceEditor::save()
{
    // A date typed that is no day keeps the sheet open, saying why.
    if (!Kit::DateField::checkAll(this))
        return;
    Kit::clearRefusals(this);
    // True here means the change was taken, not yet that it was written: awaitWrite() reports that
    // later. False means the model refused and has set its error and the field concerned.
    if (m_model.save()) {
        // Open, saying so, until the entry is written; a write that fails
        // leaves the copy here and says why.
        Kit::awaitWrite(m_store, m_saveButton, [this](bool written) {
            if (written) {
                accept();
                return;
            }
            // A failed write belongs to no field, so the store's text goes to the line at the foot
            // of the form. Without a text from the store, the error is empty.
            m_model.error = m_store.error().value_or(QString());
            m_model.errorField = FinanceEditorModel::Field::none;
            showRefusal();
        });
        return;
    }
    showRefusal();
}

void FinanceEditor::showRefusal()
{
    // Comes first because it sets or hides the error line, which the last case then refuses on.
    refresh();
    // Said, and shown beside the first field at fault, which takes the keyboard.
    switch (m_model.errorField) {
    case FinanceEditorModel::Field::title:
        // Found by the object name given in buildDocument(); the two strings must stay the same or
        // the refusal finds no field.
        Kit::refuse(findChild<QWidget *>(QStringLiteral("financeEditorTitle")), m_model.error);
        break;
    case FinanceEditorModel::Field::amount:
        Kit::refuse(findChild<QWidget *>(QStringLiteral("financeEditorAmount")), m_model.error);
        break;
    case FinanceEditorModel::Field::none:
        Kit::refuseOn(m_error, m_model.error);
        break;
    }
    // refresh() sized the sheet before the refusal was placed, so it is sized once more.
    adjustSize();
}
