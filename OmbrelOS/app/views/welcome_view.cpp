/*
 * Collects the answers that start an office, a name and an optional activity, and turns them into
 * one change of the world. Both buttons lead to finish() and differ in the flag that says whether
 * to create the activity's space. finish() commits and shows that it is saving but does not close
 * the sheet; release() does that.
 */
#include "app/views/welcome_view.h"

#include "ui/saving.h"
#include "ui/kit.h"
#include "ui/space_icon_picker.h"
#include "app/welcome.h"
#include "world/store.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {
// The title serves twice, as the placeholder, which disappears once something is typed, and as the
// text given to Kit::name(), which stays with the field.
QLineEdit *field(const QString &title, const QString &objectName, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setPlaceholderText(title);
    edit->setClearButtonEnabled(false);
    return Kit::name(edit, objectName, title);
}

QLabel *secondary(const QString &text, Kit::TextStyle style, QWidget *parent)
{
    QLabel *label = Kit::secondaryLabel(text, style, parent);
    label->setWordWrap(true);
    return label;
}
} // namespace

WelcomeView::WelcomeView(Store &store, QWidget *parent) : QDialog(parent), m_store(store)
{
    setObjectName(QStringLiteral("welcomeSheet"));
    setWindowTitle(QStringLiteral("O teu escritório começa aqui"));
    // Takes the close button off the title bar, leaving the two buttons of the sheet as the
    // visible ways on. It is done before the dialog is shown, because changing the window flags of
    // a visible widget hides it.
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    QVBoxLayout *stack = Kit::sheetStack(this, 650, 22, 30);

    auto *heading = new QHBoxLayout;
    heading->setSpacing(10);
    heading->addWidget(Kit::symbolLabel(QStringLiteral("building.2.crop.circle"), 26, this));
    heading->addWidget(Kit::plainLabel(QStringLiteral("O teu escritório começa aqui"), Kit::TextStyle::boldTitle, this));
    heading->addStretch();
    stack->addLayout(heading);

    stack->addWidget(secondary(QStringLiteral("O Gabinete pessoal inclui um Assistente executivo, Arquiteto e Recursos "
                                              "Humanos. Os teus dados ficam neste computador; podes criar "
                                              "outras atividades quando quiseres."),
                               Kit::TextStyle::body, this));
    m_name = field(QStringLiteral("Como te chamas?"), QStringLiteral("nameField"), this);
    stack->addWidget(m_name);
    stack->addWidget(Kit::plainLabel(QStringLiteral("Primeira atividade · opcional"), Kit::TextStyle::headline, this));
    m_activity = field(QStringLiteral("Nome da empresa ou atividade"), QStringLiteral("activityField"), this);
    stack->addWidget(m_activity);
    m_purpose = field(QStringLiteral("O que fazes nesta atividade?"), QStringLiteral("purposeField"), this);
    stack->addWidget(m_purpose);
    m_symbol = new SpaceIconPicker(QStringLiteral("building.2"), this);
    stack->addWidget(m_symbol);
    stack->addWidget(secondary(QStringLiteral("Nenhuma conta externa é ligada automaticamente. A IA remota requer "
                                              "configuração própria em Conversar."),
                               Kit::TextStyle::caption, this));

    auto *row = new QHBoxLayout;
    QPushButton *officeOnly = Kit::button(QStringLiteral("Começar apenas com o gabinete"), QStringLiteral("officeOnlyButton"), this);
    QPushButton *create = Kit::button(QStringLiteral("Criar o meu escritório"), QStringLiteral("createOfficeButton"), this);
    Kit::setProminent(create);
    row->addWidget(officeOnly);
    row->addStretch();
    row->addWidget(create);
    stack->addLayout(row);
    // The fields and the picker fill the sheet's width.
    for (QWidget *w : {static_cast<QWidget *>(m_name), static_cast<QWidget *>(m_activity),
                       static_cast<QWidget *>(m_purpose)})
        stack->setAlignment(w, Qt::Alignment());

    // Each button passes itself along, so that finish() can show the saving on the one that was
    // pressed.
    connect(officeOnly, &QPushButton::clicked, this, [this, officeOnly] { finish(false, officeOnly); });
    connect(create, &QPushButton::clicked, this, [this, create] { finish(true, create); });
}

// Ends the dialog as accepted. The qualified name calls QDialog's own done() directly, without
// going through a virtual call.
void WelcomeView::release() { QDialog::done(Accepted); }

// A refused commit does nothing more: the sheet stays open with its fields as they were. The
// callback given to awaitWrite() is empty, so the result of the write, good or bad, does not close
// the sheet from here.
void WelcomeView::finish(bool createSpace, QPushButton *pressed)
{
    // The values are matched to Answers by position: name, activity, purpose, symbol. The first
    // three are all strings, so swapping two would still compile and put the text in the wrong
    // place. They are read in full even for "Começar apenas com o gabinete"; the flag, not an
    // empty field, tells Welcome::finish() which button it was.
    const Welcome::Answers answers{m_name->text(), m_activity->text(), m_purpose->text(), m_symbol->symbol()};
    // The sheet goes once the world it was for is published; until then
    // the button pressed says the answers are being saved.
    if (m_store.commit([&](World &w) { Welcome::finish(w, answers, createSpace); }))
        Kit::awaitWrite(m_store, pressed, [](bool) {});
}
