#pragma once
// The Architect's editor sheet: the draft plan shown top-down or in
// isometric view, undo and redo, the status line, and a side panel with the
// space, furniture and Architect tabs. Every action goes to the editor
// model and the whole sheet then shows the model again; the world is
// written once, when the user approves.
#include "architect/services/architect_editor.h"

#include <QDialog>
#include <QPointer>

class FloorPlanView;
class RoomView;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMessageBox;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QVBoxLayout;
namespace Kit {
class Segmented;
class Switch;
} // namespace Kit
class FurnitureSprite;
class ArchitectFigure;

class ArchitectEditorSheet : public QDialog {
    Q_OBJECT
public:
    explicit ArchitectEditorSheet(Store &store, QWidget *parent = nullptr);

    ArchitectEditor &model() { return m_model; }
    // Shows the model's state in every control.
    void refresh();
    // The approval sheet while it is open.
    QDialog *approval() const { return m_approval; }

private:
    QWidget *buildWorkArea();
    QWidget *buildSidePanel();
    QWidget *buildSpacePage();
    QWidget *buildObjectsPage();
    QWidget *buildArchitectPage();
    QWidget *swatches(const QString &title, const QString &prefix, QString Studio::*field, QLabel **heading,
                      QList<QPushButton *> *buttons);
    QComboBox *picker(const QString &objectName, const QString &label, QVBoxLayout *into,
                      std::function<void(const QString &)> chosen);
    void act(const std::function<void()> &action);
    void openApproval();
    void showError();
    void refreshObjects();
    void refreshAdvice();

    Store &m_store;
    ArchitectEditor m_model;

    QPushButton *m_undo = nullptr, *m_redo = nullptr;
    Kit::Segmented *m_view = nullptr;
    QStackedWidget *m_preview = nullptr;
    FloorPlanView *m_planView = nullptr;
    RoomView *m_roomView = nullptr;
    QLabel *m_statusIcon = nullptr, *m_note = nullptr, *m_summary = nullptr;
    QPushButton *m_review = nullptr;
    Kit::Segmented *m_tabs = nullptr;
    QStackedWidget *m_pages = nullptr;

    QLineEdit *m_roomName = nullptr;
    QSpinBox *m_width = nullptr, *m_depth = nullptr;
    QPushButton *m_unify = nullptr;
    QComboBox *m_buildTool = nullptr, *m_wallAxis = nullptr, *m_pattern = nullptr;
    QLabel *m_floorHeading = nullptr, *m_wallHeading = nullptr;
    QList<QPushButton *> m_floorSwatches, m_wallSwatches;

    QLineEdit *m_search = nullptr;
    QComboBox *m_finish = nullptr;
    QGridLayout *m_cards = nullptr;
    QList<QPushButton *> m_cardButtons;
    QList<FurnitureSprite *> m_cardSprites;
    QPushButton *m_endTool = nullptr;
    QWidget *m_chosenPanel = nullptr;
    QLabel *m_chosenTitle = nullptr, *m_orientation = nullptr;
    QComboBox *m_chosenFinish = nullptr;
    QVBoxLayout *m_objectList = nullptr;

    QVBoxLayout *m_advice = nullptr;
    ArchitectFigure *m_figure = nullptr;
    QComboBox *m_skin = nullptr, *m_hair = nullptr, *m_hairstyle = nullptr, *m_outfit = nullptr;
    Kit::Switch *m_glasses = nullptr;

    QPointer<QDialog> m_approval;
    QPointer<QMessageBox> m_alert;
};
