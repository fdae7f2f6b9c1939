#pragma once
// Worlds of a chosen size for the benchmarks, and a reporter that prints
// each figure's ratio against the baseline measured in the same run.
#include "world/world.h"

#include <benchmark/benchmark.h>
#include <QMap>
#include <map>
#include <cstdio>
#include <string>

namespace bench {

// About `bytes` of encoded world: tasks, clients, notes and finance in a
// few spaces; with `attachments`, most of the size is attachment bytes.
inline World makeWorld(qsizetype bytes, bool attachments)
{
    World w;
    w.scopeVersion = 1;
    w.productVersion = 1;
    QList<CampusSpace> spaces;
    const int spaceCount = 4;
    const qsizetype perSpace = bytes / spaceCount;
    for (int s = 0; s < spaceCount; ++s) {
        CampusSpace space(QStringLiteral("Espaço %1").arg(s), QStringLiteral("Atividade"), QStringLiteral("building.2"),
                          Studio::initial(QStringLiteral("Carvalho")));
        WorkspaceData d;
        qsizetype budget = perSpace;
        if (attachments) {
            QList<WorkAttachment> files;
            const qsizetype fileBytes = 1 << 20;
            while (budget > perSpace / 10) {
                QByteArray raw(fileBytes * 3 / 4, Qt::Uninitialized);
                for (qsizetype i = 0; i < raw.size(); ++i)
                    raw[i] = char((i * 131 + s * 7) & 0xff);
                files.append(WorkAttachment(QStringLiteral("documento %1.pdf").arg(files.size()), Bytes(raw), std::nullopt, std::nullopt, Instant{1000}));
                budget -= fileBytes;
            }
            d.attachments = files;
        }
        FinanceData book;
        int i = 0;
        while (budget > 0) {
            WorkTask t(QStringLiteral("Preparar proposta comercial n.º %1 para o cliente").arg(i));
            t.detail = QStringLiteral("Rever orçamento, confirmar prazos de entrega e enviar ao responsável. Notas: ação prioritária.");
            t.due = Instant{800000000.0 + i * 3600.5};
            t.checks = QList<WorkCheck>{WorkCheck(QStringLiteral("Rever")), WorkCheck(QStringLiteral("Enviar"), true)};
            d.tasks.append(t);
            FinanceEntry e(QStringLiteral("Fatura %1").arg(i), 12345 + i, FinanceKind::income, Instant{800000000.0 + i});
            book.entries.append(e);
            if (i % 4 == 0)
                d.notes.append(WorkNote(QStringLiteral("Nota %1").arg(i), QStringLiteral("Texto da nota com acentuação: é, ç, ã.")));
            budget -= 900;
            ++i;
        }
        d.finance = book;
        space.work = d;
        space.bots = QList<Bot>{};
        spaces.append(space);
    }
    w.spaces = spaces;
    w.activeSpaceID = spaces.first().id;
    w.work = spaces.first().work;
    w.room = spaces.first().name;
    return w;
}

inline const char *sizeName(qsizetype bytes)
{
    return bytes >= (50 << 20) ? "50MB" : bytes >= (10 << 20) ? "10MB" : "1MB";
}

// Collects bytes/second of every run; prints "name: X MB/s (ratio to
// baseline)" at the end, where the baseline of a row is the run whose name
// is the row's name with its first segment replaced by `baselinePrefix`.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::string baselinePrefix) : m_prefix(std::move(baselinePrefix)) {}
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            const auto it = r.counters.find("bytes_per_second");
            if (it != r.counters.end())
                m_rates[r.benchmark_name()] = it->second.value;
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-32s %12s %12s\n", "figure", "MB/s", "vs baseline");
        for (const auto &[name, rate] : m_rates) {
            const auto slash = name.find('/');
            const std::string base = m_prefix + (slash == std::string::npos ? std::string() : name.substr(slash));
            const auto b = m_rates.find(base);
            const double ratio = (b != m_rates.end() && rate > 0) ? b->second / rate : 0;
            std::printf("%-32s %12.1f %11.2fx\n", name.c_str(), rate / 1e6, ratio);
        }
    }

private:
    std::string m_prefix;
    std::map<std::string, double> m_rates;
};

} // namespace bench
