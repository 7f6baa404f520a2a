#pragma once

#include "base/ControlState.h"
#include "base/TextFile.h"
#include "notify/FtpSite.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace vantrel {

// The e-mail, WAV and FTP settings (MV\MVEmailSettings1.txt). The file format
// is two pure functions over Record. The file holds the FTP password, so it is
// kept readable by its owner only and the password is masked wherever the
// file's text is shown.
class EmailSettings final : public QObject {
    Q_OBJECT
public:
    explicit EmailSettings(QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(EmailSettings)

    struct Record {
        bool email = false;
        bool wav = false;
        bool ftp = false;
        // nullopt: the file has no token for it, and its box is left as it is.
        std::optional<QString> to;
        std::optional<QString> ftpSite;
        std::optional<QString> userName;
        std::optional<QString> password;

        bool operator==(const Record &other) const;
    };

    static Record parse(const QString &fileText);
    static QString format(const Record &record);

    void read(const QString &fileText);
    // The page's state as the record Save writes.
    Record collect() const;
    // Why the record cannot be written so that it reads back the same, for
    // the operator ("" when it can).
    static QString refusal(const Record &record);
    // Save: overwrites the file with the page's settings; the text boxes show
    // the new text only once it is written.
    TextFile::WriteResult write(const QString &filePath);

    // The file text as shown: the password value replaced by asterisks, read
    // as the reader reads it (line breaks do not end it, the blank is optional).
    static QString masked(const QString &fileText);
    // Limits the file to its owner (no-op where permissions do not apply).
    static void restrictToOwner(const QString &filePath);

    // The values in the boxes as they stand, for the subsystems that use them.
    QString recipient() const { return to.text(); }
    FtpSite site() const;

    FlagState email;
    FlagState wav;
    FlagState ftp;
    TextState to;
    TextState ftpSite; // "host" or "host:port"
    TextState userName;
    TextState password;
    TextState emailFileText;
    TextState ftpFileText;

Q_SIGNALS:
    // The FTP server or account was changed, by the file or by the operator.
    void siteChanged(const vantrel::FtpSite &site);

private:
    void apply(const Record &record);
};

} // namespace vantrel
