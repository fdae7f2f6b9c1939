/*
 * Shows a panel with three buttons and a status line over the reminder service and the
 * notification centre it is given. The authorize and disable buttons share one handler, which
 * picks its direction from the switch as it stands; the refresh button reschedules without
 * touching the switch. Outcomes come back in callbacks and end in setStatus(), which stores the
 * text, updates the widgets, announces the text and then signals. The callbacks guard the panel
 * with a QPointer, so the panel may be deleted while a request or a run is still pending.
 */
#include "calendar/views/reminder_settings.h"

#include "calendar/services/reminders.h"
#include "ui/kit.h"
#include "world/store.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString scheduledText(int n) { return QStringLiteral("%1 lembretes agendados.").arg(n); }
QString refusedText() { return QStringLiteral("Notificações não autorizadas. Podes alterar em «Autorizar lembretes»."); }
QString failedText() { return QStringLiteral("Não foi possível autorizar notificações."); }
} // namespace

ReminderSettings::ReminderSettings(const Services &services, QWidget *parent)
    : QWidget(parent), m_services(services)
{
    setObjectName(QStringLiteral("reminderSettings"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(18, 18, 18, 18);
    stack->setSpacing(12);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(Kit::symbolLabel(QStringLiteral("bell"), 18, this));
    titleRow->addWidget(Kit::plainLabel(QStringLiteral("Lembretes locais"), Kit::TextStyle::headline, this));
    titleRow->addStretch(1);
    stack->addLayout(titleRow);

    QLabel *explanation = Kit::secondaryLabel(
        QStringLiteral("Notificações às 09:00 no dia do prazo, para até 50 alertas futuros. Um assistente financeiro ativo "
                       "também agenda avisos de documentos pendentes com a antecedência do seu perfil. São recalculadas ao "
                       "guardar dados ou abrir a app. Não mostram conteúdo privado nem consultam serviços externos."),
        Kit::TextStyle::caption, this);
    explanation->setWordWrap(true);
    stack->addWidget(explanation);

    auto *buttons = new QHBoxLayout;
    m_authorize = Kit::button(QStringLiteral("Autorizar lembretes"), QStringLiteral("remindersAuthorize"), this);
    m_disable = Kit::button(QStringLiteral("Desativar lembretes"), QStringLiteral("remindersDisable"), this);
    m_refresh = Kit::button(QStringLiteral("Atualizar lembretes"), QStringLiteral("remindersRefresh"), this);
    buttons->addWidget(m_authorize);
    buttons->addWidget(m_disable);
    buttons->addWidget(m_refresh);
    buttons->addStretch(1);
    stack->addLayout(buttons);

    m_statusLabel = Kit::secondaryLabel(QString(), Kit::TextStyle::caption, this);
    m_statusLabel->setObjectName(QStringLiteral("remindersStatus"));
    m_statusLabel->setWordWrap(true);
    stack->addWidget(m_statusLabel);

    // Both buttons lead to the same slot: toggle() looks at the switch and not at the sender.
    connect(m_authorize, &QPushButton::clicked, this, &ReminderSettings::toggle);
    connect(m_disable, &QPushButton::clicked, this, &ReminderSettings::toggle);
    connect(m_refresh, &QPushButton::clicked, this, &ReminderSettings::refresh);
    // The three buttons and the empty status line all exist by now; this call hides the ones that
    // do not fit the present switch.
    showState();
}

// Without a reminder service the answer is false, so the panel then offers only the authorize
// button.
bool ReminderSettings::enabled() const { return m_services.reminders && m_services.reminders->switchedOn(); }

// showState() reads the switch back through enabled() instead of trusting `on`, so without a
// service the panel still shows it as off.
void ReminderSettings::setEnabledSwitch(bool on)
{
    if (m_services.reminders)
        m_services.reminders->setSwitchedOn(on);
    showState();
}

// The text and the buttons are brought up to date before the signal goes out, so a slot that calls
// status() reads the new text.
void ReminderSettings::setStatus(const QString &text)
{
    m_status = text;
    showState();
    // Each action's outcome is said as it comes, the same text again too.
    Kit::announceOutcome(text);
    Q_EMIT statusChanged();
}

void ReminderSettings::showState()
{
    // With the switch on, both entries of `going` are m_authorize, and handling it twice changes
    // nothing; with it off they are m_disable and m_refresh. Either way the array holds no button
    // that is to stay.
    const bool on = enabled();
    // The button that replaces the one pressed takes the keyboard from it
    // before it goes, so that it passes by nothing in between.
    QPushButton *const going[] = {on ? m_authorize : m_disable, on ? m_authorize : m_refresh};
    QPushButton *replacement = on ? m_disable : m_authorize;
    // Shown before the focus moves, since a hidden widget cannot hold the keyboard.
    replacement->setVisible(true);
    if (on)
        m_refresh->setVisible(true);
    for (QPushButton *b : going)
        if (b->hasFocus())
            replacement->setFocus(Qt::OtherFocusReason);
    for (QPushButton *b : going)
        b->setVisible(false);
    // An empty status hides the label, so that the layout keeps no room for it.
    m_statusLabel->setText(m_status);
    m_statusLabel->setVisible(!m_status.isEmpty());
}

// Switches off at once, but switches on only after the permission answer arrives. The callbacks
// capture the services as plain pointers and not through the panel, so their work goes on when the
// panel is gone; the store and the reminder service must therefore outlive the pending calls.
void ReminderSettings::toggle()
{
    QPointer<ReminderSettings> self(this);
    NotificationCentre *centre = m_services.notifications;
    TaskReminders *reminders = m_services.reminders;
    Store *store = &m_services.store;
    if (enabled()) { // then there are reminders to withdraw
        // The switch goes off before the run is submitted, because a run with the switch off only
        // withdraws. enabled() was true, so `reminders` is not null here.
        setEnabledSwitch(false);
        reminders->submit(store->world(), [self](int) {
            if (self)
                self->setStatus(QStringLiteral("Lembretes removidos."));
        });
        return;
    }
    if (!centre || !reminders) {
        setStatus(failedText());
        return;
    }
    centre->requestPermission([self, reminders, store](NotificationAnswer answer) {
        // A failed request leaves the switch as it was and starts no run.
        if (answer == NotificationAnswer::failed) {
            if (self)
                self->setStatus(failedText());
            return;
        }
        // Any answer other than granted counts as a refusal from here on, the failure having
        // returned above.
        const bool granted = answer == NotificationAnswer::granted;
        // Set on the service and not through setEnabledSwitch(), which belongs to the panel, so
        // the answer is kept even when the panel has been deleted.
        reminders->setSwitchedOn(granted);
        if (self)
            self->showState();
        // Also after a refusal: with the switch off the run only withdraws.
        reminders->submit(store->world(), [self, granted](int n) {
            if (self)
                self->setStatus(granted ? scheduledText(n) : refusedText());
        });
    });
}

// Neither asks for permission nor changes the switch; it only submits a new run over the store's
// present world.
void ReminderSettings::refresh()
{
    QPointer<ReminderSettings> self(this);
    NotificationCentre *centre = m_services.notifications;
    if (!centre || !m_services.reminders) {
        setStatus(refusedText());
        return;
    }
    // The permission is read when the run reports back, not when the button is pressed, so a
    // change made in between shows in the status.
    m_services.reminders->submit(m_services.store.world(), [self, centre](int n) {
        if (!self)
            return;
        // A count of 0 would hide that the desktop no longer lets them show.
        self->setStatus(centre->permission() == NotificationPermission::authorized ? scheduledText(n) : refusedText());
    });
}

void ReminderSettings::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 12, 12);
    p.fillPath(shape, QColor(255, 255, 255, 10)); // white at 4 %
    QWidget::paintEvent(event);
}
