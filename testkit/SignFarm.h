#pragma once

#include <arpa/inet.h>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vantrel::test {

// Many signs in one process: a listener on port 2000 of each given loopback
// address (host order), all served by one thread that answers "OK" to
// whatever arrives and counts what each sign received. For lists too long
// for a process per sign.
class SignFarm final {
public:
    // Each arrival, with the sign's index, on the farm's thread.
    using Arrival = std::function<void(size_t sign, const char *data, size_t size)>;

    explicit SignFarm(const std::vector<uint32_t> &addresses, Arrival onArrival = {})
        : m_received(addresses.size())
        , m_onArrival(std::move(onArrival))
        , m_poll(::epoll_create1(EPOLL_CLOEXEC))
        , m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
        for (auto &count : m_received)
            count.store(0);
        watch(m_wake, Wake);
        for (size_t i = 0; i < addresses.size(); ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            int on = 1;
            ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
            sockaddr_in a {};
            a.sin_family = AF_INET;
            a.sin_port = htons(2000);
            a.sin_addr.s_addr = htonl(addresses[i]);
            m_ok = m_ok && fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0
                && ::listen(fd, 16) == 0;
            m_fds.push_back(fd);
            watch(fd, static_cast<int64_t>(i));
        }
        m_thread = std::thread([this] { run(); });
    }
    ~SignFarm()
    {
        const uint64_t one = 1;
        (void)!::write(m_wake, &one, sizeof one);
        m_thread.join();
        for (const int fd : m_fds)
            ::close(fd);
        ::close(m_wake);
        ::close(m_poll);
    }
    SignFarm(const SignFarm &) = delete;
    SignFarm &operator=(const SignFarm &) = delete;

    bool isOk() const { return m_ok; }
    // Bytes sign `index` received, over all its connections.
    long long received(size_t index) const { return m_received[index].load(); }

private:
    static constexpr int64_t Wake = -1;
    // An accepted connection is told apart from a listener by this bit.
    static constexpr int64_t Connection = int64_t(1) << 30;

    void watch(int fd, int64_t sign)
    {
        epoll_event e {};
        e.events = EPOLLIN;
        e.data.u64 = (static_cast<uint64_t>(sign) << 24) | static_cast<uint32_t>(fd);
        ::epoll_ctl(m_poll, EPOLL_CTL_ADD, fd, &e);
    }

    void run()
    {
        epoll_event events[64];
        for (;;) {
            const int n = ::epoll_wait(m_poll, events, 64, -1);
            for (int k = 0; k < n; ++k) {
                const int fd = static_cast<int>(events[k].data.u64 & 0xffffff);
                const int64_t tag = static_cast<int64_t>(events[k].data.u64) >> 24;
                if (tag == Wake)
                    return;
                if ((tag & Connection) == 0) {
                    const int c = ::accept4(fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                    if (c >= 0) {
                        m_fds.push_back(c);
                        watch(c, tag | Connection);
                    }
                    continue;
                }
                char chunk[4096];
                const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
                if (got <= 0) {
                    ::epoll_ctl(m_poll, EPOLL_CTL_DEL, fd, nullptr);
                    continue;
                }
                const auto sign = static_cast<size_t>(tag & (Connection - 1));
                m_received[sign].fetch_add(got);
                if (m_onArrival)
                    m_onArrival(sign, chunk, static_cast<size_t>(got));
                (void)!::send(fd, "OK", 2, MSG_NOSIGNAL);
            }
        }
    }

    std::vector<std::atomic<long long>> m_received;
    Arrival m_onArrival;
    std::vector<int> m_fds; // listeners, then connections
    int m_poll;
    int m_wake;
    bool m_ok = true;
    std::thread m_thread;
};

} // namespace vantrel::test
