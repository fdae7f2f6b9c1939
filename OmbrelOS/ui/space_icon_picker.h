#pragma once
#include <QAbstractButton>
#include <QColor>
#include <QIcon>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class SymbolChoice;

// The row with which the user picks the symbol of a space: the caption
// "Ícone" and one button per symbol of `symbols()`, a group named "Ícone". A pressed button becomes
// the value (symbol()) and is reported by symbolChosen(); setSymbol() sets
// it from outside. Only the button whose name equals the value is lit.
// The row is one Tab stop, at the lit button (the first while none is);
// the arrows move to the button beside, round the row, and choose it, as
// in a row of segments.
class SpaceIconPicker : public QWidget {
    Q_OBJECT
public:
    explicit SpaceIconPicker(const QString &symbol, QWidget *parent = nullptr);

    // The twelve symbols offered for a space, in the order shown.
    static const QList<QString> &symbols();

    QString symbol() const { return current; }
    void setSymbol(const QString &symbol);

Q_SIGNALS:
    // A button was pressed (also the highlighted one again).
    void symbolChosen(const QString &symbol);

private:
    void step(int from, int by);

    QString current;
    QList<SymbolChoice *> choices;
};

// One button of the picker: the symbol in a 28 × 28 square, on the accent
// at 25 % when chosen. Assistive tools know it as a radio button named by
// what the symbol shows, checked while chosen.
class SymbolChoice : public QAbstractButton {
    Q_OBJECT
public:
    SymbolChoice(const QString &symbol, QWidget *parent);
    const QString &symbol() const { return name; }
    bool highlighted() const { return lit; }
    void setHighlighted(bool on);
    QSize sizeHint() const override { return {28, 28}; }
    // Takes the keyboard from an arrow, ringed as from Tab.
    void takeKeyboard();

    // An arrow: -1 towards the first symbol, +1 towards the last.
    std::function<void(int)> onArrow;

protected:
    void paintEvent(QPaintEvent *) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    static constexpr int iconSize = 18;
    QString name;
    bool lit = false;
    bool keyboardFocus = false;
    bool arrowed = false; // the keyboard comes from an arrow
    QIcon icon;     // the symbol in iconInk
    QColor iconInk; // invalid until the first paint
};
