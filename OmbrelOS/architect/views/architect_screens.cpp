/*
 * Enters two sheets into the shell's table, each with a function that builds its dialog when
 * called, from the services and parent passed in at that moment.
 */
#include "architect/views/architect_screens.h"

#include "architect/views/architect_chat_sheet.h"
#include "architect/views/architect_editor_sheet.h"
#include "shared/views/animation_clock.h"

void ArchitectViews::registerScreens(ScreenEntries &registry)
{
    // Approving a plan in the editor writes the world, and this entry carries resetOffice; the
    // chat's entry carries nothing.
    registry.addSheet({editorSheet, QStringLiteral("Construir"), QString(), AfterSheet::resetOffice,
                       [](const Services &s, const SheetContext &c) -> QDialog * {
                           auto *sheet = new ArchitectEditorSheet(s.store, c.parent);
                           AnimationClock::followDesktop(sheet, s.preferences);
                           return sheet;
                       }});
    registry.addSheet({chatSheet, QStringLiteral("Conversar"), QString(), AfterSheet::nothing,
                       [](const Services &s, const SheetContext &c) -> QDialog * {
                           // Without the network and the keyring there is nobody to talk to.
                           if (!s.http || !s.secrets)
                               return placeholderSheet(c.parent, QStringLiteral("chatSheet"), QStringLiteral("Conversar"));
                           // Both services are pointers that may be null, so they are dereferenced
                           // only after the check above has returned the placeholder.
                           return new ArchitectChatSheet(s.store, *s.http, *s.secrets, s.preferences, c.parent);
                       }});
}
