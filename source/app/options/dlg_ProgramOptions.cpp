#include "dlg_ProgramOptions.h"

#include "Guarded.h"
#include "Trace.h"
#include "UiService.h"
#include "app_info.h"
#include "dm_AccessQueue.h"
#include "frm_MainForm.h"
#include "hdr_wmessages.h"
#include "header.h"
#include "pd_baudsearch.h"
#include "pd_dailylog.h"
#include "pd_linkhooks.h"
#include "pd_middletier.h"
#include "pd_modbus.h"
#include "pd_suimsg.h"
#include "pd_utils.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// A widget may not outlive the application object, so the instance is freed explicitly at the
// end of the program, never by a static destructor.
QPointer<TdlgProgramOptions>& instance()
{
    static QPointer<TdlgProgramOptions> dialog;
    return dialog;
}

QSpinBox* newSpin(QWidget* parent, const char* name, int max)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->setRange(0, max);
    spin->setAlignment(Qt::AlignRight);
    spin->setMinimumWidth(90);
    return spin;
}

QCheckBox* newCheck(QWidget* parent, const char* name, const QString& caption)
{
    auto* check = new QCheckBox(caption, parent);
    check->setObjectName(QString::fromLatin1(name));
    return check;
}

void trace(const QString& key, const QString& value)
{
    Trace::Send(key + QStringLiteral(": ") + value);
}

QString boolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

// --- TRadioGroup -----------------------------------------------------------------------------

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent,
                         Qt::Orientation orientation)
    : QGroupBox(caption, parent), FGroup(new QButtonGroup(this))
{
    QBoxLayout* layout =
        orientation == Qt::Vertical ? static_cast<QBoxLayout*>(new QVBoxLayout) : new QHBoxLayout;
    setLayout(layout);
    layout->setSpacing(orientation == Qt::Vertical ? 4 : 18);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        b->setObjectName(QStringLiteral("item%1").arg(i));
        FGroup->addButton(b, i);
        layout->addWidget(b);
    }
    if (orientation == Qt::Horizontal)
        layout->addStretch();
    connect(FGroup, &QButtonGroup::idClicked, this, &TRadioGroup::Clicked);
}

int TRadioGroup::ItemIndex() const
{
    return FGroup->checkedId();
}

void TRadioGroup::SetItemIndex(int index)
{
    if (QAbstractButton* b = FGroup->button(index)) {
        b->setChecked(true);
        return;
    }
    // An exclusive group cannot uncheck its last button directly.
    FGroup->setExclusive(false);
    for (QAbstractButton* b : FGroup->buttons())
        b->setChecked(false);
    FGroup->setExclusive(true);
}

int TRadioGroup::Count() const
{
    return int(FGroup->buttons().size());
}

// --- TdlgProgramOptions ----------------------------------------------------------------------

TdlgProgramOptions& ProgramOptionsDialog()
{
    if (!instance())
        instance() = new TdlgProgramOptions;
    return *instance();
}

void FreeProgramOptionsDialog()
{
    delete instance().data();
}

TdlgProgramOptions::TdlgProgramOptions()
{
    setObjectName(QStringLiteral("dlgProgramOptions"));
    setWindowTitle(QStringLiteral("Program Options"));
    // The erase is the connected device's middle tier's; without a device there is nothing to
    // clear, and the watchdog reports that the operation did not complete.
    ClearEEPROMOperation = [] {
        if (!MiddleTier)
            throw Exception(QStringLiteral("No device is connected"));
        MiddleTier->ClearEEPROM();
    };
    auto* body = new QHBoxLayout(pnlMain);
    body->setContentsMargins(8, 8, 8, 8);
    body->setSpacing(10);

    trvOptions = new QTreeWidget(pnlMain);
    trvOptions->setObjectName(QStringLiteral("trvOptions"));
    trvOptions->setHeaderHidden(true);
    trvOptions->setItemsExpandable(false);
    trvOptions->setRootIsDecorated(false);
    trvOptions->setFixedWidth(160);
    trvOptions->setIndentation(14);
    trvOptions->setStyleSheet(QStringLiteral("QTreeView::item { padding: 3px 2px; }"));
    trvOptions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* root = new QTreeWidgetItem(trvOptions, {QStringLiteral("Options")});
    root->setIcon(0, style()->standardIcon(QStyle::SP_DirOpenIcon));
    body->addWidget(trvOptions);

    pgcOptions = new QStackedWidget(pnlMain);
    pgcOptions->setObjectName(QStringLiteral("pgcOptions"));
    body->addWidget(pgcOptions, 1);

    BuildGeneralPage();
    BuildAutorunPage();
    BuildCommunicationsPage();
    BuildDownloadingPage();
    BuildAdvancedPage();

    trvOptions->expandAll();
    pgcOptions->setCurrentIndex(0);
    trvOptions->setCurrentItem(root->child(0));
    connect(trvOptions, &QTreeWidget::currentItemChanged, this,
            [this] { guarded([&] { PageChanged(); }); });
    setMinimumSize(760, 480);
}

TdlgProgramOptions::~TdlgProgramOptions() = default;

QWidget* TdlgProgramOptions::NewPage(const QString& node, const QString& title,
                                     QStyle::StandardPixmap icon)
{
    auto* item = new QTreeWidgetItem(trvOptions->topLevelItem(0), {node});
    item->setIcon(0, style()->standardIcon(icon));
    auto* page = new QWidget(pgcOptions);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(8);
    auto* heading = new QLabel(title, page);
    heading->setObjectName(QStringLiteral("lblPageTitle"));
    QFont f = heading->font();
    f.setPointSizeF(f.pointSizeF() * 1.35);
    f.setBold(true);
    heading->setFont(f);
    heading->setStyleSheet(
        QStringLiteral("color: #660000; border-bottom: 2px solid #800000; padding-bottom: 4px;"));
    layout->addWidget(heading);
    pgcOptions->addWidget(page);
    return page;
}

void TdlgProgramOptions::BuildGeneralPage()
{
    tsGeneral = NewPage(QStringLiteral("General"), QStringLiteral("General Options"),
                        QStyle::SP_ComputerIcon);
    tsGeneral->setObjectName(QStringLiteral("tsGeneral"));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Device clock synchronization threshold"), tsGeneral));
    edtTimeSyncThreshold = newSpin(tsGeneral, "edtTimeSyncThreshold", 1000000);
    row->addWidget(edtTimeSyncThreshold);
    row->addWidget(new QLabel(QStringLiteral("sec"), tsGeneral));
    row->addStretch();
    auto* layout = static_cast<QVBoxLayout*>(tsGeneral->layout());
    layout->addLayout(row);
    auto* hint = new QLabel(QStringLiteral("When a device is connected and its clock differs from "
                                           "the computer's by more than this, the program offers "
                                           "to synchronize it."),
                            tsGeneral);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: #606060;"));
    layout->addWidget(hint);
    layout->addStretch();
}

void TdlgProgramOptions::BuildAutorunPage()
{
    tsAutorun =
        NewPage(QStringLiteral("Autorun"), QStringLiteral("Autorun Options"), QStyle::SP_MediaPlay);
    tsAutorun->setObjectName(QStringLiteral("tsAutorun"));
    rgpAutorunOptions = new TRadioGroup(
        QStringLiteral(" Autorun Options "),
        {QStringLiteral("Launch the Configuration Wizard"), QStringLiteral("Go to RV-500 Main"),
         QStringLiteral("Go to Advanced Access"), QStringLiteral("Download all logs"),
         QStringLiteral("Download only new logs"), QStringLiteral("Upload a configuration")},
        tsAutorun);
    rgpAutorunOptions->setObjectName(QStringLiteral("rgpAutorunOptions"));
    chkAlwaysDoAction = newCheck(tsAutorun, "chkAlwaysDoAction",
                                 QStringLiteral("Always do the selected action on connection"));
    auto* layout = static_cast<QVBoxLayout*>(tsAutorun->layout());
    layout->addWidget(rgpAutorunOptions);
    layout->addWidget(chkAlwaysDoAction);
    layout->addStretch();
}

void TdlgProgramOptions::BuildCommunicationsPage()
{
    tsCOMPort = NewPage(QStringLiteral("Communications"), QStringLiteral("Communications Options"),
                        QStyle::SP_DriveNetIcon);
    tsCOMPort->setObjectName(QStringLiteral("tsCOMPort"));
    auto* layout = static_cast<QVBoxLayout*>(tsCOMPort->layout());

    auto* baudRow = new QHBoxLayout;
    baudRow->addWidget(new QLabel(QStringLiteral("Current link baud rate:"), tsCOMPort));
    lblCurrentLinkBaud = new QLabel(tsCOMPort);
    lblCurrentLinkBaud->setObjectName(QStringLiteral("lblCurrentLinkBaud"));
    QFont bold = lblCurrentLinkBaud->font();
    bold.setBold(true);
    lblCurrentLinkBaud->setFont(bold);
    baudRow->addWidget(lblCurrentLinkBaud);
    baudRow->addStretch();
    layout->addLayout(baudRow);

    chkAlwaysExpressConnect =
        newCheck(tsCOMPort, "chkAlwaysExpressConnect",
                 QStringLiteral("Always attempt Express Connect on program start-up"));
    layout->addWidget(chkAlwaysExpressConnect);

    auto* timing = new QGroupBox(QStringLiteral(" Timing Parameters "), tsCOMPort);
    timing->setObjectName(QStringLiteral("grpTimingParameters"));
    auto* grid = new QGridLayout(timing);
    grid->setHorizontalSpacing(8);
    grid->addWidget(new QLabel(QStringLiteral("Presend Delay"), timing), 0, 0);
    // The master holds the pre-send delay in 16 bits: the field takes what it can keep.
    edtPresendDelay = newSpin(timing, "edtPresendDelay", 65535);
    edtPresendDelay->setToolTip(QStringLiteral("0 to 65535 msec"));
    grid->addWidget(edtPresendDelay, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("msec"), timing), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Number of Retries"), timing), 1, 0);
    edtRetryCount = newSpin(timing, "edtRetryCount", 1000);
    grid->addWidget(edtRetryCount, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Timeout Period"), timing), 2, 0);
    edtTimeout = newSpin(timing, "edtTimeout", 1000000);
    grid->addWidget(edtTimeout, 2, 1);
    lblPeriodTypeUnits = new QLabel(timing);
    lblPeriodTypeUnits->setObjectName(QStringLiteral("lblPeriodTypeUnits"));
    grid->addWidget(lblPeriodTypeUnits, 2, 2, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Timeout Period Type"), timing), 3, 0);
    rgpTimeoutPeriodType = new TRadioGroup({}, {QStringLiteral("Optimal"), QStringLiteral("Fixed")},
                                           timing, Qt::Horizontal);
    rgpTimeoutPeriodType->setObjectName(QStringLiteral("rgpTimeoutPeriodType"));
    rgpTimeoutPeriodType->setFlat(true);
    rgpTimeoutPeriodType->setStyleSheet(QStringLiteral("QGroupBox { border: none; }"));
    rgpTimeoutPeriodType->layout()->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(rgpTimeoutPeriodType, 3, 1, 1, 2);
    btnResetDefaults = new QPushButton(QStringLiteral("Reset to Defaults"), timing);
    btnResetDefaults->setObjectName(QStringLiteral("btnResetDefaults"));
    grid->addWidget(btnResetDefaults, 0, 3, Qt::AlignRight);
    grid->setColumnStretch(3, 1);
    layout->addWidget(timing);

    chkTurboCommMode =
        newCheck(tsCOMPort, "chkTurboCommMode",
                 QStringLiteral("Attempt auto-negotiation of fastest baud rate on device connect"));
    layout->addWidget(chkTurboCommMode);
    auto* sessionRow = new QHBoxLayout;
    chkUseBaudSessions = newCheck(tsCOMPort, "chkUseBaudSessions", {});
    sessionRow->addWidget(chkUseBaudSessions);
    sessionRow->addStretch();
    btnTestBaudRates = new QPushButton(QStringLiteral("Test Now"), tsCOMPort);
    btnTestBaudRates->setObjectName(QStringLiteral("btnTestBaudRates"));
    btnTestBaudRates->setMinimumWidth(90);
    sessionRow->addWidget(btnTestBaudRates);
    layout->addLayout(sessionRow);
    chkToggleRTS = newCheck(tsCOMPort, "chkToggleRTS",
                            QStringLiteral("Toggle RTS line for RS-485 adapter transmit control"));
    layout->addWidget(chkToggleRTS);
    chkEnableExtAddressSupport =
        newCheck(tsCOMPort, "chkEnableExtAddressSupport",
                 QStringLiteral("Enable Modbus address support for firmware versions 1.06 - 1.08"));
    layout->addWidget(chkEnableExtAddressSupport);
    layout->addStretch();

    connect(rgpTimeoutPeriodType, &TRadioGroup::Clicked, this,
            [this](int index) { guarded([&] { TimeoutTypeClicked(index); }); });
    connect(btnResetDefaults, &QPushButton::clicked, this,
            [this] { guarded([&] { ResetToDefaults(); }); });
    connect(chkUseBaudSessions, &QCheckBox::toggled, this,
            [this] { guarded([&] { FormUpdate(); }); });
    connect(btnTestBaudRates, &QPushButton::clicked, this,
            [this] { guarded([&] { TestNowClick(); }); });
}

void TdlgProgramOptions::BuildDownloadingPage()
{
    tsDownloading = NewPage(QStringLiteral("Downloading"), QStringLiteral("Downloading Options"),
                            QStyle::SP_ArrowDown);
    tsDownloading->setObjectName(QStringLiteral("tsDownloading"));
    rgpAutosaveLogFileType =
        new TRadioGroup(QStringLiteral(" Auto-save log file type "),
                        {QStringLiteral("CSV - Comma-separated values text file"),
                         QStringLiteral("XLS - MS Excel file")},
                        tsDownloading);
    rgpAutosaveLogFileType->setObjectName(QStringLiteral("rgpAutosaveLogFileType"));
    chkAlwaysMarkAsRead =
        newCheck(tsDownloading, "chkAlwaysMarkAsRead",
                 QStringLiteral("Automatically mark new records as read after downloading"));
    chkUseQuoteDelimiter =
        newCheck(tsDownloading, "chkUseQuoteDelimiter",
                 QStringLiteral("Use quote character (\") as a delimiter in CSV file exports"));
    chkRoundFlowValues =
        newCheck(tsDownloading, "chkRoundFlowValues",
                 QStringLiteral(
                     "Round flow values to number of decimal places set for Flow Volume Display"));
    auto* layout = static_cast<QVBoxLayout*>(tsDownloading->layout());
    layout->addWidget(rgpAutosaveLogFileType);
    layout->addWidget(chkAlwaysMarkAsRead);
    layout->addWidget(chkUseQuoteDelimiter);
    layout->addWidget(chkRoundFlowValues);
    layout->addStretch();
}

void TdlgProgramOptions::BuildAdvancedPage()
{
    tsAdvanced = NewPage(QStringLiteral("Advanced"), QStringLiteral("Advanced Options"),
                         QStyle::SP_FileDialogDetailedView);
    tsAdvanced->setObjectName(QStringLiteral("tsAdvanced"));
    auto* layout = static_cast<QVBoxLayout*>(tsAdvanced->layout());

    auto* eeprom = new QGroupBox(QStringLiteral(" EEPROM Memory "), tsAdvanced);
    eeprom->setObjectName(QStringLiteral("grpEEPROM"));
    auto* eepromRow = new QHBoxLayout(eeprom);
    auto* warningIcon = new QLabel(eeprom);
    warningIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    eepromRow->addWidget(warningIcon, 0, Qt::AlignTop);
    auto* warning = new QLabel(
        QStringLiteral(
            "Warning: Clearing the device EEPROM will delete all settings and log records."),
        eeprom);
    warning->setObjectName(QStringLiteral("lblEEPROMWarning"));
    warning->setWordWrap(true);
    warning->setStyleSheet(QStringLiteral("color: #800000;"));
    eepromRow->addWidget(warning, 1);
    btnClearEEPROM = new QPushButton(QStringLiteral("Clear EEPROM"), eeprom);
    btnClearEEPROM->setObjectName(QStringLiteral("btnClearEEPROM"));
    btnClearEEPROM->setMinimumWidth(100);
    eepromRow->addWidget(btnClearEEPROM, 0, Qt::AlignVCenter);
    layout->addWidget(eeprom);

    auto* access = new QGroupBox(QStringLiteral(" Advanced Access "), tsAdvanced);
    access->setObjectName(QStringLiteral("grpAdvancedAccess"));
    auto* accessLayout = new QVBoxLayout(access);
    accessLayout->addWidget(new QLabel(QStringLiteral("Data logging filename:"), access));
    auto* fileRow = new QHBoxLayout;
    fileRow->setSpacing(2);
    edtDataLogFilename = new QLineEdit(access);
    edtDataLogFilename->setObjectName(QStringLiteral("edtDataLogFilename"));
    fileRow->addWidget(edtDataLogFilename, 1);
    btnDataLogFilename = new QToolButton(access);
    btnDataLogFilename->setObjectName(QStringLiteral("btnDataLogFilename"));
    btnDataLogFilename->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    btnDataLogFilename->setToolTip(QStringLiteral("Set Auto Logging Filename"));
    fileRow->addWidget(btnDataLogFilename);
    accessLayout->addLayout(fileRow);
    chkAutoLogging =
        newCheck(access, "chkAutoLogging", QStringLiteral("Automatically log data polls"));
    accessLayout->addWidget(chkAutoLogging);
    layout->addWidget(access);
    layout->addStretch();

    connect(btnClearEEPROM, &QPushButton::clicked, this,
            [this] { guarded([&] { ClearEEPROMClick(); }); });
    connect(btnDataLogFilename, &QToolButton::clicked, this,
            [this] { guarded([&] { ChooseDataLogFile(); }); });
}

// --- Running ---------------------------------------------------------------------------------

bool TdlgProgramOptions::Execute()
{
    ReturnToWelcome = false;
    SavedBaudSessionOpen = BaudSessionOpen;
    SavedNegotiatedBaud = NegotiatedBaud;
    LoadControls();
    trvOptions->expandAll();
    btnClearEEPROM->setEnabled(AllowClearEEPROM && ClearEEPROMOperation);
    btnTestBaudRates->setEnabled(AllowTestBaudRates);
    bool ok = false;
    {
        // The dialog's own requests run on a queue of its own, with the device's baud session
        // kept while they run; the queue goes with the dialog, whatever happens.
        struct TQueueScope
        {
            TdlgProgramOptions& dialog;
            ~TQueueScope() { dialog.OptionsQueue.reset(); }
        } scope{*this};
        OptionsQueue = std::make_unique<TdmAccessQueue>();
        OptionsQueue->QueueName = QStringLiteral("OPTIONS");
        OptionsQueue->SessionsSuspended = false;
        ok = TdlgEditorBase::Execute();
    }
    DelayWithMessages(0);
    return ok;
}

void TdlgProgramOptions::LoadControls()
{
    FLoading = true;
    const TAppInfo& info = *AppInfo;
    edtTimeSyncThreshold->setValue(info.Read(Settings::ClockSyncThreshold));
    rgpAutorunOptions->SetItemIndex(info.Read(Settings::AutorunSelectedAction));
    chkAlwaysDoAction->setChecked(info.Read(Settings::AutorunAlwaysDoSelected));
    chkAlwaysExpressConnect->setChecked(info.Read(Settings::ExpressOnStartup));
    chkTurboCommMode->setChecked(info.Read(Settings::AutoNegotiateOnConnect));
    chkToggleRTS->setChecked(info.Read(Settings::ModbusUseRTSControl));
    edtPresendDelay->setValue(info.Read(Settings::ModbusPresendDelay));
    edtRetryCount->setValue(info.Read(Settings::ModbusRetries));
    chkEnableExtAddressSupport->setChecked(info.Read(Settings::ModbusExtAddressSupport));
    // Any type but 0 is the fixed time-out, as the master reads it.
    const bool optimal = info.Read(Settings::ModbusTimeoutType) == 0;
    FShownTimeoutType = optimal ? 0 : 1;
    rgpTimeoutPeriodType->SetItemIndex(FShownTimeoutType);
    EditTimeoutExtend = info.Read(Settings::ModbusTimeoutExtend);
    EditFixedTimeout = info.Read(Settings::ModbusTimeout);
    edtTimeout->setValue(optimal ? EditTimeoutExtend : EditFixedTimeout);
    rgpAutosaveLogFileType->SetItemIndex(info.Read(Settings::ArchiveAutosaveFileType));
    chkAlwaysMarkAsRead->setChecked(info.Read(Settings::ArchiveAlwaysMarkAsRead));
    chkUseQuoteDelimiter->setChecked(info.Read(Settings::ArchiveUseQuoteDelimiterForCSV));
    chkRoundFlowValues->setChecked(info.Read(Settings::ArchiveRoundFlowValues));
    // A name without a folder is shown where the log really goes.
    const QString logFile = info.DataLogFileName(info.Read(Settings::LogFilename));
    edtDataLogFilename->setText(logFile);
    edtDataLogFilename->setToolTip(logFile);
    chkAutoLogging->setChecked(info.Read(Settings::AutoLogging));
    chkUseBaudSessions->setChecked(SavedBaudSessionOpen);
    NegotiatedBaud = SavedNegotiatedBaud;
    FLoading = false;
    FormUpdate();
}

void TdlgProgramOptions::SaveControls()
{
    TAppInfo& info = *AppInfo;
    bool written = true;
    const auto writeInt = [&](const TSetting<int>& setting, int value) {
        written = info.Write(setting, value) && written;
        trace(setting.Key, QString::number(value));
    };
    const auto writeBool = [&](const TSetting<bool>& setting, bool value) {
        written = info.Write(setting, value) && written;
        trace(setting.Key, boolText(value));
    };
    writeInt(Settings::ClockSyncThreshold, edtTimeSyncThreshold->value());
    // With no action chosen (none stored that the group knows) the stored one stays.
    if (rgpAutorunOptions->ItemIndex() >= 0)
        writeInt(Settings::AutorunSelectedAction, rgpAutorunOptions->ItemIndex());
    writeBool(Settings::AutorunAlwaysDoSelected, chkAlwaysDoAction->isChecked());
    writeBool(Settings::ExpressOnStartup, chkAlwaysExpressConnect->isChecked());
    writeBool(Settings::AutoNegotiateOnConnect, chkTurboCommMode->isChecked());
    writeBool(Settings::ModbusUseRTSControl, chkToggleRTS->isChecked());
    writeInt(Settings::ModbusPresendDelay, edtPresendDelay->value());
    writeInt(Settings::ModbusRetries, edtRetryCount->value());
    writeBool(Settings::ModbusExtAddressSupport, chkEnableExtAddressSupport->isChecked());
    writeInt(Settings::ModbusTimeoutType, rgpTimeoutPeriodType->ItemIndex());
    writeInt(Settings::ModbusTimeoutExtend, EditTimeoutExtend);
    writeInt(Settings::ModbusTimeout, EditFixedTimeout);
    if (rgpAutosaveLogFileType->ItemIndex() >= 0)
        writeInt(Settings::ArchiveAutosaveFileType, rgpAutosaveLogFileType->ItemIndex());
    writeBool(Settings::ArchiveAlwaysMarkAsRead, chkAlwaysMarkAsRead->isChecked());
    writeBool(Settings::ArchiveUseQuoteDelimiterForCSV, chkUseQuoteDelimiter->isChecked());
    writeBool(Settings::ArchiveRoundFlowValues, chkRoundFlowValues->isChecked());
    const QString logFile = info.DataLogFileName(edtDataLogFilename->text());
    edtDataLogFilename->setText(logFile);
    written = info.Write(Settings::LogFilename, logFile) && written;
    trace(Settings::LogFilename.Key, logFile);
    writeBool(Settings::AutoLogging, chkAutoLogging->isChecked());
    // The options still take effect for this session; the user learns they will not last.
    if (!written)
        MsgError(
            QStringLiteral("The program options could not be saved in %1.\r%2")
                .arg(QDir::toNativeSeparators(info.IniFileName()), info.IniFile().LastError()));
    BaudSessionOpen = chkUseBaudSessions->isChecked();
    trace(QStringLiteral("UseBaudSessions"), boolText(BaudSessionOpen));
}

void TdlgProgramOptions::ApplyToProgram() const
{
    AutoNegotiateEnabled = chkTurboCommMode->isChecked();
    OptimalTimeout = rgpTimeoutPeriodType->ItemIndex() == 0;
    FixedTimeout = EditFixedTimeout;
    TimeoutExtend = EditTimeoutExtend;
    AutoLogFileName =
        AppInfo ? AppInfo->DataLogFileName(edtDataLogFilename->text()) : edtDataLogFilename->text();
    ExtAddressingEnabled = chkEnableExtAddressSupport->isChecked();
    if (Modbus) {
        Modbus->SetUseRTSControl(chkToggleRTS->isChecked());
        Modbus->SetPresendDelay(std::uint32_t(edtPresendDelay->value()));
        Modbus->SetRetries(edtRetryCount->value());
        Modbus->SetTimeout(EditFixedTimeout);
    }
}

void TdlgProgramOptions::FormUpdate()
{
    const bool session = chkUseBaudSessions->isChecked();
    lblCurrentLinkBaud->setText(session ? QStringLiteral("%1 baud (auto)").arg(NegotiatedBaud)
                                        : QStringLiteral("%1 baud").arg(DeviceBaud));
    lblPeriodTypeUnits->setText(rgpTimeoutPeriodType->ItemIndex() == 0
                                    ? QStringLiteral("% extend optimal timeout periods")
                                    : QStringLiteral("msec"));
    chkUseBaudSessions->setText(
        QStringLiteral("Enable auto-negotiated baud rate (%1 baud)").arg(NegotiatedBaud));
}

// --- One box, two values ---------------------------------------------------------------------

void TdlgProgramOptions::TimeoutTypeClicked(int index)
{
    if (FLoading || index == FShownTimeoutType)
        return;
    FShownTimeoutType = index;
    // The box holds the value of the type it showed until now; the other type's value returns.
    if (index == 0) {
        EditFixedTimeout = edtTimeout->value();
        edtTimeout->setValue(EditTimeoutExtend);
    } else {
        EditTimeoutExtend = edtTimeout->value();
        edtTimeout->setValue(EditFixedTimeout);
    }
    FormUpdate();
}

void TdlgProgramOptions::StoreTimeoutBox()
{
    if (rgpTimeoutPeriodType->ItemIndex() == 0)
        EditTimeoutExtend = edtTimeout->value();
    else
        EditFixedTimeout = edtTimeout->value();
}

void TdlgProgramOptions::ResetToDefaults()
{
    UI().PlaySound(QStringLiteral("wavClick"));
    FLoading = true;
    edtPresendDelay->setValue(Settings::ModbusPresendDelay.Default);
    edtRetryCount->setValue(Settings::ModbusRetries.Default);
    FShownTimeoutType = 0;
    rgpTimeoutPeriodType->SetItemIndex(0);
    edtTimeout->setValue(0);
    EditTimeoutExtend = 0;
    EditFixedTimeout = Settings::ModbusTimeout.Default;
    FLoading = false;
    FormUpdate();
}

void TdlgProgramOptions::PageChanged()
{
    QTreeWidgetItem* node = trvOptions->currentItem();
    if (!node || !node->parent())
        return;
    if (isVisible())
        UI().PlaySound(QStringLiteral("wavClick"));
    pgcOptions->setCurrentIndex(node->parent()->indexOfChild(node));
}

void TdlgProgramOptions::ChooseDataLogFile()
{
    const QString current = AppInfo->DataLogFileName(edtDataLogFilename->text());
    const std::optional<QString> chosen = UI().FileNamePrompt(
        true, QStringLiteral("Set Auto Logging Filename"), QFileInfo(current).absolutePath(),
        QStringLiteral("Data Log File (*.log)|*.LOG"));
    if (!chosen || chosen->isEmpty())
        return;
    QString name = *chosen;
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".LOG");
    edtDataLogFilename->setText(name);
    edtDataLogFilename->setToolTip(name);
}

// --- OK and Cancel ---------------------------------------------------------------------------

bool TdlgProgramOptions::NumberFieldsAreValid()
{
    for (auto* spin : findChildren<QSpinBox*>()) {
        bool ok = false;
        const int value = spin->cleanText().trimmed().toInt(&ok);
        if (ok && value >= spin->minimum() && value <= spin->maximum())
            continue;
        for (int i = 0; i < pgcOptions->count(); ++i)
            if (pgcOptions->widget(i)->isAncestorOf(spin))
                if (QTreeWidgetItem* root = trvOptions->topLevelItem(0); root && root->child(i))
                    trvOptions->setCurrentItem(root->child(i));
        MsgWarningFmt(QStringLiteral("Please enter a number from %d to %d."), spin->minimum(),
                      spin->maximum());
        spin->setFocus();
        spin->selectAll();
        return false;
    }
    return true;
}

void TdlgProgramOptions::accept()
{
    if (!NumberFieldsAreValid())
        return;
    Trace::Send(QStringLiteral("[OK Program Options]"));
    StoreTimeoutBox();
    SaveControls();
    TdlgEditorBase::accept();
    // A device still running a baud session goes back to its own rate.
    if (!chkUseBaudSessions->isChecked() && SavedBaudSessionOpen)
        Link::CloseSessionAuto();
}

void TdlgProgramOptions::reject()
{
    Trace::Send(QStringLiteral("[Cancel Program Options]"));
    LoadControls();
    TdlgEditorBase::reject();
}

// --- Device work -----------------------------------------------------------------------------

void TdlgProgramOptions::Queue(const QString& operation, void (TdlgProgramOptions::*callback)(),
                               bool promptOnError, bool needsSession, TRequestPlace place)
{
    if (!OptionsQueue)
        return;
    TQueueCallback run = [this, callback](QObject*, TQueueArgument&) { (this->*callback)(); };
    const QString source = QStringLiteral("OPTIONS");
    if (place == TRequestPlace::Front)
        OptionsQueue->AddToFrontOfQueue(this, source, operation, std::move(run), promptOnError, 0,
                                        needsSession);
    else
        OptionsQueue->AddToDeviceAccessQueue(this, source, operation, std::move(run), promptOnError,
                                             0, needsSession);
}

void TdlgProgramOptions::TestNowClick()
{
    UI().PlaySound(QStringLiteral("wavClick"));
    Queue(QStringLiteral("TESTBAUDRATES"), &TdlgProgramOptions::Queued_TestBaudRates, true, false);
}

int TdlgProgramOptions::NegotiateBestBaudRate()
{
    if (!Modbus)
        return kBaudSearchFailed;
    const TBaudSearchOptions options{QStringLiteral("NegotiateBestBaudRate"), true, true};
    return SearchBestBaudRate(*Modbus, *dlgWaitBox, CurrentBaudSearchLink(*Modbus), options);
}

void TdlgProgramOptions::Queued_TestBaudRates()
{
    const int n = NegotiateBestBaudRate();
    OptionsQueue->AgeLastAccess();
    if (n == kBaudSearchCancelled) {
        MsgInformation(QStringLiteral("Baud rate negotiation cancelled."));
        return;
    }
    if (n == kBaudSearchFailed) {
        MsgError(
            QStringLiteral("Baud rate negotiation failed. Please check connection and try again."));
        return;
    }
    NegotiatedBaud = n;
    FormUpdate();
    const bool use = MsgConfirm(
        QStringLiteral(
            "The current device connection will support a baud rate of %1 baud. The program can "
            "use this auto-negotiated baud rate for the device communications link, independently "
            "of the baud rate set in the instrument.\r\r(Note: If the auto-negotiated baud rate is "
            "used, the device will resume communications at the baud rate set in the device within "
            "10 seconds of being disconnected from the program.)\r\r\rDo you wish to use the "
            "auto-negotiated baud rate now?\r\rClick Yes to use the auto-negotiated %1 baud "
            "rate\rClick No to use the device configured %2 baud rate")
            .arg(n)
            .arg(DeviceBaud));
    chkUseBaudSessions->setChecked(use);
    FormUpdate();
}

void TdlgProgramOptions::ClearEEPROMClick()
{
    UI().PlaySound(QStringLiteral("wavClick"));
    if (!MsgConfirm(QStringLiteral(
            "This function will clear all configuration, flow, and archive data. This may take "
            "several minutes to run. When this operation completes, the program will return to the "
            "Welcome screen.\r\rNOTE: Do NOT press any buttons on the faceplate of the device "
            "during this operation!\r\rProceed?")))
        return;
    Queue(QStringLiteral("CLEAREEPROM"), &TdlgProgramOptions::Queued_ClearEEPROM, true, true);
}

void TdlgProgramOptions::Queued_ClearEEPROM()
{
    ClearEEPROMDone = false;
    // Runs right after this request, also when it fails and the queue is flushed.
    Queue(QStringLiteral("CLEAREEPROMWATCHDOG"), &TdlgProgramOptions::Queued_ClearEEPROMWatchdog,
          true, false, TRequestPlace::Front);
    if (!ClearEEPROMOperation)
        return; // the watchdog reports it
    ClearEEPROMOperation();
    ClearEEPROMDone = true;
    OptionsQueue->AgeLastAccess();
    if (AccessQueue)
        AccessQueue->AgeLastAccess();
    LogLinkSettings();
    WellName = QStringLiteral("NO_WELLNAME");
    PostMessage(frmMainForm, WM_SETMAINCAPTION, 0, 0,
                AppTitle + QStringLiteral(" - <No Well Name>"));
    ReturnToWelcome = true;
    reject();
}

void TdlgProgramOptions::Queued_ClearEEPROMWatchdog()
{
    if (!ClearEEPROMDone)
        MsgError(QStringLiteral(
            "The Clear EEPROM operation did not complete successfully. Please try again, and "
            "contact technical support if this condition persists."));
}

void TdlgProgramOptions::LogLinkSettings()
{
    DiskLogFmt(QStringLiteral("Slave Addr: %d, Baud: %d"), ConnectedSlaveAddress, DeviceBaud);
}
