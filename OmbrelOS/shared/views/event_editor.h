#pragma once
// The sheet that opens one occurrence of a desktop calendar event from an
// agenda: its title, place, notes, times and all-day flag, the work of the
// space it is tied to, and two saves: the links alone, or the change
// written to the event's own calendar for this occurrence only, after a
// confirmation. The rules live in EventEditorModel.
#include "ui/coalesced.h"
#include "calendar/services/event_editor_model.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>

class EventRelationsView;
namespace Kit {
class DateTimeField;
class Switch;
class TextField;
} // namespace Kit
class QLabel;
class QVBoxLayout;
class QPlainTextEdit;
class QPushButton;
struct Services;

class EventEditor final : public QDialog {
    Q_OBJECT
public:
    EventEditor(Store &store, CalendarBridge &calendar, CalendarItem item, QUuid spaceID, QWidget *parent = nullptr);

    // The sheet for `item` of the space `spaceID`, not yet shown: what the
    // agenda screens open for an event of the desktop calendars.
    static QDialog *make(const Services &services, const CalendarItem &item, const QUuid &spaceID, QWidget *parent);

    EventEditorModel &model() { return m_model; }
    // The confirmation while it is shown, or null.
    QMessageBox *confirmation() const { return m_confirm; }

    static QString noteText();
    static QString readOnlyText();
    static QString confirmTitle();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The blocks of the sheet, top to bottom.
    void buildHeader(QVBoxLayout *stack);
    void buildTexts(QVBoxLayout *form);
    void buildTimes(QVBoxLayout *form);
    void buildRelations(QVBoxLayout *form);
    void buildFooter(QVBoxLayout *stack);
    void fill();
    void refreshSoon();
    void redraw(); // the relations and the form, from the model
    void refresh();
    void confirm();
    // After a save: done, the sheet closes once the change is written
    // (`from` saying so meanwhile), or stays with `unwritten` (the store's
    // own text when empty) should the write fail; refused, it says why.
    void finish(bool done, QPushButton *from = nullptr, const QString &unwritten = QString());

    Store &m_store;
    EventEditorModel m_model;
    Kit::TextField *m_title;
    Kit::TextField *m_location;
    QPlainTextEdit *m_notes;
    Kit::Switch *m_allDay;
    Kit::DateTimeField *m_start;
    Kit::DateTimeField *m_end;
    EventRelationsView *m_relations;
    QLabel *m_readOnly;
    QLabel *m_error;
    QPushButton *m_saveLinks;
    QPushButton *m_saveEvent;
    QPointer<QMessageBox> m_confirm;
    Kit::Coalesced m_soon{this, [this] { redraw(); }};
};
