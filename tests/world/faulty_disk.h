#pragma once
// The disk under SQLite as a test wants it, installed as SQLite's default
// file system for the test's lifetime: the real one, except that
// - when `full`, no file can grow (writes within a file's present size
//   still land, as on a real full disk), and
// - a database file's permission bits are honoured as the kernel honours
//   them for an ordinary user (tests may run as root, whom the kernel lets
//   open a read-only file for writing): no read right, no opening; no write
//   right, opened read-only, as SQLite does when the kernel refuses.
#include <sqlite3.h>
#include <sys/stat.h>

class FaultyDisk {
public:
    FaultyDisk()
    {
        s_real = sqlite3_vfs_find("unix");
        m_vfs = *s_real;
        m_vfs.zName = "faulty-disk";
        m_vfs.szOsFile = int(sizeof(File)) + s_real->szOsFile;
        m_vfs.xOpen = open;
        s_full = false;
        sqlite3_vfs_register(&m_vfs, 1);
    }
    ~FaultyDisk()
    {
        sqlite3_vfs_unregister(&m_vfs);
        sqlite3_vfs_register(s_real, 1);
        s_full = false;
    }
    FaultyDisk(const FaultyDisk &) = delete;
    FaultyDisk &operator=(const FaultyDisk &) = delete;

    void setFull(bool full) { s_full = full; }

private:
    struct File {
        sqlite3_file base;
        sqlite3_file *real;
    };
    static sqlite3_file *real(sqlite3_file *f) { return reinterpret_cast<File *>(f)->real; }

    static int open(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags)
    {
        struct stat st {};
        if (name && (flags & SQLITE_OPEN_MAIN_DB) && stat(name, &st) == 0) {
            if (!(st.st_mode & S_IRUSR))
                return SQLITE_CANTOPEN;
            if (!(st.st_mode & S_IWUSR) && (flags & SQLITE_OPEN_READWRITE))
                flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
        }
        auto *f = reinterpret_cast<File *>(file);
        f->real = reinterpret_cast<sqlite3_file *>(f + 1);
        const int rc = s_real->xOpen(s_real, name, f->real, flags, outFlags);
        f->base.pMethods = f->real->pMethods ? &s_methods : nullptr;
        return rc;
    }

    static int write(sqlite3_file *f, const void *data, int amount, sqlite3_int64 offset)
    {
        sqlite3_int64 size = 0;
        if (s_full && (real(f)->pMethods->xFileSize(real(f), &size) != SQLITE_OK || offset + amount > size))
            return SQLITE_FULL;
        return real(f)->pMethods->xWrite(real(f), data, amount, offset);
    }

    static int truncate(sqlite3_file *f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); }
    static int close(sqlite3_file *f) { return real(f)->pMethods->xClose(real(f)); }
    static int read(sqlite3_file *f, void *data, int amount, sqlite3_int64 offset)
    {
        return real(f)->pMethods->xRead(real(f), data, amount, offset);
    }
    static int sync(sqlite3_file *f, int flags) { return real(f)->pMethods->xSync(real(f), flags); }
    static int fileSize(sqlite3_file *f, sqlite3_int64 *size) { return real(f)->pMethods->xFileSize(real(f), size); }
    static int lock(sqlite3_file *f, int level) { return real(f)->pMethods->xLock(real(f), level); }
    static int unlock(sqlite3_file *f, int level) { return real(f)->pMethods->xUnlock(real(f), level); }
    static int reserved(sqlite3_file *f, int *out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
    static int control(sqlite3_file *f, int op, void *arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
    static int sectorSize(sqlite3_file *f) { return real(f)->pMethods->xSectorSize(real(f)); }
    static int device(sqlite3_file *f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
    static int shmMap(sqlite3_file *f, int page, int size, int extend, void volatile **out)
    {
        return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
    }
    static int shmLock(sqlite3_file *f, int offset, int n, int flags) { return real(f)->pMethods->xShmLock(real(f), offset, n, flags); }
    static void shmBarrier(sqlite3_file *f) { real(f)->pMethods->xShmBarrier(real(f)); }
    static int shmUnmap(sqlite3_file *f, int remove) { return real(f)->pMethods->xShmUnmap(real(f), remove); }
    static int fetch(sqlite3_file *f, sqlite3_int64 offset, int amount, void **out)
    {
        return real(f)->pMethods->xFetch(real(f), offset, amount, out);
    }
    static int unfetch(sqlite3_file *f, sqlite3_int64 offset, void *page) { return real(f)->pMethods->xUnfetch(real(f), offset, page); }

    static inline sqlite3_vfs *s_real = nullptr;
    static inline bool s_full = false;
    static inline const sqlite3_io_methods s_methods = {
        3, close, read, write, truncate, sync, fileSize, lock, unlock, reserved, control, sectorSize, device,
        shmMap, shmLock, shmBarrier, shmUnmap, fetch, unfetch,
    };
    sqlite3_vfs m_vfs {};
};
