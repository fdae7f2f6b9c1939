/* A folder whose disk is read-only or full or keeps no locks, or a file
 * its user cannot open, for a test's own process and for the program a test starts
 * (faulty_folder.c says how). */
#pragma once

#define FAULTY_FOLDER_OFF 0
#define FAULTY_FOLDER_READ_ONLY 1
#define FAULTY_FOLDER_FULL 2
#define FAULTY_FOLDER_DENIED 3
#define FAULTY_FOLDER_NEARLY_FULL 4
#define FAULTY_FOLDER_NO_LOCK 5

#ifdef __cplusplus
extern "C" {
#endif
/* From now on, `folder` and everything in it fails as `mode` says; OFF (or
 * no folder) ends it. Set it while no other thread is between two calls
 * that write. */
void faulty_folder_set(const char *folder, int mode);
#ifdef __cplusplus
}

#include <QFile>
#include <QString>

// The disk of `folder` fails as `mode` says while this lives.
class FaultyFolder {
public:
    FaultyFolder(const QString &folder, int mode) { faulty_folder_set(QFile::encodeName(folder).constData(), mode); }
    ~FaultyFolder() { faulty_folder_set(nullptr, FAULTY_FOLDER_OFF); }
    FaultyFolder(const FaultyFolder &) = delete;
    FaultyFolder &operator=(const FaultyFolder &) = delete;
};
#endif
