#pragma once
// The table of screens the shell can show: the window-level sheets and the
// sections of the command centre. Feature folders add their entries (see
// app/views/screen_table.cpp); the shell looks them up by id, so a new screen is
// a new entry, never a new branch in the shell.
#include "ui/services.h"

#include <QList>
#include <QString>
#include <functional>

class QDialog;
class QWidget;

// What the shell does once a sheet has closed.
enum class AfterSheet {
    nothing,
    resetOffice,     // the living office starts again from its layout
    backToToday,     // the command centre opens at today
    clearSelection,  // the selected character is forgotten
};

// What a sheet's factory gets besides the services.
struct SheetContext {
    QWidget *parent;
    QString selected; // the character a person sheet is about; empty otherwise
};

struct SheetEntry {
    QString id;
    QString title;
    QString symbol;
    AfterSheet after = AfterSheet::nothing;
    std::function<QDialog *(const Services &, const SheetContext &)> make;
};

struct SectionEntry {
    QString title;  // the section's name, as the sidebar shows it
    QString symbol;
    std::function<QWidget *(const Services &, QWidget *parent)> make; // null: not built yet
};

class ScreenRegistry {
public:
    void addSheet(SheetEntry entry);
    void addSection(SectionEntry entry);
    // Replaces the factory of a section already listed (by title), or adds it.
    void setSection(SectionEntry entry);

    const SheetEntry *sheet(const QString &id) const;
    const SectionEntry *section(const QString &title) const;
    const QList<SectionEntry> &sections() const { return m_sections; }

private:
    QList<SheetEntry> m_sheets;
    QList<SectionEntry> m_sections;
};
