/*
 * Builds the system page in two columns: the read-only product identity on the left, the settings
 * and clock groups on the right. The identity edits are written directly in OnPutUIData from the
 * device values. The key lock, code, LCD contrast and contract hour go through the page binding,
 * with the code edit and contrast meter kept in step by OnUpdatePageControls. The clock button
 * only calls the request set by SetClockSyncRequest, and ShowDeviceTime writes the device's clock
 * into the two read-only edits.
 */
#include "pg_SystemConfig.h"

#include "Guarded.h"
#include "pc_SystemConfig.h"
#include "pd_configfile.h"
#include "pd_modbusutils.h"
#include "pd_pageregistry.h"
#include "pd_valueaccessors.h"
#include "pd_viewlists.h"
#include "pg_PageWidgets.h"

#include <QCheckBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

TpgSystemConfig::TpgSystemConfig(TValueAccessors& values, QWidget* parent)
    : TDevicePage(PageTable(dpSystemConfig), values, parent)
{
    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    left->addWidget(buildIdentity());
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(buildSettings());
    right->addWidget(buildDateAndTime());
    right->addStretch();
    // The stretch factors 2 and 3 give the left column two fifths of the spare width and the right
    // column three fifths.
    top->addLayout(left, 2);
    top->addLayout(right, 3);
    // The contract-hour items are filled before the binding, so their index data exists before any
    // bound value is selected.
    FillListCombo(cbxSC_ContractHour, ViewLists::ContractHours());
    Bind()
        .Check(rvKeypadLockEnable, chkSC_KeyLock)
        .CodeText(rvKeypadLockCode, edtSC_KeyLockCode, KeyLockCodeText, KeyLockCodeFromText,
                  KeyLockCodeDigits, KeyLockCodeCaption, KeyLockCodeAccepts)
        .Position(rvLcdContrast, trkSC_LCDContrast, ContrastPosition, ContrastFromPosition)
        .ListCombo(rvContractHour, cbxSC_ContractHour);
    connect(btnSC_SyncToComputerTime, &QPushButton::clicked, this, [this] {
        guarded([this] {
            // With no request set, a click does nothing.
            if (FClockSyncRequest)
                FClockSyncRequest();
        });
    });
}

void TpgSystemConfig::OnPutUIData()
{
    const TValueAccessors& values = Values();
    // One product code gives both the product name and the revision text.
    const int code = values.GetIntValue(rvProductCode);
    edtSC_ProductName->setText(DeviceTypeName(code));
    edtSC_ProductRev->setText(ProductRevText(code));
    edtSC_FirmwareVersion->setText(FirmwareVersionText(values.GetIntValue(rvFirmwareVersion)));
    edtSC_ManuDate->setText(MonthYearDateText(values.GetIntValue(rvManufactureDate)));
    edtSC_SalesDate->setText(MonthYearDateText(values.GetIntValue(rvSalesDate)));
    // The serial number text is built from the two separate high and low values.
    edtSC_SerialNo->setText(SerialNumberText(values.GetIntValue(rvSerialNumberHigh),
                                             values.GetIntValue(rvSerialNumberLow)));
    // The unbound identity edits are filled first, then the base class fills the bound controls.
    TDevicePage::OnPutUIData();
}

void TpgSystemConfig::OnUpdatePageControls()
{
    // The code can be edited only while the key lock is checked.
    edtSC_KeyLockCode->setEnabled(chkSC_KeyLock->isChecked());
    // The meter's range differs from the slider's, so its level comes from ContrastMeterLevel
    // rather than the raw slider position.
    mtrSC_LCDContrast->setValue(ContrastMeterLevel(trkSC_LCDContrast->value()));
}

QGroupBox* TpgSystemConfig::buildIdentity()
{
    QFormLayout* form = nullptr;
    auto* group = MakeGroup(this, "grpSC_Identity", QStringLiteral(" Product "), form);
    edtSC_ProductName = MakeEdit(group, "edtSC_ProductName", true);
    edtSC_ProductRev = MakeEdit(group, "edtSC_ProductRev", true);
    edtSC_FirmwareVersion = MakeEdit(group, "edtSC_FirmwareVersion", true);
    edtSC_ManuDate = MakeEdit(group, "edtSC_ManuDate", true);
    edtSC_SalesDate = MakeEdit(group, "edtSC_SalesDate", true);
    edtSC_SerialNo = MakeEdit(group, "edtSC_SerialNo", true);
    form->addRow(QStringLiteral("Product Name"), edtSC_ProductName);
    form->addRow(QStringLiteral("Product Revision"), edtSC_ProductRev);
    form->addRow(QStringLiteral("Firmware Version"), edtSC_FirmwareVersion);
    form->addRow(QStringLiteral("Manufacture Date"), edtSC_ManuDate);
    form->addRow(QStringLiteral("Sales Date"), edtSC_SalesDate);
    form->addRow(QStringLiteral("Serial Number"), edtSC_SerialNo);
    return group;
}

QGroupBox* TpgSystemConfig::buildSettings()
{
    QFormLayout* form = nullptr;
    auto* group = MakeGroup(this, "grpSC_Settings", QStringLiteral(" System Settings "), form);

    chkSC_KeyLock = MakeNamed<QCheckBox>(group, "chkSC_KeyLock");
    chkSC_KeyLock->setText(QStringLiteral("Enabled"));
    edtSC_KeyLockCode = MakeEdit(group, "edtSC_KeyLockCode");
    // An empty code edit shows "0000" only as a hint, not as text.
    edtSC_KeyLockCode->setPlaceholderText(QStringLiteral("0000"));
    edtSC_KeyLockCode->setMaximumWidth(80);
    auto* lock = new QHBoxLayout;
    lock->addWidget(chkSC_KeyLock);
    lock->addWidget(new QLabel(QStringLiteral("Code"), group));
    lock->addWidget(edtSC_KeyLockCode);
    lock->addStretch();
    form->addRow(QStringLiteral("Keypad Lock"), lock);

    trkSC_LCDContrast = MakeNamed<QSlider>(group, "trkSC_LCDContrast");
    trkSC_LCDContrast->setOrientation(Qt::Horizontal);
    // The slider runs from 0 to 31, with a tick every second step.
    trkSC_LCDContrast->setRange(0, 31);
    trkSC_LCDContrast->setTickPosition(QSlider::TicksBelow);
    trkSC_LCDContrast->setTickInterval(2);
    mtrSC_LCDContrast = MakeNamed<QProgressBar>(group, "mtrSC_LCDContrast");
    // The meter runs from 1 to 16, with no text, so it shows only a level.
    mtrSC_LCDContrast->setRange(1, 16);
    mtrSC_LCDContrast->setTextVisible(false);
    mtrSC_LCDContrast->setMaximumHeight(12);
    auto* contrast = new QVBoxLayout;
    auto* slider = new QHBoxLayout;
    slider->addWidget(new QLabel(QStringLiteral("lighter"), group));
    slider->addWidget(trkSC_LCDContrast, 1);
    slider->addWidget(new QLabel(QStringLiteral("darker"), group));
    contrast->addLayout(slider);
    contrast->addWidget(mtrSC_LCDContrast);
    form->addRow(QStringLiteral("LCD Contrast"), contrast);

    cbxSC_ContractHour = MakeNamed<QComboBox>(group, "cbxSC_ContractHour");
    form->addRow(QStringLiteral("Contract Hour"), cbxSC_ContractHour);
    return group;
}

QGroupBox* TpgSystemConfig::buildDateAndTime()
{
    QFormLayout* form = nullptr;
    // Unlike the other groups, this one is kept in a member, so it stays reachable after
    // construction.
    grpSC_DateAndTime =
        MakeGroup(this, "grpSC_DateAndTime", QStringLiteral(" Date and Time "), form);
    edtSC_RealDate = MakeEdit(grpSC_DateAndTime, "edtSC_RealDate", true);
    edtSC_RealTime = MakeEdit(grpSC_DateAndTime, "edtSC_RealTime", true);
    btnSC_SyncToComputerTime =
        MakeNamed<QPushButton>(grpSC_DateAndTime, "btnSC_SyncToComputerTime");
    btnSC_SyncToComputerTime->setText(QStringLiteral("Sync to computer time"));
    form->addRow(QStringLiteral("Instrument Date"), edtSC_RealDate);
    form->addRow(QStringLiteral("Instrument Time"), edtSC_RealTime);
    // The empty label puts the button in the field column, under the two time edits.
    form->addRow(QString(), btnSC_SyncToComputerTime);
    return grpSC_DateAndTime;
}

void TpgSystemConfig::ShowDeviceTime(const QDateTime& time)
{
    // The C locale keeps the text independent of the user's locale. With AP in the format, hh is a
    // 12-hour hour, so 14:05:09 reads "02:05:09 PM".
    const QLocale c = QLocale::c();
    edtSC_RealDate->setText(c.toString(time, QStringLiteral("MM/dd/yyyy")));
    edtSC_RealTime->setText(c.toString(time, QStringLiteral("hh:mm:ss AP")));
}
