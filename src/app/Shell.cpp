/*
 * Holds what the windows show of the whole program as plain state objects (page index, splash and
 * main-window flags, exit buttons), and decides how the program is left. The constructor wires a
 * single-shot splash timer and one handler per page's exit button. showSplash shows page 0 under
 * the splash, and the timer's timeout hides the splash, selects the Main page and shows the main
 * window. Exit buttons on other pages only return to Main, while Main's asks the operator first.
 * exitProcedure and abortStart share the m_exiting guard, so only one exit is announced.
 */
#include "app/Shell.h"

#include "base/Clock.h"
#include "base/UserDialogs.h"

namespace vantrel {

Shell::Shell(Clock &clock, UserDialogs &dialogs, QObject *parent)
    : QObject(parent)
    , currentPage(pageCaptions())
    , m_dialogs(dialogs)
    , m_splashTimer(clock.createTimer(this))
{
    m_splashTimer->setInterval(SplashMs);
    m_splashTimer->setSingleShot(true);
    connect(m_splashTimer, &Timer::timeout, this, &Shell::handleSplashTimeout);
    // Each lambda captures its own page index, so exitButton can tell Main's button (index 7) from
    // the others.
    for (int page = 0; page < PageCount; ++page)
        connect(&exitButtons[page], &ActionState::triggered, this, [this, page] { exitButton(page); });
    connect(&splashExitButton, &ActionState::triggered, this, &Shell::exitProcedure);
}

QStringList Shell::pageCaptions()
{
    return { QStringLiteral("&Create Msg"),      QStringLiteral("C&ontrol Msg"),
             QStringLiteral("&Send Ethernet"),   QStringLiteral("S&endSerial"),
             QStringLiteral("Cre&ateRecipient"), QStringLiteral("&Se&nd Automatic"),
             QStringLiteral("Settings"),         QStringLiteral("&Main"),
             QStringLiteral("Scheduler"),        QStringLiteral("&email-paging"),
             QStringLiteral("ftp transfer"),     QStringLiteral("Instructions") };
}

void Shell::showSplash()
{
    // The splash second starts on page 0, not on Main; the timeout moves to Main.
    currentPage.setIndex(0);
    splashVisible.setChecked(true);
    m_splashTimer->start();
}

void Shell::handleSplashTimeout()
{
    m_splashTimer->stop();
    splashVisible.setChecked(false);
    currentPage.setIndex(MainPage);
    mainWindowVisible.setChecked(true);
    Q_EMIT mainWindowShown();
}

void Shell::exitButton(int page)
{
    // From any other page the button only goes back to Main: page 3's button sets the index to 7
    // and nothing exits.
    if (page != MainPage)
        currentPage.setIndex(MainPage);
    else if (confirmExit())
        exitProcedure();
}

bool Shell::confirmExit()
{
    return m_dialogs.confirmAction(
        QStringLiteral("Exit Vantrel"),
        QStringLiteral("Stop Vantrel? Alerts will no longer be relayed to the signs."),
        QStringLiteral("Stop"));
}

void Shell::exitProcedure()
{
    // A second way out, such as the splash exit after Main's Stop, returns here, so exiting and
    // exitRequested are each emitted once.
    if (m_exiting)
        return;
    m_exiting = true;
    // exiting is emitted before the windows are hidden and the status is requested, so listeners
    // release what they hold first.
    Q_EMIT exiting();
    mainWindowVisible.setChecked(false);
    splashVisible.setChecked(false);
    Q_EMIT exitRequested(0);
}

void Shell::abortStart()
{
    // Setting the guard makes a later exitProcedure do nothing, so a 0 status cannot follow this
    // 1; exiting is not emitted on this way out.
    m_exiting = true;
    Q_EMIT exitRequested(1);
}

} // namespace vantrel
