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

    // The content's size at the window's minimum, where the screen has room.
    static constexpr QSize openingContent{1050, 720};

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
