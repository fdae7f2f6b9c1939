// ombrel-pdf-text with a parser that does what its input says
// (misbehaviour.h) in place of Poppler: the same entry, the same filter.
#include "misbehaviour.h"
#include "platform/pdf_helper_entry.h"

int main(int argc, char *argv[])
{
    return PdfText::helperMain(argc, argv, [](const QByteArray &bytes, int, const PdfText::Progress &) {
        Misbehaviour::act(bytes);
        return PdfText::Reading();
    });
}
