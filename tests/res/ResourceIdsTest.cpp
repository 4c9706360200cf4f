// SPDX-License-Identifier: GPL-3.0-or-later
// The one declaration of the resource ids: the generator of res/ResourceIds.h refuses data
// whose names clash, and no source file declares an id of its own.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Runs the resource id generator as a separate process on small made-up resource folders, and
// scans the source tree for ids given a number by hand. The data entries pair a path with its JSON
// text; the fixture writes them to a temporary folder, starts the generator and keeps its error
// output and the header for the test to compare. One test covers data that is accepted, the next
// data that is refused. The last test stands apart: it uses neither fixture nor generator, but
// reads the tree named by an environment variable.
struct DataFile
{
    // Relative to the res folder, with forward slashes; the folders in it are made as needed.
    const char* path;
    const char* json;
};

class ResourceIdsTest : public ::testing::Test
{
protected:
    // Writes files into a resource folder of the test's own and runs the generator on it;
    // returns its exit status and keeps what it said and wrote.
    int Generate(const std::vector<DataFile>& files)
    {
        // The folder is deleted when this method returns, so the error output and the header are
        // copied into members before that.
        const QTemporaryDir dir;
        EXPECT_TRUE(dir.isValid());
        for (const DataFile& file : files) {
            const QString path = dir.filePath(QStringLiteral("res/") + file.path);
            // Opening a file for writing does not create its folder. mkpath also succeeds when the
            // folder exists, as for two files under strings.
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile out(path);
            EXPECT_TRUE(out.open(QIODevice::WriteOnly)) << file.path;
            // The file is flushed and closed as it goes out of scope at the end of the loop body,
            // so the generator, started after the loop, reads complete files.
            out.write(file.json);
        }
        const QString header = dir.filePath(QStringLiteral("ResourceIds.h"));
        QProcess tool;
        // PYTHON and GENERATOR must be macros that expand to string literals, since QStringLiteral
        // takes nothing else.
        tool.start(QStringLiteral(PYTHON),
                   {QStringLiteral(GENERATOR), dir.filePath(QStringLiteral("res")), header});
        EXPECT_TRUE(tool.waitForFinished(60000));
        m_output = QString::fromUtf8(tool.readAllStandardError());
        QFile written(header);
        // A header that was not written reads as an empty string, which the test for refused data
        // relies on.
        m_header =
            written.open(QIODevice::ReadOnly) ? QString::fromUtf8(written.readAll()) : QString();
        // The exit code has a meaning only after a normal exit. A crash becomes -1, so it cannot
        // pass for the 1 that a refusal returns.
        return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    }

    // What the last run wrote to standard error; replaced by the next Generate.
    QString m_output;
    QString m_header;
};

// The _note entry is a bare string and must not stop the generator, while a bare string under a
// number such as "1" is refused in the test below.
const DataFile STRINGS = {"strings/en.json",
                          R"({"_note": "n", "30000": {"name": "IDS_START", "text": "Start"},
                              "30001": {"name": "IDS_STOP", "text": "Stop"}})"};
const DataFile DIALOG = {"dialogs/100.json", R"({"id": 100, "name": "IDD_ABOUT"})"};
// Two menus may give one number to commands of their own: a command is looked up within
// the menu that holds it.
const DataFile MENU_A = {"menus/142.json", R"({"id": 142, "name": "IDR_MAIN", "items": [
    {"id": 32783, "name": "ID_START_STOP", "text": "Start"},
    {"text": "Menu", "popup": [{"id": 1, "name": "IDOK", "text": "OK"},
                               {"id": 57665, "name": "ID_APP_EXIT", "text": "Exit"}]}]})"};
const DataFile MENU_B = {"menus/138.json", R"({"id": 138, "name": "IDR_ACTION", "items": [
    {"id": 32783, "name": "ID_PLAY_ACTION", "text": "Play"},
    {"id": 57665, "name": "ID_APP_EXIT", "text": "Exit"}]})"};

}  // namespace

TEST_F(ResourceIdsTest, EveryNamedIdIsDeclaredOnceWithItsKind)
{
    // Stops the test on failure, since the checks of the header would only repeat the same error.
    ASSERT_EQ(Generate({STRINGS, DIALOG, MENU_A, MENU_B}), 0) << m_output.toStdString();
    struct Declaration
    {
        const char* type;
        const char* name;
        int number;
    };
    // ID_APP_EXIT is in both menus with the same number and still gets a single declaration. 32783
    // belongs to a different name in each menu, so both names are declared with it.
    for (const Declaration& d : {
             Declaration{"unsigned", "IDS_START", 30000},
             Declaration{"unsigned", "IDS_STOP", 30001},
             Declaration{"int", "IDD_ABOUT", 100},
             Declaration{"int", "IDR_MAIN", 142},
             Declaration{"int", "IDR_ACTION", 138},
             Declaration{"int", "ID_START_STOP", 32783},
             Declaration{"int", "ID_PLAY_ACTION", 32783},
             Declaration{"int", "ID_APP_EXIT", 57665},
         }) {
        // The first arg call fills %1 and %2 together, the second fills %3: the entry for IDR_MAIN
        // gives "inline constexpr int IDR_MAIN = 142;".
        const QString line =
            QStringLiteral("inline constexpr %1 %2 = %3;").arg(d.type, d.name).arg(d.number);
        // A count of exactly one catches a missing declaration as well as a repeated one.
        EXPECT_EQ(m_header.count(line), 1) << line.toStdString();
    }
    // The dialog results are the dialog layer's; the menus only name them.
    EXPECT_FALSE(m_header.contains(QLatin1String("IDOK")));
}

TEST_F(ResourceIdsTest, ClashingOrMissingNamesAreRefused)
{
    struct Case
    {
        const char* name;
        std::vector<DataFile> files;
        // A part of the message expected on standard error, not the whole of it.
        const char* error;
    };
    // In the messages for a repeated name, the number met later comes first: IDS_A is 1 and then
    // 2, which gives "IDS_A is 2 here but 1".
    const Case cases[] = {
        {"two strings share a name",
         {{"strings/en.json", R"({"1": {"name": "IDS_A", "text": "a"},
                                  "2": {"name": "IDS_A", "text": "b"}})"}},
         "IDS_A is 2 here but 1"},
        {"the same name in two string files",
         {{"strings/a.json", R"({"1": {"name": "IDS_A", "text": "a"}})"},
          {"strings/b.json", R"({"2": {"name": "IDS_A", "text": "b"}})"}},
         "IDS_A is 2 here but 1"},
        {"two strings files name one id twice",
         {{"strings/a.json", R"({"1": {"name": "IDS_A", "text": "a"}})"},
          {"strings/b.json", R"({"1": {"name": "IDS_B", "text": "b"}})"}},
         "share the string id 1"},
        {"two dialogs share a number",
         {{"dialogs/5.json", R"({"id": 5, "name": "IDD_A"})"},
          {"dialogs/6.json", R"({"id": 5, "name": "IDD_B"})"}},
         "share the dialog id 5"},
        {"two menus share a name",
         {{"menus/5.json", R"({"id": 5, "name": "IDR_A", "items": []})"},
          {"menus/6.json", R"({"id": 6, "name": "IDR_A", "items": []})"}},
         "IDR_A is 6 here but 5"},
        {"one menu names a command twice",
         {{"menus/5.json", R"({"id": 5, "name": "IDR_A", "items": [
              {"id": 7, "name": "ID_A", "text": "a"},
              {"text": "M", "popup": [{"id": 7, "name": "ID_B", "text": "b"}]}]})"}},
         "command 7 is both ID_A and ID_B"},
        {"one command name for two numbers",
         {{"menus/5.json", R"({"id": 5, "name": "IDR_A", "items": [
              {"id": 7, "name": "ID_A", "text": "a"}]})"},
          {"menus/6.json", R"({"id": 6, "name": "IDR_B", "items": [
              {"id": 8, "name": "ID_A", "text": "a"}]})"}},
         "ID_A is 8 here but 7"},
        {"a string without a name", {{"strings/en.json", R"({"1": "bare"})"}}, "has no name"},
        {"a command without a name",
         {{"menus/5.json", R"({"id": 5, "name": "IDR_A", "items": [{"id": 7, "text": "a"}]})"}},
         "needs a name beginning with ID_"},
        {"a name of the wrong kind",
         {{"dialogs/5.json", R"({"id": 5, "name": "IDS_A"})"}},
         "needs a name beginning with IDD_"},
        {"a dialog result on another number",
         {{"menus/5.json", R"({"id": 5, "name": "IDR_A", "items": [
              {"id": 3, "name": "IDOK", "text": "OK"}]})"}},
         "IDOK is the dialog result 1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Generate(c.files), 1) << c.name;
        EXPECT_TRUE(m_output.contains(QLatin1String(c.error)))
            << c.name << ": " << m_output.toStdString();
        // Refused data must leave no header at all, so that a build cannot go on with half of one.
        // Generate uses a new folder and replaces m_header, so an earlier case cannot show through
        // here.
        EXPECT_TRUE(m_header.isEmpty()) << c.name;
    }
}

// Every source file takes its ids from res/ResourceIds.h, so no file may give a resource id
// a number of its own, neither as a constant, an enumerator nor a macro.
TEST(ResourceIdsSourceTest, NoIdIsDeclaredOutsideTheGeneratedHeader)
{
    // The first alternative finds a name set to a decimal or hexadecimal literal, such as IDS_A =
    // 0x10; the second finds a macro of such a name, whatever its value. The word boundary keeps
    // VOID = 3 from matching, and a comparison such as ID_A == 7 does not match because a digit
    // must follow the first equals sign. IDOK = 1 passes too, since it has no underscore after ID.
    static const QRegularExpression DECLARATION(QStringLiteral(
        R"(\b(?:IDS|IDD|IDR|ID)(?:_[A-Z0-9_]*)?\s*=\s*(?:0[xX][0-9A-Fa-f]+|[0-9]+)\b|)"
        R"(#\s*define\s+(?:IDS|IDD|IDR|ID)_\w+)"));
    const QString root = qEnvironmentVariable("TAVREL_SOURCE_DIR");
    // An unset variable reads as empty, which QDir would take for the current folder.
    ASSERT_FALSE(root.isEmpty());
    QStringList found;
    int files = 0;
    QDirIterator it(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(root).relativeFilePath(path);
        // Build trees (a folder with a CMakeCache.txt) hold the generated header itself.
        bool inBuildTree = relative.startsWith(QLatin1Char('.'));
        // Climbs from the file's own folder towards the root and stops at the first one with a
        // CMakeCache.txt. The root itself is not tested, so a cache file there does not exclude
        // the whole tree. For build/res/ResourceIds.h it tries build/res, then build.
        for (QDir dir = QFileInfo(path).dir();
             !inBuildTree && dir.absolutePath() != root && dir.absolutePath().startsWith(root);
             dir.cdUp())
            inBuildTree = dir.exists(QStringLiteral("CMakeCache.txt"));
        if (inBuildTree)
            continue;
        ++files;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << relative.toStdString();
        int number = 0;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine());
            ++number;
            if (DECLARATION.match(line).hasMatch())
                found << QStringLiteral("%1:%2: %3").arg(relative).arg(number).arg(line.trimmed());
        }
    }
    // A wrong root or a filter that skips too much would find no declarations and pass, so the
    // scan must also have read a plausible number of files.
    EXPECT_GT(files, 100);
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}
