/*
 * Writes a PDF reading as tagged frames and parses them back from pieces of any size. feed()
 * buffers bytes and cuts off whole frames, and take() checks each against what came before: steps,
 * then 'D' or 'N', then pages, then the end. One frame out of form breaks the reader for good.
 */
#include "platform/pdf_answer.h"

#include <QStringDecoder>
#include <QtEndian>

#include <limits>

namespace PdfText::Answer {

namespace {
constexpr qsizetype headerBytes = 5;

QByteArray frame(char tag, const QByteArray &payload = {})
{
    QByteArray out(headerBytes, Qt::Uninitialized);
    out[0] = tag;
    // The length counts the payload alone: a step has 8 payload bytes and takes 13 in all.
    qToBigEndian<quint32>(quint32(payload.size()), out.data() + 1);
    return out + payload;
}

QByteArray numbers(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values) {
        char be[4];
        qToBigEndian<quint32>(quint32(v), be);
        out.append(be, 4);
    }
    return out;
}

// The n-th u32 of a payload, or -1 when it is larger than an int.
int number(const QByteArray &payload, int n)
{
    const quint32 v = qFromBigEndian<quint32>(payload.constData() + 4 * n);
    return v > quint32(std::numeric_limits<int>::max()) ? -1 : int(v);
}
} // namespace

QByteArray step(int done, int total) { return frame('S', numbers({done, total})); }

QByteArray finished(const Reading &reading)
{
    // Bytes that did not open still get an end frame, since the reader is complete only after one.
    if (!reading.opened)
        return frame('N') + frame('E');
    QByteArray out = frame('D', numbers({reading.pageCount}));
    for (const std::optional<QString> &page : reading.pages)
        out += page ? frame('P', page->toUtf8()) : frame('X');
    return out + frame('E');
}

bool Reader::feed(const QByteArray &bytes)
{
    if (m_broken)
        return false;
    // Counts all bytes ever fed, headers included, not just those still buffered.
    m_received += bytes.size();
    if (m_received > maxAnswerBytes)
        return !(m_broken = true);
    m_buffer += bytes;
    qsizetype at = 0;
    while (!m_broken && m_buffer.size() - at >= headerBytes) {
        const quint32 length = qFromBigEndian<quint32>(m_buffer.constData() + at + 1);
        // Checked as soon as the header is in, so an oversized frame is refused before its payload
        // is gathered.
        if (length > quint32(maxPageBytes))
            return !(m_broken = true);
        // The frame is not whole yet; its header stays in the buffer and is read again on the next
        // feed.
        if (m_buffer.size() - at - headerBytes < qsizetype(length))
            break;
        const char tag = m_buffer.at(at);
        const QByteArray payload = m_buffer.mid(at + headerBytes, length);
        at += headerBytes + length;
        m_broken = !take(tag, payload);
    }
    m_buffer.remove(0, at);
    // Anything after the end is out of form, even a part of a frame.
    if (m_ended && !m_buffer.isEmpty())
        m_broken = true;
    return !m_broken;
}

bool Reader::take(char tag, const QByteArray &payload)
{
    if (m_ended)
        return false;
    switch (tag) {
    case 'S': {
        if (m_answered || payload.size() != 8)
            return false;
        const int done = number(payload, 0), total = number(payload, 1);
        // `done` may repeat but not fall, and the first step fixes `total`. A number too large for
        // an int arrives as -1 and fails here too.
        if (total < 0 || total > m_maxPages || done < m_done || done > total || (m_total >= 0 && total != m_total))
            return false;
        m_done = done;
        m_total = total;
        return true;
    }
    case 'D': {
        if (m_answered || payload.size() != 4)
            return false;
        const int pageCount = number(payload, 0);
        if (pageCount < 0)
            return false;
        // With 500 pages and a limit of 30, exactly 30 page frames must follow, while pageCount
        // still reports 500.
        m_expected = std::min(pageCount, m_maxPages);
        // A locked document opens with no pages to read.
        if (m_total >= 0 && m_total != m_expected)
            return false;
        m_answered = true;
        m_reading.opened = true;
        m_reading.pageCount = pageCount;
        return true;
    }
    case 'N':
        if (m_answered || !payload.isEmpty())
            return false;
        m_answered = true;
        return true;
    case 'P':
    case 'X': {
        // After 'N' the reading is not opened, so a page frame is refused.
        if (!m_reading.opened || m_reading.pages.size() >= m_expected || (tag == 'X' && !payload.isEmpty()))
            return false;
        if (tag == 'X') {
            m_reading.pages.append(std::nullopt);
            return true;
        }
        // Stateless, so a character cut off at the end of the payload counts as an error instead
        // of waiting for more bytes.
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        QString text = utf8.decode(payload);
        if (utf8.hasError())
            return false;
        m_reading.pages.append(std::move(text));
        return true;
    }
    case 'E':
        // After 'N' both counts are 0, so the end may follow directly.
        if (!m_answered || !payload.isEmpty() || m_reading.pages.size() != m_expected)
            return false;
        m_ended = true;
        return true;
    default:
        return false;
    }
}

} // namespace PdfText::Answer
