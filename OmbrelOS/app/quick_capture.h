#pragma once
// Quick capture: a request or an idea jotted down from anywhere, kept as a
// new manual request in the active space's inbox.
#include <QString>

class Store;
struct World;

namespace QuickCapture {
// "Vai para a Caixa de entrada de " and the active space's name, as stored.
QString caption(const World &world);
// A title counts once it holds something besides blanks and line breaks.
bool canSave(const QString &title);
// Appends one unprocessed manual request, title and detail exactly as
// typed and created at the store's current time, at the end of the active
// space's inbox. Returns whether the store saved it; a blank title saves
// nothing.
bool save(Store &store, const QString &title, const QString &detail);
} // namespace QuickCapture
