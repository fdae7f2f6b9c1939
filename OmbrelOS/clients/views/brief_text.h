#pragma once
// A client's briefing on a card: plain text wrapped to the width, cut to a
// number of lines (0: in full). When the text goes on past the last line
// shown, that line keeps its own text and ends in "…".
#include <QWidget>

class BriefText final : public QWidget {
    Q_OBJECT
public:
    BriefText(const QString &text, int maxLines, QWidget *parent = nullptr);

    const QString &text() const { return m_text; }
    int maxLines() const { return m_maxLines; }
    // The lines the text takes at `width`, before any cut.
    int lineCount(int width) const;
    // The lines drawn at `width`, after the cut.
    QStringList shownLines(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_text;
    int m_maxLines;
};
