#pragma once

#include <QString>
#include <netdb.h>
#include <netinet/in.h>

namespace vantrel::test {

// Tests that name a sign "localhost" need the name to resolve to loopback, as
// /etc/hosts makes it on any usual system; a bare container may lack the file,
// and the test should then say so instead of timing out on a connection.
// Empty when the name resolves. (Asks the system directly: a lookup through Qt
// would fill Qt's host cache, and the test would no longer see a lookup.)
inline QString localhostProblem()
{
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    addrinfo *found = nullptr;
    bool loopback = false;
    if (::getaddrinfo("localhost", nullptr, &hints, &found) == 0) {
        for (const addrinfo *a = found; a; a = a->ai_next) {
            const auto *in = reinterpret_cast<const sockaddr_in *>(a->ai_addr);
            loopback = loopback || (ntohl(in->sin_addr.s_addr) >> 24) == 127;
        }
        ::freeaddrinfo(found);
    }
    if (loopback)
        return {};
    return QStringLiteral("\"localhost\" does not resolve to a loopback address here: "
                          "/etc/hosts needs the line \"127.0.0.1 localhost\"");
}

} // namespace vantrel::test
