#pragma once

#include "base/ControlState.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace vantrel {

// The e-mail, WAV and FTP settings (MV\MVEmailSettings1.txt). The file holds
// the FTP password, so it is kept readable by its owner only and the password
// is masked wherever the file's text is shown.
class EmailSettings final : public QObject {
    Q_OBJECT
public:
    explicit EmailSettings(QObject *parent = nullptr);

    void read(const QString &fileText);
    QString write(const QString &filePath);
    const QStringList &tokens() const { return m_tokens; }

    // The file text as shown: the password value replaced by asterisks.
    static QString masked(const QString &fileText);
    // Limits the file to its owner (no-op where permissions do not apply).
    static void restrictToOwner(const QString &filePath);

    FlagState email; // chkTab9Email1
    FlagState wav; // chkTab9Wav1
    FlagState ftp; // chkTab10ftp1
    TextState to; // txtTab9TO1
    TextState ftpSite; // txtFtpSite1
    TextState userName; // txtUserName1
    TextState password; // txtPassword1
    TextState emailFileText; // txtTab9EmailSettings1
    TextState ftpFileText; // txtTab10emailSettings1

private:
    QStringList m_tokens;
};

} // namespace vantrel
