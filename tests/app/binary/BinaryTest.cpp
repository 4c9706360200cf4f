// SPDX-License-Identifier: GPL-3.0-or-later
// The real program, started as a user starts it: the command line, the single instance and
// the exit path of the signals.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

// Starts the tavrel executable as a child process and judges it from outside, by its exit status,
// the text on its two output streams and the settings it leaves behind. SetUp builds one
// environment whose config and runtime folders lie in a temporary folder, and the processes of a
// test share it, so a later run sees what an earlier one stored and a second start finds the
// first. Tests that need a live program use StartFirst, end it with a signal and then read the
// store through an export. An import is refused while the program runs, so imports stand before a
// start or after the end.
QString Binary()
{
    // With the variable unset, qEnvironmentVariable gives an empty string and the path becomes
    // /tavrel, so the variable has to name the build's binary folder.
    return qEnvironmentVariable("TAVREL_BINARY_DIR") + QStringLiteral("/tavrel");
}

// Each test runs the program with folders of its own.
class BinaryTest : public ::testing::Test
{
protected:
    // GoogleTest makes a new fixture object for each test and calls this first, so folder and
    // environment start fresh. A fatal failure here keeps the test body from running.
    void SetUp() override
    {
        // The folder is created by the constructor of QTemporaryDir, which can fail without a
        // word; the subfolders below need it.
        ASSERT_TRUE(m_dir.isValid());
        QDir(m_dir.path()).mkpath(QStringLiteral("config"));
        QDir(m_dir.path()).mkpath(QStringLiteral("run"));
        // The XDG base directory specification asks for a runtime folder that its owner alone can
        // enter, mode 0700, while mkpath leaves the mode to the umask.
        QFile::setPermissions(m_dir.path() + QStringLiteral("/run"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Starts from the real environment, so that PATH, library paths and the like still hold;
        // the inserts below replace single entries.
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.path() + QStringLiteral("/config"));
        // The single instance is found through this folder. With a folder per test, a tavrel that
        // is open on the desktop does not answer for the one under test.
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path() + QStringLiteral("/run"));
        // Qt's offscreen platform needs no display server, so the panels can be shown on a build
        // machine.
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_env.insert(QStringLiteral("TAVREL_DIAGNOSTICS"), QStringLiteral("1"));
    }

    // Run fills this by position, in the order exit code, stdout, stderr. Swapping the two strings
    // here would still compile and would mix up the streams.
    struct Result
    {
        int exitCode = -1;
        QString out;
        QString err;
    };

    // For commands that end by themselves. A timeout is recorded as a plain failure, not a fatal
    // one, because GoogleTest's fatal assertions cannot stand in a function that returns a value;
    // the QProcess destructor then kills what still runs.
    Result Run(const QStringList& arguments, int timeoutMs = 20000)
    {
        QProcess process;
        process.setProcessEnvironment(m_env);
        process.start(Binary(), arguments);
        // QProcess collects both streams while it waits, so the child does not stall on a full
        // pipe and the output can be read after the end.
        EXPECT_TRUE(process.waitForFinished(timeoutMs)) << "tavrel did not end";
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // Starts the program and waits until it reports its first panel.
    void StartFirst(QProcess& process)
    {
        process.setProcessEnvironment(m_env);
        process.start(Binary(), {});
        ASSERT_TRUE(process.waitForStarted());
        QString err;
        // At most 200 waits of 100 ms, about 20 seconds. The text is gathered in err across the
        // rounds because a line can arrive split over two reads.
        for (int i = 0; i < 200 && !err.contains(QLatin1String("first panel shown")); ++i) {
            process.waitForReadyRead(100);
            err += QString::fromUtf8(process.readAllStandardError());
        }
        ASSERT_TRUE(err.contains(QLatin1String("first panel shown"))) << err.toStdString();
    }

    // A file in the test's folder; returns its path.
    QString WriteFile(const QString& name, const QByteArray& bytes)
    {
        // The name may hold a subfolder that exists already, as in "config/tavrel". A file of the
        // same name is replaced, because opening with WriteOnly alone truncates it.
        const QString path = m_dir.path() + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The QFile goes out of scope here and its destructor flushes and closes it, so the bytes
        // are on disk before the caller hands the path to another process.
        return path;
    }

    // Shows the store as the program itself writes it out, with "-" standing for stdout. The text
    // has passed through a UTF-8 decoding, so a test that compares exact bytes reads the process
    // directly instead.
    QString Export()
    {
        const Result exported = Run({QStringLiteral("--export-settings"), QStringLiteral("-")});
        EXPECT_EQ(exported.exitCode, 0) << exported.err.toStdString();
        return exported.out;
    }

    // Reads the process's stderr until the text appears or the time is up; what was read
    // is added to log.
    static bool WaitForOutput(QProcess& process, const char* text, QString& log,
                              int timeoutMs = 20000)
    {
        // The log is looked at before the first wait, so text that an earlier call has already
        // gathered succeeds at once. Each round counts as 100 ms even when the wait returns
        // sooner, which makes timeoutMs an upper bound.
        for (int waited = 0; !log.contains(QLatin1String(text)) && waited < timeoutMs;
             waited += 100) {
            process.waitForReadyRead(100);
            log += QString::fromUtf8(process.readAllStandardError());
        }
        // Looked up once more because the last read may have brought the text just as the time ran
        // out.
        return log.contains(QLatin1String(text));
    }

    // Writes a settings file and imports it into this test's store.
    void Import(const QByteArray& values)
    {
        // The values go straight below the key line, so each must be a complete line with its own
        // newline. The file name is the same at each call and the former file is overwritten.
        const QString path =
            WriteFile(QStringLiteral("import.reg"),
                      "Windows Registry Editor Version 5.00\n\n"
                      "[HKEY_CURRENT_USER\\Software\\OLVAN APP\\Tavrel\\SETTINGS]\n" +
                          values);
        ASSERT_EQ(Run({QStringLiteral("--import-settings"), path}).exitCode, 0);
    }

    // Removed with all it holds when the fixture is destroyed, which clears the settings and the
    // runtime files of the test.
    QTemporaryDir m_dir;
    // A process takes its copy when it is given to setProcessEnvironment, so a test may change
    // this between two starts, as the language test does.
    QProcessEnvironment m_env;
};

const QByteArray REG_HEAD = "Windows Registry Editor Version 5.00\n\n"
                            "[HKEY_CURRENT_USER\\Software\\OLVAN APP\\Tavrel\\SETTINGS]\n";

TEST_F(BinaryTest, CommandLine)
{
    struct Case
    {
        QStringList arguments;
        int exitCode;
        const char* inOutput;
    };
    // Two rows are answered and give 0; the other two are faulty command lines and give 2. An
    // import or export that is well formed but fails gives 1 in the tests further down.
    const Case cases[] = {
        {{QStringLiteral("--help")}, 0, "Usage: tavrel"},
        {{QStringLiteral("--version")}, 0, "Tavrel 1.05"},
        {{QStringLiteral("--no-such-option")}, 2, "Usage: tavrel"},
        {{QStringLiteral("--export-settings")}, 2, "needs a file name"},
    };
    for (const Case& c : cases) {
        const Result result = Run(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments.join(' ').toStdString();
        // Both streams are joined before the search, so the table does not fix which of them
        // carries the text.
        EXPECT_TRUE((result.out + result.err).contains(QLatin1String(c.inOutput)))
            << (result.out + result.err).toStdString();
    }
}

// A settings file made while a count ran holds that count; imported later, it must not ring
// at the next start for a count long gone.
TEST_F(BinaryTest, ImportLeavesTheRunningCountOut)
{
    // The count started at 1700000000 with a duration of 60, so its end point, 1700000060, is long
    // past at whatever time the test runs.
    const QByteArray state = "\"STATE\"=\"tavrel-count 1 saved=1700000000 mode=0 snoozeOffset=0 "
                             "snoozeInterval=0 setValue=60000 value=60000 pastEnd=0 valueSet=1 "
                             "alerted=0 countUp=0 reference=1700000000 duration=60 "
                             "start=1700000000 accumulated=0 repeats=0\"\n";
    // An ordinary setting stands in the same file, so the test can tell that the import took the
    // rest and left out the count alone.
    const QString path =
        WriteFile(QStringLiteral("backup.reg"),
                  REG_HEAD +
                      "\"PANEL_STYLE\"=dword:00000001\n\n"
                      "[HKEY_CURRENT_USER\\Software\\OLVAN APP\\Tavrel\\RunningCount]\n" +
                      state);
    // Status 0: a running count in the file is passed over, not treated as an error.
    ASSERT_EQ(Run({QStringLiteral("--import-settings"), path}).exitCode, 0);
    const QString exported = Export();
    EXPECT_TRUE(exported.contains(QLatin1String("\"PANEL_STYLE\"=dword:00000001")))
        << exported.toStdString();
    // The word opens the state text, so its absence shows that the count was not stored under
    // another key either.
    EXPECT_FALSE(exported.contains(QLatin1String("tavrel-count"))) << exported.toStdString();
}

// The help says that the machine will not be woken when the wake-alarm helper next to the
// program cannot arm an alarm, here because the capability is out of reach, and not when it
// can.
TEST_F(BinaryTest, HelpSaysWhenTheMachineWillNotBeWoken)
{
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (::geteuid() != 0 || setpriv.isEmpty())
        GTEST_SKIP() << "needs root and setpriv to take the capability away";
    const QString note = QStringLiteral("This machine will not be woken from sleep for an alarm");
    // The comparison run, with the same machine and environment but the capability left in place;
    // without it, a note that is printed on each call would go unnoticed.
    const Result awake = Run({QStringLiteral("--help")});
    EXPECT_EQ(awake.exitCode, 0);
    EXPECT_FALSE(awake.out.contains(note)) << awake.out.toStdString();

    QProcess process;
    process.setProcessEnvironment(m_env);
    // The bounding set passes on to child processes and limits what an exec can grant, even to
    // root, so the helper is without the capability too. setpriv replaces itself with the program,
    // so the exit code and output read below are the program's.
    process.start(setpriv, {QStringLiteral("--bounding-set=-wake_alarm"), Binary(),
                            QStringLiteral("--help")});
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitCode(), 0);
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    // Exactly one: the note must be there and must not be repeated.
    EXPECT_EQ(out.count(note), 1) << out.toStdString();
    EXPECT_TRUE(out.contains(QLatin1String("cap_wake_alarm"))) << out.toStdString();
}

TEST_F(BinaryTest, ImportWithASyntaxErrorIsRefusedWithItsLineAndChangesNothing)
{
    const QString good = m_dir.path() + QStringLiteral("/good.reg");
    const QString bad = m_dir.path() + QStringLiteral("/bad.reg");
    QFile goodFile(good);
    ASSERT_TRUE(goodFile.open(QIODevice::WriteOnly));
    // The good file sets the style to 1 and the bad one to 3, so the export at the end tells which
    // of them was applied.
    goodFile.write("Windows Registry Editor Version 5.00\n\n"
                   "[HKEY_CURRENT_USER\\Software\\OLVAN APP\\Tavrel\\SETTINGS]\n"
                   "\"PANEL_STYLE\"=dword:00000001\n");
    // Closing writes out what QFile still buffers; the import is another process and sees only
    // what has reached the file.
    goodFile.close();
    QFile badFile(bad);
    ASSERT_TRUE(badFile.open(QIODevice::WriteOnly));
    // The faulty line comes after a valid one on purpose. An import that stored each line as it
    // read it would leave style 3 behind before it met the error.
    badFile.write("Windows Registry Editor Version 5.00\n\n"
                  "[HKEY_CURRENT_USER\\Software\\OLVAN APP\\Tavrel\\SETTINGS]\n"
                  "\"PANEL_STYLE\"=dword:00000003\n"
                  "\"BROKEN\"=dword:xyz\n");
    badFile.close();

    EXPECT_EQ(Run({QStringLiteral("--import-settings"), good}).exitCode, 0);
    const Result refused = Run({QStringLiteral("--import-settings"), bad});
    EXPECT_EQ(refused.exitCode, 1);
    // Lines count from 1 and include the head: version 1, empty 2, key 3, PANEL_STYLE 4, BROKEN 5.
    EXPECT_TRUE(refused.err.contains(QLatin1String("line 5"))) << refused.err.toStdString();

    const Result exported = Run({QStringLiteral("--export-settings"), QStringLiteral("-")});
    EXPECT_EQ(exported.exitCode, 0);
    EXPECT_TRUE(exported.out.contains(QLatin1String("\"PANEL_STYLE\"=dword:00000001")))
        << exported.out.toStdString();
}

// Values of the right type that the program could not use as written are refused with their
// line and what they must be, and the store stays as it was.
TEST_F(BinaryTest, ImportRefusesValuesTheProgramCannotShowAsWritten)
{
    // Some rows sit right at a border: 01000000 is the first number that no longer fits in 24
    // bits, and 101 characters are one more than the 100 allowed. The second field is the part of
    // the message that tells the user what is accepted.
    const struct
    {
        QByteArray line;
        const char* why;
    } cases[] = {
        {"\"SNOOZE_CUSTOM0_VALUE\"=dword:00000002", "count from 1 to 65535"},
        {"\"BUTTON_CUSTOM1_VALUE\"=dword:12345678", "unit 1 (seconds)"},
        {"\"PANEL_COLOR_FONT\"=dword:01000000", "colour from 0x000000"},
        {"\"CUSTOM_COLOR2\"=dword:ffffffff", "colour from 0x000000"},
        {"\"DISPLAY_FORMATS\"=\"" + QByteArray(101, 'x') + "\"", "at most 100"},
    };
    const QString path = m_dir.path() + QStringLiteral("/hostile.reg");
    for (const auto& c : cases) {
        QFile file(path);
        // The rows share one path, and a shorter text must leave no rest of a longer one behind.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("Windows Registry Editor Version 5.00\n\n"
                   "[HKEY_CURRENT_USER\\Software\\OLVAN APP\\Tavrel\\SETTINGS]\n" +
                   c.line + "\n");
        file.close();
        const Result refused = Run({QStringLiteral("--import-settings"), path});
        EXPECT_EQ(refused.exitCode, 1) << c.line.constData();
        EXPECT_TRUE(refused.err.contains(QLatin1String("line 4")) &&
                    refused.err.contains(QLatin1String(c.why)))
            << refused.err.toStdString();
    }
    const Result exported = Run({QStringLiteral("--export-settings"), QStringLiteral("-")});
    // Nothing was stored before the loop, so the key itself must be missing from the export. That
    // covers all five names at once.
    EXPECT_FALSE(exported.out.contains(QLatin1String("SETTINGS]"))) << exported.out.toStdString();
}

// Follows one program through its life: it starts, takes the request of a second start, goes on
// running and ends on SIGTERM with its settings written.
TEST_F(BinaryTest, SecondStartForwardsToTheRunningOneAndTermWritesTheState)
{
    QProcess first;
    StartFirst(first);

    QProcess second;
    // The same runtime folder is what lets the second start find the first.
    second.setProcessEnvironment(m_env);
    second.start(Binary(), {});
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitCode(), 0);
    // The second start opened no window of its own: it never reached its first panel. It
    // says what it did instead.
    const QString secondErr = QString::fromUtf8(second.readAllStandardError());
    EXPECT_FALSE(secondErr.contains(QLatin1String("first panel")));
    EXPECT_TRUE(
        secondErr.contains(QLatin1String("Tavrel is already running; brought it to the front")))
        << secondErr.toStdString();

    QString err;
    // The second process may have ended before the first one gets round to reporting the request,
    // so its stderr is polled for up to 50 rounds of 100 ms, five seconds.
    for (int i = 0; i < 50 && !err.contains(QLatin1String("show request")); ++i) {
        first.waitForReadyRead(100);
        err += QString::fromUtf8(first.readAllStandardError());
    }
    EXPECT_TRUE(err.contains(QLatin1String("show request"))) << err.toStdString();
    // Serving the request must not end the program that serves it.
    EXPECT_EQ(first.state(), QProcess::Running);

    ::kill(pid_t(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(15000));
    // A process that dies of SIGTERM's default action is reported as CrashExit. NormalExit with
    // code 0 shows that the signal was handled and led to an orderly end.
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);

    // The exit path ran: the remembered state is in the store.
    const Result exported = Run({QStringLiteral("--export-settings"), QStringLiteral("-")});
    // The config folder was empty at the start and nothing was imported, so these entries can only
    // have been written by the program.
    EXPECT_TRUE(exported.out.contains(QLatin1String("\"PANEL_STYLE\"=dword:00000000")))
        << exported.out.toStdString();
    EXPECT_TRUE(exported.out.contains(QLatin1String("\"TENKEY_DISPLAY_LENGTH\"=dword:00000004")));
}

TEST_F(BinaryTest, ImportRefusesLargeFilesWrongTypesAndBadTextAndWarnsOfUnknownNames)
{
    // Gives the store known contents to compare with. The short form dword:1 is accepted on
    // import; exports write eight digits.
    ASSERT_EQ(Run({QStringLiteral("--import-settings"),
                   WriteFile(QStringLiteral("good.reg"), REG_HEAD + "\"PANEL_STYLE\"=dword:1\n")})
                  .exitCode,
              0);
    // The whole export is kept as text, so a change to any setting shows, not just one to the
    // setting named in the row.
    const QString before = Export();

    struct Case
    {
        const char* what;
        QByteArray bytes;
        int exitCode;
        const char* inError;
    };
    // The semicolons alone make 1048576 bytes, so with the head the first file is over the limit.
    // The byte ff does not occur in valid UTF-8. The last row is accepted and changes the store,
    // so it has to stay behind the rows that are compared with the earlier export.
    const Case cases[] = {
        {"over 1 MB", REG_HEAD + "\"PANEL_STYLE\"=dword:3\n" + QByteArray(1024 * 1024, ';'), 1,
         "larger than 1 MB"},
        {"known name, wrong type", REG_HEAD + "\"PANEL_STYLE\"=\"3\"\n", 1,
         "line 4: \"PANEL_STYLE\" must be a dword"},
        {"not UTF-8", REG_HEAD + "\"DISPLAY_FORMAT_INDEX\"=dword:2\n\"PANEL_FONT_NAME\"=\"\xff\"\n",
         1, "line 5: the text is not UTF-8"},
        {"unknown name", REG_HEAD + "\"PANEL_STYLEX\"=dword:3\n\"PANEL_STYLE\"=dword:2\n", 0,
         "warning: line 4: \"PANEL_STYLEX\" is not a setting"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Result result =
            Run({QStringLiteral("--import-settings"), WriteFile(QStringLiteral("x.reg"), c.bytes)});
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_TRUE(result.err.contains(QLatin1String(c.inError))) << result.err.toStdString();
        // The accepted row is left out here, since it is meant to change the store.
        if (c.exitCode != 0) {
            EXPECT_EQ(Export(), before) << "nothing changed";
        }
    }
    const QString after = Export();
    // An unknown name earns a warning but is stored and exported all the same, and the line after
    // it is still applied.
    EXPECT_TRUE(after.contains(QLatin1String("\"PANEL_STYLEX\"=dword:00000003")));
    EXPECT_TRUE(after.contains(QLatin1String("\"PANEL_STYLE\"=dword:00000002")));
}

TEST_F(BinaryTest, ExportAndImportRefuseAStoreThatCannotBeKept)
{
    // A file stands where the store's folder should be: the settings would live in memory.
    WriteFile(QStringLiteral("config/tavrel"), "not a folder");
    const QString file =
        WriteFile(QStringLiteral("style.reg"), REG_HEAD + "\"PANEL_STYLE\"=dword:00000003\n");
    // Both directions are tried, since reading from a store held in memory would lose settings as
    // quietly as writing to it.
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("--export-settings"), QStringLiteral("-")},
          QStringList{QStringLiteral("--import-settings"), file}}) {
        const Result result = Run(arguments);
        EXPECT_EQ(result.exitCode, 1) << arguments.join(' ').toStdString();
        EXPECT_TRUE(result.err.contains(QLatin1String("cannot use the settings store")))
            << result.err.toStdString();
        // The export must write nothing to stdout when it fails, so a caller that redirects it
        // does not get something that looks like settings.
        EXPECT_EQ(result.out, QString());
    }
}

TEST_F(BinaryTest, ImportWhileTavrelRunsIsRefusedAndImportsOnceItHasEnded)
{
    const QString file =
        WriteFile(QStringLiteral("style.reg"), REG_HEAD + "\"PANEL_STYLE\"=dword:00000003\n");
    QProcess first;
    StartFirst(first);
    // The program writes its own PANEL_STYLE when it ends, as the export below shows, so a value
    // imported beneath it would be lost.
    const Result refused = Run({QStringLiteral("--import-settings"), file});
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_TRUE(refused.err.contains(QLatin1String("Tavrel is running")))
        << refused.err.toStdString();
    ::kill(pid_t(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(15000));
    EXPECT_TRUE(Export().contains(QLatin1String("\"PANEL_STYLE\"=dword:00000000")));

    // The same file goes in once the program has ended, which shows that the refusal was about the
    // running program and not about the file.
    const Result imported = Run({QStringLiteral("--import-settings"), file});
    EXPECT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    EXPECT_TRUE(Export().contains(QLatin1String("\"PANEL_STYLE\"=dword:00000003")));
}

TEST_F(BinaryTest, ExportImportsAgainWithoutWarningsAndKeepsEveryUnitOfItsTexts)
{
    // What the program itself stores is all known to the import's checks.
    QProcess first;
    StartFirst(first);
    ::kill(pid_t(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(15000));
    const Result own = Run({QStringLiteral("--export-settings"), m_dir.path() + "/own.reg"});
    ASSERT_EQ(own.exitCode, 0);
    const Result again = Run({QStringLiteral("--import-settings"), m_dir.path() + "/own.reg"});
    EXPECT_EQ(again.exitCode, 0);
    // The status is not enough here: an unknown name also gives 0 and shows only as a warning on
    // stderr.
    EXPECT_EQ(again.err, QString());

    // Texts that a conversion to SQLite text would have changed: U+FFFE and U+FFFF in
    // front, and a lone surrogate in hex(1) form.
    const QByteArray tahoma = "\xef\xbf\xbeTahoma";
    // These bytes are U+FFFF in UTF-8. They stand in the name of a value, so names are tried as
    // well as texts.
    const QByteArray ffffName = "\xef\xbf\xbfX";
    // hex(1) lists UTF-16 units with the low byte first: 41,00 is A, 00,d8 is the high surrogate
    // D800 without its partner, 42,00 is B and 00,00 ends the text. UTF-8 cannot express a lone
    // surrogate, so the export has to keep the hex form.
    const QByteArray lone = "\"LONE\"=hex(1):41,00,00,d8,42,00,00,00";
    const Result imported = Run({QStringLiteral("--import-settings"),
                                 WriteFile(QStringLiteral("odd.reg"),
                                           REG_HEAD + "\"PANEL_FONT_NAME\"=\"" + tahoma + "\"\n\"" +
                                               ffffName + "\"=dword:7\n" + lone + "\n")});
    EXPECT_EQ(imported.exitCode, 0) << imported.err.toStdString();

    // Started by hand instead of through Run, because Run decodes the output and this comparison
    // is about the bytes themselves.
    QProcess exporter;
    exporter.setProcessEnvironment(m_env);
    exporter.start(Binary(), {QStringLiteral("--export-settings"), QStringLiteral("-")});
    ASSERT_TRUE(exporter.waitForFinished(20000));
    const QByteArray bytes = exporter.readAllStandardOutput();
    EXPECT_TRUE(bytes.contains("\"PANEL_FONT_NAME\"=\"" + tahoma + "\"\n")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("\"" + ffffName + "\"=dword:00000007\n")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains(lone + "\n")) << bytes.toStdString();
}

// A count that runs greys Exit, and the window refuses to close; a signal or the end of the
// session must still end the program, through the exit path that writes its state.
TEST_F(BinaryTest, ASignalWhileACountRunsEndsTheProgramAndWritesTheState)
{
    // A format index beyond the formats is put right, and written, only by the exit path.
    Import("\"DISPLAY_FORMAT_INDEX\"=dword:00000007\n");
    // Each round starts a new program on the same store, so the signals are tried independently.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        QProcess program;
        // A copy, so that the exports and imports of this test do not carry the panel steps.
        QProcessEnvironment env = m_env;
        // The panel's own steps: 1 Min, then Start; then the count runs for ten minutes.
        env.insert(QStringLiteral("TAVREL_SCREENSHOT"), m_dir.path() + QStringLiteral("/x.png"));
        env.insert(QStringLiteral("TAVREL_SCREENSHOT_STEPS"),
                   QStringLiteral("1006,1004,wait:600000"));
        program.setProcessEnvironment(env);
        program.start(Binary(), {});
        ASSERT_TRUE(program.waitForStarted());
        QString log;
        ASSERT_TRUE(WaitForOutput(program, "first panel shown", log)) << log.toStdString();
        // The steps begin 300 ms after start-up and take 100 ms.
        QThread::msleep(1000);
        // The second of waiting covers the 300 ms before the steps and the 100 ms they take, so by
        // now the count is running; the program must not have ended by itself.
        ASSERT_EQ(program.state(), QProcess::Running);

        ::kill(pid_t(program.processId()), signal);
        ASSERT_TRUE(program.waitForFinished(10000)) << "the count held the program up";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        log += QString::fromUtf8(program.readAllStandardError());
        EXPECT_TRUE(log.contains(QLatin1String("event loop ended"))) << log.toStdString();
        // The picture would be made after the ten-minute wait, so its absence confirms that the
        // signal came in the middle of the steps.
        EXPECT_FALSE(QFile::exists(m_dir.path() + QStringLiteral("/x.png")))
            << "the steps ran to their end: no count was running";

        const QString exported = Export();
        EXPECT_TRUE(exported.contains(QLatin1String("\"DISPLAY_FORMAT_INDEX\"=dword:00000000")))
            << exported.toStdString();
        // Puts the bad index back for the next signal. Without this the next round would find 0
        // already stored and pass even if the exit path had not run.
        Import("\"DISPLAY_FORMAT_INDEX\"=dword:00000007\n");
    }
}

// Two starts at the same moment: one runs, the other hands its request over and ends.
TEST_F(BinaryTest, OfTwoSimultaneousStartsOneRunsAndTheOtherForwards)
{
    QProcess a;
    QProcess b;
    for (QProcess* process : {&a, &b})
        process->setProcessEnvironment(m_env);
    a.start(Binary(), {});
    b.start(Binary(), {});
    ASSERT_TRUE(a.waitForStarted() && b.waitForStarted());

    // The one that ends first is the one that forwarded.
    QProcess* forwarder = nullptr;
    // A round gives each process up to 25 ms, which is why it counts as 50; the search ends after
    // 20 seconds at the latest.
    for (int waited = 0; !forwarder && waited < 20000; waited += 50) {
        if (a.waitForFinished(25))
            forwarder = &a;
        else if (b.waitForFinished(25))
            forwarder = &b;
    }
    // Fatal, because the lines below read from the process that ended.
    ASSERT_NE(forwarder, nullptr) << "neither start ended";
    QProcess& running = forwarder == &a ? b : a;
    EXPECT_EQ(forwarder->exitCode(), 0);
    EXPECT_FALSE(QString::fromUtf8(forwarder->readAllStandardError())
                     .contains(QLatin1String("first panel")));

    QString log;
    EXPECT_TRUE(WaitForOutput(running, "show request", log)) << log.toStdString();
    // Nothing was read from this process before, so the log goes back to its start and must hold
    // the panel report as well as the request.
    EXPECT_TRUE(log.contains(QLatin1String("first panel shown")));
    ::kill(pid_t(running.processId()), SIGTERM);
    ASSERT_TRUE(running.waitForFinished(10000));
    EXPECT_EQ(running.exitCode(), 0);
}

}  // namespace

TEST_F(BinaryTest, FirstStartOnAJapaneseDesktopChoosesJapaneseAndKeepsIt)
{
    // LC_ALL and LC_MESSAGES take precedence over LANG, so a value from the machine that runs the
    // test would hide the one set here.
    m_env.remove(QStringLiteral("LC_ALL"));
    m_env.remove(QStringLiteral("LC_MESSAGES"));
    m_env.insert(QStringLiteral("LANG"), QStringLiteral("ja_JP.UTF-8"));
    // Both starts share one store. The first finds it empty and chooses by the desktop; the second
    // finds the choice made and must not follow the new LANG.
    for (int start = 0; start < 2; ++start) {
        QProcess tavrel;
        StartFirst(tavrel);
        ::kill(pid_t(tavrel.processId()), SIGTERM);
        ASSERT_TRUE(tavrel.waitForFinished(15000));
        const QString settings = Export();
        // 0x0411 is the Windows language identifier for Japanese.
        EXPECT_TRUE(settings.contains(QLatin1String("\"UI_LANG_ID\"=dword:00000411")))
            << settings.toStdString();
        // The closing quote is part of the search, so the value has to end with this file name.
        EXPECT_TRUE(settings.contains(QString::fromUtf8("/Language/日本語.so\"")))
            << settings.toStdString();
        // The second start runs on a German desktop and keeps the stored choice.
        m_env.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
    }
}
