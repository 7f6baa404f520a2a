#pragma once

#include "base/UserDialogs.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <functional>

namespace vantrel::test {

// Records every box the system shows and answers questions from a script.
class ScriptedDialogs final : public UserDialogs {
public:
    struct Shown {
        QString kind; // "message", "notice", "confirm", "input", "password", "open", "save"
        MessageIcon icon = MessageIcon::Information;
        QString title;
        QString text;
        QString startFolder;
        QString filter;
        int preselectedEntry = 0; // file dialogs: the filter entry shown first
        QString actionCaption {}; // a confirm box whose OK names its action ("Stop"); else empty
    };

    void message(MessageIcon icon, const QString &title, const QString &text) override;
    void notice(MessageIcon icon, const QString &title, const QString &text) override;
    bool confirm(const QString &title, const QString &text) override;
    // Recorded as a "confirm" box with its action caption; answered from confirmAnswers.
    bool confirmAction(const QString &title, const QString &text, const QString &actionCaption) override;
    std::optional<QString> input(const QString &title, const QString &prompt,
                                 const QString &defaultAnswer) override;
    // Answered from inputAnswers too.
    std::optional<QString> passwordInput(const QString &title, const QString &prompt,
                                         const QString &defaultAnswer) override;
    using UserDialogs::openFileName;
    using UserDialogs::saveFileName;
    QString openFileName(const QString &title, const QString &startFolder, const QString &filter,
                         int preselectedEntry) override;
    QString saveFileName(const QString &title, const QString &startFolder, const QString &filter,
                         int preselectedEntry) override;

    // Answers used in order; when a queue is empty: Cancel / nullopt / no file.
    QQueue<bool> confirmAnswers;
    QQueue<std::optional<QString>> inputAnswers;
    QQueue<QString> fileAnswers;

    QList<Shown> shown;
    // Called as each box comes up, so a test can see what the system had done by then.
    std::function<void(const Shown &)> onShown;
    QList<Shown> messages() const;
    QList<Shown> notices() const;
    void clear() { shown.clear(); }

private:
    void record(const Shown &box);
    QList<Shown> ofKind(const QString &kind) const;
};

} // namespace vantrel::test
