/*
 * The page is built once, by the constructor and buildLooks(), and afterwards only shows the
 * model. A change goes one way: a picker, the glasses switch or an advice button hands its action
 * to m_act, which runs it on the editor model and has every control shown again. refresh() is the
 * way back: it reads the draft's architect into the figure, the pickers and the switch. The advice
 * is the one part made anew at each refresh, since its lines and buttons can differ from one plan
 * to the next.
 */
#include "architect/views/architect_look_page.h"

#include "architect/services/architect_editor.h"
#include "office/figure_shape.h"
#include "office/palette.h"
#include "shared/views/sketch_painter.h"
#include "ui/controls.h"
#include "ui/kit.h"
#include "ui/text_size.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>

using namespace ArchitectPanel;

// The Architect's figure, drawn larger than in the office.
class ArchitectFigure : public QWidget {
public:
    explicit ArchitectFigure(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("architectFigure"));
        // The height follows the text size but the drawing keeps its scale of 1.6, so paintEvent()
        // centres the figure instead of measuring from the top.
        setFixedHeight(Kit::textScaled(130));
    }
    void setLook(const Appearance &look)
    {
        m_look = look;
        // Only schedules a repaint, so several looks set in a row before the event loop runs cost
        // one painting, of the last one.
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double k = 1.6;
        // Puts the sketch's point (22, 40) at the centre of the widget. The move comes before the
        // scale and so counts in widget pixels, which is why the offset is multiplied by k. In a
        // widget of 270 by 130 it moves by (99.8, 1), and the scaled point then adds (35.2, 64) to
        // reach (135, 65).
        p.translate(width() / 2.0 - 22 * k, height() / 2.0 - 40 * k);
        p.scale(k, k);
        paintSketch(p, Figure::sketch(m_look, QString(), false, 0));
    }

private:
    Appearance m_look;
};

ArchitectLookPage::ArchitectLookPage(ArchitectEditor &model, Act act, QWidget *parent)
    : QWidget(parent), m_model(model), m_act(std::move(act))
{
    setObjectName(QStringLiteral("architectPage"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(18);
    // Stays empty until the first refresh(). Its place in the column is taken now, so the advice
    // stands above the looks although its body comes later.
    m_advice = new QVBoxLayout;
    m_advice->setSpacing(12);
    col->addLayout(m_advice);
    buildLooks(col);
}

// "O teu Arquiteto": the figure over one picker per trait, and glasses.
void ArchitectLookPage::buildLooks(QVBoxLayout *col)
{
    col->addWidget(Kit::plainLabel(QStringLiteral("O teu Arquiteto"), Kit::TextStyle::boldTitle2, this));
    m_figure = new ArchitectFigure(this);
    col->addWidget(m_figure);
    // The four pickers share one setter: the pointer to member tells setLook() which field of the
    // Appearance receives the value.
    m_skin = picker(QStringLiteral("skinPicker"), QStringLiteral("Pele"), col, m_act,
                    [this](const QString &v) { m_model.setLook(&Appearance::skin, v); });
    m_hair = picker(QStringLiteral("hairPicker"), QStringLiteral("Cabelo"), col, m_act,
                    [this](const QString &v) { m_model.setLook(&Appearance::hair, v); });
    m_hairstyle = picker(QStringLiteral("hairstylePicker"), QStringLiteral("Penteado"), col, m_act,
                         [this](const QString &v) { m_model.setLook(&Appearance::hairstyle, v); });
    m_outfit = picker(QStringLiteral("outfitPicker"), QStringLiteral("Roupa"), col, m_act,
                      [this](const QString &v) { m_model.setLook(&Appearance::outfit, v); });
    m_glasses = new Kit::Switch(QStringLiteral("Óculos"), QStringLiteral("glassesToggle"), this);
    connect(m_glasses, &Kit::Switch::changed, this, [this](bool on) { m_act([=, this] { m_model.setGlasses(on); }); });
    col->addWidget(m_glasses);
    QLabel *note = Kit::secondaryLabel(QStringLiteral("A aparência é guardada com a sala. Personaliza os restantes "
                                                      "agentes em Equipa e postos."),
                                       Kit::TextStyle::caption, this);
    note->setWordWrap(true);
    col->addWidget(note);
}

void ArchitectLookPage::refresh()
{
    refreshAdvice();
    const Appearance &look = m_model.draft.architect;
    m_figure->setLook(look);
    // same() makes each value its own label, so the text the user reads is also the value that
    // setLook() receives.
    Kit::fillPicker(m_skin, same(ArchitectEditor::skins()), look.skin);
    Kit::fillPicker(m_hair, same(ArchitectEditor::hairs()), look.hair);
    Kit::fillPicker(m_hairstyle, same(ArchitectEditor::hairstyles()), look.hairstyle);
    Kit::fillPicker(m_outfit, same(Palette::finishes()), look.outfit);
    m_glasses->setValue(look.glasses);
}

// "Sugestões do Arquiteto": the lines of advice, each with its button.
void ArchitectLookPage::refreshAdvice()
{
    // Rebuilt whole after every action: a followed suggestion leaves the
    // keyboard where it was, or on what comes next.
    QVBoxLayout *advice = Kit::freshBody(m_advice, m_adviceBody, this, 12);
    // freshBody() returns the layout, whose parent widget is the new body. It is kept so that the
    // next refresh can hand it back to be replaced.
    m_adviceBody = advice->parentWidget();
    m_advice->addWidget(m_adviceBody);
    advice->addWidget(Kit::plainLabel(QStringLiteral("Sugestões do Arquiteto"), Kit::TextStyle::headline, m_adviceBody));
    QLabel *lead = Kit::secondaryLabel(QStringLiteral("Conselhos locais atualizados com a planta. Não precisam de API e "
                                                      "só alteram a pré-visualização quando escolhes uma sugestão."),
                                       Kit::TextStyle::caption, m_adviceBody);
    lead->setWordWrap(true);
    advice->addWidget(lead);
    // Indexed by the numeric value of the action, so the order here must match
    // ArchitectAdvice::Action: 1 gives adviceDesk, 4 gives adviceFloor. An action added to the
    // enum needs its entry here too.
    static const QStringList ids{QString(), QStringLiteral("adviceDesk"), QStringLiteral("advicePlant"),
                                 QStringLiteral("adviceArmchair"), QStringLiteral("adviceFloor")};
    const QList<ArchitectAdvice> lines = m_model.advice();
    for (int i = 0; i < lines.size(); ++i) {
        QLabel *text = Kit::plainLabel(lines[i].text, Kit::TextStyle::body, m_adviceBody);
        text->setWordWrap(true);
        text->setObjectName(QStringLiteral("adviceText%1").arg(i));
        advice->addWidget(text);
        if (lines[i].button.isEmpty())
            continue;
        // Copied out because the list of lines is gone when the button is pressed; the button
        // keeps its own copy of the action.
        const ArchitectAdvice::Action action = lines[i].action;
        QPushButton *b = Kit::button(lines[i].button, ids[int(action)], m_adviceBody);
        connect(b, &QPushButton::clicked, this, [=, this] { m_act([=, this] { m_model.follow(action); }); });
        advice->addWidget(b, 0, Qt::AlignLeft);
    }
}
