#pragma once
// The list-form layer the instrument views derive from. The list layer's grid, exports and
// print actions are not used by the instrument views, which hide the list.
#include "frm_SelectBase.h"

using TInstrumentBaseClass = TfrmSelectBase;
