#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vantrel::test {

// A sign on port 2000 whose accept queue is full: a further connection is
// never answered and stays pending until it is given up.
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
        ::close(m_filler);
        ::close(m_listener);
    }
    DeafSign(const DeafSign &) = delete;
    DeafSign &operator=(const DeafSign &) = delete;

    bool isOk() const { return m_ok; }

private:
    int m_listener = -1;
    int m_filler = -1;
    bool m_ok = false;
};

} // namespace vantrel::test
