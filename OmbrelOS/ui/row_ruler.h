#pragma once
// How tall a row of a long list is, worked out from the texts it shows
// rather than from a widget made to be measured (Kit::LazyRows): the list
// hands a view's measuring function a ruler for the list's width and fonts,
// and the function adds up the row's parts as the row's layouts would lay
// them out, each text measured as the kit's own label would measure it.
// Parts that look the same on every row (a button, a badge) are measured
// once from a control of their kind, made unheard and kept for the fonts of
// the moment; nothing the ruler does reaches assistive tools.
//
// The sums follow the row's box layouts while the row is as wide as their
// size hints ask, as a list is at its usual widths. A row squeezed below
// them (very large text in a narrow window) is counted as if it were not;
// its widget, once made, gives the list its true height.
#include "ui/kit.h"

#include <QFont>
#include <QFontMetrics>
#include <QMargins>
#include <QSize>
#include <QString>
#include <array>
#include <functional>
#include <optional>

class QWidget;

namespace Kit {

class Ruler {
public:
    // For rows `width` pixels wide, in the fonts of `list` (its screen's).
    Ruler(const QWidget *list, int width);

    // The width the row is laid out in.
    int width() const { return m_width; }

    QFont font(TextStyle style) const { return Kit::font(style); }
    const QFontMetrics &metrics(TextStyle style) const;
    QFontMetrics metrics(const QFont &font) const;

    // A label of one line of plain text (Kit::plainLabel): the size it asks for.
    QSize line(const QString &text, TextStyle style) const { return line(text, metrics(style)); }
    QSize line(const QString &text, const QFontMetrics &fm) const;
    // A label of plain text wrapped at words (Kit::listText, or a kit label
    // with word wrap): its height at `width`.
    int wrapped(const QString &text, TextStyle style, int width) const { return wrapped(text, metrics(style), width); }
    int wrapped(const QString &text, const QFontMetrics &fm, int width) const;
    // The size a label of plain text wrapped at words asks for before it is
    // given a width (QLabel tries a line of about eighty characters, then
    // narrower ones while the text stays short).
    QSize wrappedHint(const QString &text, const QFontMetrics &fm) const;
    // Plain text wrapped at words in a label whose text can be selected,
    // which lays it out as a document: its height at `width`.
    int selectable(const QString &text, const QFont &font, int width) const;
    // Rich text in a wrapping Kit::ListText: its height at `width`.
    int rich(const QString &html, const QFont &font, int width) const;
    // A Kit::LinesLabel of at most `maxLines` lines: its height at `width`.
    int lines(const QString &text, const QFont &font, int maxLines, int width) const;

    // The size hint of a control every row shows alike, made by `make` the
    // first time `key` is asked for in these fonts; `make` returns a new
    // widget without a parent, which is never shown.
    QSize control(const QString &key, const std::function<QWidget *()> &make) const;

    // The room a box layout leaves between its parts unless told otherwise.
    static int spacing();

    // A kit push button showing `text` (and `symbol`, a symbol's name): the
    // size it asks for.
    QSize button(const QString &text, const QString &symbol = QString()) const;
    // A row button whose face is laid out inside it (Kit::RowButton::withFace)
    // and asks for `face` pixels: its height, never less than the button's.
    int faceRow(int face) const;
    // The height of a push button made by `make` (as `control`) when it
    // shows `text`: that of the control with a line of text, taller by the
    // lines of a text that has several.
    int buttonHeight(const QString &key, const std::function<QWidget *()> &make, const QString &text) const;

    // A row of parts side by side (a horizontal box layout) whose one
    // stretching part takes what the others leave: the width it gets.
    int rest(const QMargins &margins, int spacing, std::initializer_list<int> others) const;
    int rest(int width, const QMargins &margins, int spacing, std::initializer_list<int> others) const;
    // Parts one under the other (a vertical box layout), of these heights:
    // their height with the room between them.
    static int stacked(int spacing, std::initializer_list<int> heights);
    // The fonts of the moment, as the ruler's measures depend on them.
    static QString fontKey(const QWidget *on);

private:
    const QWidget *m_on;
    int m_width;
    mutable std::array<std::optional<QFontMetrics>, 10> m_metrics;
    // fontKey(m_on), taken once: a list measures all its rows with one ruler.
    mutable QString m_fonts;
};

} // namespace Kit
