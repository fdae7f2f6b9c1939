/*
 * Draws the room of a plan with its furniture, walls and figures, and turns clicks on it into
 * signals. Setters that change the still picture mark the cache stale through invalidate();
 * build() then makes the projection, the placed pieces and the layers again on the next paint or
 * target query. Painting stacks the cached layers, draws live plants between them at the clock's
 * time and puts the figures on top. Mouse and accessibility both go through targets() and
 * activate(), so they agree on what can be pressed.
 */
#include "office/views/room_view.h"
#include "office/furniture_shape.h"
#include "office/views/animation_clock.h"
#include "office/views/room_accessible.h"
#include "office/views/sketch_painter.h"
#include "world/world.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <memory>

namespace {
const Ink kLime(Palette::color(QStringLiteral("Lima")));
}

RoomView::RoomView(QWidget *parent) : QWidget(parent)
{
    RoomAccessibility::install();
    setObjectName(QStringLiteral("roomView"));
    setAccessibleName(QStringLiteral("Escritório"));
    setMinimumSize(240, 200);
    setMouseTracking(false);
    // The view starts with a clock of its own as its child; setClock disposes of it when another
    // takes over.
    setClock(new AnimationClock(this));
}

RoomView::~RoomView() = default;

void RoomView::setWorld(const World &world)
{
    m_plan = world.environment();
    m_figures = standardFigures(world);
    invalidate();
}

// Leaves the figures as they are, whereas setWorld replaces them as well.
void RoomView::setPlan(const Studio &plan)
{
    m_plan = plan;
    invalidate();
}

void RoomView::setFigures(const QList<RoomFigure> &figures)
{
    m_figures = figures;
    // Figures are not part of the cached layers, so the clock's subscription and a repaint are
    // enough; the layers stay valid.
    follow();
    update();
}

void RoomView::setEditing(bool editing)
{
    if (m_editing == editing)
        return;
    m_editing = editing;
    invalidate();
}

void RoomView::setHideResidents(bool hide)
{
    if (m_hideResidents == hide)
        return;
    m_hideResidents = hide;
    follow();
    update();
}

void RoomView::setWallHeight(double height)
{
    if (m_wallHeight == height)
        return;
    m_wallHeight = height;
    invalidate();
}

void RoomView::setSelectedObject(const std::optional<QUuid> &id)
{
    if (m_selected == id)
        return;
    m_selected = id;
    invalidate();
}

void RoomView::setClock(AnimationClock *clock)
{
    if (m_clock) {
        m_clock->setAnimating(this, false);
        disconnect(m_clock, nullptr, this, nullptr);
        // Just a clock owned by this view is deleted, and not when the same one is set again.
        // Deferred deletion keeps it alive until control is back in the event loop, even if this
        // call came from its tick.
        if (m_clock->parent() == this && clock != m_clock)
            m_clock->deleteLater();
    }
    m_clock = clock;
    if (m_clock)
        // A change of reduced motion turns plants from live to still, so the
        // still picture is rebuilt when the clock stops or starts moving.
        connect(m_clock, &AnimationClock::tick, this, [this] {
            const bool liveWanted = m_clock && !m_clock->reduceMotion();
            if (m_built && liveWanted != m_builtLive)
                m_built = false;
            update();
        });
    invalidate();
}

RoomProjection RoomView::projection() const { return RoomProjection(QSizeF(size()), m_plan.width, m_plan.depth); }

bool RoomView::animates() const { return !(m_clock && m_clock->reduceMotion()) && movable(); }

// Tells whether the content has something that moves, without regard to reduced motion; follow()
// passes this to the clock, while animates() adds the motion setting.
bool RoomView::movable() const
{
    for (const RoomObject &o : m_plan.objects)
        if (o.kind == Furnishing::plant)
            return true;
    if (showsFigures())
        for (const RoomFigure &f : m_figures)
            if (Figure::animates(f.activity))
                return true;
    return false;
}

void RoomView::follow()
{
    if (m_clock)
        m_clock->setAnimating(this, movable());
}

void RoomView::invalidate()
{
    m_built = false;
    follow();
    update();
}

void RoomView::resizeEvent(QResizeEvent *)
{
    // Projection, pieces and pictures all depend on the size. No update() is needed, as Qt
    // repaints a resized widget.
    m_built = false;
}

void RoomView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        update();
    QWidget::changeEvent(event);
}

QFont RoomView::tagFont() const
{
    QFont f = font();
    f.setPointSizeF(10);
    f.setWeight(QFont::DemiBold);
    return f;
}

QSizeF RoomView::tagSize(const QString &name) const
{
    const QFontMetricsF fm(tagFont());
    // Leaves 8 points at each side and 5 above and below the centred text: a name 40 wide and 14
    // high gets a tag of 56 by 24.
    return QSizeF(fm.horizontalAdvance(name) + 16, fm.height() + 10);
}

// Relies on m_projection, so build() must have run. The selection outline is painted along with
// the piece and ends up in the cached picture, which is why a new selection invalidates the
// layers.
void RoomView::paintPiece(QPainter &painter, const PlacedPiece &piece, double time) const
{
    const FurnitureRenderer r{piece.object, m_projection.unit, piece.anchor, time};
    paintSketch(painter, r.sketch());
    if (m_selected && *m_selected == piece.object.id) {
        Shape outline = Shape::polygon(Diamond::corners(piece.highlight), Ink());
        outline.fill.reset();
        outline.stroke = kLime;
        outline.width = 2;
        paintSketch(painter, {outline});
    }
}

// Splits the back-to-front order into pictures wherever a live plant stands, so a tick redraws the
// plants without redrawing the rest. For the pieces desk, plant, chair the layers are: a picture
// with shell and desk, the live plant with index 1, a picture with chair and walls. With reduced
// motion or no clock there is a single picture, plants included.
void RoomView::build() const
{
    if (m_built)
        return;
    m_built = true;
    m_projection = projection();
    m_pieces = placePieces(m_plan, m_projection);
    m_layers.clear();

    const qreal dpr = devicePixelRatioF();
    // The pictures are made in device pixels to stay sharp: a view of 300 by 200 at ratio 2 gets
    // 600 by 400.
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    const bool live = m_clock && !m_clock->reduceMotion();
    m_builtLive = live;
    const double still = 0; // plants drawn into the cache lean as at time 0

    auto start = [&]() {
        Layer layer;
        layer.picture = QPixmap(pixels);
        layer.picture.setDevicePixelRatio(dpr);
        layer.picture.fill(Qt::transparent);
        m_layers.append(layer);
    };
    start();
    auto painter = std::make_unique<QPainter>(&m_layers.last().picture);
    paintSketch(*painter, roomShell(m_plan, m_projection));
    if (m_editing)
        paintSketch(*painter, cellDiamonds(m_plan, m_projection));
    for (qsizetype i = 0; i < m_pieces.size(); ++i) {
        const PlacedPiece &piece = m_pieces[i];
        if (live && piece.object.kind == Furnishing::plant) {
            // The painter has to end before the list grows: appending may move the layers, and it
            // would be left pointing at a picture that is no longer there.
            painter.reset();
            Layer plant;
            plant.live = i;
            m_layers.append(plant);
            start();
            painter = std::make_unique<QPainter>(&m_layers.last().picture);
            continue;
        }
        paintPiece(*painter, piece, still);
    }
    // The walls go into the last picture and so cover furniture and live plants alike, but not the
    // figures, which paintEvent draws afterwards.
    paintSketch(*painter, wallPieces(m_plan, m_projection, m_wallHeight));
    painter.reset();
}

void RoomView::paintEvent(QPaintEvent *)
{
    build();
    QPainter painter(this);
    const double t = m_clock ? m_clock->now() : 0;
    for (const Layer &layer : m_layers) {
        if (layer.live >= 0)
            paintPiece(painter, m_pieces[layer.live], t);
        else
            painter.drawPixmap(0, 0, layer.picture);
    }
    if (!showsFigures())
        return;

    const QFont font = tagFont();
    const QColor text = palette().color(QPalette::WindowText);
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const RoomFigure &f : m_figures) {
        const PlacedFigure placed = placeFigure(f, m_projection, tagSize(f.name));
        painter.save();
        painter.translate(placed.figure.topLeft());
        paintSketch(painter, Figure::sketch(f.look, f.activity, f.facingAway, t));
        painter.restore();

        QPainterPath capsule;
        const double r = placed.tag.height() / 2;
        capsule.addRoundedRect(placed.tag, r, r);
        painter.fillPath(capsule, QColor::fromRgbF(0, 0, 0, 0.65f));
        painter.setFont(font);
        painter.setPen(text);
        painter.drawText(placed.tag, Qt::AlignCenter | Qt::TextSingleLine, f.name);
    }
}

QList<RoomTarget> RoomView::targets() const
{
    build();
    QList<RoomTarget> out;
    // A cell's index counts row by row: in a plan 6 wide, cell (2, 3) gets 3 * 6 + 2 = 20, and
    // activate() gets back 20 % 6 = 2 and 20 / 6 = 3.
    if (m_editing)
        for (qint64 x = 0; x < m_plan.width; ++x)
            for (qint64 y = 0; y < m_plan.depth; ++y)
                out.append({RoomTarget::Kind::cell, m_projection.cellFrame(x, y), RoomOrder::cells,
                            qsizetype(y * m_plan.width + x), RoomLabels::cell(x, y)});
    for (qsizetype i = 0; i < m_pieces.size(); ++i)
        out.append({RoomTarget::Kind::piece, m_pieces[i].frame, m_pieces[i].order, i, m_pieces[i].label});
    if (showsFigures())
        for (qsizetype i = 0; i < m_figures.size(); ++i)
            out.append({RoomTarget::Kind::figure, placeFigure(m_figures[i], m_projection, tagSize(m_figures[i].name)).frame,
                        RoomOrder::figures, i, m_figures[i].name});
    return out;
}

std::optional<RoomTarget> RoomView::targetAt(QPointF point) const { return frontTarget(targets(), point); }

void RoomView::mousePressEvent(QMouseEvent *event)
{
    m_pressed.reset();
    if (event->button() == Qt::LeftButton)
        m_pressed = targetAt(event->position());
    event->accept();
}

void RoomView::mouseReleaseEvent(QMouseEvent *event)
{
    // Cleared before the checks, so one press can give at most one click.
    const std::optional<RoomTarget> pressed = std::exchange(m_pressed, std::nullopt);
    if (event->button() != Qt::LeftButton || !pressed)
        return;
    const std::optional<RoomTarget> here = targetAt(event->position());
    if (!here || here->kind != pressed->kind || here->index != pressed->index)
        return; // released elsewhere: no click, as with a button
    activate(*here);
}

void RoomView::activate(const RoomTarget &target)
{
    // The target may have been taken from an earlier list, so the pieces are brought up to date
    // and each index is checked against the present content; one out of range emits nothing.
    build();
    const qsizetype i = target.index;
    switch (target.kind) {
    case RoomTarget::Kind::cell:
        if (m_editing && m_plan.width > 0 && i >= 0 && i < m_plan.width * m_plan.depth)
            Q_EMIT cellClicked(int(i % m_plan.width), int(i / m_plan.width));
        break;
    case RoomTarget::Kind::piece:
        if (i >= 0 && i < m_pieces.size())
            Q_EMIT objectClicked(m_pieces[i].object.id);
        break;
    case RoomTarget::Kind::figure:
        // A figure whose name selectsFigure refuses can still be hit, but pressing it emits
        // nothing.
        if (showsFigures() && i >= 0 && i < m_figures.size() && selectsFigure(m_figures[i].name))
            Q_EMIT characterSelected(m_figures[i].name);
        break;
    }
}
