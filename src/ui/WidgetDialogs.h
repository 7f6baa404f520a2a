/*
 * Declares the widget-based implementation of UserDialogs, in which every dialog uses the parent
 * set through setParentWidget.
 */
#pragma once

#include "base/UserDialogs.h"

class QWidget;

namespace vantrel {

// The modal boxes and file dialogs of the windows.
class WidgetDialogs final : public UserDialogs {
public:
    // Until this is called the parent is null, so dialogs open as top-level windows; the pointer
    // is not owned.
    void setParentWidget(QWidget *parent) { m_parent = parent; }

    void message(MessageIcon icon, const QString &title, const QString &text) override;
    void notice(MessageIcon icon, const QString &title, const QString &text) override;
    bool confirm(const QString &title, const QString &text) override;
    bool confirmAction(const QString &title, const QString &text, const QString &actionCaption) override;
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
    QWidget *m_parent = nullptr;
};

} // namespace vantrel
