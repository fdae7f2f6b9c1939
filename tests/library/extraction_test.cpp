#include "library_fixtures.h"
#include "pdf_maker.h"

#include "library/services/extraction.h"
#include "platform/pdf_helper.h"

namespace {
const Instant kExtractionNow = Days::local(2026, 3, 4, 10, 0);

WorkAttachment file(const QString &name, const QByteArray &bytes, std::optional<QUuid> project = {})
{
    return WorkAttachment(name, Bytes(bytes), project, std::nullopt, Instant{1});
}

// The page extraction makes, or the refusal it throws.
std::variant<Knowledge, QString> extract(const WorkAttachment &a, const WorkspaceData &space = {})
{
    try {
        return Extraction::page(a, Extraction::read(a.name, a.data.data()), space, kExtractionNow);
    } catch (const WorkspaceError &e) {
        return e.message();
    }
}

QString refusalOf(const WorkAttachment &a)
{
    const auto r = extract(a);
    return std::holds_alternative<QString>(r) ? std::get<QString>(r) : QString();
}

// One page of lines of Helvetica, each at its place (from the page's
// bottom left), as the helper reads it.
struct Placed {
    int x, y;
    const char *text;
};

QString readPlaced(const QList<Placed> &lines, const FontText &text = {})
{
    QByteArray stream;
    for (const Placed &l : lines)
        stream += "BT /F1 11 Tf " + QByteArray::number(l.x) + ' ' + QByteArray::number(l.y) + " Td (" + l.text + ") Tj ET\n";
    const PdfText::Reading reading = PdfText::readApart(makePdfOfStreams({stream}, false, text), Extraction::maxPages);
    return reading.pages.size() == 1 ? reading.pages[0].value_or(QString()) : QStringLiteral("(no single page)");
}

QString textOf(const WorkAttachment &a, const WorkspaceData &space = {})
{
    const auto r = extract(a, space);
    EXPECT_TRUE(std::holds_alternative<Knowledge>(r)) << (std::holds_alternative<QString>(r) ? std::get<QString>(r).toStdString() : "");
    return std::holds_alternative<Knowledge>(r) ? std::get<Knowledge>(r).text : QString();
}
} // namespace

TEST(Extraction, FortyPagePdfGivesItsFirstThirtyPagesJoinedByLineFeeds)
{
    const QByteArray pdf = makePdf(numberedPages(40));
    const auto r = extract(file(QStringLiteral("Manual.PDF"), pdf));
    ASSERT_TRUE(std::holds_alternative<Knowledge>(r)) << std::get<QString>(r).toStdString();
    const Knowledge page = std::get<Knowledge>(r);
    QStringList lines = page.text.split(QLatin1Char('\n'));
    lines.removeAll(QString());
    for (QString &l : lines)
        l = l.trimmed();
    EXPECT_EQ(lines, numberedPages(30));
    EXPECT_EQ(page.text.count(QStringLiteral("Pagina")), 30);
    EXPECT_EQ(page.title, QStringLiteral("Manual.PDF"));
    EXPECT_EQ(page.source, QStringLiteral("Extraído de Manual.PDF · até 30 páginas / 20 000 caracteres · rever antes de confirmar"));
    EXPECT_FALSE(page.confirmed);
    EXPECT_FALSE(page.archived);
    EXPECT_FALSE(page.tableID);
    EXPECT_EQ(page.date, kExtractionNow);
}

TEST(Extraction, ReportsProgressAndStopsWhenAsked)
{
    const QByteArray pdf = makePdf(numberedPages(40));
    QList<int> done;
    int total = 0;
    // In this process, where each page asks once.
    const Extraction::Text all = Extraction::read(
        QStringLiteral("a.pdf"), pdf,
        [&](int d, int t) {
            done << d;
            total = t;
            return true;
        },
        PdfText::read);
    EXPECT_EQ(all.outcome, Extraction::Text::Outcome::text);
    EXPECT_EQ(total, 30);
    EXPECT_EQ(done.first(), 0);
    EXPECT_EQ(done.last(), 30);

    int calls = 0;
    const Extraction::Text stopped =
        Extraction::read(QStringLiteral("a.pdf"), pdf, [&](int d, int) { return ++calls, d < 5; }, PdfText::read);
    EXPECT_EQ(stopped.outcome, Extraction::Text::Outcome::cancelled);
    EXPECT_EQ(calls, 6);
}

TEST(Extraction, RefusesWhatItCannotReadWithTheRightMessage)
{
    const QString unsupported = Extraction::unsupported();
    const QString empty = Extraction::noText();
    const struct {
        const char *name;
        QByteArray bytes;
        QString refusal;
    } rows[] = {
        {"notas.Txt", "Olá, mundo", {}},
        {"tabela.csv", "a;b\n1;2", {}},
        {"leia.md", "# Título", {}},
        {"sem extensão", "texto", unsupported},
        {"notas.markdown", "texto", unsupported},
        {"carta.docx", "texto", unsupported},
        {"foto.png", "\x89PNG\r\n", unsupported},
        {".txt", "texto escondido", unsupported},
        {"latin1.txt", "ol\xe1", unsupported},
        {"falso.pdf", "não sou um PDF", unsupported},
        {"vazio.txt", "", empty},
        {"brancos.md", " \n\t\r\n ", empty},
        {"sem texto.pdf", makePdf({QString(), QString()}), empty},
        // Opens, but gives no page without its password.
        {"protegido.pdf", samplePdf(QStringLiteral("user-password.pdf")), empty},
        // Encrypted with no password needed to read it: its text comes out.
        {"só leitura.pdf", samplePdf(QStringLiteral("owner-password.pdf")), {}},
        // Cut before its page tree: no PDF that opens.
        {"cortado.pdf", makePdf(numberedPages(3)).left(300), unsupported},
    };
    for (const auto &r : rows)
        EXPECT_EQ(refusalOf(file(QString::fromUtf8(r.name), r.bytes)), r.refusal) << r.name;
}

TEST(Extraction, APdfWhoseReadingFailsHasNoTextFound)
{
    // A few kilobytes that would hold the reader for seconds and gigabytes.
    PdfText::Limits small;
    small.memoryBytes = qint64(256) << 20;
    const WorkAttachment heavy = file(QStringLiteral("pesado.pdf"), makeHeavyPdf(1'000'000));
    const Extraction::Text text = Extraction::read(heavy.name, heavy.data.data(), {},
                                                   [&](const QByteArray &bytes, int pages, const PdfText::Progress &progress) {
                                                       return PdfText::readApart(bytes, pages, progress, small);
                                                   });
    EXPECT_EQ(refusal([&] { Extraction::page(heavy, text, {}, kExtractionNow); }), Extraction::noText());
}

// Pages turned by their own /Rotate or by the page tree's, and pages whose
// box does not start at the origin, give all their text: read by the helper
// as the program reads them, page by page and into the knowledge page.
TEST(Extraction, TurnedPagesGiveAllTheirText)
{
    const struct {
        const char *file;
        QList<QStringList> pages; // the lines each page shows
    } rows[] = {
        {"turned.pdf", // 0, 90, 180 and 270 degrees
         {{"Topo 1", "Meio 1", "Canto 1"}, {"Topo 2", "Meio 2", "Canto 2"}, {"Topo 3", "Meio 3", "Canto 3"},
          {"Topo 4", "Meio 4", "Canto 4"}}},
        {"turned-inherited.pdf", {{"Carta 1", "Assinatura 1"}, {"Carta 2", "Assinatura 2"}}},
        {"turned-landscape.pdf", {{"Esquerda 1", "Direita 1", "Centro 1"}, {"Alto 2", "Baixo 2"}}},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.file);
        const QByteArray bytes = samplePdf(QString::fromLatin1(r.file));
        ASSERT_FALSE(bytes.isEmpty());
        const PdfText::Reading reading = PdfText::readApart(bytes, Extraction::maxPages);
        ASSERT_FALSE(reading.failed);
        ASSERT_EQ(reading.pages.size(), r.pages.size());
        for (qsizetype i = 0; i < r.pages.size(); ++i)
            for (const QString &line : r.pages[i])
                EXPECT_TRUE(reading.pages[i].value_or(QString()).contains(line)) << "page " << i + 1 << ": " << line.toStdString();

        const QString text = textOf(file(QString::fromLatin1(r.file), bytes));
        for (const QStringList &page : r.pages)
            for (const QString &line : page)
                EXPECT_TRUE(text.contains(line)) << line.toStdString();
    }
}

// A page of two columns reads column after column, line by line, with one
// space between words and none to lay the page out; a word hyphenated at
// the end of a line reads whole.
TEST(Extraction, ReadsAPageOfTwoColumnsInReadingOrder)
{
    QList<Placed> lines;
    const char *left[] = {"A oficina abriu em", "marco com tres pessoas", "e uma carrinha empres-", "tada pelo vizinho."};
    const char *right[] = {"O fluxo de caixa ficou", "positivo a partir de", "maio, depois da primeira", "encomenda grande."};
    for (int i = 0; i < 4; ++i)
        lines << Placed{72, 700 - 14 * i, left[i]} << Placed{320, 700 - 14 * i, right[i]};
    EXPECT_EQ(readPlaced(lines),
              QStringLiteral("A oficina abriu em\nmarco com tres pessoas\ne uma carrinha emprestada pelo vizinho.\n"
                             "O fluxo de caixa ficou\npositivo a partir de\nmaio, depois da primeira\nencomenda grande.\n"));
}

// A page written right to left (Hebrew here, drawn by Helvetica's letters
// through the font's map of its text) is drawn from left to right, as every
// PDF draws it, and reads from right to left: each line turned round, its
// number still in its own order, its brackets facing the words they close
// and a point after the letter it sits on; a line of Latin letters on such
// a page reads as it is drawn.
TEST(Extraction, ReadsRightToLeftLinesInTheOrderTheyAreRead)
{
    const FontText hebrew{{'a', QStringLiteral("\u05D0")}, {'b', QStringLiteral("\u05D1")},
                          {'g', QStringLiteral("\u05D2")}, {'d', QStringLiteral("\u05D3")},
                          {'h', QStringLiteral("\u05D4")}, {'p', QStringLiteral("\u05D0\u05BC")}};
    EXPECT_EQ(readPlaced({{72, 700, "12 (hd) gba"}, {72, 680, "gbp"}, {72, 660, "Porto, 2024."}}, hebrew),
              QStringLiteral("\u05D0\u05D1\u05D2 (\u05D3\u05D4) 12\n\u05D0\u05BC\u05D1\u05D2\nPorto, 2024.\n"));
}

// Writers that shape right-to-left text (LibreOffice, GTK and cairo, Word)
// give a bracket drawn facing the other way the character typed, and draw
// a letter's mark before the letter; Apple's writer gives the bracket's
// drawn shape. Either way the brackets face the words they close and each
// mark sits on its own letter. Drawn here with Helvetica's glyphs, each
// standing for what the font's map says.
TEST(Extraction, RightToLeftBracketsAndMarksReadAsTyped)
{
    FontText hebrew{{'a', QStringLiteral("\u05D0")}, {'b', QStringLiteral("\u05D1")}, {'g', QStringLiteral("\u05D2")},
                    {'d', QStringLiteral("\u05D3")}, {'h', QStringLiteral("\u05D4")}};
    FontText typed = hebrew;
    typed.insert('(', QStringLiteral(")"));
    typed.insert(')', QStringLiteral("("));
    const FontText arabic{{'f', QStringLiteral("\u0641")}, {'y', QStringLiteral("\u064A")}, {'i', QStringLiteral("\u0650")},
                          {'l', QStringLiteral("\u0644")}, {'a', QStringLiteral("\u064E")}, {'m', QStringLiteral("\u0645")}};
    const struct {
        const char *name, *drawn;
        const FontText &text;
        const char *read;
    } cases[] = {
        {"a bracket's drawn shape", "12 (hd) gba", hebrew, "\u05D0\u05D1\u05D2 (\u05D3\u05D4) 12"},
        {"the bracket typed", "12 (hd) gba", typed, "\u05D0\u05D1\u05D2 (\u05D3\u05D4) 12"},
        {"a citation typed", "d (4)(b)15 ga", typed, "\u05D0\u05D2 15(\u05D1)(4) \u05D3"},
        {"a citation's drawn shapes", "d (4)(b)15 ga", hebrew, "\u05D0\u05D2 15(\u05D1)(4) \u05D3"},
        {"nested brackets typed", "(]h[ d) b", typed, "\u05D1 (\u05D3 [\u05D4])"},
        {"nested brackets' drawn shapes", "([h] d) b", hebrew, "\u05D1 (\u05D3 [\u05D4])"},
        {"an item's number typed", "\\(a h", typed, "\u05D4 \u05D0)"},
        {"a mark before its letter", "yif", arabic, "\u0641\u0650\u064A"},
        {"marks before their letters", "malaf", arabic, "\u0641\u064E\u0644\u064E\u0645"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(readPlaced({{72, 700, c.drawn}}, c.text), QString::fromUtf8(c.read) + u'\n') << c.name;
}

// Some writers (XeLaTeX, LuaLaTeX) map each Arabic glyph to its
// presentation form, which no one types: the reading gives the letters,
// a ligature's in the order typed. Drawn here with Helvetica's glyphs.
TEST(Extraction, ArabicPresentationFormsReadAsTheLettersTyped)
{
    const FontText forms{{'k', QStringLiteral("\uFEDB")}, {'t', QStringLiteral("\uFE98")}, {'b', QStringLiteral("\uFE90")},
                         {'l', QStringLiteral("\uFEFB")}, {'p', QStringLiteral("\uFB58")}, {'f', QStringLiteral("\uFE8F")}};
    EXPECT_EQ(readPlaced({{72, 700, "btk l"}, {72, 680, "fp"}}, forms),
              QStringLiteral("\u0644\u0627 \u0643\u062A\u0628\n\u067E\u0628\n"));
}

// A glyph whose text holds U+0000 among its characters (a font's map of a
// ligature may) reads as the rest of them: Poppler hands a word's text over
// as a C string, which ends at the first U+0000.
TEST(Extraction, ACharacterThatStandsForNothingKeepsTheRestOfItsWord)
{
    const FontText nothing{{'z', QString::fromUtf16(u"r\0a", 3)},
                           {'q', QString::fromUtf16(u"\0io", 3)},
                           {'w', QString::fromUtf16(u"a\0b\0c", 5)}};
    const struct {
        const char *drawn, *read;
    } cases[] = {
        {"Fatuz paga", "Fatura paga\n"},
        {"q fim", "io fim\n"},
        {"Rw Rw", "Rabc Rabc\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(readPlaced({{72, 700, c.drawn}}, nothing), QString::fromUtf8(c.read)) << c.drawn;
}

// Only a word cut at the end of a line and going on in small letters right
// below reads whole; any other hyphen keeps its place and its line break.
TEST(Extraction, KeepsEveryHyphenButAWordsCut)
{
    QList<Placed> lines;
    int y = 700;
    for (const char *text : {"Resumo da fatu-", "ra de marco", "Linha 50 -0-", "51 Total", "Comboio Lisboa-", "Porto diario",
                             "um dash -", "e mais", "no fim da colu-"})
        lines << Placed{72, y -= 14, text};
    lines << Placed{320, 686, "na seguinte"}; // the rest of the last word, atop the next column
    EXPECT_EQ(readPlaced(lines), QStringLiteral("Resumo da fatura de marco\nLinha 50 -0-\n51 Total\nComboio Lisboa-\nPorto diario\n"
                                                "um dash -\ne mais\nno fim da colu-\nna seguinte\n"));
}

TEST(Extraction, KeepsTheFirstTwentyThousandCharactersAsExtracted)
{
    // "é" written as e + combining accent is one character of two code units.
    const QString accented = QStringLiteral("e\u0301");
    const QString longText = QStringLiteral("\n\n\n") + accented.repeated(24'997);
    const QString kept = textOf(file(QStringLiteral("longo.txt"), longText.toUtf8()));
    EXPECT_EQ(kept, QStringLiteral("\n\n\n") + accented.repeated(19'997));

    const QString exact = QStringLiteral("a").repeated(20'000);
    EXPECT_EQ(textOf(file(QStringLiteral("exato.txt"), exact.toUtf8())), exact);
    EXPECT_EQ(Extraction::firstCharacters(QStringLiteral("👩‍👩‍👧abc"), 2), QStringLiteral("👩‍👩‍👧a"));
}

TEST(Extraction, TakesTheClientOfTheAttachmentsProject)
{
    const QUuid client = newId();
    WorkspaceData space;
    WorkProject archived(QStringLiteral("Antigo"));
    archived.archived = true;
    archived.clientID = client;
    WorkProject common(QStringLiteral("Sem cliente"));
    space.projects = {archived, common};

    const auto clientOf = [&](std::optional<QUuid> project) {
        const auto r = extract(file(QStringLiteral("a.txt"), "texto", project), space);
        return std::get<Knowledge>(r).clientID;
    };
    EXPECT_EQ(clientOf(archived.id), client);
    EXPECT_EQ(clientOf(common.id), std::nullopt);
    EXPECT_EQ(clientOf(newId()), std::nullopt);
    EXPECT_EQ(clientOf(std::nullopt), std::nullopt);
}
