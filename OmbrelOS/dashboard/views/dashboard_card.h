#pragma once
// The pieces every panel of the command centre draws with: the card (a
// softly lit rounded panel) and the empty-state block.
#include "ui/kit.h"
#include "ui/panel.h"

class QVBoxLayout;

class DashboardCard : public Kit::Panel {
public:
    // `margin` inside, `radius` of the corners, white at `lightness` over
    // the window; a leading-aligned column `spacing` apart.
    explicit DashboardCard(QWidget *parent = nullptr, int spacing = 12, int margin = 18, int radius = 14,
                           double lightness = 0.04);
    QVBoxLayout *column() const { return m_column; }

private:
    QVBoxLayout *m_column;
};

namespace DashboardKit {
// The empty-state block: the title in headline, the detail dimmed under it.
QWidget *empty(const QString &title, const QString &detail, QWidget *parent = nullptr);
// A name or a title in a row beside other things, in `style` and `color`:
// it wraps to `maxLines` lines (0: as many as it takes) and ends in "…"
// beyond, and never asks for more width than the row gives it.
QLabel *rowText(const QString &text, Kit::TextStyle style, int maxLines, Kit::Color color, QWidget *parent = nullptr);
// A label of a symbol and a text side by side, in `style` and `color`.
QWidget *symbolText(const QString &symbol, const QString &text, Kit::TextStyle style, Kit::Color color,
                    QWidget *parent = nullptr);
} // namespace DashboardKit
