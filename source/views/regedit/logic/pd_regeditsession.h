#pragma once
// The register map editor's session without widgets: which map is read, the reads and writes
// through TRegEditDevice as requests of the access queue under "ADVANCED", the decoding and the
// short-reply check, the edits posted into the catalogue, the polling schedule, the data-log
// lines and the user events of what was written. The editor's grid implements IRegEditHost
// (what is on show and focused, the cell editor, the grid's redraw) and forwards the editor's
// handlers here.
#include "pd_regeditdevice.h"
#include "pd_viewrequests.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

class TAppInfo;
class TdmAccessQueue;
class TMiddleTier;
class TWaitBox2aDialog;
class TWaitBox3Dialog;

namespace RegEdit {
// The register grid's columns. The list order comes first, so that the tree form spans the
// group rows' text from it (the map name before it on screen is hidden).
enum TColumn {
    colListOrder,
    colMapName,
    colAddress,
    colHexAddr,
    colVarName,
    colDataTypeStr,
    colDataHex,
    colDataValue,
    colDataType,
    colDataSize,
    colIsDirty,
    colRegIndex,
    colGroupMapName,
    colDataValueWrapper,
    colDataValueText,
    colCount
};
} // namespace RegEdit

// The objects the editor works with, handed over when it is created.
struct TRegEditContext
{
    TdmAccessQueue* Queue = nullptr;
    TpdModbus* Master = nullptr;
    TdmMain* Catalogue = nullptr;
    TAppInfo* Settings = nullptr;
    TMiddleTier* MiddleTier = nullptr; // writes the user events; none: they are only traced
    // The program's objects (AccessQueue, Modbus, dmMain, AppInfo, MiddleTier).
    static TRegEditContext Program();
};

// The argument of "SENDDATAPACKET": a posted row as it was when it was posted.
struct TSendDataPacket
{
    int RegIndex = 0;
    int Address = 0;
    double DataValue = 0; // carried as a double: 32-bit values stay exact
    int DataType = 0;
    int DataSize = 0;
    QString MemoryType;
    bool Logging = false;
    std::optional<double> OldValue;
};

// The user's choices as the editor's controls hold them.
struct TRegEditOptions
{
    bool ReverseByteOrder = false;
    bool AutoSetOnChange = false;
    bool AutoLogging = false;
    bool AutoPolling = false;
    int PollingSeconds = 4;
};

class IRegEditHost
{
  public:
    virtual ~IRegEditHost() = default;
    virtual TRegEditOptions Options() const = 0;
    // The grid on show has rows.
    virtual bool HasRows() const = 0;
    // The maps a get-all or set-all runs over: the one on show, or the expanded ones on "ALL".
    virtual QStringList ChooseMaps() const = 0;
    virtual std::optional<int> FocusedRegIndex() const = 0;
    // The rows at the grid's top level in the order shown (none on "ALL", which shows groups).
    virtual std::vector<int> TopLevelRegIndexes() const = 0;
    // A cell editor is open; PostPendingEdit ends it, taking what was typed.
    virtual bool Editing() const = 0;
    virtual void PostPendingEdit() = 0;
    // A bulk operation keeps the grid's state and turns its controls off until it ends.
    virtual void BeginBulk() = 0;
    virtual void EndBulk() = 0;
    virtual void ShowStatus(const QString& text) = 0;
    virtual void ShowLastReading(const QString& text) = 0;
    // A row's changed flag moved (nullopt: any row's).
    virtual void RowsChanged(std::optional<int> regIndex) = 0;
    // A get-all finished (the register count follows the rows read).
    virtual void ReadingDone() = 0;
    virtual void FocusGrid() = 0;
    // A posted value that was not sent: the grid's cell editor opens on its row again.
    virtual void EditAgain(int regIndex) = 0;
    // A data log that cannot be written ends auto-logging.
    virtual void AutoLoggingOff() = 0;
};

// The editor's requests, named by their row in the table.
enum class TRegEditRequest {
    GetAllData,
    SetAllData,
    GetDatum,
    SetDatum,
    ToggleAutoPolling,
    AutoPoll,
    SendDataPacket,
    CreateUserEvent,
    CreateUserEventsByList,
};
// Every row's source is "ADVANCED".
const TRequestRow<TRegEditRequest>& RegEditRequestRow(TRegEditRequest id);

class TRegEditSession : public QObject
{
    Q_OBJECT
  public:
    // owner: the form the queue calls back (its callbacks are dropped once it is gone); waitBox:
    // the view's box for "Loading data grid", "Populating data" and "Sending Data".
    TRegEditSession(TRegEditContext context, IRegEditHost& host, TWaitBox2aDialog* waitBox,
                    QObject* owner);
    ~TRegEditSession() override;

    const TRegEditContext& Context() const { return FContext; }
    // Queues one of the editor's requests as its row says (nothing without a queue).
    void QueueRequest(TRegEditRequest id, TQueueArgument Argument = 0);
    // Ends what the queue is doing and empties it (the editor takes over the link when shown).
    void AbortAccess();

    // "byte" or "word": the first map's addressing type (empty without maps).
    QString GetAddressingMode() const;
    QString GetMemoryType(const QString& MapName) const;
    bool ByteAddressing() const { return GetAddressingMode() == QStringLiteral("byte"); }

    // Reads every chosen map; a long read shows "Loading data grid" while the grid comes back.
    void GetAllData(bool byteAddressed, bool Interactive);
    // Reads one map into the catalogue; the registers read (0 after a failure or a short reply).
    int GetMapData(const QString& MapName, bool byteAddressed, bool Interactive);
    void GetDatum(bool byteAddressed, bool Interactive);
    void SendAllData(bool byteAddressed, bool Interactive);
    void SendMapData(const QString& MapName, bool byteAddressed, bool Interactive);
    void SendDatum(const TSendDataPacket& packet, bool Interactive);
    TSendDataPacket PacketOf(int regIndex) const;
    // A get-all of the editor's addressing, then a data-log line when "Auto Logging" is on (a
    // file error warns once and switches auto-logging off).
    void PollOnce(bool Interactive);
    // One line of the values on show, tagged, appended to the data log.
    void LogReadingsToFile(const QString& Tag);
    // Applies a typed text to a row as the grid's column takes it: the checks, the conversion,
    // the changed flag and, with "Auto Set on Change", the write. False when it was refused.
    bool PostEdit(int regIndex, int column, const QString& typed);

    void Queued_GetAllData(TQueueArgument& Arg);
    void Queued_SetAllData(TQueueArgument& Arg);
    void Queued_GetDatum(TQueueArgument& Arg);
    void Queued_SetDatum(TQueueArgument& Arg);
    void Queued_ToggleAutoPolling(TQueueArgument& Arg);
    void Queued_AutoPoll(TQueueArgument& Arg);
    void Queued_SendDataPacket(TQueueArgument& Arg);
    void Queued_CreateUserEvent(TQueueArgument& Arg);
    void Queued_CreateUserEventsByList(TQueueArgument& Arg);

    // The polling schedule: each tick queues one "AUTOPOLL" and starts again while polling is on.
    QTimer tmrPolling;
    void tmrPollingTimer();
    void SetPollingInterval(int seconds) { tmrPolling.setInterval(seconds * 1000); }
    void StopPolling() { tmrPolling.stop(); }
    // The editor goes: no further poll.
    void Shutdown();

    // The progress box of a long word-addressed read.
    TWaitBox3Dialog* ProgressBox() const { return FProgressBox; }
    // The value cells take no edit while a poll fills them.
    bool ValueColumnsLocked() const { return FValueColumnsLocked; }
    bool Sending() const { return FSending; }

  private:
    // Runs one exchange with the device: false when it failed (beep and status bar; raised
    // again when Interactive).
    template <class F> bool Exchange(F&& exchange, bool Interactive);
    void CommFailure(const std::exception& e, bool Interactive);
    // The short-reply check: false (beep, status bar, and a box when Interactive) when fewer
    // bytes came than asked for.
    bool CheckReplyLength(const TRegisterBytes& bytes, int registers, bool Interactive);
    void ShowDecodeFailures(const QStringList& failures);
    TdmMain& Catalogue() const { return *FContext.Catalogue; }

    TRegEditContext FContext;
    IRegEditHost& FHost;
    QPointer<TWaitBox2aDialog> FWaitBox;
    TWaitBox3Dialog* FProgressBox;
    std::unique_ptr<TRegEditDevice> FDevice;
    QPointer<QObject> FOwner;
    QDateTime FProgressStart;
    bool FSending = false;
    bool FDestroying = false;
    bool FValueColumnsLocked = false;
};
