/*
 * Shows the campus as a fixed-size dialog with a card per space, a folding list of archived
 * spaces, a create form and buttons for copies. The constructor builds the frame once, while
 * rebuild replaces only the scrolled content with what the store's world holds. Buttons do not
 * edit the cards: they ask the store for a change, and its worldChanged signal brings a rebuild
 * through `soon`. Answers from alerts and file panels may come after the dialog is gone, so those
 * callbacks hold a QPointer and test it first.
 */
#include "app/views/campus_view.h"

#include "ui/saving.h"
#include "ui/buttons.h"
#include "ui/controls.h"
#include "ui/focus.h"
#include "ui/kit.h"
#include "ui/text_size.h"
#include "ui/lines_label.h"
#include "ui/menu_button.h"
#include "ui/panel.h"
#include "ui/space_icon_picker.h"
#include "world/campus.h"
#include "world/store.h"

#include <QActionGroup>
#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// A line with a symbol and a name beside it. A company's legal name may be
// long: it wraps to two lines and ends in "…" beyond, never widening the card.
QWidget *namedSymbol(const QString &symbol, const QString &name, Kit::TextStyle style, QWidget *parent)
{
    auto *line = new QWidget(parent);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Aligned to the top so that the symbol stays beside the first line when the name wraps.
    row->addWidget(Kit::symbolLabel(symbol, 18, line), 0, Qt::AlignTop);
    auto *text = new Kit::LinesLabel(name, Kit::font(style), 2, line);
    text->setObjectName(QStringLiteral("spaceName"));
    row->addWidget(text, 1);
    return line;
}

} // namespace

// The file panels used by default. exportCopy and chooseRestore reach them only through `files`,
// so the panels can be swapped without touching either method.
CampusView::FilePanels CampusView::systemPanels()
{
    FilePanels panels;
    panels.save = [](QWidget *over, const QString &proposed, Chosen chosen) {
        Kit::saveFilePanel(over, QStringLiteral("Exportar cópia"), QStringLiteral("exportCopyPanel"), proposed,
                           std::move(chosen));
    };
    panels.open = [](QWidget *over, Chosen chosen) {
        Kit::openFilePanel(over, QStringLiteral("Repor cópia"), QStringLiteral("restoreCopyPanel"), std::move(chosen));
    };
    return panels;
}

CampusView::CampusView(Store &store, QWidget *parent)
    : QDialog(parent), store(store), files(systemPanels())
{
    setObjectName(QStringLiteral("campusView"));
    setWindowTitle(QStringLiteral("Os teus espaços"));
    QVBoxLayout *stack = Kit::sheetStack(this, 0, 18, 28);
    // The size is worked out once, from the text scale at construction; content that needs more
    // height scrolls inside the area below.
    setFixedSize(Kit::textScaled(860), Kit::textScaled(700));

    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(Kit::plainLabel(QStringLiteral("Os teus espaços"), Kit::TextStyle::boldTitle, this));
    titleRow->addStretch(1);
    QPushButton *close = Kit::button(QStringLiteral("Fechar"), QStringLiteral("close"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    titleRow->addWidget(close);
    stack->addLayout(titleRow);

    stack->addWidget(Kit::secondaryLabel(QStringLiteral("Equipas, planta e dados independentes em cada espaço."),
                                         Kit::TextStyle::body, this));

    scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("spaces"));
    Kit::nameRegion(scroll, QStringLiteral("Os teus espaços"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // With no horizontal bar, anything wider than the area would be out of reach, so rebuild has
    // to keep the cards within the width.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    Kit::tabThrough(scroll);
    stack->addWidget(scroll, 1);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    Kit::setTextColor(divider, Kit::Color::separator);
    stack->addWidget(divider);

    stack->addWidget(Kit::plainLabel(QStringLiteral("Criar espaço"), Kit::TextStyle::headline, this));

    auto *fields = new QHBoxLayout;
    nameField = Kit::name(new QLineEdit(this), QStringLiteral("spaceNameField"), QStringLiteral("Nome"));
    nameField->setPlaceholderText(QStringLiteral("Nome"));
    purposeField = Kit::name(new QLineEdit(this), QStringLiteral("spacePurposeField"), QStringLiteral("Finalidade"));
    purposeField->setPlaceholderText(QStringLiteral("Finalidade"));
    fields->addWidget(nameField);
    fields->addWidget(purposeField);
    stack->addLayout(fields);

    auto *createRow = new QHBoxLayout;
    picker = new SpaceIconPicker(QStringLiteral("building.2"), this);
    createRow->addWidget(picker);
    createRow->addStretch(1);
    createButton = Kit::button(QStringLiteral("Criar espaço"), QStringLiteral("createSpace"), this);
    // The name field starts empty and textChanged fires only on a change, so the first state has
    // to be set by hand.
    createButton->setEnabled(false);
    connect(createButton, &QPushButton::clicked, this, &CampusView::createSpace);
    connect(nameField, &QLineEdit::textChanged, this,
            [this](const QString &typed) { createButton->setEnabled(Campus::acceptsName(typed)); });
    // Enter in either field goes by the button's state, so it can do no more than a click could:
    // while the button is disabled it does nothing.
    for (QLineEdit *field : {nameField, purposeField})
        connect(field, &QLineEdit::returnPressed, this, [this] {
            if (createButton->isEnabled())
                createSpace();
        });
    createRow->addWidget(createButton);
    stack->addLayout(createRow);

    auto *copyRow = new QHBoxLayout;
    QPushButton *exportButton = Kit::button(QStringLiteral("Exportar cópia"), QStringLiteral("exportCopy"), this);
    connect(exportButton, &QPushButton::clicked, this, &CampusView::exportCopy);
    copyRow->addWidget(exportButton);
    QPushButton *restoreButton = Kit::button(QStringLiteral("Repor cópia…"), QStringLiteral("restoreCopy"), this);
    connect(restoreButton, &QPushButton::clicked, this, &CampusView::chooseRestore);
    copyRow->addWidget(restoreButton);
    copyRow->addStretch(1);
    copyRow->addWidget(Kit::secondaryLabel(QStringLiteral("Remover um espaço permite recuperá-lo mais tarde."),
                                           Kit::TextStyle::caption, this));
    stack->addLayout(copyRow);

    // Several changes in one turn rebuild once, after the store has published.
    connect(&store, &Store::worldChanged, this, [this] { soon.request(); });
    // The first build is called directly, so the dialog has its content without waiting for a
    // change in the world.
    rebuild();
}

// Builds the whole content anew and swaps it in, rather than updating single cards. Whatever must
// outlast the swap, such as the scroll position and the fold of the archive, is therefore kept
// outside the content.
void CampusView::rebuild()
{
    const World &world = store.world();
    // Read before the swap, since the new content brings its own scroll range.
    const int scrolled = scroll->verticalScrollBar()->value();

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("spacesContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Two equal columns: a card's content never asks for more than its
    // share, so a long name cannot push its neighbour or its buttons away.
    auto *grid = new QGridLayout;
    grid->setVerticalSpacing(14);
    grid->setHorizontalSpacing(14);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // An absent list reads as an empty one, so such a world shows no cards and the create form
    // stays in reach.
    const QList<CampusSpace> spaces = world.spaces.value_or(QList<CampusSpace>());
    for (qsizetype i = 0; i < spaces.size(); ++i) {
        const CampusSpace &space = spaces[i];
        QWidget *card = spaceCard(space, world.isActive(space.id), Campus::isWorking(world, space.id));
        // An Ignored policy makes the layout disregard the card's size hints, the minimum one
        // included. The minimum is therefore fixed explicitly here, or the column could squeeze
        // the card below what its buttons need.
        card->setMinimumWidth(card->minimumSizeHint().width());
        QSizePolicy shared = card->sizePolicy();
        shared.setHorizontalPolicy(QSizePolicy::Ignored);
        card->setSizePolicy(shared);
        // Fills row by row: index 2 goes to row 1, column 0, and index 3 to row 1, column 1.
        grid->addWidget(card, int(i / 2), int(i % 2));
    }
    column->addLayout(grid);

    const QList<CampusSpace> archived = world.archivedSpaces.value_or(QList<CampusSpace>());
    if (!archived.isEmpty()) {
        column->addSpacing(14);
        auto *toggle = new Kit::Disclosure(QStringLiteral("Espaços removidos · recuperar"),
                                           QStringLiteral("archivedToggle"), content);
        // The open state lives in archiveOpen, outside the content, so the list stays open or
        // folded when a rebuild replaces this toggle.
        toggle->keepIn(archiveOpen);
        column->addWidget(toggle, 0, Qt::AlignLeft);

        auto *rows = new QWidget(content);
        rows->setObjectName(QStringLiteral("archivedSpaces"));
        auto *list = new QVBoxLayout(rows);
        list->setContentsMargins(18, 0, 0, 0);
        list->setSpacing(0);
        for (const CampusSpace &space : archived)
            list->addWidget(archivedRow(space));
        toggle->fold(rows);
        column->addWidget(rows);
    }
    // Takes up the spare height, so that a few cards stay at the top instead of spreading over the
    // area.
    column->addStretch(1);

    scroll->setWidget(content); // deletes the previous content
    // Sized before the position is restored, because setValue clamps to the bar's current range.
    // If the list has become shorter, the same clamping leaves the view at its new end.
    content->adjustSize();
    scroll->verticalScrollBar()->setValue(scrolled);
}

// Builds one card: a large button with the space's texts that opens it, and below it a row of
// actions. `active` and `working` are as they stood at the rebuild, so the card follows later
// changes only through the next one.
QWidget *CampusView::spaceCard(const CampusSpace &space, bool active, bool working)
{
    // Made without a parent; the layout it is added to in rebuild gives it one.
    auto *card = new Kit::Panel(nullptr, 14, 0.06);
    // The id keeps object names distinct even when two spaces share a name.
    card->setObjectName(QStringLiteral("spaceCard:") + uuidText(space.id));
    auto *stack = new QVBoxLayout(card);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(10);

    // The labels are children laid out on the button itself, so the whole text block acts as one
    // target. The actions stay outside it, so that pressing one of them does not also open the
    // space.
    auto *open = new Kit::FaceButton(QStringLiteral("openSpace"), space.name, card);
    open->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *lines = new QVBoxLayout(open);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(8);
    lines->addWidget(namedSymbol(space.symbol, space.name, Kit::TextStyle::headline, open));
    auto *purpose = new Kit::LinesLabel(space.purpose, Kit::font(Kit::TextStyle::callout), 0, open);
    Kit::setTextColor(purpose, Kit::Color::secondary);
    purpose->setObjectName(QStringLiteral("spacePurpose"));
    lines->addWidget(purpose);
    QLabel *plan = Kit::plainLabel(Campus::planSummary(space.studio), Kit::TextStyle::caption, open);
    plan->setObjectName(QStringLiteral("planSummary"));
    lines->addWidget(plan);
    if (active) {
        QLabel *here = Kit::plainLabel(QStringLiteral("Estás aqui"), Kit::TextStyle::caption, open);
        here->setObjectName(QStringLiteral("activeMark"));
        Kit::setTextColor(here, Kit::Color::accent);
        lines->addWidget(here);
    }
    // When the neighbouring card is taller, the spare height goes below the texts and they stay
    // together at the top.
    lines->addStretch(1);
    // The handlers capture this copy, because `space` refers to an element of a list local to
    // rebuild that no longer exists when a button is pressed.
    const QUuid id = space.id;
    connect(open, &QAbstractButton::clicked, this, [this, id] { switchTo(id); });
    stack->addWidget(open);

    auto *actions = new QHBoxLayout;
    auto *symbols = new Kit::MenuButton(QStringLiteral("Alterar ícone"), QStringLiteral("changeSymbol"),
                                        QStringLiteral("symbolMenu"), card);
    // The button reads the same on every card, so the description tells which space it belongs to.
    symbols->setAccessibleDescription(space.name);
    QMenu *menu = symbols->entries();
    // One of many: the space's own symbol is the checked entry.
    auto *choices = new QActionGroup(menu);
    choices->setExclusive(true);
    for (const QString &name : SpaceIconPicker::symbols()) {
        QAction *entry = menu->addAction(Kit::symbolIcon(name, 16), Kit::buttonText(Kit::symbolWords(name)));
        entry->setObjectName(QStringLiteral("symbol:") + name);
        entry->setCheckable(true);
        choices->addAction(entry);
        // setChecked emits toggled but not triggered, so marking the current symbol commits
        // nothing. A symbol that is not among the choices leaves every entry unchecked.
        if (name == space.symbol) {
            entry->setChecked(true);
            symbols->setCurrentEntry(entry);
        }
        connect(entry, &QAction::triggered, this, [this, id, name] {
            store.commit([&](World &w) { Campus::setSymbol(w, id, name); });
        });
    }
    actions->addWidget(symbols);
    actions->addStretch(1);
    // Two separate rules: a space that is not removable gets no button at all, while a removable
    // one with work running shows the button disabled until a rebuild finds it idle.
    if (Campus::removable(space)) {
        QPushButton *remove = Kit::button(QStringLiteral("Remover"), QStringLiteral("removeSpace"), card);
        remove->setAccessibleDescription(space.name);
        Kit::setSymbol(remove, QStringLiteral("trash"), Kit::color(Kit::Color::red));
        Kit::setTextColor(remove, Kit::Color::red);
        remove->setEnabled(!working);
        connect(remove, &QPushButton::clicked, this, [this, id] { askRemoval(id); });
        actions->addWidget(remove);
    }
    stack->addLayout(actions);
    return card;
}

// Builds one line of the archive list, with the space's symbol and name and the button that brings
// it back.
QWidget *CampusView::archivedRow(const CampusSpace &space)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("archivedRow:") + uuidText(space.id));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 6, 0, 6);
    line->addWidget(namedSymbol(space.symbol, space.name, Kit::TextStyle::body, row));
    line->addStretch(1);
    QPushButton *recoverButton = Kit::button(QStringLiteral("Recuperar"), QStringLiteral("recover"), row);
    recoverButton->setAccessibleDescription(space.name);
    const QUuid id = space.id;
    // Recovery acts on the click without a question, unlike removal. The row itself is not touched
    // here: it goes when the store's change leads to a rebuild.
    connect(recoverButton, &QPushButton::clicked, this, [this, id] { recover(id); });
    line->addWidget(recoverButton);
    return row;
}

// Also for the space already active: opening it is what the user asked for,
// and the store's answer, if any, reaches the main window's alert.
void CampusView::switchTo(const QUuid &spaceID)
{
    store.openSpace(spaceID);
    // Closes without looking at what openSpace returned, unlike createSpace, which waits for the
    // write because it has typed text to keep.
    accept();
}

// Reached from the button and from Enter in either field. It adds the space and makes it the
// active one in a single store call, then closes the dialog only once the write is confirmed.
void CampusView::createSpace()
{
    // Tested here as well, so the method holds its own rule and does not rely on the button having
    // been disabled.
    if (!Campus::acceptsName(nameField->text()))
        return;
    // Built before the store is called, because openSpace needs the new id along with the change
    // that adds the space under it.
    const CampusSpace space = Campus::newSpace(nameField->text(), purposeField->text(), picker->symbol());
    // The form stays as typed, saying it saves, until the space is written;
    // a space refused or not written leaves it so, and the store says why.
    if (store.openSpace(space.id, [&](World &w) { Campus::addSpace(w, space); }))
        Kit::awaitWrite(store, createButton, [this](bool written) {
            if (written)
                accept();
        });
}

void CampusView::askRemoval(const QUuid &spaceID)
{
    QPointer<CampusView> self(this);
    Kit::alert(this, QStringLiteral("Remover este espaço?"),
               QStringLiteral("O espaço e os seus dados ficam no arquivo recuperável. O gabinete pessoal "
                              "mantém-se sempre disponível."),
               {{QStringLiteral("Cancelar"), Kit::AlertRole::cancel, QStringLiteral("cancelRemoval")},
                {QStringLiteral("Remover"), Kit::AlertRole::destructive, QStringLiteral("confirmRemoval")}},
               [self, spaceID](int chosen) {
                   // The index follows the button list above: 0 is "Cancelar" and 1 is "Remover".
                   // Testing for 1 means that any other answer leaves the space alone, and the
                   // list and this test must change together.
                   if (!self || chosen != 1)
                       return;
                   self->store.commit([&](World &w) { Campus::archiveSpace(spaceID, w); });
               });
}

// Leaves the dialog open, so several spaces can be brought back one after another.
void CampusView::recover(const QUuid &spaceID)
{
    store.commit([&](World &w) { Campus::recover(w, spaceID); });
}

void CampusView::exportCopy()
{
    QPointer<CampusView> self(this);
    // The name is only a proposal; the export goes to the path the panel hands back.
    files.save(this, Campus::exportFileName(), [self](const QString &path) {
        if (self)
            self->store.exportWorld(path);
    });
}

// The first of two steps: this one only picks the file, and askRestore puts the question before
// the store is asked to replace anything.
void CampusView::chooseRestore()
{
    QPointer<CampusView> self(this);
    files.open(this, [self](const QString &path) {
        if (self)
            self->askRestore(path);
    });
}

// The second step, reached with the path chosen in the panel. The handler keeps its own copy of
// the path, since the reference need not last until the user answers.
void CampusView::askRestore(const QString &path)
{
    QPointer<CampusView> self(this);
    Kit::alert(this, QStringLiteral("Repor o campus?"),
               QStringLiteral("Os dados atuais serão arquivados antes da reposição."),
               {{QStringLiteral("Cancelar"), Kit::AlertRole::cancel, QStringLiteral("cancelRestore")},
                {QStringLiteral("Repor"), Kit::AlertRole::destructive, QStringLiteral("confirmRestore")}},
               [self, path](int chosen) {
                   // As in askRemoval, 1 is the confirming button; any other index leaves the
                   // current campus and this dialog as they are.
                   if (!self || chosen != 1)
                       return;
                   self->store.restoreWorld(path);
                   // Closes after handing the path to the store, without reading a result here.
                   self->accept();
               });
}
