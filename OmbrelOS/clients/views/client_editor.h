#pragma once
// The sheet that creates or edits one client of a space: logo or symbol,
// colour, contact, briefing, goals, tone of voice and publications per
// week. It edits a working copy; only a successful "Guardar" stores it.
#include "clients/services/client_form.h"
#include "ui/file_panels.h"

#include <QDialog>
#include <QImage>
#include <functional>

class ClientBadge;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

class ClientEditor final : public QDialog {
    Q_OBJECT
public:
    // How the editor asks for a file: shows a panel over `over` and calls
    // `chosen` with the path once one is confirmed. Tests put their own.
    using OpenPanel = std::function<void(QWidget *over, Kit::FileChosen chosen)>;
    static OpenPanel systemPanel();

    ClientEditor(Store &store, const WorkClient &client, std::optional<QUuid> spaceID, QWidget *parent = nullptr);

    void setOpenPanel(OpenPanel panel) { m_panel = std::move(panel); }
    const ClientForm::Model &model() const { return m_model; }

    // "Escolher imagem": the panel, then imageChosen() with its path.
    void chooseImage();
    // Reads and checks the file and keeps its bytes in the working copy; a
    // failure goes to the error line and keeps the previous image.
    void imageChosen(const QString &path);

private:
    // The blocks of the sheet, top to bottom.
    void buildBadge(QVBoxLayout *form);
    void buildFields(QVBoxLayout *form);
    void buildFooter(QVBoxLayout *stack);
    void refreshBadge();
    void showError();
    void save();
    void showRefusal();

    Store &m_store;
    ClientForm::Model m_model;
    QPushButton *m_save = nullptr;
    OpenPanel m_panel;
    QImage m_logo; // the working copy's logo, decoded once per choice
    QHBoxLayout *m_badgeRow = nullptr;
    ClientBadge *m_badge = nullptr;
    QPushButton *m_useSymbol = nullptr;
    QComboBox *m_symbol = nullptr, *m_color = nullptr;
    QLabel *m_error = nullptr;
};
