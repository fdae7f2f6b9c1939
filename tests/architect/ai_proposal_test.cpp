/*
 * Follows a proposal from JSON text to a changed plan. Reading gives either a complete proposal or
 * nothing at all; applying gives a new Studio or throws an AIError. The helper below turns that
 * error into its text, so one table can list accepted and refused proposals side by side. Rules
 * are checked in a fixed order, and a proposal that breaks two of them reports the first.
 */
#include "testing.h"

#include "architect/ai_proposal.h"
#include "core/json_impl.h"

namespace {

// An empty string stands for success. Only AIError is caught, so any other exception leaves the
// helper instead of passing for a rule's message.
QString failure(const AIProposal &p, const Studio &s)
{
    try {
        (void)p.apply(s);
    } catch (const AIError &e) {
        return e.message();
    }
    return {};
}

const QString sizeText = QStringLiteral("Dimensões inválidas ou incompatíveis com o espaço ocupado.");
const QString floorText = QStringLiteral("Cor de chão desconhecida.");
const QString wallText = QStringLiteral("Cor de parede desconhecida.");
const QString objectText = QStringLiteral("Objeto ou posição inválidos.");

} // namespace

TEST(AIProposal, ReadsStrictlyOrGivesAPlainAnswer)
{
    // A null counts as an absent field and an unknown key is skipped. Encoding leaves absent
    // fields out, so neither comes back in the output.
    const auto only = AIProposal::read(QStringLiteral(R"({"message":"Olá","width":null,"extra":[1,2]})"));
    ASSERT_TRUE(only);
    EXPECT_EQ(only->message, QStringLiteral("Olá"));
    EXPECT_FALSE(only->width);
    EXPECT_FALSE(only->changes());
    EXPECT_EQ(json::encode(*only), QByteArray(R"({"message":"Olá"})"));

    const auto full = AIProposal::read(QStringLiteral(
        R"({"message":"m","width":9,"depth":8,"floor":"Grafite","wall":"Azul","furniture":"Planta","x":1,"y":2})"));
    ASSERT_TRUE(full);
    EXPECT_EQ(*full, AIProposal(QStringLiteral("m"), 9, 8, QStringLiteral("Grafite"), QStringLiteral("Azul"),
                                QStringLiteral("Planta"), 1, 2));
    EXPECT_EQ(AIProposal::read(QString::fromUtf8(json::encode(*full))), full);

    // One bad field spoils the whole object: a proposal is never read in part. The caller then has
    // only the raw text, which the chat stores as a plain answer.
    for (const char *plain : {
             "Claro, posso ajudar.",
             R"({"width":9})",                            // no message
             R"({"message":3})",
             R"({"message":"m","width":"9"})",            // a number written as text
             R"({"message":"m","x":1.5,"furniture":"Planta","y":0})", // a fraction for a cell
             R"({"message":"m","floor":5})",
             R"({"message":"m"} e mais texto)",           // text after the object
             "```json\n{\"message\":\"m\",\"width\":9}\n```",
             R"(["message"])",
         })
        EXPECT_FALSE(AIProposal::read(QString::fromUtf8(plain))) << plain;
}

TEST(AIProposal, ChangesAndTheRulesInTheirOrder)
{
    EXPECT_FALSE(AIProposal(QStringLiteral("m"), {}, {}, {}, {}, {}, 2, 3).changes());
    EXPECT_TRUE(AIProposal(QStringLiteral("m"), {}, {}, QStringLiteral("Azul")).changes());

    Studio seven;
    // A cell without furniture is not a change, so its coordinates are not checked: even 99 and -4
    // return the plan as it was.
    const AIProposal cellOnly(QStringLiteral("m"), {}, {}, {}, {}, {}, 99, -4);
    EXPECT_EQ(cellOnly.apply(seven), seven);

    // Cells count from 0, so a width of 8 ends at column 7 and would leave the chair in column 8
    // outside.
    Studio occupied(10, 10);
    occupied.objects = {RoomObject(Furnishing::chair, 8, 1), RoomObject(Furnishing::rug, 2, 2)};
    Studio walled(10, 10);
    walled.partitions = QList<Partition>{Partition(1, 8, Partition::horizontal(), false)};
    // The room starts at row 3 and is 5 deep, so it needs 3 + 5 = 8 rows: depth 8 fits and depth 7
    // does not.
    Studio roomed(10, 10);
    roomed.zones = QList<RoomZone>{RoomZone(QStringLiteral("Sala"), QString(), 3, 3, 4, 5)};
    // Width 30 is over the limit of 24, so even a proposal that only repaints the floor is refused
    // for its size.
    Studio tooWide(30, 7);

    struct Case {
        const char *name;
        AIProposal p;
        Studio s;
        QString error;
    };
    const auto P = [](std::optional<qint64> w, std::optional<qint64> d, std::optional<QString> f = {},
                      std::optional<QString> wall = {}, std::optional<QString> k = {}, std::optional<qint64> x = {},
                      std::optional<qint64> y = {}) { return AIProposal(QStringLiteral("m"), w, d, f, wall, k, x, y); };
    // Width passes at 5 and 24 and fails at 4 and 25. Names must match in case, but a letter
    // followed by a combining accent equals the single accented letter. A rug may share a cell
    // with another kind of object, whichever came first; two rugs may not, nor may a plant and a
    // chair.
    const QList<Case> cases = {
        {"width 4", P(4, {}), seven, sizeText},
        {"width 25", P(25, {}), seven, sizeText},
        {"depth 25", P({}, 25), seven, sizeText},
        {"width 5", P(5, {}), seven, {}},
        {"width 24 depth 24", P(24, 24), seven, {}},
        {"object outside", P(8, {}, QStringLiteral("Azul")), occupied, sizeText},
        {"partition outside", P({}, 8), walled, sizeText},
        {"room outside", P({}, 7), roomed, sizeText},
        {"room just fits", P({}, 8), roomed, {}},
        {"present width out of range", P({}, {}, QStringLiteral("Azul")), tooWide, sizeText},
        {"floor ok", P({}, {}, QStringLiteral("Grafite")), seven, {}},
        {"floor lower case", P({}, {}, QStringLiteral("grafite")), seven, floorText},
        {"floor and wall bad", P({}, {}, QStringLiteral("Lima"), QStringLiteral("Rosa")), seven, floorText},
        {"wall bad", P({}, {}, {}, QStringLiteral("Rosa")), seven, wallText},
        {"wall decomposed accent", P({}, {}, {}, QStringLiteral("Sa\u0301lvia")), seven, {}},
        {"no y", P({}, {}, {}, {}, QStringLiteral("Planta"), 1), seven, objectText},
        {"kind lower case", P({}, {}, {}, {}, QStringLiteral("planta"), 1, 1), seven, objectText},
        {"no such kind", P({}, {}, {}, {}, QStringLiteral("Piano"), 1, 1), seven, objectText},
        {"negative x", P({}, {}, {}, {}, QStringLiteral("Planta"), -1, 1), seven, objectText},
        {"outside the new size", P(5, {}, {}, {}, QStringLiteral("Planta"), 6, 1), seven, objectText},
        {"rug on chair", P({}, {}, {}, {}, QStringLiteral("Tapete"), 8, 1), occupied, {}},
        {"chair on rug", P({}, {}, {}, {}, QStringLiteral("Cadeira"), 2, 2), occupied, {}},
        {"rug on rug", P({}, {}, {}, {}, QStringLiteral("Tapete"), 2, 2), occupied, objectText},
        {"plant on chair", P({}, {}, {}, {}, QStringLiteral("Planta"), 8, 1), occupied, objectText},
    };
    for (const Case &c : cases) {
        const Studio before = c.s;
        EXPECT_EQ(failure(c.p, c.s), c.error) << c.name;
        EXPECT_EQ(c.s, before) << c.name;
    }
}

TEST(AIProposal, AppliedChangesTouchOnlyTheirFields)
{
    Studio plan(10, 9, QStringLiteral("Areia"), QStringLiteral("Sálvia"), QStringLiteral("Liso"));
    plan.objects = {RoomObject(Furnishing::desk, 1, 1, 2, QStringLiteral("Nogueira"))};
    // Column 11 exists only once the width has become 12, as the old plan ends at column 9. The
    // cell is therefore checked against the new size.
    const AIProposal p(QStringLiteral("m"), 12, {}, QStringLiteral("Grafite"), {}, QStringLiteral("Planta"), 11, 0);
    const Studio a = p.apply(plan);
    const Studio b = p.apply(plan);
    EXPECT_EQ(a.width, 12);
    EXPECT_EQ(a.depth, 9);
    EXPECT_EQ(a.floor, QStringLiteral("Grafite"));
    EXPECT_EQ(a.wall, QStringLiteral("Sálvia"));
    EXPECT_EQ(a.pattern, QStringLiteral("Liso"));
    ASSERT_EQ(a.objects.size(), 2);
    EXPECT_EQ(a.objects[0], plan.objects[0]);
    EXPECT_EQ(a.objects[1].kind, Furnishing::plant);
    EXPECT_EQ(a.objects[1].rotation, 0);
    EXPECT_EQ(a.objects[1].finish, QStringLiteral("Carvalho"));
    // Each call to apply makes a new object with its own id, so two results of one proposal are
    // not equal.
    EXPECT_NE(a.objects[1].id, b.objects[1].id);
}
