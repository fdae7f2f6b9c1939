#pragma once
// The sheet that connects one space to a Moloni account and imports, after
// review, the closed sales and supplier invoices of one company and one
// year into that space's finance book. Its session (MoloniSession) does all
// of that; the sheet shows it and forwards the clicks. The connections hub
// shows it inside its sheet.
#include "ui/services.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

class MoloniSession;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QVBoxLayout;
class QPushButton;
class QStandardItemModel;

class MoloniView : public QWidget {
    Q_OBJECT
public:
    MoloniView(const Services &services, const QUuid &spaceID, QWidget *parent = nullptr);
    ~MoloniView() override;

    bool busy() const;

private:
    // The blocks of the panel, top to bottom.
    void buildTitle(QVBoxLayout *stack);
    void buildForm(QVBoxLayout *stack);
    void buildConnected(QVBoxLayout *stack);
    void buildProgress(QVBoxLayout *stack);
    void buildReview(QVBoxLayout *stack);
    QListView *buildRows();
    void refresh();
    void refreshButtons();
    // Where the keyboard goes as the panel shows its new state.
    QWidget *keyboardTarget(bool busy) const;
    // Whether the button `w` is still there to press in the state shown next.
    bool stays(const QWidget *w) const;
    // Remembers `button` as the one pressed, for the keyboard to come back to.
    void track(QPushButton *button);
    void fillPickers();
    void rebuildPreview();

    MoloniSession *m_session;

    QLabel *m_status, *m_lastImport, *m_errorLabel, *m_noticeLabel, *m_progressLabel;
    QLabel *m_reviewTitle, *m_archiveNote;
    QWidget *m_form, *m_connectedBox, *m_progress, *m_review;
    QLineEdit *m_clientID, *m_secret, *m_user, *m_password;
    QPushButton *m_connect, *m_test, *m_reauth, *m_disconnect, *m_fetch, *m_approve, *m_cancel = nullptr;
    QPointer<QWidget> m_pressed;
    bool m_wasBusy = false;
    QString m_said; // the outcome said last, not said again at each redraw
    QComboBox *m_company, *m_yearPicker;
    QListView *m_list;
    QStandardItemModel *m_rows;
};
