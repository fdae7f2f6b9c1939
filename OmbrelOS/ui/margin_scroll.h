#pragma once
// A vertically scrolling column whose scroll bar, when one is needed,
// stands in the content's right margin instead of narrowing it: the
// content keeps its width whether it scrolls or not, so nothing in it is
// cut or wraps anew when a bar appears. Like every scrolling column of the
// kit, it is a Tab stop only while its content has none (Kit::tabThrough).
#include <QScrollArea>

class QVBoxLayout;

class MarginScroll : public QScrollArea {
public:
    // `content` gets a column with `margins`; the right one shrinks by the
    // bar's width while the bar shows.
    MarginScroll(QWidget *content, const QMargins &margins, QWidget *parent = nullptr);

    QVBoxLayout *column() const { return m_column; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitMargins();

    QVBoxLayout *m_column;
    QMargins m_margins;
};
