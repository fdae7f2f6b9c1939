#pragma once
// Where the keyboard is, and how it shows. Every control that takes the
// keyboard shows the kit's focus ring (Kit::paintFocusRing) while it has it:
// the application's style draws it on Qt's own controls, the kit's controls
// draw it themselves, and a widget whose content is painted by children of
// its own (a text area, a scroll area) gets it drawn over them.
#include <QtGlobal>

class QAbstractButton;
class QScrollArea;
class QStyle;
class QStyleOptionButton;
class QWidget;

namespace Kit {

// The application's style: `base` (Fusion) with the kit's focus ring in
// place of its own faint focus frame and outlines. Takes `base`.
QStyle *focusStyle(QStyle *base);

// Paints a push button as the style draws it without the keyboard, then the
// ring around the whole button while `option` says it has it: for the kit's
// buttons whose look comes from a style sheet, which would mark the
// keyboard only inside their padding.
void paintButton(QWidget *button, const QStyleOptionButton &option, qreal radius);

// Draws the ring over `widget` and everything inside it while the widget
// has the keyboard, for a widget whose children cover its own painting.
void ringWhileFocused(QWidget *widget, qreal radius = 6);

// A scroll area is a Tab stop only while its content holds none: Tab then
// goes straight to the first control inside (the area follows it into
// view), and a content without controls can still be scrolled by the
// keyboard, with the ring showing on the area. Follows the content as it
// is rebuilt.
void tabThrough(QScrollArea *area);

// However the keyboard arrives at a control (Tab from outside its scroll
// area, Shift+Tab round the window, a click, a call), every scroll area
// around it scrolls to show it whole with room for its ring, and shows it
// again while it keeps the keyboard and the content around it grows or
// shrinks (a row added above it, a group opened). A control
// that holds a current item (a board of cards, a list) and may be larger
// than the view shows that item instead: it reports the item's frame as
// its micro focus (Qt::ImCursorRectangle, as item views and text fields
// do), and calls revealInScrollAreas() when the keyboard moves it to
// another item. Watches the whole application from the first call on;
// later calls do nothing.
void keepFocusInView();

// Return and Enter press the button that has the keyboard, as Space does,
// wherever it is (a kit button is never a default button, so Qt alone
// would leave Return to the window). Check boxes and radio buttons keep
// Return for their window. Installed for the whole application from the
// first call on; later calls do nothing.
void pressButtonsByReturn();

// Whether the click `button` is making comes from the keyboard (Return,
// Enter or Space on it) rather than the pointer: a view that opens
// something in answer moves the keyboard there too, where a user of the
// mouse looks instead. Known from pressButtonsByReturn() on.
bool pressedByKeyboard(const QAbstractButton *button);

// The first control inside `within` that takes Tab, shown and enabled, in
// Tab order, or null.
QWidget *firstTabStop(QWidget *within);

// How long a screen reader may lag behind the keyboard on a busy desktop,
// in milliseconds: what it was told that long ago it may still be about to
// say, asking the program about it.
constexpr int readerLag = 10000;

// Whether `widget` or a widget inside it has the keyboard, or lost it less
// than `ms` milliseconds ago (known from keepFocusInView() on).
bool heldKeyboardWithin(const QWidget *widget, int ms);

// Scrolls each scroll area around `widget`, innermost first, to show it
// (or its current item) with `margin` pixels around it where there is room;
// one longer than the view shows from its start.
void revealInScrollAreas(QWidget *widget, int margin);

} // namespace Kit
