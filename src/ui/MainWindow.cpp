/*
 * Builds the main window from Core: twelve pages, each wrapped in a scroll area and added as a
 * tab, with a port alarm banner above and a relay status bar below. The tab widget and
 * core.shell.currentPage follow each other. A change of the core's page moves the tab with its
 * signals blocked, and a tab change writes the new index back. The error log window is attached to
 * the tab bar and asks the current page what it keeps in sight. Closing the window goes through
 * the shell's exit confirmation and exit procedure.
 */
#include "ui/MainWindow.h"

#include "app/Core.h"
#include "ui/ControlMsgPage.h"
#include "ui/Controls.h"
#include "ui/CreateMsgPage.h"
#include "ui/CreateRecipientPage.h"
#include "ui/EmailPagingPage.h"
#include "ui/ErrorLogWindow.h"
#include "ui/FtpTransferPage.h"
#include "ui/InstructionsPage.h"
#include "ui/MainPage.h"
#include "ui/RelayStatusBar.h"
#include "ui/SchedulerPage.h"
#include "ui/SendAutomaticPage.h"
#include "ui/SendEthernetPage.h"
#include "ui/SendSerialPage.h"
#include "ui/SettingsPage.h"

#include <QCloseEvent>
#include <QLabel>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vantrel {

// Ties four pages' PageIndex to their place in the list below, so moving one of them without its
// index fails to compile. The main page is also checked against Core::MainPage.
static_assert(MainPage::PageIndex == Core::MainPage);
static_assert(SchedulerPage::PageIndex == 8 && EmailPagingPage::PageIndex == 9
              && FtpTransferPage::PageIndex == 10);

MainWindow::MainWindow(Core &core, QWidget *parent)
    : QMainWindow(parent)
    , m_core(core)
    , m_tabs(new QTabWidget(this))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Vantrel"));
    m_tabs->setObjectName(QStringLiteral("tabMain"));
    m_tabs->setAccessibleName(QStringLiteral("Pages"));

    // The recipient lists the Ethernet and recipient pages both edit and pick from.
    const Recipients::Lists lists { core.recipientEditList, core.groupEditList, core.recipientPickList,
                                    core.groupPickList,     core.outgoingList,  core.automaticList };
    const QStringList captions = Shell::pageCaptions();
    const EmailPagingPage::Parts emailPagingParts { core.emailSettings, core.emailPaging, core.wavRecorder,
                                                    core.functionMenu };
    const SchedulerPage::Parts schedule { core.durationSettings, core.durationTimer, core.signClockUpdate,
                                          core.mainClock, core.functionMenu };
    const MainPage::Parts mainParts { core.commSettings,
                                      core.ftpClient,
                                      core.logs,
                                      core.automaticDelivery,
                                      core.incomingBuffer.journalNotice,
                                      core.adminLock,
                                      core.functionMenu,
                                      core.emailPaging,
                                      core.wavRecorder };
    // List order is tab order, and it indexes captions and shell.exitButtons too. Both must have
    // an entry for each of the twelve pages.
    const QList<QWidget *> pages {
        new CreateMsgPage(core.composer),
        new ControlMsgPage(core.composer),
        new SendEthernetPage(
            { core.composer, core.mainClock, core.recipients, lists, core.logs, core.manualDelivery }),
        new SendSerialPage(core.serialLink, core.composer.serialMessage),
        new CreateRecipientPage(core.recipients, lists),
        new SendAutomaticPage({ core.mainClock, core.recipients, core.automaticList, core.logs,
                                core.serialLink, core.receiveLoop, core.incomingBuffer,
                                core.automaticDelivery, core.ftpClient.page.sendAutomaticStatus,
                                core.emailPaging, core.wavRecorder, core.relayStatus().signBoard() }),
        new SettingsPage(core.commSettings, core.serialLink.settingsStatus, core.functionMenu,
                         core.settingsSaveButton),
        new MainPage(mainParts),
        new SchedulerPage(schedule),
        new EmailPagingPage(emailPagingParts),
        new FtpTransferPage(core.ftpClient, core.emailSettings, core.functionMenu),
        new InstructionsPage(core.shell.instructions),
    };
    for (int i = 0; i < pages.size(); ++i) {
        // Names run page0 to page11. The accessible name drops the '&' mnemonic marker, so "&Main"
        // becomes "Main".
        pages.at(i)->setObjectName(QStringLiteral("page%1").arg(i));
        pages.at(i)->setAccessibleName(QString(captions.at(i)).remove(QLatin1Char('&')));
        // A page taller than a small screen scrolls instead of pushing the window off it.
        auto *scroller = new QScrollArea;
        scroller->setWidgetResizable(true);
        scroller->setFrameShape(QFrame::NoFrame);
        scroller->setWidget(pages.at(i));
        m_tabs->addTab(scroller, captions.at(i));
        // qobject_cast gives null for a widget that is not a Page, and that widget gets no exit
        // binding.
        if (auto *page = qobject_cast<Page *>(pages.at(i)))
            page->bindExit(core.shell.exitButtons[i]);
    }
    // Above the tabs, so it is on every page: with the receive port gone nothing else matters as much.
    QLabel *portAlarm = Controls::statusLabel("lblPortAlarm1", QStringLiteral("Receive port alarm"),
                                              &core.portAlarm.banner);
    QFont loud = portAlarm->font();
    loud.setBold(true);
    // Scaled by 1.3: a 10-point font becomes 13 points.
    loud.setPointSizeF(loud.pointSizeF() * 1.3);
    portAlarm->setFont(loud);
    portAlarm->setAlignment(Qt::AlignCenter);
    portAlarm->setWordWrap(true);
    portAlarm->setMargin(6);
    auto *central = new QWidget;
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(portAlarm);
    // Stretch 1 goes to the tabs, so the banner keeps only the height its text needs.
    column->addWidget(m_tabs, 1);
    setCentralWidget(central);
    // Below the pages, so every page answers whether the relay is working.
    setStatusBar(new RelayStatusBar(core.relayStatus(), core.mainClock));
    // The current tab is the scroll area, so the page is its widget(). If either cast fails the
    // list is empty, and placement then keeps clear of the tabs alone.
    ErrorLogWindow::attach(core.logs, this, m_tabs->tabBar(), [this] {
        const auto *scroller = qobject_cast<QScrollArea *>(m_tabs->currentWidget());
        const auto *page = scroller ? qobject_cast<Page *>(scroller->widget()) : nullptr;
        return page ? page->keptInSight() : QList<QWidget *>();
    });
    // Fits a 1366x768 screen with a taskbar, frame included, and shows every tab caption.
    resize(1280, 680);

    // An index below 0 leaves the tab as it is. The blocker stops currentChanged from writing the
    // same index back through the connection below.
    const auto syncPage = [this] {
        if (m_core.shell.currentPage.index() >= 0
            && m_tabs->currentIndex() != m_core.shell.currentPage.index()) {
            const QSignalBlocker blocker(m_tabs);
            m_tabs->setCurrentIndex(m_core.shell.currentPage.index());
        }
    };
    // Run once so the window opens on the core's current page.
    syncPage();
    connect(&core.shell.currentPage, &ChoiceState::changed, this, syncPage);
    // A tab change sets currentPage directly. Its changed signal then reaches syncPage, which
    // finds both indices equal and does nothing.
    connect(m_tabs, &QTabWidget::currentChanged, &core.shell.currentPage, &ChoiceState::setIndex);
    // The shell's flag shows or hides the whole window.
    connect(&core.shell.mainWindowVisible, &FlagState::changed, this,
            [this] { setVisible(m_core.shell.mainWindowVisible.isChecked()); });
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Closing the window is a way out like any other: asked first, and the port is closed too.
    if (!m_core.shell.confirmExit()) {
        // Ignored, the close leaves the window open and the program running.
        event->ignore();
        return;
    }
    // The exit procedure runs before the close is accepted.
    m_core.shell.exitProcedure();
    event->accept();
}

} // namespace vantrel
