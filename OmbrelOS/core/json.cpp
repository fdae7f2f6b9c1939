#include "core/json_impl.h"
#include "core/identity.h"
#include "core/text.h"

#include <simdjson.h>
#include <array>
#include <charconv>
#include <string>
#include <cmath>
#include <cstring>
#include <algorithm>
#include <limits>
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace json {

// ---- Writer -------------------------------------------------------------

Writer::Writer(bool pretty) : m_pretty(pretty) {}

Writer::Writer(bool pretty, QByteArray buffer) : m_out(std::move(buffer)), m_pretty(pretty)
{
    // resize within the capacity keeps the storage (and leaves it as is)
    m_out.resize(m_out.capacity());
    m_p = m_out.data();
}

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
    beforeValue();
    const qsizetype at = m_len;
    if (e->current) {
        // written earlier in this same text (a list shared by two places)
        ensure(e->length);
        std::memcpy(m_p + m_len, m_p + e->offset, size_t(e->length));
        m_len += e->length;
    } else {
        const QByteArrayView text = m_cache->lastText(*e);
        put(text.constData(), text.size());
        m_cache->copiedTo(*e, at);
    }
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

// ---- Text cache -----------------------------------------------------------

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
    ++m_generation;
}

void TextCache::clear()
{
    m_entries.clear();
    m_text = QByteArray();
}

namespace {
// A whole world is written into, or read from, fresh memory; in huge pages
// it costs a few page faults instead of one per 4 KB.
void preferHugePages(char *p, qsizetype size)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr qsizetype huge = qsizetype(2) << 20;
    if (size >= 4 * huge) {
        const auto first = (quintptr(p) + huge - 1) & ~quintptr(huge - 1);
        const auto last = (quintptr(p) + quintptr(size)) & ~quintptr(huge - 1);
        if (last > first)
            madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
    }
#else
    Q_UNUSED(p);
    Q_UNUSED(size);
#endif
}
} // namespace

QByteArray textBuffer(qsizetype size)
{
    QByteArray text;
    text.reserve(size + readPadding);
    preferHugePages(text.data(), text.capacity());
    text.resize(size);
    return text;
}

void Writer::grow(qsizetype extra)
{
    const qsizetype capacity = std::max<qsizetype>(m_out.size() * 2, m_len + extra + 4096);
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
    w.numberText(v.toString().toLatin1());
}

// ---- Errors -------------------------------------------------------------

DecodeError::DecodeError(QString reason, QString path, Kind kind)
    : m_reason(std::move(reason)), m_path(std::move(path)), m_kind(kind), m_what(message().toUtf8())
{
}

QString DecodeError::message() const
{
    if (m_path.isEmpty())
        return m_reason;
    // "Falta um campo obrigatório (em bots[0].name)."
    if (m_reason.endsWith(QLatin1Char('.')))
        return m_reason.chopped(1) + QStringLiteral(" (em ") + m_path + QStringLiteral(").");
    return m_reason + QStringLiteral(" (em ") + m_path + QLatin1Char(')');
}

QString Context::path() const
{
    QString p;
    size_t name = 0;
    for (const Step &s : steps) {
        if (s.key || s.index == -3) {
            if (!p.isEmpty())
                p += QLatin1Char('.');
            p += s.key ? QString(QLatin1StringView(s.key)) : names[name++];
        } else if (s.index >= 0) {
            p += QLatin1Char('[') + QString::number(s.index) + QLatin1Char(']');
        } else {
            p += QStringLiteral("[\"") + names[name++] + QStringLiteral("\"]");
        }
    }
    return p;
}

void Context::fail(const QString &reason) const { throw DecodeError(reason, path()); }

void Context::wrongType(const char *expected) const
{
    fail(QStringLiteral("Valor de tipo errado: esperava-se %1.").arg(QLatin1StringView(expected)));
}

void missingKey(Context &c) { c.fail(QStringLiteral("Falta um campo obrigatório.")); }
void nullKey(Context &c) { c.fail(QStringLiteral("Um campo obrigatório está vazio (null).")); }

bool sameLabel(const char16_t *label, const QString &text) { return Text::same(QString::fromUtf16(label), text); }

void unknownLabel(const QString &text, Context &c)
{
    c.fail(QStringLiteral("Valor desconhecido «%1».").arg(text));
}

// ---- Reading ----------------------------------------------------------------

namespace od = simdjson::ondemand;
using simdjson::error_code;

namespace {
// What one document's reading keeps while it goes on.
class Reading {
public:
    explicit Reading(const char *end) : m_end(end) {}

    // A short text read before with the same bytes is shared, not made
    // again: owners, categories, states and the like repeat in every
    // record, and each text made costs an allocation that stays.
    QString text(std::string_view utf8)
    {
        if (utf8.size() > maxShared)
            return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
        Slot &slot = m_texts[slotOf(utf8)];
        if (slot.size != utf8.size() || !slot.utf8 || std::memcmp(slot.utf8, utf8.data(), utf8.size()) != 0) {
            slot.utf8 = utf8.data();
            slot.size = utf8.size();
            slot.text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
        }
        return slot.text;
    }

    // A large list whose text is byte for byte that of one read before
    // is that list: the active space's records are written twice in a
    // world, once in its campus entry.
    const void *sharedList(const void *type, const char *at) const
    {
        for (const Shared &x : m_lists)
            if (x.type == type && size_t(m_end - at) >= x.size && std::memcmp(at, x.text, x.size) == 0)
                return x.value.get();
        return nullptr;
    }
    void keepList(const void *type, const char *text, size_t size, std::shared_ptr<const void> value)
    {
        m_lists.push_back({type, text, size, std::move(value)});
    }

    void *scratch(const void *type, Callback<std::shared_ptr<void>()> make)
    {
        for (const auto &[t, room] : m_scratch)
            if (t == type)
                return room.get();
        m_scratch.emplace_back(type, make());
        return m_scratch.back().second.get();
    }

private:
    static constexpr size_t maxShared = 64;
    static constexpr size_t slots = 1024;
    struct Slot {
        const char *utf8 = nullptr; // in the document's text or the parser's, both kept while it is read
        size_t size = 0;
        QString text;
    };
    struct Shared {
        const void *type;
        const char *text;
        size_t size;
        std::shared_ptr<const void> value;
    };
    static size_t slotOf(std::string_view s)
    {
        quint64 a = 0, b = 0;
        if (s.size() >= 8) {
            std::memcpy(&a, s.data(), 8);
            std::memcpy(&b, s.data() + s.size() - 8, 8);
        } else {
            std::memcpy(&a, s.data(), s.size());
        }
        const quint64 h = (a * 0x9E3779B97F4A7C15ull) ^ (b * 0xC2B2AE3D27D4EB4Full) ^ s.size();
        return size_t(h >> 54) & (slots - 1);
    }

    const char *m_end;
    std::array<Slot, slots> m_texts;
    std::vector<Shared> m_lists;
    std::vector<std::pair<const void *, std::shared_ptr<void>>> m_scratch;
};
} // namespace

// The parser's value, where it lies in the walk (not copied: a copy costs
// more than it looks, on every member of every record).
class Value {
public:
    Value(od::value &v, Reading &r) : v(v), r(r) {}
    od::value &v;
    Reading &r;
};

namespace {

static_assert(simdjson::SIMDJSON_PADDING <= readPadding);
constexpr qsizetype padding = readPadding;

// Failures of the text itself, said in words a user can read.
[[noreturn]] void badText(const QString &reason, const QString &path = QString())
{
    throw DecodeError(reason, path, DecodeError::Kind::text);
}

// The sorts of text that is no JSON at all: kept apart so that a document
// cut short can be told as such whatever broke first.
struct NotJson : DecodeError {
    NotJson(const QString &what, const QString &path)
        : DecodeError(QStringLiteral("O documento não é JSON válido: %1.").arg(what), path, Kind::text)
    {
    }
};

[[noreturn]] void notJson(const char *what, const Context *c = nullptr)
{
    throw NotJson(QString::fromUtf8(what), c ? c->path() : QString());
}

[[noreturn]] void notUtf8(const Context *c = nullptr)
{
    badText(QStringLiteral("O documento contém texto que não é UTF-8."), c ? c->path() : QString());
}

[[noreturn]] void tooDeep(const Context &c)
{
    badText(QStringLiteral("O documento tem valores encaixados a mais de %1 níveis.").arg(maxDepth), c.path());
}

[[noreturn]] void inexact(const Context &c)
{
    badText(QStringLiteral("O documento contém um número que não pode ser lido com exatidão."), c.path());
}

// The token of a value as it lies in the text, without the blanks after it.
std::string_view token(od::value &v)
{
    std::string_view t = v.raw_json_token();
    while (!t.empty() && (t.back() == ' ' || t.back() == '\n' || t.back() == '\r' || t.back() == '\t'))
        t.remove_suffix(1);
    return t;
}

// The grammar of a JSON number: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool isNumber(std::string_view t)
{
    size_t i = 0;
    const size_t n = t.size();
    const auto digits = [&] {
        const size_t from = i;
        while (i < n && t[i] >= '0' && t[i] <= '9')
            ++i;
        return i > from;
    };
    if (i < n && t[i] == '-')
        ++i;
    if (i < n && t[i] == '0')
        ++i;
    else if (!digits())
        return false;
    if (i < n && t[i] == '.') {
        ++i;
        if (!digits())
            return false;
    }
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-'))
            ++i;
        if (!digits())
            return false;
    }
    return i == n;
}

int hexValue(const char *h)
{
    int v = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = h[i];
        const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0)
            return -1;
        v = v * 16 + d;
    }
    return v;
}

// Whether a string token the parser refused holds a \u escape of half a
// UTF-16 pair without its other half: text that is no UTF-8, rather than a
// badly written escape.
bool hasLoneHalf(std::string_view t)
{
    bool afterFirstHalf = false;
    for (size_t i = 0; i + 1 < t.size(); ++i) {
        if (t[i] != '\\')
            continue;
        if (t[i + 1] != 'u' || i + 6 > t.size()) {
            if (afterFirstHalf)
                return true;
            ++i;
            continue;
        }
        const int code = hexValue(t.data() + i + 2);
        const bool first = code >= 0xD800 && code <= 0xDBFF, second = code >= 0xDC00 && code <= 0xDFFF;
        if ((second && !afterFirstHalf) || (afterFirstHalf && !second))
            return true;
        afterFirstHalf = first;
        i += 5;
    }
    return afterFirstHalf;
}

enum class Whole { yes, no, outOfRange };

// Whether a JSON number's text is a whole number, and which, from its
// digits alone.
Whole wholeNumber(std::string_view t, int64_t &out)
{
    const bool negative = !t.empty() && t.front() == '-';
    if (negative)
        t.remove_prefix(1);
    const size_t e = t.find_first_of("eE");
    std::string_view mantissa = t.substr(0, e);
    long long exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view x = t.substr(e + 1);
        const bool down = !x.empty() && x.front() == '-';
        if (!x.empty() && (x.front() == '-' || x.front() == '+'))
            x.remove_prefix(1);
        for (const char d : x)
            exponent = std::min(exponent * 10 + (d - '0'), 1000000000LL);
        exponent = down ? -exponent : exponent;
    }
    // The digits without the point; the value is digits * 10^(exponent - decimals).
    std::string digits;
    long long decimals = 0;
    const size_t point = mantissa.find('.');
    if (point == std::string_view::npos) {
        digits = std::string(mantissa);
    } else {
        digits = std::string(mantissa.substr(0, point)) + std::string(mantissa.substr(point + 1));
        decimals = (long long)(mantissa.size() - point - 1);
    }
    const size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) {
        out = 0;
        return Whole::yes;
    }
    digits.erase(0, first);
    // Digits past the units must all be zeros.
    const long long units = (long long)digits.size() + exponent - decimals; // digits before the point
    if (units < (long long)digits.size()) {
        if (units <= 0 || digits.find_first_not_of('0', size_t(units)) != std::string::npos)
            return Whole::no;
        digits.resize(size_t(units));
    }
    if (units > 19)
        return Whole::outOfRange;
    digits.append(size_t(units - (long long)digits.size()), '0');
    const uint64_t limit = negative ? uint64_t(1) << 63 : (uint64_t(1) << 63) - 1;
    uint64_t value = 0;
    for (const char d : digits) {
        value = value * 10 + uint64_t(d - '0'); // at most 19 digits: no overflow of 64 bits
    }
    if (value > limit)
        return Whole::outOfRange;
    out = negative ? int64_t(0 - value) : int64_t(value);
    return Whole::yes;
}

// A value of the kind that was asked for, which the parser could not read.
[[noreturn]] void badlyWritten(od::json_type kind, od::value &v, const Context &c)
{
    switch (kind) {
    case od::json_type::number:
        if (isNumber(token(v)))
            inexact(c);
        notJson("um número está mal escrito", &c);
    case od::json_type::string:
        if (hasLoneHalf(token(v)))
            notUtf8(&c);
        notJson("um texto tem uma sequência de escape inválida", &c);
    case od::json_type::boolean:
    case od::json_type::null:
        notJson("um valor está mal escrito", &c);
    case od::json_type::array:
    case od::json_type::object:
        break;
    }
    notJson("falta ou sobra uma vírgula, dois pontos, aspas ou um parêntese", &c);
}

// Any failure of the parser on `v`, which was asked to be a `wanted`.
[[noreturn]] void failed(error_code e, od::value &v, const Context &c, od::json_type wanted, const char *expected)
{
    od::json_type kind;
    if (v.type().get(kind) != simdjson::SUCCESS)
        notJson("um valor está mal escrito", &c);
    if (e == simdjson::INCORRECT_TYPE && kind != wanted)
        c.wrongType(expected);
    if (e == simdjson::INCOMPLETE_ARRAY_OR_OBJECT)
        notJson("está cortado antes do fim", &c);
    if (e == simdjson::NUMBER_OUT_OF_RANGE)
        inexact(c);
    if (e == simdjson::UTF8_ERROR)
        notUtf8(&c);
    badlyWritten(kind, v, c);
}

// A failure met between values: a comma, colon or bracket out of place.
[[noreturn]] void structureFailed(error_code e, const Context &c)
{
    if (e == simdjson::INCOMPLETE_ARRAY_OR_OBJECT)
        notJson("está cortado antes do fim", &c);
    notJson("falta ou sobra uma vírgula, dois pontos, aspas ou um parêntese", &c);
}

void skipValue(Value &v, Context &c, int depth);
std::string_view readString(Value &v, Context &c, const char *expected);
double readDouble(Value &v, Context &c, const char *expected);

bool isBlank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

bool hasEscape(const char *from, const char *to)
{
    for (; from < to; ++from)
        if (*from == '\\')
            return true;
    return false;
}

// The key of a member with its escapes undone; a plain key as it lies.
QByteArrayView memberKey(od::field &field, Context &c)
{
    const char *raw = field.key().raw();
    // The parser has checked the colon: back from the value's first byte
    // over it and the blanks lies the key's closing quote.
    const char *quote = field.value().raw_json_token().data() - 1;
    while (isBlank(*quote))
        --quote;
    --quote;
    while (isBlank(*quote))
        --quote;
    if (!hasEscape(raw, quote))
        return QByteArrayView(raw, quote - raw);
    std::string_view key;
    if (field.unescaped_key().get(key) != simdjson::SUCCESS) {
        if (hasLoneHalf(std::string_view(raw, size_t(quote - raw))))
            notUtf8(&c);
        notJson("um texto tem uma sequência de escape inválida", &c);
    }
    return QByteArrayView(key.data(), qsizetype(key.size()));
}

int depthOf(const Context &c) { return int(c.steps.size()); }

void eachMember(Value &v, Context &c, int depth, Callback<bool(QByteArrayView, Value &)> each)
{
    od::object object;
    if (const error_code e = v.v.get_object().get(object))
        failed(e, v.v, c, od::json_type::object, "objeto");
    if (depth + 1 > maxDepth)
        tooDeep(c);
    od::object_iterator it, end;
    if (const error_code e = object.begin().get(it))
        structureFailed(e, c);
    if (const error_code e = object.end().get(end))
        structureFailed(e, c);
    for (; it != end; ++it) {
        od::field field;
        if (const error_code e = (*it).get(field))
            structureFailed(e, c);
        const QByteArrayView key = memberKey(field, c);
        Value value(field.value(), v.r);
        if (!each(key, value)) {
            KeyScope s(c, key);
            skipValue(value, c, depth + 1);
        }
    }
}

void eachElement(Value &v, Context &c, int depth, Callback<bool(Value &)> each)
{
    od::array array;
    if (const error_code e = v.v.get_array().get(array))
        failed(e, v.v, c, od::json_type::array, "lista");
    if (depth + 1 > maxDepth)
        tooDeep(c);
    od::array_iterator it, end;
    if (const error_code e = array.begin().get(it))
        structureFailed(e, c);
    if (const error_code e = array.end().get(end))
        structureFailed(e, c);
    qsizetype i = 0;
    for (; it != end; ++it, ++i) {
        od::value element;
        if (const error_code e = (*it).get(element))
            structureFailed(e, c);
        Value value(element, v.r);
        if (!each(value)) {
            KeyScope s(c, i);
            skipValue(value, c, depth + 1);
        }
    }
}

// Reads a value through whatever it holds, checking every part of it;
// `depth` is how many lists and objects hold it.
void skipValue(Value &value, Context &c, int depth)
{
    od::value &v = value.v;
    od::json_type kind;
    if (v.type().get(kind) != simdjson::SUCCESS)
        notJson("um valor está mal escrito", &c);
    switch (kind) {
    case od::json_type::object:
        eachMember(value, c, depth, [](QByteArrayView, Value &) { return false; });
        return;
    case od::json_type::array:
        eachElement(value, c, depth, [](Value &) { return false; });
        return;
    case od::json_type::number:
        (void)readDouble(value, c, "número");
        return;
    case od::json_type::string:
        (void)readString(value, c, "texto");
        return;
    case od::json_type::boolean: {
        bool b;
        read(value, b, c);
        return;
    }
    case od::json_type::null: {
        bool null = false;
        if (v.is_null().get(null) != simdjson::SUCCESS || !null)
            badlyWritten(kind, v, c);
        return;
    }
    }
}

// The text of a string value. One without escapes is taken where it lies
// in the document (the whole text was checked to be UTF-8 without raw
// control characters); the parser undoes the escapes of any other.
std::string_view readString(Value &v, Context &c, const char *expected)
{
    const std::string_view t = token(v.v);
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"' && !std::memchr(t.data() + 1, '\\', t.size() - 2)) {
        od::raw_json_string raw;
        if (v.v.get_raw_json_string().get(raw) == simdjson::SUCCESS)
            return t.substr(1, t.size() - 2);
    }
    std::string_view s;
    if (const error_code e = v.v.get_string().get(s))
        failed(e, v.v, c, od::json_type::string, expected);
    return s;
}

// The text of a number, as written (checked to be one).
std::string_view numberText(Value &v, Context &c, const char *expected)
{
    od::json_type kind;
    if (v.v.type().get(kind) != simdjson::SUCCESS)
        notJson("um valor está mal escrito", &c);
    if (kind != od::json_type::number)
        c.wrongType(expected);
    const std::string_view t = token(v.v);
    if (!isNumber(t))
        notJson("um número está mal escrito", &c);
    return t;
}

double readDouble(Value &v, Context &c, const char *expected)
{
    double d;
    if (const error_code e = v.v.get_double().get(d))
        failed(e, v.v, c, od::json_type::number, expected);
    return d;
}

} // namespace

Kind kind(Value &v, Context &c)
{
    od::json_type t;
    if (v.v.type().get(t) != simdjson::SUCCESS)
        notJson("um valor está mal escrito", &c);
    switch (t) {
    case od::json_type::object: return Kind::object;
    case od::json_type::array: return Kind::list;
    case od::json_type::string: return Kind::text;
    case od::json_type::number: return Kind::number;
    case od::json_type::boolean: return Kind::boolean;
    case od::json_type::null: break;
    }
    return Kind::null;
}

void forEachMember(Value &v, Context &c, Callback<bool(QByteArrayView, Value &)> each)
{
    eachMember(v, c, depthOf(c), each);
}

void forEachElement(Value &v, Context &c, Callback<bool(Value &)> each)
{
    eachElement(v, c, depthOf(c), each);
}



void readMembers(Value &v, Context &c, std::initializer_list<QByteArrayView> names, Callback<void(int, Value &)> each)
{
    quint64 seen = 0;
    eachMember(v, c, depthOf(c), [&](QByteArrayView key, Value &value) {
        int at = 0;
        for (const QByteArrayView &name : names) {
            if (name == key && !((seen >> at) & 1)) {
                seen |= quint64(1) << at;
                each(at, value);
                return true;
            }
            ++at;
        }
        return false;
    });
}

bool forEachObject(Value &v, Context &c, Callback<void(Value &)> each)
{
    if (kind(v, c) != Kind::list) {
        skip(v, c);
        return false;
    }
    bool objects = true;
    eachElement(v, c, depthOf(c), [&](Value &element) {
        if (!objects || kind(element, c) != Kind::object) {
            objects = false;
            return false;
        }
        each(element);
        return true;
    });
    return objects;
}

void skip(Value &v, Context &c) { skipValue(v, c, depthOf(c)); }

const char *textOf(Value &v) { return v.v.raw_json_token().data(); }

void *scratch(Value &v, const void *type, Callback<std::shared_ptr<void>()> make) { return v.r.scratch(type, make); }

const void *sharedValue(Value &v, const void *type)
{
    // Left unread, the parser steps over it when the next value is read:
    // its bytes are those of a value already read and checked.
    return v.r.sharedList(type, textOf(v));
}

void keepValue(Value &v, const void *type, const char *start, Callback<std::shared_ptr<const void>()> value)
{
    // Smaller values cost less to read again than to compare.
    constexpr ptrdiff_t minimum = 4096;
    const char *end = nullptr;
    if (v.v.current_location().get(end) != simdjson::SUCCESS || end - start < minimum)
        return;
    v.r.keepList(type, start, size_t(end - start), value());
}

bool takeNull(Value &v, Context &c)
{
    bool null = false;
    if (v.v.is_null().get(null) != simdjson::SUCCESS)
        badlyWritten(od::json_type::null, v.v, c);
    return null;
}

QUtf8StringView readUtf8(Value &v, Context &c)
{
    const std::string_view s = readString(v, c, "texto");
    return QUtf8StringView(s.data(), qsizetype(s.size()));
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

void read(Value &v, QString &out, Context &c) { out = v.r.text(readString(v, c, "texto")); }

void read(Value &v, bool &out, Context &c)
{
    if (const error_code e = v.v.get_bool().get(out))
        failed(e, v.v, c, od::json_type::boolean, "verdadeiro ou falso");
}

void read(Value &v, qint64 &out, Context &c)
{
    int64_t n;
    if (v.v.get_int64().get(n) == simdjson::SUCCESS) {
        out = n;
        return;
    }
    // Not a plain count. A whole number written with a fraction or an
    // exponent (3.0, 1e2) still counts: decided from its digits, exactly,
    // as a double would round 1e-400 to a whole 0. The parser steps over
    // the number when the next value is read.
    const std::string_view t = numberText(v, c, "número inteiro");
    switch (wholeNumber(t, n)) {
    case Whole::yes:
        out = n;
        return;
    case Whole::no:
        c.fail(QStringLiteral("Esperava-se um número inteiro."));
    case Whole::outOfRange:
        break;
    }
    c.fail(QStringLiteral("Número fora do intervalo."));
}

void read(Value &v, int &out, Context &c)
{
    qint64 n = 0;
    read(v, n, c);
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        c.fail(QStringLiteral("Número fora do intervalo."));
    out = int(n);
}

void read(Value &v, double &out, Context &c) { out = readDouble(v, c, "número"); }

void read(Value &v, Instant &out, Context &c) { out = Instant{readDouble(v, c, "data (número)")}; }

void read(Value &v, QUuid &out, Context &c)
{
    const std::string_view s = readString(v, c, "identificador");
    const auto id = parseUuid(s.data(), s.size());
    if (!id)
        c.fail(QStringLiteral("Identificador inválido «%1».").arg(QString::fromUtf8(s.data(), qsizetype(s.size()))));
    out = *id;
}

void read(Value &v, Bytes &out, Context &c)
{
    const std::string_view text = readString(v, c, "dados em base64");
    if (!Bytes::fromBase64(QByteArrayView(text.data(), qsizetype(text.size())), out))
        c.fail(QStringLiteral("Dados em base64 inválidos."));
}

void read(Value &v, Decimal &out, Context &c)
{
    const std::string_view digits = numberText(v, c, "número");
    // Read as a double only to check it is within reach and go past it.
    (void)readDouble(v, c, "número");
    const auto exact = Decimal::parse(QString::fromLatin1(digits.data(), qsizetype(digits.size())));
    if (!exact || exact->isNaN())
        inexact(c);
    out = *exact;
}

// ---- Documents ------------------------------------------------------------

namespace {

// A parser for documents up to this size is kept for the next one; a
// larger one is made for its document and freed after it, with the
// memory it took.
constexpr size_t keptParserBytes = size_t(64) << 10;

class ParserLease {
public:
    explicit ParserLease(size_t size)
    {
        static thread_local std::unique_ptr<od::parser> kept;
        static thread_local bool busy = false;
        if (size <= keptParserBytes && !busy) {
            if (!kept)
                kept = std::make_unique<od::parser>();
            m_parser = kept.get();
            m_busy = &busy;
            busy = true;
        } else {
            m_own = std::make_unique<od::parser>();
            m_parser = m_own.get();
        }
    }
    ~ParserLease()
    {
        if (m_busy)
            *m_busy = false;
    }
    ParserLease(const ParserLease &) = delete;
    ParserLease &operator=(const ParserLease &) = delete;
    od::parser &operator*() { return *m_parser; }

private:
    od::parser *m_parser = nullptr;
    std::unique_ptr<od::parser> m_own;
    bool *m_busy = nullptr;
};

// Failures found before any value is read, over the whole text.
[[noreturn]] void scanFailed(error_code e)
{
    switch (e) {
    case simdjson::EMPTY:
        notJson("está vazio");
    case simdjson::UTF8_ERROR:
        notUtf8();
    case simdjson::UNCLOSED_STRING:
        notJson("está cortado antes do fim");
    case simdjson::UNESCAPED_CHARS:
        notJson("um texto tem um carácter de controlo que devia estar escrito como escape");
    case simdjson::CAPACITY:
        badText(QStringLiteral("O documento é demasiado grande para ser lido."));
    case simdjson::MEMALLOC:
        badText(QStringLiteral("Não há memória suficiente para ler o documento."));
    default:
        notJson("falta ou sobra uma vírgula, dois pontos, aspas ou um parêntese");
    }
}

// A top value that is no list or object: checked to be well written, then
// refused.
[[noreturn]] void scalarRoot(od::document &doc)
{
    od::json_type kind;
    if (doc.type().get(kind) != simdjson::SUCCESS)
        notJson("um valor está mal escrito");
    error_code e = simdjson::SUCCESS;
    switch (kind) {
    case od::json_type::number: {
        double d;
        e = doc.get_double().get(d);
        if (e && isNumber(doc.raw_json_token().value_unsafe()))
            badText(QStringLiteral("O documento contém um número que não pode ser lido com exatidão."));
        break;
    }
    case od::json_type::string: {
        std::string_view s;
        e = doc.get_string().get(s);
        break;
    }
    case od::json_type::boolean: {
        bool b;
        e = doc.get_bool().get(b);
        break;
    }
    case od::json_type::null: {
        bool null = false;
        e = doc.is_null().get(null);
        if (!e && !null)
            e = simdjson::N_ATOM_ERROR;
        break;
    }
    default:
        break;
    }
    if (e)
        notJson("um valor está mal escrito");
    throw DecodeError(QStringLiteral("O documento não é um objeto nem uma lista JSON."), QString());
}

void readOnce(const char *data, size_t size, size_t capacity, Callback<void(Value &, Context &)> root)
{
    ParserLease parser(size);
    od::document doc;
    if (const error_code e = (*parser).iterate(data, size, capacity).get(doc))
        scanFailed(e);
    od::value top;
    if (const error_code e = doc.get_value().get(top)) {
        if (e == simdjson::SCALAR_DOCUMENT_AS_VALUE)
            scalarRoot(doc);
        scanFailed(e);
    }
    Context c;
    Reading reading(data + size);
    Value value(top, reading);
    root(value, c);
    // Read to its end, nothing may follow.
    const char *at = nullptr;
    if (doc.current_location().get(at) != simdjson::OUT_OF_BOUNDS)
        notJson("há mais conteúdo depois do fim do documento");
}

// Whether the text ends inside a text or inside a list or object.
bool cutShort(const char *p, size_t size)
{
    const char *const end = p + size;
    qsizetype open = 0;
    while (p < end) {
        const char c = *p++;
        if (c == '"') {
            for (;;) {
                if (p >= end)
                    return true;
                const char d = *p++;
                if (d == '"')
                    break;
                if (d == '\\')
                    ++p;
            }
        } else if (c == '[' || c == '{') {
            ++open;
        } else if (c == ']' || c == '}') {
            --open;
        }
    }
    return open > 0;
}

// Reads a padded text. A document of the wrong shape is first checked
// whole: if the text itself is bad anywhere, that is what is reported.
void readPadded(const char *data, size_t size, size_t capacity, Callback<void(Value &, Context &)> root)
{
    try {
        try {
            readOnce(data, size, capacity, root);
        } catch (const DecodeError &e) {
            if (!e.badText())
                readOnce(data, size, capacity, [](Value &v, Context &c) { skip(v, c); });
            throw;
        }
    } catch (const NotJson &) {
        if (cutShort(data, size))
            notJson("está cortado antes do fim");
        throw;
    }
}

} // namespace

void readDocument(QByteArrayView bytes, Callback<void(Value &, Context &)> root)
{
    const size_t size = size_t(bytes.size());
    std::unique_ptr<char[]> text(new char[size + padding]);
    if (size)
        std::memcpy(text.get(), bytes.constData(), size);
    std::memset(text.get() + size, ' ', padding);
    readPadded(text.get(), size, size + padding, root);
}

void readDocumentInPlace(QByteArray &text, Callback<void(Value &, Context &)> root)
{
    const qsizetype size = text.size();
    text.reserve(size + padding);
    char *data = text.data();
    std::memset(data + size, ' ', padding);
    readPadded(data, size_t(size), size_t(size + padding), root);
}

} // namespace json
