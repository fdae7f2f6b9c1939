#pragma once
// A row of controls in two groups that stands on one line where the width
// it is given holds both, and puts the second group on a line of its own
// under the first where it does not (larger text, a narrow section), so the
// row never asks its section for more width than either group needs.
#include <QWidget>

class QBoxLayout;
class QHBoxLayout;
class QVBoxLayout;

namespace Kit {

class TwoLineRow : public QWidget {
public:
    explicit TwoLineRow(QWidget *parent = nullptr);

    // The groups' own lines: the first starts the row, the second ends it.
    QHBoxLayout *first() const { return m_first; }
    QHBoxLayout *second() const { return m_second; }
    bool oneLine() const { return m_oneLine; }

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(bool oneLine);

    QVBoxLayout *m_column;
    QHBoxLayout *m_line;
    QWidget *m_firstBox, *m_secondBox;
    QHBoxLayout *m_first, *m_second;
    bool m_oneLine = true;
};

} // namespace Kit
