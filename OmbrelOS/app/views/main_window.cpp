#include "app/views/main_window.h"

#include "app/views/screen_table.h"
#include "app/views/content_view.h"
#include "ui/kit.h"
#include "ui/screen_fit.h"
#include "ui/text_size.h"
#include "app/views/quick_capture_view.h"
#include "core/product.h"
#include "world/store.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

MainWindow::MainWindow(const Services &services, QWidget *parent)
    : QMainWindow(parent), m_services(services), m_store(services.store)
{
    ScreenTable::registerAll(m_screens);
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(Product::name());
    m_content = new ContentView(m_services, m_screens);
    // The content gives way down to what its parts need; on a screen with
    // less room than that it scrolls inside the window.
    setCentralWidget(new Kit::WholeScroll(m_content, Kit::WholeScroll::Take::area, 0, this));

    QMenu *work = menuBar()->addMenu(QStringLiteral("Trabalho"));
    work->setObjectName(QStringLiteral("workMenu"));
    m_captureAction = work->addAction(QStringLiteral("Captura rápida"));
    m_captureAction->setObjectName(QStringLiteral("quickCaptureAction"));
    m_captureAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
    connect(m_captureAction, &QAction::triggered, this, &MainWindow::openQuickCapture);

    // It opens with its content at 1050 × 720 times the desktop's text size,
    // may be made as small as 1050 × 720 (its content scrolls there with
    // larger text), and never asks for more than the screen's available
    // area.
    const QSize menu(0, menuBar()->sizeHint().height());
    resize(openingContent() + menu);
    Kit::fitToScreen(this, leastContent + menu);
}

QSize MainWindow::openingContent()
{
    return QSize(std::max(leastContent.width(), Kit::textScaled(leastContent.width())),
                 std::max(leastContent.height(), Kit::textScaled(leastContent.height())));
}

void MainWindow::openQuickCapture()
{
    if (m_capture)
        return;
    m_capture = new QuickCaptureView(m_store, this);
    Kit::openSheet(m_capture);
}
