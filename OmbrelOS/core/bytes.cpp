#include "core/bytes.h"

namespace {
const QByteArray &none()
{
    static const QByteArray empty;
    return empty;
}

bool inAlphabet(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}
} // namespace

namespace Base64 {
bool isStrict(QByteArrayView text)
{
    const qsizetype n = text.size();
    if (n % 4 != 0)
        return false;
    // One or two equals signs, only at the very end.
    qsizetype end = n;
    while (end > 0 && n - end < 2 && text[end - 1] == '=')
        --end;
    for (qsizetype i = 0; i < end; ++i)
        if (!inAlphabet(text[i]))
            return false;
    return true;
}

std::optional<QByteArray> decode(QByteArrayView text, Padding padding)
{
    if (padding == Padding::excess) {
        qsizetype body = text.size();
        while (body > 0 && text[body - 1] == '=')
            --body;
        // Padding alone, or a last group of one character, is no base64 at
        // any padding.
        const qsizetype needed = (4 - body % 4) % 4;
        if (body > 0 && body % 4 != 1 && text.size() - body > needed)
            text = text.first(body + needed);
    }
    if (!isStrict(text))
        return std::nullopt;
    // Read in place: an attachment's text is not copied to be decoded.
    return QByteArray::fromBase64(QByteArray::fromRawData(text.data(), text.size()));
}
} // namespace Base64

Bytes::Bytes(const QByteArray &data)
{
    auto state = std::make_shared<State>();
    state->base64 = data.toBase64();
    state->data = data;
    std::call_once(state->decoded, [] {});
    m_state = std::move(state);
}

bool Bytes::fromBase64(QByteArrayView text, Bytes &out)
{
    if (!Base64::isStrict(text))
        return false;
    // Text of this shape always decodes; the decoding waits for a reader.
    auto state = std::make_shared<State>();
    state->base64 = text.toByteArray();
    out.m_state = std::move(state);
    return true;
}

const QByteArray &Bytes::data() const
{
    if (!m_state)
        return none();
    const State &s = *m_state;
    std::call_once(s.decoded, [&s] { s.data = Base64::decode(s.base64).value_or(QByteArray()); });
    return s.data;
}

const QByteArray &Bytes::base64() const { return m_state ? m_state->base64 : none(); }

qsizetype Bytes::size() const
{
    if (!m_state)
        return 0;
    const QByteArray &t = m_state->base64;
    const qsizetype n = t.size();
    if (n == 0)
        return 0;
    return n / 4 * 3 - (t[n - 1] == '=') - (t[n - 2] == '=');
}
