#pragma once
// The kit's two-state and one-of-many controls: a switch, a button that
// stays pressed while on, a disclosure that folds content away, and a row
// of segments of which one is chosen; and the one-line text field whose
// text the program keeps.
//
// A checkable button changes in more ways than a click: the keyboard, the
// accessibility action of a screen reader and QAbstractButton::toggle() all
// change it through `toggled` alone. So these controls report the user's
// changes from the state change itself, and a view never listens to
// `clicked` on them; whatever way the user took, what is shown is what was
// reported. The model sets them quietly (setValue, setOpen, setCurrent), so
// a rebuild never looks like the user's choice.
//
// Each keeps its object name and, as accessible name, the text it shows;
// assistive tools see the checkable state and its "Toggle"/"Press" actions
// (a disclosure, its expanded state and "Press").
//
// A text field is the same story: `textEdited` comes only from the keyboard
// and the mouse, while a screen reader setting the field's text (AT-SPI
// SetTextContents, QAccessibleEditableTextInterface) goes through
// QLineEdit::setText. So the field reports every change of its text, and
// the view shows what it keeps through setValue, which is not reported.
//
// A multi-line field (TextArea) is left by Tab like every other field:
// details, a page's text and instructions never get a tab typed into them
// by a user moving on to the next control.
#include <QCheckBox>
#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <QUuid>
#include <functional>

class QButtonGroup;

namespace Kit {

// An on/off switch with its label. A label that comes from a record (a
// space's name) ends in "…" where the row lacks the room for it, the whole
// text then its tooltip.
class Switch : public QCheckBox {
    Q_OBJECT
public:
    Switch(const QString &text, const QString &objectName, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    bool value() const { return isChecked(); }
    // Shows `on` without reporting it.
    void setValue(bool on);
    // Shows read() now; each change by the user goes to write(on), after
    // which the switch shows read() again, so a refused change springs back.
    void bind(std::function<bool()> read, std::function<void(bool)> write);

Q_SIGNALS:
    // The user turned it: mouse, keyboard, toggle() or an assistive action.
    void changed(bool on);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The switch as wide as the style makes it for `text`.
    QSize sizeFor(const QString &text) const;

    bool m_quiet = false;
    QString m_label; // whole, as given
};

// A push button that stays pressed while on ("Grelha").
class ToggleButton : public QPushButton {
    Q_OBJECT
public:
    ToggleButton(const QString &text, const QString &objectName, QWidget *parent = nullptr);

    bool value() const { return isChecked(); }
    void setValue(bool on);
    void bind(std::function<bool()> read, std::function<void(bool)> write);

Q_SIGNALS:
    void changed(bool on);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool m_quiet = false;
};

// A group's header: an arrow and a title that open and close the group.
// Assistive tools hear a button, expandable, expanded while open
// (ui/expander.h).
class Disclosure : public QToolButton {
    Q_OBJECT
public:
    Disclosure(const QString &title, const QString &objectName, QWidget *parent = nullptr);

    bool isOpen() const { return isChecked(); }
    void setOpen(bool open);
    // A new title, shown verbatim and as accessible name.
    void setTitle(const QString &title);
    // `body` is shown exactly while the group is open, from now on.
    void fold(QWidget *body);
    // The open state lives in the view, across rebuilds: taken from `open`
    // now and written back at each change. The view outlives the header.
    void keepIn(bool &open);
    void keepIn(QSet<QUuid> &open, const QUuid &key);

Q_SIGNALS:
    void changed(bool open);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool m_quiet = false;
};

// One choice among a few, shown side by side; the chosen one stays pressed.
// The row is one Tab stop, at the chosen segment (the first while none is),
// whichever way the keyboard comes in; the arrows move to the segment
// beside and choose it. Assistive tools know the row as a group named by
// its label and each segment as one of its radio buttons.
class Segmented : public QWidget {
    Q_OBJECT
public:
    struct Segment {
        QString text;
        QString objectName;
    };
    // `label` is what the row stands for ("Vista"), its accessible name.
    Segmented(const QString &label, const QString &objectName, const QList<Segment> &segments,
              QWidget *parent = nullptr);

    // The chosen segment, -1 for none.
    int current() const;
    void setCurrent(int index);
    QPushButton *segment(int index) const { return m_buttons.value(index); }
    qsizetype count() const { return m_buttons.size(); }

Q_SIGNALS:
    void chosen(int index);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void keepTabStop();
    void step(int from, int by);
    void shareByWords();

    QButtonGroup *m_group;
    QList<QPushButton *> m_buttons;
    bool m_quiet = false;
};

// A one-line field whose text the view keeps (a title, a name, a search).
// Placeholder, font and width stay the view's to set.
class TextField : public QLineEdit {
    Q_OBJECT
public:
    // `label` is what the field stands for, its accessible name.
    TextField(const QString &label, const QString &objectName, QWidget *parent = nullptr);

    QString value() const { return text(); }
    // Shows `text` without reporting it, from its start unless the field has
    // the keyboard. A field that already shows it is left alone, so the
    // cursor and the undo steps of the user's typing stay.
    // (QLineEdit::setText and clear() still count as the user's change.)
    void setValue(const QString &text);

Q_SIGNALS:
    // The text changed by anything but setValue: typing, paste, cut, undo,
    // or an assistive tool.
    void changed(const QString &text);

private:
    bool m_quiet = false;
};

// A multi-line field of plain text: Tab and Shift+Tab move to the next and
// the previous control instead of typing a tab, and the focus ring shows
// over its text while it has the keyboard. Text, look and height stay the
// view's to set.
class TextArea : public QPlainTextEdit {
    Q_OBJECT
public:
    // `label` is what the field stands for, its accessible name.
    TextArea(const QString &label, const QString &objectName, QWidget *parent = nullptr);
};

} // namespace Kit
