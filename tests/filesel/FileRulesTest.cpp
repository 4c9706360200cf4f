// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of the chooser that need no window: filters, size and time texts, the order of
// the list, typed paths, shortcut files, the result layout and folder listings of real
// temporary folders.
#include "filesel/chooser/FileListRules.h"
#include "filesel/chooser/FileListing.h"
#include "filesel/chooser/OpenFileName.h"
#include "filesel/chooser/PathRules.h"
#include "filesel/chooser/TypeFilter.h"
#include "tests/support/RawNameFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace FileListRules;

// Makes a record as a folder listing would give it for a plain file, with the shown name equal to
// the real one. The time is in seconds since the epoch.
CFileRecord File(const QString& name, uint64_t size = 0, int64_t time = 0)
{
    CFileRecord record;
    record.name = name;
    record.display = name;
    record.size = size;
    record.writeTime = time;
    return record;
}

// Size and time stay 0, so tests on folders depend on kind and name. The ".." entry is made with
// kind PARENT.
CFileRecord Folder(const QString& name, CFileRecord::Kind kind = CFileRecord::FOLDER)
{
    CFileRecord record = File(name);
    record.kind = kind;
    return record;
}

// Takes the records by value, so a test can sort the same list again under another key. The
// direction goes into Compare instead of reversing the result, because folders stay in front both
// ways. The stable sort keeps records that compare equal in their given order.
QStringList SortedNames(std::vector<CFileRecord> records, int key, bool ascending)
{
    std::stable_sort(records.begin(), records.end(),
                     [&](const CFileRecord& a, const CFileRecord& b) {
                         return Compare(a, b, key, ascending) < 0;
                     });
    QStringList names;
    for (const CFileRecord& record : records)
        names << record.name;
    return names;
}

// Returns nothing because ASSERT_TRUE needs a void function. A failure ends this helper but not
// the test that called it.
void WriteFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(data);
}

TEST(FileRulesTest, SizeTexts)
{
    // Up to and including 1024 the size is in bytes. Above that the K text is the whole number of
    // kilobytes plus one: 1025 gives 1 + 1 = 2K, 2048 gives 3K and 1048576 gives 1025K. Beyond
    // 1048576 it is megabytes with two decimals, so 1572864 / 1048576 gives 1.50M.
    const struct
    {
        uint64_t size;
        const char* text;
    } cases[] = {
        {0, "0 "},          {1024, "1024 "},
        {1025, "2K"},       {2048, "3K"},
        {1048576, "1025K"}, {1048577, "1.00M"},
        {1572864, "1.50M"}, {5368709120ULL, "5120.00M"},  // above 4 GiB: the whole size
    };
    for (const auto& c : cases)
        EXPECT_EQ(SizeText(File("a", c.size)), QLatin1String(c.text)) << c.size;
    // A folder has no size text at all, unlike an empty file, which shows "0 ".
    EXPECT_EQ(SizeText(Folder("a")), QString());
}

TEST(FileRulesTest, TimeTexts)
{
    // The current time is a parameter, so the result does not depend on the day the test runs. A
    // time on the same day shows as hour and minute, another day as year, month and day with two
    // digits each.
    const QDateTime now(QDate(2026, 3, 7), QTime(15, 30));
    const int64_t today = QDateTime(QDate(2026, 3, 7), QTime(9, 5)).toSecsSinceEpoch();
    const int64_t otherDay = QDateTime(QDate(2009, 1, 2), QTime(9, 5)).toSecsSinceEpoch();
    EXPECT_EQ(TimeText(today, now), QStringLiteral("09:05"));
    EXPECT_EQ(TimeText(otherDay, now), QStringLiteral("09/01/02"));
    // Zero means that there is no time and gives no text; a value beyond what a date can hold
    // gives the dashes.
    EXPECT_EQ(TimeText(0, now), QString());
    EXPECT_EQ(TimeText(INT64_MAX, now), QStringLiteral("--:--:--"));
}

TEST(FileRulesTest, FoldersComeFirstAndParentFirstOfAllInBothDirections)
{
    // The names mix upper and lower case: "alpha" must come before "Zed", although "Z" has the
    // lower character code. Descending order turns round the folders and the files within their
    // groups, while the groups keep their places.
    const std::vector<CFileRecord> records = {File("b.txt", 5), Folder("Zed"),
                                              Folder("..", CFileRecord::PARENT), File("A.txt", 9),
                                              Folder("alpha")};
    EXPECT_EQ(SortedNames(records, SORT_NAME, true),
              QStringList({"..", "alpha", "Zed", "A.txt", "b.txt"}));
    EXPECT_EQ(SortedNames(records, SORT_NAME, false),
              QStringList({"..", "Zed", "alpha", "b.txt", "A.txt"}));
}

TEST(FileRulesTest, SizeAndTimeTiesFallBackToTheName)
{
    // B and c have the same size and time, so the name decides between them. The direction applies
    // to that fallback too: ascending gives B, c and descending gives c, B.
    const std::vector<CFileRecord> records = {File("c", 10, 3), File("B", 10, 3), File("a", 99, 1),
                                              File("d", 5000000000ULL, 2)};
    EXPECT_EQ(SortedNames(records, SORT_SIZE, true), QStringList({"B", "c", "a", "d"}));
    EXPECT_EQ(SortedNames(records, SORT_SIZE, false), QStringList({"d", "a", "c", "B"}));
    EXPECT_EQ(SortedNames(records, SORT_TIME, true), QStringList({"a", "d", "B", "c"}));
}

TEST(FileRulesTest, TypeOrderPutsFilesWithoutExtensionFirstAndLeavesThemUnordered)
{
    // The two files without extension are equal under the type key: a stable sort keeps
    // their listing order (zz before aa), unlike equal extensions, which go by name.
    const std::vector<CFileRecord> records = {File("x.wav"), File("zz"),    File("b.TXT"),
                                              File("aa"),    File("a.txt"), Folder("f")};
    EXPECT_EQ(SortedNames(records, SORT_TYPE, true),
              QStringList({"f", "zz", "aa", "a.txt", "b.TXT", "x.wav"}));
    // In descending order the files without extension move behind the others, yet zz still stands
    // before aa. The extension is compared without regard to case, so a.txt and b.TXT tie and go
    // by name, here reversed.
    EXPECT_EQ(SortedNames(records, SORT_TYPE, false),
              QStringList({"f", "x.wav", "b.TXT", "a.txt", "zz", "aa"}));
}

TEST(FileRulesTest, FilterStrings)
{
    const auto bars =
        TypeFilter::Parse(QStringLiteral("WAV File(*.WAV)|*.WAV|All Files(*.*)|*.*||"));
    ASSERT_EQ(bars.size(), 2);
    EXPECT_EQ(bars[1].text, QStringLiteral("All Files(*.*)"));
    EXPECT_EQ(bars[1].pattern, QStringLiteral("*.*"));
    // The length is passed because the text holds NULs, at the first of which fromUtf16 would
    // otherwise stop. It is 4 + 1 for the text and its NUL, 13 for the pattern and 2 for the end,
    // 20 in total. Blanks around the pattern are cut, those inside stay.
    const auto nuls = TypeFilter::Parse(QString::fromUtf16(u"Text\0 *.txt ;*.ini\0\0", 20));
    ASSERT_EQ(nuls.size(), 1);
    EXPECT_EQ(nuls[0].pattern, QStringLiteral("*.txt ;*.ini"));
    // Without its end the filter is read to the end of the string; a lone text is no pair.
    EXPECT_EQ(TypeFilter::Parse(QStringLiteral("A|*.a|B")).size(), 1);
    // An empty text in first place yields no entry, even with a pattern after it.
    EXPECT_TRUE(TypeFilter::Parse(QStringLiteral("|*.a||")).isEmpty());
}

TEST(FileRulesTest, ExtensionFiltersOfPatterns)
{
    // An extension runs from the last dot, so "a.b.c" gives ".c", and a pattern without a dot is
    // taken whole. An empty list means that there is no filter, and one "*.*" among several
    // patterns is enough to give it.
    const struct
    {
        const char* pattern;
        QStringList extensions;
    } cases[] = {
        {"*.WAV", {".WAV"}}, {"*.wav; *.mp3", {".wav", ".mp3"}},
        {"*.wav;*.*", {}},   {"*", {}},
        {"a.b.c", {".c"}},   {"README", {"README"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TypeFilter::ExtensionsOf(QLatin1String(c.pattern)), c.extensions) << c.pattern;
    // The first pattern supplies the default extension; a pattern that fits everything has none to
    // offer.
    EXPECT_EQ(TypeFilter::DefaultExtensionOf(QStringLiteral("*.WAV;*.MP3")),
              QStringLiteral(".WAV"));
    EXPECT_EQ(TypeFilter::DefaultExtensionOf(QStringLiteral("*.*")), QString());
    EXPECT_EQ(TypeFilter::DefaultExtensionOf(QStringLiteral("*")), QString());

    // The comparison ignores case and includes the dot, so a file named just "wav" fails. The last
    // extension counts: "bell.wav.lnk" is a ".lnk" file here.
    EXPECT_TRUE(PassesFilter(QStringLiteral("bell.wav"), {QStringLiteral(".WAV")}));
    EXPECT_FALSE(PassesFilter(QStringLiteral("wav"), {QStringLiteral(".WAV")}));
    EXPECT_FALSE(PassesFilter(QStringLiteral("bell.wav.lnk"), {QStringLiteral(".WAV")}));
    EXPECT_TRUE(PassesFilter(QStringLiteral("noext"), {}));
}

TEST(FileRulesTest, MakeFullPath)
{
    // In " b .wav" the blank at the start is cut but the one before the dot belongs to the name
    // and stays. A base without a trailing slash, such as "/A", is still joined with one.
    const struct
    {
        const char* base;
        const char* path;
        const char* full;
    } cases[] = {
        {"/A/B/", "../C", "/A/C"},           {"/A/", "/../X", "/X"},   {"/A/B/", "", "/A/B/"},
        {"/A/B/", "  ./c//d/ ", "/A/B/c/d"}, {"/A/", "../../..", "/"}, {"/", "x", "/x"},
        {"/A", " b .wav", "/A/b .wav"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PathRules::MakeFullPath(QLatin1String(c.base), QLatin1String(c.path)),
                  QLatin1String(c.full))
            << c.base << " + " << c.path;
}

TEST(FileRulesTest, ForbiddenCharactersOfTypedNames)
{
    // Only NUL: any other character may stand in a name on Linux.
    EXPECT_TRUE(PathRules::HasForbiddenCharacter(QStringLiteral("a") + QChar(0) + u'b'));
    for (const char* good : {"a/b.wav", "-rf", "a b", "Ünïcode.wav", "alarm 10:30.wav", "a<b>",
                             "a\\b", "a|b", "why?.wav"})
        EXPECT_FALSE(PathRules::HasForbiddenCharacter(QString::fromUtf8(good))) << good;
}

// Holds a temporary folder for each test, removed with its content at the end; the listing tests
// build on it as well.
class ShortcutTest : public ::testing::Test
{
protected:
    QString Path(const QString& name) const { return m_dir.path() + QLatin1Char('/') + name; }
    QTemporaryDir m_dir;
};

TEST_F(ShortcutTest, TextFormsOfBothReaders)
{
    ASSERT_TRUE(QDir().mkpath(Path("target folder")));
    WriteFile(Path("bell.wav"), "RIFF");
    // Shortcut files hold bytes, so the target is written in the encoding of file names on this
    // system.
    const QByteArray wav = QFile::encodeName(Path("bell.wav"));
    const QByteArray folder = QFile::encodeName(Path("target folder"));
    using PathRules::ShortcutReader;
    // A readable shortcut is a number, "#", an absolute path that exists and the end of the line.
    // The dialog reader is the stricter one: it refuses an unclosed quote and blanks around the
    // path, which the list reader accepts. The same 22 stands before targets of different length,
    // so the number is not held against the path. The junk row gives its length because its first
    // byte is a NUL.
    const struct
    {
        const char* name;
        QByteArray text;
        bool dialogReads;
        bool listReads;
    } cases[] = {
        {"plain.lnk", "22#" + wav + "\r\nrest", true, true},
        {"quoted.lnk", "22#\"" + wav + "\"\r\n", true, true},
        {"open-quote.lnk", "22#\"" + wav + "\r\n", false, true},
        {"blanks.lnk", "22# " + wav + " \r\n", false, true},
        {"folder.lnk", "9#" + folder + "\r\n", true, true},
        {"nohash.lnk", wav + "\r\n", false, false},
        {"empty.lnk", "22#\r\n", false, false},
        {"missing.lnk", "22#" + wav + ".gone\r\n", false, false},
        {"relative.lnk", "22#bell.wav\r\n", false, false},
        {"junk.lnk", QByteArray("\x00\xff\xfe#\x01\x02", 6), false, false},
        {"not-a-shortcut.txt", "22#" + wav + "\r\n", false, false},
    };
    for (const auto& c : cases) {
        WriteFile(Path(c.name), c.text);
        const auto dialog = PathRules::ReadShortcut(Path(c.name), ShortcutReader::Dialog);
        const auto list = PathRules::ReadShortcut(Path(c.name), ShortcutReader::List);
        EXPECT_EQ(dialog.IsReadable(), c.dialogReads) << c.name;
        EXPECT_EQ(list.IsReadable(), c.listReads) << c.name;
        // The start of the target shows that the "#" and an opening quote were removed from it.
        if (dialog.IsReadable()) {
            EXPECT_TRUE(dialog.target.startsWith(m_dir.path())) << c.name;
        }
        // An unreadable shortcut must not hand out a partly read target.
        if (!list.IsReadable()) {
            EXPECT_TRUE(list.target.isEmpty()) << c.name;
        }
    }
    // Uses the folder.lnk that the loop above has left on disk.
    EXPECT_TRUE(PathRules::ReadShortcut(Path("folder.lnk"), ShortcutReader::List).IsFolder());
}

TEST_F(ShortcutTest, OnlyTheHeadOfAHugeFileIsReadAndPipesNeverBlock)
{
    // A shortcut of 100 MB whose "#" lies past what the reader takes is unreadable; the file
    // is sparse, so the test writes almost nothing.
    {
        // The inner block closes the file, so its data is written out before the reader opens it.
        QFile huge(Path("huge.lnk"));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        huge.write(QByteArray(800, 'x'));
        ASSERT_TRUE(huge.resize(100 * 1024 * 1024));
    }
    EXPECT_FALSE(
        PathRules::ReadShortcut(Path("huge.lnk"), PathRules::ShortcutReader::Dialog).IsReadable());
    // Opening a pipe for reading normally waits for a writer, and none comes here: a reader that
    // did not guard against this would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path("pipe.lnk")).constData(), 0600), 0);
    EXPECT_FALSE(
        PathRules::ReadShortcut(Path("pipe.lnk"), PathRules::ShortcutReader::List).IsReadable());
}

TEST(FileRulesTest, ResultLayoutAndTheBufferOneCharacterShort)
{
    // Filled with "#" so that a character the function did not write can be recognised. The
    // request merely points to this buffer, which must outlive it.
    std::vector<char16_t> buffer(16, u'#');
    OPENFILENAME request;
    request.lpstrFile = buffer.data();
    request.nMaxFile = 16;
    // A single file is written as folder and name in one piece with two NULs behind: 8 + 2 = 10
    // characters.
    ASSERT_TRUE(
        WriteFileNameResult(request, QStringLiteral("/a/"), {QStringLiteral("b.wav")}, false));
    EXPECT_EQ(std::u16string(buffer.data(), 10), std::u16string(u"/a/b.wav\0\0", 10));
    // With several files the folder stands alone, then come the names, separated by NULs: "/a/",
    // "x" and "yz" take 3 + 1 + 1 + 1 + 2 characters and the two closing NULs make 10. The lengths
    // are given because a NUL would end the comparison early.
    ASSERT_TRUE(WriteFileNameResult(request, QStringLiteral("/a/"),
                                    {QStringLiteral("x"), QStringLiteral("yz")}, true));
    EXPECT_EQ(std::u16string(buffer.data(), 10), std::u16string(u"/a/\0x\0yz\0\0", 10));

    // folder + name of nMaxFile - 1 characters needs nMaxFile + 1 with its two NULs.
    std::fill(buffer.begin(), buffer.end(), u'#');
    // The folder has 12 characters and the name 3, so 15 + 2 = 17 are needed and 16 are there.
    // With a single closing NUL it would just fit.
    EXPECT_FALSE(WriteFileNameResult(request, QStringLiteral("/abcdefghij/"),
                                     {QStringLiteral("abc")}, false));
    uint32_t needed = 0;
    // The needed length is stored as a 32-bit number over the first two characters of the buffer,
    // so buffer[2] is the first one that must stay untouched. It is copied out because the buffer
    // is an array of characters.
    std::memcpy(&needed, buffer.data(), sizeof needed);
    EXPECT_EQ(needed, 17u);
    EXPECT_EQ(buffer[2], u'#') << "nothing but the length may be written";

    request.nMaxFile = 1;  // no room even for the length
    // One character is 2 bytes and the length takes 4, so writing it would run past the size the
    // caller stated.
    buffer[0] = u'#';
    EXPECT_FALSE(WriteFileNameResult(request, QStringLiteral("/"), {}, false));
    EXPECT_EQ(buffer[0], u'#');
}

class ListingTest : public ShortcutTest
{
protected:
    // Returns the shown names, not the real ones. They are sorted because a folder gives its
    // entries in no fixed order.
    QStringList Names(const QString& folder, const FileListing::Options& options) const
    {
        std::vector<CFileRecord> records;
        FileListing::ReadFolder(folder, options, records);
        QStringList names;
        for (const CFileRecord& record : records)
            names << record.display;
        names.sort();
        return names;
    }
};

TEST_F(ListingTest, FolderShortcutsPassAnyFilterAndDeadShortcutsKeepTheirName)
{
    ASSERT_TRUE(QDir().mkpath(Path("sub")));
    WriteFile(Path("bell.wav"), "RIFF");
    WriteFile(Path("notes"), "x");
    WriteFile(Path("to-sub.lnk"), "1#" + QFile::encodeName(Path("sub")) + "\r\n");
    WriteFile(Path("to-bell.lnk"), "1#" + QFile::encodeName(Path("bell.wav")) + "\r\n");
    WriteFile(Path("dead.lnk"), "1#" + QFile::encodeName(Path("gone.wav")) + "\r\n");
    const QString folder = m_dir.path() + QLatin1Char('/');

    FileListing::Options options;
    options.showFolders = true;
    options.filter = {QStringLiteral(".WAV")};
    // The filter looks at a file's own name, so to-bell.lnk is left out although it leads to a
    // .wav file, as are notes and dead.lnk. Folders and the shortcut to a folder stay, the latter
    // shown without its ".lnk".
    EXPECT_EQ(Names(folder, options), QStringList({"..", "bell.wav", "sub", "to-sub"}));

    // Without a filter the file shortcuts appear too, so their shown names and images can be
    // checked.
    options.filter.clear();
    std::vector<CFileRecord> records;
    FileListing::ReadFolder(folder, options, records);
    for (const CFileRecord& record : records) {
        if (record.name == QLatin1String("dead.lnk")) {
            EXPECT_EQ(record.display, QStringLiteral("dead.lnk"));
            EXPECT_EQ(record.image, IMAGE_OTHER);
        }
        if (record.name == QLatin1String("to-sub.lnk")) {
            EXPECT_EQ(record.kind, CFileRecord::FOLDER_SHORTCUT);
            EXPECT_EQ(record.image, IMAGE_FOLDER_SHORTCUT);
        }
        if (record.name == QLatin1String("to-bell.lnk")) {
            EXPECT_EQ(record.display, QStringLiteral("to-bell"));
            EXPECT_EQ(record.image, IMAGE_OTHER);  // no sound class registered here
        }
    }
}

TEST_F(ListingTest, StrangeEntriesAreListedWithoutHarm)
{
    const QString folder = m_dir.path() + QLatin1Char('/');
    const QByteArray base = QFile::encodeName(folder);
    // A name of 255 bytes, one that is not valid UTF-8, one beginning with "-", a pipe, a
    // socket, a dangling link and an unreadable folder.
    WriteFile(folder + QString(251, QLatin1Char('n')) + ".wav", "x");
    // The bytes FF and FE do not occur in valid UTF-8, so the name is passed as raw bytes instead
    // of through a QString.
    const CRawNameFile badName(base + "bad\xff\xfe.wav");
    ASSERT_TRUE(badName.Made());
    WriteFile(folder + "-rf", "x");
    ASSERT_EQ(::mkfifo((base + "fifo").constData(), 0600), 0);
    // Binding the socket to a path is what creates its entry in the folder.
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = base + "sock";
    // sun_path is a short fixed array, and a long temporary folder may not fit. The size must be
    // strictly smaller, so that a zero byte remains as the end; otherwise the socket is left out
    // here and in the expected count.
    if (size_t(socketPath.size()) < sizeof address.sun_path) {
        std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
        ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }
    ASSERT_EQ(::symlink("/nonexistent/target", (base + "dangling").constData()), 0);
    ASSERT_TRUE(QDir().mkpath(folder + "locked"));
    ::chmod((base + "locked").constData(), 0);

    FileListing::Options options;
    options.showFolders = true;
    std::vector<CFileRecord> records;
    FileListing::ReadFolder(folder, options, records);
    int undecodable = 0;
    for (const CFileRecord& record : records)
        undecodable += record.undecodable ? 1 : 0;
    // The badly encoded name must be marked and still listed; the other odd names decode normally.
    EXPECT_EQ(undecodable, 1);
    // "..", six entries and the socket where its path fits.
    EXPECT_EQ(records.size(),
              size_t(1 + 6 + (size_t(socketPath.size()) < sizeof address.sun_path)));

    // Root can read the folder in spite of mode 0, but it is empty, so the limit of one entry
    // holds for root as well.
    std::vector<CFileRecord> inside;
    FileListing::ReadFolder(folder + "locked/", options, inside);
    EXPECT_LE(inside.size(), 1u) << "at most the \"..\" of a folder that cannot be read";
    ::chmod((base + "locked").constData(), 0700);
    ::close(sock);
}

}  // namespace
