// The "Load / Save Run List" dialog and the path "Browse" dialog, driven with real keys and
// clicks on the offscreen platform; widgets are found by their object names.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <memory>

#include "QtApp.h"
#include "config/Config.h"
#include "controller/ControllerLink.h"
#include "controller/ScriptedPrompts.h"
#include "runlist/RunList.h"
#include "runlist/RunListFiles.h"
#include "station/Station.h"
#include "ui/runlist/RunListFileDialog.h"
#include "ui/setup/PathBrowseDialog.h"

using namespace kvn;

namespace {

// Looks a child widget up by its object name. A missing one records a failure naming the widget,
// and null is still returned, so the test goes on.
template <class W> W* Find(QWidget* parent, const char* name) {
    W* w = parent->findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// ---- Load / Save Run List ----

class RunListDialogTest : public ::testing::Test {
  protected:
    // Each test gets a fresh scratch home holding three saved run lists, alpha, beta and gamma.
    // The dialog is built only after they are on disk.
    void SetUp() override {
        // The shared application must exist before any widget is made.
        test::App();
        ASSERT_TRUE(tmp_.isValid());
        home_ = tmp_.path().toStdString() + "/";
        std::filesystem::create_directories(home_ + "lists");
        SetAppDir(home_);
        link_ = std::make_unique<ControllerLink>();
        station_ = std::make_unique<Station>(*link_, prompts_);
        station_->SetPaths(home_, home_, home_ + "lists");
        // One grid is reused for all three saves, and each pass overwrites row 1's program cell
        // first. So the list "beta" loads back with "beta" in that cell, as the Enter test checks.
        Grid g = MakeRunListGrid();
        for (const char* name : {"alpha", "beta", "gamma"}) {
            g.SetText(1, ColProgram, name);
            // An empty optional means the save went through; any value is an error and stops the
            // setup.
            ASSERT_FALSE(SaveRunList(g, home_ + "lists", name).has_value());
        }
        dialog_ = std::make_unique<RunListFileDialog>(*station_);
        list_ = Find<QListWidget>(dialog_.get(), "RLst");
        name_ = Find<QLineEdit>(dialog_.get(), "SaveRlst");
        load_ = Find<QPushButton>(dialog_.get(), "BtnLoad");
        save_ = Find<QPushButton>(dialog_.get(), "BtnSave");
        delete_ = Find<QPushButton>(dialog_.get(), "BtnDelete");
    }

    // Opens the dialog in load or save mode and makes it the active window, so focus checks and
    // key clicks reach it on the offscreen platform. Pending events are then drained, so the
    // dialog's reaction to being shown is complete before the test looks.
    void Open(bool saveMode) {
        dialog_->open(saveMode);
        QApplication::setActiveWindow(dialog_.get());
        QApplication::processEvents();
    }
    // Sends one press and release to the widget, then processes whatever events that posted.
    void Key(QWidget* w, int key) {
        QTest::keyClick(w, Qt::Key(key));
        QApplication::processEvents();
    }
    // Texts of all rows in display order, for comparing against expected lists.
    QStringList Items() const {
        QStringList items;
        for (int i = 0; i < list_->count(); ++i)
            items << list_->item(i)->text();
        return items;
    }
    // The click lands at the centre of the row's rectangle and goes to the viewport, because a
    // list view takes its item mouse events there.
    void Click(int row) {
        QTest::mouseClick(list_->viewport(), Qt::LeftButton, {},
                          list_->visualItemRect(list_->item(row)).center());
    }

    // The scratch directory and everything in it are removed when the fixture is destroyed.
    QTemporaryDir tmp_;
    std::string home_;
    // Answers queued with Push are handed out to the station's questions in turn, and Asked()
    // records every question put.
    ScriptedPrompts prompts_;
    std::unique_ptr<ControllerLink> link_;
    std::unique_ptr<Station> station_;
    // Declared after the station and link it is built on, so it is destroyed before them.
    std::unique_ptr<RunListFileDialog> dialog_;
    QListWidget* list_ = nullptr;
    QLineEdit* name_ = nullptr;
    QPushButton *load_ = nullptr, *save_ = nullptr, *delete_ = nullptr;
};

// Load mode shows Load without the save frame, and leaves Load and Delete disabled until something
// is selected. Save mode instead offers the last name used.
TEST_F(RunListDialogTest, ActivationShowsTheModeAndTheListsOfTheDirectory) {
    Open(false);
    EXPECT_EQ(dialog_->windowTitle(), "Load / Save Run List");
    EXPECT_EQ(Items(), (QStringList{"alpha", "beta", "gamma"}));
    EXPECT_TRUE(load_->isVisible());
    EXPECT_FALSE(save_->isVisible());
    EXPECT_FALSE(Find<QGroupBox>(dialog_.get(), "SaveFrame")->isVisible());
    EXPECT_FALSE(load_->isEnabled());
    EXPECT_FALSE(delete_->isEnabled());
    EXPECT_TRUE(list_->hasFocus());

    // Saving under "beta" through the station makes it the last name used, which save mode then
    // puts in the name box.
    ASSERT_TRUE(station_->List().SaveNamed("beta"));
    // Hidden first so the second Open starts from a closed dialog.
    dialog_->hide();
    Open(true);
    EXPECT_FALSE(load_->isVisible());
    EXPECT_TRUE(save_->isVisible());
    EXPECT_TRUE(name_->hasFocus());
    EXPECT_EQ(name_->text(), "beta");
    EXPECT_EQ(name_->selectedText(), "beta") << "the last name, wholly selected";
}

// A click in save mode replaces whatever was typed with the clicked list's name, and it enables
// Delete.
TEST_F(RunListDialogTest, ClickSelectsAndInSaveModeTakesTheName) {
    Open(true);
    name_->setText("typed");
    // Row 2 is "gamma", since the rows come in the order alpha, beta, gamma.
    Click(2);
    EXPECT_EQ(name_->text(), "gamma");
    EXPECT_TRUE(delete_->isEnabled());
    // Back in the name box, the whole name is selected again.
    name_->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(name_->selectedText(), "gamma");
}

// Enter acts by mode. In load mode it loads the selected list, puts its name and cells in the
// station, enables Start and hides the dialog. In save mode it writes a file under the typed name.
TEST_F(RunListDialogTest, EnterLoadsInLoadModeAndSavesInSaveMode) {
    Open(false);
    Click(1);
    EXPECT_TRUE(load_->isEnabled());
    Key(list_, Qt::Key_Return);
    EXPECT_EQ(station_->List().LstName(), "beta");
    EXPECT_EQ(station_->List().Cells().Text(1, ColProgram), "beta");
    EXPECT_TRUE(station_->Run().StartEnabled());
    EXPECT_FALSE(dialog_->isVisible());

    Open(true);
    name_->setText("delta");
    Key(name_, Qt::Key_Return);
    EXPECT_EQ(station_->List().LstName(), "delta");
    // The list is saved in the lists directory under the bare name, with nothing added.
    EXPECT_TRUE(std::filesystem::exists(home_ + "lists/delta"));
    EXPECT_FALSE(dialog_->isVisible());
}

// Escape in the list hides the dialog without asking anything.
TEST_F(RunListDialogTest, EscapeInTheListHidesAndElsewherePressesDelete) {
    Open(false);
    Key(list_, Qt::Key_Escape);
    EXPECT_FALSE(dialog_->isVisible());
    EXPECT_TRUE(prompts_.Asked().empty());

    // Delete is the cancel button: Escape in the name box presses it. Nothing selected:
    // nothing happens at all.
    Open(true);
    Key(name_, Qt::Key_Escape);
    EXPECT_TRUE(prompts_.Asked().empty());
    EXPECT_TRUE(dialog_->isVisible());
    EXPECT_EQ(Items().size(), 3);

    // Two lists selected: one question, both go.
    list_->item(0)->setSelected(true);
    list_->item(2)->setSelected(true);
    // One queued Yes answers the single question, which covers both selected lists.
    prompts_.Push(PromptAnswer::Yes);
    Key(name_, Qt::Key_Escape);
    ASSERT_EQ(prompts_.Asked().size(), 1u);
    EXPECT_EQ(prompts_.Asked()[0].text, "Delete this List?");
    EXPECT_EQ(prompts_.Asked()[0].title, "List Querry");
    // After deleting, the list holds only "beta" with nothing selected, so both buttons are off
    // again.
    EXPECT_EQ(Items(), QStringList{"beta"});
    EXPECT_FALSE(load_->isEnabled());
    EXPECT_FALSE(delete_->isEnabled());
}

// Delete with no selection asks nothing, refreshes nothing and leaves the buttons as they were.
TEST_F(RunListDialogTest, DeleteWithNothingSelectedDoesNothing) {
    Open(false);
    Click(0);
    ASSERT_TRUE(delete_->isEnabled());
    list_->clearSelection();
    // The buttons are set on by hand so that Delete can be clicked at all. Load is set on too, so
    // that the check below that it stays enabled means something.
    delete_->setEnabled(true); // as left by the earlier click
    load_->setEnabled(true);
    // Removing gamma's file on disk works as a marker: if the click reread the directory, the
    // count would drop to 2.
    std::filesystem::remove(home_ + "lists/gamma"); // a refresh would show it gone
    QTest::mouseClick(delete_, Qt::LeftButton);
    EXPECT_TRUE(prompts_.Asked().empty());
    EXPECT_TRUE(load_->isEnabled()) << "the buttons are left as they are";
    EXPECT_EQ(Items().size(), 3) << "and the list is not refreshed";
}

// ---- path Browse ----

class PathBrowseTest : public ::testing::Test {
  protected:
    // Settings in the native format for the user scope are redirected into a second scratch
    // directory, so the stored dialog position stays inside the test. The scratch tree gains
    // "one/deeper" and "two" to browse. The callback records each open (true) and close (false)
    // report.
    void SetUp() override {
        test::App();
        ASSERT_TRUE(tmp_.isValid());
        ASSERT_TRUE(settings_.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_.path());
        SetAppDir(tmp_.path().toStdString() + "/");
        QDir(tmp_.path()).mkpath(QStringLiteral("one/deeper"));
        QDir(tmp_.path()).mkpath(QStringLiteral("two"));
        dialog_ =
            std::make_unique<PathBrowseDialog>([this](bool open) { opened_.push_back(open); });
        dirs_ = Find<QListWidget>(dialog_.get(), "DirList");
        drives_ = Find<QComboBox>(dialog_.get(), "DriveList");
    }

    // Runs the modal dialog; `inside` acts while it shows.
    std::optional<QString> Browse(const QString& dir, std::function<void()> inside) {
        QTimer::singleShot(0, dialog_.get(), [this, inside] {
            inside();
            QApplication::processEvents();
        });
        return dialog_->browse(dir);
    }
    // With no argument this gives the scratch path with a trailing slash; Dir("one/deeper/") gives
    // that subdirectory, slash included.
    QString Dir(const char* sub = "") const { return tmp_.path() + "/" + sub; }
    // A drive other than the one holding the scratch directory, if the machine has one.
    int OtherDrive() const {
        for (int i = 0; i < drives_->count(); ++i)
            if (drives_->itemText(i) != drives_->currentText()) return i;
        return -1;
    }

    QTemporaryDir tmp_, settings_;
    std::unique_ptr<PathBrowseDialog> dialog_;
    std::vector<bool> opened_;
    QListWidget* dirs_ = nullptr;
    QComboBox* drives_ = nullptr;
};

// The stored position (40, 30) is used when the dialog shows. OK returns the chosen directory and
// writes it to the configuration as Paths/Source. It also stores the moved position (70, 60) in
// the settings.
TEST_F(PathBrowseTest, OkTakesTheDirectoryStoresItAsSourceAndThePosition) {
    {
        QSettings s(QStringLiteral("Korvane"), QStringLiteral("Korvane"));
        s.setValue(QStringLiteral("PathBrowse/Left"), 40);
        s.setValue(QStringLiteral("PathBrowse/Top"), 30);
    }
    QPoint shownAt;
    const auto chosen = Browse(Dir(), [&] {
        shownAt = dialog_->pos();
        EXPECT_EQ(opened_, std::vector<bool>{true}) << "DialogOpen while it shows";
        EXPECT_EQ(dialog_->path(), Dir());
        // Into "one", then "deeper": the Path label follows.
        auto enter = [&](const char* name) {
            auto items = dirs_->findItems(QString::fromLatin1(name), Qt::MatchExactly);
            ASSERT_EQ(items.size(), 1) << name;
            // Emitting the signal stands for a double click or Enter on the row.
            emit dirs_->itemActivated(items[0]);
        };
        enter("one");
        enter("deeper");
        EXPECT_EQ(Find<QLabel>(dialog_.get(), "Path")->text(), Dir("one/deeper/"));
        dialog_->move(70, 60);
        QTest::mouseClick(Find<QPushButton>(dialog_.get(), "BtnOK"), Qt::LeftButton);
    });
    // Checked after browse returns, from the position captured while the dialog was showing.
    EXPECT_EQ(shownAt, QPoint(40, 30));
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, Dir("one/deeper/"));
    EXPECT_EQ(ReadIni("Paths", "Source"), Dir("one/deeper/").toStdString());
    QSettings s(QStringLiteral("Korvane"), QStringLiteral("Korvane"));
    EXPECT_EQ(s.value(QStringLiteral("PathBrowse/Left")).toInt(), 70);
    EXPECT_EQ(s.value(QStringLiteral("PathBrowse/Top")).toInt(), 60);
    EXPECT_EQ(opened_, (std::vector<bool>{true, false}));

    // When the dialog goes, its position also lands in the configuration file.
    dialog_.reset();
    EXPECT_EQ(ReadIni("Positions", "PrefLeft"), "70");
    EXPECT_EQ(ReadIni("Positions", "PrefTop"), "60");
}

TEST_F(PathBrowseTest, CancelAndEscapeChooseNothingButKeepThePosition) {
    WriteIni("Paths", "Source", "unchanged");
    // Two rounds, Cancel with left 90 and then Escape with left 95. The differing values show that
    // each round stored its own position even though nothing was chosen.
    for (const auto& [escape, left] : {std::pair{false, 90}, std::pair{true, 95}}) {
        // Structured bindings cannot be captured by a C++17 lambda, so they are copied into
        // init-captures.
        const auto chosen = Browse(Dir(), [&, escape = escape, left = left] {
            dialog_->move(left, 80);
            if (escape)
                QTest::keyClick(dialog_.get(), Qt::Key_Escape);
            else
                QTest::mouseClick(Find<QPushButton>(dialog_.get(), "BtnCancel"), Qt::LeftButton);
        });
        EXPECT_FALSE(chosen.has_value()) << escape;
        EXPECT_EQ(ReadIni("Paths", "Source"), "unchanged") << escape;
        QSettings s(QStringLiteral("Korvane"), QStringLiteral("Korvane"));
        EXPECT_EQ(s.value(QStringLiteral("PathBrowse/Left")).toInt(), left) << escape;
        // The last report is the close, whichever way the dialog went.
        EXPECT_FALSE(opened_.back()) << escape;
    }
}

// Picking another drive, or focusing the drive list while it shows another drive, moves to that
// drive's root. Focusing it on the current drive leaves the directory alone.
TEST_F(PathBrowseTest, ChangingOrFocusingTheDriveListMovesToThatDrivesRoot) {
    dialog_->setDirectory(Dir("one"));
    const int other = OtherDrive();
    // Machines with a single root have no other drive to pick, so the test is skipped there.
    if (other < 0) GTEST_SKIP() << "one drive only";
    QString root = drives_->itemText(other);
    // The root is given a trailing slash, because path() ends in one, as Dir("one/") shows.
    if (!root.endsWith('/')) root += '/';

    // Choosing the drive.
    drives_->setCurrentIndex(other);
    // setCurrentIndex does not emit activated, which Qt sends only for user choices, so it is
    // emitted by hand.
    emit drives_->activated(other);
    EXPECT_EQ(dialog_->path(), root);

    // The drive list getting the focus with another drive showing in it.
    dialog_->setDirectory(Dir("one"));
    // setDirectory must have put the combo box back on the scratch directory's drive, or the focus
    // step below would prove nothing.
    ASSERT_NE(drives_->currentIndex(), other);
    drives_->setCurrentIndex(other);
    EXPECT_EQ(dialog_->path(), Dir("one/")) << "showing a drive alone changes nothing";
    // The focus event is sent straight to the combo box, so its handler runs without the window
    // having to be active.
    QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(drives_, &focus);
    EXPECT_EQ(dialog_->path(), root);

    // Focus on the drive that already holds the directory leaves it where it is.
    dialog_->setDirectory(Dir("one"));
    QApplication::sendEvent(drives_, &focus);
    EXPECT_EQ(dialog_->path(), Dir("one/"));
}

} // namespace
