#include "ui/screens.h"

void ScreenRegistry::addSheet(SheetEntry entry) { m_sheets.append(std::move(entry)); }

void ScreenRegistry::addSection(SectionEntry entry) { m_sections.append(std::move(entry)); }

void ScreenRegistry::setSection(SectionEntry entry)
{
    for (SectionEntry &s : m_sections)
        if (s.title == entry.title) {
            s = std::move(entry);
            return;
        }
    addSection(std::move(entry));
}

const SheetEntry *ScreenRegistry::sheet(const QString &id) const
{
    for (const SheetEntry &s : m_sheets)
        if (s.id == id)
            return &s;
    return nullptr;
}

const SectionEntry *ScreenRegistry::section(const QString &title) const
{
    for (const SectionEntry &s : m_sections)
        if (s.title == title)
            return &s;
    return nullptr;
}
