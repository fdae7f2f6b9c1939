/*
 * Keeps the shell's screens in four lists, one per kind of entry, and searches them from the front
 * by id. The add methods don't look for duplicates, so the first entry with an id is the one
 * found. A lookup returns a pointer into its list, which a later addition to that list can leave
 * dangling.
 */
#include "ui/screens.h"
#include "ui/kit.h"

#include <QBoxLayout>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

void ScreenRegistry::addSheet(SheetEntry entry) { m_sheets.append(std::move(entry)); }

void ScreenRegistry::addSection(SectionEntry entry) { m_sections.append(std::move(entry)); }

void ScreenRegistry::addSetup(SetupEntry entry) { m_setups.append(std::move(entry)); }

void ScreenRegistry::addPanel(PanelEntry entry) { m_panels.append(std::move(entry)); }

void ScreenRegistry::setSection(SectionEntry entry)
{
    // The whole entry is replaced at its old place: sections() keeps its order, and a `prepare`
    // the new entry lacks is gone too.
    for (SectionEntry &s : m_sections)
        if (s.id == entry.id) {
            s = std::move(entry);
            return;
        }
    addSection(std::move(entry));
}

namespace {
// The entry of `entries` whose id is `id`, or null.
template <class Entry>
const Entry *entryWithId(const QList<Entry> &entries, const QString &id)
{
    for (const Entry &e : entries)
        if (e.id == id)
            return &e;
    return nullptr;
}
} // namespace

const SheetEntry *ScreenRegistry::sheet(const QString &id) const { return entryWithId(m_sheets, id); }

const SectionEntry *ScreenRegistry::section(SectionId id) const
{
    for (const SectionEntry &s : m_sections)
        if (s.id == id)
            return &s;
    return nullptr;
}

const SetupEntry *ScreenRegistry::setup(const QString &id) const { return entryWithId(m_setups, id); }

const PanelEntry *ScreenRegistry::panel(const QString &id) const { return entryWithId(m_panels, id); }

SectionHost *SectionHost::enclosing(QWidget *widget)
{
    // Starts at the widget itself and crosses window boundaries, since a sheet's parentWidget() is
    // the widget it was made for. A null widget gives null.
    for (QWidget *w = widget; w; w = w->parentWidget())
        if (auto *host = dynamic_cast<SectionHost *>(w))
            return host;
    return nullptr;
}

QDialog *placeholderSheet(QWidget *parent, const QString &objectName, const QString &title)
{
    auto *sheet = new QDialog(parent);
    sheet->setObjectName(objectName);
    sheet->setWindowTitle(title);
    QVBoxLayout *stack = Kit::sheetStack(sheet, 420, 16, 24);
    QLabel *heading = Kit::plainLabel(title, Kit::TextStyle::title2, sheet);
    stack->addWidget(heading);
    stack->addWidget(Kit::secondaryLabel(QStringLiteral("Em preparação."), Kit::TextStyle::body, sheet));
    auto *row = new QHBoxLayout;
    row->addStretch();
    QPushButton *close = Kit::button(QStringLiteral("Fechar"), QStringLiteral("closeButton"), sheet);
    // Nothing to confirm here: Return closes the sheet.
    close->setAutoDefault(true);
    // reject() emits finished(), on which a sheet shown through Kit::openSheet runs its closing
    // action and is deleted.
    QObject::connect(close, &QPushButton::clicked, sheet, &QDialog::reject);
    row->addWidget(close);
    stack->addLayout(row);
    return sheet;
}
