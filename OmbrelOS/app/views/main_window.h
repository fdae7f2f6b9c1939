#pragma once
// The application's one window: the main view under the menu "Trabalho",
// whose "Captura rápida" (Ctrl+Shift+K) opens quick capture over it.
#include <QMainWindow>
#include <QPointer>

class AgentRunner;
class ContentView;
class CalendarBridge;
class QAction;
class QuickCaptureView;
class Store;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // The three shared objects are made by the caller, in this order, and
    // outlive the window.
    MainWindow(Store &store, AgentRunner &runner, CalendarBridge &calendar, QWidget *parent = nullptr);

    ContentView *content() const { return m_content; }
    QAction *quickCaptureAction() const { return m_captureAction; }
    // Opens a fresh quick capture; nothing happens while one is open.
    void openQuickCapture();

private:
    Store &m_store;
    ContentView *m_content;
    QAction *m_captureAction;
    QPointer<QuickCaptureView> m_capture;
};
