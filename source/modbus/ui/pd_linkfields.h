#pragma once
// Fields the connection dialogs share: a spin edit with a page step that may accept only digits,
// the baud-rate list whose item index is the baud index, and the settings reads and writes of
// these dialogs.
#include "pd_settings.h"
#include <QSpinBox>
#include <QString>

class QComboBox;
class QKeyEvent;

class TSpinEdit : public QSpinBox
{
    Q_OBJECT
  public:
    TSpinEdit(QWidget* parent, const char* name, int minValue, int maxValue, int step = 1,
              int pageStep = 10, bool digitsOnly = false);
    int PageStep;
    // Only the digits and the editing keys reach the text; letters and signs are dropped.
    bool DigitsOnly;
    // A text that is no number of the range stays as typed when the field loses the focus or
    // takes Enter, where a spin box would put its last valid number back: the dialog's check
    // then sees, and the user still reads, what was typed.
    bool KeepTypedText = false;

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

  private:
    void keepTyped(const QString& typed);
};

// The baud index the dialogs fall back on: 9600 baud.
constexpr int DefaultBaudIndex = 5;
// The item texts of the baud-rate lists, in baud-index order.
const QStringList& BaudRateItems();
QComboBox* NewBaudRateList(QWidget* parent, const char* name);
// A stored index outside the table means the default; the baud table is never indexed with it.
int ValidBaudIndex(int index);
// The rate of the baud table at the list's index (the default's rate when nothing is selected).
int SelectedBaudRate(const QComboBox* list);

// The settings file through the program's settings object; defaults when there is none.
int ReadSettingInt(const TSetting<int>& setting);
int ReadSettingInt(const TSetting<int>& setting, int computedDefault);
void WriteSettingInt(const TSetting<int>& setting, int value);
