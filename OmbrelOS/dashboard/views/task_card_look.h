#pragma once
// What the task cards' layout and painting share: the sizes of a card's
// parts and the fonts and line heights of every card.
#include "dashboard/views/task_card.h"
#include "ui/kit.h"
#include "ui/text_size.h"

#include <QFont>
#include <QFontMetrics>
#include <algorithm>
#include <iterator>

namespace TaskCardLook {

inline constexpr int cardMargin = 12;
inline constexpr int cardSpacing = 10;
inline constexpr int cardRadius = 10;
inline constexpr int columnGap = 12;
inline constexpr int columnPadding = 12;
inline constexpr int columnSpacing = 12;
inline constexpr int listSpacing = 16;
inline constexpr int badgePadX = 8, badgePadY = 5, badgeIconGap = 4;
inline constexpr int menuPadX = 8, menuPadY = 4, chevron = 8;
// Between a pull-down's name and its arrow.
inline constexpr int menuGap = 6;
inline constexpr int archiveSide = 22;
inline constexpr int ownerGap = 4; // between an owner too long for the badge's row and the badge
// The cards not yet laid out are laid out a share of a frame at a time, this
// many milliseconds apart.
inline constexpr int layRestPause = 50;

// White at `alpha` over an opaque colour, as one opaque colour: filling
// with it is a plain copy, where a translucent fill blends every pixel.
inline QColor whiteOver(const QColor &under, float alpha)
{
    return QColor::fromRgbF(under.redF() * (1 - alpha) + alpha, under.greenF() * (1 - alpha) + alpha,
                            under.blueF() * (1 - alpha) + alpha);
}
inline QColor columnColor() { return whiteOver(Kit::color(Kit::Color::window), 0.025f); }

} // namespace TaskCardLook

// Fonts and line heights of a card, the same for every card.
struct TaskCards::Metrics {
    QFont title, caption, small, badge, headline;
    int captionHeight, smallHeight, badgeHeight, headlineHeight, menuHeight, ownerRow, actionRow;
    int badgeWidths[3]; // by priority

    int badgeWidth(WorkPriority p) const { return badgeWidths[int(p)]; }
    // The owner's room beside the widest badge: the same on every card of a
    // width, so a name is laid out alike whatever the card's priority.
    int ownerWidth(int textWidth) const
    {
        return std::max(1, textWidth - *std::max_element(std::begin(badgeWidths), std::end(badgeWidths)) - 8);
    }

    static const Metrics &get()
    {
        static const Metrics m = [] {
            Metrics x;
            x.title = Kit::font(Kit::TextStyle::boldBody);
            x.caption = Kit::font(Kit::TextStyle::caption);
            x.small = Kit::font(Kit::TextStyle::caption, 10.0 / 12);
            x.badge = Kit::font(Kit::TextStyle::caption, 11.0 / 12);
            x.badge.setWeight(QFont::DemiBold);
            x.headline = Kit::font(Kit::TextStyle::headline);
            x.captionHeight = QFontMetrics(x.caption).height();
            x.smallHeight = QFontMetrics(x.small).height();
            x.badgeHeight = QFontMetrics(x.badge).height() + 2 * TaskCardLook::badgePadY;
            x.headlineHeight = QFontMetrics(x.headline).height();
            x.menuHeight = x.captionHeight + 2 * TaskCardLook::menuPadY;
            x.ownerRow = std::max(x.captionHeight, x.badgeHeight);
            x.actionRow = std::max(x.menuHeight, TaskCardLook::archiveSide);
            const QFontMetrics badge(x.badge);
            for (WorkPriority p : {WorkPriority::normal, WorkPriority::high, WorkPriority::urgent})
                x.badgeWidths[int(p)] = TaskCardLook::badgePadX + (badge.height() - 2) + TaskCardLook::badgeIconGap +
                                        badge.horizontalAdvance(WorkPriorities::label(p)) + TaskCardLook::badgePadX;
            return x;
        }();
        return m;
    }
};
