#pragma once
// The list-form layer the instrument views derive from. The instrument views hide its list and
// show their own menus.
#include "frm_SelectCustom.h"

using TInstrumentBaseClass = TfrmSelectCustom;
