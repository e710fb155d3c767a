#pragma once
// The question after a device has been connected and identified: what shall the program do next?
// The answer is the start-up action, remembered in [Autorun] together with "always do it".
#include <QDialog>
#include <QString>
#include <optional>

class QCheckBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// Start-up actions; the item index of the dialog and [Autorun] SelectedAction use these numbers.
enum TAutorunAction : int {
    aaConfigWizard = 0,
    aaDeviceMain = 1,
    aaAdvancedAccess = 2,
    aaDownloadAllLogs = 3,
    aaDownloadNewLogs = 4,
    aaUploadConfig = 5,
};
constexpr int AutorunActionCount = 6;

struct TAutorunSettings
{
    int SelectedAction = -1; // -1: no valid action stored (a value outside 0..5 reads as -1)
    bool AlwaysDoSelected = false;
};
// [Autorun] SelectedAction (default 0) and AlwaysDoSelected (default False).
TAutorunSettings ReadAutorunSettings();
// The stored action to run without asking, or nothing when the user is to be asked: also when
// "always" is set but the stored action is none of the six.
std::optional<int> AutorunActionWithoutAsking();

class TdlgAutorun : public QDialog
{
    Q_OBJECT
  public:
    explicit TdlgAutorun(QWidget* parent = nullptr);

    // Selects item n when it is one of the six; otherwise nothing changes.
    void SelectAction(int n);
    // Runs the dialog modally; true when the user chose "Do It Now" (or double-clicked an item).
    bool Execute();

    // The chosen action; -1 until an item is selected.
    int SelectedIndex = -1;

    QTreeWidget* tvAutorun;
    QCheckBox* chkAlwaysDoSelectedAction;
    QPushButton* btnOk; // "Do It Now"
    QPushButton* btnCancel;

    // Title and description of each item, in action order.
    static QString ItemTitle(int index);
    static QString ItemDescription(int index);

  public slots:
    void reject() override;

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    void SaveSelection();
    void AcceptSelection();
    void UpdateButtons();
    void TreeSelectionChanged();

    int SavedIndex = -1;
    bool SavedChecked = false;
    // [Autorun] as the file held it when the dialog opened (absent keys stay absent).
    std::optional<QString> FStoredAction;
    std::optional<QString> FStoredAlways;
};
