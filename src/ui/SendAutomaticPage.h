/*
 * Declares page 5, Send Automatic, and the Parts bundle its constructor is built from. Forward
 * declarations are enough because Parts holds only references.
 */
#pragma once

#include "ui/Page.h"

namespace vantrel {

class AutomaticDelivery;
class EmailPaging;
class IncomingBuffer;
class Logs;
class MainClock;
class ReceiveLoop;
class RecipientList;
class Recipients;
class SerialLink;
class SignBoard;
class TextState;
class WavRecorder;

class SendAutomaticPage final : public Page {
    Q_OBJECT
public:
    // Every member is a reference, so each object must outlive any Parts that names it; signBoard
    // alone is const, so the page gets it read-only.
    struct Parts {
        MainClock &clock;
        Recipients &recipients;
        RecipientList &automaticList;
        Logs &logs;
        SerialLink &serialLink;
        ReceiveLoop &receiveLoop;
        IncomingBuffer &buffer;
        AutomaticDelivery &delivery;
        TextState &ftpStatus;
        EmailPaging &emailPaging;
        WavRecorder &wavRecorder;
        const SignBoard &signBoard;
    };
    explicit SendAutomaticPage(const Parts &parts, QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(SendAutomaticPage)
};

} // namespace vantrel
