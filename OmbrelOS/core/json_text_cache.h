#pragma once
// Where the text of large lists written by one compact encoding lies, for
// the next. A list is known by its element storage: the cache holds a copy
// of the list, so while an entry lives that storage cannot be changed (any
// change through the list detaches it) nor freed and reused by another
// list. A list still sharing it is therefore the same list, and its text can
// be copied. The cache keeps no text of its own: its entries point into the
// last encoding's output, which it shares, so an encoder holds one copy of
// the document between encodings, or, once released, into a copy of that
// text kept elsewhere (the stored row), read through a reader.
#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <functional>
#include <memory>

namespace json {

class TextCache {
public:
    // Below this many bytes of freshly encoded text a list is cheaper to
    // write again than to remember.
    static constexpr qsizetype minimumBytes = 4096;

    struct Entry {
        std::shared_ptr<const void> owner;
        qsizetype size = 0;
        qsizetype offset = 0;     // in the last text, or in the one being written when `current`
        qsizetype length = 0;
        qsizetype nextOffset = 0; // where the encoding under way copied it
        quint64 generation = 0;
        bool current = false;
    };

    // Copies `length` bytes from `offset` of the last encoding's text into
    // `into`: false when they cannot be read.
    using Reader = std::function<bool(qsizetype offset, qsizetype length, char *into)>;

    const Entry *find(const void *storage, qsizetype size);
    // Copies the text of `e`, not `current`, from the last encoding's text
    // into `into`: false when it could not be read (the cache then knows
    // nothing more).
    bool copyLastText(const Entry &e, char *into);
    // Lets go of the last encoding's text: from now on it is read through
    // the reader set for each encoding, which must give the same bytes.
    void release() { m_text = QByteArray(); m_released = true; }
    bool released() const { return m_released; }
    void setReader(Reader reader) { m_reader = std::move(reader); }
    void copiedTo(const Entry &e, qsizetype at) { const_cast<Entry &>(e).nextOffset = at; }
    void keep(const void *storage, qsizetype size, std::shared_ptr<const void> owner, qsizetype at, qsizetype length);
    // The encoding is over and wrote `text`: forget every list it did not
    // use; the others now lie in `text`, which is shared, not copied.
    void finish(const QByteArray &text);
    // Forgets everything (the text written was dropped).
    void clear();
    // Grows with every hit, so a list can tell whether its parts were
    // copied (it is then not worth remembering whole).
    quint64 hits() const { return m_hits; }
    qsizetype count() const { return m_entries.size(); }

private:
    QHash<const void *, Entry> m_entries;
    QByteArray m_text;
    bool m_released = false;
    Reader m_reader;
    quint64 m_generation = 1;
    quint64 m_hits = 0;
};

} // namespace json
