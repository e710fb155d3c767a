#pragma once
// The log pages standalone on the simulated RV-500: the middle tier on a pseudo-terminal, the
// access queue "MAIN" over it (ticked by the test, one request per tick), fake wait boxes,
// scripted message boxes, and the device's log rings filled by the test.
#include "device/DeviceFixture.h"
#include "device/LogSimFixture.h"
#include "dm_AccessQueue.h"
#include "dm_Logs.h"
#include "frm_LogPages.h"
#include "pd_loggrid.h"
#include "pd_logtrendchart.h"
#include "sim_logs.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QWidget>

class TLogPagesTest : public TDeviceFixture
{
  protected:
    TScopedLogSimBoxes scopedBoxes;
    std::unique_ptr<TdmAccessQueue> queue;
    std::unique_ptr<QWidget> owner;
    std::unique_ptr<TLogPages> pages;
    std::shared_ptr<TSimLogs> simLogs;

    void begin(int volumeCode = 0x03, int decimals = 2)
    {
        start();
        tier->Pauses = {0, 0, 0, 0};
        sim->WithDevice([&](TSimDevice& d) {
            simLogs = TSimLogs::Install(d);
            d.Rv500.ResetSilenceMs = 0;
        });
        // A loaded machine may answer late; the pages' sequences are under test, not time-outs.
        FixedTimeout = 1500; // the queue sets it before each request
        master->SetTimeout(1500);
        master->SetRetries(2);
        var(200, 1030).DataValue = volumeCode;
        var(200, 1031).DataValue = decimals;
        DeviceSerialNo = "12345";
        WellName = "Well/1";
        queue = std::make_unique<TdmAccessQueue>(master.get());
        queue->QueueName = "MAIN";
        queue->tmrCheckQueue.stop();
        owner = std::make_unique<QWidget>();
        owner->resize(900, 600);
        pages = std::make_unique<TLogPages>(*queue, *tier, appInfo.get(), owner.get());
    }
    void TearDown() override
    {
        pages.reset();
        owner.reset();
        queue.reset();
        TDeviceFixture::TearDown();
    }

    // Records in `count` consecutive slots from `first` (wrapping), an hour or a day apart.
    void fillRing(TSimRing ring, int first, int count, int head, int tail, float base = 100)
    {
        const int size = ring == TSimRing::Daily ? 384 : 768;
        sim->WithDevice([&](TSimDevice& d) {
            for (int i = 0; i < count; ++i) {
                const int slot = (first + i) % size;
                const int day = 1 + (i / 24) % 28, hour = i % 24;
                TSimFlowRecord r;
                r.DateCode =
                    float(3 * 10000 + (ring == TSimRing::Daily ? 1 + i % 28 : day) * 100 + 10);
                r.TimeCode = float((ring == TSimRing::Daily ? 0 : hour) * 10000 + 5);
                r.Total = base + float(i % 50) * 4.2f;
                r.RunTime = float(100 + i);
                r.SupplyVoltage = 3.6f;
                TSimLogs::PutFlowRecord(d, ring, slot, r);
            }
            TSimLogs::SetPointers(d, ring, head, tail);
        });
    }

    // The next log transfer is cancelled in its progress box half-way through.
    void cancelAtHalf()
    {
        scopedBoxes.State->onProgress = [this](int progress) {
            if (progress >= 50 && progress < 100 && scopedBoxes.State->onProgress) {
                scopedBoxes.State->onProgress = nullptr;
                dmLogs->dlgWaitCancel->Cancelled = true; // what its Cancel button does
            }
        };
    }

    // Runs the pending requests one by one; the operations in the order they ran.
    QStringList runQueue(int limit = 50)
    {
        QStringList ran;
        while (queue->PendingCount() > 0 && limit-- > 0) {
            ran << queue->PendingKeys().front().section(u';', 1);
            queue->tmrCheckQueueTimer();
        }
        return ran;
    }

    QString wellFolder() const { return AppInfo->DataDir + "Well_1/"; }
    QStringList wellFiles(const QString& pattern) const
    {
        return QDir(wellFolder()).entryList({pattern}, QDir::Files, QDir::Name);
    }

    // The grid's cell texts, row by row, of the columns named.
    std::vector<QStringList> gridTexts(TLogGrid* grid, const QStringList& fields)
    {
        std::vector<QStringList> rows;
        auto* m = grid->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList row;
            for (const QString& f : fields)
                row << m->index(r, grid->ColumnOf(f)).data().toString();
            rows.push_back(row);
        }
        return rows;
    }
};

// A comma-separated file as Python's csv module reads it, blanks after the commas skipped.
inline std::optional<QJsonArray> ReadCsvSkippingBlanks(const QString& file)
{
    static const char* script = R"(
import csv, json, sys
with open(sys.argv[1], newline='', encoding='cp1252') as f:
    print(json.dumps(list(csv.reader(f, skipinitialspace=True))))
)";
    QProcess p;
    p.start("/usr/bin/python3", {"-c", script, file});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return std::nullopt;
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}
