/*
 * Implements the UserDialogs calls with Qt dialogs parented to the widget given to
 * setParentWidget. message, confirm, confirmAction and the text inputs block in a modal loop until
 * answered. notice returns at once, leaving a non-modal box that deletes itself when closed. The
 * file dialogs turn the filter text into Qt's form and preselect one of its entries.
 */
#include "ui/WidgetDialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace vantrel {

namespace {

// Any icon other than Information or Critical maps to Warning.
QMessageBox::Icon toQtIcon(MessageIcon icon)
{
    return icon == MessageIcon::Information ? QMessageBox::Information
        : icon == MessageIcon::Critical     ? QMessageBox::Critical
                                            : QMessageBox::Warning;
}

} // namespace

void WidgetDialogs::message(MessageIcon icon, const QString &title, const QString &text)
{
    QMessageBox box(toQtIcon(icon), title, text, QMessageBox::Ok, m_parent);
    box.exec();
}

void WidgetDialogs::notice(MessageIcon icon, const QString &title, const QString &text)
{
    // Built on the heap because the box outlives this call; WA_DeleteOnClose frees it when the
    // user closes it.
    auto *box = new QMessageBox(toQtIcon(icon), title, text, QMessageBox::Ok, m_parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // A message box is modal unless told otherwise.
    box->setWindowModality(Qt::NonModal);
    box->show();
}

bool WidgetDialogs::confirm(const QString &title, const QString &text)
{
    // Cancel is the default button, so pressing Enter answers false; only an explicit Ok returns
    // true.
    return QMessageBox::question(m_parent, title, text, QMessageBox::Ok | QMessageBox::Cancel,
                                 QMessageBox::Cancel)
        == QMessageBox::Ok;
}

bool WidgetDialogs::confirmAction(const QString &title, const QString &text, const QString &actionCaption)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, m_parent);
    QPushButton *action = box.addButton(actionCaption, QMessageBox::AcceptRole);
    QPushButton *cancel = box.addButton(QMessageBox::Cancel);
    // A stray Enter keeps things as they are.
    box.setDefaultButton(cancel);
    // Escape also clicks cancel, so only a click on the action button makes the result true.
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == action;
}

namespace {

// A cancelled dialog gives nullopt, while an accepted empty answer comes back as an empty string,
// so callers can tell the two apart.
std::optional<QString> askText(QWidget *parent, const QString &title, const QString &prompt,
                               const QString &defaultAnswer, QLineEdit::EchoMode echo)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(parent, title, prompt, echo, defaultAnswer, &ok);
    if (!ok)
        return std::nullopt;
    return answer;
}

} // namespace

std::optional<QString> WidgetDialogs::input(const QString &title, const QString &prompt,
                                            const QString &defaultAnswer)
{
    return askText(m_parent, title, prompt, defaultAnswer, QLineEdit::Normal);
}

std::optional<QString> WidgetDialogs::passwordInput(const QString &title, const QString &prompt,
                                                    const QString &defaultAnswer)
{
    return askText(m_parent, title, prompt, defaultAnswer, QLineEdit::Password);
}

QString WidgetDialogs::openFileName(const QString &title, const QString &startFolder, const QString &filter,
                                    int preselectedEntry)
{
    // The preselected filter entry is passed by pointer as the starting filter; the call returns
    // an empty string if the user cancels.
    QString selected = qtFilterEntry(filter, preselectedEntry);
    return QFileDialog::getOpenFileName(m_parent, title, startFolder, toQtFileFilter(filter), &selected);
}

QString WidgetDialogs::saveFileName(const QString &title, const QString &startFolder, const QString &filter,
                                    int preselectedEntry)
{
    QString selected = qtFilterEntry(filter, preselectedEntry);
    return QFileDialog::getSaveFileName(m_parent, title, startFolder, toQtFileFilter(filter), &selected);
}

} // namespace vantrel
