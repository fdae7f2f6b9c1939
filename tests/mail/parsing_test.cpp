#include "testing.h"

#include "mail/mail_parsing.h"

using namespace MailParsing;

TEST(MailParsing, QuotesLoginArgumentsAndRefusesControlCharacters)
{
    EXPECT_EQ(quoted(QStringLiteral("a\"b\\c")), QByteArray(R"("a\"b\\c")"));
    EXPECT_EQ(quoted(QString()), QByteArray(R"("")"));
    EXPECT_EQ(quoted(QStringLiteral("joão@exemplo.pt")), QByteArray("\"jo\xc3\xa3o@exemplo.pt\""));
    // A CR LF in a password must never end LOGIN and start another command.
    for (const char *bad : {"x\r\nS0002 SELECT INBOX", "tab\there", "nul\x7f", "a\nb"})
        EXPECT_EQ(refusal([&] { quoted(QString::fromLatin1(bad)); }), QStringLiteral("A conta contém caracteres inválidos."))
            << bad;
}

TEST(MailParsing, DecodesEncodedWords)
{
    const struct {
        const char *in, *out;
    } cases[] = {
        {"=?UTF-8?B?T2zDoQ==?=", "Olá"},
        {"=?iso-8859-1?Q?Ol=E1_mundo?=", "Olá mundo"},
        {"=?utf-8?q?caf=C3=A9?=", "café"},
        {"Re: =?utf-8?q?caf=C3=A9?= amanhã", "Re: café amanhã"},
        // Undecodable words stay as they are.
        {"=?windows-1252?Q?caf=E9?=", "=?windows-1252?Q?caf=E9?="},
        {"=?utf-8?B?T2z*oQ==?=", "=?utf-8?B?T2z*oQ==?="},
        {"=?utf-8?B?T2zDoQ?=", "=?utf-8?B?T2zDoQ?="},
        {"=?utf-8?Q?a=?=", "a="},
        {"=?utf-8?Q?a=zz?=", "a=zz"},
        {"sem palavras", "sem palavras"},
        // A long subject split into encoded words reads as one text...
        {"=?UTF-8?Q?Fatura_de_?= =?UTF-8?Q?dezembro?=", "Fatura de dezembro"},
        {"=?UTF-8?B?T2zDoQ==?=\r\n\t =?UTF-8?Q?_mundo?=", "Olá mundo"},
        // ...but white space next to plain text, or to a word left encoded, stays.
        {"=?UTF-8?Q?a?= b =?UTF-8?Q?c?=", "a b c"},
        {"=?UTF-8?Q?a?= =?x?B?*?=", "a =?x?B?*?="},
        // A decoded text is not decoded again.
        {"=?UTF-8?Q?=3D=3Futf-8=3FQ=3Fx=3F=3D?=", "=?utf-8?Q?x?="},
    };
    for (const auto &c : cases)
        EXPECT_EQ(decodeWords(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(MailParsing, ReadsSubjectFromAndDateOfAHeaderBlock)
{
    const MailHeader h = header(QStringLiteral("Subject: Reunião: =?UTF-8?Q?pr=C3=B3xima?=\r\n"
                                               "  semana\r\n"
                                               "From: =?iso-8859-1?Q?Jos=E9?= <jose@x.pt>\r\n"
                                               "Date:\t=?UTF-8?Q?x?= Mon, 1 Dec 2026 \r\n"
                                               "Message-ID: <1@x>\r\n"
                                               "\r\n"),
                                QStringLiteral("id"), true);
    EXPECT_EQ(h, MailHeader(QStringLiteral("id"), QStringLiteral("Reunião: próxima  semana"),
                            QStringLiteral("José <jose@x.pt>"), QStringLiteral("=?UTF-8?Q?x?= Mon, 1 Dec 2026"), true));

    // No Subject at all, against an empty one.
    EXPECT_EQ(header(QString(), QStringLiteral("i"), false), MailHeader(QStringLiteral("i"), QStringLiteral("Sem assunto"), {}, {}, false));
    EXPECT_EQ(header(QStringLiteral("Subject:\r\n"), QStringLiteral("i"), false).title, QString());

    // The later of two fields wins; names are case-blind; a name with white
    // space before its colon is not that name; bare line feeds make one line.
    EXPECT_EQ(header(QStringLiteral("SUBJECT: um\r\nsubject: dois\r\nFrom : x\r\n"), {}, true).title, QStringLiteral("dois"));
    EXPECT_EQ(header(QStringLiteral("SUBJECT: um\r\nFrom : x\r\n"), {}, true).from, QString());
    EXPECT_EQ(header(QStringLiteral("Subject: a\nFrom: b\n"), {}, true).title, QStringLiteral("a\nFrom: b\n"));
}
