// Wrapping text on a list's rows sizes itself without a label's own size
// hints: the height it gives for a width must still be a label's, also
// after its text or font changes, and it never gets narrower than a word.
#include "testing.h"

#include "ui/kit.h"
#include "ui/list_text.h"

#include <QFontMetrics>
#include <QLabel>
#include <memory>

namespace {

// A label as a row would make it, wrapping.
template <class Label>
std::unique_ptr<Label> wrapping(const QString &text, Qt::TextFormat format)
{
    auto label = std::make_unique<Label>();
    label->setTextFormat(format);
    label->setWordWrap(true);
    label->setText(text);
    label->setFont(Kit::font(Kit::TextStyle::body));
    return label;
}

const QString words = QString(QStringLiteral("Procedimento de fecho do mês com faturas pendentes ")).repeated(6);
const QString rich = QStringLiteral("<span style=\"white-space: pre-wrap\">Texto com <b>negrito</b>, Inconstitucionalissimamente, e ") + words +
                     QStringLiteral("\n\nSegundo parágrafo.</span>");

TEST(ListText, TakesTheHeightALabelTakesAtEachWidthAsItsTextAndFontChange)
{
    for (const auto &[text, format] : {std::pair{words, Qt::PlainText}, std::pair{rich, Qt::RichText}}) {
        auto own = wrapping<Kit::ListText>(text, format);
        for (int width : {90, 240, 600, 240}) {
            SCOPED_TRACE(width);
            EXPECT_EQ(own->heightForWidth(width), wrapping<QLabel>(text, format)->heightForWidth(width));
        }
        // Asked again at a width it has seen, after a change.
        const QFont large = Kit::font(Kit::TextStyle::title);
        own->setFont(large);
        auto label = wrapping<QLabel>(text, format);
        label->setFont(large);
        EXPECT_EQ(own->heightForWidth(240), label->heightForWidth(240));
        EXPECT_GT(own->heightForWidth(240), wrapping<QLabel>(text, format)->heightForWidth(240));
        own->setText(QStringLiteral("Curto"));
        label->setText(QStringLiteral("Curto"));
        EXPECT_EQ(own->heightForWidth(240), label->heightForWidth(240));
    }
}

TEST(ListText, IsNeverNarrowerThanItsWidestWord)
{
    const QString word = QStringLiteral("Inconstitucionalissimamente");
    auto own = wrapping<Kit::ListText>(QStringLiteral("a ") + word + QStringLiteral(" b"), Qt::PlainText);
    EXPECT_GE(own->minimumSizeHint().width(), QFontMetrics(own->font()).horizontalAdvance(word));
    // Its font grows: so does the word.
    own->setFont(Kit::font(Kit::TextStyle::title));
    EXPECT_GE(own->minimumSizeHint().width(), QFontMetrics(own->font()).horizontalAdvance(word));
}

} // namespace
