#pragma once
// The one JSON codec of the program. Writing goes through json::Writer
// (compact or indented, keys in declaration order); reading goes once
// through the text with simdjson's On-Demand parser, straight into the
// records, and fails the whole document, with the path of the bad value,
// on the first problem. Records declare their fields once:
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
#include <initializer_list>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/bytes.h"
#include "core/decimal.h"
#include "core/identity.h"
#include "core/instant.h"

namespace json {

// The parser reads this far past the end of a document's text: storage
// that has this much room after the text is read where it lies, any other
// text is first copied.
inline constexpr qsizetype readPadding = 64;
// Uninitialized room for a text of `size` bytes about to be read from a
// file or the database, with readPadding after it.
QByteArray textBuffer(qsizetype size);

// A value of the document being read, where the parser stands. Only the
// codec sees inside it; everything else reads it through the functions
// below, each of which reads it through once.
class Value;

// A callable passed down without being copied (it lives in the caller's
// frame for the whole call).
template <class Signature>
class Callback;
template <class R, class... A>
class Callback<R(A...)> {
public:
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Callback>>>
    Callback(F &&f) // NOLINT: made implicitly from a lambda
        : m_object(const_cast<void *>(static_cast<const void *>(std::addressof(f)))),
          m_call([](void *o, A... a) -> R { return (*static_cast<std::remove_reference_t<F> *>(o))(std::forward<A>(a)...); })
    {
    }
    R operator()(A... a) const { return m_call(m_object, std::forward<A>(a)...); }

private:
    void *m_object;
    R (*m_call)(void *, A...);
};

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

// The reader's failure: a Portuguese reason and where in the document.
// A text that is no JSON document at all (malformed, cut short, nested too
// deep, not UTF-8, a number that cannot be read exactly) is told apart from
// a document of the wrong shape: the first kind is reported wherever in the
// text it lies, before any complaint about the shape.
class DecodeError : public std::exception {
public:
    enum class Kind { shape, text };
    DecodeError(QString reason, QString path, Kind kind = Kind::shape);
    const QString &reason() const { return m_reason; }
    const QString &path() const { return m_path; }
    bool badText() const { return m_kind == Kind::text; }
    QString message() const; // reason and path, for the user
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_reason;
    QString m_path;
    Kind m_kind;
    QByteArray m_what;
};

// Where the reader is, for error messages.
class Context {
public:
    struct Step {
        const char *key;  // a declared key, or null
        qsizetype index;  // an element's position; -2 a map key, -3 a key met in the text, each in `names`
    };
    [[noreturn]] void fail(const QString &reason) const;
    [[noreturn]] void wrongType(const char *expected) const;
    QString path() const;

    std::vector<Step> steps;
    std::vector<QString> names; // the keys that are texts, in order
};

class KeyScope {
public:
    KeyScope(Context &c, const char *key) : m_c(c) { c.steps.push_back({key, -1}); }
    KeyScope(Context &c, qsizetype index) : m_c(c) { c.steps.push_back({nullptr, index}); }
    KeyScope(Context &c, const QString &mapKey) : m_c(c)
    {
        c.steps.push_back({nullptr, -2});
        c.names.push_back(mapKey);
    }
    // A key of the text that no declaration names (shown as .key).
    KeyScope(Context &c, QByteArrayView textKey) : m_c(c)
    {
        c.steps.push_back({nullptr, -3});
        c.names.push_back(QString::fromUtf8(textKey));
    }
    ~KeyScope()
    {
        if (m_c.steps.back().index < -1)
            m_c.names.pop_back();
        m_c.steps.pop_back();
    }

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
void write(Writer &w, const Decimal &v);

void read(Value &v, QString &out, Context &c);
void read(Value &v, bool &out, Context &c);
void read(Value &v, qint64 &out, Context &c);
void read(Value &v, int &out, Context &c);
void read(Value &v, double &out, Context &c);
void read(Value &v, QUuid &out, Context &c);
void read(Value &v, Instant &out, Context &c);
void read(Value &v, Bytes &out, Context &c);
// A number read exactly from its own digits, never through a double.
void read(Value &v, Decimal &out, Context &c);

// Walking a value whose shape is not declared (replies of outside
// services). Each function reads the value through; a value a callback
// leaves unread is read through and checked all the same, so a document
// is taken only when all of it is well formed.
enum class Kind { object, list, text, number, boolean, null };
Kind kind(Value &v, Context &c);
// Every member in the order of the text, its key with escapes undone; the
// callback returns whether it read the value. Any other value fails with
// wrongType("objeto").
void forEachMember(Value &v, Context &c, Callback<bool(QByteArrayView key, Value &value)> each);
// Every element in order; the callback returns whether it read it. Any
// other value fails with wrongType("lista").
void forEachElement(Value &v, Context &c, Callback<bool(Value &value)> each);
// The first member of each of `names`, given with its position in
// `names` to `each`, which reads it; the other members are read through.
void readMembers(Value &v, Context &c, std::initializer_list<QByteArrayView> names, Callback<void(int at, Value &value)> each);
// Every element of a list of objects. False, the value read through all
// the same, when it is no list or holds anything but objects; the objects
// before the first that is not were given to `each`.
bool forEachObject(Value &v, Context &c, Callback<void(Value &object)> each);
// Reads the value through, checking it is well formed.
void skip(Value &v, Context &c);

// A large value whose text is byte for byte that of one read before from
// the same document is that value, shared rather than read again (a world
// holds the active space's records twice). `type` tells apart values of
// different types that are written alike.
const void *sharedValue(Value &v, const void *type);
// After reading `v`, which began at `start` (textOf before reading):
// remembers it when its text is large, with `value` holding a copy.
const char *textOf(Value &v);
void keepValue(Value &v, const void *type, const char *start, Callback<std::shared_ptr<const void>()> value);
// Room the reading of one document keeps for `type`: made by `make` on
// first use, dropped with the document.
void *scratch(Value &v, const void *type, Callback<std::shared_ptr<void>()> make);
// True, having read it, when the value is null.
bool takeNull(Value &v, Context &c);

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

template <class E, size_t N>
void writeEnum(Writer &w, E e, const EnumTable<E, N> &table)
{
    for (const auto &x : table.entries)
        if (x.value == e)
            return w.string(QStringView(x.label));
    w.string(QStringView());
}

// The UTF-8 text of a string value, for comparing without making a text;
// valid while the document is read.
QUtf8StringView readUtf8(Value &v, Context &c);

template <class E, size_t N>
void readEnum(Value &v, E &out, Context &c, const EnumTable<E, N> &table)
{
    // Labels as the table spells them are compared as they lie, as nearly
    // every stored label is; any other text goes the canonical way.
    const QUtf8StringView utf8 = readUtf8(v, c);
    for (const auto &x : table.entries) {
        if (QAnyStringView::equal(utf8, QStringView(x.label))) {
            out = x.value;
            return;
        }
    }
    const QString t = utf8.toString();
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
    void read(Value &v, Type &out, Context &c);                            \
    }
#define JSON_RECORD_IMPL(Type)                                             \
    void json::write(Writer &w, const Type &v) { writeRecord(w, v); }      \
    void json::read(Value &v, Type &out, Context &c) { readRecord(v, out, c); }
