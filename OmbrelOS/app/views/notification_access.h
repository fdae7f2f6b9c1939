#pragma once
// The question put to the user the first time the reminders ask to show
// notifications: an alert over the active window, answered once and
// remembered by the notification centre.
#include "platform/desktop_notification_centre.h"

DesktopNotificationCentre::Prompt notificationAccessPrompt();
