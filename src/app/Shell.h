#pragma once

#include "base/ControlState.h"

#include <QObject>
#include <QStringList>
#include <array>

namespace vantrel {

class Clock;
class Timer;
class UserDialogs;

// What the windows show of the program as a whole: which page, the splash and
// the main window, and the ways out. Kept apart from the wiring so that the
// exit policy is decided in one place, with or without windows.
class Shell final : public QObject {
    Q_OBJECT
public:
    static constexpr int MainPage = 7;
    static constexpr int PageCount = 12;
    static constexpr int SplashMs = 1000;

    Shell(Clock &clock, UserDialogs &dialogs, QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(Shell)

    static QStringList pageCaptions();

    // The main window's first state: the splash, for a second.
    void showSplash();
    // Exit button of page `page`: only the Main page's really exits, once the operator says Stop.
    void exitButton(int page);
    // Asks the operator before the relay stops: true for Stop. The ways out
    // nobody sits at (a headless run, a termination signal) do not ask.
    bool confirmExit();
    // Leaves the relay: said once, however many ways out are taken.
    void exitProcedure();
    // Start-up cannot go on (the box has been shown): the program ends at once, failing.
    void abortStart();

    ChoiceState currentPage; // the main window's tab
    FlagState splashVisible;
    ActionState splashExitButton;
    FlagState mainWindowVisible;
    TextState instructions; // as HTML
    std::array<ActionState, PageCount> exitButtons; // one per page

Q_SIGNALS:
    // The splash second is over and the Main page is shown.
    void mainWindowShown();
    // The relay is being left: whatever must be released on every way out goes now.
    void exiting();
    // The process should end with this status.
    void exitRequested(int status);

private:
    void handleSplashTimeout();

    UserDialogs &m_dialogs;
    Timer *m_splashTimer;
    bool m_exiting = false;
};

} // namespace vantrel
