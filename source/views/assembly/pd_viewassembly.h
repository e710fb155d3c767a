#pragma once
// Where the two views the main window shows are put together from their parts. The device view
// gets its configuration, K-factor and log pages, the configuration wizard and the register
// editor; the welcome screen gets the wizard. Both tell the one wizard when a configuration file
// went into a device, so that it no longer counts that device as reset. The program's start
// registers both classes with the main window, which names neither.
#include "frm_SelectCustomInstrument.h"
#include "pd_mainwindow.h"

#include <memory>

class TfrmSelectRV5;

// The device view on the given services, every part in place.
std::unique_ptr<TfrmSelectRV5>
AssembleDeviceView(TInstrumentServices services = TInstrumentServices::Program());

// The program's configuration wizard: runs it and tells whether it was completed.
bool RunConfigWizard();

TViewClass DeviceViewClass();
TViewClass WelcomeViewClass();
