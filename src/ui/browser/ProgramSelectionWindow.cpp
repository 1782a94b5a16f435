/*
 * Builds the Program Selection window and forwards every operator action to ProgramBrowser. The
 * window holds the path grid, the path and data labels, the program list, the clipboard list and
 * six apply buttons. Each handler calls the browser first and then sync(), which rewrites the
 * widgets from the browser's state. syncing_ is set while sync() runs, so the list signals that
 * sync() itself causes are not fed back into the browser. The window's position is kept in
 * QSettings under PrgBrowse/, and the directory list is loaded on the first open after each close.
 */
#include "ui/browser/ProgramSelectionWindow.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>

#include <QVBoxLayout>
#include <algorithm>

#include "browser/ProgramBrowser.h"
#include "station/Station.h"
#include "ui/browser/StationBrowserHost.h"
#include "ui/setup/PathBrowseDialog.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/Latin1.h"

namespace kvn {

namespace {

// The window's height: 8235 twips.
constexpr int kHeight = 8235 / 15;
// Only the first width: showEvent sets the height back to kHeight (549) on every show but keeps
// whatever width the window has.
constexpr int kWidth = 560;

// The settings store shared by storePosition and showEvent for the PrgBrowse/Left and
// PrgBrowse/Top keys.
QSettings Store() {
    return QSettings(QStringLiteral("Korvane"), QStringLiteral("Korvane"));
}

// Fills a list with names, keeping the widget as it is when nothing changed (a refill
// would drop the operator's selection and scroll position).
// Each item keeps the name's own bytes: what is shown is only their reading.
std::string NameOfItem(const QListWidgetItem* item) {
    return item->data(Qt::UserRole).toByteArray().toStdString();
}

void Fill(QListWidget* list, const std::vector<std::string>& names) {
    // The comparison is by position, so the same names in a different order still rebuild the
    // list. An empty list given no names returns here unchanged.
    bool same = list->count() == static_cast<int>(names.size());
    for (int i = 0; same && i < list->count(); ++i)
        same = NameOfItem(list->item(i)) == names[i];
    if (same) return;
    // Clearing drops the selection and the current item; sync() sets both again from the browser
    // right after filling.
    list->clear();
    for (const std::string& n : names) {
        auto* item = new QListWidgetItem(FileNameToQ(n), list);
        // The raw bytes read back by NameOfItem, so the browser is always given the name itself
        // and never its displayed reading.
        item->setData(Qt::UserRole, QByteArray::fromStdString(n));
    }
}

} // namespace

// host_ and prompts_ are declared, and so built, before browser_, which is given references to
// both.
ProgramSelectionWindow::ProgramSelectionWindow(Station& station, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint),
      station_(station), host_(std::make_unique<StationBrowserHost>(station)),
      prompts_(std::make_unique<PollPausedPrompts>(station)),
      browser_(std::make_unique<ProgramBrowser>(*host_, *prompts_)) {
    setObjectName(QStringLiteral("PrgBrowse"));
    setWindowTitle(QStringLiteral("Program Selection"));
    resize(kWidth, kHeight);

    // The parts must exist before the layout below places them and before connectPaths and
    // connectPrograms connect their signals.
    QMenuBar* menuBar = buildMenu();
    buildViews();
    QGroupBox* clipFrame = buildClipboard();
    QGroupBox* applyFrame = buildApplyFields();
    btnDone = new QPushButton(QStringLiteral("Done"), this);
    btnDone->setObjectName(QStringLiteral("BtnDone"));
    btnDone->setAutoDefault(false);

    auto* lay = new QGridLayout(this);
    lay->setMenuBar(menuBar);
    lay->addWidget(prgPaths, 0, 0, 1, 2);
    lay->addWidget(pPath, 1, 0, 1, 2);
    // The program list spans rows 2 and 3; beside it the clipboard sits in row 2 and Done at the
    // bottom of row 3.
    lay->addWidget(progs, 2, 0, 2, 1);
    lay->addWidget(clipFrame, 2, 1);
    lay->addWidget(btnDone, 3, 1, Qt::AlignBottom);
    lay->addWidget(fData, 4, 0, 1, 2);
    lay->addWidget(applyFrame, 5, 0, 1, 2);
    // Extra height goes to the path grid and the program list in a 2:3 ratio; the left column gets
    // three fifths of extra width.
    lay->setRowStretch(0, 2);
    lay->setRowStretch(2, 3);
    lay->setColumnStretch(0, 3);
    lay->setColumnStretch(1, 2);

    connectPaths();
    connectPrograms();
    // close() runs closeEvent, so Done also stores the position, tells the browser it is closing
    // and clears loaded_.
    connect(btnDone, &QPushButton::clicked, this, [this] {
        browser_->Done();
        close();
    });
}

QMenuBar* ProgramSelectionWindow::buildMenu() {
    auto* menuBar = new QMenuBar(this);
    QMenu* mnu = menuBar->addMenu(QStringLiteral("Edit"));
    mnu->setObjectName(QStringLiteral("Mnu"));
    mnuCut = mnu->addAction(QStringLiteral("Cu&t"));
    mnuCopy = mnu->addAction(QStringLiteral("&Copy"));
    mnuPaste = mnu->addAction(QStringLiteral("&Paste"));
    mnuDelete = mnu->addAction(QStringLiteral("&Delete"));
    mnuCut->setObjectName(QStringLiteral("MnuCut"));
    mnuCopy->setObjectName(QStringLiteral("MnuCopy"));
    mnuPaste->setObjectName(QStringLiteral("MnuPaste"));
    mnuDelete->setObjectName(QStringLiteral("MnuDelete"));
    // The enabled state is worked out each time the menu opens. Paste is never disabled here.
    connect(mnu, &QMenu::aboutToShow, this, [this] {
        const bool any = browser_->AnySelected();
        mnuCut->setEnabled(any);
        mnuCopy->setEnabled(any);
        mnuDelete->setEnabled(any);
    });
    connect(mnuCut, &QAction::triggered, this, [this] { edit(&ProgramBrowser::Cut); });
    connect(mnuCopy, &QAction::triggered, this, [this] { edit(&ProgramBrowser::Copy); });
    connect(mnuPaste, &QAction::triggered, this, [this] { edit(&ProgramBrowser::Paste); });
    connect(mnuDelete, &QAction::triggered, this, [this] { edit(&ProgramBrowser::Delete); });
    return menuBar;
}

void ProgramSelectionWindow::buildViews() {
    prgPaths = new GridView(browser_->PrgPaths(), this);
    // Column 1 holds the path text, the same column browseForPath reads for the active row.
    prgPaths->gridModel().setFileNameColumns({1});
    prgPaths->setObjectName(QStringLiteral("PrgPaths"));
    prgPaths->horizontalHeader()->setStretchLastSection(true);
    prgPaths->verticalHeader()->hide();
    // A double click opens the directory dialog; typing still edits the cell.
    prgPaths->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);

    pPath = new QLabel(this);
    pPath->setObjectName(QStringLiteral("PPath"));
    pPath->setFrameShape(QFrame::Panel);
    pPath->setFrameShadow(QFrame::Sunken);
    fData = new QLabel(this);
    fData->setObjectName(QStringLiteral("FData"));
    fData->setFrameShape(QFrame::Panel);
    fData->setFrameShadow(QFrame::Sunken);

    progs = new QListWidget(this);
    progs->setObjectName(QStringLiteral("Progs"));
    // Several programs can be selected; each change reaches the browser through
    // progsSelectionChanged.
    progs->setSelectionMode(QAbstractItemView::ExtendedSelection);
    progs->setStyleSheet(
        QStringLiteral("QListWidget { background-color: rgb(0,255,255); color: black; }"));
}

QGroupBox* ProgramSelectionWindow::buildClipboard() {
    auto* clipFrame = new QGroupBox(QStringLiteral("Clipboard"), this);
    clipFrame->setObjectName(QStringLiteral("FrameClip"));
    fileBox = new QListWidget(clipFrame);
    fileBox->setObjectName(QStringLiteral("FileBox"));
    // The clipboard list only shows names; nothing in it can be selected.
    fileBox->setSelectionMode(QAbstractItemView::NoSelection);
    fileBox->setStyleSheet(
        QStringLiteral("QListWidget { background-color: black; color: rgb(255,255,0); }"));
    (new QVBoxLayout(clipFrame))->addWidget(fileBox);
    return clipFrame;
}

QGroupBox* ProgramSelectionWindow::buildApplyFields() {
    auto* applyFrame = new QGroupBox(QStringLiteral("Apply With Fields"), this);
    applyFrame->setObjectName(QStringLiteral("FrameApply"));
    auto* applyLay = new QHBoxLayout(applyFrame);
    // Button n passes its index to ApplyField, so the caption order is the field mapping: "S" is
    // field 0 and "M" is field 5.
    const char* captions[] = {"S", "A", "T", "R", "N", "M"};
    for (int n = 0; n < 6; ++n) {
        btnApply[n] = new QPushButton(QString::fromLatin1(captions[n]), applyFrame);
        btnApply[n]->setObjectName(QStringLiteral("BtnApply%1").arg(n));
        btnApply[n]->setFixedWidth(36);
        btnApply[n]->setAutoDefault(false);
        applyLay->addWidget(btnApply[n]);
        connect(btnApply[n], &QPushButton::clicked, this, [this, n] {
            browser_->ApplyField(n);
            sync();
        });
    }
    return applyFrame;
}

void ProgramSelectionWindow::connectPaths() {
    connect(prgPaths, &GridView::click, this, [this](int row, int col) {
        // Clicks in row 0 or column 0 reach no browser call but still resync.
        if (row >= 1 && col >= 1) browser_->ClickPath(row);
        sync();
    });
    connect(prgPaths, &GridView::leaveCell, this, [this](int, int, int newRow, int newCol) {
        browser_->LeavePath(newRow, newCol);
        sync();
    });
    connect(prgPaths, &GridView::dblClick, this, [this](int row, int) {
        if (row >= 1) browseForPath();
    });
    // Setting *consumed keeps the grid from handling Return, Enter or Escape itself; any other key
    // is left to the grid.
    connect(prgPaths, &GridView::keyDown, this,
            [this](int key, Qt::KeyboardModifiers, bool* consumed) {
                if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                    browser_->EnterPath();
                    *consumed = true;
                    sync();
                } else if (key == Qt::Key_Escape) {
                    *consumed = true;
                    // Hiding skips closeEvent: the position is not stored and loaded_ stays true,
                    // so the next open() does not reload.
                    hide(); // keeps its state for the next opening
                }
            });
    connect(prgPaths, &GridView::mouseDown, this,
            [this](Qt::MouseButton b, Qt::KeyboardModifiers, int row, int col) {
                // Only a right click on a cell at row 1 or more and column 1 or more asks to
                // delete that path.
                if (b != Qt::RightButton || row < 1 || col < 1) return;
                browser_->AskDeletePath();
                sync();
            });
}

void ProgramSelectionWindow::connectPrograms() {
    connect(progs, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        browser_->SelectProgram(NameOfItem(item));
        sync();
    });
    // sync() moves the current item itself, and clearing the list passes a null item; neither is
    // an operator's choice.
    connect(progs, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (syncing_ || !item) return;
        browser_->SelectProgram(NameOfItem(item));
        sync();
    });
    connect(progs, &QListWidget::itemSelectionChanged, this,
            &ProgramSelectionWindow::progsSelectionChanged);
    connect(progs, &QListWidget::itemDoubleClicked, this, [this] {
        // A double click acts like Return (code 13), but the result is ignored, so it never closes
        // the window.
        browser_->Apply(13);
        sync();
    });
    // Lets eventFilter take Return and Escape before the list handles them.
    progs->installEventFilter(this);
}

ProgramSelectionWindow::~ProgramSelectionWindow() {
    // The views read the browser's grids until they are gone: delete them while the grids
    // still exist (a shown window repaints its headers as its children are hidden).
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

void ProgramSelectionWindow::open() {
    // True after the first open until the next close, so a reopen after Escape keeps the loaded
    // list.
    if (!loaded_) {
        browser_->Load();
        loaded_ = true;
    }
    // Tested before show(): a hidden window gets showEvent from show(), which calls Activate
    // itself, so Activate runs once either way.
    if (isVisible()) browser_->Activate(); // already shown: coming to the front again
    show();
    raise();
    activateWindow();
    sync();
}

void ProgramSelectionWindow::showEvent(QShowEvent* e) {
    QSettings s = Store();
    resize(width(), kHeight);
    // A stored position always wins; a window without a parent and without one falls back to 0, 0.
    if (s.contains(QStringLiteral("PrgBrowse/Left")) || !parentWidget()) {
        move(s.value(QStringLiteral("PrgBrowse/Left"), 0).toInt(),
             s.value(QStringLiteral("PrgBrowse/Top"), 0).toInt());
    } else {
        // Never placed yet: over the main window, where the operator looks, rather than in a
        // corner of the screen.
        const QRect main = parentWidget()->window()->frameGeometry();
        // Before the first show the frame size can be smaller than the widget, so the larger of
        // the two is centred. Example: a 560 wide window over a 400 wide main window at x 100
        // centres to about x 20, and the clamp moves it to 100.
        QRect r(QPoint(0, 0), frameGeometry().size().expandedTo(size()));
        r.moveCenter(main.center());
        move(std::max(r.left(), main.left()), std::max(r.top(), main.top()));
    }
    // The base show runs before the browser is activated and the widgets resynced, and the grid
    // then takes focus.
    QWidget::showEvent(e);
    browser_->Activate();
    sync();
    prgPaths->setFocus();
}

void ProgramSelectionWindow::closeEvent(QCloseEvent* e) {
    // The position is stored before the browser is told it is closing.
    storePosition();
    browser_->Closing();
    loaded_ = false; // the next opening reads the directory list again
    QWidget::closeEvent(e);
}

bool ProgramSelectionWindow::eventFilter(QObject* o, QEvent* e) {
    if (o == progs && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Return and Enter become 13 and Escape 27, the codes Apply expects; other keys map to 0
        // and go to the list.
        const int code = key == Qt::Key_Return || key == Qt::Key_Enter ? 13
                         : key == Qt::Key_Escape                       ? 27
                                                                       : 0;
        if (code != 0) {
            if (browser_->Apply(code) == ProgramBrowser::ApplyResult::Close)
                close();
            else
                sync();
            // These keys are swallowed so the list does not act on them as well.
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void ProgramSelectionWindow::storePosition() {
    QSettings s = Store();
    // x() and y() are the frame position that move() in showEvent sets, so the stored values put
    // the window back where it was.
    s.setValue(QStringLiteral("PrgBrowse/Top"), y());
    s.setValue(QStringLiteral("PrgBrowse/Left"), x());
}

void ProgramSelectionWindow::browseForPath() {
    storePosition();
    // Created once with this window as parent and reused; its callback tells the poll whether the
    // directory dialog is open.
    if (!pathDialog_)
        pathDialog_ =
            new PathBrowseDialog([this](bool open) { station_.Poll().SetDialogOpen(open); }, this);
    const Grid& g = browser_->PrgPaths();
    // The browse starts at the path in column 1 of the active row, and the cell is only set when
    // browse returns a directory.
    if (auto dir = pathDialog_->browse(FileNameToQ(g.Text(g.ActiveRow(), 1))))
        browser_->SetPathCell(FileNameFromQ(*dir));
    sync();
}

void ProgramSelectionWindow::progsSelectionChanged() {
    // sync() calls setSelected on each item, and every change emits this signal; there the browser
    // is already the source.
    if (syncing_) return;
    std::set<std::string> names;
    for (QListWidgetItem* item : progs->selectedItems())
        names.insert(NameOfItem(item));
    browser_->SetSelection(std::move(names));
}

void ProgramSelectionWindow::edit(void (ProgramBrowser::*op)()) {
    ((*browser_).*op)();
    sync();
}

void ProgramSelectionWindow::sync() {
    // Set for the whole body so the list signals raised while the widgets are rewritten are
    // ignored.
    syncing_ = true;
    prgPaths->sync();
    pPath->setText(FileNameToQ(browser_->PPath()));
    fData->setText(ToQ(browser_->FData()));
    Fill(progs, browser_->Progs());
    for (int i = 0; i < progs->count(); ++i) {
        QListWidgetItem* item = progs->item(i);
        const std::string name = NameOfItem(item);
        // The selection is reapplied on every sync, even when Fill kept the list as it was.
        item->setSelected(browser_->Selection().count(name) > 0);
        // NoUpdate moves the current item without touching the selection just set above.
        if (name == browser_->Current()) progs->setCurrentItem(item, QItemSelectionModel::NoUpdate);
    }
    Fill(fileBox, browser_->FileBox());
    syncing_ = false;
}

} // namespace kvn
