// The program selection window over the station, driven with mouse clicks and keys.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <memory>

#include "QtApp.h"
#include "browser/ProgramBrowser.h"
#include "config/Config.h"
#include "controller/ControllerLink.h"
#include "controller/ScriptedPrompts.h"
#include "runlist/RunList.h"
#include "station/Station.h"
#include "ui/browser/ProgramSelectionWindow.h"
#include "ui/shell/MainWindow.h"
#include "ui/widgets/GridView.h"

using namespace kvn;

namespace {

// Each test gets its own copy of the demo home, its own per-user settings store and a parts/
// directory holding one program, SIDE, and one file with an extension, NOTES.TXT. The run list is
// cleared, so new entries land in row 1. TearDown stops any run before dropping the window and the
// station.
class ProgramSelectionWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::App();
        ASSERT_TRUE(tmp_.isValid());
        // The per-user store of this test alone.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           tmp_.path() + "/settings");
        home_ = tmp_.path().toStdString() + "/";
        std::filesystem::copy(KVN_DEMO_HOME, home_, std::filesystem::copy_options::recursive);
        SetAppDir(home_);
        QDir::setCurrent(tmp_.path());
        // Written into the copied home before ControllerLink and Station are built.
        WriteIni("Communications", "SimSpeed", "50");
        progs_ = home_ + "parts/";
        std::filesystem::create_directories(progs_);
        // The first line and the parenthesised line of SIDE are what FData later shows: "SIDE
        // PANEL | X1200 Y600 Z18".
        std::ofstream(progs_ + "SIDE") << "G71X1200Y600Z18\n(SIDE PANEL)\nG81 X100 Y100 Z10 T1\n";
        std::ofstream(progs_ + "NOTES.TXT") << "not a program\n";

        link_ = std::make_unique<ControllerLink>();
        station_ = std::make_unique<Station>(*link_, prompts_);
        station_->Load();
        station_->List().Cells().ClearData();
        window_ = std::make_unique<MainWindow>(*station_);
        window_->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        if (station_) station_->Run().Stop();
        window_.reset();
        station_.reset();
    }

    GridView* runList() { return window_->findChild<GridView*>(QStringLiteral("RunList")); }
    ProgramSelectionWindow* dialog() {
        return window_->findChild<ProgramSelectionWindow*>(QStringLiteral("PrgBrowse"));
    }
    template <class T> T* Find(const char* name) {
        return dialog()->findChild<T*>(QString::fromLatin1(name));
    }
    // Header sections count from 0, so grid row 2 is section 1. A click there opens the selection
    // window at that row.
    void ClickRowHeading(int row) {
        emit runList()->verticalHeader()->sectionClicked(row - 1);
        QApplication::processEvents();
    }
    // Types dir into the active row of the directory list and clicks that row.
    void ChooseDirectory(const std::string& dir) {
        // The directory is written into the active row of PrgPaths, and sync shows it in the view.
        // The click then lands on the centre of that row, ActiveRow - 1 in model terms.
        dialog()->browser().SetPathCell(dir);
        GridView* paths = Find<GridView>("PrgPaths");
        paths->sync();
        const QModelIndex cell = paths->model()->index(paths->grid().ActiveRow() - 1, 0);
        QTest::mouseClick(paths->viewport(), Qt::LeftButton, {}, paths->visualRect(cell).center());
        QApplication::processEvents();
    }
    void ClickProgram(const QString& name) {
        QListWidget* list = Find<QListWidget>("Progs");
        const auto items = list->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(items[0]).center());
        QApplication::processEvents();
    }
    // Samples the pixel 3 px in from the viewport's bottom-left corner, below any item in a short
    // list, to read the background colour.
    static QColor Ground(QListWidget* list) {
        return list->viewport()->grab().toImage().pixelColor(3, list->viewport()->height() - 3);
    }

    QTemporaryDir tmp_;
    std::string home_, progs_;
    ScriptedPrompts prompts_;
    std::unique_ptr<ControllerLink> link_;
    std::unique_ptr<Station> station_;
    std::unique_ptr<MainWindow> window_;
};

// Clicking row heading 2 opens the window modeless and on top, with the run list's active row at
// 2. The six apply buttons read S, A, T, R, N, M.
TEST_F(ProgramSelectionWindowTest, CaptionsColoursAndAModelessTopmostWindow) {
    ClickRowHeading(2);
    ProgramSelectionWindow* w = dialog();
    ASSERT_TRUE(w && w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Program Selection");
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(w->windowModality(), Qt::NonModal);
    EXPECT_EQ(station_->List().Cells().ActiveRow(), 2);

    QString captions;
    for (int n = 0; n < 6; ++n)
        captions += Find<QPushButton>(qPrintable(QString("BtnApply%1").arg(n)))->text();
    EXPECT_EQ(captions, "SATRNM");
    EXPECT_EQ(Find<QGroupBox>("FrameApply")->title(), "Apply With Fields");
    EXPECT_EQ(Find<QGroupBox>("FrameClip")->title(), "Clipboard");
    EXPECT_EQ(Find<QPushButton>("BtnDone")->text(), "Done");
    EXPECT_EQ(Find<QMenu>("Mnu")->title(), "Edit");
    QStringList items;
    for (QAction* a : Find<QMenu>("Mnu")->actions())
        items << a->text();
    EXPECT_EQ(items, (QStringList{"Cu&t", "&Copy", "&Paste", "&Delete"}));
    EXPECT_EQ(Find<GridView>("PrgPaths")
                  ->model()
                  ->headerData(0, Qt::Horizontal, Qt::DisplayRole)
                  .toString(),
              "Program Paths");
    // The program list has a cyan background, and the file box is black with yellow text.
    EXPECT_EQ(Ground(Find<QListWidget>("Progs")), QColor(0, 255, 255));
    EXPECT_EQ(Ground(Find<QListWidget>("FileBox")), QColor(0, 0, 0));
    EXPECT_EQ(Find<QListWidget>("FileBox")->palette().color(QPalette::Text), QColor(255, 255, 0));
}

// The window opens centred over the main window. Its first path row defaults to the programs/
// folder of the home, and it lists the demo's SHELF without asking anything.
TEST_F(ProgramSelectionWindowTest, FirstOpeningOnTheDemoHomeSitsOverTheWindowAndListsItsPrograms) {
    window_->setGeometry(400, 300, 900, 700);
    QApplication::processEvents();
    ClickRowHeading(1);
    ProgramSelectionWindow* w = dialog();
    ASSERT_TRUE(w && w->isVisible());
    EXPECT_TRUE(window_->frameGeometry().contains(w->frameGeometry().center()))
        << w->x() << "," << w->y();
    EXPECT_EQ(w->browser().PrgPaths().Text(1, 1), home_ + "programs/");
    QStringList names;
    QListWidget* list = Find<QListWidget>("Progs");
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    EXPECT_TRUE(names.contains("SHELF")) << names.join(',').toStdString();
    EXPECT_TRUE(prompts_.Asked().empty());
}

// BtnApply2, captioned T, writes the path, the name and the field "T" into row 1 and moves the
// active row to 2. Done hides the window, writes ProgPaths and stores PrgBrowse/Top in the
// per-user settings. The new entry then runs from row 1.
TEST_F(ProgramSelectionWindowTest, ButtonTPutsTheProgramIntoTheRunListAndItRuns) {
    ClickRowHeading(1);
    ChooseDirectory(progs_);
    EXPECT_EQ(Find<QLabel>("PPath")->text().toStdString(), progs_);
    ASSERT_EQ(Find<QListWidget>("Progs")->count(), 1); // NOTES.TXT has an extension
    ClickProgram("SIDE");
    EXPECT_EQ(Find<QLabel>("FData")->text(), "SIDE PANEL | X1200 Y600 Z18");

    QTest::mouseClick(Find<QPushButton>("BtnApply2"), Qt::LeftButton);
    const Grid& rl = station_->List().Cells();
    EXPECT_EQ(rl.Text(1, ColPath), progs_);
    EXPECT_EQ(rl.Text(1, ColProgram), "SIDE");
    EXPECT_EQ(rl.Text(1, ColField), "T");
    EXPECT_EQ(rl.Text(1, ColDescription), "SIDE PANEL"); // the poll read the header
    EXPECT_EQ(rl.ActiveRow(), 2);
    EXPECT_FALSE(station_->Poll().DialogOpen());

    QTest::mouseClick(Find<QPushButton>("BtnDone"), Qt::LeftButton);
    EXPECT_FALSE(dialog()->isVisible());
    EXPECT_TRUE(std::filesystem::exists(home_ + "ProgPaths"));
    QSettings s(QStringLiteral("Korvane"), QStringLiteral("Korvane"));
    EXPECT_TRUE(s.contains(QStringLiteral("PrgBrowse/Top")));

    ASSERT_TRUE(station_->Run().StartEnabled());
    station_->List().Cells().SetActive(1, ColProgram);
    station_->Run().Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return station_->List().RunRow() == 1; }, 8000));
    station_->Run().Stop();
}

// The file name is UTF-8 bytes, shown in the window decoded. Apply writes those same bytes into
// the run list.
TEST_F(ProgramSelectionWindowTest, ANonAsciiFileNameReadsTheSameInTheWindowAndTheRunList) {
    const std::string name = "\xc3\x9cMLAUT\xe2\x82\xac"; // as the file system writes it
    const QString shown = QString::fromUtf8(name.c_str());
    std::ofstream(progs_ + name) << "G71X600Y400Z18\n(UMLAUT)\n";
    ClickRowHeading(1);
    ChooseDirectory(progs_);
    ClickProgram(shown); // found by its proper reading
    EXPECT_EQ(Find<QLabel>("FData")->text(), "UMLAUT | X600 Y400 Z18");
    QTest::mouseClick(Find<QPushButton>("BtnApply0"), Qt::LeftButton);
    const Grid& rl = station_->List().Cells();
    EXPECT_EQ(rl.Text(1, ColProgram), name) << "the bytes of the file name";
    runList()->sync();
    EXPECT_EQ(runList()->model()->index(0, ColProgram - 1).data().toString(), shown);
    // Typed over with the same reading, the name keeps its bytes.
    runList()->model()->setData(runList()->model()->index(0, ColProgram - 1), shown, Qt::EditRole);
    // Setting the decoded QString back through the model turns it into the same bytes again, so
    // the cell is unchanged.
    EXPECT_EQ(rl.Text(1, ColProgram), name);
}

// Enter opens the window only in a row without a path: it stays closed in row 1, which has
// "/somewhere/", and opens in row 3. Escape in the program list closes it again.
TEST_F(ProgramSelectionWindowTest, EnterInARowWithoutPathOpensAndEscapeInTheListCloses) {
    station_->List().Cells().SetText(1, ColPath, "/somewhere/");
    runList()->setActiveCell(1, 1);
    runList()->setFocus();
    QTest::keyClick(runList(), Qt::Key_Return);
    EXPECT_FALSE(dialog()->isVisible());
    runList()->setActiveCell(3, 1);
    QTest::keyClick(runList(), Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_TRUE(dialog()->isVisible());

    QListWidget* progs = Find<QListWidget>("Progs");
    progs->setFocus();
    QTest::keyClick(progs, Qt::Key_Escape);
    EXPECT_FALSE(dialog()->isVisible());
    // Closing hands the Program cell of the run list's row back.
    EXPECT_EQ(station_->List().Cells().ActiveCol(), ColProgram);
}

} // namespace
