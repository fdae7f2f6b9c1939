#include "shared/views/room_view.h"
#include "office/furniture_shape.h"
#include "shared/views/animation_clock.h"
#include "shared/views/room_accessible.h"
#include "shared/views/sketch_painter.h"
#include "ui/kit.h"
#include "ui/text_size.h"
#include "world/world.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPaintEvent>
#include <cmath>
#include <memory>

namespace {
const Ink kLime(Palette::color(QStringLiteral("Lima")));

// A picture made in the format it is drawn in, so that neither filling nor
// painting it converts a whole image.
QImage blank(QSizeF logical, qreal dpr, const QColor &fill)
{
    QImage p((logical * dpr).toSize().expandedTo(QSize(1, 1)),
             fill.alpha() == 255 ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    p.setDevicePixelRatio(dpr);
    p.fill(fill);
    return p;
}
} // namespace

RoomView::RoomView(QWidget *parent) : QWidget(parent)
{
    RoomAccessibility::install();
    setObjectName(QStringLiteral("roomView"));
    setAccessibleName(QStringLiteral("Escritório"));
    setMinimumSize(240, 200);
    setAttribute(Qt::WA_OpaquePaintEvent); // the room shell covers the whole view
    setClock(new AnimationClock(this));
}

RoomView::~RoomView() = default;

void RoomView::setWorld(const World &world)
{
    m_plan = world.environment();
    m_figures = standardFigures(world);
    invalidate();
}

void RoomView::setPlan(const Studio &plan)
{
    m_plan = plan;
    invalidate();
}

void RoomView::setFigures(const QList<RoomFigure> &figures)
{
    m_figures = figures;
    m_figuresBuilt = false;
    m_targets.reset();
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
    m_targets.reset();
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
    AnimationClock::leave(this, m_clock, clock);
    m_clock = clock;
    if (m_clock)
        connect(m_clock, &AnimationClock::tick, this, [this] {
            // A change of reduced motion turns plants from live to still, so
            // the still picture is rebuilt when the clock stops or starts
            // moving.
            const bool liveWanted = m_clock && !m_clock->reduceMotion();
            if (m_built && liveWanted != m_builtLive) {
                m_built = false;
                update();
                return;
            }
            // Otherwise only what moved is painted again, and only when seen.
            if (isVisible() && animates())
                update(moved());
        });
    invalidate();
}

RoomProjection RoomView::projection() const { return RoomProjection(QSizeF(size()), m_plan.width, m_plan.depth); }

bool RoomView::animates() const { return !(m_clock && m_clock->reduceMotion()) && movable(); }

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
    m_built = false;
}

void RoomView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
        m_built = false;
        update();
    }
    QWidget::changeEvent(event);
}

QFont RoomView::tagFont() const
{
    // A little over the caption's size, with the desktop's text.
    QFont f = font();
    f.setPointSizeF(Kit::font(Kit::TextStyle::caption, 10.0 / 9).pointSizeF());
    f.setWeight(QFont::DemiBold);
    return f;
}

QSizeF RoomView::tagSize(const QString &name) const
{
    const QFontMetricsF fm(tagFont());
    return QSizeF(fm.horizontalAdvance(name) + 16, fm.height() + 10);
}

void RoomView::paintPiece(QPainter &painter, const PlacedPiece &piece, double time, QHash<SpriteKey, QImage> &kept) const
{
    // Pieces are drawn into pictures of their own, at the anchor's place
    // within a pixel (to an eighth), and copied into the room: a plan change
    // paints again only the pieces that look or lie differently, and a
    // plant sways through a few kept pictures.
    const double u = m_projection.unit;
    const qreal dpr = devicePixelRatioF();
    const auto split = [](double at, int &phase) {
        const double eighths = std::round(at * 8);
        const double whole = std::floor(eighths / 8);
        phase = int(eighths - whole * 8);
        return int(whole);
    };
    SpriteKey key{piece.object.kind, piece.object.rotation, piece.object.finish,
                  std::llround(FurnitureRenderer::sway(piece.object, u, time) * 8), 0, 0};
    const QPoint base(split(piece.anchor.x(), key.phaseX), split(piece.anchor.y(), key.phaseY));
    // Every kind at every rotation fits the sprite frame around the anchor;
    // the margin takes the outlines.
    const int left = int(std::ceil(FurnitureRenderer::anchorInFrame(u).x())) + 3;
    const int top = int(std::ceil(FurnitureRenderer::anchorInFrame(u).y())) + 3;
    const QSize size(2 * left, top + int(std::ceil(FurnitureRenderer::frameSize(u).height()
                                                   - FurnitureRenderer::anchorInFrame(u).y())) + 3);
    QImage sprite = kept.value(key);
    if (sprite.isNull())
        sprite = m_sprites.value(key);
    if (sprite.isNull()) {
        sprite = blank(QSizeF(size), dpr, QColor(Qt::transparent));
        QPainter p(&sprite);
        const FurnitureRenderer r{piece.object, u, QPointF(left + key.phaseX / 8.0, top + key.phaseY / 8.0), 0};
        paintSketch(p, r.sketch(double(key.lean) / 8));
    }
    kept.insert(key, sprite);
    painter.drawImage(base - QPoint(left, top), sprite);
    if (m_selected && *m_selected == piece.object.id) {
        Shape outline = Shape::polygon(Diamond::corners(piece.highlight), Ink());
        outline.fill.reset();
        outline.stroke = kLime;
        outline.width = 2;
        paintSketch(painter, {outline});
    }
}

namespace {

QRect outward(const QRectF &r) { return r.adjusted(-2, -2, 2, 2).toAlignedRect(); }

// The room shell: two back walls, the floor tiles, the window. Hundreds of
// small antialiased fills cost far more than a few large ones, so the floor
// is painted as the same picture in three strokes: the whole floor in the
// tiles' colour, then every see-through tile (opacity a) veiled with the
// background at 1 - a, which is what the tile over the background gives,
// then the tile borders as the grid's lines, each shared edge once.
void paintShell(QPainter &painter, const Sketch &shell, const Studio &plan, const RoomProjection &p,
                const QColor &background)
{
    if (shell.size() < 4 || plan.width <= 0 || plan.depth <= 0) {
        paintSketch(painter, shell);
        return;
    }
    paintSketch(painter, shell.mid(0, 2));
    const Shape &first = shell[2];
    const Ink tile = first.fill.value_or(Ink()).withAlpha(1);
    const double w = double(plan.width), d = double(plan.depth);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(inkColor(tile));
    painter.drawPolygon(QPolygonF{p.point(0, 0), p.point(w, 0), p.point(w, d), p.point(0, d)});

    QList<std::pair<double, QPainterPath>> veils;
    for (qsizetype i = 2; i < shell.size() - 1; ++i) {
        const double alpha = shell[i].fill ? shell[i].fill->a : 1;
        if (alpha >= 1)
            continue;
        auto veil = std::find_if(veils.begin(), veils.end(), [&](const auto &v) { return v.first == alpha; });
        if (veil == veils.end()) {
            veils.append({alpha, QPainterPath()});
            veil = veils.end() - 1;
        }
        veil->second.addPolygon(QPolygonF(shell[i].points()));
        veil->second.closeSubpath();
    }
    // Interior edges only: no antialiasing needed for a 4 % veil.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const auto &[alpha, path] : veils) {
        QColor c = background;
        c.setAlphaF(float(1 - alpha));
        painter.fillPath(path, c);
    }
    painter.setRenderHint(QPainter::Antialiasing, true);

    if (first.stroke) {
        QList<QLineF> grid;
        for (qint64 x = 0; x <= plan.width; ++x)
            grid.append(QLineF(p.point(double(x), 0), p.point(double(x), d)));
        for (qint64 y = 0; y <= plan.depth; ++y)
            grid.append(QLineF(p.point(0, double(y)), p.point(w, double(y))));
        painter.setPen(QPen(inkColor(*first.stroke), first.width));
        painter.drawLines(grid);
    }
    painter.restore();
    paintSketch(painter, shell.mid(shell.size() - 1));
}
} // namespace

// The room shell is the largest picture and the slowest to paint, and
// furniture and walls, which most plan changes touch, leave it alone.
void RoomView::buildShell() const
{
    const QColor background = palette().color(QPalette::Window);
    const ShellKey key{size(),          devicePixelRatioF(), m_plan.width, m_plan.depth, m_plan.floor,
                       m_plan.wall,     m_plan.pattern,      m_editing,    background.rgba()};
    if (m_shellKey == key)
        return;
    m_shellKey = key;
    m_shell = blank(QSizeF(size()), key.dpr, background);
    QPainter painter(&m_shell);
    paintShell(painter, roomShell(m_plan, m_projection), m_plan, m_projection, background);
    if (m_editing)
        paintSketch(painter, cellDiamonds(m_plan, m_projection));
}

void RoomView::build() const
{
    if (m_built)
        return;
    m_built = true;
    m_figuresBuilt = false;
    m_targets.reset();
    m_projection = projection();
    m_pieces = placePieces(m_plan, m_projection);
    m_layers.clear();
    buildShell();

    const bool live = m_clock && !m_clock->reduceMotion();
    m_builtLive = live;
    keepSpritesFor(devicePixelRatioF());
    QHash<SpriteKey, QImage> used;
    const Sketch walls = wallPieces(m_plan, m_projection, m_wallHeight);

    // Runs of still pieces between live plants. The first run lies on the
    // opaque room shell; later runs are pictures only as large as what they
    // hold, so a repaint copies little more than the view once.
    QList<qsizetype> plants;
    const QList<QList<qsizetype>> runs = stillRuns(live, plants);
    for (qsizetype r = 0; r < runs.size(); ++r) {
        const bool last = r == runs.size() - 1;
        buildLayer(runs[r], r == 0, last, walls, used);
        if (!last) {
            Layer plant;
            plant.live = plants[r];
            m_layers.append(plant);
        }
    }
    m_sprites = std::move(used);
    flatten(!plants.isEmpty());
}

// Pictures of pieces are kept for one size of cell and one pixel ratio.
void RoomView::keepSpritesFor(qreal dpr) const
{
    if (m_spriteUnit == m_projection.unit && m_spriteDpr == dpr)
        return;
    m_sprites.clear();
    m_liveSprites.clear();
    m_spriteUnit = m_projection.unit;
    m_spriteDpr = dpr;
}

QList<QList<qsizetype>> RoomView::stillRuns(bool live, QList<qsizetype> &plants) const
{
    QList<QList<qsizetype>> runs{{}};
    for (qsizetype i = 0; i < m_pieces.size(); ++i) {
        if (live && m_pieces[i].object.kind == Furnishing::plant) {
            plants.append(i);
            runs.append(QList<qsizetype>());
        } else {
            runs.last().append(i);
        }
    }
    return runs;
}

// One run of still pieces in a picture of its own (the walls go on the
// last); the first run is painted on a copy of the shell.
void RoomView::buildLayer(const QList<qsizetype> &run, bool first, bool last, const Sketch &walls,
                          QHash<SpriteKey, QImage> &used) const
{
    const double still = 0; // plants kept in the picture lean as at time 0
    QRect area = rect();
    if (!first) {
        QRectF bounds;
        for (qsizetype i : run)
            bounds = bounds.united(m_pieces[i].frame);
        if (last && !walls.isEmpty())
            bounds = bounds.united(sketchBounds(walls));
        area = outward(bounds).intersected(rect());
    }
    if (area.isEmpty())
        return;
    Layer layer;
    layer.offset = area.topLeft();
    layer.picture = first ? m_shell : blank(area.size(), devicePixelRatioF(), QColor(Qt::transparent));
    {
        QPainter painter(&layer.picture);
        painter.translate(-layer.offset);
        for (qsizetype i : run)
            paintPiece(painter, m_pieces[i], still, used);
        if (last)
            paintSketch(painter, walls);
    }
    // Only once the painter is done: an image copied while painted on is copied deeply.
    m_layers.append(std::move(layer));
}

// The still layers flattened into one picture; the live plants' areas are
// composited again on each repaint.
void RoomView::flatten(bool withPlants) const
{
    m_liveArea = QRegion();
    m_flat = m_layers.isEmpty() ? QImage() : m_layers.first().picture;
    if (!withPlants || m_flat.isNull())
        return;
    QPainter painter(&m_flat);
    for (qsizetype i = 1; i < m_layers.size(); ++i) {
        const Layer &layer = m_layers[i];
        if (layer.live >= 0)
            m_liveArea += outward(m_pieces[layer.live].frame);
        else
            painter.drawImage(layer.offset, layer.picture);
    }
}

void RoomView::buildFigures() const
{
    if (m_figuresBuilt)
        return;
    m_figuresBuilt = true;
    m_figureSprites.clear();
    const qreal dpr = devicePixelRatioF();
    const bool live = m_clock && !m_clock->reduceMotion();
    const QFont font = tagFont();
    const QColor text = palette().color(QPalette::WindowText);
    for (const RoomFigure &f : m_figures) {
        FigureSprite sprite;
        sprite.placed = placeFigure(f, m_projection, tagSize(f.name));
        sprite.tag = blank(sprite.placed.tag.size(), dpr, QColor(Qt::transparent));
        {
            QPainter painter(&sprite.tag);
            painter.setRenderHint(QPainter::Antialiasing, true);
            const QRectF box(QPointF(0, 0), sprite.placed.tag.size());
            QPainterPath capsule;
            capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
            painter.fillPath(capsule, QColor::fromRgbF(0, 0, 0, 0.65f));
            painter.setFont(font);
            painter.setPen(text);
            painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, f.name);
        }
        sprite.moving = live && Figure::animates(f.activity);
        if (!sprite.moving) {
            sprite.body = blank(sprite.placed.figure.size(), dpr, QColor(Qt::transparent));
            QPainter painter(&sprite.body);
            paintSketch(painter, Figure::sketch(f.look, f.activity, f.facingAway, 0));
        }
        m_figureSprites.append(sprite);
    }
}

QRegion RoomView::moved() const
{
    build();
    QRegion region;
    const double t = m_clock ? m_clock->now() : 0;
    // A plant leans by less than a point either way: most ticks move it by
    // less than can be seen.
    for (const Layer &layer : m_layers) {
        if (layer.live < 0)
            continue;
        const PlacedPiece &plant = m_pieces[layer.live];
        const qint64 lean = std::llround(FurnitureRenderer::sway(plant.object, m_projection.unit, t) * 8);
        if (lean != layer.lean) {
            layer.lean = lean;
            region += outward(plant.frame);
        }
    }
    if (showsFigures()) {
        buildFigures();
        for (const FigureSprite &sprite : std::as_const(m_figureSprites))
            if (sprite.moving)
                region += outward(sprite.placed.figure);
    }
    return region & rect();
}

void RoomView::paintEvent(QPaintEvent *event)
{
    build();
    QPainter painter(this);
    const double t = m_clock ? m_clock->now() : 0;
    // A tick repaints a few small rectangles: only their parts of the
    // pictures are copied, and only the pieces and figures in them drawn.
    const QRegion dirty = event->region();
    const auto copy = [&painter](const QImage &picture, QPoint offset, const QRegion &where) {
        const qreal dpr = picture.devicePixelRatio();
        const QRect area(offset, (QSizeF(picture.size()) / dpr).toSize());
        for (const QRect &r : where) {
            const QRect part = r & area;
            if (!part.isEmpty())
                painter.drawImage(part, picture, QRectF(QPointF(part.topLeft() - offset) * dpr, QSizeF(part.size()) * dpr));
        }
    };
    copy(m_flat, QPoint(0, 0), dirty - m_liveArea);
    // Around the plants the still layers are laid again with the plants
    // between them, as they lean now.
    const QRegion mixed = dirty & m_liveArea;
    if (!mixed.isEmpty())
        for (const Layer &layer : m_layers) {
            if (layer.live < 0)
                copy(layer.picture, layer.offset, mixed);
            else if (mixed.intersects(outward(m_pieces[layer.live].frame))) {
                if (m_liveSprites.size() > 256)
                    m_liveSprites.clear();
                paintPiece(painter, m_pieces[layer.live], t, m_liveSprites);
            }
        }
    if (!showsFigures())
        return;

    buildFigures();
    for (qsizetype i = 0; i < m_figures.size() && i < m_figureSprites.size(); ++i) {
        const FigureSprite &sprite = m_figureSprites[i];
        if (!dirty.intersects(outward(sprite.placed.frame.united(sprite.placed.figure))))
            continue;
        if (sprite.moving) {
            painter.save();
            painter.translate(sprite.placed.figure.topLeft());
            const RoomFigure &f = m_figures[i];
            paintSketch(painter, Figure::sketch(f.look, f.activity, f.facingAway, t));
            painter.restore();
        } else {
            painter.drawImage(sprite.placed.figure.topLeft(), sprite.body);
        }
        painter.drawImage(sprite.placed.tag.topLeft(), sprite.tag);
    }
}

QList<RoomTarget> RoomView::targets() const
{
    build();
    if (m_targets)
        return *m_targets;
    QList<RoomTarget> out;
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
    m_targets = out;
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
        if (showsFigures() && i >= 0 && i < m_figures.size() && selectsFigure(m_figures[i].name))
            Q_EMIT characterSelected(m_figures[i].name);
        break;
    }
}
