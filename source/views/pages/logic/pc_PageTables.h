#pragma once
// The tables of the six configuration pages: sheet, first focused control, the ranges read on
// opening and the ranges written on Apply (map 1001 in EEPROM; map 101 quietly on firmware 1.06
// with extended addressing). Their controls are filled by each page's own codec, so the tables
// carry no generic bindings.
#include "pd_pagetable.h"

const TPageTable& SystemConfigTable();
const TPageTable& ModbusConfigTable();
const TPageTable& WellsiteInfoTable();
const TPageTable& TurbineConfigTable();
const TPageTable& AnalogOutputTable();
const TPageTable& PulseOutputTable();
