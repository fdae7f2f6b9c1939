#pragma once
// The campus screen: every space as a card, from which the user switches
// the active space, changes a space's symbol, creates, removes (archives)
// and brings back spaces, and exports or restores a copy of the whole
// campus. Every change goes through the store; failures reach the user
// through the store's error text.
#include "ui/coalesced.h"
#include "ui/file_panels.h"

#include <QDialog>
#include <QUuid>

class QLineEdit;
class QPushButton;
class QScrollArea;
class SpaceIconPicker;
class Store;
struct CampusSpace;

class CampusView : public QDialog {
    Q_OBJECT
public:
    // The file choices of the screen. Each calls `chosen` with the path only
    // when the user confirms; a cancelled choice calls nothing.
    // `save` asks where to write the copy, `open` for the file to restore.
    using Chosen = Kit::FileChosen;
    using FilePanels = Kit::FilePanels;
    // The system's file dialogs, window-modal over `over`.
    static FilePanels systemPanels();

    // Open it with Kit::openSheet; it closes itself after switching to a
    // space, after a creation and after a restore.
    explicit CampusView(Store &store, QWidget *parent = nullptr);

    void setFilePanels(FilePanels panels) { files = std::move(panels); }

private:
    void rebuild();
    QWidget *spaceCard(const CampusSpace &space, bool active, bool working);
    QWidget *archivedRow(const CampusSpace &space);

    void switchTo(const QUuid &spaceID);
    void createSpace();
    void askRemoval(const QUuid &spaceID);
    void recover(const QUuid &spaceID);
    void exportCopy();
    void chooseRestore();
    void askRestore(const QString &path);

    Store &store;
    FilePanels files;
    QScrollArea *scroll = nullptr;
    QLineEdit *nameField = nullptr;
    QLineEdit *purposeField = nullptr;
    SpaceIconPicker *picker = nullptr;
    QPushButton *createButton = nullptr;

    bool archiveOpen = false; // the removed spaces are shown
    Kit::Coalesced soon{this, [this] { rebuild(); }};
};
