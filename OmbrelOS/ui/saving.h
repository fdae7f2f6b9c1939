#pragma once
// A sheet's confirming button while the change it committed waits for its
// write: the sheet stays open, showing the save under way, until the store
// has written the change (and the sheet may close) or has dropped it (and
// the sheet, with the user's copy, says why).
#include <QString>
#include <chrono>
#include <functional>

class QAbstractButton;
class Store;

namespace Kit {

class Switch;

// The words a save under way shows, on its button and in the status line.
QString savingText();

// How long a change waits for its write before the card it was made on and
// the status line say so: one written within a frame shows only its
// outcome, instead of flashing "A guardar…" (and moving the status line)
// for a few milliseconds. A sheet's button is not among them: it stops
// being pressable at once.
std::chrono::milliseconds savingGrace();
// For tests; returns the grace before.
std::chrono::milliseconds setSavingGrace(std::chrono::milliseconds grace);

// Shows `button` as saving ("A guardar…", not pressable) until every change
// `store` has taken so far is written, then gives it back as it was and
// calls `then` with whether they were written. Nothing is called once the
// button is gone.
void awaitWrite(Store &store, QAbstractButton *button, std::function<void(bool written)> then);

// Binds `control` to a stored yes or no: `read` says what the published
// world holds, `commit` commits the user's change (false when refused).
// While the change waits for its write the switch shows it; once written,
// or dropped, it shows read() again, so a change refused or not written
// springs back. `then`, when given, runs after every change the user makes,
// once the store is done with it.
void bindStored(Switch *control, Store &store, std::function<bool()> read, std::function<bool(bool on)> commit,
                std::function<void()> then = {});

} // namespace Kit
