/*
 * Validates against IsDeviceFieldText at the given width, so failing text is Invalid, never
 * Intermediate; fixup rewrites text through DeviceFieldText.
 */
#include "pg_DeviceFieldValidator.h"

#include "pd_viewrules.h"

TDeviceFieldValidator::TDeviceFieldValidator(int width, QObject* parent)
    : QValidator(parent), FWidth(width)
{
}

QValidator::State TDeviceFieldValidator::validate(QString& input, int&) const
{
    return IsDeviceFieldText(input, FWidth) ? Acceptable : Invalid;
}

void TDeviceFieldValidator::fixup(QString& input) const
{
    input = DeviceFieldText(input, FWidth);
}
