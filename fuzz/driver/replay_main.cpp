// Runs a fuzz target without libFuzzer, for the normal build: every file
// named on the command line (or in a folder named there), then a few
// hostile inputs of the kinds fuzzing is meant to reach. A failure aborts,
// as under libFuzzer.
#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {
void run(const QByteArray &input)
{
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(input.constData()), size_t(input.size()));
}

int runFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return 1;
    }
    run(file.readAll());
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    int inputs = 0;
    for (int i = 1; i < argc; ++i) {
        const QString path = QFile::decodeName(argv[i]);
        if (QFileInfo(path).isDir()) {
            QDirIterator it(path, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                if (runFile(it.next()) != 0)
                    return 1;
                ++inputs;
            }
        } else {
            if (runFile(path) != 0)
                return 1;
            ++inputs;
        }
    }
    const QByteArray hostile[] = {
        QByteArray(150000, '[') + QByteArray(150000, ']'),
        QByteArray("{\"a\":").repeated(20000) + "1" + QByteArray(20000, '}'),
        "{\"title\":\"\xff\xfe\"}",
        "{\"title\":\"\xed\xa0\x80\"}",
        "[" + QByteArray(5000, '9') + "]",
        "{\"title\":\"",
        "",
    };
    for (const QByteArray &h : hostile) {
        run(h);
        ++inputs;
    }
    std::printf("%d inputs ran\n", inputs);
    return 0;
}
