#include "core/bytes.h"

namespace {
const QByteArray &none()
{
    static const QByteArray empty;
    return empty;
}
} // namespace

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
    if (text.size() % 4 != 0)
        return false;
    const char *p = text.constData();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = p[i];
        const bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
        if (alpha)
            continue;
        // '=' only as one or two trailing pad characters
        if (c == '=' && i >= n - 2 && (i == n - 1 || p[n - 1] == '='))
            continue;
        return false;
    }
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
    std::call_once(s.decoded, [&s] { s.data = QByteArray::fromBase64(s.base64); });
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
