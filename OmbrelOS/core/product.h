#pragma once
// The names of this edition of the program and where it keeps its data.
#include <QFileDevice>
#include <QString>

namespace Product {
QString name();               // window and notification titles
QString storage();            // data folder name under the user's data location
QString keySuffix();          // appended to every settings key and keychain service
// The absolute data folder: the user's generic data location (so
// XDG_DATA_HOME moves it) plus `storage()`. Not created here; the database
// creates it on first use.
QString baseDir();

// The data holds clients, finance and mail settings: its folders and files
// are for the owner alone.
inline constexpr QFileDevice::Permissions ownerFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner; // 0700
inline constexpr QFileDevice::Permissions ownerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner; // 0600
// Makes the folder `path` with any missing parents, the folder itself
// owner-only from the start, and narrows an existing one (an older version
// may have left it wider). False when there is no folder there afterwards.
bool makeOwnerFolder(const QString &path);
// Takes the group's and others' rights off an existing file or folder and
// never adds one: a world the user made read-only stays read-only.
void narrowToOwner(const QString &path);
} // namespace Product
