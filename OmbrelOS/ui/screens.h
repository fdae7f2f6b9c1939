#pragma once
// The table of screens the shell can show: the window-level sheets, the
// sections of the command centre, the connectors' setup panels and the
// panels one subsystem's screen shows of another's. Each
// subsystem enters its own screens (<subsystem>/views/*_screens.h), called
// once from app/views/screen_table.cpp; the shell looks them up by id, so a
// new screen is a new entry, never a new branch in the shell.
#include "dashboard/sections.h"
#include "ui/services.h"

#include <QList>
#include <QString>
#include <QUuid>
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

// A section's screen; its title and symbol are the section's own
// (dashboard/sections.h).
struct SectionEntry {
    SectionId id;
    std::function<QWidget *(const Services &, QWidget *parent)> make; // null: not built yet
    // What the screen makes ahead, once the window has come on screen and
    // is idle, so that its first opening is as quick as the next ones, for
    // the width a section's screen has now; null: nothing.
    std::function<void(const Services &, int width)> prepare = {};
};

// A connector's setup panel, opened in a sheet of the connections hub for
// a space.
struct SetupEntry {
    QString id;
    std::function<QWidget *(const Services &, const QUuid &spaceID, QWidget *parent)> make;
};

// A screen of one subsystem that a screen of another shows inside itself,
// looked up by id so that neither includes the other.
struct PanelEntry {
    QString id;
    std::function<QWidget *(const Services &, QWidget *parent)> make;
};

namespace Panels {
// The year's finance in its compact form, on today's briefing.
inline const QString financeSummary = QStringLiteral("financeSummary");
} // namespace Panels

// Where each subsystem enters its screens (<subsystem>/views/*_screens.h).
// It looks nothing up: a screen gets what its entry's factory is handed,
// and asks the command centre that shows it (SectionHost) for the rest.
class ScreenEntries {
public:
    virtual void addSheet(SheetEntry entry) = 0;
    virtual void addSection(SectionEntry entry) = 0;
    // Replaces the factory of a section already listed (by id), or adds it.
    virtual void setSection(SectionEntry entry) = 0;
    virtual void addSetup(SetupEntry entry) = 0;
    virtual void addPanel(PanelEntry entry) = 0;

protected:
    ~ScreenEntries() = default;
};

// What the command centre looks up in the table: its sections' screens, and
// the panels and setup panels those ask it for; never a sheet of the shell.
class SectionSource {
public:
    virtual const SectionEntry *section(SectionId id) const = 0;
    virtual const SetupEntry *setup(const QString &id) const = 0;
    virtual const PanelEntry *panel(const QString &id) const = 0;

protected:
    ~SectionSource() = default;
};

// The whole table, held by the shell (app/), which alone opens its sheets.
class ScreenRegistry final : public ScreenEntries, public SectionSource {
public:
    ScreenRegistry() = default;
    // Entries may keep the registry they were entered into: it stays put.
    ScreenRegistry(const ScreenRegistry &) = delete;
    ScreenRegistry &operator=(const ScreenRegistry &) = delete;

    void addSheet(SheetEntry entry) override;
    void addSection(SectionEntry entry) override;
    void setSection(SectionEntry entry) override;
    void addSetup(SetupEntry entry) override;
    void addPanel(PanelEntry entry) override;

    const SheetEntry *sheet(const QString &id) const;
    const SectionEntry *section(SectionId id) const override;
    const QList<SectionEntry> &sections() const { return m_sections; }
    const SetupEntry *setup(const QString &id) const override;
    const PanelEntry *panel(const QString &id) const override;

private:
    QList<SheetEntry> m_sheets;
    QList<SectionEntry> m_sections;
    QList<SetupEntry> m_setups;
    QList<PanelEntry> m_panels;
};

// What a section may ask of the command centre that shows it. A section
// looks for it when it needs it, from its own widget upwards, since it may
// be placed after it is made.
class SectionHost {
public:
    // The host holding `widget` (or being it), or null outside one.
    static SectionHost *enclosing(QWidget *widget);

    // The AI chat sheet ("Configurar IA").
    virtual void openChatSheet() = 0;
    // The agenda with its calendar settings open.
    virtual void openCalendarSettings() = 0;
    // Whether the agenda was asked for with its settings open.
    virtual bool calendarSetup() const = 0;
    // Another subsystem's panel entered under `id` (Panels::...), made for
    // `parent`, or null when the table has none.
    virtual QWidget *panel(const QString &id, QWidget *parent) = 0;
    // The setup panel a connector entered under `id`, for `spaceID`, or null.
    virtual QWidget *setupPanel(const QString &id, const QUuid &spaceID, QWidget *parent) = 0;

protected:
    ~SectionHost() = default;
};

// A sheet whose screen cannot be shown here: its title and a way out, so
// every button that opens a sheet leads somewhere.
QDialog *placeholderSheet(QWidget *parent, const QString &objectName, const QString &title);
