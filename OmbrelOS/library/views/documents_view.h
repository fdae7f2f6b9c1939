#pragma once
// The files attached to the active space: listed with a project filter, an
// archive switch and a search by name; imported from disk, archived and
// restored, written back to disk, and read for their text into a knowledge
// page that opens in the knowledge editor. Reading the text runs off the
// main thread with its progress shown and can be cancelled; everything
// else runs on the main thread. No scroll area of its own: the screen that
// embeds it scrolls it, and only the rows in view are made.
#include "library/attachment.h"
#include "library/services/extraction.h"
#include "platform/pdf_helper.h"
#include "ui/services.h"
#include "ui/coalesced.h"
#include "ui/file_panels.h"

#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QVBoxLayout;
class Store;
namespace Kit {
class LazyRows;
}

class DocumentsView final : public QWidget {
    Q_OBJECT
public:
    // The open and save panels; tests put in their own and answer with a path.
    using Chosen = Kit::FileChosen;
    using FilePanels = Kit::FilePanels;
    static FilePanels systemPanels();

    explicit DocumentsView(const Services &services, QWidget *parent = nullptr);
    ~DocumentsView() override;
    // The archive switch: archived ones are listed instead.
    bool archived() const { return m_archive; }

    void setFilePanels(FilePanels panels) { m_files = std::move(panels); }
    // The limits of the helper process that reads a PDF; tests set small ones.
    void setPdfLimits(PdfText::Limits limits) { m_pdfLimits = std::move(limits); }

    // "Adicionar ficheiro": the open panel, then the import of the chosen file.
    void add();
    // Imports the file at `path` into the active space.
    void import(const QString &path);
    // "Extrair para conhecimento": reads the attachment's text in the
    // background, then opens the knowledge editor on the page it makes.
    void extract(const WorkAttachment &attachment);
    // Stops the extraction under way, if any; nothing opens.
    void cancelExtraction();
    bool extracting() const { return bool(m_job); }

private:
    void buildProgress(QVBoxLayout *stack);
    struct Job;
    void rebuild();
    void scheduleRebuild();
    void refreshProjects();
    struct Row;
    QWidget *row(const Row &attachment, QWidget *parent);
    void exportFile(const WorkAttachment &attachment);
    void showProgress();
    void finishExtraction(const std::shared_ptr<Job> &job, const WorkAttachment &attachment, const Extraction::Text &text);

    Store &m_store;
    FilePanels m_files;
    PdfText::Limits m_pdfLimits;
    QString m_project;
    QString m_query;
    bool m_archive = false;
    Kit::Coalesced m_soon{this, [this] { rebuild(); }};
    QComboBox *m_projects = nullptr;
    QList<WorkAttachment> m_listed; // in order
    Kit::LazyRows *m_list = nullptr;
    QWidget *m_progress = nullptr;
    QLabel *m_progressText = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QTimer *m_progressTimer = nullptr;
    std::shared_ptr<Job> m_job;
};
