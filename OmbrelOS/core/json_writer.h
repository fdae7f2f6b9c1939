#pragma once
// The one JSON writer: compact or indented, keys in the order they are
// written, strings escaped as the usual platform encoder does, doubles in
// shortest round-trip form. Every JSON text the program makes comes from it.
#include "core/json_fwd.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <memory>
#include <utility>

namespace json {

class TextCache;

class Writer {
public:
    explicit Writer(bool pretty = false);
    // Writes into `buffer`'s storage, so a caller encoding again and again
    // does not fault in fresh memory each time.
    Writer(bool pretty, QByteArray buffer);
    void reserve(qsizetype bytes) { ensure(bytes); }

    // Compact writers only: remember and reuse the text of large lists.
    void setCache(TextCache *cache) { m_cache = m_pretty ? nullptr : cache; }
    TextCache *cache() const { return m_cache; }
    qsizetype size() const { return m_len; }
    // Bytes copied from text made before this encoding (attachment base64).
    qsizetype copiedBytes() const { return m_copied; }
    // A whole value written earlier by a writer in the same mode.
    void rawValue(QByteArrayView text);
    // The remembered text of a list, copied: true when there was one.
    bool cachedList(const void *storage, qsizetype size);
    // Base64 text kept with its bytes: copied as it stands.
    void base64(const QByteArray &text);

    // A list known by its element storage, through the cache when there
    // is one. False when its text was copied from the last encoding; else
    // the list is begun, its elements are written, and endList() closes
    // it, remembering its text when it is large, with a copy of the list
    // made by `copy` from `list`.
    struct ListMark {
        TextCache *cache = nullptr;
        const void *storage = nullptr;
        qsizetype size = 0;
        quint64 hits = 0;
        qsizetype copied = 0;
        qsizetype start = 0;
    };
    bool beginList(const void *storage, qsizetype size, ListMark &mark);
    void endList(const ListMark &mark, const void *list, std::shared_ptr<const void> (*copy)(const void *list));

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    void key(const char *asciiKey);
    void key(const QString &k);

    void string(const QString &s);
    void string(QStringView s);
    void asciiString(const char *s, qsizetype n); // text known to need no escaping
    void boolean(bool b);
    void integer(qint64 n);
    void number(double d);
    // A number already spelt as JSON digits (an exact decimal).
    void numberText(QByteArrayView digits);

    QByteArray take()
    {
        m_out.resize(m_len);
        m_p = nullptr;
        m_len = 0;
        return std::move(m_out);
    }

private:
    void beforeValue();
    void newline();
    void ensure(qsizetype extra)
    {
        if (m_len + extra > m_out.size())
            grow(extra);
    }
    void grow(qsizetype extra);
    void put(char c)
    {
        ensure(1);
        m_p[m_len++] = c;
    }
    void put(const char *s, qsizetype n);
    QByteArray m_out; // capacity; the text is its first m_len bytes
    char *m_p = nullptr;
    qsizetype m_len = 0;
    qsizetype m_copied = 0;
    TextCache *m_cache = nullptr;
    bool m_pretty;
    bool m_needComma = false;
    bool m_afterKey = false;
    bool m_empty = true;
    int m_depth = 0;
};

// Scalars.
void write(Writer &w, const QString &v);
void write(Writer &w, bool v);
void write(Writer &w, qint64 v);
void write(Writer &w, int v);
void write(Writer &w, double v);
void write(Writer &w, const QUuid &v);
void write(Writer &w, Instant v);
void write(Writer &w, const Bytes &v);
void write(Writer &w, const Decimal &v);

} // namespace json
