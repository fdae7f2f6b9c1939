#pragma once
#include <QByteArray>
#include <memory>
#include <mutex>

// File contents kept inside the world (attachments, client logos). The
// base64 text is kept with the bytes and shared by every copy, so saving the
// world does not encode unchanged bytes again. Bytes read from a document
// are kept as their checked base64 text and decoded on first use: loading
// a world full of files does not decode files nobody opens.
class Bytes {
public:
    Bytes() = default;
    explicit Bytes(const QByteArray &data);
    // Strict standard base64 (RFC 4648 alphabet, padding required);
    // returns false and leaves `out` untouched on any other text.
    static bool fromBase64(QByteArrayView text, Bytes &out);

    const QByteArray &data() const;
    const QByteArray &base64() const;
    qsizetype size() const;
    bool isEmpty() const { return size() == 0; }
    bool operator==(const Bytes &o) const { return m_state == o.m_state || data() == o.data(); }

private:
    struct State {
        QByteArray base64;
        mutable std::once_flag decoded;
        mutable QByteArray data;
    };
    std::shared_ptr<const State> m_state;
};
