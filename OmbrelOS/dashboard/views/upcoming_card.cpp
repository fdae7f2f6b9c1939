/*
 * Builds the card of coming appointments in one pass: a heading, then the request for calendar
 * access or the empty notice where one applies, then a button for each item found. The card is a
 * picture of the moment it was made: nothing here refreshes it, so new data needs a new card. The
 * click handlers run long after make() has returned and therefore hold their own copies and a
 * guarded pointer to the view, never the `services` reference.
 */
#include "dashboard/views/upcoming_card.h"

#include "calendar/services/bridge.h"
#include "core/date_text.h"
#include "core/text.h"
#include "dashboard/upcoming.h"
#include "dashboard/views/dashboard_card.h"
#include "dashboard/views/dashboard_view.h"
#include "ui/buttons.h"
#include "ui/kit.h"
#include "world/store.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace UpcomingCard {

QWidget *make(const Services &services, DashboardView *frame, const QList<BriefingSource> &sources, QWidget *parent)
{
    auto *card = new DashboardCard(parent);
    card->setObjectName(QStringLiteral("upcomingCard"));
    card->column()->addWidget(Kit::plainLabel(QStringLiteral("Próximos compromissos"), Kit::TextStyle::headline, card));

    const QList<Dashboard::Upcoming> rows =
        Dashboard::upcoming(sources, services.calendar.items(), services.clock.now());
    // Turns null when the view is destroyed, and is null from the start without a frame; the
    // handlers test it at each click.
    QPointer<DashboardView> centre(frame);
    // The request takes the place of the empty notice, not of the rows: items found without the
    // calendars are still listed below it.
    if (Dashboard::needsCalendarAccess(sources, services.calendar.authorized())) {
        QLabel *ask = Kit::plainLabel(
            QStringLiteral("Os calendários do computador precisam de autorização para mostrar os teus compromissos."),
            Kit::TextStyle::callout, card);
        ask->setObjectName(QStringLiteral("upcomingAccess"));
        ask->setWordWrap(true);
        Kit::setTextColor(ask, Kit::Color::orange);
        card->column()->addWidget(ask);
        QPushButton *authorize =
            Kit::button(QStringLiteral("Autorizar calendário"), QStringLiteral("upcomingAuthorize"), card);
        // The agenda asks, with its calendar settings open.
        QObject::connect(authorize, &QPushButton::clicked, card, [centre] {
            if (centre)
                centre->openCalendarSettings();
        });
        card->column()->addWidget(authorize, 0, Qt::AlignLeft);
    } else if (rows.isEmpty()) {
        card->column()->addWidget(DashboardKit::empty(
            QStringLiteral("Sem compromissos nos próximos 14 dias"),
            QStringLiteral("Adiciona um compromisso ou escolhe os calendários a consultar na Agenda."), card));
    }

    // The handlers capture this address by value; the store has to outlive the card.
    Store *store = &services.store;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // A copy, since the handler below captures the item by value and uses it after `rows` is
        // gone.
        const Dashboard::Upcoming u = rows[i];
        // The number is the place in the list, so the first row is "upcoming:0"; it does not
        // identify the appointment.
        auto *row = Kit::RowButton::withFace(QStringLiteral("upcoming:%1").arg(i), u.item.title, card);
        auto *lines = new QVBoxLayout(row);
        lines->setContentsMargins(0, 5, 0, 5);
        lines->setSpacing(5);
        // Half the section wide: the title wraps, and the space's name with
        // the calendar's ends in "…" after two lines.
        lines->addWidget(DashboardKit::rowText(u.item.title, Kit::TextStyle::boldBody, 0, Kit::Color::text, row));
        lines->addWidget(Kit::plainLabel(Text::abbreviatedDateTime(u.item.start), Kit::TextStyle::caption, row));
        QLabel *where = DashboardKit::rowText(u.spaceName + QStringLiteral(" · ") + u.item.source,
                                              Kit::TextStyle::caption, 2, Kit::Color::secondary, row);
        where->setObjectName(QStringLiteral("upcomingWhere"));
        lines->addWidget(where);
        // A push button normally has a fixed height; Preferred lets the row take the height its
        // wrapped title asks for.
        row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        card->column()->addWidget(row);
        QObject::connect(row, &QPushButton::clicked, card, [centre, store, u] {
            // Another space's own appointment can only be edited from that
            // space: the record editor saves into the active space alone.
            if (u.item.local && !store->world().isActive(u.spaceID)) {
                // This click only changes the space and does not open the appointment. It goes
                // through the store and needs no view.
                store->openSpace(u.spaceID);
                return;
            }
            if (!centre)
                return;
            // Set before either editor is opened, so the space is already in place when the record
            // or external item arrives.
            centre->setEditorSpaceID(u.spaceID);
            // An item with a local record opens that record; one without comes from an outside
            // calendar and is passed whole.
            if (u.item.local)
                centre->openRecord(WorkspaceRecord(*u.item.local));
            else
                centre->openExternal(u.item);
        });
    }
    return card;
}

} // namespace UpcomingCard
