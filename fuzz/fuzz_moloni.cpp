// Arbitrary replies of the invoicing service into the Moloni reply readers
// and the entry rules: no crash, every entry made stays within the amounts
// and keys the import allows, and the documents read (amounts as exact
// decimals) write out to text that reads back to the same text.
#include "core/error.h"
#include "core/json_impl.h"
#include "moloni/moloni_api.h"
#include "moloni/moloni_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    MoloniDiagnostics::message(400, bytes);
    try {
        MoloniReplies::token(bytes);
    } catch (const json::DecodeError &) {
    }
    try {
        MoloniReplies::companies(bytes);
    } catch (const json::DecodeError &) {
    }
    try {
        const QList<MoloniDocument> documents = MoloniReplies::documents(bytes);
        const QByteArray text = json::encode(documents);
        try {
            if (json::encode(MoloniReplies::documents(text)) != text)
                __builtin_trap();
        } catch (const json::DecodeError &) {
            __builtin_trap(); // the writer wrote what the reader refuses
        }
        for (const MoloniDocument &d : documents) {
            try {
                const auto e = d.entry(5, FinanceKind::income);
                if (e && (e->cents < 1 || e->cents > 100'000'000'000LL
                          || e->externalID != MoloniReplies::importKey(5, d.document_id)))
                    __builtin_trap();
                if (e && d.status != 1)
                    __builtin_trap();
            } catch (const WorkspaceError &) {
            }
        }
    } catch (const json::DecodeError &) {
    }
    return 0;
}
