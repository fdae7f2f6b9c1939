/*
 * Shows a space's attachments as a filtered list and lets the user add, export, archive and
 * extract them. The filters in m_project, m_archive and m_query feed rebuild, which refills
 * m_listed and hands it to the lazy rows; a change in the store leads there through
 * scheduleRebuild. One extraction runs at a time: extract starts a background reading that shares
 * a Job with the window, a timer polls its counters, and finishExtraction opens the editor on the
 * result. m_job is set exactly while a reading counts as current, and it also decides whether the
 * extract buttons are enabled.
 */
#include "library/views/documents_view.h"

#include "core/hashing.h"
#include "core/identity.h"
#include "library/attachments.h"
#include "library/views/knowledge_editor.h"
#include "platform/background.h"
#include "records/reference.h"
#include "ui/controls.h"
#include "ui/eliding_picker.h"
#include "ui/kit.h"
#include "ui/text_size.h"
#include "ui/lazy_rows.h"
#include "ui/lines_label.h"
#include "ui/panel.h"
#include "world/store.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <atomic>

// One extraction under way: the worker writes the pages done, the window
// reads them for the progress bar and may ask the worker to stop.
struct DocumentsView::Job {
    // Set before the worker starts and read by showProgress afterwards, so it needs no atomic.
    QString name;
    // The worker looks at this when it reports progress, so a stop takes effect at the next report
    // and not at once.
    std::atomic_bool cancel{false};
    // The two counters are separate atomics and may be seen from different reports; showProgress
    // clamps the page number for that reason.
    std::atomic_int done{0};
    std::atomic_int total{0};
};

// add and exportFile reach the file panels through these two functions, kept in m_files, and
// receive the path through the Chosen callback.
DocumentsView::FilePanels DocumentsView::systemPanels()
{
    FilePanels panels;
    panels.open = [](QWidget *over, Chosen chosen) {
        Kit::openFilePanel(over, QStringLiteral("Adicionar ficheiro"), QStringLiteral("attachOpenPanel"),
                           std::move(chosen));
    };
    panels.save = [](QWidget *over, const QString &proposed, Chosen chosen) {
        Kit::saveFilePanel(over, QStringLiteral("Exportar ficheiro"), QStringLiteral("attachSavePanel"), proposed,
                           std::move(chosen));
    };
    return panels;
}

// What a file's row shows and acts on.
struct DocumentsView::Row {
    QUuid id;
    QString name;
    QString sizeAndDate;
    bool archive = false;
    bool extracting = false; // "Extrair para conhecimento" waits meanwhile
    // Compares every field, so the same file with an extraction under way is a different row value
    // from the idle one.
    bool operator==(const Row &) const = default;
    friend size_t qHash(const Row &r, size_t seed)
    {
        // Hashes the same fields the equality compares, so equal rows hash alike.
        return Hashing::parts(seed, r.id, r.name, r.sizeAndDate, r.archive, r.extracting);
    }
};

namespace {
// A file's row: its margins, and the room between its name and its size.
constexpr int kRowMargin = 14;
// rowHeight and row share these measures; a literal changed in just one of them would make the
// computed height differ from the real layout.
constexpr int kNameSpacing = 4;
constexpr int kNameLines = 3;

QString flipText(bool archive) { return archive ? QStringLiteral("Repor") : QStringLiteral("Arquivar"); }

// The height of a file's row, from what it shows: its name and size beside
// its three buttons.
int rowHeight(const QString &name, const QString &sizeAndDate, bool archive, const Kit::Ruler &ruler)
{
    // The captions must match the ones row gives its buttons, because their widths decide how much
    // room is left for the name and so how often it wraps.
    const QSize extract = ruler.button(QStringLiteral("Extrair para conhecimento"));
    const QSize save = ruler.button(QStringLiteral("Exportar ficheiro"));
    const QSize flip = ruler.button(flipText(archive));
    const QMargins margins(kRowMargin, kRowMargin, kRowMargin, kRowMargin);
    const int column = ruler.rest(margins, Kit::Ruler::spacing(), {extract.width(), save.width(), flip.width()});
    const int texts = Kit::Ruler::stacked(
        kNameSpacing, {ruler.lines(name, Kit::font(Kit::TextStyle::boldBody), kNameLines, column),
                       ruler.wrapped(sizeAndDate, Kit::TextStyle::caption, column)});
    // The taller side decides: texts of 50 beside buttons of 30 give 2 * 14 + 50 = 78.
    return 2 * kRowMargin + std::max({texts, extract.height(), save.height(), flip.height()});
}
} // namespace

DocumentsView::DocumentsView(const Services &services, QWidget *parent)
    : QWidget(parent), m_store(services.store), m_files(systemPanels())
{
    setObjectName(QStringLiteral("documentsView"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(16);

    auto *header = new QHBoxLayout;
    header->addWidget(Kit::plainLabel(QStringLiteral("Documentos locais"), Kit::TextStyle::boldTitle2, this));
    header->addStretch();
    QPushButton *add = Kit::button(QStringLiteral("Adicionar ficheiro"), QStringLiteral("addFileButton"), this);
    connect(add, &QPushButton::clicked, this, &DocumentsView::add);
    header->addWidget(add);
    stack->addLayout(header);

    QLabel *lead = Kit::secondaryLabel(
        QStringLiteral("Anexos até 1 MB, incluídos nas cópias JSON. Limite de 20 MB por espaço para manter esta beta "
                       "leve. Os agentes não leem automaticamente estes ficheiros."),
        Kit::TextStyle::caption, this);
    lead->setWordWrap(true);
    stack->addWidget(lead);

    auto *controls = new QHBoxLayout;
    m_projects = Kit::name(new Kit::ElidingPicker(this), QStringLiteral("projectPicker"), QStringLiteral("Projeto"));
    controls->addWidget(Kit::fieldLabel(QStringLiteral("Projeto"), m_projects, Kit::TextStyle::body, this));
    connect(m_projects, &QComboBox::activated, this, [this](int i) {
        // The item data is the project's id as text, or empty for the first entry; the same value
        // filters the list and is passed to readFile on import.
        m_project = m_projects->itemData(i).toString();
        rebuild();
    });
    controls->addWidget(m_projects);
    auto *archive = new Kit::Switch(QStringLiteral("Arquivo"), QStringLiteral("documentsArchiveToggle"), this);
    archive->bind([this] { return m_archive; }, [this](bool on) {
        m_archive = on;
        rebuild();
    });
    controls->addWidget(archive);
    controls->addStretch();
    stack->addLayout(controls);

    auto *search = Kit::name(new QLineEdit(this), QStringLiteral("documentsSearch"), QStringLiteral("Pesquisar documentos"));
    search->setPlaceholderText(QStringLiteral("Pesquisar documentos"));
    connect(search, &QLineEdit::textChanged, this, [this](const QString &t) {
        m_query = t;
        rebuild();
    });
    stack->addWidget(search);

    buildProgress(stack);

    // Rows are made from m_listed by index, so that list must be filled before setRecords is
    // called.
    m_list = new Kit::LazyRows(
        QStringLiteral("attachmentList"), 16, 70,
        [this](qsizetype i) {
            const WorkAttachment &a = m_listed.at(i);
            // The last field lets a row created during an extraction start with its button
            // disabled; extract itself can reach just the buttons that exist when it runs.
            return Row{a.id, a.name, Attachments::sizeAndDate(a), m_archive, bool(m_job)};
        },
        [this](const Row &r, QWidget *parent) { return row(r, parent); },
        [](const Row &r, const Kit::Ruler &ruler) { return rowHeight(r.name, r.sizeAndDate, r.archive, ruler); }, this);
    stack->addWidget(m_list);

    connect(&m_store, &Store::worldChanged, this, &DocumentsView::scheduleRebuild);
    // Runs last, because it fills the project picker and the list created above.
    rebuild();
}

// The extraction under way: what is read, how far, and a way to stop.
void DocumentsView::buildProgress(QVBoxLayout *stack)
{
    m_progress = new QWidget(this);
    m_progress->setObjectName(QStringLiteral("extractionProgress"));
    auto *progressRow = new QHBoxLayout(m_progress);
    progressRow->setContentsMargins(0, 0, 0, 0);
    m_progressText = Kit::secondaryLabel(QString(), Kit::TextStyle::caption, m_progress);
    m_progressText->setObjectName(QStringLiteral("extractionText"));
    progressRow->addWidget(m_progressText);
    m_progressBar = new QProgressBar(m_progress);
    m_progressBar->setObjectName(QStringLiteral("extractionBar"));
    m_progressBar->setTextVisible(false);
    m_progressBar->setFixedWidth(Kit::textScaled(180));
    progressRow->addWidget(m_progressBar);
    QPushButton *stop = Kit::button(QStringLiteral("Cancelar"), QStringLiteral("cancelExtractionButton"), m_progress);
    connect(stop, &QPushButton::clicked, this, &DocumentsView::cancelExtraction);
    progressRow->addWidget(stop);
    progressRow->addStretch();
    // Stays hidden until extract shows it; cancelExtraction hides it again.
    m_progress->hide();
    stack->addWidget(m_progress);
    m_progressTimer = new QTimer(this);
    // The window polls ten times a second, so the worker has to store numbers and does not touch a
    // widget.
    m_progressTimer->setInterval(100);
    connect(m_progressTimer, &QTimer::timeout, this, &DocumentsView::showProgress);
}

DocumentsView::~DocumentsView()
{
    // A worker still reading stops at its next page (a helper process is
    // killed); its result is dropped.
    if (m_job)
        m_job->cancel = true;
}

void DocumentsView::scheduleRebuild()
{
    m_soon.request();
}

void DocumentsView::refreshProjects()
{
    // The empty value of the first entry stands for no project filter, and for no project on
    // import.
    QList<std::pair<QString, QString>> entries{{QStringLiteral("Todos / sem associação ao importar"), QString()}};
    for (const WorkProject &p : m_store.world().workspace().projects)
        if (!p.archived)
            entries.append({p.title, uuidText(p.id)});
    Kit::fillPicker(m_projects, entries, m_project);
}

void DocumentsView::rebuild()
{
    refreshProjects();
    // Assigned before setRecords because the row builder indexes into it; the extract and export
    // buttons look their file up here as well.
    m_listed = Attachments::listed(m_store.world().workspace(), m_archive, m_project, m_query);
    m_list->setRecords(m_listed);
}

QWidget *DocumentsView::row(const Row &attachment, QWidget *parent)
{
    auto *box = new Kit::Panel(parent, 10);
    box->setObjectName(QStringLiteral("attachmentRow"));
    auto *line = new QHBoxLayout(box);
    line->setContentsMargins(kRowMargin, kRowMargin, kRowMargin, kRowMargin);

    auto *column = new QVBoxLayout;
    column->setSpacing(kNameSpacing);
    // A file's name is as long as it was saved with, often without a blank:
    // it wraps, inside its words where it must, so the three buttons stay in
    // the row.
    QLabel *name = new Kit::LinesLabel(attachment.name, Kit::font(Kit::TextStyle::boldBody), kNameLines, box);
    name->setObjectName(QStringLiteral("attachmentName"));
    column->addWidget(name);
    QLabel *size = Kit::secondaryLabel(attachment.sizeAndDate, Kit::TextStyle::caption, box);
    size->setObjectName(QStringLiteral("attachmentSize"));
    size->setWordWrap(true);
    column->addWidget(size);
    line->addLayout(column, 1);

    // A row outlives commits that leave what it shows alone: its buttons act
    // on the file as the list holds it now, found by id.
    const QUuid id = attachment.id;
    QPushButton *extract = Kit::button(QStringLiteral("Extrair para conhecimento"), QStringLiteral("extractButton"), box);
    // The caption is the same in every row, so the file's name tells assistive technology which
    // one the button belongs to.
    extract->setAccessibleDescription(attachment.name);
    extract->setEnabled(!attachment.extracting);
    connect(extract, &QPushButton::clicked, this, [this, id] {
        // The explicit this is needed: the local button named extract hides the method. A file no
        // longer in the list makes the click do nothing.
        if (const WorkAttachment *now = firstWithId(m_listed, id))
            this->extract(*now);
    });
    line->addWidget(extract);
    QPushButton *save = Kit::button(QStringLiteral("Exportar ficheiro"), QStringLiteral("exportButton"), box);
    save->setAccessibleDescription(attachment.name);
    connect(save, &QPushButton::clicked, this, [this, id] {
        if (const WorkAttachment *now = firstWithId(m_listed, id))
            exportFile(*now);
    });
    line->addWidget(save);
    QPushButton *flip = Kit::button(flipText(attachment.archive),
                                    attachment.archive ? QStringLiteral("restoreFileButton") : QStringLiteral("archiveFileButton"),
                                    box);
    // Works by id on the store's workspace, so it needs neither m_listed nor a copy of the
    // attachment.
    connect(flip, &QPushButton::clicked, this,
            [this, id] { m_store.updateWorkspace([id](WorkspaceData &d) { Attachments::toggleArchived(d, id); }); });
    line->addWidget(flip);
    return box;
}

void DocumentsView::add()
{
    // The path comes through a callback, and the view may be destroyed before that runs; the
    // guarded pointer is then null and the choice is dropped.
    m_files.open(this, [self = QPointer<DocumentsView>(this)](const QString &path) {
        if (self)
            self->import(path);
    });
}

void DocumentsView::import(const QString &path)
{
    WorkAttachment attachment;
    try {
        // The file is read before the workspace is edited, so a refused file sets the error and
        // appends nothing.
        attachment = Attachments::readFile(path, m_store.world().workspace(), m_project, m_store.now());
    } catch (const WorkspaceError &e) {
        m_store.setError(e.message());
        return;
    }
    m_store.updateWorkspace([&](WorkspaceData &d) { Attachments::append(d, attachment); });
}

void DocumentsView::exportFile(const WorkAttachment &attachment)
{
    // The callback holds its own copy of the attachment, so the export writes the file as it was
    // when the button was clicked, even if the list changes while the panel is open.
    m_files.save(this, Attachments::proposedName(attachment.name),
                 [self = QPointer<DocumentsView>(this), attachment](const QString &path) {
                     if (!self)
                         return;
                     try {
                         Attachments::exportTo(attachment, path);
                     } catch (const WorkspaceError &e) {
                         self->m_store.setError(e.message());
                     }
                 });
}

void DocumentsView::extract(const WorkAttachment &attachment)
{
    // A second request is ignored while one runs. After a cancel m_job is empty again, so a new
    // extraction may start although the old worker has not stopped yet.
    if (m_job)
        return;
    auto job = std::make_shared<Job>();
    job->name = attachment.name;
    // Must come before showProgress, which returns at once without a job.
    m_job = job;
    // Disables the buttons already on screen; rows made later take their state from m_job.
    for (QPushButton *b : findChildren<QPushButton *>(QStringLiteral("extractButton")))
        b->setEnabled(false);
    showProgress();
    m_progress->show();
    m_progressTimer->start();

    // Only the reading leaves the main thread; it gets its own copy of the
    // bytes, the name and the limits, and shares nothing else but the job's
    // counters. A PDF is read by the helper process, which a cancel kills.
    const QString name = attachment.name;
    const QByteArray bytes = attachment.data.data();
    // Copied here so that the worker does not read a member of the view.
    const PdfText::Limits limits = m_pdfLimits;
    runInBackground<Extraction::Text>(
        this,
        [job, name, bytes, limits] {
            return Extraction::read(
                name, bytes,
                [job](int done, int total) {
                    // Runs on the worker for a PDF. done is stored before total, so at the first
                    // report the window may still see a total of 0 and shows the text without page
                    // numbers.
                    job->done = done;
                    job->total = total;
                    // Returning false asks the reader to stop.
                    return !job->cancel;
                },
                [&limits](const QByteArray &pdf, int maxPages, const PdfText::Progress &progress) {
                    // limits refers to the copy held by the enclosing lambda, which lives until
                    // read returns.
                    return PdfText::readApart(pdf, maxPages, progress, limits);
                });
        },
        [this, job, attachment](Extraction::Text text) { finishExtraction(job, attachment, text); });
}

// Ends the current extraction for the stop button and, through finishExtraction, for a completed
// one. It also marks a completed job as cancelled, so finishExtraction has to test that flag
// before calling it.
void DocumentsView::cancelExtraction()
{
    if (!m_job)
        return;
    m_job->cancel = true;
    // The worker keeps its own pointer, so this does not free the job under it; it makes a late
    // result fail the comparison with m_job.
    m_job.reset();
    m_progressTimer->stop();
    m_progress->hide();
    for (QPushButton *b : findChildren<QPushButton *>(QStringLiteral("extractButton")))
        b->setEnabled(true);
}

void DocumentsView::showProgress()
{
    if (!m_job)
        return;
    // Read once into locals, so the text and the bar show the same numbers.
    const int total = m_job->total, done = m_job->done;
    // done counts finished pages and the text names the one being read: 2 of 5 done shows page 3,
    // and 5 of 5 stays at 5. A text file reports no progress, so its total remains 0 and no page
    // is named.
    m_progressText->setText(total > 0 ? QStringLiteral("A extrair texto de «%1»: página %2 de %3")
                                            .arg(m_job->name)
                                            .arg(std::min(done + 1, total))
                                            .arg(total)
                                      : QStringLiteral("A extrair texto de «%1»…").arg(m_job->name));
    // A maximum of at least 1 avoids the range 0 to 0, which QProgressBar draws as a busy
    // animation.
    m_progressBar->setRange(0, std::max(total, 1));
    m_progressBar->setValue(total > 0 ? done : 0);
}

void DocumentsView::finishExtraction(const std::shared_ptr<Job> &job, const WorkAttachment &attachment,
                                     const Extraction::Text &text)
{
    // A cancelled or superseded reading opens nothing.
    if (job != m_job || job->cancel || text.outcome == Extraction::Text::Outcome::cancelled)
        return;
    // Done before the page is built, so the progress row is gone and the buttons are back even
    // when building it throws.
    cancelExtraction(); // done: the progress goes away
    Knowledge page;
    try {
        // Uses the workspace as it is now, not as it was when the reading began, so the client
        // comes from the project's current state.
        page = Extraction::page(attachment, text, m_store.world().workspace(), m_store.now());
    } catch (const WorkspaceError &e) {
        m_store.setError(e.message());
        return;
    }
    // The page is not stored here: it goes to the editor together with the id of the space active
    // at this moment.
    KnowledgeEditor::present(m_store, page, m_store.world().activeSpaceID, this);
}
