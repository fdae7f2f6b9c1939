#pragma once
// Generic parts of the codec: records, lists, maps and whole documents.
// Included by the .cpp files that define a record's read and write.
#include "core/json.h"
#include <rapidjson/document.h>
#include <cstring>
#include <string>
#include <type_traits>

namespace json {

template <class T>
void write(Writer &w, const QList<T> &list)
{
    TextCache *cache = list.isEmpty() ? nullptr : w.cache();
    if (cache && w.cachedList(list.constData(), list.size()))
        return;
    const quint64 hits = cache ? cache->hits() : 0;
    const qsizetype copied = w.copiedBytes();
    w.beginArray();
    const qsizetype start = w.size() - 1;
    for (const T &x : list)
        write(w, x);
    w.endArray();
    // A list made mostly of remembered parts or of attachment text is not
    // remembered again whole.
    if (cache && cache->hits() == hits && w.size() - start - (w.copiedBytes() - copied) >= TextCache::minimumBytes)
        cache->keep(list.constData(), list.size(), std::make_shared<const QList<T>>(list), start, w.size() - start);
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

template <class T>
void read(const Value &v, QList<T> &out, Context &c)
{
    if (!v.IsArray())
        c.wrongType("lista");
    QList<T> result;
    result.reserve(v.Size());
    qsizetype i = 0;
    for (const Value &x : v.GetArray()) {
        KeyScope s(c, i++);
        // Read in place: a record is large, and a move per element costs
        // as much as reading its short fields.
        read(x, result.emplace_back(), c);
    }
    out = std::move(result);
}

template <class T>
void read(const Value &v, QMap<QString, T> &out, Context &c)
{
    if (!v.IsObject())
        c.wrongType("objeto");
    QMap<QString, T> result;
    for (auto it = v.MemberBegin(); it != v.MemberEnd(); ++it) {
        const QString k = QString::fromUtf8(it->name.GetString(), it->name.GetStringLength());
        KeyScope s(c, k);
        T item;
        read(it->value, item, c);
        result.insert(k, std::move(item));
    }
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

[[noreturn]] void missingKey(Context &c);
[[noreturn]] void nullKey(Context &c);

// Finds a record's keys in the order the writer writes them: each key is
// first looked for where the last one was found, then searched for. The
// first of duplicate keys still wins: the member at the cursor is taken only
// while every member before it was taken in order, by keys of other names.
class Members {
public:
    explicit Members(const Value &obj) : m_at(obj.MemberBegin()), m_end(obj.MemberEnd()), m_begin(obj.MemberBegin()) {}

    const Value *find(const char *name)
    {
        const size_t n = std::char_traits<char>::length(name);
        if (m_inOrder && m_at != m_end && matches(m_at->name, name, n))
            return &(m_at++)->value;
        for (auto it = m_inOrder ? m_at : m_begin; it != m_end; ++it) {
            if (matches(it->name, name, n)) {
                m_inOrder = false;
                return &it->value;
            }
        }
        return nullptr;
    }

private:
    static bool matches(const Value &key, const char *name, size_t n)
    {
        return key.GetStringLength() == n && std::memcmp(key.GetString(), name, n) == 0;
    }
    Value::ConstMemberIterator m_at, m_end, m_begin;
    bool m_inOrder = true;
};

template <class M>
void readField(Members &obj, const char *name, M &out, Context &c)
{
    KeyScope s(c, name);
    const Value *v = obj.find(name);
    if (!v)
        missingKey(c);
    if (v->IsNull())
        nullKey(c);
    read(*v, out, c);
}

template <class M>
void readField(Members &obj, const char *name, std::optional<M> &out, Context &c)
{
    const Value *v = obj.find(name);
    if (!v || v->IsNull()) {
        out.reset();
        return;
    }
    KeyScope s(c, name);
    M item;
    read(*v, item, c);
    out = std::move(item);
}

// Drives both directions from a record's one field declaration.
template <class R>
void writeRecord(Writer &w, const R &r)
{
    w.beginObject();
    R::fields([&](const char *name, auto member) { writeField(w, name, r.*member); });
    w.endObject();
}

template <class R>
void readRecord(const Value &v, R &r, Context &c)
{
    if (!v.IsObject())
        c.wrongType("objeto");
    Members members(v);
    R::fields([&](const char *name, auto member) { readField(members, name, r.*member, c); });
}

// Whole documents. Deeper nesting than maxDepth, text that is not UTF-8
// and overlong numbers are refused before anything is built.
inline constexpr int maxDepth = 256;
void parse(QByteArrayView bytes, rapidjson::Document &doc); // throws DecodeError
// The same, reading texts where they lie in `text`, which it rewrites.
void parseInPlace(QByteArray &text, rapidjson::Document &doc);

template <class T>
QByteArray encode(const T &value, bool pretty = false)
{
    Writer w(pretty);
    write(w, value);
    return w.take();
}

template <class T>
T readDocument(const rapidjson::Document &doc)
{
    Context c;
    T value;
    read(doc, value, c);
    return value;
}

// From text that is no longer needed: it is rewritten as it is read.
template <class T>
T decodeInPlace(QByteArray &text)
{
    rapidjson::Document doc;
    parseInPlace(text, doc);
    return readDocument<T>(doc);
}

template <class T>
T decode(QByteArrayView bytes)
{
    rapidjson::Document doc;
    parse(bytes, doc);
    return readDocument<T>(doc);
}

} // namespace json

