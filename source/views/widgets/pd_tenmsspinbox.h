#pragma once
// A duration the device keeps in units of 10 ms (bus delay, bus time-out, pulse duration): 10 to
// 655350 ms in steps of 10, and a typed value taken as the multiple of 10 the device will store,
// so that whatever is computed from the box (a page's time-out, the wizard's summary) shows what
// the device will do. The configuration pages and the configuration wizard both use it.
#include <QSpinBox>

class TTenMsSpinBox : public QSpinBox
{
  public:
    explicit TTenMsSpinBox(QWidget* parent = nullptr);

  protected:
    int valueFromText(const QString& text) const override;
};
