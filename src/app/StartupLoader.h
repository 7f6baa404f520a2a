#pragma once

#include <QObject>
#include <QStringList>

namespace vantrel {

class AdminLock;
class CommSettings;
class DurationSettings;
class EmailSettings;
class IncomingBuffer;
class InstallFolder;
class QueueJournal;
class RecipientList;
class Recipients;
class Reporter;
class SignClockUpdate;
class TextState;
class UserDialogs;

// Reads what the relay needs before it may take an alert: the installation
// folder and its data files, handed as texts to the parts that own them, and
// the queue an earlier run left behind. Each file is read here once, so no
// part reads another's file for itself.
class StartupLoader final : public QObject {
    Q_OBJECT
public:
    struct Config {
        const InstallFolder &folder;
        UserDialogs &dialogs;
        Reporter &reporter;
        Recipients &recipients;
        RecipientList &recipientPickList;
        RecipientList &groupPickList;
        CommSettings &commSettings;
        AdminLock &adminLock;
        DurationSettings &durationSettings;
        SignClockUpdate &signClockUpdate;
        EmailSettings &emailSettings;
        TextState &instructions; // the Instructions page, as HTML
        IncomingBuffer &incomingBuffer;
        QueueJournal &queueJournal;
    };

    explicit StartupLoader(const Config &config, QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(StartupLoader)

    // False when the installation folder cannot be made: the box has been shown.
    bool makeInstallFolder();
    // Makes missing files and loads every list and setting. False when a
    // critical file is missing: the box has been shown.
    bool dataFileCheckAndLoad();
    // Items an earlier run left in the queue's journal are queued again; how many.
    int restoreQueue();

    // Where the installed instructions are looked for when the folder has none.
    QStringList installedDocumentFolders;

private:
    void loadInstructions();

    Config m_config;
};

} // namespace vantrel
