#pragma once

#include "base/ConsoleLog.h"

#include <QString>
#include <functional>
#include <optional>

namespace vantrel {

enum class MessageIcon { Information, Exclamation, Critical };

// What the operator is asked or told in a modal box. The windows show real
// boxes; headless prints each box as one line on stderr; tests script answers.
class UserDialogs {
public:
    virtual ~UserDialogs();

    virtual void message(MessageIcon icon, const QString &title, const QString &text) = 0;
    // The same box without waiting for it: the caller goes on at once and the
    // operator closes the box when it suits. For warnings raised in the middle
    // of work that must not stop.
    virtual void notice(MessageIcon icon, const QString &title, const QString &text) = 0;
    // An OK / Cancel box: true for OK.
    virtual bool confirm(const QString &title, const QString &text) = 0;
    // The same question with an OK button that names what it does ("Stop"):
    // true for that button. Without its own form it is asked as an OK / Cancel box.
    virtual bool confirmAction(const QString &title, const QString &text, const QString & /*actionCaption*/)
    {
        return confirm(title, text);
    }
    // An input box: nullopt when cancelled.
    virtual std::optional<QString> input(const QString &title, const QString &prompt,
                                         const QString &defaultAnswer)
        = 0;
    // The same for a password: what is typed is never shown.
    virtual std::optional<QString> passwordInput(const QString &title, const QString &prompt,
                                                 const QString &defaultAnswer)
        = 0;
    // File dialogs take the classic filter form "Text (*.txt)|*.txt| All(*.*)|*.*"
    // and the 1-based filter entry shown first. The empty string means cancelled.
    virtual QString openFileName(const QString &title, const QString &startFolder, const QString &filter,
                                 int preselectedEntry)
        = 0;
    virtual QString saveFileName(const QString &title, const QString &startFolder, const QString &filter,
                                 int preselectedEntry)
        = 0;
    QString openFileName(const QString &title, const QString &startFolder, const QString &filter)
    {
        return openFileName(title, startFolder, filter, 1);
    }
    QString saveFileName(const QString &title, const QString &startFolder, const QString &filter)
    {
        return saveFileName(title, startFolder, filter, 1);
    }
};

// With no window: nobody can answer, so questions take their safe answer
// (Cancel, no file) and every box is one line on stderr.
class HeadlessDialogs final : public UserDialogs {
public:
    // Where a box's line goes: standard error as it is, unless a console is
    // given that marks each line with its priority or time.
    using LineSink = std::function<void(const QString &line, LogPriority priority)>;
    void setLineSink(LineSink sink) { m_sink = std::move(sink); }

    void message(MessageIcon icon, const QString &title, const QString &text) override;
    void notice(MessageIcon icon, const QString &title, const QString &text) override;
    bool confirm(const QString &title, const QString &text) override;
    std::optional<QString> input(const QString &title, const QString &prompt,
                                 const QString &defaultAnswer) override;
    std::optional<QString> passwordInput(const QString &title, const QString &prompt,
                                         const QString &defaultAnswer) override;
    using UserDialogs::openFileName;
    using UserDialogs::saveFileName;
    QString openFileName(const QString &title, const QString &startFolder, const QString &filter,
                         int preselectedEntry) override;
    QString saveFileName(const QString &title, const QString &startFolder, const QString &filter,
                         int preselectedEntry) override;

private:
    // One line per box; a warning or a failure is an error.
    void printLine(const QString &title, const QString &text, LogPriority priority) const;

    LineSink m_sink;
};

// A failed save is never silent: one box naming the file and the reason.
inline const QString &saveFailedTitle()
{
    static const QString s = QStringLiteral("File Not Saved!");
    return s;
}
QString saveFailedText(const QString &path, const QString &reason);
void showSaveFailed(UserDialogs &dialogs, const QString &path, const QString &reason);

// "Text (*.txt)|*.txt| All(*.*)|*.*" -> "Text (*.txt);; All(*.*)" for Qt dialogs.
QString toQtFileFilter(const QString &classicFilter);
// The Qt form of the 1-based entry of a classic filter ("" when there is none).
QString qtFilterEntry(const QString &classicFilter, int entry);

} // namespace vantrel
