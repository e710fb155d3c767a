#pragma once
// The device view as the program assembles it, on the simulated RV-500: the middle tier always,
// the access queue (stopped: the test runs it) and the settings when asked for.
#include "device/DeviceFixture.h"
#include "dm_AccessQueue.h"
#include "frm_SelectRV5.h"
#include "pd_slidepanel.h"
#include "pd_viewassembly.h"

#include <QCoreApplication>
#include <QResource>

class TAssembledViewTest : public TDeviceFixture
{
  protected:
    const QString bundle = QCoreApplication::applicationDirPath() + "/rvdeskr.rcc";
    std::unique_ptr<TdmAccessQueue> queue;
    std::unique_ptr<TfrmSelectRV5> view;
    TInstrumentTimings savedTimings = InstrumentTimings();

    void startView(bool withQueue)
    {
        start();
        TInstrumentServices services;
        services.Tier = tier;
        if (withQueue) {
            FixedTimeout = 2000; // the queue sets the link's response time-out from it
            queue = std::make_unique<TdmAccessQueue>(master.get());
            queue->QueueName = "MAIN";
            queue->tmrCheckQueue.stop();
            services.Queue = queue.get();
            services.Settings = appInfo.get();
        }
        ASSERT_TRUE(QResource::registerResource(bundle));
        InstrumentTimings().PanelPauseMs = 1;
        view = AssembleDeviceView(services);
        view->FormCreate();
        if (withQueue)
            view->tmrClockUpdate->stop(); // the test ticks the clock
        view->resize(MovieDesignSize);
        view->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        if (view) {
            view->FormDestroy();
            view.reset();
            QResource::unregisterResource(bundle);
        }
        queue.reset();
        InstrumentTimings() = savedTimings;
        TDeviceFixture::TearDown();
    }
    template <class T> T* control(const char* name)
    {
        return view->findChild<T*>(QString::fromLatin1(name));
    }
};
