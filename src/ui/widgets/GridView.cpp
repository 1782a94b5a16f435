/*
 * Shows a Grid in a QTableView. Grid cells are numbered from 1, with row 0 and column 0 holding
 * the headings, while view indices start at 0, so every crossing adds or subtracts one. GridModel
 * reads text and colours straight from the grid. When sync is called, it notices outside changes
 * by comparing the grid's revision with the last one it saw. GridDelegate edits a cell with a
 * drop-down when the grid lists items for it. GridView mirrors the grid's active cell and hidden
 * columns, and re-emits clicks, keys and focus changes in grid coordinates.
 */
#include "ui/widgets/GridView.h"

#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>

#include "ui/widgets/Colours.h"
#include "ui/widgets/Latin1.h"

namespace kvn {

namespace {

// Cell text is held as Latin-1 bytes; these two convert between those bytes and Qt strings.
QString Latin1(const std::string& s) {
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}
std::string Bytes(const QString& s) {
    return s.toLatin1().toStdString();
}

} // namespace

// ---- model ----

bool GridModel::FileNameColumn(int col) const {
    return std::find(fileNameCols_.begin(), fileNameCols_.end(), col) != fileNameCols_.end();
}

GridModel::GridModel(Grid& grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid), rows_(grid.Rows()), cols_(grid.Cols()),
      seen_(grid.Revision()) {}

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}
int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : cols_;
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    // View index (0, 0) is the grid's cell (1, 1).
    const int r = index.row() + 1, c = index.column() + 1;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return FileNameColumn(c) ? FileNameToQ(grid_.Text(r, c)) : Latin1(grid_.Text(r, c));
    case Qt::BackgroundRole:
        // An override colour, when set, replaces the grid's own background for every cell.
        if (backOverride_.isValid()) return backOverride_;
        return ToColor(grid_.BackColour(r, c));
    case Qt::ForegroundRole:
        return ToColor(grid_.ForeColour(r, c));
    default:
        return {};
    }
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid()) return false;
    const int r = index.row() + 1, c = index.column() + 1;
    // Locked cells refuse the write, just as flags keeps them from being edited.
    if (grid_.Locked(r, c)) return false;
    // A name shown unchanged keeps its bytes, whichever way they were decoded.
    if (FileNameColumn(c) && value.toString() == FileNameToQ(grid_.Text(r, c))) return true;
    std::string text =
        FileNameColumn(c) ? FileNameFromQ(value.toString()) : Bytes(value.toString());
    // Writing back unchanged bytes succeeds without touching the grid or raising cellEdited.
    if (text == grid_.Text(r, c)) return true;
    // The check gets the row, column, new text and old text, and can veto the write.
    if (check_ && !check_(r, c, text, grid_.Text(r, c))) {
        emit dataChanged(index, index); // the view shows the kept text again
        return false;
    }
    grid_.SetText(r, c, std::move(text));
    // Taking the revision after the write lets the next sync treat this edit as already shown.
    seen_ = grid_.Revision();
    emit dataChanged(index, index);
    // cellEdited carries grid coordinates, so view index (2, 0) gives row 3, column 1.
    emit cellEdited(r, c);
    return true;
}

QVariant GridModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o == Qt::Horizontal) {
        if (role == Qt::DisplayRole) return Latin1(grid_.Text(0, section + 1));
        if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    } else {
        // Rows without a heading of their own show their number, as the grid component does.
        if (role == Qt::DisplayRole) {
            const std::string& h = grid_.Text(section + 1, 0);
            // For example, section 4 with an empty heading shows 5.
            return h.empty() ? QString::number(section + 1) : Latin1(h);
        }
        if (role == Qt::TextAlignmentRole) return int(rowHeadingAlign_ | Qt::AlignVCenter);
    }
    return {};
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!grid_.Locked(index.row() + 1, index.column() + 1)) f |= Qt::ItemIsEditable;
    return f;
}

void GridModel::sync() {
    // A change of size needs a model reset. Changes to cells alone are reported as one dataChanged
    // over all cells plus both headers.
    if (grid_.Rows() != rows_ || grid_.Cols() != cols_) {
        beginResetModel();
        rows_ = grid_.Rows();
        cols_ = grid_.Cols();
        endResetModel();
        seen_ = grid_.Revision();
        return;
    }
    if (grid_.Revision() == seen_) return;
    seen_ = grid_.Revision();
    // An empty grid has no valid corner indices, so no dataChanged is sent for it.
    if (rows_ > 0 && cols_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, cols_ - 1));
    emit headerDataChanged(Qt::Horizontal, 0, cols_ - 1);
    emit headerDataChanged(Qt::Vertical, 0, rows_ - 1);
}

// ---- delegate ----

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    // The delegate assumes its view's model is a GridModel, as GridView sets up.
    auto* model = static_cast<const GridModel*>(index.model());
    const auto& items =
        const_cast<GridModel*>(model)->grid().DropDownItems(index.row() + 1, index.column() + 1);
    // Cells without drop-down items get the default editor, with its frame removed when it is a
    // line edit.
    if (items.empty()) {
        auto* e = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(e)) line->setFrame(false);
        return e;
    }
    auto* box = new QComboBox(parent);
    for (const auto& item : items)
        box->addItem(Latin1(item));
    // A pick is final: write it back at once, as the list cell of the grid component does.
    connect(box, &QComboBox::activated, this, [this, box] {
        emit const_cast<GridDelegate*>(this)->commitData(box);
        emit const_cast<GridDelegate*>(this)->closeEditor(box, QAbstractItemDelegate::NoHint);
    });
    return box;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        // The cell's text selects the matching item; text not in the list selects the first item.
        const int i = box->findText(index.data(Qt::EditRole).toString());
        box->setCurrentIndex(i >= 0 ? i : 0);
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                const QModelIndex& index) const {
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        model->setData(index, box->currentText(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

// ---- view ----

GridView::GridView(Grid& grid, QWidget* parent) : QTableView(parent), model_(grid) {
    setModel(&model_);
    setItemDelegate(&delegate_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed lets typing on a cell start editing it, with the typed key becoming the first
    // character.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);
    // Rows are one text line high plus 4 pixels and cannot be resized.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setHighlightSections(false);

    connect(&model_, &GridModel::cellEdited, this, &GridView::change);
    // Clicks go out in grid coordinates: a click on a row heading gives column 0, and a click on a
    // column heading gives row 0.
    connect(this, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& i) { emit click(i.row() + 1, i.column() + 1); });
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& i) { emit dblClick(i.row() + 1, i.column() + 1); });
    connect(verticalHeader(), &QHeaderView::sectionClicked, this,
            [this](int s) { emit click(s + 1, 0); });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int s) { emit click(0, s + 1); });
    connect(qApp, &QApplication::focusChanged, this, &GridView::onFocusChanged);
    sync();
}

GridView::~GridView() {
    // The focus moves while the base classes are torn down; by then this is no GridView.
    disconnect(qApp, &QApplication::focusChanged, this, &GridView::onFocusChanged);
}

void GridView::setRowHeadingAlignment(Qt::Alignment a) {
    model_.setRowHeadingAlignment(a);
    // The range ends at row 0 even for an empty grid, so it never goes negative.
    model_.headerDataChanged(Qt::Vertical, 0, std::max(0, model_.rowCount() - 1));
}

void GridView::sync() {
    model_.sync();
    Grid& g = grid();
    for (int c = 1; c <= g.Cols(); ++c) {
        // Only columns whose hidden state differs are touched.
        if (isColumnHidden(c - 1) != g.ColHidden(c)) setColumnHidden(c - 1, g.ColHidden(c));
    }
    // An active row or column of 0 gives an invalid index, which leaves the cursor where it is. An
    // open editor is not moved either.
    const QModelIndex want = model_.index(g.ActiveRow() - 1, g.ActiveCol() - 1);
    if (want.isValid() && want != currentIndex() && state() != EditingState) {
        // syncing_ tells currentChanged that this move comes from the grid, so it raises no
        // leaveCell.
        syncing_ = true;
        setCurrentIndex(want);
        syncing_ = false;
    }
}

void GridView::setActiveCell(int row, int col) {
    grid().SetActive(row, col);
    sync();
}

void GridView::commitPendingEdit() {
    if (state() != EditingState) return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        // NoHint means the overridden closeEditor raises no Enter for this commit.
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void GridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (syncing_ || !current.isValid()) return;
    Grid& g = grid();
    const int oldRow = g.ActiveRow(), oldCol = g.ActiveCol();
    const int newRow = current.row() + 1, newCol = current.column() + 1;
    // When the grid already has this cell active, nothing is raised.
    if (oldRow == newRow && oldCol == newCol) return;
    // The grid's active cell is still the one being left while the handlers run.
    emit leaveCell(oldRow, oldCol, newRow, newCol);
    // The new cell is made active only when no leaveCell handler moved the active cell.
    if (g.ActiveRow() == oldRow && g.ActiveCol() == oldCol) {
        g.SetActive(newRow, newCol);
    } else {
        // A handler moved the active cell itself; follow it once the cursor move is over.
        QTimer::singleShot(0, this, &GridView::sync);
    }
}

void GridView::keyPressEvent(QKeyEvent* e) {
    // Enter in an open editor reaches here before the editor's text is written back; the
    // closing editor raises the one Enter, with the text in the grid.
    if (state() == EditingState && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        e->accept();
        return;
    }
    bool consumed = false;
    // A handler that sets consumed stops the key here: there is no keyPress, and no default cursor
    // move or start of an edit.
    emit keyDown(e->key(), e->modifiers(), &consumed);
    if (consumed) return;
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        emit keyPress(13);
        return;
    }
    if (!e->text().isEmpty()) {
        const QByteArray b = e->text().toLatin1();
        // keyPress carries the first character's Latin-1 byte, read as unsigned so bytes above 127
        // stay positive.
        if (!b.isEmpty()) emit keyPress(static_cast<unsigned char>(b[0]));
    }
    // The base handler runs after the signals, so navigation and typing to start an edit still
    // happen.
    QTableView::keyPressEvent(e);
}

void GridView::mousePressEvent(QMouseEvent* e) {
    // The base handler runs first, so the current cell has already moved when mouseDown is raised.
    // A press outside any cell reports row and column 0.
    QTableView::mousePressEvent(e);
    const QModelIndex i = indexAt(e->position().toPoint());
    emit mouseDown(e->button(), e->modifiers(), i.isValid() ? i.row() + 1 : 0,
                   i.isValid() ? i.column() + 1 : 0);
}

void GridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    QTableView::closeEditor(editor, hint);
    // Enter typed into a cell being edited ends the edit here and never reaches the view's
    // key handler; the handlers still expect their Enter.
    if (hint == QAbstractItemDelegate::SubmitModelCache) {
        bool consumed = false;
        emit keyDown(Qt::Key_Return, Qt::NoModifier, &consumed);
        if (!consumed) emit keyPress(13);
    }
}

bool GridView::contains(QWidget* w) const {
    // Editors and the viewport are children of the view, so focus on them counts as the view's.
    return w && (w == this || isAncestorOf(w));
}

void GridView::onFocusChanged(QWidget*, QWidget* now) {
    // Focus moving to another window (a message box, a pop-up menu, another application) is
    // not a focus change inside this window: the grid keeps its focus, as it did before.
    if (!now || now->window() != window()) return;
    // gotFocus and lostFocus are raised only on a change, so focus moving between the view and its
    // editor raises neither.
    const bool is = contains(now);
    if (hasFocus_ && !is) {
        hasFocus_ = false;
        emit lostFocus();
    } else if (!hasFocus_ && is) {
        hasFocus_ = true;
        emit gotFocus();
    }
}

} // namespace kvn
