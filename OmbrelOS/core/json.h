#pragma once
// The one JSON codec of the program. Writing goes through json::Writer
// (compact or indented, keys in declaration order); reading walks a
// RapidJSON DOM strictly and fails the whole document, with the path of the
// bad value, on the first problem. Records declare their fields once:
//
//   template <class F> static void fields(F &&f)
//   { f("id", &WorkTask::id); f("title", &WorkTask::title); ... }
//
// A std::optional member is an optional key (missing or null reads as
// absent, absent is not written); any other member is required.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>
#include <QHash>
#include <QAnyStringView>
#include <QUtf8StringView>
#include <exception>
#include <memory>
#include <optional>
#include <rapidjson/fwd.h>
#include <vector>

#include "core/bytes.h"
#include "core/identity.h"
#include "core/instant.h"

namespace json {

using Value = rapidjson::Value;

// Where the text of large lists written by one compact encoding lies, for
// the next. A list is known by its element storage: the cache holds a copy
// of the list, so while an entry lives that storage cannot be changed (any
// change through the list detaches it) nor freed and reused by another
// list. A list still sharing it is therefore the same list, and its text can
// be copied. The cache keeps no text of its own: its entries point into the
// last encoding's output, which it shares, so an encoder holds one copy of
// the document between encodings.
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

    const Entry *find(const void *storage, qsizetype size);
    // The text of `e`: in the last encoding's text, or when `current` at
    // `e.offset` of the text being written.
    QByteArrayView lastText(const Entry &e) const { return QByteArrayView(m_text).sliced(e.offset, e.length); }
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
    quint64 m_generation = 1;
    quint64 m_hits = 0;
};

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

// The reader's failure: a Portuguese reason and where in the document.
class DecodeError : public std::exception {
public:
    DecodeError(QString reason, QString path);
    const QString &reason() const { return m_reason; }
    const QString &path() const { return m_path; }
    QString message() const; // reason and path, for the user
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_reason;
    QString m_path;
    QByteArray m_what;
};

// Where the reader is, for error messages.
class Context {
public:
    struct Step {
        const char *key;
        qsizetype index;
        QString mapKey;
    };
    [[noreturn]] void fail(const QString &reason) const;
    [[noreturn]] void wrongType(const char *expected) const;
    QString path() const;

    std::vector<Step> steps;
};

class KeyScope {
public:
    KeyScope(Context &c, const char *key) : m_c(c) { c.steps.push_back({key, -1, {}}); }
    KeyScope(Context &c, qsizetype index) : m_c(c) { c.steps.push_back({nullptr, index, {}}); }
    KeyScope(Context &c, const QString &mapKey) : m_c(c) { c.steps.push_back({nullptr, -2, mapKey}); }
    ~KeyScope() { m_c.steps.pop_back(); }
private:
    Context &m_c;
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

void read(const Value &v, QString &out, Context &c);
void read(const Value &v, bool &out, Context &c);
void read(const Value &v, qint64 &out, Context &c);
void read(const Value &v, int &out, Context &c);
void read(const Value &v, double &out, Context &c);
void read(const Value &v, QUuid &out, Context &c);
void read(const Value &v, Instant &out, Context &c);
void read(const Value &v, Bytes &out, Context &c);

// Canonical equivalence of a stored label and a read text.
bool sameLabel(const char16_t *label, const QString &text);

// A stored enumeration: its cases with their stored labels, in
// declaration order. Labels compare by canonical equivalence unless the
// enumeration is exact (raw values that are code names).
template <class E, size_t N>
struct EnumTable {
    struct Entry {
        E value;
        const char16_t *label;
    };
    Entry entries[N];
    bool exact = false;

    QString text(E e) const
    {
        for (const Entry &x : entries)
            if (x.value == e)
                return QString::fromUtf16(x.label);
        return {};
    }
    std::optional<E> from(const QString &t) const
    {
        // Stored labels are nearly always written as the table spells them:
        // compare those first, without making a text per label.
        for (const Entry &x : entries)
            if (QStringView(x.label) == t)
                return x.value;
        if (!exact)
            for (const Entry &x : entries)
                if (sameLabel(x.label, t))
                    return x.value;
        return std::nullopt;
    }
    QList<E> all() const
    {
        QList<E> out;
        for (const Entry &x : entries)
            out.append(x.value);
        return out;
    }
};

[[noreturn]] void unknownLabel(const QString &text, Context &c);
QString readEnumText(const Value &v, Context &c);

template <class E, size_t N>
void writeEnum(Writer &w, E e, const EnumTable<E, N> &table)
{
    for (const auto &x : table.entries)
        if (x.value == e)
            return w.string(QStringView(x.label));
    w.string(QStringView());
}

// The UTF-8 text of a string value, for comparing without making a text.
QUtf8StringView enumUtf8(const Value &v, Context &c);

template <class E, size_t N>
void readEnum(const Value &v, E &out, Context &c, const EnumTable<E, N> &table)
{
    // Labels as the table spells them are compared as they lie, as nearly
    // every stored label is; any other text goes the canonical way.
    const QUtf8StringView utf8 = enumUtf8(v, c);
    for (const auto &x : table.entries) {
        if (QAnyStringView::equal(utf8, QStringView(x.label))) {
            out = x.value;
            return;
        }
    }
    const QString t = readEnumText(v, c);
    const auto e = table.from(t);
    if (!e)
        unknownLabel(t, c);
    out = *e;
}

} // namespace json

// Declares a record's read and write; the definitions come from
// JSON_RECORD_IMPL in its .cpp.
#define JSON_RECORD(Type)                                                  \
    namespace json {                                                       \
    void write(Writer &w, const Type &v);                                  \
    void read(const Value &v, Type &out, Context &c);                      \
    }
#define JSON_RECORD_IMPL(Type)                                             \
    void json::write(Writer &w, const Type &v) { writeRecord(w, v); }      \
    void json::read(const Value &v, Type &out, Context &c) { readRecord(v, out, c); }
