// The one base64 reader: strict for stored files, and lenient only where
// asked about equals signs beyond the last group's.
#include "testing.h"

#include "core/bytes.h"

#include <optional>

TEST(Base64, ReadsOnlyStrictTextUnlessExcessPaddingIsAllowed)
{
    using Base64::Padding;
    const struct Case {
        const char *text;
        std::optional<QByteArray> exact, excess;
    } cases[] = {
        {"", "", ""},
        {"T2zDoQ==", "Ol\xc3\xa1", "Ol\xc3\xa1"},
        {"T2zD", "Ol\xc3", "Ol\xc3"},
        {"T2zDoUE=", "Ol\xc3\xa1" "A", "Ol\xc3\xa1" "A"},
        {"+/+/", "\xfb\xff\xbf", "\xfb\xff\xbf"},
        // Too many equals signs: one group's worth or more beyond.
        {"T2zDoQ===", std::nullopt, "Ol\xc3\xa1"},
        {"T2zDoQ====", std::nullopt, "Ol\xc3\xa1"},
        {"T2zDoUE==", std::nullopt, "Ol\xc3\xa1" "A"},
        {"T2zD=", std::nullopt, "Ol\xc3"},
        {"T2zD====", std::nullopt, "Ol\xc3"},
        // Too few, a group of one character, or an equals sign inside: never.
        {"T2zDoQ", std::nullopt, std::nullopt},
        {"T2zDoQ=", std::nullopt, std::nullopt},
        {"T2zDo", std::nullopt, std::nullopt},
        {"T2zDo=", std::nullopt, std::nullopt},
        {"T2zDo===", std::nullopt, std::nullopt},
        {"T2zD=Q==", std::nullopt, std::nullopt},
        {"====", std::nullopt, std::nullopt},
        {"=", std::nullopt, std::nullopt},
        // Outside the alphabet: white space, the URL alphabet, other bytes.
        {"T2zD oQ==", std::nullopt, std::nullopt},
        {"T2zD\noQ==", std::nullopt, std::nullopt},
        {"T2z-oQ==", std::nullopt, std::nullopt},
        {"T2z_oQ==", std::nullopt, std::nullopt},
        {"T2z*oQ==", std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Base64::decode(c.text), c.exact);
        EXPECT_EQ(Base64::decode(c.text, Padding::excess), c.excess);
        EXPECT_EQ(Base64::isStrict(c.text), c.exact.has_value());
        // A stored file's bytes take what the strict reader takes, and no more.
        Bytes stored;
        ASSERT_EQ(Bytes::fromBase64(c.text, stored), c.exact.has_value());
        if (c.exact) {
            EXPECT_EQ(stored.data(), *c.exact);
            EXPECT_EQ(stored.size(), c.exact->size());
        }
    }
}

// A long text is checked in blocks: a character outside the alphabet is
// found wherever it lies, on either side of a block's edge and at the end,
// and every character that belongs passes (bytes above 127 included).
TEST(Base64, ALongTextIsRefusedForAnyOneCharacterOutsideTheAlphabet)
{
    const QByteArray good = QByteArray(9999, 'x').toBase64(); // no equals signs
    ASSERT_TRUE(Base64::isStrict(good));
    const QByteArray alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int c = 0; c < 256; ++c) {
        const bool belongs = alphabet.contains(char(c));
        for (const qsizetype at : {qsizetype(0), qsizetype(4095), qsizetype(4096), qsizetype(9000), good.size() - 1}) {
            QByteArray text = good;
            text[at] = char(c);
            SCOPED_TRACE(QStringLiteral("character %1 at %2").arg(c).arg(at).toStdString());
            EXPECT_EQ(Base64::isStrict(text), belongs || (c == '=' && at == text.size() - 1));
        }
    }
}
