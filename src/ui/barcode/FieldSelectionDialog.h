#pragma once
// "Automatic Field Selection Setup": a view over the field selection settings. Loaded once
// and then only shown and hidden; its controls are the settings in force.
#include <QDialog>

#include <array>
#include <functional>
#include <utility>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QHBoxLayout;
class QScrollBar;

namespace kvn {

class AutoSelSetup;

class FieldSelectionDialog : public QDialog {
    Q_OBJECT
  public:
    FieldSelectionDialog(AutoSelSetup& settings, QWidget* parent = nullptr);

    // Shows the settings' present state.
    void sync();

    QRadioButton* mpName;
    QRadioButton* mCmt;
    QRadioButton* mbc;
    QRadioButton* mSel;
    QRadioButton* nmSel;
    QGroupBox* frameTSet;
    QLabel* labDispStr;
    QRadioButton* optAlnL;
    QRadioButton* optAlnR;
    QScrollBar* posScroll;
    QLineEdit* mSpec;
    QLabel* posDispLeft;
    QLabel* posDispRight;
    std::array<QLineEdit*, 6> codes{};  // SFN, SFM, SFS, SFA, SFT, SFR
    std::array<QCheckBox*, 6> checks{}; // SFScb ... SFRcb at 2..5
    QPushButton* btnSA;
    QPushButton* btnCA;
    QPushButton* btnOK;
    QPushButton* btnCan;

  protected:
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    // The dialog's groups, built in this order by the constructor.
    QGroupBox* buildSource();
    QGroupBox* buildMirror();
    void buildTrigger(QGroupBox* mirror);
    std::pair<QWidget*, QWidget*> buildTables(); // upper and lower picture
    QHBoxLayout* buildButtons();
    void bindControls();
    void option(QRadioButton* b, std::function<void()> click);
    AutoSelSetup& s_;
    bool syncing_ = false;
};

} // namespace kvn
