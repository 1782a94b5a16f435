#pragma once
// The one adapter between a Grid (the logic's table) and a QTableView. The grid stays the
// single source of truth: the view reads texts, colours, locks, drop-down lists, headings and
// hidden columns from it, writes edits back, keeps the grid's active cell in step with the
// cursor, and forwards the grid events the station handles as signals. Nothing here decides
// what an event means.
#include <QAbstractTableModel>
#include <QColor>
#include <QStyledItemDelegate>
#include <QTableView>

#include <cstdint>
#include <functional>
#include <string>

#include <vector>

#include "platform/Grid.h"

namespace kvn {

class GridModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit GridModel(Grid& grid, QObject* parent = nullptr);

    Grid& grid() { return grid_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Repaints after the logic changed the grid; cheap when nothing changed.
    void sync();
    void setRowHeadingAlignment(Qt::Alignment a) { rowHeadingAlign_ = a; }
    // Paints every cell on this ground instead of the grid's back colours (lamp panels).
    void setBackOverride(QColor c) { backOverride_ = c; }
    // Asked before an edit of the operator is stored: (row, col, new text, old text); false
    // keeps the old text (the check tells the operator why).
    using CellCheck =
        std::function<bool(int row, int col, const std::string& text, const std::string& previous)>;
    void setCellCheck(CellCheck check) { check_ = std::move(check); }
    // Columns (from 1) that hold file or directory names: shown and typed as the file system
    // writes names (UTF-8), not as single-byte text.
    void setFileNameColumns(std::vector<int> cols) { fileNameCols_ = std::move(cols); }

  signals:
    // A cell's text was changed by the operator (the grid's Change event).
    void cellEdited(int row, int col);

  private:
    Grid& grid_;
    int rows_ = 0, cols_ = 0;
    std::uint64_t seen_ = 0;
    Qt::Alignment rowHeadingAlign_ = Qt::AlignCenter;
    QColor backOverride_;
    CellCheck check_;
    std::vector<int> fileNameCols_;
    bool FileNameColumn(int col) const;
};

// Offers a combo box on drop-down cells, a line editor elsewhere.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
};

class GridView : public QTableView {
    Q_OBJECT
  public:
    explicit GridView(Grid& grid, QWidget* parent = nullptr);
    ~GridView() override;

    Grid& grid() { return model_.grid(); }
    GridModel& gridModel() { return model_; }

    // Brings the view in line with the grid: texts, colours, hidden columns, active cell.
    void sync();
    void setRowHeadingAlignment(Qt::Alignment a);
    // Makes (row, col) current in the grid and in the view, without a LeaveCell.
    void setActiveCell(int row, int col);
    // Writes the text of an open cell editor into the grid and closes the editor, as leaving
    // the cell would (the window closing must not lose it).
    void commitPendingEdit();

  signals:
    // Row and column counted as the grid counts them (from 1; 0 for a heading).
    void leaveCell(int row, int col, int newRow, int newCol);
    void change(int row, int col);
    void click(int row, int col);
    void dblClick(int row, int col);
    // Key codes are Qt's; *consumed set true keeps the key from the view.
    void keyDown(int key, Qt::KeyboardModifiers mods, bool* consumed);
    void keyPress(int ascii);
    void lostFocus();
    void gotFocus();
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers mods, int row, int col);

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

  private:
    void onFocusChanged(QWidget* old, QWidget* now);
    bool contains(QWidget* w) const;

    GridModel model_;
    GridDelegate delegate_;
    bool syncing_ = false;
    bool hasFocus_ = false;
};

} // namespace kvn
