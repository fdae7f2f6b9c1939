/*
 * Remembers where large lists lie in the last encoded text, so that the next encoding can copy
 * their bytes. During an encoding, find() and keep() stamp entries with its generation. finish()
 * then drops the entries without that stamp, moves the others to their new offsets and starts the
 * next generation.
 */
#include "core/json_text_cache.h"

#include <cstring>

namespace json {

const TextCache::Entry *TextCache::find(const void *storage, qsizetype size)
{
    const auto it = m_entries.find(storage);
    if (it == m_entries.end() || it->size != size)
        return nullptr;
    if (!it->current)
        it->generation = m_generation;
    ++m_hits;
    return &*it;
}

void TextCache::keep(const void *storage, qsizetype size, std::shared_ptr<const void> owner, qsizetype at, qsizetype length)
{
    m_entries.insert(storage, Entry{std::move(owner), size, at, length, at, m_generation, true});
}

bool TextCache::copyLastText(const Entry &e, char *into)
{
    if (!m_released) {
        std::memcpy(into, m_text.constData() + e.offset, size_t(e.length));
        return true;
    }
    if (m_reader && m_reader(e.offset, e.length, into))
        return true;
    // This destroys `e` as well, so the caller must not use it after a false.
    clear();
    return false;
}

void TextCache::finish(const QByteArray &text)
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->generation != m_generation) {
            it = m_entries.erase(it);
            continue;
        }
        if (!it->current)
            it->offset = it->nextOffset;
        it->current = false;
        ++it;
    }
    m_text = text;
    m_released = false;
    ++m_generation;
}

void TextCache::clear()
{
    m_entries.clear();
    m_text = QByteArray();
    m_released = false;
}

} // namespace json
