#pragma once
// The log pages in the device view: the pages fill the view's tsFlowArchive and tsUserEvents
// tabs, the view's page hooks of both pages reach them, and the chart hints open the view's hint
// dialog. The pages live as long as the view.
#include "frm_LogPages.h"

class TfrmSelectRV5;

// Creates the log pages of the view from its services (queue, middle tier, settings) and
// installs their page hooks (the ones there when the view has them); Exception when the view has
// no queue or middle tier.
TLogPages& InstallLogPages(TfrmSelectRV5& view);
// The log pages installed in the view, or null.
TLogPages* LogPagesOf(const TfrmSelectRV5& view);
