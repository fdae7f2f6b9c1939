#pragma once
// The shared objects every screen may use, made once in main() and handed
// down as one bundle instead of a constructor parameter per service. They
// outlive every screen. Optional facilities are null where a program (or a
// test) runs without them.
class AgentRunner;
class CalendarBridge;
class Clock;
class HttpClient;
class ImapSocketFactory;
class NotificationCentre;
class Preferences;
class SecretStore;
class Store;
class TaskReminders;

struct Services {
    Store &store;
    const Clock &clock;
    AgentRunner &runner;
    CalendarBridge &calendar;
    HttpClient *http = nullptr;
    SecretStore *secrets = nullptr;
    NotificationCentre *notifications = nullptr;
    TaskReminders *reminders = nullptr;
    const ImapSocketFactory *imap = nullptr; // one connection per mail read
    Preferences *preferences = nullptr;       // the user's settings and the desktop's wishes
};
