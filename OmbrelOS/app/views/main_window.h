#pragma once
// The application's one window: the main view under the menu "Trabalho",
// whose "Captura rápida" (Ctrl+Shift+K) opens quick capture over it.
#include <QMainWindow>
#include <QPointer>

#include "ui/screens.h"

class ContentView;
class QAction;
class QuickCaptureView;
class Store;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // The services are made by the caller and outlive the window.
    explicit MainWindow(const Services &services, QWidget *parent = nullptr);

    // The content's size at the window's minimum, where the screen has room:
    // as the screens were drawn, with a body of 14 pixels.
    static constexpr QSize leastContent{1050, 720};
    // The content's size as the window opens, where the screen has room: the
    // least, larger in proportion as the desktop's text is larger, so that
    // larger text finds the room the screens were drawn with.
    static QSize openingContent();

    ContentView *content() const { return m_content; }
    QAction *quickCaptureAction() const { return m_captureAction; }
    // Opens a fresh quick capture; nothing happens while one is open.
    void openQuickCapture();

private:
    const Services m_services;
    Store &m_store;
    ScreenRegistry m_screens;
    ContentView *m_content;
    QAction *m_captureAction;
    QPointer<QuickCaptureView> m_capture;
};
