#pragma once
// The section of an appointment form that ties the appointment to the work
// of its space: a client, a project and a task, each optional. It edits
// three texts owned by the embedding editor (a record's id as upper-case
// text, or the empty text for none) and keeps them consistent while the
// user picks: a task brings in its project and that project's client, a
// project brings in its client and drops a task of another project, and
// the client is locked while the chosen project names one. It stores
// nothing; checking and saving the choice is the editor's business.
#include "world/workspace.h"

#include <QWidget>
#include <functional>

class QComboBox;

// A text that belongs to someone else, read and written through these.
struct TextBinding {
    std::function<QString()> get;
    std::function<void(const QString &)> set;
};

class EventRelationsView : public QWidget {
    Q_OBJECT
public:
    // `data` is a copy of the records offered; the view never changes it.
    EventRelationsView(WorkspaceData data, TextBinding project, TextBinding client, TextBinding task,
                       QWidget *parent = nullptr);

    // Offers fresh records (the embedding editor saw the world change).
    void setData(WorkspaceData data);
    // Changes made by the embedding editor. Each new value runs its
    // reaction like a pick would; several at once run the task's reaction
    // before the project's.
    void setProject(const QString &id);
    void setSelections(const QString &project, const QString &client, const QString &task);
    // Reads the three texts again and refills the pickers; runs no reaction.
    void refresh();

    // Whether the chosen project decides the client (the client picker is
    // then disabled).
    bool clientLocked() const;

Q_SIGNALS:
    // A pick changed one or more of the texts.
    void edited();

private:
    enum class Field { project, client, task };
    const TextBinding &binding(Field f) const;
    void assign(Field f, const QString &value); // a change marks the field's reaction as due
    void react();
    void onTaskChanged(const QString &value);
    void onProjectChanged(const QString &value);
    void pick(Field f, QComboBox *combo, int index);

    WorkspaceData m_data;
    TextBinding m_project, m_client, m_task;
    bool m_projectDirty = false, m_taskDirty = false; // reactions due
    QComboBox *m_clientPicker, *m_projectPicker, *m_taskPicker;
};
