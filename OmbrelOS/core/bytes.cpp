#include "core/bytes.h"

#include <algorithm>

namespace {
const QByteArray &none()
{
    static const QByteArray empty;
    return empty;
}

// Whether every one of `n` characters is in the base64 alphabet. An
// attachment's text runs to megabytes and is checked as a world loads:
// each block is tested without a branch per character, which the compiler
// turns into a test of many characters at once (a test with an early way
// out at every character read about a byte per cycle).
bool allInAlphabet(const char *text, qsizetype n)
{
    constexpr qsizetype block = 4096;
    for (qsizetype at = 0; at < n; at += block) {
        const qsizetype end = std::min(n, at + block);
        unsigned char ok = 1;
        for (qsizetype i = at; i < end; ++i) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            ok &= static_cast<unsigned char>((static_cast<unsigned char>(c - 'A') < 26) | (static_cast<unsigned char>(c - 'a') < 26)
                                             | (static_cast<unsigned char>(c - '0') < 10) | (c == '+') | (c == '/'));
        }
        if (!ok)
            return false;
    }
    return true;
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
    return allInAlphabet(text.data(), end);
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
