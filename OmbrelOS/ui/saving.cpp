#include "ui/saving.h"

#include "ui/controls.h"
#include "world/store.h"

#include <QAbstractButton>
#include <QVariant>
#include <utility>

namespace Kit {
namespace {
// What the button showed before its first save under way, and how many of
// its saves are under way: a second press (the sheet made the button
// pressable again meanwhile) must not take "A guardar…" for its words.
constexpr char shownBefore[] = "kitShownBeforeSaving";
constexpr char namedBefore[] = "kitNamedBeforeSaving";
constexpr char underWay[] = "kitSavesUnderWay";

// A frame at 60 Hz.
std::chrono::milliseconds grace{16};
} // namespace

QString savingText() { return QStringLiteral("A guardar…"); }

std::chrono::milliseconds savingGrace() { return grace; }

std::chrono::milliseconds setSavingGrace(std::chrono::milliseconds to) { return std::exchange(grace, to); }

void awaitWrite(Store &store, QAbstractButton *button, std::function<void(bool written)> then)
{
    if (!store.saving()) {
        then(true);
        return;
    }
    const int saves = button->property(underWay).toInt();
    if (saves == 0) {
        button->setProperty(shownBefore, button->text());
        button->setProperty(namedBefore, button->accessibleName());
    }
    button->setProperty(underWay, saves + 1);
    button->setText(savingText());
    if (!button->property(namedBefore).toString().isEmpty())
        button->setAccessibleName(savingText());
    button->setEnabled(false);
    store.whenWritten(button, [button, then = std::move(then)](bool written) {
        const int left = button->property(underWay).toInt() - 1;
        button->setProperty(underWay, left);
        if (left == 0) {
            button->setText(button->property(shownBefore).toString());
            if (const QString name = button->property(namedBefore).toString(); !name.isEmpty())
                button->setAccessibleName(name);
            button->setEnabled(true);
        }
        then(written);
    });
}

void bindStored(Switch *control, Store &store, std::function<bool()> read, std::function<bool(bool on)> commit,
                std::function<void()> then)
{
    // The user's last choice while changes of this switch wait.
    struct Waiting {
        std::optional<bool> chosen;
        int changes = 0;
    };
    const auto waiting = std::make_shared<Waiting>();
    const auto shown = [read, waiting] { return waiting->chosen.value_or(read()); };
    control->bind(shown, [control, &store, shown, commit, then, waiting](bool on) {
        if (!commit(on)) {
            if (then)
                then();
            return;
        }
        waiting->chosen = on;
        ++waiting->changes;
        store.whenWritten(control, [control, shown, then, waiting](bool) {
            if (--waiting->changes == 0)
                waiting->chosen.reset();
            control->setValue(shown());
            if (then)
                then();
        });
    });
}

} // namespace Kit
