#pragma once
// The panel that creates a new project, with all its tasks, from one of the
// active space's project templates: template, name, client and the date of
// the first deadline, then one commit. Its choices live here while it is on
// screen and survive every change of the world.
#include <QDateTime>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
namespace Kit {
class DateField;
class Disclosure;
} // namespace Kit
class Store;

class TemplateView final : public QWidget {
    Q_OBJECT
public:
    explicit TemplateView(Store &store, QWidget *parent = nullptr);

    bool expanded() const;
    void setExpanded(bool open);
    // The chosen template and client as id text (empty: none), the name and
    // the first deadline (its time of day goes into every new deadline).
    const QString &selected() const { return m_selected; }
    const QString &client() const { return m_client; }
    const QDateTime &date() const { return m_date; }

    // "Criar projeto e tarefas": nothing while the first deadline typed is
    // no day, which its field then says.
    void create();

private:
    void refill();
    void refreshButton();

    Store &m_store;
    QString m_selected;
    QString m_client;
    QDateTime m_date;
    Kit::Disclosure *m_header;
    QWidget *m_content;
    QComboBox *m_templates;
    QLineEdit *m_title;
    QComboBox *m_clients;
    Kit::DateField *m_dateEdit;
    QPushButton *m_create;
};
