#include "app/CommandLine.h"

#include "platform/store/RegistryStore.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>

CommandLine CommandLine::Parse(const QStringList& arguments)
{
    CommandLine result;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            result.action = Action::Help;
            return result;
        }
        if (argument == QLatin1String("--version") || argument == QLatin1String("-v")) {
            result.action = Action::Version;
            return result;
        }
        if (argument == QLatin1String("--export-settings") ||
            argument == QLatin1String("--import-settings")) {
            if (i + 1 >= arguments.size()) {
                result.action = Action::Error;
                result.error = QStringLiteral("%1 needs a file name").arg(argument);
                return result;
            }
            result.action = argument == QLatin1String("--export-settings") ? Action::ExportSettings
                                                                           : Action::ImportSettings;
            result.file = arguments[++i];
            continue;
        }
        // Qt's own options ("-platform", "-style", ...) have been taken out by QApplication
        // before the arguments reach us; anything left is unknown.
        result.action = Action::Error;
        result.error = QStringLiteral("unknown option: %1").arg(argument);
        return result;
    }
    return result;
}

QString CommandLine::Usage()
{
    return QStringLiteral(
        "Usage: tavrel [OPTION]\n"
        "A countdown timer that rings at its own volume, even on a muted machine.\n"
        "\n"
        "  --export-settings FILE  write every stored setting to FILE in the .reg text form\n"
        "  --import-settings FILE  read settings from a .reg file made by --export-settings\n"
        "                          (a file with an error is refused and nothing changes)\n"
        "  --help                  show this help and exit\n"
        "  --version               show the version and exit\n"
        "\n"
        "Started while Tavrel already runs, it brings the running timer to the front.\n"
        "Settings are kept in $XDG_CONFIG_HOME/tavrel/registry.db.\n");
}

int RunSettingsCommand(const CommandLine& commandLine)
{
    QTextStream err(stderr);
    std::unique_ptr<CRegistryStore> store = CRegistryStore::Open(CRegistryStore::DefaultPath());
    if (!store) {
        err << "tavrel: cannot open the settings store " << CRegistryStore::DefaultPath() << "\n";
        return 1;
    }
    if (commandLine.action == CommandLine::Action::ExportSettings) {
        const QString text = store->ExportReg();
        if (commandLine.file == QLatin1String("-")) {
            QTextStream(stdout) << text;
            return 0;
        }
        // Written whole or not at all, so an old backup is never left half overwritten.
        QSaveFile file(commandLine.file);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Text) || file.write(text.toUtf8()) < 0 ||
            !file.commit()) {
            err << "tavrel: cannot write " << commandLine.file << ": " << file.errorString()
                << "\n";
            return 1;
        }
        return 0;
    }
    QFile file(commandLine.file);
    if (commandLine.file == QLatin1String("-") ? !file.open(stdin, QIODevice::ReadOnly)
                                               : !file.open(QIODevice::ReadOnly)) {
        err << "tavrel: cannot read " << commandLine.file << ": " << file.errorString() << "\n";
        return 1;
    }
    QString error;
    if (!store->ImportReg(QString::fromUtf8(file.readAll()), &error)) {
        err << "tavrel: " << commandLine.file << ": " << error << " (nothing was changed)\n";
        return 1;
    }
    return 0;
}
