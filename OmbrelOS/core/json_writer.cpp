/*
 * Writes JSON into one growing buffer, of which the first m_len bytes are output and the rest is
 * room. Each value passes through beforeValue(), which uses the flags left by the previous call to
 * place commas and line breaks. Keys and values must therefore come in document order, with each
 * begin matched by its end. With a cache set, beginList() may copy a list's earlier text instead
 * of having it written, and endList() decides whether a new one is remembered.
 */
#include "core/json_writer.h"
#include "core/huge_pages.h"
#include "core/json_text_cache.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace json {

Writer::Writer(bool pretty) : m_pretty(pretty) {}

Writer::Writer(bool pretty, QByteArray buffer) : m_out(std::move(buffer)), m_pretty(pretty)
{
    // resize within the capacity keeps the storage (and leaves it as is)
    m_out.resize(m_out.capacity());
    m_p = m_out.data();
}

// The text must already be a complete JSON value, as nothing here checks or escapes it. Counting
// it in m_copied keeps it from making the list around it look expensive to write.
void Writer::rawValue(QByteArrayView text)
{
    beforeValue();
    put(text.constData(), text.size());
    m_copied += text.size();
    m_needComma = true;
    m_empty = false;
}

bool Writer::cachedList(const void *storage, qsizetype size)
{
    const TextCache::Entry *e = m_cache ? m_cache->find(storage, size) : nullptr;
    if (!e)
        return false;
    // beforeValue() may write a comma and clears m_afterKey, so the state is saved for undoing
    // both if the copy fails.
    const qsizetype before = m_len;
    const bool needComma = m_needComma, afterKey = m_afterKey;
    beforeValue();
    // Room is made before either copy because growing can move m_p. Entries hold offsets, not
    // pointers, and survive that.
    ensure(e->length);
    if (e->current) {
        // written earlier in this same text (a list shared by two places)
        std::memcpy(m_p + m_len, m_p + e->offset, size_t(e->length));
    } else if (m_cache->copyLastText(*e, m_p + m_len)) {
        // m_len still points at the list's first byte here, past any comma; finish() makes it the
        // entry's offset.
        m_cache->copiedTo(*e, m_len);
    } else {
        // A text that cannot be read is written again, element by element.
        m_len = before;
        m_needComma = needComma;
        m_afterKey = afterKey;
        return false;
    }
    m_len += e->length;
    m_copied += e->length;
    m_needComma = true;
    m_empty = false;
    return true;
}

void Writer::base64(const QByteArray &text)
{
    asciiString(text.constData(), text.size());
    m_copied += text.size();
}

void Writer::numberText(QByteArrayView digits)
{
    beforeValue();
    put(digits.constData(), digits.size());
    m_needComma = true;
    m_empty = false;
}
// False means that the whole list has been copied: the caller then writes no elements and does not
// call endList(). Empty lists bypass the cache.
bool Writer::beginList(const void *storage, qsizetype size, ListMark &mark)
{
    TextCache *cache = size == 0 ? nullptr : m_cache;
    if (cache && cachedList(storage, size))
        return false;
    mark = ListMark{cache, storage, size, cache ? cache->hits() : 0, m_copied, 0};
    beginArray();
    // Taken after beginArray(), which may put a comma or line break before the bracket, so that
    // the start is the bracket itself.
    mark.start = m_len - 1;
    return true;
}

// If 10000 bytes were written since the mark and 7000 of them count as copied, 3000 are new, under
// the 4096 minimum, and the list is not kept. copy() runs just for a list that is kept.
void Writer::endList(const ListMark &mark, const void *list, std::shared_ptr<const void> (*copy)(const void *))
{
    endArray();
    // A list made mostly of remembered parts or of attachment text is not
    // remembered again whole.
    if (mark.cache && mark.cache->hits() == mark.hits && m_len - mark.start - (m_copied - mark.copied) >= TextCache::minimumBytes)
        mark.cache->keep(mark.storage, mark.size, copy(list), mark.start, m_len - mark.start);
}

// With 1000 bytes of storage, 900 written and 500 more needed, the new size is max(2000, 5496) =
// 5496. Pointers into the old storage are stale afterwards.
void Writer::grow(qsizetype extra)
{
    const qsizetype capacity = std::max<qsizetype>(m_out.size() * 2, m_len + extra + 4096);
    // The first storage is of the size asked for. resize() would round it up
    // to a power of two (32 MB for a 23 MB world): larger than the block the
    // last save freed, and past the size glibc maps apart, so that every
    // save would fault in and zero fresh memory again.
    if (m_len == 0)
        m_out = QByteArray(capacity, Qt::Uninitialized);
    else
        m_out.resize(capacity);
    m_p = m_out.data();
    preferHugePages(m_p, capacity);
}

void Writer::put(const char *s, qsizetype n)
{
    ensure(n);
    std::memcpy(m_p + m_len, s, size_t(n));
    m_len += n;
}

void Writer::newline()
{
    ensure(1 + 2 * m_depth);
    m_p[m_len++] = '\n';
    for (int i = 0; i < m_depth; ++i) {
        m_p[m_len++] = ' ';
        m_p[m_len++] = ' ';
    }
}

// A value after its key gets no comma or line break, since the key already went through here. At
// depth 0 there is no line break, so the text does not begin with one.
void Writer::beforeValue()
{
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (m_needComma)
        put(',');
    if (m_pretty && m_depth > 0)
        newline();
}

void Writer::beginObject()
{
    beforeValue();
    put('{');
    ++m_depth;
    m_needComma = false;
    m_empty = true;
}

void Writer::endObject()
{
    // Lowered before the line break, so the closing bracket lines up with the line that opened it.
    // An empty object stays on one line.
    --m_depth;
    if (m_pretty && !m_empty)
        newline();
    put('}');
    m_needComma = true;
    m_empty = false;
}

void Writer::beginArray()
{
    beforeValue();
    put('[');
    ++m_depth;
    m_needComma = false;
    m_empty = true;
}

void Writer::endArray()
{
    --m_depth;
    if (m_pretty && !m_empty)
        newline();
    put(']');
    m_needComma = true;
    m_empty = false;
}

// The key is copied without escaping: it must be ASCII, with no quotes, backslashes or control
// characters.
void Writer::key(const char *asciiKey)
{
    beforeValue();
    const qsizetype n = qsizetype(std::strlen(asciiKey));
    ensure(n + 6);
    m_p[m_len++] = '"';
    std::memcpy(m_p + m_len, asciiKey, size_t(n));
    m_len += n;
    if (m_pretty)
        put("\" : ", 4);
    else
        put("\":", 2);
    m_afterKey = true;
    m_empty = false;
}

void Writer::key(const QString &k)
{
    // string() leaves m_needComma set, but m_afterKey makes the next beforeValue() return before
    // looking at it.
    string(QStringView(k));
    if (m_pretty)
        put(" : ", 3);
    else
        put(':');
    m_afterKey = true;
    m_empty = false;
}

void Writer::string(const QString &s) { string(QStringView(s)); }

void Writer::string(QStringView s)
{
    beforeValue();
    static const char hex[] = "0123456789abcdef";
    const char16_t *p = s.utf16();
    const qsizetype n = s.size();
    // worst case: 3 UTF-8 bytes per UTF-16 unit, or 6 for an escape
    ensure(n * 6 + 2);
    // From here on nothing checks bounds: a new escape must fit in the 6 bytes reserved per unit.
    char *o = m_p + m_len;
    *o++ = '"';
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = p[i];
        if (c < 0x80) {
            if (c >= 0x20 && c != '"' && c != '\\' && c != '/') {
                *o++ = char(c);
                continue;
            }
            switch (c) {
            case '"': *o++ = '\\'; *o++ = '"'; continue;
            case '\\': *o++ = '\\'; *o++ = '\\'; continue;
            case '/': *o++ = '\\'; *o++ = '/'; continue;
            case '\n': *o++ = '\\'; *o++ = 'n'; continue;
            case '\r': *o++ = '\\'; *o++ = 'r'; continue;
            case '\t': *o++ = '\\'; *o++ = 't'; continue;
            case '\b': *o++ = '\\'; *o++ = 'b'; continue;
            case '\f': *o++ = '\\'; *o++ = 'f'; continue;
            default:
                *o++ = '\\'; *o++ = 'u'; *o++ = '0'; *o++ = '0';
                *o++ = hex[c >> 4]; *o++ = hex[c & 15];
                continue;
            }
        }
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] <= 0xDFFF) {
            // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written below as F0 9F
            // 98 80.
            c = 0x10000 + ((c - 0xD800) << 10) + (p[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD; // a lone surrogate cannot be written as UTF-8
        }
        if (c < 0x800) {
            *o++ = char(0xC0 | (c >> 6));
            *o++ = char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *o++ = char(0xE0 | (c >> 12));
            *o++ = char(0x80 | ((c >> 6) & 0x3F));
            *o++ = char(0x80 | (c & 0x3F));
        } else {
            *o++ = char(0xF0 | (c >> 18));
            *o++ = char(0x80 | ((c >> 12) & 0x3F));
            *o++ = char(0x80 | ((c >> 6) & 0x3F));
            *o++ = char(0x80 | (c & 0x3F));
        }
    }
    *o++ = '"';
    m_len = o - m_p;
    m_needComma = true;
    m_empty = false;
}

// Copies without escaping, so the caller must pass characters that need none. A slash stays bare
// here, unlike in string().
void Writer::asciiString(const char *s, qsizetype n)
{
    beforeValue();
    ensure(n + 2);
    m_p[m_len++] = '"';
    std::memcpy(m_p + m_len, s, size_t(n));
    m_len += n;
    m_p[m_len++] = '"';
    m_needComma = true;
    m_empty = false;
}

void Writer::boolean(bool b)
{
    beforeValue();
    if (b)
        put("true", 4);
    else
        put("false", 5);
    m_needComma = true;
    m_empty = false;
}

void Writer::integer(qint64 n)
{
    beforeValue();
    // The longest qint64 takes 20 characters with its sign, and to_chars adds no terminator.
    ensure(24);
    const auto r = std::to_chars(m_p + m_len, m_p + m_len + 24, n);
    m_len = r.ptr - m_p;
    m_needComma = true;
    m_empty = false;
}

void Writer::number(double d)
{
    beforeValue();
    ensure(40);
    char *b = m_p + m_len;
    if (!std::isfinite(d)) {
        *b++ = '0'; // JSON has no infinities; never produced by the program
    } else if (d == std::floor(d) && std::fabs(d) < 1e15) {
        // Whole values lose their fraction, so 3.0 gives 3 and -0.0 gives 0. Below 1e15 the
        // conversion to qint64 is exact and cannot overflow.
        b = std::to_chars(b, b + 40, qint64(d)).ptr;
    } else {
        b = std::to_chars(b, b + 40, d).ptr; // shortest round-trip
    }
    m_len = b - m_p;
    m_needComma = true;
    m_empty = false;
}

void write(Writer &w, const Decimal &v)
{
    // Plain digits, a valid JSON number; not a number has no JSON form and
    // is never stored.
    if (v.isNaN())
        return w.integer(0);
    // The digits go out as text and never pass through a double, which could round them.
    w.numberText(v.toString().toLatin1());
}

// ---- Scalars --------------------------------------------------------------

void write(Writer &w, const QString &v) { w.string(v); }
void write(Writer &w, bool v) { w.boolean(v); }
void write(Writer &w, qint64 v) { w.integer(v); }
void write(Writer &w, int v) { w.integer(v); }
void write(Writer &w, double v) { w.number(v); }
void write(Writer &w, Instant v) { w.number(v.seconds); }

void write(Writer &w, const QUuid &v)
{
    char text[36];
    uuidChars(v, text);
    w.asciiString(text, 36);
}

void write(Writer &w, const Bytes &v) { w.base64(v.base64()); }


} // namespace json
