#pragma once
// A titled group of radio buttons with an item index, as the options pages use it.
#include <QGroupBox>
#include <QStringList>

class QButtonGroup;

class TRadioGroup : public QGroupBox
{
    Q_OBJECT
  public:
    TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent,
                Qt::Orientation orientation = Qt::Vertical);
    // -1: none chosen.
    int ItemIndex() const;
    // Silent: only a user's click reports a change. An index the group does not have chooses
    // none.
    void SetItemIndex(int index);
  signals:
    void Clicked(int index);

  private:
    QButtonGroup* FGroup;
};
