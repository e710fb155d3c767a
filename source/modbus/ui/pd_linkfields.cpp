#include "pd_linkfields.h"

#include "app_info.h"
#include "pd_modbusutils.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

TSpinEdit::TSpinEdit(QWidget* parent, const char* name, int minValue, int maxValue, int step,
                     int pageStep, bool digitsOnly)
    : QSpinBox(parent), PageStep(pageStep), DigitsOnly(digitsOnly)
{
    setObjectName(QString::fromLatin1(name));
    setRange(minValue, maxValue);
    setSingleStep(step);
    setAccelerated(true);
}

void TSpinEdit::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_PageUp || e->key() == Qt::Key_PageDown) {
        if (!isReadOnly())
            setValue(value() + (e->key() == Qt::Key_PageUp ? PageStep : -PageStep));
        e->accept();
        return;
    }
    const QString text = e->text();
    if (DigitsOnly && text.size() == 1 && text[0].unicode() >= 0x20 && !text[0].isDigit() &&
        !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        e->accept(); // dropped, as if never typed
        return;
    }
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    const QString typed = lineEdit()->text();
    QSpinBox::keyPressEvent(e);
    if (enter)
        keepTyped(typed);
}

void TSpinEdit::focusOutEvent(QFocusEvent* e)
{
    const QString typed = lineEdit()->text();
    QSpinBox::focusOutEvent(e);
    keepTyped(typed);
}

void TSpinEdit::keepTyped(const QString& typed)
{
    if (!KeepTypedText || lineEdit()->text() == typed)
        return;
    QString copy = typed;
    int pos = 0;
    if (validate(copy, pos) == QValidator::Acceptable)
        return; // a number of the range, shown as the spin box writes it
    lineEdit()->setText(typed);
}

const QStringList& BaudRateItems()
{
    static const QStringList items = {
        QStringLiteral("300 baud"),    QStringLiteral("600 baud"),   QStringLiteral("1200 baud"),
        QStringLiteral("2400 baud"),   QStringLiteral("4800 baud"),  QStringLiteral("9600 baud"),
        QStringLiteral("19.2 Kbaud"),  QStringLiteral("38.4 Kbaud"), QStringLiteral("57.6 Kbaud"),
        QStringLiteral("115.2 Kbaud"),
    };
    return items;
}

QComboBox* NewBaudRateList(QWidget* parent, const char* name)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->addItems(BaudRateItems());
    list->setMaxVisibleItems(int(BaudRateItems().size()));
    return list;
}

int ValidBaudIndex(int index)
{
    return index >= 0 && index < int(BaudRateTable.size()) ? index : DefaultBaudIndex;
}

int SelectedBaudRate(const QComboBox* list)
{
    return BaudRateTable[size_t(ValidBaudIndex(list->currentIndex()))];
}

int ReadSettingInt(const TSetting<int>& setting)
{
    return AppInfo ? AppInfo->Read(setting) : setting.Default;
}

int ReadSettingInt(const TSetting<int>& setting, int computedDefault)
{
    return AppInfo ? AppInfo->ReadOr(setting, computedDefault) : computedDefault;
}

void WriteSettingInt(const TSetting<int>& setting, int value)
{
    if (AppInfo)
        AppInfo->Write(setting, value);
}
