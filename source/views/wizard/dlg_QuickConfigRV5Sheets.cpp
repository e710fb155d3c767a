// The wizard's twelve sheets: layout only. Values, order and checks are in dlg_QuickConfigRV5.cpp
// and the logic it calls.
#include "dlg_QuickConfigRV5.h"

#include "pd_viewlists.h"
#include "pd_viewrules.h"
#include "pg_DeviceFieldValidator.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QValidator>

namespace {

// Plain text format makes any markup in the string show literally; word wrap lets long sentences
// follow the sheet width.
QLabel* text(QWidget* parent, const QString& t)
{
    auto* label = new QLabel(t, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Setting the object name lets Refuse find the control by name; with an empty list the current
// index stays -1.
QComboBox* combo(QWidget* parent, const char* name, const QStringList& items)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(items);
    box->setCurrentIndex(0);
    return box;
}

// A read-only edit of a device value with its edit button.
QLineEdit* valueEdit(QWidget* parent, const char* name, QPushButton*& button,
                     const char* buttonName)
{
    // Read-only, so a keystroke reaches the value only through the dialog's event filter, which
    // opens the entry dialog instead.
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignRight);
    edit->setMaximumWidth(140);
    // The button is handed back through the reference parameter; the caller places both widgets in
    // its row.
    button = new QPushButton(QStringLiteral("..."), parent);
    button->setObjectName(QString::fromLatin1(buttonName));
    button->setToolTip(QStringLiteral("Edit device-compatible value"));
    button->setFixedWidth(28);
    // Auto-default off keeps Enter on this button from opening the entry dialog instead of
    // triggering Next.
    button->setAutoDefault(false);
    return edit;
}

// The trailing stretch keeps the widgets packed to the left; every call in this file uses the
// default.
QHBoxLayout* row(std::initializer_list<QWidget*> widgets, bool stretch = true)
{
    auto* layout = new QHBoxLayout;
    for (QWidget* w : widgets)
        layout->addWidget(w);
    if (stretch)
        layout->addStretch(1);
    return layout;
}

} // namespace

QWidget* TdlgQuickConfigRV5::NewSheet(const char* name)
{
    // Parented to pgcWizard; the Create functions cast sheet->layout() back to this QVBoxLayout.
    auto* sheet = new QWidget(pgcWizard);
    sheet->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(24, 12, 24, 12);
    layout->setSpacing(10);
    return sheet;
}

void TdlgQuickConfigRV5::CreateSheets()
{
    // A braced list is evaluated left to right and in full before the loop body runs, so the
    // sheets are built in stack order and tlstSummary already exists when it is compared.
    for (QWidget* sheet :
         {CreateWelcomeSheet(), CreateWarningSheet(), CreateIdentificationSheet(),
          CreateTimeSheet(), CreateInputSourceSheet(), CreateKFactorSheet(),
          CreatePulseVolumeSheet(), CreateDisplaySheet(), CreateAnalogOutputSheet(),
          CreatePulseOutputSheet(), CreateModbusSheet(), CreateSummarySheet()}) {
        // The controls at the top; the summary's list takes the whole height.
        if (sheet != tlstSummary->parentWidget())
            static_cast<QVBoxLayout*>(sheet->layout())->addStretch(1);
        // Each sheet's stack index is its position in this list.
        pgcWizard->addWidget(sheet);
    }
}

QWidget* TdlgQuickConfigRV5::CreateWelcomeSheet()
{
    // The text explains the wizard and the route to the full program; it has no controls.
    QWidget* s = NewSheet("tsWelcome");
    auto* l = static_cast<QVBoxLayout*>(s->layout());
    l->addWidget(text(s, QStringLiteral("This wizard will guide you through the BASIC setup of the "
                                        "Ostra RV-500 HDT and RV-500 SW Flow Analyzers.")));
    l->addWidget(text(s, QStringLiteral("To continue, click Next.")));
    l->addSpacing(24);
    l->addWidget(
        text(s, QStringLiteral("Hint: for access to all features of the instrument, choose "
                               "\"Go to RV-500 Main\" in the device autorun options.")));
    return s;
}

QWidget* TdlgQuickConfigRV5::CreateWarningSheet()
{
    QWidget* s = NewSheet("tsWarning");
    auto* l = static_cast<QVBoxLayout*>(s->layout());
    // Shown in bold because the step cannot be undone: every setting that is not asked for goes
    // back to its factory value.
    auto* warning = text(s, QStringLiteral("Completing this wizard resets the instrument to its "
                                           "factory defaults before the new settings are "
                                           "applied. Every setting that the wizard does not ask "
                                           "for returns to its factory value."));
    QFont bold = warning->font();
    bold.setBold(true);
    warning->setFont(bold);
    l->addWidget(warning);
    l->addWidget(text(s, QStringLiteral("A backup of the present configuration is saved to a "
                                        "configuration file first.")));
    l->addWidget(text(
        s, QStringLiteral("Click Next to continue the set-up with the Configuration Wizard.")));
    return s;
}

QWidget* TdlgQuickConfigRV5::CreateIdentificationSheet()
{
    QWidget* s = NewSheet("tsIdentification");
    auto* form = new QFormLayout;
    edtWellname = new QLineEdit(s);
    edtWellname->setObjectName(QStringLiteral("edtWellname"));
    // The maximum length and the field validator share the same width limit.
    edtWellname->setMaxLength(WellNameWidth);
    edtWellname->setValidator(new TDeviceFieldValidator(WellNameWidth, edtWellname));
    edtWellname->setMinimumWidth(220);
    form->addRow(QStringLiteral("Well Name:"),
                 row({edtWellname, new QLabel(QStringLiteral("(max. 20 chars)"), s)}));
    // Filled by SetControlValues from the device's serial number; it is never edited.
    lblSerialNo = new QLabel(s);
    lblSerialNo->setObjectName(QStringLiteral("lblSerialNo"));
    form->addRow(QStringLiteral("Unit Serial No.:"), lblSerialNo);
    static_cast<QVBoxLayout*>(s->layout())->addLayout(form);
    return s;
}

QWidget* TdlgQuickConfigRV5::CreateTimeSheet()
{
    QWidget* s = NewSheet("tsTime");
    auto* l = static_cast<QVBoxLayout*>(s->layout());
    // The first contract hour is preselected until a device is read.
    cbxContractHour = combo(s, "cbxContractHour", ViewLists::ContractHours());
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Contract Hour:"), row({cbxContractHour}));
    l->addLayout(form);
    auto* group = new QGroupBox(QStringLiteral(" Date and Time "), s);
    auto* g = new QFormLayout(group);
    edtRealDate = new QLineEdit(group);
    edtRealDate->setObjectName(QStringLiteral("edtRealDate"));
    edtRealTime = new QLineEdit(group);
    edtRealTime->setObjectName(QStringLiteral("edtRealTime"));
    // Both are display-only fields, filled each second by the clock timer.
    for (QLineEdit* e : {edtRealDate, edtRealTime}) {
        e->setReadOnly(true);
        e->setMaximumWidth(140);
    }
    g->addRow(QStringLiteral("Instrument Date"), edtRealDate);
    g->addRow(QStringLiteral("Instrument Time"), edtRealTime);
    // The constructor connects this button to the device's time sync, and UpdateActions disables
    // it while applying.
    btnSyncToComputerTime = new QPushButton(QStringLiteral("Sync to computer time"), group);
    btnSyncToComputerTime->setObjectName(QStringLiteral("btnSyncToComputerTime"));
    btnSyncToComputerTime->setAutoDefault(false);
    g->addRow(QString(), row({btnSyncToComputerTime}));
    l->addWidget(group);
    return s;
}

QWidget* TdlgQuickConfigRV5::CreateInputSourceSheet()
{
    QWidget* s = NewSheet("tsInputSource");
    rgInputSource = new QGroupBox(QStringLiteral(" Input Source "), s);
    rgInputSource->setObjectName(QStringLiteral("rgInputSource"));
    auto* g = new QVBoxLayout(rgInputSource);
    // The button group is not a widget, so the dialog owns it.
    FInputSource = new QButtonGroup(this);
    // Each button's id equals its position, and id 1 is read as pulse input; only the first is
    // named rbTurbine, any other rbPulse.
    for (int i = 0; i < InputSourceTexts().size(); ++i) {
        auto* rb = new QRadioButton(InputSourceTexts()[i], rgInputSource);
        rb->setObjectName(i == 0 ? QStringLiteral("rbTurbine") : QStringLiteral("rbPulse"));
        FInputSource->addButton(rb, i);
        g->addWidget(rb);
    }
    // Checking the first button ensures the group always has a checked button.
    FInputSource->button(0)->setChecked(true);
    rgInputSource->setMaximumWidth(260);
    static_cast<QVBoxLayout*>(s->layout())->addWidget(rgInputSource);
    return s;
}

QWidget* TdlgQuickConfigRV5::CreateKFactorSheet()
{
    QWidget* s = NewSheet("tsKFactor");
    auto* l = static_cast<QVBoxLayout*>(s->layout());
    l->addWidget(text(s, QStringLiteral("Enter your turbine meter's K-factor and units:")));
    // The K-factor is a read-only device value, edited only through the entry dialog or the list
    // button.
    edtKFactor = valueEdit(s, "edtKFactor", btnEditKFactor, "btnEditKFactor");
    cbxKFactorUnits = combo(s, "cbxKFactorUnits", ViewLists::FactorUnits());
    l->addLayout(row({edtKFactor, btnEditKFactor, cbxKFactorUnits}));
    // Connected in the constructor to btnKFactorListClick, which fills the factor for the selected
    // units.
    btnKFactorList = new QPushButton(QStringLiteral("Select from a list of typical K-Factors"), s);
    btnKFactorList->setObjectName(QStringLiteral("btnKFactorList"));
    btnKFactorList->setAutoDefault(false);
    l->addLayout(row({btnKFactorList}));
    l->addSpacing(12);
    l->addWidget(text(s, QStringLiteral("The K-factor of a turbine meter is printed on its "
                                        "calibration certificate or tag. If it is missing, the "
                                        "meter maker's sales organisation can supply the "
                                        "calibration factor from the meter's serial number.")));
    return s;
}

QWidget* TdlgQuickConfigRV5::CreatePulseVolumeSheet()
{
    QWidget* s = NewSheet("tsPulseVolume");
    auto* l = static_cast<QVBoxLayout*>(s->layout());
    l->addWidget(
        text(s, QStringLiteral("Enter the amount of volume indicated by each input pulse:")));
    // Unlike the other value edits, this one is typed into directly; its text is kept as typed and
    // checked by PulseVolumeProblem on leaving.
    edtPulseVolume = new QLineEdit(s);
    edtPulseVolume->setObjectName(QStringLiteral("edtPulseVolume"));
    edtPulseVolume->setAlignment(Qt::AlignRight);
    edtPulseVolume->setMaximumWidth(140);
    // Digits and the point only; whether it is a number above 0 is checked on leaving.
    edtPulseVolume->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9.]{0,%1}").arg(PulseVolumeWidth)), edtPulseVolume));
    cbxPulseVolumeUnits = combo(s, "cbxPulseVolumeUnits", PulseVolumeUnitTexts());
    l->addLayout(row({edtPulseVolume, cbxPulseVolumeUnits}));
    return s;
}

QWidget* TdlgQuickConfigRV5::CreateDisplaySheet()
{
    QWidget* s = NewSheet("tsDisplay");
    auto* l = static_cast<QVBoxLayout*>(s->layout());
    auto* total = new QGroupBox(QStringLiteral(" Flow Total Display "), s);
    auto* t = new QFormLayout(total);
    // Both unit combos use the same volume list; the rate adds its own time base.
    cbxFlowTotalUnits = combo(total, "cbxFlowTotalUnits", ViewLists::VolumeUnits());
    cbxFlowTotalDecimals = combo(total, "cbxFlowTotalDecimals", VolumeDecimalTexts());
    t->addRow(QStringLiteral("Units:"), row({cbxFlowTotalUnits}));
    t->addRow(QStringLiteral("Decimals:"), row({cbxFlowTotalDecimals}));
    auto* rate = new QGroupBox(QStringLiteral(" Flow Rate Display "), s);
    auto* r = new QFormLayout(rate);
    cbxFlowRateUnits = combo(rate, "cbxFlowRateUnits", ViewLists::VolumeUnits());
    cbxFlowRateTimeBase = combo(rate, "cbxFlowRateTimeBase", ViewLists::TimeBases());
    cbxFlowRateDecimals = combo(rate, "cbxFlowRateDecimals", RateDecimalTexts());
    r->addRow(QStringLiteral("Units:"), row({cbxFlowRateUnits, cbxFlowRateTimeBase}));
    r->addRow(QStringLiteral("Decimals:"), row({cbxFlowRateDecimals}));
    l->addWidget(total);
    l->addWidget(rate);
    return s;
}

QWidget* TdlgQuickConfigRV5::CreateAnalogOutputSheet()
{
    QWidget* s = NewSheet("tsAnalogOutput");
    auto* l = static_cast<QVBoxLayout*>(s->layout());
    // The constructor connects this checkbox to UpdateActions, which enables the low and high flow
    // fields only while it is checked.
    chkEnableAnalogOutput = new QCheckBox(QStringLiteral("Enable 4-20 mA output"), s);
    chkEnableAnalogOutput->setObjectName(QStringLiteral("chkEnableAnalogOutput"));
    l->addWidget(chkEnableAnalogOutput);
    edtLowFlow = valueEdit(s, "edtLowFlow", btnEditLowFlow, "btnEditLowFlow");
    edtHighFlow = valueEdit(s, "edtHighFlow", btnEditHighFlow, "btnEditHighFlow");
    // Left empty here; EnterWizardPage fills both labels with the flow rate units on entering the
    // sheet.
    lblLowFlowUnits = new QLabel(s);
    lblLowFlowUnits->setObjectName(QStringLiteral("lblLowFlowUnits"));
    lblHighFlowUnits = new QLabel(s);
    lblHighFlowUnits->setObjectName(QStringLiteral("lblHighFlowUnits"));
    l->addWidget(text(s, QStringLiteral("Enter low flow rate corresponding to 4 mA output:")));
    l->addLayout(row({edtLowFlow, btnEditLowFlow, lblLowFlowUnits}));
    l->addWidget(text(s, QStringLiteral("Enter high flow rate corresponding to 20 mA output:")));
    l->addLayout(row({edtHighFlow, btnEditHighFlow, lblHighFlowUnits}));
    return s;
}

QWidget* TdlgQuickConfigRV5::CreatePulseOutputSheet()
{
    QWidget* s = NewSheet("tsPulseOutput");
    auto* l = static_cast<QVBoxLayout*>(s->layout());
    chkEnablePulseOutput = new QCheckBox(QStringLiteral("Enable scaled pulse output"), s);
    chkEnablePulseOutput->setObjectName(QStringLiteral("chkEnablePulseOutput"));
    l->addWidget(chkEnablePulseOutput);
    edtOutputPulseVolume =
        valueEdit(s, "edtOutputPulseVolume", btnEditOutputPulseVolume, "btnEditOutputPulseVolume");
    // Filled with the flow total unit each time the sheet is entered.
    lblOutputPulseVolumeUnits = new QLabel(s);
    lblOutputPulseVolumeUnits->setObjectName(QStringLiteral("lblOutputPulseVolumeUnits"));
    l->addWidget(text(s, QStringLiteral("Enter volume corresponding to one pulse:")));
    l->addLayout(row({edtOutputPulseVolume, btnEditOutputPulseVolume, lblOutputPulseVolumeUnits}));
    // The device stores the duration in tens of ms: a typed 55 becomes the 50 it will keep.
    spnPulseDuration = new TTenMsSpinBox(s);
    spnPulseDuration->setObjectName(QStringLiteral("spnPulseDuration"));
    // The default duration until SetControlValues writes the device's value.
    spnPulseDuration->setValue(50);
    spnPulseDuration->setMinimumWidth(120);
    l->addWidget(text(s, QStringLiteral("Enter duration of pulse :")));
    l->addLayout(row({spnPulseDuration}));
    return s;
}

QWidget* TdlgQuickConfigRV5::CreateModbusSheet()
{
    QWidget* s = NewSheet("tsModbus");
    auto* l = static_cast<QVBoxLayout*>(s->layout());
    auto* form = new QFormLayout;
    edtModbusAddress = new QSpinBox(s);
    edtModbusAddress->setObjectName(QStringLiteral("edtModbusAddress"));
    // Limited to the allowed slave addresses; with no arrow buttons, the number is typed.
    edtModbusAddress->setRange(SlaveAddressMinimum, SlaveAddressMaximum);
    edtModbusAddress->setButtonSymbols(QAbstractSpinBox::NoButtons);
    edtModbusAddress->setMinimumWidth(100);
    cbxBaudRate = combo(s, "cbxBaudRate", WizardBaudTexts());
    form->addRow(QStringLiteral("Modbus slave address:"), row({edtModbusAddress}));
    form->addRow(QStringLiteral("Baud rate:"), row({cbxBaudRate}));
    l->addLayout(form);
    rgHostConnection = new QGroupBox(QStringLiteral(" Type of host connection "), s);
    rgHostConnection->setObjectName(QStringLiteral("rgHostConnection"));
    rgHostConnection->setMaximumWidth(260);
    auto* g = new QVBoxLayout(rgHostConnection);
    // Ids equal positions; SetControlValues selects button 1 for host connection 1 and button 0
    // for anything else.
    FHostConnection = new QButtonGroup(this);
    for (int i = 0; i < HostConnectionTexts().size(); ++i) {
        auto* rb = new QRadioButton(HostConnectionTexts()[i], rgHostConnection);
        FHostConnection->addButton(rb, i);
        g->addWidget(rb);
    }
    // Checked so the group always starts with one choice made.
    FHostConnection->button(0)->setChecked(true);
    l->addWidget(rgHostConnection);
    return s;
}

QWidget* TdlgQuickConfigRV5::CreateSummarySheet()
{
    QWidget* s = NewSheet("tsSummary");
    auto* l = static_cast<QVBoxLayout*>(s->layout());
    // The summary's rows are added by BuildSummary each time the sheet is entered.
    l->addWidget(text(s, QStringLiteral("Review all settings. \n\nTo change a setting, click Back. "
                                        "\nTo accept settings as listed, click Apply. \n\nAfter "
                                        "the parameters are written, the Main screen will "
                                        "appear.")));
    tlstSummary = new QTreeWidget(s);
    tlstSummary->setObjectName(QStringLiteral("tlstSummary"));
    tlstSummary->setColumnCount(2);
    tlstSummary->setHeaderLabels({QStringLiteral("Setting"), QStringLiteral("Value")});
    QFont bold = tlstSummary->header()->font();
    bold.setBold(true);
    tlstSummary->header()->setFont(bold);
    // Items cannot be edited in place, and BuildSummary also clears each row's editable flag.
    tlstSummary->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Expanding and collapsing is turned off; EnterWizardPage expands every group, so the list
    // reads as one flat table.
    tlstSummary->setRootIsDecorated(false);
    tlstSummary->setItemsExpandable(false);
    tlstSummary->setMinimumHeight(340);
    tlstSummary->setColumnWidth(0, 200);
    // Stretch factor 1 lets the list fill the sheet; CreateSheets adds no bottom stretch to this
    // sheet.
    l->addWidget(tlstSummary, 1);
    return s;
}
