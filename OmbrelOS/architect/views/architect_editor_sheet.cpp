#include "architect/views/architect_editor_sheet.h"

#include "architect/views/architect_side_panel.h"
#include "architect/views/architect_work_area.h"
#include "ui/saving.h"
#include "ui/kit.h"
#include "ui/text_size.h"
#include "world/store.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

ArchitectEditorSheet::ArchitectEditorSheet(Store &store, QWidget *parent)
    : QDialog(parent), m_store(store), m_model(store)
{
    setObjectName(QStringLiteral("architectEditorSheet"));
    setWindowTitle(QStringLiteral("Construir"));
    setFixedSize(Kit::textScaled(1080), Kit::textScaled(730));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor::fromRgbF(0.065f, 0.08f, 0.105f));
    setPalette(pal);

    const ArchitectPanel::Act act = [this](const std::function<void()> &action) { this->act(action); };
    m_work = new ArchitectWorkArea(m_model, act, [this] { reject(); }, [this] { openApproval(); }, this);
    m_side = new ArchitectSidePanel(m_model, act, this);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto *columns = new QHBoxLayout;
    columns->setSpacing(0);
    columns->addWidget(m_work, 1);
    columns->addWidget(m_side);
    root->addLayout(columns, 1);
    // Under both columns, so it stays in view where the sheet scrolls.
    root->addLayout(m_work->answers());

    connect(&m_store, &Store::worldChanged, this, [this] { m_soon.request(); });
    connect(&m_store, &Store::errorChanged, this, [this] { QMetaObject::invokeMethod(this, &ArchitectEditorSheet::showError, Qt::QueuedConnection); });
    refresh();
}

// ---- Actions --------------------------------------------------------------

void ArchitectEditorSheet::act(const std::function<void()> &action)
{
    // The note an action writes is its outcome, said to whoever hears the
    // screen even when it is the note already shown (a second piece put
    // down, a cell refused again). A note left null was not written.
    const QString shown = m_model.note;
    m_model.note = QString();
    action();
    const bool written = !m_model.note.isNull();
    if (!written)
        m_model.note = shown;
    refresh();
    if (written)
        m_work->tell(m_model.note);
}

void ArchitectEditorSheet::openApproval()
{
    if (!m_model.canReview() || m_approval)
        return;
    m_model.showApproval = true;
    QDialog *sheet = approvalSheet();
    auto *approve = sheet->findChild<QPushButton *>(QStringLiteral("approveButton"));
    connect(approve, &QPushButton::clicked, this, [this, sheet, approve] {
        // Both sheets stay, the approval saying so, until the plan is
        // written; a plan not written stays here to be approved again.
        const auto close = [this, sheet](bool saved) {
            m_approval = nullptr;
            sheet->close();
            if (saved)
                accept();
            else
                showError();
        };
        if (m_model.save())
            Kit::awaitWrite(m_store, approve, close);
        else
            close(false);
    });
    m_approval = sheet;
    Kit::openSheet(sheet, [this] {
        m_model.showApproval = false;
        refresh();
    });
}

// What will be saved, the warning, and the way back or on.
QDialog *ArchitectEditorSheet::approvalSheet()
{
    auto *sheet = new QDialog(this);
    sheet->setObjectName(QStringLiteral("approvalSheet"));
    sheet->setWindowTitle(QStringLiteral("Aprovar o novo espaço"));
    QVBoxLayout *col = Kit::sheetStack(sheet, 450, 18, 28);
    col->addWidget(Kit::plainLabel(QStringLiteral("Aprovar o novo espaço"), Kit::TextStyle::boldTitle2, sheet));
    QLabel *summary = Kit::plainLabel(m_model.approvalSummary(), Kit::TextStyle::body, sheet);
    summary->setObjectName(QStringLiteral("approvalSummary"));
    col->addWidget(summary);
    QLabel *warning = Kit::secondaryLabel(QStringLiteral("A sala atual será substituída por esta proposta. Os bots e "
                                                         "departamentos permanecem guardados."),
                                          Kit::TextStyle::body, sheet);
    warning->setWordWrap(true);
    col->addWidget(warning);
    auto *row = new QHBoxLayout;
    QPushButton *back = Kit::button(QStringLiteral("Voltar a editar"), QStringLiteral("backButton"), sheet);
    QPushButton *approve = Kit::button(QStringLiteral("Aprovar e aplicar"), QStringLiteral("approveButton"), sheet);
    Kit::setProminent(approve);
    row->addWidget(back);
    row->addStretch();
    row->addWidget(approve);
    col->addLayout(row);
    connect(back, &QPushButton::clicked, sheet, &QDialog::reject);
    return sheet;
}

void ArchitectEditorSheet::showError()
{
    if (!m_store.error() || m_alert || m_approval || !isVisible())
        return;
    m_alert = Kit::alert(this, QStringLiteral("Não foi possível guardar"), *m_store.error(), {},
                         [this](int) { m_store.clearError(); });
}

// ---- Showing the model ----------------------------------------------------

void ArchitectEditorSheet::refresh()
{
    m_work->refresh();
    m_side->refresh();
}
