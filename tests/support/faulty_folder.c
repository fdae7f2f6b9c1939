/* One folder whose disk fails as a test wants, for the program itself
 * (loaded with LD_PRELOAD, set up by OMBREL_FAULTY_FOLDER and
 * OMBREL_FAULTY_MODE) or for a test's own process (linked in, set up by
 * faulty_folder_set). The calls of the C library that write under the
 * folder are answered as the kernel answers them there:
 * - "readonly": a read-only file system (EROFS), which holds even for
 *   root, whom permission bits do not stop;
 * - "full": a full disk (ENOSPC): new empty files and folders can still be
 *   made and writes within a file's present size still land, but nothing
 *   grows;
 * - "nearly-full": a disk with a few blocks left (FAULTY_FOLDER_ROOM
 *   bytes): a write lands as far as they go, and returns that short count
 *   as the kernel does, and from then on the disk is full;
 * - "denied": the "folder" is one file, and that file, as it is when this
 *   is set, refuses every open (EACCES), as one whose rights shut its owner
 *   out (mode 000) or another account's does, even for root; it can still
 *   be removed, and a file made in its place opens as usual;
 * - "nolock": a file system that keeps no locks (some network shares):
 *   flock on the folder or on anything in it fails (ENOLCK).
 * Everything else passes through unchanged. */
#define _GNU_SOURCE
#include "faulty_folder.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdatomic.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

static char g_folder[PATH_MAX];
static char g_real[PATH_MAX];
/* The file a "denied" folder stands for, as it was when set. */
static struct stat g_denied;
/* Read on any thread; the folder is written before the mode that uses it. */
static _Atomic int g_mode = FAULTY_FOLDER_OFF;
/* What a "nearly-full" disk still takes. */
#define FAULTY_FOLDER_ROOM 4096
static _Atomic long long g_room;

void faulty_folder_set(const char *folder, int mode)
{
    g_mode = FAULTY_FOLDER_OFF;
    if (!folder || mode == FAULTY_FOLDER_OFF)
        return;
    snprintf(g_folder, sizeof g_folder, "%s", folder);
    if (!realpath(folder, g_real))
        snprintf(g_real, sizeof g_real, "%s", folder);
    if (mode == FAULTY_FOLDER_DENIED && lstat(folder, &g_denied) != 0)
        return;
    g_room = FAULTY_FOLDER_ROOM;
    g_mode = mode;
}

static void resolve(void);

__attribute__((constructor)) static void from_environment(void)
{
    resolve();
    const char *folder = getenv("OMBREL_FAULTY_FOLDER");
    const char *mode = getenv("OMBREL_FAULTY_MODE");
    if (!folder || !mode)
        return;
    faulty_folder_set(folder, strcmp(mode, "readonly") == 0 ? FAULTY_FOLDER_READ_ONLY
                              : strcmp(mode, "full") == 0   ? FAULTY_FOLDER_FULL
                              : strcmp(mode, "denied") == 0 ? FAULTY_FOLDER_DENIED
                              : strcmp(mode, "nearly-full") == 0 ? FAULTY_FOLDER_NEARLY_FULL
                              : strcmp(mode, "nolock") == 0 ? FAULTY_FOLDER_NO_LOCK
                                                            : FAULTY_FOLDER_OFF);
}

static int under(const char *path, const char *folder)
{
    const size_t n = strlen(folder);
    return n > 0 && strncmp(path, folder, n) == 0 && (path[n] == '\0' || path[n] == '/');
}

/* Whether `path`, relative to the folder open as `dirfd`, lies in the folder. */
static int inside_at(int dirfd, const char *path)
{
    if (g_mode == FAULTY_FOLDER_OFF || !path)
        return 0;
    char full[PATH_MAX * 2];
    if (path[0] == '/') {
        snprintf(full, sizeof full, "%s", path);
    } else {
        char base[PATH_MAX];
        if (dirfd == AT_FDCWD) {
            if (!getcwd(base, sizeof base))
                return 0;
        } else {
            char link[64];
            snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd);
            const ssize_t n = readlink(link, base, sizeof base - 1);
            if (n <= 0)
                return 0;
            base[n] = '\0';
        }
        snprintf(full, sizeof full, "%s/%s", base, path);
    }
    return under(full, g_folder) || under(full, g_real);
}

/* Whether the open file `fd` is a regular file in the folder. */
static int fd_inside(int fd)
{
    if (g_mode == FAULTY_FOLDER_OFF)
        return 0;
    char link[64], target[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return 0;
    target[n] = '\0';
    return under(target, g_real) || under(target, g_folder);
}

static int fail(int error)
{
    errno = error;
    return -1;
}

static int exists_at(int dirfd, const char *path)
{
    struct stat st;
    return fstatat(dirfd, path, &st, 0) == 0;
}

/* Whether a write of `amount` bytes at `offset` (-1: the file's own
 * position) would make the file `fd` grow. */
static int grows(int fd, off_t offset, size_t amount)
{
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    if (offset < 0)
        offset = (fcntl(fd, F_GETFL) & O_APPEND) ? st.st_size : lseek(fd, 0, SEEK_CUR);
    return offset + (off_t)amount > st.st_size;
}

/* The C library's own functions, looked up as this is loaded (or at their
 * first call, if a library calls one before that): not in a child between
 * fork and exec, where the loader's lock may be held. */
#define INTERPOSED(X)                                                                                                  \
    X(openat) X(openat64) X(mkdir) X(mkdirat) X(unlink) X(unlinkat) X(rmdir) X(rename) X(renameat) X(renameat2)       \
    X(link) X(linkat) X(symlink) X(chmod) X(fchmodat) X(fchmod) X(truncate) X(write) X(pwrite) X(pwrite64) X(writev)  \
    X(pwritev) X(fallocate) X(posix_fallocate) X(flock)
#define DECLARE(name) static void *real_##name;
INTERPOSED(DECLARE)
static void *next(void **slot, const char *name)
{
    if (!*slot)
        *slot = dlsym(RTLD_NEXT, name);
    return *slot;
}
#define NEXT(name) ((__typeof__(&name))next(&real_##name, #name))
#define RESOLVE(name) next(&real_##name, #name);
static void resolve(void) { INTERPOSED(RESOLVE) }

/* What the folder refuses of an open: on a read-only disk anything that
 * writes or makes a file; on a full disk nothing (an empty file takes no
 * room). */
static int refused_open(int dirfd, const char *path, int flags)
{
    if (g_mode != FAULTY_FOLDER_READ_ONLY || !inside_at(dirfd, path))
        return 0;
    const int there = exists_at(dirfd, path);
    if ((flags & O_CREAT) && (flags & O_EXCL) && there)
        return 0; /* the kernel says EEXIST first */
    /* __O_TMPFILE holds O_DIRECTORY's bit: a folder opened to be read is
     * no temporary file. */
    return (flags & O_ACCMODE) != O_RDONLY || (flags & O_TRUNC) || (flags & __O_TMPFILE) == __O_TMPFILE ||
           ((flags & O_CREAT) && !there);
}

/* Whether an open of `path` meets the file a "denied" folder stands for
 * (one that would make it anew finds it there first: EEXIST). */
static int denied(int dirfd, const char *path, int flags)
{
    struct stat st;
    return g_mode == FAULTY_FOLDER_DENIED && !((flags & O_CREAT) && (flags & O_EXCL)) && inside_at(dirfd, path) && fstatat(dirfd, path, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           st.st_dev == g_denied.st_dev && st.st_ino == g_denied.st_ino &&
           st.st_ctim.tv_sec == g_denied.st_ctim.tv_sec && st.st_ctim.tv_nsec == g_denied.st_ctim.tv_nsec;
}

static mode_t mode_of(int flags, va_list args)
{
    return (flags & (O_CREAT | __O_TMPFILE)) ? (mode_t)va_arg(args, int) : 0;
}

/* The mode an open that makes a file passes after its flags. */
#define MODE_AFTER(flags)                                                                                              \
    va_list args;                                                                                                      \
    va_start(args, flags);                                                                                             \
    const mode_t mode = mode_of(flags, args);                                                                          \
    va_end(args)

int openat(int dirfd, const char *path, int flags, ...)
{
    MODE_AFTER(flags);
    return denied(dirfd, path, flags)         ? fail(EACCES)
           : refused_open(dirfd, path, flags) ? fail(EROFS)
                                              : NEXT(openat)(dirfd, path, flags, mode);
}
int openat64(int dirfd, const char *path, int flags, ...)
{
    MODE_AFTER(flags);
    return denied(dirfd, path, flags)         ? fail(EACCES)
           : refused_open(dirfd, path, flags) ? fail(EROFS)
                                              : NEXT(openat64)(dirfd, path, flags, mode);
}
int open(const char *path, int flags, ...)
{
    MODE_AFTER(flags);
    return openat(AT_FDCWD, path, flags, mode);
}
int open64(const char *path, int flags, ...)
{
    MODE_AFTER(flags);
    return openat64(AT_FDCWD, path, flags, mode);
}

int __open_2(const char *path, int flags) { return open(path, flags); }
int __open64_2(const char *path, int flags) { return open64(path, flags); }
int __openat_2(int dirfd, const char *path, int flags) { return openat(dirfd, path, flags); }
int __openat64_2(int dirfd, const char *path, int flags) { return openat64(dirfd, path, flags); }
int creat(const char *path, mode_t mode) { return open(path, O_WRONLY | O_CREAT | O_TRUNC, mode); }
int creat64(const char *path, mode_t mode) { return open64(path, O_WRONLY | O_CREAT | O_TRUNC, mode); }

/* Calls that change the folder's names or rights: refused on a read-only disk. */
static int read_only_at(int dirfd, const char *path)
{
    return g_mode == FAULTY_FOLDER_READ_ONLY && inside_at(dirfd, path);
}
static int read_only(const char *path) { return read_only_at(AT_FDCWD, path); }

int mkdir(const char *path, mode_t mode)
{
    if (read_only(path) && !exists_at(AT_FDCWD, path))
        return fail(EROFS);
    return NEXT(mkdir)(path, mode);
}
int mkdirat(int dirfd, const char *path, mode_t mode)
{
    if (read_only_at(dirfd, path) && !exists_at(dirfd, path))
        return fail(EROFS);
    return NEXT(mkdirat)(dirfd, path, mode);
}
int unlink(const char *path) { return read_only(path) ? fail(EROFS) : NEXT(unlink)(path); }
int unlinkat(int dirfd, const char *path, int flags)
{
    return read_only_at(dirfd, path) ? fail(EROFS) : NEXT(unlinkat)(dirfd, path, flags);
}
int rmdir(const char *path) { return read_only(path) ? fail(EROFS) : NEXT(rmdir)(path); }
int rename(const char *from, const char *to)
{
    return read_only(from) || read_only(to) ? fail(EROFS) : NEXT(rename)(from, to);
}
int renameat(int fromfd, const char *from, int tofd, const char *to)
{
    return read_only_at(fromfd, from) || read_only_at(tofd, to) ? fail(EROFS) : NEXT(renameat)(fromfd, from, tofd, to);
}
int renameat2(int fromfd, const char *from, int tofd, const char *to, unsigned int flags)
{
    return read_only_at(fromfd, from) || read_only_at(tofd, to) ? fail(EROFS)
                                                                : NEXT(renameat2)(fromfd, from, tofd, to, flags);
}
int link(const char *from, const char *to) { return read_only(to) ? fail(EROFS) : NEXT(link)(from, to); }
int linkat(int fromfd, const char *from, int tofd, const char *to, int flags)
{
    return read_only_at(tofd, to) ? fail(EROFS) : NEXT(linkat)(fromfd, from, tofd, to, flags);
}
int symlink(const char *target, const char *path) { return read_only(path) ? fail(EROFS) : NEXT(symlink)(target, path); }
int chmod(const char *path, mode_t mode) { return read_only(path) ? fail(EROFS) : NEXT(chmod)(path, mode); }
int fchmodat(int dirfd, const char *path, mode_t mode, int flags)
{
    return read_only_at(dirfd, path) ? fail(EROFS) : NEXT(fchmodat)(dirfd, path, mode, flags);
}
int fchmod(int fd, mode_t mode)
{
    return g_mode == FAULTY_FOLDER_READ_ONLY && fd_inside(fd) ? fail(EROFS) : NEXT(fchmod)(fd, mode);
}
int truncate(const char *path, off_t size) { return read_only(path) ? fail(EROFS) : NEXT(truncate)(path, size); }

/* How much of a write of `amount` bytes at `offset` (-1: the file's own
 * position) a nearly full disk takes, all or `partial`ly: what lies within
 * the file's present size and what the room left holds, which shrinks by
 * what the file grows. */
static size_t taken(int fd, off_t offset, size_t amount, int partial)
{
    struct stat st;
    if (g_mode != FAULTY_FOLDER_NEARLY_FULL || amount == 0 || !fd_inside(fd) || fstat(fd, &st) != 0 ||
        !S_ISREG(st.st_mode))
        return amount;
    if (offset < 0)
        offset = (fcntl(fd, F_GETFL) & O_APPEND) ? st.st_size : lseek(fd, 0, SEEK_CUR);
    const long long growth = (long long)offset + (long long)amount - (long long)st.st_size;
    if (growth <= 0)
        return amount;
    const long long room = g_room;
    if (growth <= room) {
        g_room = room - growth;
        return amount;
    }
    const long long part = (long long)amount - (growth - room);
    if (!partial || part <= 0)
        return 0;
    g_room = 0;
    return (size_t)part;
}

/* Writes: on a full disk nothing may grow, on a nearly full one only as
 * far as its room goes. (On a read-only disk no file of the folder is open
 * for writing.) */
static int full(int fd, off_t offset, size_t amount)
{
    if (g_mode == FAULTY_FOLDER_NEARLY_FULL)
        return taken(fd, offset, amount, 0) < amount;
    return g_mode == FAULTY_FOLDER_FULL && amount > 0 && fd_inside(fd) && grows(fd, offset, amount);
}
static size_t total(const struct iovec *iov, int count)
{
    size_t sum = 0;
    for (int i = 0; i < count; ++i)
        sum += iov[i].iov_len;
    return sum;
}

ssize_t write(int fd, const void *data, size_t amount)
{
    if (g_mode == FAULTY_FOLDER_NEARLY_FULL) {
        const size_t part = taken(fd, -1, amount, 1);
        return amount > 0 && part == 0 ? fail(ENOSPC) : NEXT(write)(fd, data, part);
    }
    return full(fd, -1, amount) ? fail(ENOSPC) : NEXT(write)(fd, data, amount);
}
ssize_t pwrite(int fd, const void *data, size_t amount, off_t offset)
{
    if (g_mode == FAULTY_FOLDER_NEARLY_FULL) {
        const size_t part = taken(fd, offset, amount, 1);
        return amount > 0 && part == 0 ? fail(ENOSPC) : NEXT(pwrite)(fd, data, part, offset);
    }
    return full(fd, offset, amount) ? fail(ENOSPC) : NEXT(pwrite)(fd, data, amount, offset);
}
ssize_t pwrite64(int fd, const void *data, size_t amount, off64_t offset)
{
    if (g_mode == FAULTY_FOLDER_NEARLY_FULL) {
        const size_t part = taken(fd, offset, amount, 1);
        return amount > 0 && part == 0 ? fail(ENOSPC) : NEXT(pwrite64)(fd, data, part, offset);
    }
    return full(fd, offset, amount) ? fail(ENOSPC) : NEXT(pwrite64)(fd, data, amount, offset);
}
ssize_t writev(int fd, const struct iovec *iov, int count)
{
    return full(fd, -1, total(iov, count)) ? fail(ENOSPC) : NEXT(writev)(fd, iov, count);
}
ssize_t pwritev(int fd, const struct iovec *iov, int count, off_t offset)
{
    return full(fd, offset, total(iov, count)) ? fail(ENOSPC) : NEXT(pwritev)(fd, iov, count, offset);
}
int fallocate(int fd, int mode, off_t offset, off_t length)
{
    return full(fd, offset, (size_t)length) ? fail(ENOSPC) : NEXT(fallocate)(fd, mode, offset, length);
}
int posix_fallocate(int fd, off_t offset, off_t length)
{
    /* returns the error itself */
    return full(fd, offset, (size_t)length) ? ENOSPC : NEXT(posix_fallocate)(fd, offset, length);
}

int flock(int fd, int operation)
{
    return g_mode == FAULTY_FOLDER_NO_LOCK && fd_inside(fd) ? fail(ENOLCK) : NEXT(flock)(fd, operation);
}
