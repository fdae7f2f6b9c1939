#pragma once
// How long changes wait before their card and the status line say so, set
// for one test and put back after it, whatever becomes of the test.
#include "ui/saving.h"

#include <chrono>

struct SavingGrace {
    explicit SavingGrace(std::chrono::milliseconds grace) : before(Kit::setSavingGrace(grace)) {}
    ~SavingGrace() { Kit::setSavingGrace(before); }
    SavingGrace(const SavingGrace &) = delete;
    SavingGrace &operator=(const SavingGrace &) = delete;
    std::chrono::milliseconds before;
};
