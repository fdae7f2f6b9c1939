#pragma once
// Wrapping text on a row of a long list (Kit::LazyRows). A wrapping label
// finds its own size hints by laying its text out at several widths, the
// narrowest a word to a line, and lays it out twice over for every height
// it is asked for; the list measures every row it holds, so on a row those
// layouts cost more than the rest of the row together. This one lays its
// text out once for each width it is given and hints its size from its
// font (and, for plain text, its longest word): the row's layout sizes it by
// its height for that width.
#include "ui/kit.h"

#include <QLabel>
#include <QString>

class QEvent;

namespace Kit {

class ListText final : public QLabel {
public:
    explicit ListText(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent *event) override;

private:
    int richHeight(int width) const;

    mutable int m_width = -1; // the width m_height is for, -1 when stale
    mutable int m_height = 0;
    mutable QString m_heightOf; // the text m_height is for
    mutable QString m_widestOf; // the text m_widest was found for
    mutable int m_widest = 0;
};

// The height `text` takes laid out as a label lays out a document of it
// (rich text, or plain text that can be selected): no margin around it,
// wrapped at words at `width` pixels.
int documentHeight(const QString &text, Qt::TextFormat format, const QFont &font, int width);

// Wrapping plain text in a text style, for a row of a long list.
ListText *listText(const QString &text, TextStyle style, QWidget *parent = nullptr);

} // namespace Kit
