#pragma once
// Generic parts of the codec: records, lists, maps and whole documents.
// Included by the .cpp files that define a record's read and write.
#include "core/json.h"
#include <functional>
#include <string_view>
#include <type_traits>

// A record member held behind a pointer (core/boxed.h), read and written as
// an optional key.
template <class T>
class Boxed;

namespace json {

// A copy of a list, kept by the writer's text cache while its text is.
template <class T>
std::shared_ptr<const void> copyOfList(const void *list)
{
    return std::make_shared<const QList<T>>(*static_cast<const QList<T> *>(list));
}

template <class T>
void write(Writer &w, const QList<T> &list)
{
    Writer::ListMark mark;
    if (!w.beginList(list.constData(), list.size(), mark))
        return; // its text copied from the last encoding
    for (const T &x : list)
        write(w, x);
    w.endList(mark, &list, &copyOfList<T>);
}

template <class T>
void write(Writer &w, const QMap<QString, T> &map)
{
    w.beginObject();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        w.key(it.key());
        write(w, it.value());
    }
    w.endObject();
}

// One address per type, to tell shared values apart.
template <class T>
inline constexpr char typeTag = 0;

template <class T>
void read(Value &v, QList<T> &out, Context &c)
{
    if (const void *same = sharedValue(v, &typeTag<QList<T>>)) {
        out = *static_cast<const QList<T> *>(same);
        return;
    }
    const char *start = textOf(v);
    QList<T> result;
    qsizetype i = 0;
    // A list of records is read into room the document's reading keeps for
    // the type, then moved once into a list of its size: grown as it is
    // read, each larger block of a list is fresh memory, and its records
    // are moved again at every step.
    struct Room {
        std::vector<T> items;
        bool lent = false;
    };
    Room *room = nullptr;
    if constexpr (sizeof(T) > 64) {
        room = static_cast<Room *>(scratch(v, &typeTag<Room>, [] { return std::shared_ptr<void>(std::make_shared<Room>()); }));
        if (room->lent)
            room = nullptr; // a list of the same records inside one of them
    }
    if (room) {
        room->lent = true;
        struct Return {
            Room &room;
            ~Return()
            {
                room.items.clear();
                room.lent = false;
            }
        } giveBack{*room};
        forEachElement(v, c, [&](Value &x) {
            KeyScope s(c, i++);
            read(x, room->items.emplace_back(), c);
            return true;
        });
        result.reserve(qsizetype(room->items.size()));
        for (T &x : room->items)
            result.append(std::move(x));
    } else {
        forEachElement(v, c, [&](Value &x) {
            KeyScope s(c, i++);
            // Read in place: a move per element costs as much as reading
            // its short fields. (Grown by resize, which builds the element
            // where it lies; emplace_back() builds and moves a temporary.)
            result.resize(result.size() + 1);
            read(x, result.back(), c);
            return true;
        });
    }
    keepValue(v, &typeTag<QList<T>>, start, [&] { return std::shared_ptr<const void>(std::make_shared<const QList<T>>(result)); });
    out = std::move(result);
}

// The first of duplicate keys wins, as in a record.
template <class T>
void read(Value &v, QMap<QString, T> &out, Context &c)
{
    QMap<QString, T> result;
    forEachMember(v, c, [&](QByteArrayView key, Value &x) {
        const QString k = QString::fromUtf8(key);
        if (result.contains(k))
            return false;
        KeyScope s(c, k);
        read(x, result[k], c);
        return true;
    });
    out = std::move(result);
}

template <class M>
void writeField(Writer &w, const char *name, const M &v)
{
    w.key(name);
    write(w, v);
}

template <class M>
void writeField(Writer &w, const char *name, const std::optional<M> &v)
{
    if (v) {
        w.key(name);
        write(w, *v);
    }
}

template <class M>
void writeField(Writer &w, const char *name, const Boxed<M> &v)
{
    if (v) {
        w.key(name);
        write(w, *v);
    }
}

[[noreturn]] void missingKey(Context &c);
[[noreturn]] void nullKey(Context &c);

template <class M>
void readField(Value &v, const char *name, M &out, Context &c)
{
    KeyScope s(c, name);
    if (takeNull(v, c))
        nullKey(c);
    read(v, out, c);
}

template <class M>
void readField(Value &v, const char *name, std::optional<M> &out, Context &c)
{
    if (takeNull(v, c)) {
        out.reset();
        return;
    }
    KeyScope s(c, name);
    // Not emplace(): clang may take a nested record for not default
    // constructible while its enclosing record is still being declared.
    out = M();
    read(v, *out, c);
}

// Read as an optional key: missing or null is absent.
template <class M>
void readField(Value &v, const char *name, Boxed<M> &out, Context &c)
{
    if (takeNull(v, c)) {
        out.reset();
        return;
    }
    KeyScope s(c, name);
    M value;
    read(v, value, c);
    out = std::move(value);
}

// A key the text did not hold: no value is ever made up for it.
template <class M>
void absentField(const char *name, M &, Context &c)
{
    KeyScope s(c, name);
    missingKey(c);
}

template <class M>
void absentField(const char *, std::optional<M> &out, Context &)
{
    out.reset();
}

template <class M>
void absentField(const char *, Boxed<M> &out, Context &)
{
    out.reset();
}

// Drives both directions from a record's one field declaration.
template <class R>
void writeRecord(Writer &w, const R &r)
{
    w.beginObject();
    R::fields([&](const char *name, auto member) { writeField(w, name, r.*member); });
    w.endObject();
}

// A record's fields for reading, made once per record type from its
// declaration: each key with the reading of its member.
template <class R>
class RecordFields {
public:
    struct Field {
        std::string_view name;
        std::function<void(Value &, R &, Context &)> read;   // the member from a value
        std::function<void(R &, Context &)> absent;          // the member when its key never came
    };

    static const RecordFields &get()
    {
        static const RecordFields fields;
        return fields;
    }
    // The position of `key`, or -1. Keys are looked for in the order the
    // writer puts them: from just after the last one found, then around.
    int find(std::string_view key, int after) const
    {
        const int n = int(m_fields.size());
        for (int i = after; i < n; ++i)
            if (m_fields[size_t(i)].name == key)
                return i;
        for (int i = 0; i < after && i < n; ++i)
            if (m_fields[size_t(i)].name == key)
                return i;
        return -1;
    }
    const Field &operator[](int i) const { return m_fields[size_t(i)]; }
    int size() const { return int(m_fields.size()); }
    quint64 all() const { return m_all; }

private:
    RecordFields()
    {
        R::fields([this](const char *name, auto member) {
            m_fields.push_back({std::string_view(name),
                                [name, member](Value &v, R &r, Context &c) { readField(v, name, r.*member, c); },
                                [name, member](R &r, Context &c) { absentField(name, r.*member, c); }});
        });
        Q_ASSERT(m_fields.size() <= 64);
        m_all = m_fields.size() == 64 ? ~quint64(0) : (quint64(1) << m_fields.size()) - 1;
    }
    std::vector<Field> m_fields;
    quint64 m_all = 0;
};

// One pass over the object's members, each given to the field of its key;
// unknown keys and the later ones of duplicate keys are read through and
// dropped; then every field whose key never came is absent, or missing.
template <class R>
void readRecord(Value &v, R &r, Context &c)
{
    const RecordFields<R> &fields = RecordFields<R>::get();
    quint64 seen = 0;
    int next = 0;
    forEachMember(v, c, [&](QByteArrayView key, Value &value) {
        const int at = fields.find(std::string_view(key.data(), size_t(key.size())), next);
        if (at < 0 || (seen >> at) & 1)
            return false;
        seen |= quint64(1) << at;
        next = at + 1;
        fields[at].read(value, r, c);
        return true;
    });
    if (seen != fields.all())
        for (int i = 0; i < fields.size(); ++i)
            if (!((seen >> i) & 1))
                fields[i].absent(r, c);
}

// Whole documents: one JSON object or list in UTF-8, nested at most
// maxDepth deep, and nothing after it. `root` reads the top value.
void readDocument(QByteArrayView bytes, Callback<void(Value &, Context &)> root);
// The same from text the caller no longer needs: read where it lies, its
// storage grown first when it lacks the room the parser reads past the end.
void readDocumentInPlace(QByteArray &text, Callback<void(Value &, Context &)> root);

template <class T>
QByteArray encode(const T &value, bool pretty = false)
{
    Writer w(pretty);
    write(w, value);
    return w.take();
}

template <class T>
T decodeInPlace(QByteArray &text)
{
    T value;
    readDocumentInPlace(text, [&](Value &v, Context &c) { read(v, value, c); });
    return value;
}

template <class T>
T decode(QByteArrayView bytes)
{
    T value;
    readDocument(bytes, [&](Value &v, Context &c) { read(v, value, c); });
    return value;
}

} // namespace json

// Defines a record's read and write, declared by JSON_RECORD in its header.
#define JSON_RECORD_IMPL(Type)                                             \
    void json::write(Writer &w, const Type &v) { writeRecord(w, v); }      \
    void json::read(Value &v, Type &out, Context &c) { readRecord(v, out, c); }
