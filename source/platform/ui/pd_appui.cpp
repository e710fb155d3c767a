#include "pd_appui.h"

#include "pd_wheelguard.h"

void SetUpApplicationUi()
{
    KeepWheelForPickedValues();
}
