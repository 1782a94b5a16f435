// The lamp panels and the link notice in the window: every lamp in view, the notice following
// the link chosen in "Communications", and that link connected as soon as OK is pressed.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <memory>

#include "QtApp.h"
#include "config/Config.h"
#include "controller/ControllerLink.h"
#include "controller/ScriptedPrompts.h"
#include "controller/SimServer.h"
#include "station/Station.h"
#include "ui/controller/CommSetupDialog.h"
#include "ui/controller/MessagePanels.h"
#include "ui/setup/SystemPage.h"
#include "ui/shell/MainWindow.h"
#include "ui/widgets/GridView.h"

using namespace kvn;

namespace {

// Copies the demo home into a temporary directory and points the app directory and the working
// directory there. It then builds the link, a loaded Station over it and a shown MainWindow,
// telling the window whether the link is virtual. TearDown drops the window before the station it
// was built over. The link and the temporary directory go last, in reverse declaration order.
class LampWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        test::App();
        ASSERT_TRUE(tmp_.isValid());
        const std::string home = tmp_.path().toStdString() + "/";
        std::filesystem::copy(KVN_DEMO_HOME, home, std::filesystem::copy_options::recursive);
        SetAppDir(home);
        QDir::setCurrent(tmp_.path());
        link_ = std::make_unique<ControllerLink>();
        station_ = std::make_unique<Station>(*link_, prompts_);
        station_->Load();
        window_ = std::make_unique<MainWindow>(*station_);
        window_->setVirtualController(link_->IsVirtual());
        window_->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        window_.reset();
        station_.reset();
    }
    QTemporaryDir tmp_;
    ScriptedPrompts prompts_;
    std::unique_ptr<ControllerLink> link_;
    std::unique_ptr<Station> station_;
    std::unique_ptr<MainWindow> window_;
};

// Each row's rectangle must lie inside the viewport: top at least 0 and bottom no lower than the
// viewport height.
TEST_F(LampWindow, EveryMachineMessageRowIsInView) {
    auto* msgs = window_->findChild<GridView*>(QStringLiteral("Msgs"));
    ASSERT_NE(msgs, nullptr);
    for (int r = 0; r < msgs->model()->rowCount(); ++r) {
        const QRect cell = msgs->visualRect(msgs->model()->index(r, 0));
        EXPECT_GE(cell.top(), 0) << r;
        EXPECT_LE(cell.bottom(), msgs->viewport()->height()) << "row " << r + 1 << " cut off";
    }
}

// Port 0 leaves the port choice to the system, and Port() reports the one taken. The notice is
// shown while the link is virtual.
TEST_F(LampWindow, CommunicationsOkConnectsTheNewLinkAndTheNoticeFollowsIt) {
    SimServerOptions o;
    o.port = 0;
    o.speed = 0;
    SimServerThread server(o);
    ASSERT_TRUE(server.Start());
    auto* notice = window_->findChild<QLabel*>(QStringLiteral("VirtualLabel"));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());

    window_->findChild<QTabWidget*>(QStringLiteral("MainTab"))->setCurrentIndex(3);
    EXPECT_FALSE(station_->Poll().MessagePollActive()) << "no poll on the System tab";
    // The dialog opened by BtnComm is modal, so a zero-delay timer fills it in once it is up. It
    // chooses ethernet to the local server's port and presses OK.
    QTimer::singleShot(0, [&] {
        auto* d = window_->findChild<CommSetupDialog*>(QStringLiteral("CommSetup"));
        auto* kind = d->findChild<QComboBox*>(QStringLiteral("LinkKind"));
        kind->setCurrentIndex(kind->findData(QStringLiteral("ethernet")));
        d->findChild<QLineEdit*>(QStringLiteral("Host"))->setText(QStringLiteral("127.0.0.1"));
        d->findChild<QSpinBox*>(QStringLiteral("Port"))->setValue(server.Port());
        d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    window_->findChild<QPushButton*>(QStringLiteral("BtnComm"))->click();
    // With the link connected, an exchange with the server answers "5", and the notice is hidden.
    EXPECT_TRUE(link_->IsConnected()) << "connected at once, not by the next poll";
    EXPECT_EQ(link_->GetResponse("P1=5 P1"), "5");
    EXPECT_FALSE(notice->isVisible());
}

} // namespace
