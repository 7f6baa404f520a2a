// A sign on the network for commissioning and tests: listens on an address and
// port, prints every command it receives and answers as told.

#include "SignSimulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <unistd.h>

using namespace vantrel::signsim;

// Parses the command line into a SimulatorConfig and exits with code 2 for a non-IP or
// non-loopback address or an unknown reply mode, then starts the simulator and exits with 1 if it
// cannot listen. While the event loop runs, standard input is read whenever it becomes readable,
// and each complete line goes to SignSimulator::command, so the reply mode, delay and listening
// state can change without a restart.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vantrel-signsim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Simulated LED sign. Commands on standard input while running: "
                       "reply MODE, delay MS, refuse, listen."));
    parser.addHelpOption();
    const QCommandLineOption addressOption(QStringLiteral("address"),
                                           QStringLiteral("Loopback address to listen on."),
                                           QStringLiteral("ip"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("TCP port."),
                                        QStringLiteral("port"), QStringLiteral("2000"));
    const QCommandLineOption replyOption(
        QStringLiteral("reply"),
        QStringLiteral("ok (default), resend, resend-ok, split-ok, silent or close."), QStringLiteral("mode"),
        QStringLiteral("ok"));
    const QCommandLineOption delayOption(QStringLiteral("delay"),
                                         QStringLiteral("Milliseconds before each answer."),
                                         QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption refuseOption(QStringLiteral("refuse"),
                                          QStringLiteral("Do not listen: connections are refused."));
    parser.addOptions({ addressOption, portOption, replyOption, delayOption, refuseOption });
    parser.process(app);

    SimulatorConfig config;
    if (!config.address.setAddress(parser.value(addressOption))) {
        std::fprintf(stderr, "not an IP address: %s\n", qPrintable(parser.value(addressOption)));
        return 2;
    }
    // Only loopback: a simulator must never stand in for a real sign on the network.
    if (!config.address.isLoopback()) {
        std::fprintf(stderr, "only loopback addresses (127.0.0.0/8) are allowed\n");
        return 2;
    }
    // toUInt gives 0 for non-numeric text, and the cast keeps only the low 16 bits, so "70000"
    // becomes port 4464.
    config.port = static_cast<quint16>(parser.value(portOption).toUInt());
    if (!parseReplyMode(parser.value(replyOption), &config.reply)) {
        std::fprintf(stderr, "unknown reply mode: %s\n", qPrintable(parser.value(replyOption)));
        return 2;
    }
    // A negative or unparsable delay becomes 0, so "-5" and "abc" both give no delay.
    config.delayMs = std::max(0, parser.value(delayOption).toInt());
    config.refusing = parser.isSet(refuseOption);

    QTextStream out(stdout);
    // One byte per character, as the signs and the workstation use them.
    out.setEncoding(QStringConverter::Latin1);
    // The simulator keeps a reference to out, which is declared first and so is destroyed after
    // the simulator.
    SignSimulator simulator(config, out);
    if (!simulator.start())
        return 1;

    // Watching standard input from the event loop lets operator commands arrive without blocking
    // socket handling.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // read returns 0 at end of input and -1 on error; disabling the notifier stops it from
        // firing again and again on a closed input.
        if (n <= 0) {
            input.setEnabled(false); // standard input closed: keep running
            return;
        }
        // The static buffer keeps a partial line between activations, so "reply re" followed by
        // "send\n" runs as one command.
        static QByteArray pending;
        pending.append(buffer, static_cast<int>(n));
        int end;
        while ((end = pending.indexOf('\n')) >= 0) {
            simulator.command(QString::fromLatin1(pending.left(end)));
            pending.remove(0, end + 1);
        }
    });
    return app.exec();
}
