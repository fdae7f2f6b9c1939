#pragma once
// What the PDF helper writes on its standard output, and how the program
// reads it back. The answer is a run of frames, each one tag byte, a 32-bit
// big-endian length and that many bytes:
//   'S' done, total   before each page, and once at the end (two u32)
//   'D' page count    the bytes open as a PDF (u32); its pages follow
//   'N'               the bytes are no PDF Poppler can read
//   'P' text          one page's text, UTF-8
//   'X'               one page that gives no text
//   'E'               the end; nothing may follow
// The helper has read a hostile file, so the program trusts none of it:
// every size is bounded, every text must be UTF-8 and the counts must agree.
#include "platform/pdf_text.h"

#include <QByteArray>

namespace PdfText::Answer {

// The helper's side: the frames of a step and of a finished reading.
QByteArray step(int done, int total);
QByteArray finished(const Reading &reading);

// The program's side. Takes the answer as it arrives, in pieces of any size.
class Reader {
public:
    static constexpr qsizetype maxPageBytes = 8 << 20;
    static constexpr qsizetype maxAnswerBytes = 32 << 20;

    explicit Reader(int maxPages) : m_maxPages(maxPages) {}
    // False as soon as the answer is out of form, and from then on.
    bool feed(const QByteArray &bytes);
    bool broken() const { return m_broken; }
    // The end frame came, with nothing after it.
    bool complete() const { return m_ended && !m_broken && m_buffer.isEmpty(); }
    int done() const { return m_done; }
    int total() const { return std::max(0, m_total); }
    // The reading the helper reported; meaningful once complete().
    const Reading &reading() const { return m_reading; }

private:
    bool take(char tag, const QByteArray &payload);

    int m_maxPages;
    QByteArray m_buffer;
    qsizetype m_received = 0;
    bool m_broken = false;
    bool m_answered = false; // 'D' or 'N' came
    bool m_ended = false;
    int m_done = 0;
    int m_total = -1; // the pages to read, once a step has said
    int m_expected = 0;
    Reading m_reading;
};

} // namespace PdfText::Answer
