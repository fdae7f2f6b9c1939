/*
 * Fills a form from a copy of one page and keeps that copy current as the user types or picks, so
 * saving never has to read the widgets back. Edits to the title and the text also recheck whether
 * the page may be saved. The two pickers keep their choice as id text beside the page, not inside
 * it. Saving hands the page and both ids to one store commit, and the sheet closes only once the
 * write is reported as done.
 */
#include "library/views/knowledge_editor.h"

#include "core/identity.h"
#include "library/knowledge_pages.h"
#include "ui/saving.h"
#include "ui/controls.h"
#include "ui/kit.h"
#include "ui/text_size.h"
#include "world/store.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
// Adds a labelled row to the stack and returns its combo box still empty: the caller fills it and
// connects it.
QComboBox *picker(QVBoxLayout *stack, QWidget *parent, const QString &title, const QString &objectName)
{
    auto *row = new QHBoxLayout;
    auto *combo = Kit::name(new QComboBox(parent), objectName, title);
    row->addWidget(Kit::fieldLabel(title, combo, Kit::TextStyle::body, parent));
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    row->addWidget(combo, 1);
    stack->addLayout(row);
    return combo;
}
} // namespace

// The client and table ids are taken out of the item here as text, and the pickers change only
// that text. The ids inside m_value, and so in draft(), therefore stay as they came in.
KnowledgeEditor::KnowledgeEditor(Store &store, const Knowledge &item, std::optional<QUuid> spaceID, QWidget *parent)
    : QDialog(parent), m_store(store), m_spaceID(spaceID), m_value(item), m_client(uuidText(item.clientID)),
      m_table(uuidText(item.tableID))
{
    setObjectName(QStringLiteral("knowledgeEditor"));
    setWindowTitle(QStringLiteral("Página"));
    QVBoxLayout *stack = Kit::sheetStack(this, 600, 16, 24);
    stack->addWidget(Kit::plainLabel(QStringLiteral("Página"), Kit::TextStyle::boldTitle, this));

    auto *title = new Kit::TextField(QStringLiteral("Título"), QStringLiteral("pageTitleField"), this);
    // Set before the signal is connected, as the text below is: refreshSave uses m_save, which is
    // null until the end of this constructor.
    title->setValue(m_value.title);
    title->setPlaceholderText(QStringLiteral("Título"));
    connect(title, &Kit::TextField::changed, this, [this](const QString &t) {
        m_value.title = t;
        refreshSave();
    });
    stack->addWidget(title);

    // The pickers offer the active space's clients and tables, archived
    // ones included; a value no longer offered is kept until changed.
    const WorkspaceData space = m_store.world().workspace();
    QComboBox *clients = picker(stack, this, QStringLiteral("Contexto"), QStringLiteral("pageClientPicker"));
    QList<std::pair<QString, QString>> clientEntries{{QStringLiteral("Comum deste espaço"), QString()}};
    // A space without a client list counts as having an empty one, leaving just the entry for no
    // client, whose data is the empty string.
    for (const WorkClient &c : space.clients.value_or(QList<WorkClient>()))
        clientEntries.append({c.name, uuidText(c.id)});
    Kit::fillPicker(clients, clientEntries, m_client);
    // QComboBox::activated fires on a choice by the user and not when code sets the index. The
    // item's data is kept rather than its label, so two clients with the same name stay distinct.
    connect(clients, &QComboBox::activated, this, [this, clients](int i) { m_client = clients->itemData(i).toString(); });

    auto *text = new Kit::TextArea(QStringLiteral("Texto"), QStringLiteral("pageTextEditor"), this);
    text->setPlainText(m_value.text);
    // The height follows the text size but not the content, so a long page scrolls inside the
    // field.
    text->setFixedHeight(Kit::textScaled(230));
    connect(text, &QPlainTextEdit::textChanged, this, [this, text] {
        m_value.text = text->toPlainText();
        refreshSave();
    });
    stack->addWidget(text);

    auto *source = new Kit::TextField(QStringLiteral("Origem"), QStringLiteral("pageSourceField"), this);
    source->setValue(m_value.source);
    source->setPlaceholderText(QStringLiteral("Origem"));
    connect(source, &Kit::TextField::changed, this, [this](const QString &t) { m_value.source = t; });
    stack->addWidget(source);

    QComboBox *tables = picker(stack, this, QStringLiteral("Tabela associada"), QStringLiteral("pageTablePicker"));
    QList<std::pair<QString, QString>> tableEntries{{QStringLiteral("Sem tabela"), QString()}};
    for (const WorkTable &t : space.tables.value_or(QList<WorkTable>()))
        tableEntries.append({t.title, uuidText(t.id)});
    Kit::fillPicker(tables, tableEntries, m_table);
    connect(tables, &QComboBox::activated, this, [this, tables](int i) { m_table = tables->itemData(i).toString(); });

    auto *confirmed = new Kit::Switch(QStringLiteral("Disponibilizar esta informação confirmada aos agentes"),
                                      QStringLiteral("pageConfirmedToggle"), this);
    confirmed->bind([this] { return m_value.confirmed; }, [this](bool on) { m_value.confirmed = on; });
    stack->addWidget(confirmed);

    auto *buttons = new QHBoxLayout;
    QPushButton *cancel = Kit::button(QStringLiteral("Cancelar"), QStringLiteral("cancelButton"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    buttons->addStretch();
    m_save = Kit::button(QStringLiteral("Guardar"), QStringLiteral("saveButton"), this);
    Kit::setProminent(m_save);
    connect(m_save, &QPushButton::clicked, this, &KnowledgeEditor::save);
    buttons->addWidget(m_save);
    stack->addLayout(buttons);
    // Sets the button's first state, since a page may open already complete or still blank.
    refreshSave();
}

KnowledgeEditor *KnowledgeEditor::present(Store &store, const Knowledge &item, std::optional<QUuid> spaceID,
                                          QWidget *parent, std::function<void()> onClose)
{
    auto *editor = new KnowledgeEditor(store, item, spaceID, parent);
    Kit::openSheet(editor, std::move(onClose));
    return editor;
}

// Callable only once m_save exists. It asks the same question that save asks again before it
// commits.
void KnowledgeEditor::refreshSave() { m_save->setEnabled(KnowledgePages::canSave(m_value)); }

// Without a space or with a page that can't be saved, nothing happens and the sheet stays open. It
// also stays open when the commit is refused, because the wait for the write is then never
// started.
void KnowledgeEditor::save()
{
    if (!m_spaceID || !KnowledgePages::canSave(m_value))
        return;
    // The commit works from these local copies, taken together at the click, rather than from the
    // members that the fields write to.
    const QUuid spaceID = *m_spaceID;
    const Knowledge draft = m_value;
    const QString client = m_client, table = m_table;
    // Open, saying so, until the page is written; a page not written stays
    // here, and the store says why.
    if (m_store.commit([&](World &w) { KnowledgePages::save(w, spaceID, draft, client, table); }))
        Kit::awaitWrite(m_store, m_save, [this](bool written) {
            if (!written)
                return;
            // Said where the keyboard lands as the sheet closes.
            Kit::announceOutcome(QStringLiteral("Página guardada."));
            accept();
        });
}
