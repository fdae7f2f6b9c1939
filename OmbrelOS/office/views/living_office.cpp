/*
 * Shows the office as stacked child widgets, from the bottom up: room, room labels, resident
 * figures, walls and the wall switch. Two timers drive it: m_timer advances OfficeLife, whose
 * residentsChanged signal leads through syncFigures() to each figure's display(), while m_clock
 * only asks figures to redraw their pose. Positions come from one projection of the widget's size
 * and the plan, so a change of either must go through layoutLayers(). Once figures have moved,
 * separateTags() spreads their name tags again.
 */
#include "office/views/living_office.h"

#include "office/figure_shape.h"
#include "shared/views/animation_clock.h"
#include "shared/views/room_view.h"
#include "shared/views/sketch_painter.h"
#include "office/workstations.h"
#include "ui/controls.h"
#include "ui/kit.h"
#include "ui/text_size.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <numeric>

namespace {

// A tag's font at `points` where the caption has 9, so it follows the
// desktop's text size as the caption does.
QFont tagFont(const QFont &base, double points)
{
    QFont f = base;
    f.setPointSizeF(Kit::font(Kit::TextStyle::caption, points / 9).pointSizeF());
    f.setWeight(QFont::DemiBold);
    return f;
}

// A name on a dark capsule, with `padding` points around the text.
QSizeF capsuleSize(const QFont &font, const QString &text, double padding)
{
    // Measured with the same font that paintCapsule() draws with; a different one would clip the
    // name or leave it loose in its box.
    const QFontMetricsF fm(font);
    return QSizeF(fm.horizontalAdvance(text) + 2 * padding, fm.height() + 2 * padding);
}

void paintCapsule(QPainter &painter, const QRectF &box, const QFont &font, const QString &text, double opacity)
{
    QPainterPath capsule;
    // A radius of half the height turns both ends into half circles.
    capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.fillPath(capsule, QColor::fromRgbF(0, 0, 0, float(opacity)));
    painter.setFont(font);
    painter.setPen(Kit::color(Kit::Color::text));
    painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text);
}

// The kit's switch drawn as one: its label, then a rounded track with a knob
// that sits right and turns the track lime while on.
class DrawnSwitch : public Kit::Switch {
public:
    using Kit::Switch::Switch;

    QSize sizeHint() const override
    {
        // The ring gets extra width only on the right, since on the left it uses the gap between
        // label and track.
        const QFontMetrics fm(font());
        // Room around the track for the focus ring.
        return QSize(fm.horizontalAdvance(text()) + gap + track.width() + ring,
                     std::max(fm.height(), track.height()) + 2 * ring);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // The whole widget switches, label included, not just the track.
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, true);
        const QRect textArea(0, 0, width() - gap - track.width() - ring, height());
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text());
        const QRectF t(width() - ring - track.width(), (height() - track.height()) / 2.0, track.width(),
                       track.height());
        p.setPen(Qt::NoPen);
        p.setBrush(isChecked() ? Kit::color(Kit::Color::accent) : QColor::fromRgbF(0, 0, 0, 0.25f));
        p.drawRoundedRect(t, t.height() / 2, t.height() / 2);
        // The knob keeps 2 points of space on each side. In the 34 x 20 track it is 16 wide and
        // its left edge goes from 2 when off to 34 - 2 - 16 = 16 when on.
        const double d = t.height() - 4;
        const QRectF knob(isChecked() ? t.right() - 2 - d : t.left() + 2, t.top() + 2, d, d);
        p.setBrush(Qt::white);
        p.drawEllipse(knob);
        if (hasFocus())
            Kit::paintFocusRing(p, t.adjusted(-ring, -ring, ring, ring), t.height() / 2 + ring);
    }

private:
    static constexpr int gap = 8;
    static constexpr int ring = int(Kit::focusRingWidth);
    static constexpr QSize track{34, 20};
};

} // namespace

// ---- One resident ------------------------------------------------------------

ResidentFigure::ResidentFigure(const QString &name, AnimationClock *clock, QWidget *parent)
    : QAbstractButton(parent), m_name(name), m_clock(clock)
{
    setObjectName(QStringLiteral("residentFigure"));
    setAccessibleName(name);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    m_step.setDuration(LivingScene::stepMs);
    m_step.setEasingCurve(QEasingCurve::Linear);
    // Each frame of a walk moves and resizes the whole widget through place(). The scene listens
    // to stepped() to spread the name tags again, as a walker may pass in front of others.
    connect(&m_step, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_at = v.toPointF();
        place(m_projection);
        Q_EMIT stepped();
    });
    if (m_clock)
        connect(m_clock, &AnimationClock::tick, this, [this] {
            // A tick repaints only when the rounded pose differs from the one on screen, so slow
            // movements skip most ticks.
            if (!m_shown || drawnAt(m_clock->now()) != *m_shown)
                update();
        });
}

ResidentFigure::Drawn ResidentFigure::drawnAt(double time) const
{
    // Movements are counted in eighths of a point on screen, so the body's scale is part of the
    // sum. At scale 0.5 a bob of 1.3 gives 1.3 * 4 = 5.2, kept as 5.
    const FigurePose pose = FigurePose::at(m_status, time);
    const double eighths = 8 * m_bodyScale;
    return Drawn{std::llround(pose.bob * eighths), std::llround(pose.stride * eighths),
                 std::llround(pose.armSwing * eighths)};
}

// The pictures are keyed by pose alone. Anything else that alters the drawing, such as look,
// status, direction, name tag place or scale, has to come through here, or an old picture would be
// copied.
void ResidentFigure::forget()
{
    m_shown.reset();
    m_pictures.clear();
}

void ResidentFigure::display(const Resident &resident, const Appearance &look, bool facingAway, bool animate)
{
    const QPointF target(double(resident.cell.x), double(resident.cell.y));
    // A figure still on its way counts as moved even if its cell is unchanged, because m_at has
    // not reached the target. A call without animate therefore ends the walk at its target, and
    // one with animate starts a new step from where the figure is.
    const bool moved = resident.cell != m_cell || m_at != target;
    const bool changed = moved || m_status != resident.status || !(m_look == look) || m_facingAway != facingAway;
    m_cell = resident.cell;
    m_status = resident.status;
    m_look = look;
    m_facingAway = facingAway;
    m_seated = LivingScene::seated(resident.status);
    if (changed)
        forget();
    Kit::setPlainToolTip(this, m_name + QStringLiteral(" · ") + m_status);
    // Must follow the assignment of m_status, which decides whether the figure keeps the clock
    // running.
    follow();
    if (moved) {
        m_step.stop();
        const bool still = m_clock && m_clock->reduceMotion();
        if (animate && !still) {
            // The walk begins at the drawn position, not at the last cell, so a new target in the
            // middle of a step causes no jump.
            m_step.setStartValue(m_at);
            m_step.setEndValue(target);
            m_step.start();
        } else {
            m_at = target;
        }
    }
    // Runs after m_at is set, so a figure that does not walk is laid out at its target at once.
    // For a walker this is still the starting point.
    if (changed)
        place(m_projection);
}

void ResidentFigure::follow()
{
    if (m_clock)
        m_clock->setAnimating(this, Figure::animates(m_status));
}

// Lays out body and name tag in the scene's coordinates first, then makes the widget just large
// enough for both and shifts them into its own coordinates. The projection is remembered so that
// steps and tag lifts can repeat the layout without the scene.
void ResidentFigure::place(const RoomProjection &p)
{
    m_projection = p;
    const double u = p.unit;
    const double k = LivingScene::scale(m_seated);
    const QPointF c = LivingScene::figureCentre(p, m_at.x(), m_at.y(), m_seated);
    const QSizeF tag = capsuleSize(tagFont(font(), 9), m_name, 3);
    // Frame, a gap of 1 and the tag form one column centred on the figure's point. A 72 x 80 frame
    // with a 60 x 18 tag makes a column 72 wide and 80 + 1 + 18 = 99 high.
    const double frameWidth = u * 0.9, frameHeight = u * k;
    const double columnWidth = std::max(frameWidth, tag.width());
    const double columnHeight = frameHeight + 1 + tag.height();
    const QRectF column(c.x() - columnWidth / 2, c.y() - columnHeight / 2, columnWidth, columnHeight);
    const QRectF frame(c.x() - frameWidth / 2, column.top(), frameWidth, frameHeight);
    // Kept without the lift: separateTags() starts from this place on each pass, so an earlier
    // lift does not add to the next one.
    m_naturalTag = QRectF(c.x() - tag.width() / 2, frame.bottom() + 1, tag.width(), tag.height());
    const QRectF tagBox = m_naturalTag.translated(0, -m_tagLift);
    // The 44 x 80 figure is centred in its frame and scaled about the
    // middle of its box's bottom edge, so it may reach beyond the frame.
    m_bodyScale = u * k / Figure::height;
    // The unscaled figure sets the bottom edge. In a frame 60 high its half height of 40 reaches
    // 10 below the frame, and the scaled body stands on that line.
    const double bottom = frame.center().y() + Figure::height / 2;
    const QRectF body(c.x() - Figure::width / 2 * m_bodyScale, bottom - Figure::height * m_bodyScale,
                      Figure::width * m_bodyScale, Figure::height * m_bodyScale);
    // Room around the drawing for the focus ring, so that it rings the
    // figure without covering it.
    const int room = 1 + int(Kit::focusRingWidth);
    // The lifted tag and a body larger than its frame are both included, as a widget cannot paint
    // outside its own rectangle. Rounding goes outwards to whole pixels.
    const QRect area = column.united(body).united(tagBox).toAlignedRect().adjusted(-room, -room, room, room);
    m_body = body.translated(-area.topLeft());
    m_tag = tagBox.translated(-area.topLeft());
    // Needed even when the size stays the same: body and tag may have shifted inside the widget,
    // and paintEvent() compares only size and pixel ratio.
    forget();
    setGeometry(area);
    update();
}

void ResidentFigure::setTagLift(double lift)
{
    // qFuzzyCompare is of no use against 0, the usual lift, so both sides are raised by 1.
    // Returning early saves the figure's kept pictures, which place() would drop.
    if (qFuzzyCompare(1 + lift, 1 + m_tagLift))
        return;
    m_tagLift = lift;
    place(m_projection);
}

void ResidentFigure::paintEvent(QPaintEvent *)
{
    // The figure is drawn in its pose to an eighth of a point, and kept: a
    // repaint in a pose drawn before copies its picture.
    const Drawn drawn = drawnAt(m_clock ? m_clock->now() : 0);
    m_shown = drawn;
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * dpr).toSize().expandedTo(QSize(1, 1));
    // A new pose gets an empty image here, whose size cannot match, so the block below draws it.
    // The reference is valid only until the map changes, which is why old entries are removed at
    // the very end.
    QImage &picture = m_pictures[drawn];
    if (picture.size() != pixels || picture.devicePixelRatio() != dpr) {
        picture = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(dpr);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing, true);
        // A scale of 0, as before the first real layout, would divide by zero below.
        if (m_bodyScale > 0) {
            // The pose is rebuilt from its rounded key, so the picture does not depend on which
            // moment first asked for it: 5 eighths at scale 0.5 give a bob of 5 / 4 = 1.25. The
            // rest of the pose is taken at time 0.
            FigurePose pose = FigurePose::at(m_status, 0);
            const double eighths = 8 * m_bodyScale;
            pose.bob = double(drawn.bob) / eighths;
            pose.stride = double(drawn.stride) / eighths;
            pose.armSwing = double(drawn.arm) / eighths;
            painter.save();
            painter.translate(m_body.topLeft());
            painter.scale(m_bodyScale, m_bodyScale);
            paintSketch(painter, Figure::sketch(m_look, pose, m_facingAway));
            painter.restore();
        }
        paintCapsule(painter, m_tag, tagFont(font(), 9), m_name, 0.75);
    }
    QPainter painter(this);
    painter.drawImage(0, 0, picture);
    // Tab reaches every figure; the one it is on is ringed.
    if (hasFocus())
        Kit::paintFocusRing(painter, rect(), 10);
    // A walker passes through new poses at every step; the few kept are
    // those of a figure that stays.
    if (m_pictures.size() > 64)
        m_pictures.removeIf([&](const auto &entry) { return entry.key() != drawn; });
}

// ---- Layers ------------------------------------------------------------------

// A layer over the room that takes no clicks and keeps its picture: drawn
// again only after invalidate() (or a change of size or font), while a
// repaint under a moving figure copies just that part of it.
class LivingOffice::Overlay : public QWidget {
public:
    Overlay(LivingOffice *scene, std::function<void(QPainter &)> draw) : QWidget(scene), m_draw(std::move(draw))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void invalidate()
    {
        // An empty picture is the sign for paintEvent() to call m_draw again.
        m_picture = QImage();
        update();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        const qreal dpr = devicePixelRatioF();
        // The size is compared in device pixels, so a move to a screen with another pixel ratio
        // also redraws the layer.
        if (m_picture.isNull() || m_picture.size() != (QSizeF(size()) * dpr).toSize()) {
            m_picture = QImage((QSizeF(size()) * dpr).toSize().expandedTo(QSize(1, 1)),
                               QImage::Format_ARGB32_Premultiplied);
            m_picture.setDevicePixelRatio(dpr);
            m_picture.fill(Qt::transparent);
            QPainter painter(&m_picture);
            m_draw(painter);
        }
        QPainter painter(this);
        // The source rectangle is in image pixels, the target in widget points. At a ratio of 2
        // the part at (10, 20), 30 x 40, is read from (20, 40), 60 x 80.
        for (const QRect &r : event->region())
            painter.drawImage(r, m_picture, QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr));
    }
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)
            invalidate();
        QWidget::changeEvent(event);
    }

private:
    std::function<void(QPainter &)> m_draw;
    QImage m_picture;
};

// ---- The scene -----------------------------------------------------------------

LivingOffice::LivingOffice(OfficeLife &life, std::function<void(const QString &)> interact, QWidget *parent)
    : QWidget(parent), m_life(life), m_interact(std::move(interact))
{
    setObjectName(QStringLiteral("livingOfficeScene"));
    setAccessibleName(QStringLiteral("Escritório vivo"));
    m_clock = new AnimationClock(this);

    m_room = new RoomView(this);
    m_room->setClock(m_clock);
    // Residents are separate widgets here, so the room must not draw them a second time.
    m_room->setHideResidents(true);
    m_room->setEditing(false);
    m_room->setWallHeight(LivingScene::wallHeight(m_lowWalls));
    // Lets clicks on the floor through to the scene's own mouse handlers.
    m_room->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_room->setMinimumSize(0, 0);

    // The function runs when the layer is drawn and reads the plan and size of that moment. Since
    // the layer keeps its picture, a change of plan needs invalidate() to show.
    m_labels = new Overlay(this, [this](QPainter &painter) {
        if (!m_plan.zones)
            return;
        painter.setRenderHint(QPainter::Antialiasing, true);
        const RoomProjection p = projection();
        const QFont font = tagFont(m_labels->font(), 10);
        for (const RoomZone &zone : *m_plan.zones) {
            const QSizeF size = capsuleSize(font, zone.name, 4);
            const QPointF c = LivingScene::labelCentre(p, zone);
            paintCapsule(painter, QRectF(c.x() - size.width() / 2, c.y() - size.height() / 2, size.width(), size.height()),
                         font, zone.name, 0.65);
        }
    });
    m_walls = new Overlay(this, [this](QPainter &painter) {
        paintSketch(painter, LivingScene::wallPieces(m_plan, projection(), LivingScene::wallHeight(m_lowWalls)));
    });

    m_switch = new DrawnSwitch(QStringLiteral("Paredes baixas"), QStringLiteral("lowWallsSwitch"), this);
    // Set before the signal is connected, so the starting value does not call setLowWalls().
    m_switch->setValue(m_lowWalls);
    Kit::setTextColor(m_switch, Kit::rgb({0.15, 0.20, 0.16}));
    connect(m_switch, &Kit::Switch::changed, this, &LivingOffice::setLowWalls);

    m_timer.setInterval(LivingScene::beatMs);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &LivingOffice::beat);
    connect(&m_life, &OfficeLife::residentsChanged, this, [this] {
        syncFigures(true);
        schedule();
    });
    // Comes after the layers and the switch are made, because restack() raises the walls and the
    // switch.
    syncFigures(false);
    m_clock->setPaused(true); // until shown
}

LivingOffice::~LivingOffice() = default;

RoomProjection LivingOffice::projection() const { return RoomProjection(QSizeF(size()), m_plan.width, m_plan.depth); }

void LivingOffice::setWorld(const World &world)
{
    m_world = world;
    Studio plan = world.environment();
    if (!(plan == m_plan)) {
        // The new plan has to be in place before layoutLayers(), whose projection and layers read
        // m_plan.
        m_plan = std::move(plan);
        m_room->setPlan(m_plan);
        layoutLayers();
    }
    // Runs for an unchanged plan too, as looks and directions are taken from the world.
    syncFigures(false);
    schedule(); // an agent's run may have started or ended
}

void LivingOffice::setLowWalls(bool low)
{
    if (m_lowWalls != low) {
        m_lowWalls = low;
        m_room->setWallHeight(LivingScene::wallHeight(low));
        // Only the walls depend on the height; the labels are placed by projection and zone alone,
        // so their picture stays.
        m_walls->invalidate();
    }
    // Done even without a change, so the switch also follows calls made from code.
    m_switch->setValue(low);
}

ResidentFigure *LivingOffice::figure(const QString &name) const
{
    for (ResidentFigure *f : m_figures)
        if (f->name() == name)
            return f;
    return nullptr;
}

void LivingOffice::beat()
{
    m_life.tick(m_world);
    // The tick may change when the next decision is due without changing any resident, so the wait
    // is worked out again here.
    schedule();
}

std::optional<int> LivingOffice::nextBeatMs() const
{
    // Gives the full interval of the running timer, not the time left.
    return m_timer.isActive() ? std::optional<int>(m_timer.interval()) : std::nullopt;
}

void LivingOffice::schedule()
{
    // Beats that would change nothing are slept through: with everyone
    // settled the timer wakes once, when the earliest idle decision is due
    // (a little after, as a decision waits until its moment has passed),
    // and stops when no decision ever will. A walk asked for, a reset or a
    // new world calls this again.
    const std::optional<double> quiet = isVisible() ? m_life.quietFor(m_world) : std::nullopt;
    // A hidden scene ends here as well, so calls that arrive while it is hidden do not start the
    // timer.
    if (!quiet) {
        m_timer.stop();
        return;
    }
    constexpr double longest = 24 * 3600;
    // A quiet time of 2.5 seconds gives 2501 ms; 0 or less gives the normal beat. The limit of one
    // day is applied before the conversion, as an int holds only about 24.8 days in milliseconds.
    // After such a wait the beat simply schedules again.
    const int wait = *quiet <= 0 ? LivingScene::beatMs : int(std::ceil(std::min(*quiet, longest) * 1000)) + 1;
    // A running beat keeps its pace.
    if (!m_timer.isActive() || m_timer.interval() != wait)
        m_timer.start(wait);
}

void LivingOffice::floorClick(QPointF point)
{
    // A point that hits no cell is ignored; otherwise the user is sent there.
    if (const std::optional<GridCell> cell = LivingScene::clickedCell(projection(), point))
        m_life.move(OfficeLife::user(), *cell, OfficeStatus::watching(), m_world);
}

void LivingOffice::syncFigures(bool animate)
{
    const QList<Resident> &residents = m_life.residents();
    // Figures are matched to residents by position and name. While the list is the same they are
    // kept, so walks, focus and pictures survive; any change in it rebuilds them all.
    bool same = residents.size() == m_figures.size();
    for (qsizetype i = 0; same && i < residents.size(); ++i)
        same = m_figures[i]->name() == residents[i].name;
    if (!same) {
        qDeleteAll(m_figures);
        m_figures.clear();
        for (const Resident &r : residents) {
            auto *f = new ResidentFigure(r.name, m_clock, this);
            // The name is copied into the handler, as the loop's reference does not last until a
            // click.
            connect(f, &QAbstractButton::clicked, this, [this, name = r.name] {
                if (m_interact)
                    m_interact(name);
            });
            connect(f, &ResidentFigure::stepped, this, &LivingOffice::separateTags);
            m_figures.append(f);
            f->show();
        }
        // New figures have no earlier place to walk from, so they appear directly on their cells.
        animate = false;
    }
    const RoomProjection p = projection();
    for (qsizetype i = 0; i < residents.size(); ++i) {
        const Resident &r = residents[i];
        ResidentFigure *f = m_figures[i];
        f->display(r, Workstations::appearance(m_world, r.name),
                   LivingScene::facingAway(m_world, m_plan, r.name, r.status), animate);
        // A new figure has not yet been given the scene's projection, and display() lays it out
        // with an empty one or, if nothing differs from its defaults, not at all. Existing figures
        // got theirs from layoutLayers().
        if (!same)
            f->place(p);
    }
    restack();
    separateTags();
}

// Figures standing close together would lay their name tags over each
// other: from the front of the room back, each tag is nudged up past every
// tag already placed that it would cover.
void LivingOffice::separateTags()
{
    QList<qsizetype> order(m_figures.size());
    std::iota(order.begin(), order.end(), 0);
    // A lower bottom edge is nearer the front. Tags on the same height keep the order of the list,
    // so they do not change places from one pass to the next.
    std::stable_sort(order.begin(), order.end(), [this](qsizetype a, qsizetype b) {
        return m_figures[a]->naturalTag().bottom() > m_figures[b]->naturalTag().bottom();
    });
    QList<QRectF> placed;
    for (qsizetype i : order) {
        const QRectF natural = m_figures[i]->naturalTag();
        QRectF tag = natural;
        // Clearing one tag can push it onto another that was already checked, so the search
        // repeats until nothing is hit. It ends because a tag only ever moves up.
        for (bool moved = true; moved;) {
            moved = false;
            for (const QRectF &other : placed)
                if (tag.intersects(other)) {
                    // A tag from 100 to 118 that meets one whose top is 105 moves to 86 to 104,
                    // which gives a lift of 14.
                    tag.moveBottom(other.top() - 1);
                    moved = true;
                }
        }
        placed.append(tag);
        m_figures[i]->setTagLift(natural.top() - tag.top());
    }
}

void LivingOffice::restack()
{
    QList<qsizetype> order(m_figures.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [this](qsizetype a, qsizetype b) {
        return LivingScene::figureOrder(m_figures[a]->cell()) < LivingScene::figureOrder(m_figures[b]->cell());
    });
    // raise() puts a widget on top of its siblings, so going from the lowest order to the highest
    // leaves the highest in front. The walls then cover the figures, and the switch stays above
    // everything.
    for (qsizetype i : order)
        m_figures[i]->raise();
    m_walls->raise();
    m_switch->raise();
}

void LivingOffice::layoutLayers()
{
    const QRect all = rect();
    m_room->setGeometry(all);
    m_labels->setGeometry(all);
    m_walls->setGeometry(all);
    const QSize s = m_switch->sizeHint();
    // Sits in the top right corner, 12 points from both edges.
    m_switch->setGeometry(width() - 12 - s.width(), 12, s.width(), s.height());
    const RoomProjection p = projection();
    // Placing comes first, since separateTags() compares the tag positions that it works out.
    for (ResidentFigure *f : m_figures)
        f->place(p);
    separateTags();
    // The layers notice a new size by themselves, but not a new plan of the same size.
    m_labels->invalidate();
    m_walls->invalidate();
}

void LivingOffice::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutLayers();
}

void LivingOffice::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_clock->setPaused(false);
    // A visible scene is needed for schedule() to start the timer, so this belongs to showing and
    // not to the constructor.
    schedule();
}

void LivingOffice::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_clock->setPaused(true);
    // Life stands still while hidden; showEvent() starts the beats again.
    m_timer.stop();
}

void LivingOffice::mousePressEvent(QMouseEvent *event)
{
    // Pressing another button while the left one is held clears the mark, which cancels the click.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void LivingOffice::mouseReleaseEvent(QMouseEvent *event)
{
    // The mark is cleared on every release, and a click counts only if the button comes up inside
    // the scene, so dragging out of it cancels the walk.
    const bool pressed = std::exchange(m_pressed, false);
    if (pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        floorClick(event->position());
    event->accept();
}
