#include "platform/pdf_helper_entry.h"

#include "platform/pdf_answer.h"
#include "platform/system_call_filter.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace PdfText {

namespace {
bool send(const QByteArray &frames)
{
    return std::fwrite(frames.constData(), 1, size_t(frames.size()), stdout) == size_t(frames.size()) &&
           std::fflush(stdout) == 0;
}
} // namespace

int helperMain(int argc, char *argv[], const Reader &read)
{
    if (argc != 2 || std::strlen(argv[1]) == 0 || std::strlen(argv[1]) > 4 ||
        std::strspn(argv[1], "0123456789") != std::strlen(argv[1]))
        return 2;
    const int pages = std::atoi(argv[1]);

    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return 1;
    // Poppler needs nothing set up: the tables it loads on its first
    // document are read-only opens, which the filter allows.
    if (!SystemCallFilter::install())
        return SystemCallFilter::refusedCode;
    const QByteArray bytes = input.readAll();

    bool sent = true;
    const Reading reading = read(bytes, pages, [&sent](int done, int total) {
        sent = sent && send(Answer::step(done, total));
        return sent;
    });
    return sent && send(Answer::finished(reading)) ? 0 : 1;
}

} // namespace PdfText
