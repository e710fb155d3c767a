#include "dlg_DiscoverSlaves.h"

#include "Guarded.h"
#include "Trace.h"
#include "UiService.h"
#include "Wait.h"
#include "app_info.h"
#include "header.h"
#include "pd_formutils.h"
#include "pd_linkfields.h"
#include "pd_modbus.h"
#include "pd_modbusutils.h"
#include "pd_portsettings.h"
#include "pd_suimsg.h"
#include "pd_utils.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
void ProcessMessages()
{
    QCoreApplication::processEvents();
}
} // namespace

TdlgDiscoverSlaves::TdlgDiscoverSlaves(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("dlgDiscoverSlaves"));
    const QString title = QStringLiteral("Discover Modbus Slaves");
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 12);
    layout->setSpacing(8);
    QLabel* lblTitle = NewLabel(this, "lblTitle", 12, true, palette().color(QPalette::WindowText));
    lblTitle->setText(title);
    layout->addWidget(lblTitle);

    spnStart = new TSpinEdit(this, "spnStart", 1, 65535, 1, 10, true);
    spnEnd = new TSpinEdit(this, "spnEnd", 1, 65535, 1, 10, true);
    cbxBaudRate = NewBaudRateList(this, "cbxBaudRate");
    spnTimeout = new TSpinEdit(this, "spnTimeout", 50, 10000, 50, 1000);
    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(10);
    fields->setVerticalSpacing(6);
    auto addField = [&](int row, int col, const QString& caption, QWidget* field) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(field);
        field->setMinimumWidth(110);
        fields->addWidget(label, row, col, Qt::AlignRight | Qt::AlignVCenter);
        fields->addWidget(field, row, col + 1);
    };
    addField(0, 0, QStringLiteral("Start Addr:"), spnStart);
    addField(0, 2, QStringLiteral("End Addr:"), spnEnd);
    addField(1, 0, QStringLiteral("Baud Rate:"), cbxBaudRate);
    addField(1, 2, QStringLiteral("Timeout (ms):"), spnTimeout);
    fields->setColumnStretch(4, 1);
    layout->addLayout(fields);

    lbxDisplay = new QListWidget(this);
    lbxDisplay->setObjectName(QStringLiteral("lbxDisplay"));
    lbxDisplay->setMinimumSize(460, 220);
    lbxDisplay->setUniformItemSizes(true);
    layout->addWidget(lbxDisplay, 1);

    auto* bottom = new QHBoxLayout;
    auto* hint = new QLabel(QStringLiteral("Double-click a discovered device to connect."), this);
    hint->setObjectName(QStringLiteral("lblHint"));
    bottom->addWidget(hint);
    bottom->addStretch();
    btnSearch = new QPushButton(QStringLiteral("Search"), this);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    btnSearch->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    for (QPushButton* b : {btnSearch, btnCancel, btnClose}) {
        b->setMinimumWidth(80);
        if (b != btnSearch)
            b->setAutoDefault(false);
        bottom->addWidget(b);
    }
    layout->addLayout(bottom);

    connectGuarded(btnSearch, &QPushButton::clicked, this, [this] { actStartExecute(); });
    connectGuarded(btnCancel, &QPushButton::clicked, this, [this] { actCancelExecute(); });
    connectGuarded(btnClose, &QPushButton::clicked, this, [this] { reject(); });
    connectGuarded(cbxBaudRate, &QComboBox::activated, this, [this] { cbxBaudRateChange(); });
    connectGuarded(lbxDisplay, &QListWidget::itemPressed, this, [this] { lbxDisplayClick(); });
    connect(lbxDisplay, &QListWidget::currentRowChanged, this, [this] {
        if (!FSelecting)
            guarded([&] { lbxDisplayClick(); });
    });
    connectGuarded(lbxDisplay, &QListWidget::itemDoubleClicked, this,
                   [this](QListWidgetItem* item) { lbxDisplayDblClick(item); });

    cbxBaudRate->setCurrentIndex(BaudRateToIndex(DeviceBaud));
    UpdateActions();
}

TdlgDiscoverSlaves::~TdlgDiscoverSlaves() = default;

bool TdlgDiscoverSlaves::Execute()
{
    return exec() == QDialog::Accepted;
}

int TdlgDiscoverSlaves::DefaultTimeout(int BaudIndex)
{
    return OptimalResponseTimeout(BaudIndex, 50, BaudIndex <= DefaultBaudIndex ? 1 : 0, 0);
}

void TdlgDiscoverSlaves::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (e->spontaneous())
        return;
    CentreOnMainWindow(this);
    guarded([&] {
        spnStart->setValue(ReadSettingInt(Settings::DiscoverRangeStart));
        spnEnd->setValue(ReadSettingInt(Settings::DiscoverRangeEnd));
        cbxBaudRate->setCurrentIndex(ValidBaudIndex(ReadSettingInt(Settings::DiscoverBaudIndex)));
        spnTimeout->setValue(
            ReadSettingInt(Settings::DiscoverTimeout, DefaultTimeout(cbxBaudRate->currentIndex())));
    });
}

void TdlgDiscoverSlaves::keyPressEvent(QKeyEvent* e)
{
    // Escape is the Close button, and does nothing while Close is disabled.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        btnClose->click();
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TdlgDiscoverSlaves::done(int result)
{
    guarded([&] {
        Scanning = false;
        AbortPendingRead();
        for (TSpinEdit* s : {spnStart, spnEnd, spnTimeout})
            s->interpretText();
        WriteSettingInt(Settings::DiscoverRangeStart, spnStart->value());
        WriteSettingInt(Settings::DiscoverRangeEnd, spnEnd->value());
        WriteSettingInt(Settings::DiscoverBaudIndex, ValidBaudIndex(cbxBaudRate->currentIndex()));
        WriteSettingInt(Settings::DiscoverTimeout, spnTimeout->value());
    });
    QDialog::done(result);
}

void TdlgDiscoverSlaves::AbortPendingRead()
{
    if (Modbus)
        Modbus->ImmediateAbort();
}

void TdlgDiscoverSlaves::cbxBaudRateChange()
{
    spnTimeout->setValue(DefaultTimeout(cbxBaudRate->currentIndex()));
}

void TdlgDiscoverSlaves::actStartExecute()
{
    if (spnEnd->value() < spnStart->value()) {
        MsgError(QStringLiteral("End address must be the same as or higher than start address."));
        return;
    }
    try {
        ScanRange();
    } catch (const EModbusAbort&) {
        ProcessMessages();
    }
}

void TdlgDiscoverSlaves::actCancelExecute()
{
    if (!Scanning)
        return;
    Scanning = false;
    AbortPendingRead();
}

void TdlgDiscoverSlaves::lbxDisplayClick()
{
    UserSelected = true;
}

void TdlgDiscoverSlaves::lbxDisplayDblClick(QListWidgetItem* item)
{
    UserSelected = true;
    Scanning = false;
    AbortPendingRead();
    if (!item)
        return;
    SelectedAddress = item->data(Qt::UserRole).toInt();
    SelectedBaud = SelectedBaudRate(cbxBaudRate);
    ProcessMessages();
    accept();
}

void TdlgDiscoverSlaves::UpdateActions()
{
    for (QWidget* w : std::initializer_list<QWidget*>{btnSearch, spnStart, spnEnd, cbxBaudRate,
                                                      spnTimeout, btnClose})
        w->setEnabled(!Scanning);
    btnCancel->setEnabled(Scanning);
}

void TdlgDiscoverSlaves::AddLine(int address, const QString& text)
{
    auto* item = new QListWidgetItem(text);
    item->setData(Qt::UserRole, address);
    FSelecting = true;
    lbxDisplay->addItem(item);
    FSelecting = false;
}

void TdlgDiscoverSlaves::SelectLine(int row)
{
    FSelecting = true;
    lbxDisplay->setCurrentRow(row);
    FSelecting = false;
}

void TdlgDiscoverSlaves::ScanRange()
{
    if (Scanning || !Modbus)
        return;
    TRACE_METHOD("TdlgDiscoverSlaves.ScanRange");
    TDispatchLog& dispatchLog = Modbus->Port()->comModbus().DispatchLog();
    const bool logging = AppInfo && AppInfo->HasDebugKey(kSwitchDispatchLogging);
    // Whatever ends the scan, the dialog is idle again afterwards: Search and Close usable.
    struct TScanState
    {
        TdlgDiscoverSlaves& dialog;
        TDispatchLog& log;
        bool logging;
        ~TScanState()
        {
            dialog.Scanning = false;
            dialog.UpdateActions();
            if (logging) {
                log.AddMarker(QStringLiteral("+++ End Discover Slaves +++"));
                log.SetLogging(TDispatchLogging::dlAppend);
            }
        }
    } state{*this, dispatchLog, logging};

    UserSelected = false;
    Scanning = true;
    UpdateActions();
    ProcessMessages();
    FSelecting = true;
    lbxDisplay->clear();
    FSelecting = false;
    Modbus->ClearAbortFlags();
    if (logging) {
        dispatchLog.SetLogging(TDispatchLogging::dlOn);
        dispatchLog.AddMarker(QStringLiteral("+++ Discover Slaves +++"));
    }
    const int baud = SelectedBaudRate(cbxBaudRate);
    if (baud != Modbus->Baud())
        Modbus->SetBaud(baud);

    const int count = spnEnd->value() - spnStart->value();
    for (int i = 0; i <= count && Scanning; ++i) {
        const int a = spnStart->value() + i;
        if (a == ReservedAddress || a == ReservedAddress16) {
            AddLine(a, QStringLiteral("Addr %1 - Reserved device address").arg(a));
            continue;
        }
        UpdateActions();
        const int timeout = spnTimeout->value();
        ProcessMessages();
        try {
            TSlaveIDInfo2 info;
            if (Modbus->ReadDeviceIdentification_BlockingWithTimeout(a, DeviceIdRegister, info,
                                                                     timeout, 0)) {
                UI().PlaySound(QStringLiteral("wavBtnOK"));
                AddLine(a,
                        Format(QStringLiteral("Addr %d: Serial No %s, Product ID %d, Firmware %s"),
                               a, info.SerialNo, info.ProductCode, info.FirmwareVersion));
            } else {
                // The master was told not to raise on a time-out.
                UI().PlaySound(QStringLiteral("wavButtonOver"));
                AddLine(a, QStringLiteral("Addr %1 - No response").arg(a));
            }
        } catch (const EModbusTimeout&) {
            UI().PlaySound(QStringLiteral("wavButtonOver"));
            AddLine(a, QStringLiteral("Addr %1 - No response").arg(a));
        }
        if (!UserSelected)
            SelectLine(i);
        DelayWithMessages(100);
        if (!Scanning || Wait::ShutdownRequested())
            break;
    }
}
