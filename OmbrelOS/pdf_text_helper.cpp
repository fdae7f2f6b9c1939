// ombrel-pdf-text <pages>: reads a PDF on standard input and answers on
// standard output with the text of its first <pages> pages, in frames
// (platform/pdf_answer.h). The program starts one for each PDF it reads, so
// that a file that crashes Poppler, or makes it run or grow without end,
// ends this process and not the program.
#include "platform/pdf_answer.h"
#include "platform/pdf_text.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
bool send(const QByteArray &frames)
{
    return std::fwrite(frames.constData(), 1, size_t(frames.size()), stdout) == size_t(frames.size()) &&
           std::fflush(stdout) == 0;
}
} // namespace

int main(int argc, char *argv[])
{
    // One argument, the number of pages: digits only, at most four.
    if (argc != 2 || std::strlen(argv[1]) == 0 || std::strlen(argv[1]) > 4 ||
        std::strspn(argv[1], "0123456789") != std::strlen(argv[1]))
        return 2;
    const int pages = std::atoi(argv[1]);

    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return 1;
    const QByteArray bytes = input.readAll();

    bool sent = true;
    const PdfText::Reading reading = PdfText::read(bytes, pages, [&sent](int done, int total) {
        sent = sent && send(PdfText::Answer::step(done, total));
        return sent;
    });
    return sent && send(PdfText::Answer::finished(reading)) ? 0 : 1;
}
