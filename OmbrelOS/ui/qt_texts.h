#pragma once
// Qt's own texts (the file chooser, the standard buttons of message boxes,
// the context menus of text fields, spin boxes and scroll bars) in European
// Portuguese, whatever the machine's language.

class QCoreApplication;

namespace Kit {

// Installs Qt's European Portuguese catalogue from Qt's translations folder
// and, over it, the program's own, built into it, for what that catalogue
// lacks or gets wrong. The translators belong to `app`. Call once, before
// any window opens. Returns false when Qt's catalogue is not installed: the
// program's own texts still apply.
bool installQtTexts(QCoreApplication &app);

} // namespace Kit
