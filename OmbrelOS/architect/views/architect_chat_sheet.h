#pragma once
// The Architect chat sheet: the provider connection (key and model), the
// active space's conversation, the proposal awaiting approval as a card,
// and the message field. The model does the work; the sheet redraws from it
// and from the store after every change.
#include "architect/services/architect_chat.h"

#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
namespace Kit {
class Disclosure;
class TextField;
}
class QVBoxLayout;
class QWidget;

class ArchitectChatSheet final : public QDialog {
    Q_OBJECT
public:
    ArchitectChatSheet(Store &store, HttpClient &http, SecretStore &secrets, Preferences *preferences,
                       QWidget *parent = nullptr);

    ArchitectChat::Session &model() { return *m_chat; }
    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshConversation();
    // The blocks of the sheet, top to bottom.
    void buildHeader(QVBoxLayout *stack);
    void buildConnection(QVBoxLayout *stack);
    void buildConversation(QVBoxLayout *stack);
    void buildProposal(QVBoxLayout *stack);
    void buildErrorLine(QVBoxLayout *stack);
    void buildInput(QVBoxLayout *stack);
    void buildHint(QVBoxLayout *stack);

    Store &m_store;
    ArchitectChat::Session *m_chat = nullptr;
    Kit::Disclosure *m_connectionToggle = nullptr;
    QWidget *m_connectionPanel = nullptr;
    QLineEdit *m_key = nullptr;
    Kit::TextField *m_model = nullptr;
    QVBoxLayout *m_lines = nullptr;
    QFrame *m_card = nullptr;
    QLabel *m_dimensions = nullptr;
    QLabel *m_furniture = nullptr;
    QLabel *m_error = nullptr;
    Kit::TextField *m_input = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_send = nullptr;
};
