#include "ui/screen_fit.h"

#include "ui/focus.h"
#include "ui/kit.h"
#include "ui/lazy_rows.h"

#include <QBoxLayout>
#include <QAbstractButton>
#include <QDialog>
#include <QDialogButtonBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace Kit {

namespace {

// The top-level window whose screen and frame measure `window`: itself once
// it is on screen, else the window it will open over.
const QWidget *measured(const QWidget *window)
{
    if (window->windowHandle() && window->isVisible())
        return window;
    const QWidget *parent = window->parentWidget();
    return parent ? parent->window() : window;
}

// The most logical pixels a window can take along a side of `logical`
// pixels at `scale` without reaching past the device pixels the side
// covers. Qt rounds the screen's side to logical pixels and a window's side
// back to device pixels: at 1.5, a screen 1366 pixels wide is 911 logical
// pixels, and a window 911 wide would be 1367.
int wholeDevicePixels(int logical, qreal scale)
{
    if (scale == 1.0 || logical <= 0)
        return logical;
    // The fewest device pixels that are told as this many logical ones.
    const int device = int(std::ceil((logical - 0.5) * scale - 1e-9));
    int fit = int(std::floor((device + 0.5) / scale));
    while (fit > 0 && qRound(fit * scale) > device)
        --fit;
    return std::min(fit, logical);
}

// The screen's available area, less what would reach past its last device
// pixel on the right and at the bottom (a window's place on its screen is
// scaled from the screen's corner, as its size is).
QRect availableArea(const QWidget *window)
{
    const QScreen *screen = measured(window)->screen();
    if (!screen)
        return {};
    const QRect area = screen->availableGeometry();
    const qreal scale = screen->devicePixelRatio();
    const QPoint from = area.topLeft() - screen->geometry().topLeft();
    return {area.topLeft(), QSize(wholeDevicePixels(from.x() + area.width(), scale) - from.x(),
                                  wholeDevicePixels(from.y() + area.height(), scale) - from.y())};
}

// Keeps one window inside its screen's room, now and whenever the window,
// its screen or the screen's area changes.
class ScreenFit final : public QObject {
public:
    static QString name() { return QStringLiteral("screenFit"); }

    ScreenFit(QWidget *window, QSize wanted) : QObject(window), m_window(window)
    {
        setObjectName(name());
        m_asked = wanted.isValid() ? wanted : window->minimumSize();
        m_boundsMinimum = wanted.isValid();
        m_ownMaximum = window->maximumSize();
        m_sizeSet = window->testAttribute(Qt::WA_Resized);
        window->installEventFilter(this);
        apply();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window)
            return false;
        switch (event->type()) {
        case QEvent::Show:
            follow();
            apply();
            openAtItsSize();
            place();
            break;
        case QEvent::Resize:
            // A layout may ask for more than it first did.
            if (!m_busy && m_window->isVisible())
                apply();
            break;
        case QEvent::Move:
            // The desktop's frame is known only once the window is on
            // screen; a window dragged about otherwise changes nothing.
            if (!m_busy && m_window->isVisible() && screenRoom(m_window) != m_room)
                apply();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void follow()
    {
        QWindow *handle = m_window->windowHandle();
        if (!handle || handle == m_handle)
            return;
        m_handle = handle;
        connect(handle, &QWindow::screenChanged, this, [this](QScreen *screen) {
            watchScreen(screen);
            apply();
            place();
        });
        watchScreen(handle->screen());
    }

    void watchScreen(QScreen *screen)
    {
        if (m_screenLink)
            disconnect(m_screenLink);
        if (screen)
            m_screenLink = connect(screen, &QScreen::availableGeometryChanged, this, [this] {
                apply();
                place();
            });
    }

    void apply()
    {
        const QSize room = screenRoom(m_window);
        if (room.isEmpty() || m_busy)
            return;
        m_room = room;
        m_busy = true;
        // A layout that needs more than the room gives its content a
        // scrolling area, which needs only a few lines. A sheet of a set
        // width keeps it, and its content scrolls sideways only where the
        // room is narrower than that. (A main window lays out its own parts,
        // its central widget scrolling where it has to; an alert lays its
        // own out anew as its texts change.)
        QLayout *layout = m_window->layout();
        if (layout && !m_window->inherits("QMainWindow") && !m_window->inherits("QMessageBox") &&
            !scrolled(layout)) {
            layout->activate();
            const QSize needs = layout->totalMinimumSize();
            const int width = m_asked.width() > 0 ? m_asked.width() : needs.width();
            // A sheet with a scrolling part of its own makes do with its
            // least height; any other needs the height of its lines.
            const int height = m_asked.height() > 0 || scrollsItself() ? leastWithLines(width, needs.height())
                                                                       : preferred(room).height();
            if (width > room.width() || height > room.height()) {
                scrollWhole(m_window, width > room.width() ? width : 0);
                m_window->layout()->activate();
                m_window->resize(m_window->sizeHint().boundedTo(room).expandedTo(m_window->minimumSize()));
            }
        }
        // The minimum asked for, where the room allows it.
        if (m_boundsMinimum || !fits(m_asked, room)) {
            m_boundsMinimum = true;
            m_window->setMinimumSize(m_asked.boundedTo(room));
        }
        if (qobject_cast<QDialog *>(m_window))
            m_window->setMaximumSize(m_ownMaximum.boundedTo(room));
        if (!fits(m_window->size(), room))
            m_window->resize(m_window->size().boundedTo(room));
        m_busy = false;
    }

    // The size the window's layout asks for, its lines wrapped at the width
    // it gets.
    QSize preferred(QSize room) const
    {
        QLayout *layout = m_window->layout();
        if (!layout)
            return m_window->sizeHint();
        const QSize least = layout->totalMinimumSize();
        const int width = m_asked.width() > 0
                              ? m_asked.width()
                              : std::clamp(layout->totalSizeHint().width(), least.width(),
                                           std::max(least.width(), room.width()));
        const int height = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                                       : layout->totalSizeHint().height();
        return {width, std::max(height, least.height())};
    }

    // The least height of a sheet that scrolls a part of its own (or has a
    // height of its own): its
    // lines wrapped at `width`, as the font's metrics lay them out, less all
    // its scrolling parts can give up. A layout's own least height counts
    // each wrapped text at its widest, too short where it wraps to more
    // lines, and the sheet would then cut it rather than scroll.
    int leastWithLines(int width, int least) const
    {
        QLayout *layout = m_window->layout();
        if (!layout->hasHeightForWidth())
            return least;
        int height = layout->totalHeightForWidth(width);
        for (QScrollArea *area : m_window->findChildren<QScrollArea *>()) {
            if (qobject_cast<WholeScroll *>(area) || area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff ||
                area->isHidden())
                continue;
            // One inside another gives its room up with the outer one.
            bool inner = false;
            for (QWidget *up = area->parentWidget(); up && up != m_window && !inner; up = up->parentWidget())
                inner = qobject_cast<QScrollArea *>(up) != nullptr;
            if (!inner)
                height -= std::max(0, area->sizeHint().height() - area->minimumSizeHint().height());
        }
        return std::max(height, least);
    }

    // Whether a part of the window scrolls up and down on its own (a
    // sheet's form), taking what height the window has.
    bool scrollsItself() const
    {
        for (const QScrollArea *area : m_window->findChildren<QScrollArea *>())
            if (!qobject_cast<const WholeScroll *>(area) && area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff &&
                !area->isHidden())
                return true;
        return false;
    }

    // A sheet its owner did not size opens at the size its content asks
    // for, as far as the room goes (Qt itself would stop at two thirds of
    // the screen and cut wrapped lines short).
    void openAtItsSize()
    {
        if (m_sizeSet || !qobject_cast<QDialog *>(m_window) || m_window->inherits("QMessageBox"))
            return;
        m_sizeSet = true;
        const QSize room = screenRoom(m_window);
        if (room.isEmpty())
            return;
        m_busy = true;
        m_window->resize(preferred(room).boundedTo(room).expandedTo(m_window->minimumSize()));
        m_busy = false;
    }

    static bool fits(QSize size, QSize room) { return size.width() <= room.width() && size.height() <= room.height(); }

    // Whether the window's content already lies in its scrolling area
    // (with, under it, the row of buttons that stays in view).
    static bool scrolled(QLayout *layout)
    {
        return layout->count() >= 1 && qobject_cast<WholeScroll *>(layout->itemAt(0)->widget());
    }

    // Inside the available area, frame included, where it can be.
    void place()
    {
        const QRect area = availableArea(m_window);
        if (area.isEmpty() || !m_window->isVisible())
            return;
        const QRect frame = m_window->frameGeometry();
        if (area.contains(frame))
            return;
        QPoint to = frame.topLeft();
        to.setX(std::max(area.left(), std::min(to.x(), area.right() + 1 - frame.width())));
        to.setY(std::max(area.top(), std::min(to.y(), area.bottom() + 1 - frame.height())));
        m_busy = true;
        m_window->move(to);
        m_busy = false;
    }

    QWidget *m_window;
    QSize m_asked;       // the minimum the window asks for where there is room
    bool m_boundsMinimum; // set by the fit, not by the window's layout
    QSize m_ownMaximum;
    bool m_sizeSet;       // by its owner, or once by the fit as it opened
    QPointer<QWindow> m_handle;
    QMetaObject::Connection m_screenLink;
    bool m_busy = false;
    QSize m_room; // the room the last fit was for
};

} // namespace

QSize screenRoom(const QWidget *window)
{
    const QRect area = availableArea(window);
    if (area.isEmpty())
        return {};
    QMargins frame;
    if (const QWindow *handle = measured(window)->windowHandle())
        frame = handle->frameMargins();
    return area.size().shrunkBy(frame);
}

bool shortWindow(const QWidget *widget)
{
    const int line = QFontMetrics(font(TextStyle::body)).lineSpacing();
    const int height = widget->window()->height();
    return height > 0 && height < 34 * line;
}

void showLaidOut(QWidget *widget, QLayout *holder)
{
    widget->setUpdatesEnabled(false);
    if (QLayout *own = widget->layout())
        own->activate();
    holder->activate();
    widget->show();
    // A wrapped line's height is known once its width is, one level of
    // layouts a pass: a few passes settle a page.
    const auto layOut = [] {
        for (int pass = 0; pass < 4; ++pass)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    };
    layOut();
    // A long list makes the rows it shows at the width the page gave it, and
    // the page takes in their height; that may bring or take away a scroll
    // bar, and with it change the lists' widths: again, until they hold.
    const QList<LazyRows *> lists = widget->findChildren<LazyRows *>();
    const auto sizes = [&lists] {
        QList<QSize> out;
        for (const LazyRows *list : lists)
            out.append(list->size());
        return out;
    };
    for (int round = 0; round < 3 && !lists.isEmpty(); ++round) {
        const QList<QSize> was = sizes();
        bool changed = false;
        for (LazyRows *list : lists)
            changed = list->settle() || changed;
        layOut();
        if (!changed && sizes() == was)
            break;
    }
    widget->setUpdatesEnabled(true);
}

void fitToScreen(QWidget *window, QSize wanted)
{
    if (!window->findChild<QObject *>(ScreenFit::name(), Qt::FindDirectChildrenOnly))
        new ScreenFit(window, wanted);
}

WholeScroll::WholeScroll(QWidget *content, Take take, int width, QWidget *parent)
    : QScrollArea(parent), m_take(take), m_width(width)
{
    setObjectName(QStringLiteral("wholeScroll"));
    setFrameShape(QFrame::NoFrame);
    // The content is painted as it was in its window: over whatever the
    // window itself paints behind it.
    const bool fills = content->autoFillBackground();
    if (take == Take::lines) {
        setWidgetResizable(true);
        if (width > 0) {
            content->setMinimumWidth(width);
        } else {
            // As wide as the area, as the sheet's own layout made it.
            setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            content->setMinimumWidth(1);
        }
    }
    setWidget(content);
    content->setAutoFillBackground(fills);
    viewport()->setAutoFillBackground(false);
    if (take == Take::area)
        content->installEventFilter(this);
    nameRegion(this, parent ? parent->window()->windowTitle() : QString(), Region::whole);
    tabThrough(this);
}

QSize WholeScroll::sizeHint() const
{
    const QWidget *content = widget();
    if (!content)
        return QScrollArea::sizeHint();
    QSize s = content->sizeHint().expandedTo(content->minimumSizeHint()).expandedTo(content->minimumSize());
    if (m_take == Take::lines && content->hasHeightForWidth())
        s.setHeight(std::max(s.height(), content->heightForWidth(s.width())));
    return s;
}

QSize WholeScroll::minimumSizeHint() const
{
    // Room for the scroll bars and a little of the content between them; a
    // sheet's content as wide as it needs where it does not scroll sideways.
    const int least = 8 * fontMetrics().height();
    const QWidget *content = widget();
    if (!content)
        return {2 * least, least};
    const QSize needs = content->minimumSizeHint();
    if (m_take == Take::lines && m_width == 0)
        return {needs.width() + verticalScrollBar()->sizeHint().width(), std::min(needs.height(), least)};
    return needs.boundedTo(QSize(2 * least, least));
}

void WholeScroll::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    if (m_take == Take::area)
        fitContent();
}

bool WholeScroll::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        QMetaObject::invokeMethod(this, &WholeScroll::fitContent, Qt::QueuedConnection);
    return QScrollArea::eventFilter(watched, event);
}

void WholeScroll::fitContent()
{
    // All of the area, less the bars the content's least size brings.
    QWidget *content = widget();
    if (!content)
        return;
    const QSize least = content->minimumSizeHint().expandedTo(content->minimumSize());
    QSize room = maximumViewportSize();
    const int across = horizontalScrollBar()->sizeHint().height(), down = verticalScrollBar()->sizeHint().width();
    const bool wide = least.width() > room.width(), tall = least.height() > room.height() - (wide ? across : 0);
    if (tall)
        room.rwidth() -= down;
    if (wide || least.width() > room.width())
        room.rheight() -= across;
    const QSize size = room.expandedTo(least);
    if (content->size() != size)
        content->resize(size);
}

namespace {

// Whether a layout item is a row of buttons (the answers of a sheet: save,
// cancel, delete), with nothing but spacing between them.
bool isButtonRow(QLayoutItem *item)
{
    if (QWidget *w = item->widget())
        return qobject_cast<QDialogButtonBox *>(w) != nullptr;
    QLayout *row = item->layout();
    if (!row || row->count() == 0)
        return false;
    bool buttons = false;
    for (int i = 0; i < row->count(); ++i) {
        QLayoutItem *part = row->itemAt(i);
        if (part->spacerItem())
            continue;
        if (!part->widget() || !qobject_cast<QAbstractButton *>(part->widget()))
            return false;
        buttons = true;
    }
    return buttons;
}

} // namespace

void scrollWhole(QWidget *window, int width)
{
    QLayout *layout = window->layout();
    if (!layout)
        return;
    // The row of buttons that ends a sheet stays under the scrolling area,
    // in view, whatever the fields above it need.
    QLayoutItem *answers = nullptr;
    int answersAt = -1;
    auto *box = qobject_cast<QBoxLayout *>(layout);
    if (box && box->direction() == QBoxLayout::TopToBottom)
        for (int i = box->count() - 1; i >= 0; --i) {
            QLayoutItem *item = box->itemAt(i);
            if (item->spacerItem())
                continue;
            if (isButtonRow(item))
                answersAt = i;
            break;
        }
    const QMargins margins = layout->contentsMargins();
    if (answersAt >= 0) {
        answers = box->takeAt(answersAt);
        // The spacing above the row now lies under the scrolling area.
        layout->setContentsMargins(margins.left(), margins.top(), margins.right(), 0);
    }
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("wholeContent"));
    // Takes the layout over, its widgets with it.
    content->setLayout(layout);
    auto *column = new QVBoxLayout(window);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new WholeScroll(content, WholeScroll::Take::lines, width, window), 1);
    if (answers) {
        auto *foot = new QWidget(window);
        foot->setObjectName(QStringLiteral("sheetAnswers"));
        auto *row = new QVBoxLayout(foot);
        row->setContentsMargins(margins.left(), std::max(box->spacing(), 0), margins.right(), margins.bottom());
        if (QLayout *inner = answers->layout()) {
            row->addLayout(inner); // its buttons move into the foot
        } else {
            QWidget *buttons = answers->widget();
            delete answers;
            row->addWidget(buttons);
        }
        column->addWidget(foot);
    }
}

} // namespace Kit
