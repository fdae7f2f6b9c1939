/*
 * Advises the kernel on the whole 2 MB pages inside a block of at least 8 MB.
 */
#include "core/huge_pages.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

void preferHugePages(char *p, qsizetype size)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr qsizetype huge = qsizetype(2) << 20;
    if (size >= 4 * huge) {
        // The start rounds up and the end down, so the advice never reaches neighbouring memory.
        const auto first = (quintptr(p) + huge - 1) & ~quintptr(huge - 1);
        const auto last = (quintptr(p) + quintptr(size)) & ~quintptr(huge - 1);
        if (last > first)
            madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
    }
#else
    Q_UNUSED(p);
    Q_UNUSED(size);
#endif
}
