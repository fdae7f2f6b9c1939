#pragma once
// The one JSON codec of the program. Writing goes through json::Writer
// (core/json_writer.h); reading goes once through the text with simdjson's
// On-Demand parser (core/json_read.cpp), straight into the records, and
// fails the whole document, with the path of the bad value, on the first
// problem (json::DecodeError, core/json_error.h). Records declare their
// fields once (core/json_fwd.h); the generic parts that drive both
// directions from that declaration are in core/json_impl.h.
#include <QAnyStringView>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QUtf8StringView>
#include <initializer_list>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/json_error.h"
#include "core/json_fwd.h"
#include "core/json_writer.h"

namespace json {

// The parser reads this far past the end of a document's text: storage
// that has this much room after the text is read where it lies, any other
// text is first copied.
inline constexpr qsizetype readPadding = 64;
// Uninitialized room for a text of `size` bytes about to be read from a
// file or the database, with readPadding after it.
QByteArray textBuffer(qsizetype size);

// Whole documents are one JSON object or list, nested at most this deep.
inline constexpr int maxDepth = 256;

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

// A value of the document being read (json::Value) is where the parser
// stands. Only the codec sees inside it; everything else reads it through
// the functions here, each of which reads it through once.

// Scalars (their writing is the writer's).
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
