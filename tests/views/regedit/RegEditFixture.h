/*
 * The fixture builds the register map editor over the simulated device. startEditor brings up the
 * fixture's master, an access queue, a catalogue parsed twice from one data text, and then the
 * editor marked connected. TearDown unwinds in reverse: the editor is destroyed first, then the
 * queue is aborted and shut down, then the global AccessQueue is cleared. A 256-byte memory from
 * address 4096 is served through simulator hooks, two bytes to a register with the high byte
 * first; bytesAt and setBytes reach it inside the simulator's device access. The other helpers
 * find tabs and register indices, run an action until the queue is idle, and pick out and decode
 * write frames.
 */
#pragma once
// The register map editor as a user meets it: the program's master and an access queue on a
// pseudo-terminal with the simulated RV-500 behind it, a catalogue loaded from a register-map
// data file (the bundle's, or one of the test's own), scripted message boxes, and the editor
// shown with a device connected.
#include "WaitBoxes.h"
#include "device/DeviceFixture.h"
#include "dm_AccessQueue.h"
#include "dm_Main.h"
#include "frm_SelectModbusRegisters.h"
#include "pd_gridmodel.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QResource>
#include <QTabBar>
#include <QTimer>

class TRegEditTest : public TDeviceFixture
{
  public:
    // The bundle next to the executable is registered only for the read. An empty array comes back
    // if DATFILE_0 cannot be opened.
    static QByteArray BundleDatFile()
    {
        const QString bundle = QCoreApplication::applicationDirPath() + "/rvdeskr.rcc";
        QResource::registerResource(bundle);
        QFile f(":/RT_RCDATA/DATFILE_0");
        const QByteArray data = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        QResource::unregisterResource(bundle);
        return data;
    }

  protected:
    std::unique_ptr<TdmAccessQueue> queue;
    std::unique_ptr<TdmMain> cat;
    std::unique_ptr<Tfrmselectmodbusregisters> editor;
    // Bytes of a byte-addressed memory from 4096, served through the simulator's hooks.
    std::shared_ptr<std::vector<std::uint8_t>> byteMemory =
        std::make_shared<std::vector<std::uint8_t>>(256);
    static constexpr int kByteBase = 4096;

    // beforeEditor runs once the settings exist and before the editor reads them.
    void startEditor(const QByteArray& dat, bool embedded = true,
                     const std::function<void()>& beforeEditor = {})
    {
        QDir().mkpath(path("bin"));
        start(0);
        // The slave address and time-outs are set before the queue exists, since the queue reads
        // them per request.
        ConnectedSlaveAddress = 1;
        // The queue sets the response time-out of each request: a fixed one that a loaded
        // machine keeps.
        OptimalTimeout = false;
        FixedTimeout = 2000;
        // The hooks are in place before any request can reach the device.
        ServeByteMemory();
        queue = std::make_unique<TdmAccessQueue>(master.get());
        AccessQueue = queue.get();
        cat = std::make_unique<TdmMain>();
        // The same text feeds both the map list, with the embedded flag, and the full register
        // table, named "rvdesk_0.dat".
        cat->LoadMapListFromText(dat, embedded);
        cat->LoadFullRegisterTableFromText(dat, "rvdesk_0.dat");
        if (beforeEditor)
            beforeEditor();
        editor = std::make_unique<Tfrmselectmodbusregisters>(
            TRegEditContext{queue.get(), master.get(), cat.get(), appInfo.get(), tier});
        editor->resize(1100, 680);
        editor->FormCreate();
        // The editor is marked connected before UpdateActions, so actions enable as they would
        // with a device attached.
        editor->FDeviceConnected = true;
        editor->show();
        editor->UpdateActions();
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        if (editor) {
            editor->FormDestroy();
            editor.reset();
        }
        if (queue) {
            // The current access is aborted and the queue shut down before events are flushed and
            // the queue is freed.
            queue->ImmediateAbortAccess();
            queue->ShutdownQueue();
        }
        QCoreApplication::processEvents();
        queue.reset();
        AccessQueue = nullptr;
        cat.reset();
        TDeviceFixture::TearDown();
    }

    void ServeByteMemory()
    {
        // The hooks hold their own copy of the shared pointer, so the memory outlives any order of
        // teardown.
        auto mem = byteMemory;
        sim->WithDevice([mem](TSimDevice& d) {
            d.AddReadHook([mem](TSimDevice& dev, int start, int count) {
                if (start < kByteBase || start >= kByteBase + int(mem->size()))
                    return;
                for (int i = 0; i < count; ++i) {
                    // Register start+i takes bytes start-4096+2i and the next byte. For example, a
                    // read of 2 from 4096 gives register 4096 = mem[0]<<8|mem[1] and register 4097
                    // = mem[2]<<8|mem[3]. Bytes past the end read as 0.
                    const std::size_t b = std::size_t(start - kByteBase + 2 * i);
                    const std::uint16_t hi = b < mem->size() ? (*mem)[b] : 0;
                    const std::uint16_t lo = b + 1 < mem->size() ? (*mem)[b + 1] : 0;
                    dev.Registers().Set(start + i, std::uint16_t(hi << 8 | lo));
                }
            });
            d.AddWriteHook(
                [mem](TSimDevice&, const TSimRequest& r, int start,
                      const std::vector<std::uint16_t>& values) -> std::optional<TSimReply> {
                    if (start < kByteBase || start >= kByteBase + int(mem->size()))
                        return std::nullopt;
                    for (std::size_t i = 0; i < values.size(); ++i) {
                        const std::size_t b = std::size_t(start - kByteBase) + 2 * i;
                        // A register whose two bytes would not both fit in the memory is dropped.
                        if (b + 1 < mem->size()) {
                            (*mem)[b] = std::uint8_t(values[i] >> 8);
                            (*mem)[b + 1] = std::uint8_t(values[i]);
                        }
                    }
                    // The reply is the first five bytes of the request PDU: the function code, the
                    // start address and the register count.
                    return TSimReply::Data(r.Pdu.left(5));
                });
        });
    }
    // Address and count must stay within 4096 to 4351.
    std::vector<std::uint8_t> bytesAt(int address, int count)
    {
        std::vector<std::uint8_t> out;
        sim->WithDevice([&](TSimDevice&) {
            out.assign(byteMemory->begin() + (address - kByteBase),
                       byteMemory->begin() + (address - kByteBase + count));
        });
        return out;
    }
    void setBytes(int address, const std::vector<std::uint8_t>& bytes)
    {
        sim->WithDevice([&](TSimDevice&) {
            std::copy(bytes.begin(), bytes.end(), byteMemory->begin() + (address - kByteBase));
        });
    }

    void selectTab(const QString& caption)
    {
        for (int i = 0; i < editor->tbcListSelect->count(); ++i)
            if (editor->tbcListSelect->tabText(i) == caption) {
                editor->tbcListSelect->setCurrentIndex(i);
                return;
            }
        ADD_FAILURE() << "no tab " << caption.toStdString();
    }
    // This returns the first row with the name, in the given map if one is named. If none matches,
    // it returns 0 and records a failure.
    int reg(const QString& varName, const QString& map = {})
    {
        for (const TModbusRegisterRow& r : cat->ModbusRegisters())
            if (r.VarName == varName && (map.isEmpty() || r.MapName == map))
                return r.RegIndex;
        ADD_FAILURE() << "no register " << varName.toStdString();
        return 0;
    }
    const TModbusRegisterRow& row(int regIndex)
    {
        return cat->ModbusRegisters().at(std::size_t(regIndex));
    }
    // Triggers an action and waits, events flowing, until the queue has run it.
    bool runAction(QAction* action, int ms = 10000)
    {
        // The action is triggered even if this check fails.
        EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
        action->trigger();
        // This returns false if the queue is not empty and idle within ms.
        return WaitForSim([&] { return queue->PendingCount() == 0 && !queue->DeviceBusy(); }, ms);
    }
    std::vector<QByteArray> writes()
    {
        std::vector<QByteArray> frames;
        for (const TSimJournalEntry& e : sim->Journal(TSimJournalEntry::TKind::Request))
            if (e.Bytes.size() > 1 && std::uint8_t(e.Bytes[1]) == 0x10)
                frames.push_back(e.Bytes);
        return frames;
    }
    static int frameStart(const QByteArray& f)
    {
        // Both fields are big-endian. For a frame starting 01 10 10 00 00 02, the start is 4096
        // and the count is 2.
        return std::uint8_t(f[2]) << 8 | std::uint8_t(f[3]);
    }
    static int frameCount(const QByteArray& f)
    {
        return std::uint8_t(f[4]) << 8 | std::uint8_t(f[5]);
    }
};
