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
        // Senders write in the charset of their language; every charset the
        // platform knows is read as such, in either encoding.
        {"=?windows-1250?B?jmx1nW916Gv9IGv58g==?=", "Žluťoučký kůň"},
        {"=?Windows-1250?Q?=8Elu=9Dou=E8k=FD_k=F9=F2?=", "Žluťoučký kůň"},
        {"=?windows-1251?B?z/Do4uXyLCDs6PA=?=", "Привет, мир"},
        {"=?WINDOWS-1251?q?=CF=F0=E8=E2=E5=F2=2C_=EC=E8=F0?=", "Привет, мир"},
        {"=?ISO-2022-JP?B?GyRCJDMkcyRLJEEkTxsoQg==?=", "こんにちは"},
        {"=?iso-2022-jp?Q?=1B=24B=243=24s=24K=24A=24O=1B=28B?=", "こんにちは"},
        {"Re: =?windows-1252?Q?caf=E9?=", "Re: café"},
        {"=?ISO-8859-1?Q?Ol=E1?=", "Olá"},
        // Text labelled GB2312 often holds characters only GBK has (the
        // last one here): every name of that family reads as GB18030.
        {"=?gb2312?B?086yyZjl?=", "游采樺"},
        {"=?GB_2312-80?B?086yyZjl?=", "游采樺"},
        {"=?x-gbk?Q?=D3=CE=B2=C9=98=E5?=", "游采樺"},
        {"=?GBK?B?086yyZjl?=", "游采樺"},
        {"=?gb2312?B?1tDOxA==?=", "中文"},
        {"=?gb18030?B?T2yooiDW0M7E?=", "Olá 中文"},
        // A language after the charset (RFC 2231) names no other charset.
        {"=?windows-1250*cs?Q?k=F9=F2?=", "kůň"},
        // A charset no converter knows is read as UTF-8, when it is UTF-8.
        {"=?x-desconhecido?B?T2zDoQ==?=", "Olá"},
        {"=?x-desconhecido?Q?caf=E9?=", "=?x-desconhecido?Q?caf=E9?="},
        // Bytes that are not text in the charset named leave the word as it came.
        {"=?us-ascii?Q?caf=E9?=", "=?us-ascii?Q?caf=E9?="},
        {"=?Shift_JIS?B?gqD/?=", "=?Shift_JIS?B?gqD/?="},
        // Undecodable words stay as they are.
        {"=?utf-8?B?T2z*oQ==?=", "=?utf-8?B?T2z*oQ==?="},
        {"=?utf-8?B?T2zDoQ?=", "=?utf-8?B?T2zDoQ?="},
        // Equals signs beyond those the last group needs, as some mailers
        // send them (bounces among them), are read past; one too few, or
        // one inside the text, still leaves the word as it came.
        {"=?ISO-2022-JP?B?GyRCR1tBd0lURz0bKEI==?=", "配送不能"},
        {"=?ISO-2022-JP?B?GyRCMDhAaElUTEAbKEIK=?=", "宛先不明\n"},
        {"=?utf-8?B?T2zDoQ====?=", "Olá"},
        {"=?utf-8?B?T2zDoQ=?=", "=?utf-8?B?T2zDoQ=?="},
        {"=?utf-8?B?T2zDo=?=", "=?utf-8?B?T2zDo=?="},
        {"=?utf-8?B?T2zD=Q==?=", "=?utf-8?B?T2zD=Q==?="},
        {"=?utf-8?Q?a=?=", "a="},
        {"=?utf-8?Q?a=zz?=", "a=zz"},
        {"sem palavras", "sem palavras"},
        // A long subject split into encoded words reads as one text...
        {"=?UTF-8?Q?Fatura_de_?= =?UTF-8?Q?dezembro?=", "Fatura de dezembro"},
        {"=?UTF-8?B?T2zDoQ==?=\r\n\t =?UTF-8?Q?_mundo?=", "Olá mundo"},
        // A character cut between two words, as mailers cut it, is read
        // whole: the bytes of neighbouring words of one charset go together,
        // whatever the words' encodings or languages.
        {"=?utf-8*sl?Q?Doma=C4=8De?= =?utf-8*sl?Q?_omre=C5?= =?UTF-8*SL?Q?=BEje?=", "Domače omrežje"},
        {"=?UTF-8?B?T2zD?=\r\n =?UTF-8?B?oQ==?=", "Olá"},
        {"=?utf-8?B?T2zD?= =?utf-8?Q?=A1?=", "Olá"},
        // Bytes of two charsets are not read together; a run that does not
        // read whole is read word by word.
        {"=?utf-8?Q?=C3?= =?iso-8859-1?Q?=A1?=", "=?utf-8?Q?=C3?= ¡"},
        {"=?utf-8?Q?caf=C3=A9?= =?utf-8?Q?=FF?=", "café =?utf-8?Q?=FF?="},
        // ...but white space next to plain text, or to a word left encoded, stays.
        {"=?UTF-8?Q?a?= b =?UTF-8?Q?c?=", "a b c"},
        {"=?UTF-8?Q?a?= =?x?B?*?=", "a =?x?B?*?="},
        // A decoded text is not decoded again.
        {"=?UTF-8?Q?=3D=3Futf-8=3FQ=3Fx=3F=3D?=", "=?utf-8?Q?x?="},
    };
    for (const auto &c : cases)
        EXPECT_EQ(decodeWords(QByteArray(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(MailParsing, ReadsSubjectFromAndDateOfAHeaderBlock)
{
    const MailHeader h = header(QByteArrayLiteral("Subject: Reunião: =?UTF-8?Q?pr=C3=B3xima?=\r\n"
                                                  "  semana\r\n"
                                                  "From: =?iso-8859-1?Q?Jos=E9?= <jose@x.pt>\r\n"
                                                  "Date:\t=?UTF-8?Q?x?= Mon, 1 Dec 2026 \r\n"
                                                  "Message-ID: <1@x>\r\n"
                                                  "\r\n"),
                                QStringLiteral("id"), true);
    EXPECT_EQ(h, MailHeader(QStringLiteral("id"), QStringLiteral("Reunião: próxima  semana"),
                            QStringLiteral("José <jose@x.pt>"), QStringLiteral("=?UTF-8?Q?x?= Mon, 1 Dec 2026"), true));

    // Encoded words in other charsets, as a sender writes them.
    EXPECT_EQ(header(QByteArrayLiteral("Subject: =?windows-1251?B?z/Do4uXyLCDs6PA=?=\r\n"
                                    "From: =?ISO-2022-JP?B?GyRCJDMkcyRLJEEkTxsoQg==?= <a@b.jp>\r\n"),
                     {}, true),
              MailHeader({}, QStringLiteral("Привет, мир"), QStringLiteral("こんにちは <a@b.jp>"), {}, true));
    EXPECT_EQ(header(QByteArrayLiteral("Subject: =?gb2312?B?086yyZjl?=\r\nFrom: =?gb2312?B?086yyZjl?= <y@c.cn>\r\n"), {}, true),
              MailHeader({}, QStringLiteral("游采樺"), QStringLiteral("游采樺 <y@c.cn>"), {}, true));

    // No Subject at all, against an empty one.
    EXPECT_EQ(header(QByteArray(), QStringLiteral("i"), false), MailHeader(QStringLiteral("i"), QStringLiteral("Sem assunto"), {}, {}, false));
    EXPECT_EQ(header(QByteArrayLiteral("Subject:\r\n"), QStringLiteral("i"), false).title, QString());

    // The later of two fields wins; names are case-blind; a name with white
    // space before its colon is not that name; bare line feeds make one line.
    EXPECT_EQ(header(QByteArrayLiteral("SUBJECT: um\r\nsubject: dois\r\nFrom : x\r\n"), {}, true).title, QStringLiteral("dois"));
    EXPECT_EQ(header(QByteArrayLiteral("SUBJECT: um\r\nFrom : x\r\n"), {}, true).from, QString());
    EXPECT_EQ(header(QByteArrayLiteral("Subject: a\nFrom: b\n"), {}, true).title, QStringLiteral("a\nFrom: b\n"));
}

TEST(MailParsing, ReadsEachFieldAndEachWordInItsOwnCharset)
{
    // Some mailers (Eudora among them) put 8-bit bytes unencoded inside an
    // encoded word: they are the word's bytes, read in its charset. Text
    // outside the words is UTF-8, or Latin-1 in a field where it is not.
    const struct {
        const char *in, *out;
    } cases[] = {
        {"=?iso-8859-1?Q?Fr\xf6sche?=", "Frösche"},
        {"=?iso-8859-1?Q?Caf\xe9_da_manh\xe3?=", "Café da manhã"},
        {"=?windows-1252?Q?caf\xe9_=80_12?=", "café € 12"},
        {"=?utf-8?Q?Caf\xc3\xa9?=", "Café"},
        {"Orçamento n.º 7 =?iso-8859-1?Q?Fr\xf6sche?=", "Orçamento n.º 7 Frösche"},
        {"Jos\xe9 =?utf-8?Q?Gon=C3=A7alves?=", "José Gonçalves"},
        // A word left encoded reads as the text around it does.
        {"Orçamento =?utf-8?B?Çx?=", "Orçamento =?utf-8?B?Çx?="},
        {"=?utf-8?Q?Caf\xe9?=", "=?utf-8?Q?Café?="},
    };
    for (const auto &c : cases)
        EXPECT_EQ(decodeWords(QByteArray(c.in)), QString::fromUtf8(c.out)) << c.in;

    const MailHeader h = header(QByteArrayLiteral("Subject: Orçamento da construção\r\n"
                                                  "From: Jos\xe9 Gon\xe7" "alves <jose@x.pt>\r\n"
                                                  "Date: \xa0Ter\xe7" "a, 9 Dez 2025\r\n"),
                                QStringLiteral("id"), true);
    EXPECT_EQ(h, MailHeader(QStringLiteral("id"), QStringLiteral("Orçamento da construção"),
                            QStringLiteral("José Gonçalves <jose@x.pt>"), QStringLiteral("Terça, 9 Dez 2025"), true));
}
