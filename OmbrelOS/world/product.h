#pragma once
// The names of this edition of the program and where it keeps its data.
#include <QString>

namespace Product {
QString name();               // window and notification titles
QString storage();            // data folder name under the user's data location
QString keySuffix();          // appended to every settings key and keychain service
QString runLimitPreference(); // settings key: daily limit of agent runs
QString modelPreference();    // settings key: AI model name
// The absolute data folder: the user's generic data location (so
// XDG_DATA_HOME moves it) plus `storage()`. Not created here; the database
// creates it on first use.
QString baseDir();
} // namespace Product
