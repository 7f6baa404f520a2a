#pragma once

#include "ui/Page.h"

namespace vantrel {

class AdminLock;
class AutomaticDelivery;
class CommSettings;
class EmailPaging;
class FtpClient;
class FunctionMenu;
class Logs;
class TextState;
class WavRecorder;

// Page 7: the product, the chosen port, the automatic path's state and the admin lock.
class MainPage final : public Page {
    Q_OBJECT
public:
    static constexpr int PageIndex = 7;

    struct Parts {
        CommSettings &commSettings;
        FtpClient &ftp;
        Logs &logs;
        AutomaticDelivery &delivery;
        TextState &queueNotice; // red while the queue is not kept on disk
        AdminLock &adminLock;
        FunctionMenu &menu;
        EmailPaging &emailPaging;
        WavRecorder &wavRecorder;
    };

    explicit MainPage(const Parts &parts, QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(MainPage)
};

} // namespace vantrel
