#pragma once

#include "ui/Page.h"

class QLabel;

namespace vantrel {

class EmailSettings;
class FtpClient;
class FunctionMenu;
class TextState;

// The ftp transfer page: the client's settings, button array, action list,
// boxes and logs, with the page's Save Settings and Exit buttons.
class FtpTransferPage final : public Page {
    Q_OBJECT
public:
    static constexpr int PageIndex = 10;

    FtpTransferPage(FtpClient &ftp, EmailSettings &settings, FunctionMenu &menu, QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(FtpTransferPage)

    // The "FTP Is Active" label other pages carry.
    static QLabel *statusLabel(TextState *state, const char *objectName, const QString &accessibleName);
};

} // namespace vantrel
