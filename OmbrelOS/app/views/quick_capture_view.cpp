/*
 * Takes a title and a detail and hands them to QuickCapture::save(). refresh() keeps the caption
 * in step with the world and the save button in step with the title, while save() holds the sheet
 * open until the result of the write is known.
 */
#include "app/views/quick_capture_view.h"

#include "app/services/quick_capture.h"
#include "ui/saving.h"
#include "ui/controls.h"
#include "ui/kit.h"
#include "ui/text_size.h"
#include "world/store.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

QuickCaptureView::QuickCaptureView(Store &store, QWidget *parent) : QDialog(parent), m_store(store)
{
    setObjectName(QStringLiteral("quickCaptureSheet"));
    setWindowTitle(QStringLiteral("Captura rápida"));
    QVBoxLayout *stack = Kit::sheetStack(this, 570, 16, 24);

    stack->addWidget(Kit::plainLabel(QStringLiteral("Captura rápida"), Kit::TextStyle::boldTitle2, this));

    m_caption = Kit::secondaryLabel(QString(), Kit::TextStyle::body, this);
    m_caption->setObjectName(QStringLiteral("captureCaption"));
    m_caption->setWordWrap(true);
    stack->addWidget(m_caption);

    m_title = new QLineEdit(this);
    m_title->setPlaceholderText(QStringLiteral("Pedido ou ideia"));
    Kit::name(m_title, QStringLiteral("titleField"), QStringLiteral("Pedido ou ideia"));
    stack->addWidget(m_title);
    // An empty alignment lets the field fill its cell, and so the width of the sheet.
    stack->setAlignment(m_title, Qt::Alignment());

    m_detail = new Kit::TextArea(QStringLiteral("Detalhe"), QStringLiteral("detailField"), this);
    m_detail->setFixedHeight(Kit::textScaled(130));
    stack->addWidget(m_detail);
    stack->setAlignment(m_detail, Qt::Alignment());

    auto *row = new QHBoxLayout;
    QPushButton *cancel = Kit::button(QStringLiteral("Cancelar"), QStringLiteral("cancelButton"), this);
    m_save = Kit::button(QStringLiteral("Guardar pedido"), QStringLiteral("saveButton"), this);
    Kit::setProminent(m_save);
    row->addWidget(cancel);
    row->addStretch();
    row->addWidget(m_save);
    stack->addLayout(row);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &QuickCaptureView::save);
    connect(m_title, &QLineEdit::textChanged, this, &QuickCaptureView::refresh);
    // Queued, so the refresh runs from the event loop once the code that changed the world has
    // returned, not in the middle of it.
    connect(&m_store, &Store::worldChanged, this, &QuickCaptureView::refresh, Qt::QueuedConnection);
    refresh();
}

// The constructor calls this once too, as no signal announces the first state. The detail plays no
// part in whether the request can be saved.
void QuickCaptureView::refresh()
{
    m_caption->setText(QuickCapture::caption(m_store.world()));
    m_save->setEnabled(QuickCapture::canSave(m_title->text()));
}

void QuickCaptureView::save()
{
    // Open, saying so, until the request is written; one not written stays
    // here, and the store says why.
    if (QuickCapture::save(m_store, m_title->text(), m_detail->toPlainText()))
        Kit::awaitWrite(m_store, m_save, [this](bool written) {
            // A failed write leaves the dialog and both fields untouched, so the user can press
            // save again.
            if (written)
                accept();
        });
}
