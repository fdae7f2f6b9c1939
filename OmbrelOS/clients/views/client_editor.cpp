/*
 * Builds the client sheet and carries each edit into the working copy held by m_model. Text fields
 * and pickers write there as they change, while the picture lives twice: its bytes in the copy and
 * its decoded form in m_logo, which must change together before refreshBadge() is called. Saving
 * first asks the model, then waits for the store's write, and the sheet closes only once that
 * succeeds. Refusals come back through showRefusal(), which finds the widget at fault by its
 * object name.
 */
#include "clients/views/client_editor.h"

#include "clients/views/client_badge.h"
#include "core/error.h"
#include "office/palette.h"
#include "ui/saving.h"
#include "ui/controls.h"
#include "ui/file_panels.h"
#include "ui/kit.h"
#include "ui/text_size.h"
#include "ui/lines_label.h"
#include "ui/refusal.h"
#include "ui/space_icon_picker.h"
#include "world/store.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>

namespace {
// Adds one labelled text field to the form. The value is set before `changed` is connected, so
// filling the field does not count as an edit. The field is also the connection's context, so the
// handler goes when the field does.
Kit::TextField *field(QVBoxLayout *form, const QString &label, const QString &objectName, const QString &value,
                      std::function<void(const QString &)> changed)
{
    auto *edit = new Kit::TextField(label, objectName);
    edit->setValue(value);
    edit->setPlaceholderText(label);
    QObject::connect(edit, &Kit::TextField::changed, edit, std::move(changed));
    form->addWidget(edit);
    return edit;
}

// The default symbol is added to the picker's own, so that a client with no symbol stored has an
// entry to be selected.
QList<QString> symbolOptions()
{
    QList<QString> all = SpaceIconPicker::symbols();
    all.append(ClientBadge::defaultSymbol());
    return all;
}
} // namespace

ClientEditor::OpenPanel ClientEditor::systemPanel()
{
    return [](QWidget *over, Kit::FileChosen chosen) {
        Kit::openFilePanel(over, QStringLiteral("Escolher imagem"), QStringLiteral("imagePanel"), std::move(chosen),
                           QStringLiteral("Imagens PNG ou JPEG (*.png *.jpg *.jpeg)"));
    };
}

// The order matters: refreshBadge() needs the row and the "Usar ícone" button made by
// buildBadge(), and showError() needs the label made by buildFooter(). The panel starts as the
// system one and can be replaced through setOpenPanel() before a file is asked for.
ClientEditor::ClientEditor(Store &store, const WorkClient &client, std::optional<QUuid> spaceID, QWidget *parent)
    : QDialog(parent), m_store(store), m_model(store, client, spaceID), m_panel(systemPanel())
{
    setObjectName(QStringLiteral("clientEditor"));
    setWindowTitle(QStringLiteral("Dossiê"));
    QVBoxLayout *stack = Kit::sheetStack(this, 600, 16, 24);
    setFixedSize(Kit::textScaled(600), Kit::textScaled(570));
    // Stored bytes that cannot be decoded leave m_logo null: the badge then shows the symbol, but
    // the bytes stay in the copy.
    if (m_model.value.image)
        m_logo = ClientLogo::decode(m_model.value.image->data());

    // A space's legal name may be long: it wraps, and ends in "…" after two lines.
    QLabel *title = new Kit::LinesLabel(QStringLiteral("Dossiê · ") + store.world().spaceName,
                                        Kit::font(Kit::TextStyle::boldTitle2), 2, this);
    title->setObjectName(QStringLiteral("clientEditorTitle"));
    stack->addWidget(title);

    Kit::sheetForm(stack, QStringLiteral("clientEditorForm"), 12, [this](QVBoxLayout *form) {
        buildBadge(form);
        buildFields(form);
    });
    buildFooter(stack);

    refreshBadge();
    showError();
    // The sheet opens with the keyboard in the name, what a new client needs
    // first, so typing goes there; Tab then meets every control in the order
    // the sheet shows them, and "Guardar" last.
    if (QWidget *first = findChild<QWidget *>(QStringLiteral("clientName")))
        first->setFocus();
}

// The badge: an image, or a symbol on a colour.
void ClientEditor::buildBadge(QVBoxLayout *form)
{
    m_badgeRow = new QHBoxLayout;
    m_badgeRow->setSpacing(12);
    QPushButton *choose = Kit::button(QStringLiteral("Escolher imagem"), QStringLiteral("chooseImage"));
    m_useSymbol = Kit::button(QStringLiteral("Usar ícone"), QStringLiteral("useSymbol"));
    m_badgeRow->addWidget(choose);
    m_badgeRow->addWidget(m_useSymbol);
    m_badgeRow->addStretch();
    form->addLayout(m_badgeRow);
    connect(choose, &QPushButton::clicked, this, &ClientEditor::chooseImage);
    // Bytes and decoded logo are dropped together; with m_logo left behind, the badge would go on
    // showing a picture the copy no longer has.
    connect(m_useSymbol, &QPushButton::clicked, this, [this] {
        m_model.value.image.reset();
        m_logo = QImage();
        refreshBadge();
    });

    auto picker = [&](const QString &label, const QString &objectName) {
        auto *row = new QHBoxLayout;
        auto *box = Kit::name(new QComboBox, objectName, label);
        row->addWidget(Kit::fieldLabel(label, box));
        row->addWidget(box, 1);
        form->addLayout(row);
        return box;
    };
    m_symbol = picker(QStringLiteral("Ícone"), QStringLiteral("clientSymbol"));
    for (const QString &s : symbolOptions())
        m_symbol->addItem(Kit::symbolIcon(s, 16), Kit::symbolWords(s), s);
    // A stored symbol missing from the list gives index -1, so the box shows no choice. The stored
    // value is still kept, because `activated` answers only to the user's own choice, not to this
    // call.
    m_symbol->setCurrentIndex(m_symbol->findData(m_model.value.symbol.value_or(ClientBadge::defaultSymbol())));
    connect(m_symbol, &QComboBox::activated, this, [this](int i) {
        m_model.value.symbol = m_symbol->itemData(i).toString();
        refreshBadge();
    });
    m_color = picker(QStringLiteral("Cor"), QStringLiteral("clientColor"));
    for (const QString &c : Palette::finishes())
        m_color->addItem(c, c);
    // The finish's name is both the text shown and the value stored, and the default is used for
    // selection only: a client without a colour keeps none until one is picked.
    m_color->setCurrentIndex(m_color->findData(m_model.value.color.value_or(ClientBadge::defaultColor())));
    connect(m_color, &QComboBox::activated, this, [this](int i) {
        m_model.value.color = m_color->itemData(i).toString();
        refreshBadge();
    });
}

// Who the client is, what it wants and how it speaks.
void ClientEditor::buildFields(QVBoxLayout *form)
{
    WorkClient &v = m_model.value;
    field(form, QStringLiteral("Nome"), QStringLiteral("clientName"), v.name, [this](const QString &t) { m_model.value.name = t; });
    field(form, QStringLiteral("Pessoa de contacto"), QStringLiteral("clientContact"), v.contact,
          [this](const QString &t) { m_model.value.contact = t; });
    field(form, QStringLiteral("E-mail"), QStringLiteral("clientEmail"), v.email, [this](const QString &t) { m_model.value.email = t; });
    form->addWidget(Kit::plainLabel(QStringLiteral("Briefing")));
    auto *brief = new Kit::TextArea(QStringLiteral("Briefing"), QStringLiteral("clientBrief"));
    brief->setPlainText(v.brief);
    brief->setFixedHeight(Kit::textScaled(120));
    // Connected after the text is set, so opening the sheet does not write the brief back. The
    // signal carries no text, hence the read from the widget.
    connect(brief, &QPlainTextEdit::textChanged, this, [this, brief] { m_model.value.brief = brief->toPlainText(); });
    form->addWidget(brief);
    field(form, QStringLiteral("Objetivos"), QStringLiteral("clientGoals"), v.goals, [this](const QString &t) { m_model.value.goals = t; });
    field(form, QStringLiteral("Tom de voz / identidade"), QStringLiteral("clientVoice"), v.voice,
          [this](const QString &t) { m_model.value.voice = t; });
    // Kept as typed, outside the client's record. The editor does not check the number itself; a
    // refusal returns from the model as Field::frequency.
    field(form, QStringLiteral("Publicações por semana · opcional"), QStringLiteral("clientFrequency"),
          m_model.frequencyText, [this](const QString &t) { m_model.frequencyText = t; });
}

// What went wrong, cancel and save.
void ClientEditor::buildFooter(QVBoxLayout *stack)
{
    m_error = Kit::plainLabel(QString());
    m_error->setObjectName(QStringLiteral("clientError"));
    m_error->setWordWrap(true);
    Kit::setTextColor(m_error, Kit::Color::orange);
    stack->addWidget(m_error);

    auto *buttons = new QHBoxLayout;
    QPushButton *cancel = Kit::button(QStringLiteral("Cancelar"), QStringLiteral("clientCancel"));
    m_save = Kit::button(QStringLiteral("Guardar"), QStringLiteral("clientSave"));
    Kit::setProminent(m_save);
    buttons->addWidget(cancel);
    buttons->addStretch();
    buttons->addWidget(m_save);
    stack->addLayout(buttons);
    // Cancelling needs no undoing, since edits have touched only the working copy.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &ClientEditor::save);
}

// A badge takes its symbol, colour and logo at construction and has no setters, so each change
// makes a new one and puts it in the old one's place. The first call finds none and inserts it at
// the left of the buttons.
void ClientEditor::refreshBadge()
{
    auto *badge = new ClientBadge(m_model.value, m_logo);
    badge->setObjectName(QStringLiteral("clientEditorBadge"));
    if (m_badge) {
        // The layout hands back the item that held the old badge: ours to delete.
        delete m_badgeRow->replaceWidget(m_badge, badge);
        // Replacing a widget in a layout does not delete it. It can go at once because the badge
        // is not what sends the signals that lead here.
        delete m_badge;
    } else {
        m_badgeRow->insertWidget(0, badge);
    }
    m_badge = badge;
    // Follows the stored bytes, not m_logo, so a picture that cannot be read can still be removed.
    m_useSymbol->setVisible(m_model.value.image.has_value());
}

void ClientEditor::showError()
{
    // A refusal a field answers for is shown beside that field instead.
    const QString unplaced = m_model.errorField == ClientForm::Model::Field::none ? m_model.error : QString();
    m_error->setText(unplaced);
    m_error->setVisible(!unplaced.isEmpty());
}

void ClientEditor::chooseImage()
{
    // The panel may answer after the sheet has been destroyed; the guarded pointer then turns the
    // answer into nothing.
    m_panel(this, [self = QPointer<ClientEditor>(this)](const QString &path) {
        if (self)
            self->imageChosen(path);
    });
}

// Reading and decoding both come before the first assignment, so a failure in either leaves the
// previous bytes and logo as they were.
void ClientEditor::imageChosen(const QString &path)
{
    try {
        const QByteArray bytes = ClientForm::readLogo(path);
        const QImage logo = ClientLogo::decode(bytes);
        if (logo.isNull())
            throw WorkspaceError(QStringLiteral("A imagem não pôde ser aberta."));
        // The copy keeps the file's bytes as read; only m_logo is scaled down.
        m_model.value.image = Bytes(bytes);
        m_logo = logo;
        m_model.error.clear();
        Kit::clearRefusal(findChild<QWidget *>(QStringLiteral("chooseImage")));
    } catch (const WorkspaceError &e) {
        // Said beside the button that chose the file, which keeps the keyboard.
        Kit::refuse(findChild<QWidget *>(QStringLiteral("chooseImage")), e.message());
    }
    refreshBadge();
}

// Old refusals are cleared first, so that a second attempt shows only its own. A true result from
// the model does not end the save: the sheet waits for the write to be reported before it closes.
void ClientEditor::save()
{
    m_model.error.clear();
    Kit::clearRefusals(this);
    if (m_model.save()) {
        showError();
        // Open, saying so, until the client is written; a write that fails
        // leaves the copy here and says why.
        Kit::awaitWrite(m_store, m_save, [this](bool written) {
            if (written) {
                accept();
                return;
            }
            m_model.error = m_store.error().value_or(QString());
            // A failed write is no field's fault. Without this, showError() could hide the message
            // as belonging to a field.
            m_model.errorField = ClientForm::Model::Field::none;
            showRefusal();
        });
        return;
    }
    showRefusal();
}

// showError() runs first so that the footer line is already filled and visible when refuseOn()
// uses it, or hidden when a field answers instead. The names looked up here must match those given
// in buildFields().
void ClientEditor::showRefusal()
{
    showError();
    // Said, and shown beside the field at fault, which takes the keyboard.
    switch (m_model.errorField) {
    case ClientForm::Model::Field::name:
        Kit::refuse(findChild<QWidget *>(QStringLiteral("clientName")), m_model.error);
        break;
    case ClientForm::Model::Field::frequency:
        Kit::refuse(findChild<QWidget *>(QStringLiteral("clientFrequency")), m_model.error);
        break;
    case ClientForm::Model::Field::none:
        Kit::refuseOn(m_error, m_model.error);
        break;
    }
}
