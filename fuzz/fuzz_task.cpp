// Arbitrary bytes into the task decoder: it must either read a task or
// throw its DecodeError, never crash or hang.
#include "core/json_impl.h"
#include "records/task.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const WorkTask task = json::decode<WorkTask>(bytes);
        const QByteArray again = json::encode(task);
        json::decode<WorkTask>(again); // what we write we must read back
    } catch (const json::DecodeError &) {
    }
    return 0;
}
