#pragma once
#include <QByteArray>

// File contents kept inside the world (attachments, client logos). The
// base64 text is made once, when the value is made or read, and shared by
// every copy, so saving the world does not encode unchanged bytes again.
class Bytes {
public:
    Bytes() = default;
    explicit Bytes(const QByteArray &data) : m_data(data), m_base64(data.toBase64()) {}
    // Strict standard base64 (RFC 4648 alphabet, padding required);
    // returns false and leaves `out` untouched on any other text.
    static bool fromBase64(const QByteArray &text, Bytes &out);

    const QByteArray &data() const { return m_data; }
    const QByteArray &base64() const { return m_base64; }
    qsizetype size() const { return m_data.size(); }
    bool isEmpty() const { return m_data.isEmpty(); }
    bool operator==(const Bytes &o) const { return m_data == o.m_data; }

private:
    QByteArray m_data;
    QByteArray m_base64;
};
