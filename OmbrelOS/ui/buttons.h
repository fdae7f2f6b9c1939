#pragma once
// The kit's buttons beyond the plain push button (Kit::button): a button
// whose face is the widgets laid out inside it, a borderless row of a list,
// and a button whose text stays on one line. Each has its object name, and
// as accessible name what it shows; each shows the focus ring while it has
// the keyboard.
#include <QAbstractButton>
#include <QPushButton>

class QPainterPath;

namespace Kit {

// A button whose face is what its layout holds (a card, a day of a grid, a
// line with a symbol): no frame of its own, a pointing hand, a light wash
// while under the mouse or pressed, and the focus ring while it has the
// keyboard. Return presses it like Space, as it does every button
// (pressButtonsByReturn). The widgets of the face are for show: every
// mouse event goes to the button.
class FaceButton : public QAbstractButton {
    Q_OBJECT
public:
    // `accessibleName` says what the face shows, since the button has no
    // text of its own.
    FaceButton(const QString &objectName, const QString &accessibleName, QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *) override;
    // Paints the background inside `shape`, the button's rounded outline.
    virtual void paintFace(QPainter &p, const QPainterPath &shape);
};

// A row of a list that opens what it names: a push button without border or
// background, its text (or the face laid out inside it) from the left, a
// pointing hand, and the focus ring while it has the keyboard. The text is
// shown verbatim and is the accessible name. As on a face button, every
// mouse event goes to the row, none to the widgets of its face.
class RowButton : public QPushButton {
    Q_OBJECT
public:
    RowButton(const QString &text, const QString &objectName, QWidget *parent = nullptr);
    // A row whose face is laid out inside it by the caller: no text of its
    // own; `accessibleName` says what the face shows.
    static RowButton *withFace(const QString &objectName, const QString &accessibleName, QWidget *parent = nullptr);

    // Room around the text, in pixels; none unless set.
    void setPadding(int vertical, int horizontal);
    // A rounded fill behind the row (the chosen row, a lit list); none
    // unless set. An invalid colour takes it away.
    void setFill(const QColor &fill, int radius);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void restyle();

    int m_vertical = 0, m_horizontal = 0, m_radius = 0;
    QColor m_fill;
};

// A push button that is one of a group's choices and shows being chosen by
// its look alone (a catalogue card, a colour swatch): assistive tools know
// it as a radio button, checked while chosen, pressed as a click would. Its
// look stays the view's to set; the group is the widget around the choices,
// named with Kit::nameGroup.
class ChoiceButton : public QPushButton {
    Q_OBJECT
public:
    // `accessibleName` says what the choice is, since the button may show
    // no text of its own.
    ChoiceButton(const QString &objectName, const QString &accessibleName, QWidget *parent = nullptr);

    bool chosen() const { return m_chosen; }
    void setChosen(bool chosen);

private:
    bool m_chosen = false;
};

// A push button whose text stays on one line: whole while its row gives it
// the room, else cut with "…" (down to a few letters), so the buttons after
// it stay in the window. Given a `widest` number of pixels, the text is cut
// to that much at most. The whole text is its accessible name and its
// tooltip.
class ElidingButton : public QPushButton {
    Q_OBJECT
public:
    explicit ElidingButton(const QString &objectName, QWidget *parent = nullptr);
    ElidingButton(const QString &objectName, int widest, QWidget *parent = nullptr);

    void setLine(const QString &text);
    QString line() const { return m_line; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Everything of the button but its text: margins, icon and gaps,
    // whatever text it shows now.
    int chrome() const;
    QString shortened(int room) const;
    void fit();

    int m_widest;
    QString m_line;
};

// The width `button` asks for to show `text` beside its icon, whatever text
// it shows now.
int buttonWidth(const QPushButton *button, const QString &text);
// Shows `text` on `button`, or its symbol alone where a row lacks the room
// for its words: the text is then its tooltip. Its accessible name stays
// `text` either way.
void showSymbolOnly(QPushButton *button, const QString &text, bool symbolOnly);

} // namespace Kit
