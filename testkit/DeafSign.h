#pragma once

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace vantrel::test {

// A sign on port 2000 whose accept queue is full: a further connection is
// never answered and stays pending until it is given up, as with a sign whose
// network is gone. Woken, it makes room, and a connection still being tried
// gets through at its next attempt (the client's next SYN, about a second on).
class DeafSign final {
public:
    explicit DeafSign(const char *address)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_port = htons(2000);
        ::inet_pton(AF_INET, address, &a.sin_addr);
        m_ok = ::bind(m_listener, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0
            && ::listen(m_listener, 0) == 0;
        m_filler = ::socket(AF_INET, SOCK_STREAM, 0);
        m_ok = m_ok && ::connect(m_filler, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    }
    ~DeafSign()
    {
        if (m_session >= 0)
            ::close(m_session);
        if (m_fillerPeer >= 0)
            ::close(m_fillerPeer);
        ::close(m_filler);
        ::close(m_listener);
    }
    DeafSign(const DeafSign &) = delete;
    DeafSign &operator=(const DeafSign &) = delete;

    bool isOk() const { return m_ok; }

    // Takes the connection that filled the queue.
    bool wake()
    {
        if (m_fillerPeer < 0)
            m_fillerPeer = acceptWithin(1000);
        return m_fillerPeer >= 0;
    }

    // After wake(): the bytes the next connection sent, once `count` of them
    // are in or `timeoutMs` is over.
    std::string receive(size_t count, int timeoutMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        auto left = [&] {
            return static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now())
                    .count());
        };
        if (m_session < 0)
            m_session = acceptWithin(timeoutMs);
        while (m_session >= 0 && m_received.size() < count && left() > 0) {
            pollfd p { m_session, POLLIN, 0 };
            if (::poll(&p, 1, left()) != 1)
                break;
            char chunk[4096];
            const ssize_t n = ::recv(m_session, chunk, sizeof chunk, 0);
            if (n <= 0)
                break;
            m_received.append(chunk, static_cast<size_t>(n));
        }
        return m_received;
    }

private:
    int acceptWithin(int timeoutMs)
    {
        pollfd p { m_listener, POLLIN, 0 };
        if (::poll(&p, 1, timeoutMs) != 1)
            return -1;
        return ::accept(m_listener, nullptr, nullptr);
    }

    int m_listener = -1;
    int m_filler = -1;
    int m_fillerPeer = -1;
    int m_session = -1;
    std::string m_received;
    bool m_ok = false;
};

} // namespace vantrel::test
