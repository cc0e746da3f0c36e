// tolvane-bench [--runs N] [--scales 10000,100000] [--cache DIR] [--json FILE]
// tolvane-bench --soak [--rounds N] [--bound MB] [--base DIR | --scales N --cache DIR]
// tolvane-bench --startup DIR [--runs N]
//
// Makes (or takes from the cache folder) a synthetic reference database for each scale, then runs
// every user action on the real windows in a child process whose working directory is that
// database's base directory, prints one table and writes the same figures as JSON.
//
// With --soak, drives the windows in such a child process for rounds of articles, finds, the
// thesaurus and the help, over the base directory given or the first scale's database, and prints
// the child's memory after each round; the exit code is 1 when its own memory after a later round
// exceeds that after the first by more than the bound, or when an action failed.
//
// With --startup, times only whole start-ups of the viewer over the base directory given, beside
// those of a bare Qt window, each process from its launch to its first paint, on the display this
// program is given (not offscreen, unless QT_QPA_PLATFORM says so).
#include "bench/driver.h"
#include "bench/generator.h"
#include "bench/soak/soak.h"
#include "data/error.h"
#include "data/nameindex.h"
#include "data/schema.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <cstdio>

#include "bench/report.h"

using namespace tolvane;
using namespace tolvane::bench;

namespace {

struct Options {
    int runs = 15;
    QList<int> scales{10000, 100000};
    QString cache = QStringLiteral("cache");
    QString json = QStringLiteral("results.json");
    bool soak = false;
    int rounds = 10;
    double bound = 4;
    QString base;
    QString startup;
};

// The offscreen platform's remarks (no raise(), no runtime folder) say nothing about the figures.
void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg && (message.contains(QLatin1String("does not support")) ||
                                 message.contains(QLatin1String("XDG_RUNTIME_DIR")))) {
        return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

void say(const QString &text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
    std::fflush(stderr);
}

// The base directory of a scale: DATABASE/reference.sqlite, made once and kept.
QString prepareScale(const Options &options, int terms)
{
    // The writer's accelerators are part of the file: a new version of them makes a new file.
    const QString format =
        QString::fromLatin1(QCryptographicHash::hash((acceleratorVersion() + nameIndexVersion()).toUtf8(),
                                                     QCryptographicHash::Sha1)
                                .toHex()
                                .left(8));
    const QString folder =
        QDir(options.cache)
            .absoluteFilePath(
                QStringLiteral("terms-%1-g%2-%3").arg(terms).arg(kGeneratorVersion).arg(format));
    const QString database = folder + QStringLiteral("/DATABASE/reference.sqlite");
    if (!QFileInfo::exists(database)) {
        // Databases of this scale made by other versions are of no more use; they are large.
        const QDir cache(options.cache);
        for (const QString &old : cache.entryList({QStringLiteral("terms-%1-*").arg(terms)}, QDir::Dirs)) {
            QDir(cache.filePath(old)).removeRecursively();
        }
        say(QStringLiteral("generating %1 terms in %2").arg(terms).arg(folder));
        QElapsedTimer timer;
        timer.start();
        QDir().mkpath(folder + QStringLiteral("/DATABASE"));
        writeReferenceDatabase(generateTables(terms), database);
        say(QStringLiteral("  done in %1 s").arg(double(timer.elapsed()) / 1000, 0, 'f', 1));
    }
    return folder;
}

// Runs this program again, offscreen, with the arguments and the base directory as its working
// directory; answers whether it ended by itself.
bool runInChild(QProcess &child, const QStringList &arguments, const QString &folder,
                QProcess::ProcessChannelMode channels)
{
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments(arguments);
    child.setWorkingDirectory(folder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(channels);
    child.start();
    return child.waitForFinished(-1) && child.exitStatus() == QProcess::NormalExit;
}

QJsonObject measureInChild(const Options &options, const QString &folder, int terms)
{
    say(QStringLiteral("measuring %1 terms").arg(terms));
    QProcess child;
    if (!runInChild(child, {QStringLiteral("measure"), QString::number(options.runs)}, folder,
                    QProcess::ForwardedErrorChannel) ||
        child.exitCode() != 0) {
        throw Error(QStringLiteral("the measuring process for %1 terms failed").arg(terms));
    }
    return QJsonDocument::fromJson(child.readAllStandardOutput()).object();
}

int soakInChild(const Options &options)
{
    const QString folder = options.base.isEmpty() ? prepareScale(options, options.scales.value(0, 10000))
                                                  : QDir(options.base).absolutePath();
    if (!QFileInfo(folder + QStringLiteral("/DATABASE")).isDir()) {
        throw Error(QStringLiteral("%1 holds no DATABASE folder").arg(folder));
    }
    QProcess child;
    if (!runInChild(child,
                    {QStringLiteral("soak"), QString::number(options.rounds), QString::number(options.bound)},
                    folder, QProcess::ForwardedChannels)) {
        throw Error(
            QStringLiteral("the soak process did not end by itself: a crash, or a sanitizer's report above"));
    }
    return child.exitCode();
}

int startupOnly(const Options &options)
{
    const QString folder = QDir(options.startup).absolutePath();
    if (!QFileInfo(folder + QStringLiteral("/DATABASE")).isDir()) {
        throw Error(QStringLiteral("%1 holds no DATABASE folder").arg(folder));
    }
    const ProcessStartUp figures = measureProcessStartUp(options.runs, folder);
    std::printf("whole start-up over %s, %d runs after a warm-up, launch to first paint, in ms\n",
                qPrintable(folder), options.runs);
    std::printf("%-24s%9s%9s%9s%12s\n", "", "median", "min", "max", "cpu median");
    for (const auto &[name, samples] :
         {std::pair("viewer", &figures.program), std::pair("bare Qt window", &figures.bare),
          std::pair("bare Qt window, text", &figures.bareWithText),
          std::pair("bare Qt, window's texts", &figures.bareWithTexts)}) {
        std::printf("%-24s%9.1f%9.1f%9.1f%12.1f\n", name, samples->median(), samples->min(), samples->max(),
                    samples->cpuMedian());
    }
    const auto ratio = [&](const Samples &floor) {
        return floor.median() > 0 ? figures.program.median() / floor.median() : 0.0;
    };
    std::printf("ratio to the bare window %.2f, to the one with text %.2f, to the one with the main "
                "window's texts %.2f; runs: %s\n",
                ratio(figures.bare), ratio(figures.bareWithText), ratio(figures.bareWithTexts),
                qPrintable(figures.check));
    return figures.check == QLatin1String("ok") ? 0 : 1;
}

int orchestrate(const Options &options)
{
    QJsonArray scales;
    for (const int terms : options.scales) {
        const QString folder = prepareScale(options, terms);
        scales.append(measureInChild(options, folder, terms));
    }
    const QJsonObject results{
        {"generatorVersion", kGeneratorVersion}, {"runs", options.runs}, {"scales", scales}};
    std::printf("%s", qPrintable(formatReport(results)));
    QFile json(options.json);
    if (!json.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw Error(QStringLiteral("cannot write %1").arg(options.json));
    }
    json.write(QJsonDocument(results).toJson());
    say(QStringLiteral("figures written to %1").arg(QFileInfo(json).absoluteFilePath()));
    return 0;
}

Options parse(const QStringList &arguments)
{
    Options options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &name = arguments.at(i);
        if (name == QLatin1String("--soak")) {
            options.soak = true;
            continue;
        }
        if (++i == arguments.size()) {
            throw Error(QStringLiteral("%1 wants a value").arg(name));
        }
        const QString &value = arguments.at(i);
        if (name == QLatin1String("--runs")) {
            options.runs = std::max(1, value.toInt());
        } else if (name == QLatin1String("--scales")) {
            options.scales.clear();
            for (const QString &scale : value.split(QLatin1Char(','))) {
                options.scales.append(scale.toInt());
            }
        } else if (name == QLatin1String("--cache")) {
            options.cache = value;
        } else if (name == QLatin1String("--json")) {
            options.json = value;
        } else if (name == QLatin1String("--rounds")) {
            options.rounds = std::max(1, value.toInt());
        } else if (name == QLatin1String("--bound")) {
            options.bound = value.toDouble();
        } else if (name == QLatin1String("--base")) {
            options.base = value;
        } else if (name == QLatin1String("--startup")) {
            options.startup = value;
        } else {
            throw Error(QStringLiteral("unknown option %1").arg(name));
        }
    }
    return options;
}

} // namespace

int main(int argc, char *argv[])
{
    try {
        if (argc == 3 && QByteArrayView(argv[1]) == "measure") {
            qInstallMessageHandler(quietMessages);
            QApplication application(argc, argv);
            const QJsonObject figures = measureScale(std::max(1, QByteArray(argv[2]).toInt()));
            std::printf("%s", QJsonDocument(figures).toJson(QJsonDocument::Compact).constData());
            return 0;
        }
        if (argc == 4 && QByteArrayView(argv[1]) == "soak") {
            qInstallMessageHandler(quietMessages);
            QApplication application(argc, argv);
            return runSoak(std::max(1, QByteArray(argv[2]).toInt()), QByteArray(argv[3]).toDouble());
        }
        QCoreApplication application(argc, argv);
        const Options options = parse(application.arguments());
        if (!options.startup.isEmpty()) {
            return startupOnly(options);
        }
        return options.soak ? soakInChild(options) : orchestrate(options);
    } catch (const Error &error) {
        say(QStringLiteral("tolvane-bench: %1").arg(error.message()));
        return 1;
    }
}
