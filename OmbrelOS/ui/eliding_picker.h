#pragma once
// A pick list as wide as its choice while its row has the room, and
// narrower when it has not: the shown choice then ends in "…" (a client's
// legal name, an agent's long role), so the picker never reaches past its
// form or under its scroll bar. The list it opens, and its tooltip, keep the
// whole text.
#include <QComboBox>

namespace Kit {

class ElidingPicker : public QComboBox {
public:
    // As wide as its longest choice where there is room.
    explicit ElidingPicker(QWidget *parent = nullptr);

    // No wider than its minimum width (180 pixels unless set).
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
};

} // namespace Kit
