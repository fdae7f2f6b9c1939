#include "world/world_codec.h"
#include "core/json_impl.h"
#include <utility>

namespace WorldCodec {
namespace {
// The world's text, written into a buffer of `room` bytes from the start.
QByteArray written(const World &world, bool pretty, qsizetype room)
{
    json::Writer w(pretty);
    w.reserve(room);
    json::write(w, world);
    return w.take();
}
} // namespace

QByteArray encode(const World &world, bool pretty)
{
    // Worlds change little between saves: start from the last size so the
    // buffer is not regrown on every commit.
    static thread_local qsizetype lastSize = 1 << 16;
    QByteArray out = written(world, pretty, lastSize + lastSize / 8);
    lastSize = out.size();
    return out;
}

QByteArray encode(const World &world, bool pretty, qsizetype expected)
{
    return written(world, pretty, expected + expected / 8 + (1 << 16));
}

World decode(QByteArrayView bytes) { return json::decode<World>(bytes); }

World decodeInPlace(QByteArray &text) { return json::decodeInPlace<World>(text); }

const QByteArray &Encoder::encode(const World &world)
{
    // A buffer of its own: the last text is read while this one is
    // written. A spare one shared with nobody is written into as it is.
    std::optional<json::Writer> writer;
    if (m_spare.capacity() > 0 && m_spare.isDetached())
        writer.emplace(false, std::exchange(m_spare, QByteArray()));
    else
        writer.emplace(false);
    m_spare = QByteArray();
    json::Writer &w = *writer;
    w.reserve(m_lastSize == 0 ? (1 << 16) : m_lastSize + m_lastSize / 8);
    w.setCache(&m_cache);
    try {
        json::write(w, world);
    } catch (...) {
        m_cache.clear();
        throw;
    }
    QByteArray last = std::exchange(m_text, w.take());
    m_lastSize = m_text.size();
    m_cache.finish(m_text);
    // The last text, once its row is replaced, is where the next is written:
    // memory already in use, where a fresh block as large costs the system
    // as much again as the encoding (a save that follows soon after).
    m_spare = std::move(last);
    return m_text;
}

void Encoder::rest()
{
    m_cache.release();
    m_text = QByteArray();
    m_spare = QByteArray();
}

void Encoder::restart(QByteArray buffer)
{
    m_cache.clear();
    m_text = QByteArray();
    m_spare = std::move(buffer);
}
} // namespace WorldCodec
