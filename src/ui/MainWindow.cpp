#include "ui/MainWindow.h"

#include "app/Core.h"
#include "ui/ControlMsgPage.h"
#include "ui/CreateMsgPage.h"
#include "ui/CreateRecipientPage.h"
#include "ui/EmailPagingPage.h"
#include "ui/ErrorLogWindow.h"
#include "ui/FtpTransferPage.h"
#include "ui/InstructionsPage.h"
#include "ui/MainPage.h"
#include "ui/SchedulerPage.h"
#include "ui/SendAutomaticPage.h"
#include "ui/SendEthernetPage.h"
#include "ui/SendSerialPage.h"
#include "ui/SettingsPage.h"

#include <QCloseEvent>
#include <QSignalBlocker>
#include <QTabWidget>

namespace vantrel {

MainWindow::MainWindow(Core &core, QWidget *parent)
    : QMainWindow(parent)
    , m_core(core)
    , m_tabs(new QTabWidget(this))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Vantrel"));
    m_tabs->setObjectName(QStringLiteral("tabMain"));
    m_tabs->setAccessibleName(QStringLiteral("Pages"));

    const QStringList captions = Core::pageCaptions();
    const EmailPagingPage::Parts emailPagingParts { core.emailSettings, core.emailPaging, core.wavRecorder,
                                                    core.functionMenu, core.exitButtons[9] };
    auto *ftpPage = new FtpTransferPage(core.ftpClient, core.emailSettings, core.functionMenu,
                                        core.exitButtons[FtpTransferPage::PageIndex]);
    const QList<QWidget *> pages { new CreateMsgPage(core),
                                   new ControlMsgPage(core),
                                   new SendEthernetPage(core),
                                   new SendSerialPage(core),
                                   new CreateRecipientPage(core),
                                   new SendAutomaticPage(core),
                                   new SettingsPage(core),
                                   new MainPage(core),
                                   new SchedulerPage(core),
                                   new EmailPagingPage(emailPagingParts),
                                   ftpPage,
                                   new InstructionsPage(core) };
    for (int i = 0; i < pages.size(); ++i) {
        pages.at(i)->setObjectName(QStringLiteral("page%1").arg(i));
        pages.at(i)->setAccessibleName(QString(captions.at(i)).remove(QLatin1Char('&')));
        m_tabs->addTab(pages.at(i), captions.at(i));
    }
    setCentralWidget(m_tabs);
    ErrorLogWindow::attach(core, this);
    resize(1000, 720);

    const auto syncPage = [this] {
        if (m_core.currentPage.index() >= 0 && m_tabs->currentIndex() != m_core.currentPage.index()) {
            const QSignalBlocker blocker(m_tabs);
            m_tabs->setCurrentIndex(m_core.currentPage.index());
        }
    };
    syncPage();
    connect(&core.currentPage, &ChoiceState::changed, this, syncPage);
    connect(m_tabs, &QTabWidget::currentChanged, &core.currentPage, &ChoiceState::setIndex);
    connect(&core.mainWindowVisible, &FlagState::changed, this,
            [this] { setVisible(m_core.mainWindowVisible.isChecked()); });
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Closing the window is a way out like any other: the port is closed too.
    m_core.exitProcedure();
    event->accept();
}

} // namespace vantrel
