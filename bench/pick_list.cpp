// An appointment's ties to the work of its space: the client, project and
// task pickers of its form, for a space of 5 000 and 50 000 tasks (the
// one-year business ten and a hundred times over). Measured on the main
// thread's processor: the part of the form shown (its pickers filled and
// laid out), then the task list opened. Each is a wait the user sees; the
// goals are those of the window at 10x and 100x: a frame (16 ms), and 50 ms.
#include "bench_support.h"

#include "shared/views/event_relations_view.h"
#include "ui/kit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>

namespace {

WorkspaceData space(int tasks)
{
    WorkspaceData d;
    const int projects = tasks / 50, clients = tasks / 10;
    QList<WorkClient> people;
    for (int i = 0; i < clients; ++i)
        people.append(WorkClient(QStringLiteral("Cliente %1, Lda.").arg(i)));
    d.clients = people;
    for (int i = 0; i < projects; ++i) {
        WorkProject p(QStringLiteral("Projeto %1 de remodelação").arg(i));
        p.clientID = people.at(i % clients).id;
        d.projects.append(p);
    }
    for (int i = 0; i < tasks; ++i) {
        WorkTask t(QStringLiteral("Tarefa %1 · rever orçamento e prazos com o cliente").arg(i));
        t.projectID = d.projects.at(i % projects).id;
        d.tasks.append(t);
    }
    return d;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Kit::applyTheme(app);
    bench::Goals goals;
    std::printf("%-8s %14s %14s\n", "tasks", "shown ms", "list ms");
    for (const auto &[tasks, bound] : {std::pair{5000, 16.0}, std::pair{50000, 50.0}}) {
        const WorkspaceData data = space(tasks);
        std::vector<double> shown, opened;
        for (int round = 0; round < 5; ++round) {
            QString project, client, task;
            double cpu = bench::threadMs();
            EventRelationsView view(data, {[&] { return project; }, [&](const QString &v) { project = v; }},
                                    {[&] { return client; }, [&](const QString &v) { client = v; }},
                                    {[&] { return task; }, [&](const QString &v) { task = v; }});
            view.show();
            QCoreApplication::processEvents();
            shown.push_back(bench::threadMs() - cpu);
            auto *picker = view.findChild<QComboBox *>(QStringLiteral("relationTask"));
            if (!picker)
                return 2;
            cpu = bench::threadMs();
            picker->showPopup();
            QCoreApplication::processEvents();
            opened.push_back(bench::threadMs() - cpu);
            picker->hidePopup();
        }
        std::printf("%-8d %14.2f %14.2f\n", tasks, median(shown), median(opened));
        const std::string at = " at " + std::to_string(tasks) + " tasks";
        goals.atMost("appointment ties shown" + at, median(shown), bound, "ms cpu");
        goals.atMost("task list opened" + at, median(opened), bound, "ms cpu");
    }
    return goals.exitCode();
}
