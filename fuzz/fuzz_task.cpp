// Arbitrary bytes into the task decoder: it must either read a task or
// throw its DecodeError, never crash or hang. What it reads must encode to
// text that reads back and encodes to the very same bytes.
#include "core/json_impl.h"
#include "records/task.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
[[noreturn]] void roundTripFailed(const char *what, const QByteArray &text)
{
    std::fprintf(stderr, "round trip failed: %s\n%.*s\n", what, int(std::min<qsizetype>(text.size(), 4096)), text.constData());
    std::abort(); // reported by libFuzzer as a crash, with the input
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    WorkTask task;
    try {
        task = json::decode<WorkTask>(bytes);
    } catch (const json::DecodeError &) {
        return 0; // refused input: the expected way out
    }
    // Outside the try: a failure here is the codec's own fault.
    const QByteArray again = json::encode(task);
    WorkTask reread;
    try {
        reread = json::decode<WorkTask>(again);
    } catch (const json::DecodeError &e) {
        roundTripFailed(e.what(), again);
    }
    if (json::encode(reread) != again)
        roundTripFailed("encoding what was read back gives other bytes", again);
    return 0;
}

// Hostile documents reach their depth only in long inputs (150 000 nested
// lists take 150 KB): raise libFuzzer's default length unless one is given.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static std::vector<char *> args;
    static char maxLen[] = "-max_len=400000";
    for (int i = 0; i < *argc; ++i)
        if (std::strncmp((*argv)[i], "-max_len=", 9) == 0)
            return 0;
    args.assign(*argv, *argv + *argc);
    args.push_back(maxLen);
    args.push_back(nullptr);
    *argv = args.data();
    ++*argc;
    return 0;
}
