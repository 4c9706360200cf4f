// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/KeptPulseConnection.h"

#include "platform/audio/PulseConnection.h"

CKeptPulseConnection::CKeptPulseConnection(std::string server) : m_server(std::move(server)) {}

CKeptPulseConnection::~CKeptPulseConnection() = default;

void CKeptPulseConnection::Connect()
{
    auto connection = std::make_shared<CPulseConnection>(m_server);
    // A server that cannot be reached now may be there at the alert: the sound then connects
    // on its own, as it does without a kept connection.
    m_connection = connection->BeginConnect() ? std::move(connection) : nullptr;
}

void CKeptPulseConnection::Open()
{
    std::lock_guard lock(m_mutex);
    if (!m_connection || m_connection->Broken())
        Connect();
}

void CKeptPulseConnection::Close()
{
    std::shared_ptr<CPulseConnection> closing;
    {
        std::lock_guard lock(m_mutex);
        closing.swap(m_connection);
    }
    // Released outside the lock: ending a connection waits for its main loop thread.
}

std::shared_ptr<CPulseConnection> CKeptPulseConnection::Take()
{
    std::lock_guard lock(m_mutex);
    if (m_connection && m_connection->Broken())
        Connect();
    return m_connection;
}

bool CKeptPulseConnection::IsOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_connection != nullptr;
}
