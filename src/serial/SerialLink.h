#pragma once

#include "base/ControlState.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace vantrel {

class Clock;
class CommPort;
class Timer;
class UserDialogs;

// The comm port as the operator works it: which port, open and close from the
// monitoring and serial send pages, the three status labels, and the operator's
// serial send. Both pages share one port index, so the last choice wins.
class SerialLink final : public QObject {
    Q_OBJECT
public:
    struct Config {
        Clock &clock;
        CommPort &port;
        UserDialogs &dialogs;
    };

    static constexpr int RxQueueSize = 1024;
    static constexpr int TxQueueSize = 256;
    static constexpr int PreReadLength = 128;
    static constexpr int PauseBeforeReturnMs = 1000;
    static constexpr int PauseAfterSendMs = 2000;
    // How often a receive port that is lost or could not be opened is tried again.
    static constexpr int ReopenCheckMs = 3000;

    explicit SerialLink(const Config &config, QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(SerialLink)

    static QStringList portEntries();
    static const QString &notOpenErrorText();
    static const QString &closedText();
    static const QString &notOpenText();

    int portIndex() const { return m_portIndex; }
    // Moves the port the receive loop polls without opening it: when that port
    // is not open the labels say so.
    void setPortIndex(int index);

    // Opens and configures the current port; the outcome shows in the labels.
    bool openCommPort();
    void closeCommPort();
    // Writes `text` (Latin-1) with its pauses, then closes the port. The pauses
    // are timers: the program goes on meanwhile. A send asked for while one is
    // under way is refused and said so on the send page.
    void sendSerialMessage(const QString &text);
    bool isSending() const { return m_sendStep != SendStep::Idle; }
    static const QString &sendBusyText();

    // Operator actions.
    void chooseReceivePort(int index);
    void openFromMonitor();
    void closeFromMonitor();
    void chooseSendPort(int index);
    void openFromSendPage();
    void closeFromSendPage();
    // Once at start when the settings ask for it; port number 1..16, else port 1.
    void autoOpen(int defaultPortNumber);
    // Start-up without auto-open.
    void showNotOpen();
    // On every way out of the program; whether a port is open is not examined.
    void closeAtExit();

    // A receive port is wanted but not open: it is tried again every few seconds.
    bool isReopening() const;
    // Open; wanted for receiving but not open (tried again by itself); or closed.
    enum class PortState { Closed, Open, Failing };
    PortState portState() const;
    Timer *reopenTimer() const { return m_reopenTimer; }

    // The buttons of the SendSerial and Send Automatic pages that the operator
    // lock disables and enables, in page order.
    QList<ActionState *> lockableButtons();

    ChoiceState receivePortList; // Send Automatic
    ChoiceState sendPortList; // SendSerial
    // The port's state as the Send Automatic, SendSerial and Settings pages show it.
    TextState monitorStatus;
    TextState sendStatus;
    TextState settingsStatus;
    TextState sendPortChosen;
    ActionState openMonitor;
    ActionState closeMonitor;
    ActionState openSendPage;
    ActionState closeSendPage;
    // Whoever owns the text to send answers it with sendSerialMessage().
    ActionState sendMessage;
    ActionState clear; // empties the message, which the composer owns

Q_SIGNALS:
    // A receive-side open has been made: the receive loop starts (again).
    void receiveOpened();
    // Bytes already waiting when the port was opened: the start of the first alert.
    void waitingTextRead(const QString &text);
    // The monitoring page's close.
    void monitorClosed();
    // The receive port cannot be opened or its device went away; one line saying
    // so, written once until the port is open again.
    void portFailed(const QString &line);
    // A port that had failed is open again.
    void portRecovered(const QString &line);
    // Bytes not yet read (so never acknowledged) were dropped with a port left behind.
    void unreadDropped(const QString &line);
    // The port opened, closed, failed or moved to another index.
    void portStateChanged(int portIndex, vantrel::SerialLink::PortState state);

private:
    void setAllStatus(const QString &text, StatusColor color);
    void setOpen(bool open);
    void reportPortState();
    // Every receive-side open: the port is kept open from now on, by itself if need be.
    void openForReceiving();
    // The port is given up by the operator: no more reopening.
    void stopKeepingOpen();
    // A choice that moves to another port releases the one left behind.
    void leavePort(int newIndex);
    void failed(const QString &what);
    void failedToOpen();
    void recovered();
    void handlePortLost(int port);
    void handleReopenTimeout();
    QString portName() const { return portName(m_portIndex); }
    static QString portName(int index);
    // The open of the send page's choice: a fault of the serial layer is shown.
    void openWithReport();
    // Releases a port, saying so when bytes not yet read go with it.
    void releasePort(int index);
    // Writes on until the next pause or the end of the text.
    void continueSend();
    void handleSendPauseTimeout();
    void finishSend();

    enum class SendStep { Idle, BeforeReturn, AfterSend };

    Config m_config;
    Timer *m_reopenTimer;
    Timer *m_sendPauseTimer;
    SendStep m_sendStep = SendStep::Idle;
    QByteArray m_sendBytes;
    qsizetype m_sendPosition = 0;
    int m_sendPort = 0; // a send goes on to the port it began on
    int m_portIndex = 0;
    bool m_keepOpen = false; // a receive-side open holds until a close
    bool m_failed = false; // a failure line was written and no open has succeeded since
    bool m_open = false; // the last open succeeded and nothing has closed or lost the port since
    PortState m_reportedState = PortState::Closed;
    int m_reportedIndex = 0;
};

} // namespace vantrel
