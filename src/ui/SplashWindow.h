#pragma once

#include <QWidget>

namespace vantrel {

class ActionState;
class FlagState;

// The splash window: shown while `visible` is checked; its Exit ends the program.
class SplashWindow final : public QWidget {
    Q_OBJECT
public:
    SplashWindow(FlagState &visible, ActionState &exit, QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(SplashWindow)
};

inline const char *productSentence()
{
    return "This program sends serial text messages to IP addresses through ethernet connections. "
           "Messages can be entered manually or sent automatically when input into the serial port "
           "of this workstation.";
}

} // namespace vantrel
