#pragma once
#include <QByteArray>
#include <memory>
#include <mutex>
#include <optional>

// Standard base64 (RFC 4648 alphabet, no white space, the last group
// completed with its one or two equals signs), read strictly: the one
// reader of base64 in the program, for stored files and for mail alike.
namespace Base64 {
enum class Padding {
    exact,  // the last group ends with exactly the equals signs it needs
    excess, // equals signs beyond those are dropped first, as lenient mail
            // readers do; missing ones still make the text no base64
};
// Whether `text` is strict standard base64.
bool isStrict(QByteArrayView text);
// The bytes `text` denotes, or none when it is not base64 as `padding` takes it.
std::optional<QByteArray> decode(QByteArrayView text, Padding padding = Padding::exact);
} // namespace Base64

// File contents kept inside the world (attachments, client logos). The
// base64 text is kept with the bytes and shared by every copy, so saving the
// world does not encode unchanged bytes again. Bytes read from a document
// are kept as their checked base64 text and decoded on first use: loading
// a world full of files does not decode files nobody opens.
class Bytes {
public:
    Bytes() = default;
    explicit Bytes(const QByteArray &data);
    // Strict standard base64 (Base64::isStrict); returns false and leaves
    // `out` untouched on any other text.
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
