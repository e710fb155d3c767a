#pragma once
// Where the two views the main window shows are put together from their parts. The device view
// gets its configuration, K-factor and log pages, the configuration wizard, the program options
// and the register editor; the welcome screen gets the wizard and the program options. Both tell
// the one wizard when a configuration file went into a device, so that it no longer counts that
// device as reset. The program's start registers both classes with the main window, which names
// neither.
#include "frm_SelectCustomInstrument.h"
#include "pd_mainwindow.h"
#include "pd_viewtools.h"

#include <memory>

class TfrmSelectRV5;

// The device view on the given services, every part in place.
std::unique_ptr<TfrmSelectRV5>
AssembleDeviceView(TInstrumentServices services = TInstrumentServices::Program());

// The program's configuration wizard: runs it and tells whether it was completed.
bool RunConfigWizard();
// The program's options dialog: runs it and, when confirmed, applies it to the running program.
TProgramOptionsRun RunProgramOptions(bool AllowDeviceTools);

TViewClass DeviceViewClass();
TViewClass WelcomeViewClass();
