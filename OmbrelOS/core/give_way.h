#pragma once
// How a worker thread lets the window's thread go first.
#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

// Makes the calling thread, and the threads and helper processes it starts
// from then on, give way to the window's: work that keeps several
// processors busy for a while (the first load of thousands of calendar
// files) runs behind the window instead of beside it. Where the system
// cannot, nothing changes. `nice` is how far it gives way: 19 for work that
// the window waits on only at its end (a restore).
inline void giveWayToTheWindow(int nice = 5)
{
#ifdef __linux__
    setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), nice);
#endif
}
