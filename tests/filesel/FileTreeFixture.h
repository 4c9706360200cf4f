// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "filesel/fileops/FileOperationUi.h"
#include "filesel/ui/fileops/FileOperation.h"
#include "platform/ui/Dialog.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

// Answers the boxes of a file operation as a script says and keeps what was asked. A box
// the script does not expect fails the test (and is cancelled), so a question asked too
// many times or at the wrong place shows.
class CScriptedUi : public IFileOperationUi
{
public:
    // Each record is a copy made when the box was asked, with text already composed, so it stays
    // readable after the operation has moved on.
    struct Asked
    {
        unsigned id;
        QString path;
        QString reason;
        QString text;
    };

    // The next box with string id gets answer; a box of id beyond the scripted ones fails.
    void Answer(unsigned id, int answer) { m_answers[id].push_back(answer); }
    // Every box of id gets answer.
    void AlwaysAnswer(unsigned id, int answer) { m_always[id] = answer; }
    // Runs before the answer is given (on the user-interface thread).
    std::function<void(const FileMessage&)> onAsk;

    int Ask(const FileMessage& message) override
    {
        // Recorded first, so onAsk already finds the current box as the last entry of
        // AskedBoxes().
        m_asked.push_back(
            {message.stringId, message.path, message.reason, ComposeFileMessage(message)});
        // The answer is looked up only after this call, so the callback may still queue one with
        // Answer() for the very box being asked.
        if (onAsk)
            onAsk(message);
        auto queued = m_answers.find(message.stringId);
        // One-time answers go before the standing one: after Answer(7, 1) and AlwaysAnswer(7, 2),
        // box 7 gets 1 the first time and 2 from then on. A used-up queue stays in the map, hence
        // the test for empty.
        if (queued != m_answers.end() && !queued->second.empty()) {
            const int answer = queued->second.front();
            queued->second.pop_front();
            return answer;
        }
        auto always = m_always.find(message.stringId);
        if (always != m_always.end())
            return always->second;
        // ADD_FAILURE marks the test as failed without stopping it, so the operation still needs a
        // return value to go on with.
        ADD_FAILURE() << "unexpected box " << message.stringId << ": "
                      << ComposeFileMessage(message).toStdString();
        return IDCANCEL;
    }

    const std::vector<Asked>& AskedBoxes() const { return m_asked; }
    // Ids in the order asked, with repeats kept, so one comparison checks both the order and the
    // number of boxes.
    std::vector<unsigned> Ids() const
    {
        std::vector<unsigned> ids;
        for (const Asked& asked : m_asked)
            ids.push_back(asked.id);
        return ids;
    }
    // Forgets only the record; queued and standing answers stay in force.
    void Clear() { m_asked.clear(); }

private:
    std::map<unsigned, std::deque<int>> m_answers;
    std::map<unsigned, int> m_always;
    std::vector<Asked> m_asked;
};

// A real temporary folder to work in, with helpers that build and read back small trees.
class FileTreeFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_root = m_dir.path().toStdString();
        m_operation.SetUi(&m_ui);
        // The cases delete for good unless they say otherwise; the trash has cases of its own.
        m_operation.SetRemoval(CFileWork::Removal::ForGood);
    }
    void TearDown() override
    {
        // Read-only folders and names that are not UTF-8 must not stop the removal.
        MakeWritable(m_root);
        // Must follow MakeWritable, because removing an entry needs write permission on the folder
        // that holds it.
        RemoveBelow(m_root);
    }

    // Empties the folder but leaves the folder itself, so the root remains for QTemporaryDir to
    // remove.
    static void RemoveBelow(const std::string& folder)
    {
        DIR* dir = ::opendir(folder.c_str());
        if (!dir)
            return;
        // Names are gathered and the folder closed before anything is deleted, so removal can't
        // disturb the listing and no descriptor stays open during recursion.
        std::vector<std::string> names;
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(dir);
        for (const std::string& name : names) {
            const std::string path = folder + "/" + name;
            struct stat info;
            // lstat doesn't follow links, so a link to a folder is unlinked and its target's
            // contents are left alone.
            if (::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
                RemoveBelow(path);
                ::rmdir(path.c_str());
            } else {
                ::unlink(path.c_str());
            }
        }
    }

    static void MakeWritable(const std::string& path)
    {
        struct stat info;
        // Files are skipped since their own mode doesn't prevent unlinking; links are skipped
        // because chmod would change the target.
        if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            return;
        ::chmod(path.c_str(), 0755);
        // Opened only after the chmod, as a folder without read permission could not be listed.
        if (DIR* dir = ::opendir(path.c_str())) {
            while (const dirent* entry = ::readdir(dir)) {
                const std::string name = entry->d_name;
                if (name != "." && name != "..")
                    MakeWritable(path + "/" + name);
            }
            ::closedir(dir);
        }
    }

    std::string P(const std::string& relative) const { return m_root + "/" + relative; }
    // fromStdString decodes UTF-8, so a name with other bytes must be passed through P() to stay
    // intact.
    QString Q(const std::string& relative) const { return QString::fromStdString(P(relative)); }

    // Creates or truncates; the mode applies only to a new file and is reduced by the umask. A
    // failed ASSERT leaves just this helper, not the calling test.
    static void WriteAt(const std::string& path, const std::string& content)
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << path;
        ASSERT_EQ(::write(fd, content.data(), content.size()), ssize_t(content.size()));
        ::close(fd);
    }
    void Write(const std::string& relative, const std::string& content)
    {
        WriteAt(P(relative), content);
    }
    // Makes a single level, so parents come first; an existing folder fails the assertion.
    void Folder(const std::string& relative) { ASSERT_EQ(::mkdir(P(relative).c_str(), 0755), 0); }
    // The target is stored as given and need not exist; a relative one is resolved from the link's
    // own folder.
    void Link(const std::string& relative, const std::string& to)
    {
        ASSERT_EQ(::symlink(to.c_str(), P(relative).c_str()), 0);
    }
    void ReadOnly(const std::string& relative)
    {
        struct stat info;
        ASSERT_EQ(::stat(P(relative).c_str(), &info), 0);
        // Clears only the owner's write bit, and 07777 drops the file type bits: 0100644 becomes
        // 0444.
        ASSERT_EQ(::chmod(P(relative).c_str(), info.st_mode & ~S_IWUSR & 07777), 0);
    }

    static std::string ReadAt(const std::string& path)
    {
        const int fd = ::open(path.c_str(), O_RDONLY);
        // Any failure to open gives this marker, a lack of permission included, while an empty
        // file gives an empty string.
        if (fd < 0)
            return "<missing>";
        std::string content;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
            content.append(buffer, size_t(n));
        ::close(fd);
        return content;
    }
    std::string Read(const std::string& relative) const { return ReadAt(P(relative)); }
    bool Exists(const std::string& relative) const
    {
        struct stat info;
        // lstat makes a dangling link count as existing.
        return ::lstat(P(relative).c_str(), &info) == 0;
    }

    // Everything below a folder, one line per entry: "d name", "f name=content", "l name->to".
    static std::vector<std::string> TreeAt(const std::string& folder,
                                           const std::string& prefix = "")
    {
        std::vector<std::string> lines;
        DIR* dir = ::opendir(folder.c_str());
        // A folder that can't be opened gives the same empty list as an empty one.
        if (!dir)
            return lines;
        std::vector<std::string> names;
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(dir);
        // readdir promises no order, so sorting is what makes the lines comparable with a fixed
        // list.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            const std::string path = folder + "/" + name;
            struct stat info;
            ::lstat(path.c_str(), &info);
            if (S_ISDIR(info.st_mode)) {
                lines.push_back("d " + prefix + name);
                // The prefix carries the path so far, and children directly follow their folder:
                // folder a holding file b with content x gives "d a", "f a/b=x".
                for (const std::string& line : TreeAt(path, prefix + name + "/"))
                    lines.push_back(line);
            } else if (S_ISLNK(info.st_mode)) {
                char to[4096];
                const ssize_t n = ::readlink(path.c_str(), to, sizeof to);
                // readlink adds no terminating zero, so the length comes from n; a failure (-1) is
                // clamped to 0 and shows an empty target.
                lines.push_back("l " + prefix + name + "->" +
                                std::string(to, size_t(std::max<ssize_t>(n, 0))));
            } else {
                lines.push_back("f " + prefix + name + "=" + ReadAt(path));
            }
        }
        return lines;
    }
    std::vector<std::string> Tree(const std::string& relative = "") const
    {
        return TreeAt(relative.empty() ? m_root : P(relative));
    }

    QTemporaryDir m_dir;
    std::string m_root;
    // Declared before m_operation, which is given its address in SetUp; members are destroyed in
    // reverse order, so the script outlives the operation.
    CScriptedUi m_ui;
    CFSDFileOperation m_operation;
};
