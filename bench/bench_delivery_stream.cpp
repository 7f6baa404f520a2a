// A flood of alerts through the program as a black box: `vantrel --headless`
// reads one alert every 5 s of its own time from a pseudo-terminal and relays
// it to 20 signs, 6 of them faulty (3 refuse, 3 never take the connection).
// For each alert: from the moment it was written to the moment the last
// answering sign held it, in the program's time; median and worst, and how
// often the first alert reached each answering sign.
//
// The program runs its clock faster (VANTREL_CLOCK_RATE), so 30 alerts take
// seconds, not minutes. VANTREL_BENCH_BEFORE names an earlier build, measured
// first in the same run.
//
// Signs are 127.0.41.x port 2000 (x from 2), served by a thread of their own.
//
// Usage: bench_delivery_stream [alerts (30)] [clock rate (20)]

#include "DeafSign.h"
#include "HeadlessProgram.h"
#include "SignFarm.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace vantrel;

namespace {

constexpr int Signs = 20;
constexpr int WriteGapMs = 5000; // of the program's time

using Clock = std::chrono::steady_clock;

std::string address(int index)
{
    return "127.0.41." + std::to_string(index + 2);
}

enum class Kind { Answers, Refuses, Deaf };

Kind kindOf(int index)
{
    // Spread over the list, so the faulty ones are not all at one end.
    if (index % 3 != 2 || index > 17)
        return Kind::Answers;
    return (index / 3) % 2 == 0 ? Kind::Refuses : Kind::Deaf;
}

std::string marker(int alert)
{
    char text[16];
    std::snprintf(text, sizeof text, "TEST %02d", alert);
    return text;
}

// The answering signs: every arrival kept per sign, with the moment each
// alert's marker was first complete there.
class AnsweringSigns final {
public:
    explicit AnsweringSigns(int alerts)
        : m_alerts(alerts)
        , m_signs(Signs, Sign { {}, std::vector<Clock::time_point>(static_cast<size_t>(alerts) + 1) })
        , m_farm(answeringAddresses(), [this](size_t index, const char *data, size_t size) {
            note(m_farmSigns[index], std::string(data, size));
        })
    {
    }

    bool isOk() const { return m_farm.isOk(); }
    void reset()
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        for (Sign &sign : m_signs) {
            sign.received.clear();
            sign.arrived.assign(static_cast<size_t>(m_alerts) + 1, Clock::time_point());
        }
    }
    // When the last answering sign had the alert; none when one never did.
    std::optional<Clock::time_point> lastArrival(int alert)
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        Clock::time_point last;
        for (const int i : m_farmSigns) {
            const Clock::time_point at = m_signs[static_cast<size_t>(i)].arrived[static_cast<size_t>(alert)];
            if (at == Clock::time_point())
                return std::nullopt;
            last = std::max(last, at);
        }
        return last;
    }
    // How often the alert's text reached the sign.
    int copies(int sign, int alert)
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        const std::string &text = m_signs[static_cast<size_t>(sign)].received;
        const std::string wanted = marker(alert);
        int count = 0;
        for (size_t at = text.find(wanted); at != std::string::npos; at = text.find(wanted, at + 1))
            ++count;
        return count;
    }

private:
    struct Sign {
        std::string received;
        std::vector<Clock::time_point> arrived;
    };

    std::vector<uint32_t> answeringAddresses()
    {
        std::vector<uint32_t> addresses;
        for (int i = 0; i < Signs; ++i) {
            if (kindOf(i) != Kind::Answers)
                continue;
            in_addr a {};
            ::inet_pton(AF_INET, address(i).c_str(), &a);
            addresses.push_back(ntohl(a.s_addr));
            m_farmSigns.push_back(i);
        }
        return addresses;
    }
    void note(int index, const std::string &piece)
    {
        const Clock::time_point now = Clock::now();
        const std::lock_guard<std::mutex> hold(m_mutex);
        Sign &sign = m_signs[static_cast<size_t>(index)];
        sign.received += piece;
        for (int alert = 1; alert <= m_alerts; ++alert) {
            Clock::time_point &at = sign.arrived[static_cast<size_t>(alert)];
            if (at == Clock::time_point() && sign.received.find(marker(alert)) != std::string::npos)
                at = now;
        }
    }

    int m_alerts;
    std::vector<Sign> m_signs;
    // The sign each of the farm's listeners is; filled before the farm starts.
    std::vector<int> m_farmSigns;
    std::mutex m_mutex;
    test::SignFarm m_farm;
};

struct Figures {
    double medianMs = -1;
    double worstMs = -1;
    int reached = 0;
    int firstAlertCopies = 0; // the most any answering sign got of alert 1
};

// One program, one flood; figures in the program's time.
Figures flood(const QString &program, const QString &root, AnsweringSigns &signs, int alerts, int rate)
{
    QByteArray group;
    for (int i = 0; i < Signs; ++i)
        group += "#Sign " + QByteArray::number(i) + ';' + QByteArray::fromStdString(address(i)) + "*\r\n";
    test::PtyReceiver receiver;
    if (!receiver.open() || !test::prepareHeadlessRoot(root, group + "\r\n"))
        return {};
    test::HeadlessProgram headless(program, root, receiver.portPath,
                                   { QStringLiteral("VANTREL_CLOCK_RATE=%1").arg(rate) });
    if (!headless.waitReady())
        return {};
    signs.reset();
    std::vector<Clock::time_point> written;
    const Clock::time_point start = Clock::now();
    for (int k = 1; k <= alerts; ++k) {
        std::this_thread::sleep_until(start + std::chrono::milliseconds((k - 1) * WriteGapMs / rate));
        receiver.drain();
        if (!receiver.write(QByteArray("<ID01><PZ>FLOOD ") + QByteArray::fromStdString(marker(k)) + "\r\n"))
            return {};
        written.push_back(Clock::now());
    }
    // Long enough for the old starvation to end (its worst was near 30 minutes).
    const auto deadline = Clock::now() + std::chrono::milliseconds(2400000 / rate);
    while (!signs.lastArrival(alerts) && Clock::now() < deadline)
        QThread::msleep(20);
    Figures figures;
    std::vector<double> delays;
    for (int k = 1; k <= alerts; ++k) {
        const auto last = signs.lastArrival(k);
        if (!last)
            continue;
        delays.push_back(
            std::chrono::duration<double, std::milli>(*last - written[static_cast<size_t>(k - 1)]).count()
            * rate);
    }
    figures.reached = static_cast<int>(delays.size());
    if (!delays.empty()) {
        std::sort(delays.begin(), delays.end());
        figures.medianMs = delays[delays.size() / 2];
        figures.worstMs = delays.back();
    }
    for (int i = 0; i < Signs; ++i) {
        if (kindOf(i) == Kind::Answers)
            figures.firstAlertCopies = std::max(figures.firstAlertCopies, signs.copies(i, 1));
    }
    return figures;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int alerts = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 99) : 30;
    const int rate = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, 100) : 20;

    AnsweringSigns signs(alerts);
    if (!signs.isOk())
        return 1;
    std::vector<std::unique_ptr<test::DeafSign>> deaf;
    for (int i = 0; i < Signs; ++i) {
        if (kindOf(i) == Kind::Deaf) {
            deaf.push_back(std::make_unique<test::DeafSign>(address(i).c_str()));
            if (!deaf.back()->isOk()) {
                std::fprintf(stderr, "cannot set up a deaf sign on %s\n", address(i).c_str());
                return 1;
            }
        }
    }

    std::vector<std::pair<QString, QString>> programs;
    if (qEnvironmentVariableIsSet("VANTREL_BENCH_BEFORE"))
        programs.emplace_back(QStringLiteral("before"), qEnvironmentVariable("VANTREL_BENCH_BEFORE"));
    programs.emplace_back(QStringLiteral("this build"), QStringLiteral(VANTREL_BINARY_PATH));

    std::printf("%d alerts %d s apart to %d signs (3 refuse, 3 never take the connection), clock rate %d;\n"
                "write -> last answering sign, in the program's time (s)\n",
                alerts, WriteGapMs / 1000, Signs, rate);
    std::printf("%-12s %8s %8s %8s %22s\n", "program", "reached", "median", "worst",
                "alert 1 copies per sign");
    for (const auto &[name, path] : programs) {
        QTemporaryDir root;
        QDir(root.path()).mkpath(QStringLiteral("MV"));
        const Figures f = flood(path, root.path(), signs, alerts, rate);
        std::printf("%-12s %5d/%-2d %8.1f %8.1f %22d\n", qPrintable(name), f.reached, alerts,
                    f.medianMs / 1000, f.worstMs / 1000, f.firstAlertCopies);
        std::fflush(stdout);
    }
    std::printf("target: every alert reaches every answering sign, once each\n");
    return 0;
}
