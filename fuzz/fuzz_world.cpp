// Arbitrary bytes as a stored world or a copy being restored: the decoder
// either reads a world or throws its DecodeError (deep nesting, bad UTF-8
// and overlong numbers included), never crashes or hangs. What it reads
// encodes to text that reads back to the very same bytes. Reading in place,
// as start-up does, takes and refuses exactly the same documents.
#include "world/world.h"
#include "world/world_codec.h"

#include <cstdio>
#include <cstdlib>

namespace {
[[noreturn]] void roundTripFailed(const char *what)
{
    std::fprintf(stderr, "round trip failed: %s\n", what);
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    World world;
    bool read = true;
    try {
        world = WorldCodec::decode(bytes);
    } catch (const json::DecodeError &) {
        read = false;
    }
    QByteArray inPlace = bytes.toByteArray();
    try {
        const World again = WorldCodec::decodeInPlace(inPlace);
        if (!read)
            roundTripFailed("reading in place took a document the other reading refuses");
        if (WorldCodec::encode(again) != WorldCodec::encode(world))
            roundTripFailed("reading in place read another world");
    } catch (const json::DecodeError &) {
        if (read)
            roundTripFailed("reading in place refused a document the other reading takes");
    }
    if (!read)
        return 0;
    const QByteArray text = WorldCodec::encode(world);
    World again;
    try {
        again = WorldCodec::decode(text);
    } catch (const json::DecodeError &) {
        roundTripFailed("the encoder wrote a document the decoder refuses");
    }
    if (WorldCodec::encode(again) != text)
        roundTripFailed("a second round trip changed the document");
    return 0;
}
