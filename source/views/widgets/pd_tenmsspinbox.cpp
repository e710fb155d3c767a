/*
 * A spin box stepping by 10 whose parsed text is passed through SnapToTenMs.
 */
#include "pd_tenmsspinbox.h"

#include "pd_tenms.h"

TTenMsSpinBox::TTenMsSpinBox(QWidget* parent) : QSpinBox(parent)
{
    setRange(TenMsSpinMinimum, TenMsSpinMaximum);
    setSingleStep(10);
    setSuffix(QStringLiteral(" ms"));
}

int TTenMsSpinBox::valueFromText(const QString& text) const
{
    return SnapToTenMs(QSpinBox::valueFromText(text));
}
