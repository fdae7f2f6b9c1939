#pragma once
// A label cut to a number of lines: for titles that come from outside and
// must never push a grid or a row off the screen, however long they are.
#include <QLabel>
#include <QStringList>

namespace Kit {

// Plain text in a few lines at most (0: as many as it takes), wrapped at
// word boundaries, or inside a word longer than the line; the last line
// allowed is elided ("…") when the text goes on. Line breaks in the text
// count as spaces. It takes the width it is given and never widens its
// container. Assistive tools read the whole text: the cut is only drawn.
class LinesLabel : public QLabel {
    Q_OBJECT
public:
    LinesLabel(const QString &text, const QFont &font, int maxLines, QWidget *parent = nullptr);

    int maxLines() const { return m_maxLines; }
    // The lines drawn at `width` (the text's own width, inside the margins).
    QStringList lines(int width) const;
    // The same for any text in `font`, for widgets that draw their texts.
    static QStringList lines(const QString &text, const QFont &font, int maxLines, int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    int m_maxLines;
};

} // namespace Kit
