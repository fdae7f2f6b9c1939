#pragma once
// Task cards: the compact view of tasks of the active space, as a board of
// one column per status or as a plain list. Every card shows the task's
// title, where it sits (parent, project), what holds it up, who handles
// it, its priority and its deadline, and carries its three actions: the
// title opens the task, the status menu changes its status through the
// completion gate, the archive button archives or restores it.
//
// The cards are drawn, not made of widgets: a board of thousands of tasks
// is laid out again after every commit within a frame, and the widget (so
// its scroll position, its open status menu and the card under the
// pointer, all kept by task id) lives on across those rebuilds.
//
// Assistive tools still find every card: the board's accessible interface
// (task_board_accessible.h) has one child per card, with its title button,
// status menu and archive button, and acts on them as a click would.
#include "dashboard/work_area.h"

#include <QHash>
#include <QSet>
#include <optional>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <array>
#include <unordered_map>
#include <functional>

class Store;

class TaskCards : public QWidget {
    Q_OBJECT
public:
    enum class Mode { board, list };
    enum class Part { card, title, status, archive };

    TaskCards(Store &store, const Clock &clock, Mode mode, QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    // Shows these tasks, in this order, as the store's world has them now.
    void setTasks(const QList<WorkTask> &tasks);
    // The same with the lookups of the space's cards already made, for a
    // screen that shows many small sets of cards.
    void setTasks(const QList<WorkTask> &tasks, const WorkArea::CardContext &context);
    // Called with the task whose title was activated.
    std::function<void(const WorkTask &)> onOpen;

    // What is shown, for the area and for tests that click like a user.
    QList<QUuid> shown(std::optional<WorkStatus> column = std::nullopt) const;
    int count(WorkStatus column) const;
    const WorkArea::CardLines *lines(const QUuid &taskID) const;
    // Where a part of a task's card is, in this widget; empty when the
    // task is not shown.
    QRect partRect(const QUuid &taskID, Part part) const;
    // The status's name as the card's pull-down shows it: whole, unless the
    // card is too narrow for it, then cut with "…".
    QString statusShown(const QUuid &taskID) const;
    // The card the keyboard acts on (Return opens it, Space its status menu).
    std::optional<QUuid> currentTask() const { return m_current; }
    // The status menu while it is open, and the task it is for.
    QMenu *statusMenu() const { return m_menu; }
    std::optional<QUuid> statusMenuTask() const;

    // The cards by place, as assistive tools walk them: index 0 to
    // cardCount() - 1, board column by column.
    int cardCount() const { return int(m_cards.size()); }
    const WorkTask *cardTask(int index) const;
    const WorkArea::CardLines *cardLines(int index) const;
    QRect cardPartRect(int index, Part part) const;
    // Where card `index` stands among the cards it is listed with (its
    // column on a board, the whole list else), and how many they are.
    std::pair<qsizetype, qsizetype> cardPlace(int index) const;
    // What a click on that part of the card does: the title opens the task,
    // the status its menu, the archive button archives or restores it.
    void activate(int index, Part part);

    // A board column's header: its status's name, cut to leave room for
    // the count of its cards beside it.
    struct ColumnHeader {
        QString title, count;
        QRect titleRect, countRect;
    };
    ColumnHeader columnHeader(WorkStatus status) const;

    // The height of a list of one card showing `lines`, `width` pixels
    // wide, as the widget lays it out: from the texts alone.
    static int listHeight(const WorkArea::CardLines &lines, int width);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The current card's frame as the micro focus: the scroll areas around
    // a board taller than its view keep that card in sight, not the board's
    // top edge.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    struct Card {
        const WorkTask *task; // in m_tasks
        int column = 0; // 0 in a list; the status's place on a board
        QRect rect;     // laid out for m_laidWidth
    };
    struct Metrics;

    // Lays out the first cards of each column for `width` (nothing when
    // already laid out for it); the others as they are needed.
    const WorkArea::CardLines &linesOf(const Card &card) const;
    void layoutFor(int width) const;
    void startLayout(int width) const;
    // Lays out column `col` down to its `count`th card, or to `y`.
    void layColumn(int col, qsizetype count) const;
    void layColumnTo(int col, int y) const;
    // Every card down to `y`, in every column; every card of the column of
    // card `index` down to it.
    void layTo(int y) const;
    void layThrough(qsizetype index) const;
    void updateHeights() const;
    // Draws the current card again, where the keyboard's ring is.
    void updateCurrent();
    // What the cards take at one line of title and owner each, for `width`,
    // none laid out.
    int unplacedHeight(int width) const;
    void layRest();
    void layRestLater();
    // The cards of a column lie together, in m_cards from columnStart().
    qsizetype columnStart(int col) const;
    qsizetype columnSize(int col) const;
    // The card's kinds of text, each wrapped whole to the room it has.
    enum class Face { title, caption, small };
    int cardHeight(const Card &card, int textWidth) const;
    // The same from the card's lines, each text measured by `textHeight(face,
    // text, width)`.
    template <class TextHeight>
    static int heightOf(const WorkArea::CardLines &lines, int textWidth, const TextHeight &textHeight);
    static const QFont &fontOf(Face face);
    const QFont &faceFont(Face face) const;
    // Wrapped lines by text, one table per face and width; they survive
    // rebuilds, so a commit lays out only what changed, and a repaint nothing.
    struct Wrapped {
        struct Text {
            QStringList lines;
            int height = 0;
        };
        int face = -1;
        int width = -1;
        QHash<QString, Text> byText;
    };
    // The lines `text` takes at `width` in the card's `face`, and their height.
    const Wrapped::Text &wrapped(Face face, const QString &text, int width) const;
    int textHeight(Face face, const QString &text, int width) const;
    void paintText(QPainter &p, Face face, const QRect &box, const QString &text) const;
    int titleHeight(const QString &title, int textWidth) const { return textHeight(Face::title, title, textWidth); }
    bool ownerBeside(const WorkArea::CardLines &lines, int textWidth) const;
    int columnWidth(int width) const;
    // Whether a board stands in two rows of two columns at `width`; where
    // a column starts across and down.
    bool twoRows(int width) const;
    int columnLeft(int col, int width) const;
    int columnTop(int col) const;
    int columnEnd(int col) const;
    int rowTop() const;
    void settleRowTop() const;
    const Card *cardAt(const QPoint &at, Part *part) const;
    QRect partIn(const Card &card, Part part) const;
    // Where the status pull-down at `status` writes its name, and the name
    // as written.
    std::pair<QRect, QString> statusLabel(const Card &card, const QRect &status) const;
    // A card is painted block by block, top to bottom; each block after
    // the title starts at `y` and returns where it ends.
    void paintCard(QPainter &p, const Card &card) const;
    void paintBackground(QPainter &p, const Card &card) const;
    int paintCaption(QPainter &p, const QRect &inner, int y, const QString &text, const QColor &color,
                     const QString &icon = QString()) const;
    int paintCaptions(QPainter &p, const QRect &inner, int y, const WorkArea::CardLines &lines) const;
    int paintOwnerRow(QPainter &p, const QRect &inner, int y, const WorkArea::CardLines &lines) const;
    int paintAssignment(QPainter &p, const QRect &inner, int y, const QString &text) const;
    void paintActions(QPainter &p, const Card &card) const;
    QPixmap symbol(const QString &name, int size, const QColor &color) const;
    void activate(const Card &card, Part part);
    void openStatusMenu(const Card &card);
    void setCurrent(const QUuid &task);
    // A status change of `task` taken or done with: while one waits for its
    // write, the card's status pull-down says "A guardar…".
    void statusSaving(const QUuid &task, bool waiting);
    // The card PageDown, PageUp, End or Home takes the keyboard to from
    // card `index`, in its column.
    qsizetype pageFrom(qsizetype index, int key) const;
    int pageHeight() const;
    void tellFocus();

    Store &m_store;
    const Clock &m_clock;
    Mode m_mode;
    QList<WorkTask> m_tasks; // as given; never changed, so the cards' pointers hold
    QList<Card> m_cards;
    std::optional<WorkArea::CardContext> m_context; // of the cards shown
    // What each card says, by its task, made when first needed: a card
    // out of sight costs no texts. Kept across rebuilds for the tasks whose
    // cards say the same (WorkArea::CardContext::changedSince), so a commit
    // makes again only the cards it changed. (Node-based: a reference
    // handed out stays good while others are added.)
    struct UuidHash {
        size_t operator()(const QUuid &id) const noexcept { return qHash(id); }
    };
    mutable std::unordered_map<QUuid, WorkArea::CardLines, UuidHash> m_lines;
    // The card of each task (the last of a task met twice), made when first
    // asked for (cardIndex()).
    const QHash<QUuid, qsizetype> &cardIndex() const;
    mutable std::optional<QHash<QUuid, qsizetype>> m_index;
    int m_counts[4] = {0, 0, 0, 0};
    // Layout, kept for one width; title heights survive rebuilds. Each
    // column is laid out from its top, `m_laid` cards down to `m_nextY`.
    static constexpr qsizetype firstLaid = 6;
    mutable int m_laidWidth = -1;
    mutable int m_height = 0; // estimated past the cards laid out
    mutable int m_columnHeights[4] = {0, 0, 0, 0};
    mutable int m_rowTop = 0; // where a board's second row starts, if it has one; -1 until known
    mutable qsizetype m_laid[4] = {0, 0, 0, 0};
    mutable int m_nextY[4] = {0, 0, 0, 0};
    mutable qint64 m_laidHeights = 0;
    mutable qsizetype m_laidCount = 0;
    mutable std::array<Wrapped, 8> m_wrapped;
    mutable int m_nextWrapped = 0;
    QTimer *m_layRest = nullptr;
    mutable QHash<QString, QPixmap> m_symbols;
    std::optional<QUuid> m_hovered;
    std::optional<QUuid> m_current; // the card the keyboard acts on
    QPointer<QMenu> m_menu;
    QUuid m_menuTask;
    // A card whose status change from here was written: said again where
    // the keyboard is once the board shows it in its new place.
    std::optional<QUuid> m_sayAgain;
    // How many status changes wait for their write, by task, and the tasks
    // whose card says so (once the wait has lasted a frame).
    QHash<QUuid, int> m_saving;
    QSet<QUuid> m_savingShown;
};
