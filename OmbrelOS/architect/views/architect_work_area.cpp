/*
 * Lays out the title row, the view switch, the preview and the status line, and connects them to
 * the editor. Clicks in either preview become closures passed to the act callback, which edit the
 * editor; refresh() then copies the draft, the selection and the button states back into the
 * widgets. The constructor does not refresh, so the host must call refresh() before the first
 * display and after changes. The answer buttons are created here too, but their row is left out of
 * this widget's own column for the host to place.
 */
#include "architect/views/architect_work_area.h"

#include "architect/services/architect_editor.h"
#include "architect/views/floor_plan_view.h"
#include "shared/views/room_view.h"
#include "ui/controls.h"
#include "ui/kit.h"
#include "ui/text_size.h"
#include "world/world.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>


ArchitectWorkArea::ArchitectWorkArea(ArchitectEditor &model, ArchitectPanel::Act act, std::function<void()> cancel,
                                     std::function<void()> review, QWidget *parent)
    : QWidget(parent), m_model(model), m_act(std::move(act))
{
    auto *col = new QVBoxLayout(this);
    // No margin at the bottom, because the answers row placed below brings its own spacing of 16
    // above and 24 under it.
    col->setContentsMargins(24, 24, 24, 0);
    col->setSpacing(16);
    buildHeader(col);
    buildViewSwitch(col);
    buildPreview(col);
    buildStatus(col);
    buildAnswers(std::move(cancel), std::move(review));
}

// The title and what the preview is, then undo and redo.
void ArchitectWorkArea::buildHeader(QVBoxLayout *col)
{
    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(Kit::plainLabel(QStringLiteral("Oficina do Arquiteto"), Kit::TextStyle::boldTitle, this));
    titles->addWidget(Kit::secondaryLabel(
        QStringLiteral("Pré-visualização · as alterações só são guardadas ao aprovar."), Kit::TextStyle::body, this));
    header->addLayout(titles);
    header->addStretch();
    m_undo = Kit::button(QStringLiteral("Desfazer"), QStringLiteral("undoButton"), this);
    m_redo = Kit::button(QStringLiteral("Refazer"), QStringLiteral("redoButton"), this);
    connect(m_undo, &QPushButton::clicked, this, [this] { m_act([this] { m_model.undo(); }); });
    connect(m_redo, &QPushButton::clicked, this, [this] { m_act([this] { m_model.redo(); }); });
    header->addWidget(m_undo);
    header->addWidget(m_redo);
    col->addLayout(header);
}

// "Vista": two segments.
void ArchitectWorkArea::buildViewSwitch(QVBoxLayout *col)
{
    m_view = new Kit::Segmented(QStringLiteral("Vista"), QStringLiteral("architectView"),
                                {{QStringLiteral("Planta · editar"), QStringLiteral("planViewButton")},
                                 {QStringLiteral("Isométrica"), QStringLiteral("isometricViewButton")}},
                                this);
    m_view->setFixedWidth(Kit::textScaled(280));
    // Segment 0 is the plan and segment 1 the isometric view. The pages of the stack and the index
    // computed in refresh() follow the same order, so changing it here means changing it there.
    connect(m_view, &Kit::Segmented::chosen, this, [this](int i) { m_act([=, this] { m_model.plan = i == 0; }); });
    col->addWidget(m_view);
}

// The draft drawn top-down or in isometric view; a click edits it.
void ArchitectWorkArea::buildPreview(QVBoxLayout *col)
{
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("previewFrame"));
    // The selector names the frame by its object name, so the background and the rounded corners
    // do not spread to the widgets inside. It stops matching if the name set above changes.
    frame->setStyleSheet(QStringLiteral("#previewFrame { background: rgb(26,33,43); border-radius: 16px; }"));
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    m_preview = new QStackedWidget(frame);
    m_planView = new FloorPlanView(m_preview);
    m_roomView = new RoomView(m_preview);
    m_roomView->setObjectName(QStringLiteral("isometricView"));
    m_roomView->setEditing(true);
    // The order of adding sets the page numbers: 0 for the plan, 1 for the isometric view, as
    // refresh() expects.
    m_preview->addWidget(m_planView);
    m_preview->addWidget(m_roomView);
    frameLayout->addWidget(m_preview);
    connect(m_planView, &FloorPlanView::cellClicked, this,
            [this](qint64 x, qint64 y) { m_act([=, this] { m_model.planClick(x, y); }); });
    // Both views report a cell to the same planClick(), so the chosen tool acts alike in either. A
    // click on an object in the isometric view selects it by its id instead.
    connect(m_roomView, &RoomView::cellClicked, this,
            [this](int x, int y) { m_act([=, this] { m_model.planClick(x, y); }); });
    connect(m_roomView, &RoomView::objectClicked, this,
            [this](const QUuid &id) { m_act([=, this] { m_model.select(id); }); });
    // Choosing a character is written straight to the editor and does not pass through the act
    // callback, unlike the other clicks here.
    connect(m_roomView, &RoomView::characterSelected, this,
            [this](const QString &name) { m_model.selectedPerson = name; });
    // The stretch factor gives the preview the spare height, while the rows around it keep their
    // natural size.
    col->addWidget(frame, 1);
}

// The tool's icon and the editor's note, and the draft's summary.
void ArchitectWorkArea::buildStatus(QVBoxLayout *col)
{
    auto *status = new QHBoxLayout;
    m_statusIcon = new QLabel(this);
    m_statusIcon->setObjectName(QStringLiteral("statusIcon"));
    m_note = Kit::plainLabel(QString(), Kit::TextStyle::callout, this);
    m_note->setObjectName(QStringLiteral("statusNote"));
    status->addWidget(m_statusIcon);
    status->addWidget(m_note);
    status->addStretch();
    m_summary = Kit::secondaryLabel(QString(), Kit::TextStyle::caption, this);
    m_summary->setObjectName(QStringLiteral("summary"));
    status->addWidget(m_summary);
    col->addLayout(status);
}

// Leaving without saving, or reviewing what to save: a row of buttons alone,
// which stays in view under the rest where the sheet must scroll.
void ArchitectWorkArea::buildAnswers(std::function<void()> cancel, std::function<void()> review)
{
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(24, 16, 24, 24);
    bottom->addStretch();
    QPushButton *close = Kit::button(QStringLiteral("Cancelar"), QStringLiteral("closeButton"), this);
    connect(close, &QPushButton::clicked, this, [cancel = std::move(cancel)] { cancel(); });
    m_review = Kit::button(QStringLiteral("Rever e guardar"), QStringLiteral("reviewButton"), this);
    Kit::setProminent(m_review);
    connect(m_review, &QPushButton::clicked, this, [review = std::move(review)] { review(); });
    bottom->addWidget(close);
    bottom->addWidget(m_review);
    // The layout has no parent yet. It gets an owner when the host adds it to a layout of its own
    // through answers(), and Qt then moves the two buttons to the widget that layout belongs to.
    m_answers = bottom;
}

// Copies the editor's state into the widgets. Both previews are updated even though one is hidden,
// so switching views shows the current draft and selection.
void ArchitectWorkArea::refresh()
{
    const ArchitectEditor &m = m_model;
    m_undo->setEnabled(!m.history.isEmpty());
    m_redo->setEnabled(!m.future.isEmpty());
    m_view->setCurrent(m.plan ? 0 : 1);
    m_planView->setPlan(m.draft, m.selection);
    m_roomView->setWorld(m.preview());
    m_roomView->setSelectedObject(m.selection);
    m_preview->setCurrentIndex(m.plan ? 0 : 1);
    const int side = Kit::textScaled(16);
    m_statusIcon->setPixmap(Kit::symbolIcon(m.statusSymbol(), side).pixmap(side, side));
    // The icon is a bare picture, so its meaning is given in words for assistive tools.
    m_statusIcon->setAccessibleName(m.statusWords());
    m_note->setText(m.note);
    m_summary->setText(m.summary());
    m_review->setEnabled(m.canReview());
}

// The focus test is true only when the plan itself has the keyboard; in all other cases, the
// isometric view included, the outcome goes out through the general announcement.
void ArchitectWorkArea::tell(const QString &outcome)
{
    if (m_planView->hasFocus())
        m_planView->announce(outcome);
    else
        Kit::announceOutcome(outcome);
}
