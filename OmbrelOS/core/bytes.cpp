#include "core/bytes.h"

bool Bytes::fromBase64(const QByteArray &text, Bytes &out)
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
    auto result = QByteArray::fromBase64Encoding(text, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return false;
    out.m_data = std::move(result.decoded);
    out.m_base64 = text;
    return true;
}
