#pragma once
// The view kit: the one look of the application (style, palette, text
// styles, colours, symbol icons) and the few helpers every screen builds
// with (plain labels, named widgets, sheets, alerts).
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QRectF>
#include <QString>
#include <array>
#include <functional>

class QAbstractScrollArea;
class QApplication;
class QComboBox;
class QDialog;
class QLayout;
class QMessageBox;
class QPainter;
class QVBoxLayout;
class QWidget;

namespace Kit {

// ---- Look --------------------------------------------------------------

// Fusion, the dark palette, the base font and the icon theme, and what
// the kit does for the keyboard and assistive tools everywhere, for the
// whole application. Call once, right after the QApplication exists.
void applyTheme(QApplication &app);

// The text styles. Every font in the program comes from this table; the
// bold titles head sheets, bold body and caption set a name or a heading
// apart from the text around it.
enum class TextStyle { title, title2, headline, body, callout, caption, boldTitle, boldTitle2, boldBody, boldCaption };
QFont font(TextStyle style);
void setTextStyle(QWidget *widget, TextStyle style);

// The named colours. Every fixed colour of the views comes from this table
// (stored colour names of the world go through the model's palette).
enum class Color {
    window,      // window background
    surface,     // cards and panels on the window
    raised,      // fields, buttons
    separator,
    text,        // primary text
    secondary,   // secondary text, captions, placeholders
    tertiary,    // disabled text
    accent,      // the lime of highlights and prominent buttons
    onAccent,    // text on the accent
    brand,       // the warm colour of the brand mark
    orange,      // warnings, blocked work, deadlines
    red,         // errors, destructive actions
    green,       // done, success
    blue,        // links, information
    focus,       // the ring of the control that has the keyboard
};
QColor color(Color c);
// An sRGB triple of the model (0..1 per channel) as a colour.
QColor rgb(const std::array<double, 3> &c, double alpha = 1.0);
// Sets the text colour of a label or a button (palette foreground roles).
void setTextColor(QWidget *widget, const QColor &c);
inline void setTextColor(QWidget *widget, Color c) { setTextColor(widget, color(c)); }
// The ring every control shows while it has the keyboard focus, just inside
// `box` with corners of `radius`: a band of the focus colour between two thin
// dark lines. Light against dark and dark against light, so it stands out
// from whatever lies on either side, the lime of a chosen or confirming
// control and the light floors of the office included. The kit's controls
// and the application's style draw it; a drawn widget draws it around the
// part that has the keyboard.
void paintFocusRing(QPainter &p, const QRectF &box, qreal radius);
// How far the ring reaches in from its box, in pixels.
constexpr qreal focusRingWidth = 4;

// ---- Text and names ----------------------------------------------------

// A label that never interprets its text: for record text and anything
// that comes from outside (names, titles, subjects, AI output).
QLabel *plainLabel(const QString &text, TextStyle style = TextStyle::body, QWidget *parent = nullptr);
// A plain label in the secondary text colour: leads, notes, captions.
QLabel *secondaryLabel(const QString &text, TextStyle style = TextStyle::body, QWidget *parent = nullptr);
// A label showing a symbol at size × size in the palette's text colour.
QLabel *symbolLabel(const QString &symbol, int size, QWidget *parent = nullptr);
// Button text with every '&' doubled, so it shows as typed and makes no
// mnemonic.
QString buttonText(const QString &text);
// A tooltip that shows `text` literally: Qt guesses rich text for tooltips,
// so a stored name holding markup would otherwise be rendered.
QString plainToolTip(const QString &text);
// Gives `widget` that tooltip (none for an empty text). Assistive tools
// read a widget's tooltip as its description: they are given `text`
// itself, never the markup that keeps it literal. A description the view
// set itself stays.
void setPlainToolTip(QWidget *widget, const QString &text);
// Gives an interactive widget its object name and, as accessible name, the
// text it shows (or, for a widget that shows only an icon, what it means).
template <class W>
W *name(W *widget, const QString &objectName, const QString &visibleText)
{
    widget->setObjectName(objectName);
    widget->setAccessibleName(visibleText);
    return widget;
}
// A plain label that names `field` for assistive tools: the field is
// announced by this text (the label relation, through the label's buddy).
// The label must end up in the same parent widget as the field, as it does
// in the same layout.
//
// Every pick list (QComboBox) of the application is announced by its
// accessible name, else by the labels that name it, and its current choice
// is its value: Qt's own interface would announce the choice as its name,
// so that six lists of a form sound like six answers and no question.
// Its description is its own, never the tooltip of a shortened choice.
QLabel *fieldLabel(const QString &text, QWidget *field, TextStyle style = TextStyle::body, QWidget *parent = nullptr);
// The same for a field whose label the design leaves out (a pick list that
// shows only its choice): the label is there for assistive tools but not
// shown. `field` must already have its parent.
void hiddenLabel(QWidget *field, const QString &text);
// Tells assistive tools at once what an action just did, in the window of
// `where` (the control that has the keyboard): a screen reader says it as it
// is told, after whatever it says of a move of the keyboard that came first,
// and the control keeps its own words.
void announce(QWidget *where, const QString &text);
// Tells assistive tools an outcome that belongs to no control (a status
// line's new message, a job that ended), as announce() does, once the
// program is done with what told it: in the window the keyboard is in then.
// While no control has the keyboard (a sheet that closed is handing it back
// to the window under it) the text waits for the window that takes it next;
// a key pressed or a click meanwhile drops it, as the user has gone on.
void announceOutcome(const QString &text);
// Marks `control` as one the keyboard only rests on until the program moves
// it on (a job's "Cancelar" that hands it to the job's result as the job
// ends): an outcome told while the keyboard is there is said once it has
// moved on, after the reader has said where it went.
void passesKeyboardOn(QWidget *control);
// The text assistive tools were told last in `window` (in any window when
// null), as a reader hears it, and all those told there in the last minute,
// in order: for tests of what is said.
QString lastAnnounced(const QWidget *window = nullptr);
QList<QString> allAnnounced(const QWidget *window = nullptr);
// What a scrolling area or a chart is to assistive tools.
enum class Region {
    pane,  // a scrolling section or list: a form, heard by its name
    chart, // a drawn chart
    whole, // the scrolling content of a whole window, passed without a word
           // (the window says its title)
};
// Names a scrolling area (a Tab stop of its own) or a chart by the label it
// stands under, and gives it the role of `kind`; without it, it is an
// unnamed filler. Call it before anything asks for the widget's interface.
void nameRegion(QAbstractScrollArea *area, const QString &name, Region kind = Region::pane);
// Makes `row` the named group of the one-of-many choices it holds (the
// segments of a view switch, the symbols of a space), so a reader says what
// the choices are for as it enters them. Call it before anything asks for
// the widget's interface.
void nameGroup(QWidget *row, const QString &name);
// A push button showing `text` verbatim, named as above; `symbol` adds an
// icon. It is never auto-default: Return in a sheet's field presses no
// button unless the sheet makes one answer it.
QPushButton *button(const QString &text, const QString &objectName, QWidget *parent = nullptr,
                    const QString &symbol = QString());
// Shows `symbol` on a button beside its words, drawn in `color` (default:
// the text's), as large as the desktop's text makes them.
void setSymbol(QAbstractButton *button, const QString &symbol, const QColor &color = QColor());
// The confirming button of a sheet: accent background, dark text. Only the
// look: it does not answer Return.
void setProminent(QPushButton *button);

// Refills a picker under a signal blocker, so that a refill never looks
// like a choice: (label, value) entries in order, the entry whose value is
// `current` selected, none when no entry has it.
// A list of more than a couple of hundred entries is sized from its longest
// texts, and drops down as a short list that scrolls (see longPicker).
void fillPicker(QComboBox *picker, const QList<std::pair<QString, QString>> &entries, const QString &current);
// Whether fillPicker last filled `widget` with a long list: the kit's style
// then opens it as a drop-down list of a few rows, not as a menu as tall as
// the screen and as wide as its widest entry, which Qt finds by measuring
// every entry each time the list opens.
bool longPicker(const QWidget *widget);

// ---- Symbols -----------------------------------------------------------

// The icon for a symbol name stored in the data ("building.2", "sun.max"),
// drawn in `color` (default: the palette's text colour) at size × size.
// Unknown names get a drawn placeholder; a stored name is never turned
// into a file path.
QIcon symbolIcon(const QString &symbol, int size = 16, const QColor &color = QColor());
// The symbol's picture at `size` pixels of one device pixel each: the one
// the icon above shows on a screen of ordinary density, without drawing
// the sharper one beside it.
QPixmap symbolPixmap(const QString &symbol, int size, const QColor &color = QColor());
// The icon-theme name a symbol maps to, or empty for an unknown symbol and
// for one the kit draws itself.
QString themeIconName(const QString &symbol);
// Whether the kit draws the symbol itself, the theme having no icon that
// shows what its name says.
bool drawnSymbol(const QString &symbol);
// Every symbol name the table knows, in table order.
QList<QString> knownSymbols();
// What a symbol shows, in words, for the symbols a user chooses among
// ("building.2": "Edifícios"); "Ícone" for any other. A stored symbol name
// is never what a user hears.
QString symbolWords(const QString &symbol);

// ---- Rebuilt views -----------------------------------------------------

// The new, empty body of a view that rebuilds whole: the old body (if any)
// leaves `holder` and is hidden at once but deleted later, since a rebuild
// may run inside a signal of one of its own children. Gives the body's
// column, without margins; the caller adds the body where it belongs. The
// keyboard focus stays on the widget of the same name in the new body.
QVBoxLayout *freshBody(QLayout *holder, QWidget *old, QWidget *parent, int spacing);
// Empties a list that is refilled in place: every row leaves at once
// (hidden) and is deleted later, for the same reason.
void clearRows(QLayout *list);
// Hides `widget` and deletes it once no screen reader can still be asking
// about it: on the next turn, or, when it holds the control that had the
// keyboard a moment ago, some seconds later (Kit::readerLag). A reader that
// says the control the keyboard moved to compares it with the one it left,
// and says nothing at all when that one is gone from the program already.
void discard(QWidget *widget);
// Runs `letGo` as soon as a widget holding `widget` (or `widget` itself)
// is discarded, rather than when it is deleted: what it holds for the next
// screen is free for that screen while the one that went may still stand,
// hidden, for a reader. Once.
void whenDiscarded(QWidget *widget, std::function<void()> letGo);

// ---- Sheets and alerts -------------------------------------------------

// Shows `dialog` as a window-modal sheet over its parent (open(), never
// exec()). `onClose` runs exactly once when the sheet closes by any means:
// accept, reject, Escape, the window's close button, hide() or deletion.
// When the parent goes away first, the sheet goes with it silently. The
// dialog deletes itself after closing. It fits the screen's available area
// (Kit::fitToScreen): where it would need more, its content scrolls.
void openSheet(QDialog *dialog, std::function<void()> onClose = {});
// The vertical stack of a sheet: leading-aligned, fixed width (0: free;
// drawn for a body of 14 pixels, see textScaled), spacing and margin.
QVBoxLayout *sheetStack(QDialog *dialog, int width, int spacing = 14, int margin = 22);
// The scrolling form of an editor sheet, added to `stack` to take the height
// left: frameless, never scrolling sideways, named `objectName`. `fill`
// builds the form into its column (top-aligned, with room on the right for
// the scroll bar) before the scroll area takes it, so that it is measured
// whole. Assistive tools know the form by the sheet's title: set it first.
// The area itself takes no Tab while the form has fields.
void sheetForm(QVBoxLayout *stack, const QString &objectName, int spacing,
               const std::function<void(QVBoxLayout *form)> &fill);
// The first field of `form` in Tab order that takes typing (a text, a
// number, a date; not a pick list nor a read-only text), shown and enabled,
// or null: a sheet that holds a form opens with the keyboard there, as a
// user who hears the screen expects, and not on the controls around it.
QWidget *firstField(QWidget *form);

enum class AlertRole { normal, cancel, destructive };
struct AlertButton {
    QString text;
    AlertRole role = AlertRole::normal;
    QString objectName; // default "alertButton<index>"
};
// A non-blocking alert over `parent`. `onResult` gets the index of the
// button pressed; every other way of closing (Escape, the close button,
// deletion) counts as the cancel button: the button with role cancel, or
// the last button when none has it. No buttons means one "OK".
QMessageBox *alert(QWidget *parent, const QString &title, const QString &text,
                   QList<AlertButton> buttons = {}, std::function<void(int)> onResult = {});
// Replaces the text under an alert's title, shown as typed like the first.
void setAlertText(QMessageBox *alert, const QString &text);

} // namespace Kit
