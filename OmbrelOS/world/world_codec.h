#pragma once
// The world as one JSON document: the database row, the backups and the
// campus copies.
#include "core/json_error.h"
#include "core/json_text_cache.h"
#include "world/world.h"

#include <QByteArray>
#include <QByteArrayView>

namespace WorldCodec {
// The largest document the store writes, as its row or as a copy: SQLite's
// default limit on one value. Anything larger is refused before it is read.
inline constexpr qsizetype maxBytes = 1'000'000'000;

QByteArray encode(const World &world, bool pretty = false);
// The same, written into a buffer of `expected` bytes from the start (a
// size known beforehand, such as that of the text the world was read from),
// so that it is not regrown on the way.
QByteArray encode(const World &world, bool pretty, qsizetype expected);
World decode(QByteArrayView bytes); // throws json::DecodeError
// The same from text no longer needed, read where it lies (its storage
// grown first when it lacks json::readPadding bytes after the text).
World decodeInPlace(QByteArray &text);

// Encodes successive versions of one world, compactly. Large lists still
// shared with the version encoded last are copied from the text written
// then, so saving a commit costs mostly what the commit changed. Between
// encodings it holds that one text (the cache points into it). The text is
// the same as encode()'s.
class Encoder {
public:
    // Valid until the next call.
    const QByteArray &encode(const World &world);
    // Forgets the last text and what it remembered of it, and writes the
    // next text into `buffer`'s storage when nothing else shares it: the
    // text a whole document was read from is memory already in use, where
    // a fresh buffer of that size costs the system as much again, and more
    // each time it is grown.
    void restart(QByteArray buffer);
    // Between encodings it also keeps the text before the last, to write the
    // next into once nothing else holds it; rest() lets go of both.
    // Lets go of the last text, which lies whole elsewhere (the stored row):
    // what is remembered of it is read from there through `reader`, given
    // before each encoding, as long as that copy is the same.
    void rest();
    bool resting() const { return m_cache.released(); }
    void setReader(json::TextCache::Reader reader) { m_cache.setReader(std::move(reader)); }

private:
    json::TextCache m_cache;
    QByteArray m_text;
    QByteArray m_spare;
    qsizetype m_lastSize = 0;
};
} // namespace WorldCodec
