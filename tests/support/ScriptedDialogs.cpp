#include "ScriptedDialogs.h"

namespace vantrel::test {

void ScriptedDialogs::message(MessageIcon icon, const QString &title, const QString &text)
{
    shown.append({ QStringLiteral("message"), icon, title, text, {}, {} });
}

bool ScriptedDialogs::confirm(const QString &title, const QString &text)
{
    shown.append({ QStringLiteral("confirm"), MessageIcon::Exclamation, title, text, {}, {} });
    return confirmAnswers.isEmpty() ? false : confirmAnswers.dequeue();
}

std::optional<QString> ScriptedDialogs::input(const QString &title, const QString &prompt,
                                              const QString &defaultAnswer)
{
    shown.append({ QStringLiteral("input"), MessageIcon::Information, title, prompt, defaultAnswer, {} });
    return inputAnswers.isEmpty() ? std::nullopt : inputAnswers.dequeue();
}

std::optional<QString> ScriptedDialogs::passwordInput(const QString &title, const QString &prompt,
                                                      const QString &defaultAnswer)
{
    shown.append({ QStringLiteral("password"), MessageIcon::Information, title, prompt, defaultAnswer, {} });
    return inputAnswers.isEmpty() ? std::nullopt : inputAnswers.dequeue();
}

QString ScriptedDialogs::openFileName(const QString &title, const QString &startFolder, const QString &filter,
                                      int preselectedEntry)
{
    shown.append({ QStringLiteral("open"),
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
    shown.append({ QStringLiteral("save"),
                   MessageIcon::Information,
                   title,
                   {},
                   startFolder,
                   filter,
                   preselectedEntry });
    return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
}

QList<ScriptedDialogs::Shown> ScriptedDialogs::messages() const
{
    QList<Shown> out;
    for (const Shown &s : shown) {
        if (s.kind == QLatin1String("message"))
            out.append(s);
    }
    return out;
}

} // namespace vantrel::test
