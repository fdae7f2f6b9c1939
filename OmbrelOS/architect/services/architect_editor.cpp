/*
 * Edits a draft of the active space's plan in memory and hands it to the store only in save().
 * Plan edits go through change(), which keeps the previous draft for undo() and redo(). A click
 * enters at planClick() and goes on to wallEdit(), cell() or select(), depending on the tool in
 * hand. That tool is the shared state of buildTool, placing, moving and selection; a move needs a
 * selection that still names a piece of the draft, so the methods that swap the draft or take the
 * piece away also end the move.
 */
#include "architect/services/architect_editor.h"

#include "core/text.h"
#include "office/palette.h"
#include "world/store.h"

namespace {

// The Portuguese labels are also the tools' values: buildTool holds one of them and isWallTool()
// compares text, so a changed label must change everywhere it is written.
const QString wallTool = QStringLiteral("Parede");
const QString doorTool = QStringLiteral("Porta");
const QString eraseTool = QStringLiteral("Apagar parede");
const QString occupied = QStringLiteral("Esta célula está ocupada. Escolhe outra.");
const QString pickOne = QStringLiteral("Seleciona um objeto para o editar.");

bool isWallTool(const QString &tool)
{
    return tool == wallTool || tool == doorTool || tool == eraseTool;
}

// A whole number written in plain decimal, also where adding to it or
// multiplying it would overflow 64 bits.
QString decimal(__int128 v)
{
    // The loop below yields no digit for zero, so zero is answered here.
    if (v == 0)
        return QStringLiteral("0");
    const bool negative = v < 0;
    QString digits;
    while (v != 0) {
        // The remainder takes the sign of the number, so each digit is made positive instead of
        // negating v, which would overflow for the smallest value. -123 gives -3, -2 and -1,
        // prepended as "123", and the sign is added last.
        const int d = int(v % 10);
        digits.prepend(QChar(u'0' + (d < 0 ? -d : d)));
        v /= 10;
    }
    return negative ? QLatin1Char('-') + digits : digits;
}

// Gives a pointer into the list itself, valid only until pieces are added or removed; the callers
// use it inside one change() edit. Null when there is no id or no such piece.
RoomObject *objectWithId(Studio &s, const std::optional<QUuid> &id)
{
    if (!id)
        return nullptr;
    for (RoomObject &o : s.objects)
        if (o.id == *id)
            return &o;
    return nullptr;
}

} // namespace

QStringList ArchitectEditor::buildTools()
{
    return {QStringLiteral("Selecionar"), wallTool, doorTool, eraseTool};
}

// Each pair holds the label to show and then the axis value that a Partition stores.
QList<std::pair<QString, QString>> ArchitectEditor::wallAxes()
{
    return {{QStringLiteral("Vertical · lado direito"), Partition::vertical()},
            {QStringLiteral("Horizontal · lado inferior"), Partition::horizontal()}};
}

QStringList ArchitectEditor::patterns() { return {QStringLiteral("Quadrados"), QStringLiteral("Liso")}; }
QStringList ArchitectEditor::skins()
{
    return {QStringLiteral("Claro"), QStringLiteral("Mel"), QStringLiteral("Escuro pele")};
}
QStringList ArchitectEditor::hairs()
{
    return {QStringLiteral("Escuro"), QStringLiteral("Castanho"), QStringLiteral("Loiro"), QStringLiteral("Branco")};
}
QStringList ArchitectEditor::hairstyles()
{
    return {QStringLiteral("Curto"), QStringLiteral("Comprido"), QStringLiteral("Sem cabelo")};
}

ArchitectEditor::ArchitectEditor(Store &store)
    : draft(store.world().environment()), roomName(store.world().spaceName), m_store(store)
{
}

// ---- Derived --------------------------------------------------------------

World ArchitectEditor::preview() const
{
    // A copy of the whole world with the draft put in, so the unsaved plan can be drawn while the
    // store keeps its own.
    World w = m_store.world();
    w.studio = draft;
    w.spaceName = roomName;
    return w;
}

// Looked up in the draft on each call, so a selection whose piece has gone gives nothing instead
// of an old copy.
std::optional<RoomObject> ArchitectEditor::chosen() const
{
    if (!selection)
        return std::nullopt;
    for (const RoomObject &o : draft.objects)
        if (o.id == *selection)
            return o;
    return std::nullopt;
}

// The kind the next click would put down, whether new or carried. cell() and select() need it
// because rugs follow a different rule from other furniture.
std::optional<Furnishing> ArchitectEditor::armedKind() const
{
    if (placing)
        return placing;
    if (moving)
        if (const auto c = chosen())
            return c->kind;
    return std::nullopt;
}

// ---- History --------------------------------------------------------------

void ArchitectEditor::change(const std::function<void(Studio &)> &edit)
{
    // The edit runs on a copy so that it can be compared with the draft: choosing the floor
    // already in use changes nothing and leaves no empty undo step.
    Studio copy = draft;
    edit(copy);
    if (copy == draft)
        return;
    history.append(draft);
    // The undone plans grew from the draft being replaced; a redo after this edit would silently
    // throw the edit away.
    future.clear();
    draft = std::move(copy);
}

void ArchitectEditor::undo()
{
    if (history.isEmpty())
        return;
    // The current draft is put aside before it is overwritten. With history [A] and draft B, undo
    // leaves draft A and future [B], and redo turns that round.
    future.append(draft);
    draft = history.takeLast();
    // The restored plan may not hold the selected piece, so the selection and any move of it end
    // here.
    selection.reset();
    moving = false;
}

void ArchitectEditor::redo()
{
    if (future.isEmpty())
        return;
    history.append(draft);
    draft = future.takeLast();
    selection.reset();
    moving = false;
}

// ---- Approval -------------------------------------------------------------

bool ArchitectEditor::canReview() const { return !roomName.trimmed().isEmpty(); }

QString ArchitectEditor::summary() const
{
    return QStringLiteral("%1 × %2 células · %3 objetos")
        .arg(decimal(draft.width), decimal(draft.depth), decimal(draft.objects.size()));
}

QString ArchitectEditor::approvalSummary() const
{
    return roomName + QStringLiteral("\nDimensões: ") + decimal(draft.width) + QStringLiteral(" × ") +
           decimal(draft.depth) + QStringLiteral("\nChão: ") + draft.floor + QStringLiteral(", ") +
           draft.pattern.toLower() + QStringLiteral("\nParedes: ") + draft.wall + QStringLiteral("\nObjetos: ") +
           decimal(draft.objects.size()) + QStringLiteral("\nAparência do Arquiteto incluída.");
}

QString ArchitectEditor::decisionLine(const QString &roomName, const Studio &plan)
{
    return QStringLiteral("Arquiteto · espaço aprovado: ") + roomName + QStringLiteral(", ") + decimal(plan.width) +
           QStringLiteral(" × ") + decimal(plan.depth) + QStringLiteral(", ") + decimal(plan.objects.size()) +
           QStringLiteral(" objetos, chão ") + plan.floor + QStringLiteral(", paredes ") + plan.wall +
           QStringLiteral(".");
}

bool ArchitectEditor::save()
{
    const Studio plan = draft;
    const QString name = roomName;
    // Name, plan and decision go in one commit. The decision line uses w.spaceName after the trim,
    // so it quotes the name as stored.
    const bool saved = m_store.commit([&](World &w) {
        w.spaceName = name.trimmed();
        w.studio = plan;
        w.decisions.append(decisionLine(w.spaceName, plan));
    });
    // The approval closes whether or not the commit worked; the draft is untouched, so a failed
    // save can be tried again.
    showApproval = false;
    return saved;
}

namespace {
// The status line's tool, as an index of the tables below: placing wins
// over moving, moving over selecting.
int statusTool(const ArchitectEditor &e) { return e.placing ? 0 : e.moving ? 1 : 2; }
} // namespace

QString ArchitectEditor::statusSymbol() const
{
    // The order must match the indexes of statusTool(): 0 placing, 1 moving, 2 selecting. The
    // words below follow the same order.
    static const QString symbols[] = {QStringLiteral("plus.circle"), QStringLiteral("move.3d"),
                                      QStringLiteral("cursorarrow")};
    return symbols[statusTool(*this)];
}

QString ArchitectEditor::statusWords() const
{
    static const QString words[] = {QStringLiteral("A colocar objetos"), QStringLiteral("A mover o objeto"),
                                    QStringLiteral("A selecionar")};
    return words[statusTool(*this)];
}

// ---- Clicks on the plan ---------------------------------------------------

void ArchitectEditor::wallEdit(qint64 x, qint64 y)
{
    const QString tool = buildTool;
    const QString axis = wallAxis;
    change([&](Studio &s) {
        QList<Partition> pieces = s.partitions.value_or(QList<Partition>());
        // Whatever stands on this cell and axis goes first, so an edge never collects a second
        // piece: a door put on a wall replaces it, and erasing is the same step without the
        // append. A piece on the cell's other axis stays.
        pieces.removeIf([&](const Partition &p) { return p.x == x && p.y == y && p.axis == axis; });
        if (tool != eraseTool)
            pieces.append(Partition(x, y, axis, tool == doorTool));
        s.partitions = pieces;
    });
}

void ArchitectEditor::planClick(qint64 x, qint64 y)
{
    // Wall tools are tested before an armed piece and before selecting, so while one is chosen a
    // click never picks up furniture.
    if (isWallTool(buildTool)) {
        wallEdit(x, y);
        note = QStringLiteral("Divisória atualizada na pré-visualização. Aprova para guardar.");
        return;
    }
    if (placing || moving) {
        cell(x, y);
        return;
    }
    // Two passes, because a rug can share its cell with other furniture. With a rug and a desk
    // both at 2, 3 the first pass finds the desk; the rug is found only when nothing else stands
    // there.
    const RoomObject *found = nullptr;
    for (const RoomObject &o : draft.objects)
        if (o.x == x && o.y == y && o.kind != Furnishing::rug) {
            found = &o;
            break;
        }
    if (!found)
        for (const RoomObject &o : draft.objects)
            if (o.x == x && o.y == y) {
                found = &o;
                break;
            }
    if (found) {
        select(found->id);
        return;
    }
    selection.reset();
    // Cells count from zero but are shown from one, so cell 0, 0 reads "1, 1". The value is
    // widened before the addition so that the largest coordinate cannot overflow.
    note = QStringLiteral("Célula %1, %2 livre.").arg(decimal(__int128(x) + 1), decimal(__int128(y) + 1));
}

void ArchitectEditor::select(const QUuid &id)
{
    const RoomObject *piece = nullptr;
    for (const RoomObject &o : draft.objects)
        if (o.id == id) {
            piece = &o;
            break;
        }
    const std::optional<Furnishing> armed = armedKind();
    // When exactly one of the two is a rug they may share a cell, so the click counts as a click
    // on the cell: an armed desk can go onto a rug, and a rug under a desk. Otherwise the clicked
    // piece is selected and the armed tool is dropped.
    if (piece && armed && ((*armed == Furnishing::rug) != (piece->kind == Furnishing::rug))) {
        cell(piece->x, piece->y);
        return;
    }
    selection = id;
    placing.reset();
    moving = false;
    tab = objectsTab();
    note = QStringLiteral("Objeto selecionado. Podes mover, rodar, duplicar ou retirar.");
}

void ArchitectEditor::cell(qint64 x, qint64 y)
{
    if (!placing && !moving) {
        selection.reset();
        return;
    }
    // A move whose piece is gone (undone, removed) has nothing to carry:
    // it ends without pretending that something moved.
    if (!placing && !chosen()) {
        moving = false;
        note = pickOne;
        return;
    }
    // A carried piece is left out of the occupancy test so that it does not block itself; a new
    // piece has nothing to leave out.
    const std::optional<QUuid> excluded = moving ? selection : std::nullopt;
    if (!draft.canPlace(x, y, excluded, armedKind())) {
        note = occupied;
        return;
    }
    if (placing) {
        // Built outside the edit so that its id is known for the selection. `placing` stays set,
        // so further clicks add more of the same kind until the tool is ended.
        const RoomObject piece(*placing, x, y, 0, finish);
        change([&](Studio &s) { s.objects.append(piece); });
        selection = piece.id;
        note = Furnishings::rawValue(*placing) +
               QStringLiteral(" colocado. Podes colocar outro ou terminar a ferramenta.");
        return;
    }
    // Unlike placing, a move ends after one click. Dropping the piece on its own cell changes
    // nothing, so change() records no undo step.
    const std::optional<QUuid> id = selection;
    change([&](Studio &s) {
        if (RoomObject *o = objectWithId(s, id)) {
            o->x = x;
            o->y = y;
        }
    });
    moving = false;
    note = QStringLiteral("Objeto movido.");
}

// ---- Space controls -------------------------------------------------------

void ArchitectEditor::setBuildTool(const QString &tool)
{
    // An armed piece is let go here; otherwise it would come back into play once the wall tool was
    // put away.
    buildTool = tool;
    placing.reset();
    moving = false;
    plan = true;
}

void ArchitectEditor::setDimension(bool width, qint64 value)
{
    // A value out of range is pulled to the nearest bound, not refused. Only the dimension named
    // by `width` changes; the other is taken from the draft.
    value = std::clamp(value, minSize, maxSize);
    const qint64 w = width ? value : draft.width;
    const qint64 d = width ? draft.depth : value;
    // Shrinking never removes anything: if something would fall outside, the draft stays as it is
    // and the note says why.
    if (!draft.fits(w, d)) {
        note = QStringLiteral("Há objetos, divisões ou paredes fora da nova área. Ajusta-os primeiro.");
        return;
    }
    change([&](Studio &s) {
        s.width = w;
        s.depth = d;
    });
}

bool ArchitectEditor::canUnify() const
{
    // An absent list and an empty one both count as nothing to unify, which matters because
    // unify() leaves empty lists behind.
    return (draft.zones && !draft.zones->isEmpty()) || (draft.partitions && !draft.partitions->isEmpty());
}

void ArchitectEditor::unify()
{
    change([](Studio &s) {
        s.zones = QList<RoomZone>();
        s.partitions = QList<Partition>();
    });
    note = QStringLiteral("Divisórias retiradas na pré-visualização. Revê antes de guardar.");
}

void ArchitectEditor::setText(QString Studio::*field, const QString &value)
{
    // The member pointer lets one method serve each text field of the plan, with undo and the test
    // for an unchanged value coming from change().
    change([&](Studio &s) { s.*field = value; });
}

// ---- Furniture controls ---------------------------------------------------

QList<Furnishing> ArchitectEditor::catalogue() const
{
    // An empty search lists the whole catalogue, in the order of Furnishings::all().
    QList<Furnishing> out;
    for (const Furnishing k : Furnishings::all())
        if (search.isEmpty() || Text::containsFolded(Furnishings::rawValue(k), search))
            out.append(k);
    return out;
}

void ArchitectEditor::arm(Furnishing kind)
{
    // planClick() tests wall tools first, so without this reset the clicks would go on editing
    // walls instead of placing the piece.
    buildTool = QStringLiteral("Selecionar");
    placing = kind;
    moving = false;
    selection.reset();
    note = QStringLiteral("Colocar ") + Furnishings::rawValue(kind).toLower() +
           QStringLiteral(": clica numa célula livre.");
}

void ArchitectEditor::endTool()
{
    placing.reset();
    moving = false;
    note = pickOne;
}

void ArchitectEditor::startMove()
{
    if (!chosen()) {
        // Nothing to carry: a move would report a piece that never moved.
        moving = false;
        note = pickOne;
        return;
    }
    moving = true;
    placing.reset();
    note = QStringLiteral("Clica na célula de destino.");
}

void ArchitectEditor::rotate()
{
    const std::optional<QUuid> id = selection;
    change([&](Studio &s) {
        // Rotation counts quarter turns, so 3 goes back to 0. At the largest 64-bit value the
        // addition would overflow; 0 is also what the exact sum modulo 4 gives.
        if (RoomObject *o = objectWithId(s, id))
            o->rotation = o->rotation == std::numeric_limits<qint64>::max() ? 0 : (o->rotation + 1) % 4;
    });
}

void ArchitectEditor::remove()
{
    const std::optional<QUuid> id = selection;
    // An id no longer in the draft removes nothing, and change() then records no step. After an
    // undo the piece is back but not selected.
    if (id)
        change([&](Studio &s) { s.objects.removeIf([&](const RoomObject &o) { return o.id == *id; }); });
    selection.reset();
    // A move of the piece just taken away cannot go on.
    moving = false;
}

void ArchitectEditor::duplicate()
{
    const std::optional<RoomObject> p = chosen();
    if (!p)
        return;
    // Only the kind and the finish are carried over; cell() places the copy with rotation 0
    // wherever the user clicks.
    placing = p->kind;
    finish = p->finish;
    moving = false;
    note = QStringLiteral("Clica numa célula livre para colocar a cópia.");
}

void ArchitectEditor::setChosenFinish(const QString &name)
{
    const std::optional<QUuid> id = selection;
    change([&](Studio &s) {
        if (RoomObject *o = objectWithId(s, id))
            o->finish = name;
    });
}

QString ArchitectEditor::title(const RoomObject &o)
{
    return Furnishings::rawValue(o.kind) + QStringLiteral(" · ") + decimal(__int128(o.x) + 1) + QStringLiteral(", ") +
           decimal(__int128(o.y) + 1);
}

QString ArchitectEditor::orientation(const RoomObject &o)
{
    // Quarter turns shown in degrees, so 3 reads 270°. The value is widened before multiplying
    // because a stored rotation can be any 64-bit number.
    return QStringLiteral("Orientação: ") + decimal(__int128(o.rotation) * 90) + QStringLiteral("°");
}

// ---- Appearance -----------------------------------------------------------

void ArchitectEditor::setLook(QString Appearance::*field, const QString &value)
{
    change([&](Studio &s) { s.architect.*field = value; });
}

void ArchitectEditor::setGlasses(bool on)
{
    change([&](Studio &s) { s.architect.glasses = on; });
}

// ---- Advice ---------------------------------------------------------------

QList<ArchitectAdvice> ArchitectEditor::advice() const
{
    // The count starts at 3 and each bot that is not suspended adds one. Two such bots make 5, so
    // four desks bring the desk advice and five do not. Bots come from the store's world,
    // furniture from the draft.
    qint64 people = 3;
    for (const Bot &b : m_store.world().bots)
        if (!b.isSuspended())
            ++people;
    qint64 desks = 0;
    bool plant = false, rest = false;
    for (const RoomObject &o : draft.objects) {
        desks += o.kind == Furnishing::desk;
        plant = plant || o.kind == Furnishing::plant;
        rest = rest || o.kind == Furnishing::sofa || o.kind == Furnishing::armchair;
    }
    const __int128 area = __int128(draft.width) * draft.depth;
    const __int128 objects = draft.objects.size();

    QList<ArchitectAdvice> out;
    using A = ArchitectAdvice::Action;
    if (desks < people)
        out.append({QStringLiteral("Há %1 pessoas e %2 secretárias. Acrescenta postos para a equipa.")
                         .arg(decimal(people), decimal(desks)),
                     QStringLiteral("Escolher secretária"), A::desk});
    // Fewer than three cells for each object counts as crowded: a 5 × 5 plan has 25 cells, so
    // eight objects (24) pass and nine (27) bring the advice. Rugs count as objects too.
    if (area < 3 * objects)
        out.append({QStringLiteral("A planta está ocupada. Considera aumentar a largura ou profundidade em Espaço "
                                   "para dar mais circulação."),
                     QString(), A::none});
    if (!plant)
        out.append({QStringLiteral("Uma planta pode tornar a sala mais acolhedora."), QStringLiteral("Escolher planta"),
                     A::plant});
    if (!rest)
        out.append({QStringLiteral("Falta um lugar para pausas."), QStringLiteral("Escolher poltrona"), A::armchair});
    // Picks a colour other than the current floor, so this advice is given every time and the list
    // is never empty. follow() works the colour out again by the same rule, and the two must agree
    // for the button to do what its label says.
    const QString colour = draft.floor == QStringLiteral("Areia") ? QStringLiteral("Sálvia") : QStringLiteral("Areia");
    out.append({QStringLiteral("Sugestão de cor: experimenta chão em %1 e compara na pré-visualização.").arg(colour),
                 QStringLiteral("Experimentar chão ") + colour, A::floor});
    return out;
}

void ArchitectEditor::armFor(Furnishing kind, const QString &text)
{
    // Only arms the kind and shows where to go on; the draft changes when cell() receives the
    // click.
    tab = objectsTab();
    placing = kind;
    moving = false;
    note = text;
}

void ArchitectEditor::follow(ArchitectAdvice::Action action)
{
    using A = ArchitectAdvice::Action;
    switch (action) {
    case A::none:
        return;
    case A::desk:
        armFor(Furnishing::desk, QStringLiteral("Escolhe uma célula livre para a nova secretária."));
        return;
    case A::plant:
        armFor(Furnishing::plant, QStringLiteral("Escolhe uma célula livre para a planta."));
        return;
    case A::armchair:
        armFor(Furnishing::armchair, QStringLiteral("Escolhe uma célula livre para a poltrona."));
        return;
    case A::floor: {
        const QString colour =
            draft.floor == QStringLiteral("Areia") ? QStringLiteral("Sálvia") : QStringLiteral("Areia");
        // Unlike the furniture advice, this one changes the draft at once, as a step that undo()
        // can take back.
        setText(&Studio::floor, colour);
        return;
    }
    }
}
