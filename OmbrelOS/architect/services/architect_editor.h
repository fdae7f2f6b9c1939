#pragma once
// The Architect's floor-plan editor without its screen: a draft copy of the
// active space's plan, the tools that edit it, undo and redo, and the one
// approval that writes it back through the store. Every tool reports its
// outcome by replacing `note`; none throws or raises an alert. Nothing
// reaches the world before `save()` succeeds.
#include "office/studio.h"

#include <QStringList>
#include <functional>

class Store;
struct World;

// One line of the Architect's advice, with its button when it has one.
struct ArchitectAdvice {
    enum class Action { none, desk, plant, armchair, floor };
    QString text;
    QString button; // empty: a line without a button
    Action action = Action::none;
    bool operator==(const ArchitectAdvice &) const = default;
};

class ArchitectEditor {
public:
    // Tabs of the side panel.
    static QString spaceTab() { return QStringLiteral("Espaço"); }
    static QString objectsTab() { return QStringLiteral("Objetos"); }
    static QString architectTab() { return QStringLiteral("Arquiteto"); }
    // Plan tools, in the order the picker offers them.
    static QStringList buildTools();
    // Wall directions: (label, stored value).
    static QList<std::pair<QString, QString>> wallAxes();
    static QStringList patterns();
    static QStringList skins();
    static QStringList hairs();
    static QStringList hairstyles();
    static constexpr qint64 minSize = 5;
    static constexpr qint64 maxSize = 24;

    // Takes a snapshot of the store's current plan and room name; later
    // changes to the world elsewhere do not reach the draft.
    explicit ArchitectEditor(Store &store);

    Store &store() const { return m_store; }

    // ---- State --------------------------------------------------------
    Studio draft;
    QString roomName;
    std::optional<QUuid> selection;
    std::optional<Furnishing> placing;
    bool moving = false;
    QString finish = QStringLiteral("Carvalho");
    QString note = QStringLiteral("Escolhe um objeto no catálogo e clica numa célula livre.");
    QList<Studio> history;
    QList<Studio> future;
    QString tab = spaceTab();
    bool showApproval = false;
    bool plan = true;
    QString buildTool = QStringLiteral("Selecionar");
    QString search;
    QString wallAxis = Partition::vertical();
    QString selectedPerson = QStringLiteral("Arquiteto");

    // ---- Derived ------------------------------------------------------
    // The store's world with the draft plan and the room name as typed.
    World preview() const;
    // The selected piece of the draft, if it still exists.
    std::optional<RoomObject> chosen() const;
    // The kind a click on a cell would put down: the placing kind, else the
    // kind of the piece being moved.
    std::optional<Furnishing> armedKind() const;

    // ---- History ------------------------------------------------------
    // The one path by which the plan changes: an edit that leaves the plan
    // equal records nothing and keeps the redo stack.
    void change(const std::function<void(Studio &)> &edit);
    void undo();
    void redo();

    // ---- Approval -----------------------------------------------------
    bool canReview() const; // the trimmed room name is not empty
    // "7 × 7 células · 0 objetos"
    QString summary() const;
    // The six lines the approval sheet shows, the name as typed.
    QString approvalSummary() const;
    // The line an approved plan leaves in the decision log.
    static QString decisionLine(const QString &roomName, const Studio &plan);
    // Writes the trimmed room name, the plan and the decision line in one
    // commit. Closes the approval in every case; false leaves the draft and
    // both stacks as they were, with the store's error set.
    bool save();

    // Status line icon: "plus.circle" while placing, "move.3d" while
    // moving, else "cursorarrow".
    QString statusSymbol() const;
    // What that icon means, in words, for whoever cannot see it.
    QString statusWords() const;

    // ---- Clicks on the plan -------------------------------------------
    void planClick(qint64 x, qint64 y);
    void select(const QUuid &id);

    // ---- Space controls -----------------------------------------------
    // Whatever the new tool, disarms placing and moving and shows the plan.
    void setBuildTool(const QString &tool);
    // A width (or depth) that leaves anything outside is refused with a note.
    void setDimension(bool width, qint64 value);
    bool canUnify() const;
    void unify();
    // Sets one text field of the plan (floor, wall, pattern).
    void setText(QString Studio::*field, const QString &value);
    void openCatalogue() { tab = objectsTab(); }

    // ---- Furniture controls -------------------------------------------
    // The catalogue kinds matching `search`, in catalogue order.
    QList<Furnishing> catalogue() const;
    void arm(Furnishing kind);
    void endTool();
    void startMove();
    void rotate();
    void remove();
    void duplicate();
    void setChosenFinish(const QString &finish);
    // "Mesa · 1, 1"
    static QString title(const RoomObject &object);
    // "Orientação: 90°"
    static QString orientation(const RoomObject &object);

    // ---- Appearance ---------------------------------------------------
    void setLook(QString Appearance::*field, const QString &value);
    void setGlasses(bool on);

    // ---- Advice -------------------------------------------------------
    // The lines after the heading and the explanation, in order.
    QList<ArchitectAdvice> advice() const;
    void follow(ArchitectAdvice::Action action);

private:
    void cell(qint64 x, qint64 y);
    void wallEdit(qint64 x, qint64 y);
    void armFor(Furnishing kind, const QString &text);

    Store &m_store;
};
