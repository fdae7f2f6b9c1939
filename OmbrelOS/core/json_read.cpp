// Reading: one pass with simdjson's On-Demand parser over a padded text,
// straight into the records, and the walk of values whose shape is not
// declared. The only unit that sees the parser (what a reading keeps
// apart from it is in core/json_reading.h).
#include "core/json_faults.h"
#include "core/json_grammar.h"
#include "core/json_impl.h"
#include "core/json_reading.h"

#include <simdjson.h>
#include <array>
#include <cstring>
#include <limits>
#include <string>

namespace json {

using namespace grammar;

namespace od = simdjson::ondemand;
using simdjson::error_code;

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

// The token of a value as it lies in the text, without the blanks after it.
std::string_view token(od::value &v) { return withoutBlanks(v.raw_json_token()); }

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

// A top value that is no list or object: checked to be well written and
// alone in the text, then refused.
[[noreturn]] void scalarRoot(od::document &doc, const char *end)
{
    od::json_type kind;
    if (doc.type().get(kind) != simdjson::SUCCESS)
        notJson("um valor está mal escrito");
    // The value's token with the blanks after it: whatever lies past them
    // follows the document (the parser checks that only for some values).
    std::string_view raw;
    const bool alone = doc.raw_json_token().get(raw) == simdjson::SUCCESS && raw.data() + raw.size() >= end;
    error_code e = simdjson::SUCCESS;
    switch (kind) {
    case od::json_type::number: {
        double d;
        e = doc.get_double().get(d);
        if (e && e != simdjson::TRAILING_CONTENT && isNumber(withoutBlanks(raw)))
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
    if (e == simdjson::TRAILING_CONTENT || (!e && !alone))
        notJson("há mais conteúdo depois do fim do documento");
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
            scalarRoot(doc, data + size);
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
