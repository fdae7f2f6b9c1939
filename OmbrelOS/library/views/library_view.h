#pragma once
// The library of the active space: on "Páginas" its knowledge pages and,
// below them, its notes (each opens in the record editor); on "Ficheiros"
// its attached files. It stores nothing itself.
#include "ui/services.h"
#include "ui/coalesced.h"
#include "world/world.h"

#include <QWidget>

namespace Kit {
class Disclosure;
class LazyRows;
class Segmented;
} // namespace Kit
class QVBoxLayout;

class LibraryView final : public QWidget {
    Q_OBJECT
public:
    explicit LibraryView(const Services &services, QWidget *parent = nullptr);

    QString tab() const { return m_tab; }
    void setTab(const QString &tab);

private:
    void showTab();
    // The "Notas existentes" group of the pages tab, on the page shown.
    QWidget *notesGroup();
    void refreshNotes();
    void scheduleNotes();

    Services m_services;
    QString m_tab = QStringLiteral("Páginas");
    bool m_notesOpen = false;
    Kit::Coalesced m_soon{this, [this] { refreshNotes(); }};
    Kit::Segmented *m_tabs = nullptr;
    QVBoxLayout *m_content = nullptr;
    QWidget *m_shown = nullptr; // the tab's page
    QWidget *m_notes = nullptr;
    Kit::Disclosure *m_notesHeader = nullptr;
    QList<WorkNote> m_noteList; // the notes listed, in order
    Kit::LazyRows *m_noteRows = nullptr;
};
