#include "app/CommandLine.h"

#include "platform/instance/SingleInstance.h"
#include "platform/store/RegImportRules.h"
#include "platform/store/RegistryStore.h"
#include "settings/RunningCount.h"
#include "settings/SettingNames.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTextStream>

#include <optional>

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
        "                          (a file with an error is refused and nothing changes);\n"
        "                          close Tavrel first, it is refused while Tavrel runs\n"
        "  --help                  show this help and exit\n"
        "  --version               show the version and exit\n"
        "\n"
        "Started while Tavrel already runs, it brings the running timer to the front.\n"
        "Settings are kept in $XDG_CONFIG_HOME/tavrel/registry.db.\n");
}

CRegImportRules KnownSettings()
{
    using namespace SettingNames;
    CRegImportRules rules;
    const QString key = QLatin1String(PROFILE_ROOT) + QLatin1Char('\\') + SETTINGS_SECTION;
    auto add = [&](const QString& name, RegType type) { rules.AddKnownValue(key, name, type); };
    for (const IntSetting& setting : INT_SETTINGS)
        add(QLatin1String(setting.name), RegType::REG_DWORD);
    for (const StringSetting& setting : STRING_SETTINGS)
        add(QLatin1String(setting.name), RegType::REG_SZ);
    // The values without a constant default.
    for (const NamedSetting& setting : {LED_LED_DEVICE_INDEX, LED_VIB_DEVICE_INDEX})
        add(QLatin1String(setting.name), RegType::REG_DWORD);
    for (const NamedSetting& setting : {HELP_BRIEF_PATH, CMD_RESOURCE_PATH, DISPLAY_FORMATS})
        add(QLatin1String(setting.name), RegType::REG_SZ);
    // The numbered families.
    for (int n = 0; n < CUSTOM_TIME_COUNT; ++n) {
        add(ButtonCustomValueName(n), RegType::REG_DWORD);
        add(ButtonCustomLabelName(n), RegType::REG_SZ);
        add(ButtonCustomAutoFlagName(n), RegType::REG_DWORD);
        add(SnoozeCustomValueName(n), RegType::REG_DWORD);
        add(SnoozeCustomLabelName(n), RegType::REG_SZ);
        add(SnoozeCustomAutoFlagName(n), RegType::REG_DWORD);
    }
    for (int n = 1; n <= LED_PATTERN_COUNT; ++n) {
        add(LedPatternNameName(n), RegType::REG_SZ);
        add(LedPatternDataName(n), RegType::REG_SZ);
    }
    for (int n = 1; n <= CUSTOM_COLOR_MAX; ++n)
        add(CustomColorName(n), RegType::REG_DWORD);
    return rules;
}

namespace {

// The settings are a few kilobytes; anything far larger is not a settings file, and reading
// it whole would fill the store and slow every later start.
constexpr qint64 MAX_IMPORT_BYTES = 1024 * 1024;

// The store file, or null when it cannot be used: a store in memory would export nothing of
// the user's and lose an import, both reported as success.
std::unique_ptr<CRegistryStore> OpenStore(QTextStream& err)
{
    std::unique_ptr<CRegistryStore> store = CRegistryStore::Open(CRegistryStore::DefaultPath());
    if (!store || store->IsInMemory()) {
        err << "tavrel: cannot use the settings store " << CRegistryStore::DefaultPath() << "\n";
        return nullptr;
    }
    return store;
}

int ExportSettings(const CRegistryStore& store, const QString& fileName, QTextStream& err)
{
    const QString text = store.ExportReg();
    if (fileName == QLatin1String("-")) {
        QTextStream(stdout) << text;
        return 0;
    }
    // Written whole or not at all, so an old backup is never left half overwritten.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text) || file.write(text.toUtf8()) < 0 ||
        !file.commit()) {
        err << "tavrel: cannot write " << fileName << ": " << file.errorString() << "\n";
        return 1;
    }
    return 0;
}

// The text of a .reg file. Bytes that are not UTF-8 would come in as U+FFFD, changing the
// settings without a word, so they are refused with the line they are on.
std::optional<QString> DecodeUtf8(const QByteArray& bytes, QString* error)
{
    QStringDecoder whole(QStringDecoder::Utf8);
    const QString text = whole.decode(bytes);
    if (!whole.hasError())
        return text;
    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QStringDecoder line(QStringDecoder::Utf8);
        [[maybe_unused]] const QString decoded = line.decode(lines[i]);
        if (line.hasError()) {
            *error = QStringLiteral("line %1: the text is not UTF-8").arg(i + 1);
            return std::nullopt;
        }
    }
    *error = QStringLiteral("the text is not UTF-8");
    return std::nullopt;
}

int ImportSettings(const QString& fileName, QTextStream& err)
{
    // A running program writes its state at exit and would overwrite what is imported now;
    // holding its lock also keeps it from starting until the import is done.
    CSingleInstance instance;
    if (!instance.HoldLock()) {
        if (!instance.Error().isEmpty())
            err << "tavrel: " << instance.Error() << " (nothing was changed)\n";
        else
            err << "tavrel: Tavrel is running; close it, then import the settings again "
                   "(nothing was changed)\n";
        return 1;
    }

    QFile file(fileName);
    if (fileName == QLatin1String("-") ? !file.open(stdin, QIODevice::ReadOnly)
                                       : !file.open(QIODevice::ReadOnly)) {
        err << "tavrel: cannot read " << fileName << ": " << file.errorString() << "\n";
        return 1;
    }
    // A pipe gives its bytes in pieces; one more than the limit is enough to refuse.
    QByteArray bytes;
    while (bytes.size() <= MAX_IMPORT_BYTES) {
        const QByteArray piece = file.read(MAX_IMPORT_BYTES + 1 - bytes.size());
        if (piece.isEmpty())
            break;
        bytes += piece;
    }
    if (bytes.size() > MAX_IMPORT_BYTES) {
        err << "tavrel: " << fileName << ": the file is larger than 1 MB, too large for a "
            << "settings file (nothing was changed)\n";
        return 1;
    }
    QString error;
    const std::optional<QString> text = DecodeUtf8(bytes, &error);
    if (!text) {
        err << "tavrel: " << fileName << ": " << error << " (nothing was changed)\n";
        return 1;
    }

    std::unique_ptr<CRegistryStore> store = OpenStore(err);
    if (!store)
        return 1;
    const CRegImportRules rules = KnownSettings();
    QStringList warnings;
    // The running count is the program's state, not a setting: one in the file (a backup
    // made while a count ran) would ring at the next start for a count long gone, so the
    // store keeps the one it had.
    const std::optional<RegValue> running =
        store->Read(RunningCount::KeyPath(), RunningCount::ValueName());
    if (!store->ImportReg(*text, &error, &rules, &warnings)) {
        err << "tavrel: " << fileName << ": " << error << " (nothing was changed)\n";
        return 1;
    }
    if (running)
        store->Write(RunningCount::KeyPath(), RunningCount::ValueName(), *running);
    else
        RunningCount::Clear(*store);
    for (const QString& warning : warnings)
        err << "tavrel: " << fileName << ": warning: " << warning << "\n";
    return 0;
}

}  // namespace

int RunSettingsCommand(const CommandLine& commandLine)
{
    QTextStream err(stderr);
    if (commandLine.action == CommandLine::Action::ImportSettings)
        return ImportSettings(commandLine.file, err);
    std::unique_ptr<CRegistryStore> store = OpenStore(err);
    return store ? ExportSettings(*store, commandLine.file, err) : 1;
}
