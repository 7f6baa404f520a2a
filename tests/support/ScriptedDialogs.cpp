/*
 * Implements the scripted UserDialogs used by tests. Each dialog call builds a Shown record and
 * passes it to record, which appends it to `shown` and then calls onShown. Any call that asks a
 * question then takes its answer from a queue. confirm and confirmAction share confirmAnswers,
 * input and passwordInput share inputAnswers, and the two file dialogs share fileAnswers. A test
 * must therefore enqueue answers in the order the code under test will ask for them. ofKind
 * filters the record by kind for messages and notices.
 */
#include "ScriptedDialogs.h"

namespace vantrel::test {

void ScriptedDialogs::record(const Shown &box)
{
    // The box is appended before onShown runs, so the callback already finds it at the end of
    // `shown`.
    shown.append(box);
    if (onShown)
        onShown(box);
}

void ScriptedDialogs::message(MessageIcon icon, const QString &title, const QString &text)
{
    record({ QStringLiteral("message"), icon, title, text, {}, {} });
}

void ScriptedDialogs::notice(MessageIcon icon, const QString &title, const QString &text)
{
    record({ QStringLiteral("notice"), icon, title, text, {}, {} });
}

bool ScriptedDialogs::confirm(const QString &title, const QString &text)
{
    record({ QStringLiteral("confirm"), MessageIcon::Exclamation, title, text, {}, {} });
    // An empty queue answers false, so the code under test takes its cancel path instead of the
    // test stopping.
    return confirmAnswers.isEmpty() ? false : confirmAnswers.dequeue();
}

bool ScriptedDialogs::confirmAction(const QString &title, const QString &text, const QString &actionCaption)
{
    // Six values fill the brace list up to filter, which leaves preselectedEntry at 0. The caption
    // is set separately because it is the last member.
    Shown box { QStringLiteral("confirm"), MessageIcon::Exclamation, title, text, {}, {} };
    box.actionCaption = actionCaption;
    record(box);
    return confirmAnswers.isEmpty() ? false : confirmAnswers.dequeue();
}

std::optional<QString> ScriptedDialogs::input(const QString &title, const QString &prompt,
                                              const QString &defaultAnswer)
{
    // The default answer goes into startFolder, the spare string field of Shown. A test reads a
    // pre-filled value there.
    record({ QStringLiteral("input"), MessageIcon::Information, title, prompt, defaultAnswer, {} });
    return inputAnswers.isEmpty() ? std::nullopt : inputAnswers.dequeue();
}

std::optional<QString> ScriptedDialogs::passwordInput(const QString &title, const QString &prompt,
                                                      const QString &defaultAnswer)
{
    record({ QStringLiteral("password"), MessageIcon::Information, title, prompt, defaultAnswer, {} });
    // A password box draws from the same queue as input, so one enqueued answer serves whichever
    // of the two is asked first.
    return inputAnswers.isEmpty() ? std::nullopt : inputAnswers.dequeue();
}

QString ScriptedDialogs::openFileName(const QString &title, const QString &startFolder, const QString &filter,
                                      int preselectedEntry)
{
    // File boxes leave text empty and keep the folder, the filter and the entry shown first.
    record({ QStringLiteral("open"),
             MessageIcon::Information,
             title,
             {},
             startFolder,
             filter,
             preselectedEntry });
    return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
}

QString ScriptedDialogs::saveFileName(const QString &title, const QString &startFolder, const QString &filter,
                                      int preselectedEntry)
{
    record({ QStringLiteral("save"),
             MessageIcon::Information,
             title,
             {},
             startFolder,
             filter,
             preselectedEntry });
    return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
}

// Returns copies, in the order the boxes were shown. An unknown kind gives an empty list.
QList<ScriptedDialogs::Shown> ScriptedDialogs::ofKind(const QString &kind) const
{
    QList<Shown> out;
    for (const Shown &s : shown) {
        if (s.kind == kind)
            out.append(s);
    }
    return out;
}

QList<ScriptedDialogs::Shown> ScriptedDialogs::messages() const
{
    return ofKind(QStringLiteral("message"));
}

QList<ScriptedDialogs::Shown> ScriptedDialogs::notices() const
{
    return ofKind(QStringLiteral("notice"));
}

} // namespace vantrel::test
