/*
 * Builds the communications-port page and moves its four port settings between the controls and
 * the device values. One slider position stands for a pair of baud rate and power mode, so putting
 * and storing it goes through BaudPosition and BaudFromPosition. The bus time-out is bound in the
 * constructor, while the baud pair, slave address and bus delay are put and stored by hand.
 * OnGetUIData stores the controls and records what the device will switch to so the view can
 * follow after the write. OnPutDeviceData drops that record and restores BusDelay if the base
 * write throws.
 */
#include "pg_ModbusConfig.h"

#include "header.h"
#include "pc_ModbusConfig.h"
#include "pc_NumberText.h"
#include "pd_pageregistry.h"
#include "pd_valueaccessors.h"
#include "pd_viewrules.h"
#include "pg_PageWidgets.h"

#include <QGridLayout>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

TpgModbusConfig::TpgModbusConfig(TValueAccessors& values, QWidget* parent)
    : TDevicePage(PageTable(dpModbusConfig), values, parent)
{
    auto* top = new QVBoxLayout(this);

    QFormLayout* form = nullptr;
    auto* baud = MakeGroup(this, "grpMC_BaudRate", QStringLiteral(" Baud Rate "), form);
    trkMC_BaudRate = MakeNamed<QSlider>(baud, "trkMC_BaudRate");
    trkMC_BaudRate->setOrientation(Qt::Horizontal);
    // One slider step per baud position, from 0 to BaudPositions - 1, with a tick under each
    // position.
    trkMC_BaudRate->setRange(0, BaudPositions - 1);
    trkMC_BaudRate->setPageStep(1);
    trkMC_BaudRate->setTickPosition(QSlider::TicksBelow);
    trkMC_BaudRate->setTickInterval(1);
    auto* scale = new QGridLayout;
    // The slider spans all BaudPositions columns of row 0, so the label added for position i in
    // row 1 sits under that tick.
    scale->addWidget(trkMC_BaudRate, 0, 0, 1, BaudPositions);
    const QStringList labels = BaudPositionLabels();
    for (int i = 0; i < labels.size(); ++i) {
        auto* l = new QLabel(labels[i], baud);
        l->setAlignment(Qt::AlignHCenter);
        scale->addWidget(l, 1, i);
    }
    auto* low = new QLabel(QStringLiteral("low power mode"), baud);
    auto* high = new QLabel(QStringLiteral("high power mode"), baud);
    low->setAlignment(Qt::AlignHCenter);
    high->setAlignment(Qt::AlignHCenter);
    // The power-mode captions span columns 0 to 5 and 6 to 10 of the same grid, grouping the
    // positions beneath them.
    scale->addWidget(low, 2, 0, 1, 6);
    scale->addWidget(high, 2, 6, 1, 5);
    form->addRow(scale);
    // Carriage returns in the note text become line feeds, which QLabel breaks lines on.
    lblMC_PowerNote = MakeLabel(baud, "lblMC_PowerNote", PowerModeNoteText().replace(u'\r', u'\n'));
    lblMC_PowerNote->setWordWrap(true);
    form->addRow(lblMC_PowerNote);
    top->addWidget(baud);

    auto* port = MakeGroup(this, "grpMC_Port", QStringLiteral(" Modbus Port "), form);
    edtMC_SlaveAddress = MakeEdit(port, "edtMC_SlaveAddress");
    // The edit takes at most as many digits as the largest address has; a maximum of 65535 allows
    // five.
    LimitToDigits(edtMC_SlaveAddress, int(QString::number(SlaveAddressMaximum).size()));
    edtMC_SlaveAddress->setMaximumWidth(100);
    spnMC_BusDelay = MakeTenMsSpin(port, "spnMC_BusDelay");
    spnMC_BusTimeout = MakeTenMsSpin(port, "spnMC_BusTimeout");
    form->addRow(SlaveAddressCaption, edtMC_SlaveAddress);
    form->addRow(QStringLiteral("Bus Delay"), spnMC_BusDelay);
    form->addRow(QStringLiteral("Bus Timeout"), spnMC_BusTimeout);
    top->addWidget(port);
    top->addStretch();
    // The time-out goes through the page's bindings: TenMsSpinValue turns the device value into
    // the spin value and TenMsFromSpin turns it back, so the hand-written put and get code never
    // touches it.
    Bind().Position(rvPortBusTimeout, spnMC_BusTimeout, TenMsSpinValue, TenMsFromSpin);
}

void TpgModbusConfig::OnPutUIData()
{
    const TValueAccessors& values = Values();
    // The device's baud index and power mode together pick the one slider position.
    trkMC_BaudRate->setValue(
        BaudPosition({values.GetIntValue(rvPortBaudRate), values.GetIntValue(rvPortPowerMode)}));
    edtMC_SlaveAddress->setText(QString::number(values.GetIntValue(rvPortSlaveAddress)));
    spnMC_BusDelay->setValue(TenMsSpinValue(values.GetIntValue(rvPortBusDelay)));
    // The base call puts the bound controls, which includes the bus time-out.
    TDevicePage::OnPutUIData();
}

TPageCheck TpgModbusConfig::CheckControls(double firmwareVersion, bool extAddressingEnabled) const
{
    // An address outside the minimum to maximum range, or text that is no whole number, fails with
    // the generic invalid-field message; only a parsed address reaches the firmware-dependent
    // check.
    const auto address =
        ParseIntegerText(edtMC_SlaveAddress->text(), SlaveAddressMinimum, SlaveAddressMaximum);
    if (!address)
        return TPageFailure{InvalidFieldMessage(SlaveAddressCaption, SlaveAddressAccepts),
                            edtMC_SlaveAddress};
    if (auto message = SlaveAddressError(*address, firmwareVersion, extAddressingEnabled))
        return TPageFailure{*message, edtMC_SlaveAddress};
    return std::nullopt;
}

void TpgModbusConfig::OnValidateDialog()
{
    FailValidation(CheckControls(DeviceFirmwareVersion, ExtAddressingEnabled));
}

TPendingCommSettings TpgModbusConfig::PendingCommSettings() const
{
    // BusDelay is read live here, because OnGetUIData sets it directly rather than through
    // FRecorded.
    return {FRecorded.SlaveAddress(), FRecorded.BaudRate(), FRecorded.PowerMode(), BusDelay};
}

void TpgModbusConfig::OnGetUIData()
{
    // The controls are stored first so pending holds only the values that were actually put.
    const TPendingCommSettings pending = storeControls();
    TDevicePage::OnGetUIData();
    // The old delay is kept before it is overwritten, so a failed device write can put it back.
    FBusDelayBefore = BusDelay;
    FRecorded.Record(pending.SlaveAddress, pending.BaudRate, pending.PowerMode);
    if (FRecorder.Record)
        FRecorder.Record(pending.SlaveAddress, pending.BaudRate, pending.PowerMode);
    // A pending delay of -1 means the delay was not stored, so BusDelay keeps its value.
    if (pending.BusDelayMs >= 0)
        BusDelay = pending.BusDelayMs;
}

void TpgModbusConfig::OnPutDeviceData()
{
    try {
        TDevicePage::OnPutDeviceData();
    } catch (...) {
        FRecorded.Clear();
        if (FRecorder.Clear)
            FRecorder.Clear();
        BusDelay = FBusDelayBefore;
        // The failure is rethrown after the undo, so the caller still sees the write fail.
        throw;
    }
}

TPendingCommSettings TpgModbusConfig::storeControls()
{
    TValueAccessors& values = Values();
    TPendingCommSettings pending;
    const TBaudPower baud =
        BaudFromPosition(trkMC_BaudRate->value(),
                         {values.GetIntValue(rvPortBaudRate), values.GetIntValue(rvPortPowerMode)});
    // A setting enters pending only when PutIntValue returns true; otherwise it stays -1.
    if (values.PutIntValue(rvPortPowerMode, baud.PowerMode))
        pending.PowerMode = baud.PowerMode;
    // A baud index whose rate is not positive is stored but not recorded as a pending rate.
    if (values.PutIntValue(rvPortBaudRate, baud.BaudIndex) && BaudRateOfIndex(baud.BaudIndex) > 0)
        pending.BaudRate = BaudRateOfIndex(baud.BaudIndex);
    // Text that does not parse leaves both the device value and the pending address as they were.
    if (const auto address = ParseIntegerText(edtMC_SlaveAddress->text(), SlaveAddressMinimum,
                                              SlaveAddressMaximum)) {
        if (values.PutIntValue(rvPortSlaveAddress, *address))
            pending.SlaveAddress = *address;
    }
    // The spin value becomes device units of 10 ms; for example, a device value of 5 becomes a
    // pending 50 ms.
    const int delay = TenMsFromSpin(spnMC_BusDelay->value(), values.GetIntValue(rvPortBusDelay));
    if (values.PutIntValue(rvPortBusDelay, delay))
        pending.BusDelayMs = delay * 10; // what the device will use
    return pending;
}
