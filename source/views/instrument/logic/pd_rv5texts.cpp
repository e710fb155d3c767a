/*
 * Turns raw device text variables and well names into display strings, and builds the application
 * and instrument captions from them. Each function depends only on its arguments.
 */
#include "pd_rv5texts.h"

QString ReadTextVariable(const QString& DataStrValue, int Length)
{
    QString text;
    // Reading stops at the shortest of three limits: the string's end, Length, or 65 characters. A
    // Length of 0 or below therefore gives an empty text.
    for (int i = 0; i < DataStrValue.size() && i < Length && i < 65; ++i) {
        const QChar c = DataStrValue[i];
        if (c == QChar(0xFF) || c == QChar(0))
            break;
        text += c;
    }
    return text;
}

QString PrintableWellName(const QString& WellName)
{
    QString text;
    for (QChar c : WellName)
        if (c.isPrint())
            text += c;
    return text.trimmed();
}

QString WellNameCaption(const QString& AppTitle, const QString& WellName)
{
    const QString name = PrintableWellName(WellName);
    return AppTitle +
           (name.isEmpty() ? QStringLiteral(" - <No Well Name>") : QStringLiteral(" - ") + name);
}

QString InstrumentCaption(const QString& ProductName, bool DeviceLoaded, int SlaveAddress)
{
    return DeviceLoaded
               ? ProductName + QStringLiteral(" at address ") + QString::number(SlaveAddress)
               : ProductName + QStringLiteral(" - < no connection >");
}
