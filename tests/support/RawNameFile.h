// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <fcntl.h>
#include <unistd.h>

// An empty file whose name is bytes that need not be valid text, made when constructed and
// removed by those bytes when destroyed: a temporary folder cannot remove it itself, as its
// name does not survive the way through QString.
class CRawNameFile
{
public:
    explicit CRawNameFile(QByteArray path) : m_path(std::move(path))
    {
        const int fd = ::open(m_path.constData(), O_CREAT | O_WRONLY, 0600);
        m_made = fd >= 0;
        if (m_made)
            ::close(fd);
    }
    ~CRawNameFile()
    {
        if (m_made)
            ::unlink(m_path.constData());
    }
    CRawNameFile(const CRawNameFile&) = delete;
    CRawNameFile& operator=(const CRawNameFile&) = delete;

    bool Made() const { return m_made; }

private:
    QByteArray m_path;
    bool m_made = false;
};
