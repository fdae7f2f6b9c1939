#include "core/json_impl.h"
#include "core/identity.h"
#include "core/text.h"

#include <rapidjson/error/en.h>
#include <charconv>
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

void Writer::grow(qsizetype extra)
{
    const qsizetype capacity = std::max<qsizetype>(m_out.size() * 2, m_len + extra + 4096);
    m_out.resize(capacity);
    m_p = m_out.data();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // A whole world is written into fresh memory on every save; in huge
    // pages it costs a few page faults instead of one per 4 KB.
    constexpr qsizetype huge = qsizetype(2) << 20;
    if (capacity >= 4 * huge) {
        const auto first = (quintptr(m_p) + huge - 1) & ~quintptr(huge - 1);
        const auto last = (quintptr(m_p) + quintptr(capacity)) & ~quintptr(huge - 1);
        if (last > first)
            madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
    }
#endif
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

// ---- Errors -------------------------------------------------------------

DecodeError::DecodeError(QString reason, QString path)
    : m_reason(std::move(reason)), m_path(std::move(path)), m_what(message().toUtf8())
{
}

QString DecodeError::message() const
{
    if (m_path.isEmpty())
        return m_reason;
    return m_reason + QStringLiteral(" (em ") + m_path + QLatin1Char(')');
}

QString Context::path() const
{
    QString p;
    for (const Step &s : steps) {
        if (s.key) {
            if (!p.isEmpty())
                p += QLatin1Char('.');
            p += QLatin1StringView(s.key);
        } else if (s.index >= 0) {
            p += QLatin1Char('[') + QString::number(s.index) + QLatin1Char(']');
        } else {
            p += QStringLiteral("[\"") + s.mapKey + QStringLiteral("\"]");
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

QUtf8StringView enumUtf8(const Value &v, Context &c)
{
    if (!v.IsString())
        c.wrongType("texto");
    return QUtf8StringView(v.GetString(), qsizetype(v.GetStringLength()));
}

QString readEnumText(const Value &v, Context &c)
{
    if (!v.IsString())
        c.wrongType("texto");
    return QString::fromUtf8(v.GetString(), v.GetStringLength());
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

void read(const Value &v, QString &out, Context &c)
{
    if (!v.IsString())
        c.wrongType("texto");
    out = QString::fromUtf8(v.GetString(), v.GetStringLength());
}

void read(const Value &v, bool &out, Context &c)
{
    if (!v.IsBool())
        c.wrongType("verdadeiro ou falso");
    out = v.GetBool();
}

void read(const Value &v, qint64 &out, Context &c)
{
    if (v.IsInt64()) {
        out = v.GetInt64();
        return;
    }
    if (v.IsDouble()) {
        const double d = v.GetDouble();
        // a whole number written with a fraction part (3.0) is still whole
        if (std::isfinite(d) && d == std::floor(d) && d >= -9.2e18 && d <= 9.2e18) {
            out = qint64(d);
            return;
        }
        c.fail(QStringLiteral("Esperava-se um número inteiro."));
    }
    if (v.IsUint64())
        c.fail(QStringLiteral("Número fora do intervalo."));
    c.wrongType("número inteiro");
}

void read(const Value &v, int &out, Context &c)
{
    qint64 n = 0;
    read(v, n, c);
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        c.fail(QStringLiteral("Número fora do intervalo."));
    out = int(n);
}

void read(const Value &v, double &out, Context &c)
{
    if (!v.IsNumber())
        c.wrongType("número");
    out = v.GetDouble();
}

void read(const Value &v, Instant &out, Context &c)
{
    if (!v.IsNumber())
        c.wrongType("data (número)");
    out = Instant{v.GetDouble()};
}

void read(const Value &v, QUuid &out, Context &c)
{
    if (!v.IsString())
        c.wrongType("identificador");
    const auto id = parseUuid(v.GetString(), v.GetStringLength());
    if (!id)
        c.fail(QStringLiteral("Identificador inválido «%1».").arg(QString::fromUtf8(v.GetString(), v.GetStringLength())));
    out = *id;
}

void read(const Value &v, Bytes &out, Context &c)
{
    if (!v.IsString())
        c.wrongType("dados em base64");
    if (!Bytes::fromBase64(QByteArrayView(v.GetString(), v.GetStringLength()), out))
        c.fail(QStringLiteral("Dados em base64 inválidos."));
}

// ---- Documents ------------------------------------------------------------

namespace {
int hexValue(const char *h)
{
    int v = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = h[i];
        const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0)
            return -1; // the parser reports it
        v = v * 16 + d;
    }
    return v;
}

// The escapes of one text, between its quotes. RapidJSON reads a \u escape
// of a lone second half of a UTF-16 pair into bytes that are not UTF-8,
// which would then be read as U+FFFD and saved back altered; a first half
// without its second it refuses itself.
void checkEscapes(const char *from, const char *to, const char *begin)
{
    const char *firstHalfEnd = nullptr; // just after a \u escape of a first half
    for (const char *b = from; (b = static_cast<const char *>(std::memchr(b, '\\', size_t(to - b))));) {
        if (to - b >= 6 && b[1] == 'u') {
            const int code = hexValue(b + 2);
            if (code >= 0xDC00 && code <= 0xDFFF && b != firstHalfEnd)
                throw DecodeError(QStringLiteral("O documento contém texto que não é UTF-8 (posição %1).")
                                      .arg(qsizetype(b - begin)),
                                  QString());
            firstHalfEnd = code >= 0xD800 && code <= 0xDBFF ? b + 6 : nullptr;
            b += 6;
        } else {
            b += 2; // any other escape, an escaped backslash included
        }
        if (b >= to)
            break;
    }
}

// Checked before RapidJSON sees the text, in one pass that skips strings
// with memchr:
// - nesting: the parser and the document's destructor recurse once per
//   level, so a few hundred KB of '[' would overflow the stack. The program
//   nests its own documents a dozen levels deep.
// - numbers: the RapidJSON of Debian 12 reads out of bounds on some very
//   long numbers, and on numbers with many digits and an exponent near the
//   ends of a double's range, in full-precision mode (both found by
//   fuzzing). Nothing the program writes has a number longer than a few
//   dozen characters, more than 20 digits or an exponent beyond ±300.
//   It also misreads a zero written with a large power of ten, and digits
//   that begin with the largest 64-bit count; such numbers are refused.
// - escapes of lone halves of UTF-16 pairs (checkEscapes).
// - NUL bytes: RapidJSON takes one for the end of the text, and would
//   drop what follows unread (inside a text the parser refuses them).
void checkShape(const char *begin, size_t size)
{
    constexpr int numberLimit = 64;
    constexpr int maxNumberDigits = 40;
    constexpr int maxNumberExponent = 300;
    const char *p = begin;
    const char *const end = begin + size;
    int depth = 0;
    int run = 0;
    // The number being read: its digits before any exponent, and the
    // exponent's digits' value (capped).
    int digits = 0;
    bool inExponent = false;
    int exponent = 0;
    // And whether any of those digits is not 0, the digits after the point
    // and the exponent's sign, for zeros written with a power of ten.
    bool nonZero = false;
    bool inFraction = false;
    int fractionDigits = 0;
    bool negativeExponent = false;
    // How far the significant digits follow the largest 64-bit count, then
    // whether the next one would make the reader round it up past it.
    static constexpr char largestCount[] = "18446744073709551615";
    int countPrefix = 0; // -1 once they differ
    bool pastLargestCount = false;
    const auto endNumber = [&] {
        if (run > 0 && (digits > maxNumberDigits || exponent > maxNumberExponent))
            throw DecodeError(QStringLiteral("O documento contém um número fora do alcance (posição %1).")
                                  .arg(qsizetype(p - begin)),
                              QString());
        // The same reader takes a zero times a power of ten beyond about
        // 10^±22 for a large number ("0e300" read as 1.45e281), and digits
        // that begin with the largest 64-bit count followed by a 5 or more
        // for another number (1844674407370955161561 as 5.9e20).
        const int power = (negativeExponent ? -exponent : exponent) - fractionDigits;
        if (run > 0 && ((digits > 0 && !nonZero && (power < -20 || power > 20)) || pastLargestCount))
            throw DecodeError(QStringLiteral("O documento contém um número que não pode ser lido com exatidão (posição %1).")
                                  .arg(qsizetype(p - begin)),
                              QString());
        run = 0;
        digits = 0;
        inExponent = false;
        exponent = 0;
        nonZero = false;
        inFraction = false;
        fractionDigits = 0;
        negativeExponent = false;
        countPrefix = 0;
        pastLargestCount = false;
    };
    while (p < end) {
        const char c = *p;
        const bool numeric = (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
        if (!numeric && run > 0)
            endNumber();
        if (c == '"') {
            run = 0;
            // the closing quote is the first one not escaped by an odd run
            // of backslashes
            const char *q = p + 1;
            for (;;) {
                q = static_cast<const char *>(std::memchr(q, '"', size_t(end - q)));
                if (!q)
                    return; // unterminated: the parser reports it
                const char *b = q;
                while (b > p + 1 && b[-1] == '\\')
                    --b;
                if ((q - b) % 2 == 0)
                    break;
                ++q;
            }
            if (std::memchr(p + 1, '\\', size_t(q - p - 1)))
                checkEscapes(p + 1, q, begin);
            p = q + 1;
            continue;
        }
        if (c == '\0')
            throw DecodeError(QStringLiteral("O documento não é JSON válido: contém um byte nulo (posição %1).")
                                  .arg(qsizetype(p - begin)),
                              QString());
        if (c == '[' || c == '{') {
            if (++depth > maxDepth)
                throw DecodeError(QStringLiteral("O documento tem valores encaixados a mais de %1 níveis (posição %2).")
                                      .arg(maxDepth)
                                      .arg(qsizetype(p - begin)),
                                  QString());
            run = 0;
        } else if (c == ']' || c == '}') {
            --depth;
            run = 0;
        } else if (numeric) {
            // A character that cannot go on the number ends it for the
            // parser, which reads it before refusing the text: a second
            // point or exponent, a sign anywhere but first or after the e.
            const bool ends = run > 0
                              && ((c == '.' && (inFraction || inExponent)) || ((c == 'e' || c == 'E') && inExponent)
                                  || ((c == '+' || c == '-') && p[-1] != 'e' && p[-1] != 'E'));
            if (ends)
                endNumber();
            if (++run > numberLimit)
                throw DecodeError(QStringLiteral("O documento contém um número demasiado longo (posição %1).")
                                      .arg(qsizetype(p - begin)),
                                  QString());
            if (c == 'e' || c == 'E') {
                inExponent = true;
            } else if (c == '.') {
                inFraction = !inExponent;
            } else if (c == '-') {
                negativeExponent = inExponent;
            } else if (c >= '0' && c <= '9') {
                if (inExponent) {
                    exponent = std::min(exponent * 10 + (c - '0'), 100000);
                } else {
                    ++digits;
                    nonZero = nonZero || c != '0';
                    fractionDigits += inFraction ? 1 : 0;
                    if (nonZero && countPrefix >= 0) {
                        if (countPrefix == 20) {
                            pastLargestCount = c >= '5';
                            countPrefix = -1;
                        } else {
                            countPrefix = c == largestCount[countPrefix] ? countPrefix + 1 : -1;
                        }
                    }
                }
            }
        } else {
            run = 0;
        }
        ++p;
    }
    endNumber();
}

// JSON text is UTF-8: bytes that are not (an overlong form, a UTF-16 half,
// past U+10FFFF, cut short) are refused, never replaced. Checked here rather
// than by RapidJSON, which would then copy every string character by
// character; ASCII goes by eight bytes at a time.
void checkUtf8(const char *begin, size_t size)
{
    const auto *p = reinterpret_cast<const unsigned char *>(begin);
    const auto *const end = p + size;
    while (p < end) {
        if (end - p >= 8) {
            quint64 word;
            std::memcpy(&word, p, 8);
            if ((word & 0x8080808080808080ull) == 0) {
                p += 8;
                continue;
            }
        }
        const unsigned c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra = 0;
        unsigned low = 0x80, high = 0xBF; // the range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            if (c == 0xE0)
                low = 0xA0; // overlong
            else if (c == 0xED)
                high = 0x9F; // UTF-16 halves
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0)
                low = 0x90; // overlong
            else if (c == 0xF4)
                high = 0x8F; // past U+10FFFF
        } else {
            extra = -1;
        }
        bool ok = extra > 0 && end - p > extra && p[1] >= low && p[1] <= high;
        for (int i = 2; ok && i <= extra; ++i)
            ok = (p[i] & 0xC0) == 0x80;
        if (!ok)
            throw DecodeError(QStringLiteral("O documento contém texto que não é UTF-8 (posição %1).")
                                  .arg(qsizetype(reinterpret_cast<const char *>(p) - begin)),
                              QString());
        p += extra + 1;
    }
}
} // namespace

namespace {
[[noreturn]] void parseFailed(const rapidjson::Document &doc)
{
    throw DecodeError(QStringLiteral("O documento não é JSON válido: %1 (posição %2).")
                          .arg(QString::fromUtf8(rapidjson::GetParseError_En(doc.GetParseError())))
                          .arg(doc.GetErrorOffset()),
                      QString());
}

void checkText(QByteArrayView bytes)
{
    checkShape(bytes.constData(), size_t(bytes.size()));
    checkUtf8(bytes.constData(), size_t(bytes.size()));
}
} // namespace

void parseInPlace(QByteArray &text, rapidjson::Document &doc)
{
    checkText(text);
    // In place the parser stops at the first NUL; checkShape refused any
    // outside a text, and the parser refuses one inside.
    doc.ParseInsitu<rapidjson::kParseFullPrecisionFlag>(text.data());
    if (doc.HasParseError())
        parseFailed(doc);
}

void parse(QByteArrayView bytes, rapidjson::Document &doc)
{
    checkText(bytes);
    doc.Parse<rapidjson::kParseFullPrecisionFlag>(bytes.constData(), size_t(bytes.size()));
    if (doc.HasParseError())
        parseFailed(doc);
}

} // namespace json
