#pragma once
// What the Architect chat's AI may propose for the active space's plan, and
// the one place that decides whether a proposal can be made real: the size,
// the floor and wall colours, and one new piece of furniture.
#include "office/studio.h"

#include <exception>

// A failure of the AI features, carrying one Portuguese sentence that the
// screens show word for word.
class AIError : public std::exception {
public:
    explicit AIError(QString text) : m_text(std::move(text)), m_what(m_text.toUtf8()) {}
    const QString &message() const { return m_text; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_text;
    QByteArray m_what;
};

struct AIProposal {
    QString message;
    std::optional<qint64> width;
    std::optional<qint64> depth;
    std::optional<QString> floor;
    std::optional<QString> wall;
    std::optional<QString> furniture; // a furniture kind's Portuguese name
    std::optional<qint64> x;          // zero-based cell of the new piece
    std::optional<qint64> y;

    AIProposal() = default; // blank, for reading
    explicit AIProposal(QString message, std::optional<qint64> width = std::nullopt,
                        std::optional<qint64> depth = std::nullopt, std::optional<QString> floor = std::nullopt,
                        std::optional<QString> wall = std::nullopt, std::optional<QString> furniture = std::nullopt,
                        std::optional<qint64> x = std::nullopt, std::optional<qint64> y = std::nullopt)
        : message(std::move(message)), width(width), depth(depth), floor(std::move(floor)), wall(std::move(wall)),
          furniture(std::move(furniture)), x(x), y(y) {}

    bool operator==(const AIProposal &) const = default;

    // Whether it proposes anything at all; a cell without furniture does not.
    bool changes() const { return width || depth || floor || wall || furniture; }

    // A changed copy of `studio`, or AIError at the first rule that fails.
    // `studio` itself is never touched.
    Studio apply(const Studio &studio) const;

    // The reply text read strictly as a proposal: anything else (prose,
    // fenced JSON, a number written as text, a fraction for a cell, text
    // after the object) is a plain answer and gives nothing.
    static std::optional<AIProposal> read(const QString &reply);

    static QString sizeMessage();
    static QString floorMessage();
    static QString wallMessage();
    static QString objectMessage();

    template <class F>
    static void fields(F &&f)
    {
        f("message", &AIProposal::message);
        f("width", &AIProposal::width);
        f("depth", &AIProposal::depth);
        f("floor", &AIProposal::floor);
        f("wall", &AIProposal::wall);
        f("furniture", &AIProposal::furniture);
        f("x", &AIProposal::x);
        f("y", &AIProposal::y);
    }
};
JSON_RECORD(AIProposal)
