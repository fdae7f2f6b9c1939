#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class Store;

// The quick-capture sheet: a title and a detail saved as a new request in
// the active space's inbox. It closes after a successful save or on
// "Cancelar"; a failed save keeps what was typed.
class QuickCaptureView : public QDialog {
    Q_OBJECT
public:
    explicit QuickCaptureView(Store &store, QWidget *parent = nullptr);

private:
    void save();
    void refresh();

    Store &m_store;
    QLabel *m_caption;
    QLineEdit *m_title;
    QPlainTextEdit *m_detail;
    QPushButton *m_save;
};
