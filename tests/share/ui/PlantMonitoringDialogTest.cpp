// The set-up dialog shows the stored settings and stores what was typed; the password stays
// in its file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <fstream>
#include <iterator>

#include "config/Config.h"
#include "share/PositionShare.h"
#include "support/ScratchDir.h"
#include "ui/share/PlantMonitoringDialog.h"
#include "widgets/QtApp.h"

namespace kvn::test {

// An empty Broker in the ini leaves the share off, and the dialog shows that status next to the
// stored topic and user name.
TEST(PlantMonitoringDialog, ShowsTheSettingsAndStoresTheEditedOnes) {
    App();
    const ScratchDir home("kvn_share_dialog");
    SetAppDir(home.Dir());
    std::ofstream(home.Path() / "KVN.INI")
        << "[PositionShare]\nBroker=\nTopic=plant/line1\nUsername=op\n";
    // The password lives only in this file; the ini gets just its path.
    std::ofstream(home.Path() / "pw") << "hidden-word\n";

    PositionShare share(ReadShareSettings());
    share.Register("Pos Server");
    PlantMonitoringDialog dialog(share);
    EXPECT_EQ(dialog.broker->text(), "");
    EXPECT_EQ(dialog.topic->text(), "plant/line1");
    EXPECT_EQ(dialog.username->text(), "op");
    EXPECT_EQ(dialog.status->text(), "off: no broker configured");

    // A broker nobody listens on: stored, and the share tries it in the background.
    dialog.broker->setText("127.0.0.1:1");
    dialog.passwordFile->setText(QString::fromStdString((home.Path() / "pw").string()));
    // store writes the fields to the ini and hands the settings to the share, which then has a
    // client but no handles, since nothing listens on port 1.
    dialog.store();
    EXPECT_EQ(ReadIni("PositionShare", "Broker"), "127.0.0.1:1");
    EXPECT_EQ(ReadIni("PositionShare", "PasswordFile"), (home.Path() / "pw").string());
    EXPECT_NE(share.Client(), nullptr);
    EXPECT_FALSE(share.ObtainHandles());
    std::ifstream ini(home.Path() / "KVN.INI");
    // Reads the whole ini to prove the password text never reached it.
    const std::string text((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("hidden-word"), std::string::npos);
    EXPECT_FALSE(dialog.status->text().contains("hidden-word"));
}

TEST(PlantMonitoringDialog, ATopicWithAWildcardIsRefusedWithAMessageAndNotStored) {
    App();
    const ScratchDir home("kvn_share_dialog");
    SetAppDir(home.Dir());
    std::ofstream(home.Path() / "KVN.INI")
        << "[PositionShare]\nBroker=127.0.0.1:1\nTopic=plant/line1\n";
    PositionShare share(ReadShareSettings());
    share.Register("Pos Server");
    PlantMonitoringDialog dialog(share);
    dialog.show();
    dialog.topic->setText("plant/+/line1");
    QString told;
    // Queued before the click: the message box's own event loop runs it, which records the text
    // and accepts the box so that click() returns.
    QTimer::singleShot(0, [&told] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            told = box->text();
            box->accept();
        }
    });
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    EXPECT_TRUE(told.contains("wildcard")) << told.toStdString();
    EXPECT_TRUE(dialog.isVisible()) << "the dialog stays for a better topic";
    EXPECT_EQ(ReadIni("PositionShare", "Topic"), "plant/line1");
    // Neither the ini nor the share's settings took the refused topic.
    EXPECT_EQ(share.Settings().topic, "plant/line1");

    // A non-ASCII topic is UTF-8 on the wire, so it is stored as UTF-8.
    dialog.topic->setText(QString::fromUtf8("plant/\xc3\x9cmlaut"));
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    // ReadIni returns the raw stored bytes, here the UTF-8 encoding of the typed topic.
    EXPECT_EQ(ReadIni("PositionShare", "Topic"), "plant/\xc3\x9cmlaut");
}

} // namespace kvn::test
