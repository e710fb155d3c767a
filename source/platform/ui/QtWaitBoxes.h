#pragma once
// The wait boxes as Qt windows: dialog-bordered, not topmost, painted at once when shown, and
// every other top-level window disabled while one is up.
#include "WaitBoxes.h"

class TQtWaitBoxPlatform : public IWaitBoxPlatform
{
  public:
    std::unique_ptr<IWaitBoxForm> CreateForm(TWaitBoxKind kind) override;
    std::unique_ptr<IDisabledWindows> DisableOtherWindows(IWaitBoxForm& box) override;
    void BringApplicationToFront() override;
    void ProcessMessages() override;
};
