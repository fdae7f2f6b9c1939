#pragma once
// Advice that a large block of fresh memory be backed by huge pages: a
// whole world written into, or read from, fresh memory then costs a few
// page faults instead of one per 4 KB. Only advice: where the system does
// not take it, nothing changes.
#include <QtGlobal>

void preferHugePages(char *p, qsizetype size);
