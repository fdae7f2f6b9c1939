#pragma once
// Text cut to a number of lines: for titles that come from outside and
// must never push a grid or a row off the screen, however long they are.
// Every view that wraps and cuts a text itself does it through wrapLines,
// so a name is cut the same way on every card.
#include <QLabel>
#include <QStringList>

class QPainter;

namespace Kit {

// How a text's own line breaks are taken: as blanks (a name, a title, a
// subject) or as the starts of new lines (a note, a briefing).
enum class LineBreaks { asSpaces, kept };

// The lines of `text` drawn in `font` at `width` pixels, at most `maxLines`
// of them (0: as many as it takes). It wraps at word boundaries; a word
// alone wider than the line is broken as breakWord() breaks it, never
// letter by letter. When the text goes on past the last line allowed, that
// line keeps its own words and ends in "…", cut further when the two do not
// fit (a piece of a broken word then loses its hyphen to the "…"). Only as
// much of a long text is laid out as the lines can show (a mail subject may
// be 65 000 characters). Blanks at the end of a line are dropped; an empty
// text has no lines.
QStringList wrapLines(const QString &text, const QFont &font, int width, int maxLines,
                      LineBreaks breaks = LineBreaks::asSpaces);
// How many texts wrapLines() has laid out line by line so far on this
// thread (those its kept answers and one-line texts could not answer):
// what a screen's layouts cost in wrapping, for its tests.
quint64 textsLaidOut();
// Where a word may be hyphenated: between its Portuguese syllables, as
// LibreOffice's Portuguese patterns split them (libhyphen with Debian's
// hyphen-pt-pt: "pla-ne-a-men-to", "car-ro", "aqui-lo"), leaving at least
// two letters on each side, and never beside a digit, a sign or a letter
// the patterns do not know. Positions are indexes into `word`, in order.
QList<qsizetype> syllableBreaks(const QString &word);
// A word wider than `width` as the pieces it is shown in, one a line: each
// but the last as long as fits with a hyphen at a syllable break, and the
// last the rest of the word, or, where the rest has no break that fits,
// that rest cut to the width with "…". Every piece fits but where the
// width cannot hold even "…". A word that fits is its one piece.
QStringList breakWord(const QString &word, const QFont &font, int width);
// The height `count` lines of `font` take, one line spacing apart.
int linesHeight(const QFont &font, qsizetype count);
// Draws `lines` one under the other from `topLeft`, each on one line of
// `width`, in the painter's font and pen: in the direction of the text they
// were cut from, from the row's leading edge (see record_text.h).
void drawLines(QPainter &p, const QPoint &topLeft, int width, const QStringList &lines);

// Plain text in a few lines at most (0: as many as it takes), wrapped and
// cut as wrapLines does, its line breaks counting as spaces. It takes the
// width it is given and never widens its container. Assistive tools read the
// whole text: the cut is only drawn.
class LinesLabel : public QLabel {
    Q_OBJECT
public:
    LinesLabel(const QString &text, const QFont &font, int maxLines, QWidget *parent = nullptr);

    int maxLines() const { return m_maxLines; }
    // The lines drawn at `width` (the text's own width, inside the margins).
    QStringList lines(int width) const;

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
