// Arbitrary bytes into the extraction of a PDF attachment's text: it must
// either refuse the file or make a page of at most 20 000 characters,
// never crash or hang, whatever Poppler is given. Poppler runs in this
// process here, where the sanitizers can see it, not in the helper the
// program starts.
#include "core/error.h"
#include "core/text.h"
#include "library/services/extraction.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const WorkAttachment attachment(QStringLiteral("documento.pdf"), Bytes(bytes), std::nullopt, std::nullopt, Instant{0});
    int calls = 0;
    const Extraction::Text text = Extraction::read(attachment.name, bytes, [&](int done, int total) {
        if (total > Extraction::maxPages || done > total) {
            std::fprintf(stderr, "progress %d of %d\n", done, total);
            std::abort();
        }
        return ++calls < 1000;
    }, PdfText::read);
    try {
        const Knowledge page = Extraction::page(attachment, text, WorkspaceData(), Instant{0});
        if (Text::graphemes(page.text) > Extraction::maxCharacters || page.confirmed) {
            std::fprintf(stderr, "a page of %lld characters\n", static_cast<long long>(Text::graphemes(page.text)));
            std::abort();
        }
    } catch (const WorkspaceError &) {
        // refused: the expected way out for most inputs
    }
    return 0;
}
