// The yardstick of the delivery benchmark: the least a program can do to
// bring a payload to N signs one after another. Blocking connect, one send,
// next sign; no logs, no timers, no event loop.
//
// Usage: bench_reference_client COUNT PAYLOAD
// Signs are 127.0.0.2 .. 127.0.0.(COUNT+1), port 2000. Prints the wall-clock
// time (CLOCK_REALTIME, ns) at which it began the first connect.

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s COUNT PAYLOAD\n", argv[0]);
        return 2;
    }
    const int count = std::atoi(argv[1]);
    const char *payload = argv[2];
    const size_t length = std::strlen(payload);

    // Addresses are made before the clock starts: a real client knows its signs.
    std::vector<sockaddr_in> addresses(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        sockaddr_in &a = addresses[static_cast<size_t>(i)];
        a = sockaddr_in {};
        a.sin_family = AF_INET;
        a.sin_port = htons(2000);
        a.sin_addr.s_addr = htonl((127u << 24) | static_cast<unsigned>(i + 2));
    }
    std::vector<int> fds;
    fds.reserve(static_cast<size_t>(count));

    timespec start {};
    clock_gettime(CLOCK_REALTIME, &start);
    int failed = 0;
    for (const sockaddr_in &a : addresses) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr *>(&a), sizeof a) != 0
            || ::send(fd, payload, length, MSG_NOSIGNAL) != static_cast<ssize_t>(length))
            ++failed;
        fds.push_back(fd);
    }
    std::printf("%lld\n", static_cast<long long>(start.tv_sec) * 1000000000LL + start.tv_nsec);
    std::fflush(stdout);
    // The signs answer; the connections stay until they had time to take it all in.
    usleep(200000);
    for (const int fd : fds)
        if (fd >= 0)
            ::close(fd);
    return failed == 0 ? 0 : 1;
}
