#pragma once
// The device view connected on its main screen, driven as a user drives it, with what the
// navigation's tests look at: the output tests started, the device's journal of map reads and
// register writes, a simulated fault that makes the device deaf from the write of an output's
// source on.
#include "DeviceViewFixture.h"

#include "dm_Main.h"
#include "pd_middle_rv5.h"
#include "pg_KFactorPagesInstall.h"
#include "pg_OutputTest.h"

#include <QToolButton>
#include <optional>

class TNavigationTest : public TDeviceViewOnScreenTest
{
  protected:
    // The register-map catalogue of the tests that need one (it makes itself dmMain): it
    // outlives the view, which keeps using it until the tear-down frees the view.
    std::optional<TdmMain> catalogue;

    void TearDown() override
    {
        TDeviceViewOnScreenTest::TearDown();
        catalogue.reset();
    }
    // The register-map catalogue for advanced mode (before startView(): the view takes it at
    // its creation); startView() names the bundle's map file once the connect has set the
    // shared declarations.
    void withRegisterMaps() { catalogue.emplace(); }
    // Connected on the main screen, the first read done.
    void startView(bool forPictures = false)
    {
        if (forPictures)
            ASSERT_NO_FATAL_FAILURE(startSimForPictures());
        else
            startSim();
        start();
        if (catalogue) {
            DatFile0Path = QStringLiteral(":/RT_RCDATA/DATFILE_0");
            G_RegisterTableVer = 0;
        }
        ASSERT_TRUE(waitForLoadedView()) << boxTexts().join(" | ").toStdString();
        ASSERT_TRUE(waitFor([&] { return rv5()->ShockwaveFlashEx->IsPlaying(); }));
        // The movie is ready once it has asked for its update timer.
        ASSERT_TRUE(waitFor([&] { return movieWasSent("StartUpdateTimer"); }));
    }
    // `count` records a day and an hour apart in both flow rings, those from `tail` on unread.
    void fillFlowRings(int count, int tail)
    {
        sim->WithDevice([&](TSimDevice& d) {
            for (TSimRing ring : {TSimRing::Daily, TSimRing::Hourly}) {
                for (int slot = 0; slot < count; ++slot)
                    TSimLogs::PutFlowRecord(d, ring, slot,
                                            {float(30110 + (slot % 28) * 100),
                                             float(slot % 24 * 10000 + 5), 1234.5f + slot, 3599.0f,
                                             3.6f});
                TSimLogs::SetPointers(d, ring, count, tail);
            }
        });
    }
    // The register that gives an output to the flow calculation (1) or takes it away (0).
    static int outputSource(bool analog)
    {
        return analog ? address(301, 1073) : address(300, 1065);
    }
    // An output's page opened and its test started, the source `sourceBefore` (1: the output
    // is enabled) until the test takes it.
    TpgOutputTest* startOutputTest(bool analog, std::uint16_t sourceBefore = 1)
    {
        TfrmSelectRV5* v = rv5();
        const TUIDialogPage page = analog ? dpAnalogOutput : dpPulseOutput;
        TpgOutputTest* test =
            analog ? static_cast<TpgOutputTest*>(AnalogOutputTestOf(*v)) : PulseOutputTestOf(*v);
        sim->SetRegisters(outputSource(analog), {sourceBefore});
        v->actPages[page]->trigger();
        if (!waitFor([&] { return pageOpen(page) && idle(); }))
            return nullptr;
        v->PageTab(page)
            ->findChild<QToolButton*>(analog ? "btnAO_TestAnalogOutput" : "btnPO_TestPulseOutput")
            ->click();
        if (!test || !waitFor([&] { return test->Testing() && idle(); }))
            return nullptr;
        return test;
    }
    // From the write of the source on, the device hears nothing.
    static TSimFault deafFromSourceWrite(int source)
    {
        TSimFault deaf{TSimFault::TKind::Deaf, -1};
        deaf.From = [source](const TSimRequest& r) {
            const QByteArray& p = r.Pdu;
            return (r.Function == 0x06 || r.Function == 0x10) && p.size() >= 3 &&
                   (std::uint8_t(p[1]) << 8 | std::uint8_t(p[2])) == source;
        };
        return deaf;
    }
    // The device was asked for the first register of a map.
    bool mapRead(int mapId)
    {
        int first = -1;
        for (const TRegisterMapRow& r : RegisterMap_Ver0().Rows)
            if (r.MapID == mapId && (first < 0 || r.Address < first))
                first = r.Address;
        for (const TSimJournalEntry& e : sim->Journal(TSimJournalEntry::TKind::Request))
            if (e.Bytes.size() > 4 && std::uint8_t(e.Bytes[1]) == 0x03 &&
                (std::uint8_t(e.Bytes[2]) << 8 | std::uint8_t(e.Bytes[3])) == first)
                return true;
        return false;
    }
    // The queue holds no request and runs none.
    bool drained() const
    {
        return AccessQueue && AccessQueue->PendingCount() == 0 && !AccessQueue->DeviceBusy();
    }
    // The writes of a register range the device received.
    int writesAt(int start)
    {
        int n = 0;
        for (const TSimJournalEntry& e : sim->Journal(TSimJournalEntry::TKind::Request))
            if (e.Bytes.size() > 4 && std::uint8_t(e.Bytes[1]) == 0x10 &&
                (std::uint8_t(e.Bytes[2]) << 8 | std::uint8_t(e.Bytes[3])) == start)
                ++n;
        return n;
    }
};
