#pragma once
// Windows and sheets that fit the screen they are on, at any scale factor
// and beside any panel of the desktop: never larger than its available area,
// their content scrolling where it needs more room than the screen has.
#include <QScrollArea>
#include <QSize>

class QWidget;

namespace Kit {

// The room a top-level window has on its screen: the screen's available
// area less the frame the desktop draws around the window (a sheet not shown
// yet is measured on its parent window's screen, with that window's frame).
QSize screenRoom(const QWidget *window);

// Keeps the top-level `window` inside its screen's room from now on: its
// minimum size (`wanted`, or the one it has) and, for a sheet, its maximum
// size are bounded by the room; it opens no larger than the room and inside
// the available area. When its layout needs more than the room, its content
// moves into a scrolling area (see scrollWhole). It follows the window to
// another screen and the screen's own changes (scale, panels, resolution).
void fitToScreen(QWidget *window, QSize wanted = QSize());

// Whether `widget`'s window is short (a laptop's screen at a large scale):
// less than about thirty-four lines of body text tall. Its fixed parts (header,
// titles, status line) then keep less room around them, for the content.
bool shortWindow(const QWidget *widget);

// Shows `widget`, just added to the visible `holder`, laid out: its place in
// the holder and the layouts inside it (wrapped lines settle one level at a
// time) are done before it paints, so its first frame is its finished one
// rather than a page still taking its shape.
void showLaidOut(QWidget *widget, QLayout *holder);

// A scrolling area around the whole content of a window or a sheet, which
// asks for the content's own size and makes do with a few lines of it.
// Named by the window's title for assistive tools; a Tab stop only while the
// content has none.
class WholeScroll : public QScrollArea {
    Q_OBJECT
public:
    // How the content takes the area.
    enum class Take {
        // As a window's content: all of the area, down to the content's
        // least size, below which it scrolls both ways.
        area,
        // As a sheet's content: the height its lines need at the width it
        // is given, scrolling down; never narrower than `width` (0: as wide
        // as the area, never scrolling sideways, as the sheet laid it out).
        lines,
    };
    WholeScroll(QWidget *content, Take take, int width = 0, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitContent();

    Take m_take;
    int m_width;
};

// Moves the content `window`'s layout holds into a WholeScroll (taking it as
// a sheet's, at least `width` wide) that the window's new layout holds
// alone. Does nothing to a window without a layout of its own.
void scrollWhole(QWidget *window, int width = 0);

} // namespace Kit
