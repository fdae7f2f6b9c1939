/*
 * Pins the HTML that InlineMarkdown makes of typed text and which link addresses it lets through.
 * Tables pair an input with its expected result, both read as UTF-8, and a failing row prints its
 * input. The last test feeds a long run of markers that never pair up.
 */
#include "testing.h"

#include "library/inline_markdown.h"

// A closed link whose address is refused leaves just its label, while an address holding
// parentheses, as in alert(1), is not taken as a link and stays as typed.
TEST(InlineMarkdown, StylesInlineSpansAndEscapesEverythingElse)
{
    const struct {
        const char *text, *html;
    } rows[] = {
        {"simples", "simples"},
        {"**forte** e *ênfase*", "<b>forte</b> e <i>ênfase</i>"},
        {"__forte__ _ênfase_ ~~riscado~~", "<b>forte</b> <i>ênfase</i> <s>riscado</s>"},
        {"***ambos***", "<b><i>ambos</i></b>"},
        {"`a <b> c`", "<code>a &lt;b&gt; c</code>"},
        {"<b>não</b> & \"aspas\"", "&lt;b&gt;não&lt;/b&gt; &amp; &quot;aspas&quot;"},
        {"<img src=x onerror=alert(1)>", "&lt;img src=x onerror=alert(1)&gt;"},
        {"linha 1\nlinha 2", "linha 1<br>linha 2"},
        {"\\*literal\\*", "*literal*"},
        {"2 * 3 * 4", "2 * 3 * 4"},
        {"snake_case_name", "snake_case_name"},
        {"** sem fecho", "** sem fecho"},
        {"# Título\n- item", "# Título<br>- item"},
        {"[site](https://exemplo.pt/a?b=1&c=2)", "<a href=\"https://exemplo.pt/a?b=1&amp;c=2\">site</a>"},
        {"[mail](mailto:ana@exemplo.pt)", "<a href=\"mailto:ana@exemplo.pt\">mail</a>"},
        {"[mau](javascript:alert(1))", "[mau](javascript:alert(1))"},
        {"[mau](javascript:alert)", "mau"},
        {"[ficheiro](file:///etc/passwd)", "ficheiro"},
        {"[**forte**](http://x.pt)", "<a href=\"http://x.pt\"><b>forte</b></a>"},
        {"[a\"b](https://x.pt/\"><script>)", "a&quot;b"},
        {"[sem fim](http://x.pt", "[sem fim](http://x.pt"},
    };
    for (const auto &r : rows)
        EXPECT_EQ(InlineMarkdown::toHtml(QString::fromUtf8(r.text)), QString::fromUtf8(r.html)) << r.text;
}

TEST(InlineMarkdown, OpensOnlyWebAndMailAddresses)
{
    const struct {
        const char *url;
        bool allowed;
    } rows[] = {{"http://exemplo.pt", true}, {"HTTPS://exemplo.pt/x", true}, {"mailto:a@b.pt", true},
                {"https://", false}, {"javascript:alert(1)", false}, {"file:///etc/passwd", false},
                {"ftp://exemplo.pt", false}, {"/relativo", false}, {"", false}, {"mailto:", false}};
    for (const auto &r : rows)
        EXPECT_EQ(InlineMarkdown::allowedLink(QString::fromUtf8(r.url)), r.allowed) << r.url;
}

TEST(InlineMarkdown, OpenersWithoutClosersStayAsTyped)
{
    // Each marker follows a space or starts the text and touches a letter, so it can open but not
    // close: 2,000 openers in 6,500 characters, all expected back unchanged.
    const QString text = QStringLiteral("*a _b ~~c [d ").repeated(500);
    EXPECT_EQ(InlineMarkdown::toHtml(text), text);
}
