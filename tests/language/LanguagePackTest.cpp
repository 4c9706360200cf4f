// SPDX-License-Identifier: GPL-3.0-or-later
// The packing tool of the language modules, run as the build runs it, on a small resource
// folder of the test's own.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the packing tool as a separate process and checks the files and messages it leaves behind.
// The fixture first writes a small English resource folder and a German module description. A test
// then adds translation files, calls Pack, and looks either at the JSON under out/ through Read or
// at the text kept in m_output. Inputs must be written before Pack, since the tool sees nothing
// but the folders on disk.
class LanguagePackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The program's table names its strings; the module's holds the texts alone.
        Write(QStringLiteral("res/strings/en.json"),
              R"({"30000": "Start", "30001": {"name": "IDS_STOP", "text": "Stop"}})");
        // The label has id -1, so a translation reaches it by its English text, as "@Pick one";
        // the list box can be named by its number, 1055.
        Write(QStringLiteral("res/dialogs/147.json"),
              R"({"id": 147, "title": "Select UI Language", "size": [240, 240], "controls": [
                  {"id": -1, "class": "label", "text": "Pick one", "rect": [0, 0, 100, 20]},
                  {"id": 1055, "class": "listbox", "text": "", "rect": [0, 20, 100, 100]}]})");
        // The popup has no id and is addressed as "@Menu". Item 2 lies one level deeper, so
        // finding it by number needs a search inside popups.
        Write(QStringLiteral("res/menus/135.json"),
              R"({"id": 135, "items": [{"id": 1, "text": "OK"},
                  {"text": "Menu", "popup": [{"id": 2, "text": "Cancel"}]}]})");
        Write(QStringLiteral("de/module.json"), R"({"id": 1031, "name": "Deutsch", "code": "de"})");
    }

    // Opening for writing alone truncates, so a second write to the same name replaces the first.
    // The file closes when the function returns, which puts the data on disk before the tool
    // starts.
    void Write(const QString& name, const QByteArray& data)
    {
        const QString path = m_dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }
    QJsonObject Read(const QString& name) const
    {
        QFile file(m_dir.filePath(QStringLiteral("out/") + name));
        // A function that returns a value cannot use ASSERT. If the file is missing or is not
        // valid JSON, the result is an empty object and the caller's comparisons fail.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        return QJsonDocument::fromJson(file.readAll()).object();
    }
    // Runs the tool; returns its exit status and keeps what it said.
    int Pack()
    {
        QProcess tool;
        // LANGPACK must be a string literal defined by the build. The tool takes the English
        // folder, the translation folder and the output folder, in that order.
        tool.start(QStringLiteral(LANGPACK),
                   {m_dir.filePath(QStringLiteral("res")), m_dir.filePath(QStringLiteral("de")),
                    m_dir.filePath(QStringLiteral("out"))});
        EXPECT_TRUE(tool.waitForFinished(30000));
        // Both channels are joined, so a test finds a message whichever one the tool used.
        m_output = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
        return tool.exitCode();
    }

    QTemporaryDir m_dir;
    QString m_output;
};

}  // namespace

TEST_F(LanguagePackTest, TranslatedTextsReplaceTheEnglishAndTheRestStays)
{
    // String 30001 is left out on purpose: it has to come through in English and makes the count
    // "1 of 2".
    Write(QStringLiteral("de/strings.json"), R"({"30000": "Starten"})");
    Write(QStringLiteral("de/dialogs.json"),
          R"({"147": {"title": "Sprache", "size": [240, 260], "controls": {
              "@Pick one": {"text": "Eine wählen", "rect": [0, 0, 120, 30]}}}})");
    Write(QStringLiteral("de/menus.json"), R"({"135": {"@Menu": "Menü", "2": "Abbrechen"}})");
    ASSERT_EQ(Pack(), 0) << m_output.toStdString();
    EXPECT_TRUE(m_output.contains(QStringLiteral("1 of 2 strings"))) << m_output.toStdString();

    const QJsonObject strings = Read(QStringLiteral("strings/de.json"));
    EXPECT_EQ(strings.value(QStringLiteral("30000")).toString(), QStringLiteral("Starten"));
    // The English source holds this entry as an object with a name and a text. toString() on an
    // object gives an empty string, so the check also proves that only the text was written.
    EXPECT_EQ(strings.value(QStringLiteral("30001")).toString(), QStringLiteral("Stop"));

    const QJsonObject dialog = Read(QStringLiteral("dialogs/147.json"));
    EXPECT_EQ(dialog.value(QStringLiteral("title")).toString(), QStringLiteral("Sprache"));
    // The height goes from 240 to 260, and the label's below from 20 to 30, so sizes are seen to
    // be replaced along with texts.
    EXPECT_EQ(dialog.value(QStringLiteral("size")).toArray().at(1).toInt(), 260);
    const QJsonObject label = dialog.value(QStringLiteral("controls")).toArray().at(0).toObject();
    EXPECT_EQ(label.value(QStringLiteral("text")).toString(), QString::fromUtf8("Eine wählen"));
    EXPECT_EQ(label.value(QStringLiteral("rect")).toArray().at(3).toInt(), 30);

    const QJsonArray items =
        Read(QStringLiteral("menus/135.json")).value(QStringLiteral("items")).toArray();
    EXPECT_EQ(items.at(0).toObject().value(QStringLiteral("text")).toString(),
              QStringLiteral("OK"));
    const QJsonObject popup = items.at(1).toObject();
    EXPECT_EQ(popup.value(QStringLiteral("text")).toString(), QString::fromUtf8("Menü"));
    EXPECT_EQ(popup.value(QStringLiteral("popup"))
                  .toArray()
                  .at(0)
                  .toObject()
                  .value(QStringLiteral("text"))
                  .toString(),
              QStringLiteral("Abbrechen"));
}

TEST_F(LanguagePackTest, ATranslationThatNamesNothingIsRefused)
{
    // Each row breaks one rule: an unknown id, a value of the wrong type, a rectangle of two
    // numbers, or JSON that is cut off. For the last, only the file's name is expected in the
    // message.
    const struct
    {
        const char* file;
        const char* data;
        const char* message;
    } cases[] = {
        {"de/strings.json", R"({"39999": "Weg"})", "no string 39999"},
        {"de/strings.json", R"({"30000": 5})", "not a text"},
        {"de/dialogs.json", R"({"148": {"title": "X"}})", "no dialog 148"},
        {"de/dialogs.json", R"({"147": {"controls": {"1099": {"text": "X"}}}})", "no control 1099"},
        {"de/dialogs.json", R"({"147": {"controls": {"@Pick two": {"text": "X"}}}})",
         "no control @Pick two"},
        {"de/dialogs.json", R"({"147": {"controls": {"1055": {"rect": [1, 2]}}}})", "four numbers"},
        {"de/menus.json", R"({"135": {"7": "Sieben"}})", "has no item 7"},
        {"de/menus.json", R"({"135": )", "menus.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        // The rows share one folder, so a broken file left from an earlier row would make the tool
        // fail for the wrong reason.
        QFile::remove(m_dir.filePath(QStringLiteral("de/strings.json")));
        QFile::remove(m_dir.filePath(QStringLiteral("de/dialogs.json")));
        QFile::remove(m_dir.filePath(QStringLiteral("de/menus.json")));
        Write(QString::fromLatin1(c.file), c.data);
        EXPECT_EQ(Pack(), 1);
        EXPECT_TRUE(m_output.contains(QLatin1String(c.message))) << m_output.toStdString();
    }
}
