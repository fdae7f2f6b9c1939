#pragma once
// The isometric drawing of one office plan: back walls, floor and window,
// the cell diamonds while editing, the furniture, the wall pieces of rooms
// and partitions, and the characters. The host sets the plan and the
// figures; clicks come back as signals. The static picture is kept between
// repaints and rebuilt only when the plan, the options or the size change
// (the room shell, which furniture and walls leave alone, only when its own
// inputs do); plants and moving figures are drawn over it on the animation
// clock, and a tick repaints only where they are.
#include "office/room_layout.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include "shared/views/animation_clock.h"

class RoomView : public QWidget {
    Q_OBJECT
public:
    explicit RoomView(QWidget *parent = nullptr);
    ~RoomView() override;

    // The active space's plan and its characters (the user, the Architect,
    // Human Resources and every agent).
    void setWorld(const World &world);
    void setPlan(const Studio &plan);
    const Studio &plan() const { return m_plan; }
    void setFigures(const QList<RoomFigure> &figures);
    const QList<RoomFigure> &figures() const { return m_figures; }

    // Editing lays a clickable diamond over every cell and hides the
    // characters; hiding the residents leaves them to a host that draws its
    // own.
    void setEditing(bool editing);
    bool editing() const { return m_editing; }
    void setHideResidents(bool hide);
    bool hideResidents() const { return m_hideResidents; }
    bool showsFigures() const { return !m_editing && !m_hideResidents; }
    // Height of room walls and partitions in cell steps; the back walls keep
    // theirs.
    void setWallHeight(double height);
    double wallHeight() const { return m_wallHeight; }
    void setSelectedObject(const std::optional<QUuid> &id);
    std::optional<QUuid> selectedObject() const { return m_selected; }

    // The clock that moves plants and figures; the view keeps one of its
    // own until a host shares another.
    void setClock(AnimationClock *clock);
    AnimationClock *clock() const { return m_clock; }

    RoomProjection projection() const;
    // The click targets in stacking order, and the one a click at the point
    // reaches.
    QList<RoomTarget> targets() const;
    std::optional<RoomTarget> targetAt(QPointF point) const;
    // Whether something on the clock moves (a plant, a busy figure).
    bool animates() const;
    // What a click on the target does (also the press of assistive tools).
    void activate(const RoomTarget &target);

Q_SIGNALS:
    void cellClicked(int x, int y);
    void objectClicked(const QUuid &id);
    // Only the Architect and Human Resources are selected by a click.
    void characterSelected(const QString &name);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Layer {
        QImage picture; // a run of still items, drawn at `offset`
        QPoint offset;
        qsizetype live = -1; // else: the piece drawn afresh on every repaint
        mutable qint64 lean = 0; // of a live plant when last repainted, in eighths of a point
    };
    struct FigureSprite {
        PlacedFigure placed;
        QImage tag;
        QImage body; // kept unless the figure moves
        bool moving = false;
    };
    // What the picture of one piece depends on besides the unit: its look,
    // a plant's lean and where within a pixel its anchor falls, the last two
    // in eighths of a point.
    struct SpriteKey {
        Furnishing kind = Furnishing::desk;
        qint64 rotation = 0;
        QString finish;
        qint64 lean = 0;
        int phaseX = 0, phaseY = 0;
        bool operator==(const SpriteKey &) const = default;
        friend size_t qHash(const SpriteKey &k, size_t seed = 0)
        {
            return qHashMulti(seed, int(k.kind), k.rotation, k.finish, k.lean, k.phaseX, k.phaseY);
        }
    };
    // What the room shell's picture depends on.
    struct ShellKey {
        QSize size;
        qreal dpr = 1;
        qint64 width = 0, depth = 0;
        QString floor, wall, pattern;
        bool editing = false;
        QRgb background = 0;
        bool operator==(const ShellKey &) const = default;
    };

    void invalidate();
    void follow();
    // Where the picture changed since the last tick: the moving figures and
    // the plants whose lean moved by an eighth of a point or more.
    QRegion moved() const;
    // Whether something would move were motion allowed.
    bool movable() const;
    void build() const;
    void keepSpritesFor(qreal dpr) const;
    // The still pieces in paint order, cut into runs by the live plants
    // between them (one run more than there are plants).
    QList<QList<qsizetype>> stillRuns(bool live, QList<qsizetype> &plants) const;
    void buildLayer(const QList<qsizetype> &run, bool first, bool last, const Sketch &walls,
                    QHash<SpriteKey, QImage> &used) const;
    void flatten(bool withPlants) const;
    void buildShell() const;
    void buildFigures() const;
    // A piece (leaning as at `time`, for a plant) from its picture, made
    // when first needed and kept in `kept`, then its highlight.
    void paintPiece(QPainter &painter, const PlacedPiece &piece, double time, QHash<SpriteKey, QImage> &kept) const;
    QSizeF tagSize(const QString &name) const;
    QFont tagFont() const;

    Studio m_plan;
    QList<RoomFigure> m_figures;
    bool m_editing = false;
    bool m_hideResidents = false;
    double m_wallHeight = 0.65;
    std::optional<QUuid> m_selected;
    QPointer<AnimationClock> m_clock;
    std::optional<RoomTarget> m_pressed;

    mutable bool m_built = false;
    mutable bool m_builtLive = false;
    mutable RoomProjection m_projection;
    mutable QList<PlacedPiece> m_pieces;
    mutable QList<Layer> m_layers;
    // All still layers in one picture, and where live plants come between
    // them: elsewhere a repaint copies from the one picture.
    mutable QImage m_flat;
    mutable QRegion m_liveArea;
    // Pictures of pieces for m_spriteUnit and m_spriteDpr: those of the
    // still room, and those of the live plants as they lean.
    mutable QHash<SpriteKey, QImage> m_sprites;
    mutable QHash<SpriteKey, QImage> m_liveSprites;
    mutable double m_spriteUnit = 0;
    mutable qreal m_spriteDpr = 0;
    mutable std::optional<ShellKey> m_shellKey;
    mutable QImage m_shell;
    mutable std::optional<QList<RoomTarget>> m_targets;
    mutable bool m_figuresBuilt = false;
    mutable QList<FigureSprite> m_figureSprites;
};
