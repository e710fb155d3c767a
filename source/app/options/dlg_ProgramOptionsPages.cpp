// The five pages of the program options: layout only. The number fields take their ranges from
// the options' logic; the wiring is the dialog's constructor's.
#include "dlg_ProgramOptions.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Creates a check box owned by parent and sets its objectName from the Latin-1 name, which is how
// a binding in ProgramOptionBindings refers to the control; an empty caption is accepted, as for
// chkUseBaudSessions, whose text depends on the negotiated rate (BaudSessionCaption).
QCheckBox* newCheck(QWidget* parent, const char* name, const QString& caption)
{
    auto* check = new QCheckBox(caption, parent);
    check->setObjectName(QString::fromLatin1(name));
    return check;
}

// The static_cast relies on the page having the QVBoxLayout that NewPage installs, so pass only
// pages made by NewPage; with any other layout type the cast result is undefined.
QVBoxLayout* pageLayout(QWidget* page)
{
    return static_cast<QVBoxLayout*>(page->layout());
}

// Groups and controls one below the other under the page's title, the rest of the page empty.
void stack(QWidget* page, std::initializer_list<QWidget*> widgets)
{
    QVBoxLayout* layout = pageLayout(page);
    for (QWidget* w : widgets)
        layout->addWidget(w);
    // The stretch goes in after all widgets so it takes the spare height below them; a widget
    // added after it would be pushed to the bottom of the page.
    layout->addStretch();
}

} // namespace

// Makes one options page: a tree node with a standard icon under the first top-level item of
// trvOptions, and a page with a vertical layout whose first widget is the enlarged bold title, so
// every later widget lands below the title.
QWidget* TdlgProgramOptions::NewPage(const char* name, const QString& node, const QString& title,
                                     QStyle::StandardPixmap icon)
{
    auto* item = new QTreeWidgetItem(trvOptions->topLevelItem(0), {node});
    item->setIcon(0, style()->standardIcon(icon));
    auto* page = new QWidget(pgcOptions);
    page->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(page);
    // No top or bottom margin, so the title sits at the very top of the stack area.
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(8);
    auto* heading = new QLabel(title, page);
    heading->setObjectName(QStringLiteral("lblPageTitle"));
    QFont f = heading->font();
    // The title is 1.35 times the inherited point size, so a 9 pt font becomes 12.15 pt.
    f.setPointSizeF(f.pointSizeF() * 1.35);
    f.setBold(true);
    heading->setFont(f);
    heading->setStyleSheet(
        QStringLiteral("color: #660000; border-bottom: 2px solid #800000; padding-bottom: 4px;"));
    layout->addWidget(heading);
    // The page is appended to pgcOptions in the same call that appends its tree node, so pages
    // built in a fixed order keep each node and its page in step.
    pgcOptions->addWidget(page);
    return page;
}

// The range comes from ProgramOptionNumberFields by name; NumberField throws for a name missing
// from that table, so each spin box made here needs a row there. Example: edtPresendDelay gets 0
// to 65535, and the spin box keeps typed values inside that range.
QSpinBox* TdlgProgramOptions::NewNumberField(QWidget* parent, const char* name)
{
    const TNumberField& field = NumberField(QString::fromLatin1(name));
    auto* spin = new QSpinBox(parent);
    // field.Control equals the name passed in, so the objectName matches the binding of the same
    // name.
    spin->setObjectName(field.Control);
    spin->setRange(field.Minimum, field.Maximum);
    spin->setAlignment(Qt::AlignRight);
    spin->setMinimumWidth(90);
    return spin;
}

// One row of label, spin box and unit ("sec") with a stretch that keeps it left-aligned, then a
// grey wrapped hint and a closing stretch.
void TdlgProgramOptions::BuildGeneralPage()
{
    tsGeneral = NewPage("tsGeneral", QStringLiteral("General"), QStringLiteral("General Options"),
                        QStyle::SP_ComputerIcon);
    // The row is created without a parent; addLayout below puts it into the page's layout, which
    // then owns it.
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Device clock synchronization threshold"), tsGeneral));
    edtTimeSyncThreshold = NewNumberField(tsGeneral, "edtTimeSyncThreshold");
    row->addWidget(edtTimeSyncThreshold);
    row->addWidget(new QLabel(QStringLiteral("sec"), tsGeneral));
    row->addStretch();
    QVBoxLayout* layout = pageLayout(tsGeneral);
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

// The six captions are in the order of the stored item index (AutorunOptions), so moving or
// inserting a caption changes what every stored index means.
void TdlgProgramOptions::BuildAutorunPage()
{
    tsAutorun = NewPage("tsAutorun", QStringLiteral("Autorun"), QStringLiteral("Autorun Options"),
                        QStyle::SP_MediaPlay);
    rgpAutorunOptions = new TRadioGroup(
        QStringLiteral(" Autorun Options "),
        {QStringLiteral("Launch the Configuration Wizard"), QStringLiteral("Go to RV-500 Main"),
         QStringLiteral("Go to Advanced Access"), QStringLiteral("Download all logs"),
         QStringLiteral("Download only new logs"), QStringLiteral("Upload a configuration")},
        tsAutorun);
    rgpAutorunOptions->setObjectName(QStringLiteral("rgpAutorunOptions"));
    chkAlwaysDoAction = newCheck(tsAutorun, "chkAlwaysDoAction",
                                 QStringLiteral("Always do the selected action on connection"));
    stack(tsAutorun, {rgpAutorunOptions, chkAlwaysDoAction});
}

// Built top to bottom: current baud, express connect, the timing group, auto-negotiation, the
// baud-session row, RTS and extended addressing, then a stretch.
void TdlgProgramOptions::BuildCommunicationsPage()
{
    tsCOMPort = NewPage("tsCOMPort", QStringLiteral("Communications"),
                        QStringLiteral("Communications Options"), QStyle::SP_DriveNetIcon);
    QVBoxLayout* layout = pageLayout(tsCOMPort);

    auto* baudRow = new QHBoxLayout;
    baudRow->addWidget(new QLabel(QStringLiteral("Current link baud rate:"), tsCOMPort));
    // Created with no text; LinkBaudText builds the text it is meant to show.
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

    // Grid columns: 0 captions, 1 fields, 2 units, 3 the reset button; rows 0 to 3 are presend
    // delay, retries, time-out and time-out type.
    auto* timing = new QGroupBox(QStringLiteral(" Timing Parameters "), tsCOMPort);
    timing->setObjectName(QStringLiteral("grpTimingParameters"));
    auto* grid = new QGridLayout(timing);
    grid->setHorizontalSpacing(8);
    grid->addWidget(new QLabel(QStringLiteral("Presend Delay"), timing), 0, 0);
    edtPresendDelay = NewNumberField(timing, "edtPresendDelay");
    // Read after NewNumberField has set the range, so with the table's 65535 the tip reads "0 to
    // 65535 msec"; the "0" is fixed text, not the table's minimum.
    edtPresendDelay->setToolTip(QStringLiteral("0 to %1 msec").arg(edtPresendDelay->maximum()));
    grid->addWidget(edtPresendDelay, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("msec"), timing), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Number of Retries"), timing), 1, 0);
    edtRetryCount = NewNumberField(timing, "edtRetryCount");
    grid->addWidget(edtRetryCount, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Timeout Period"), timing), 2, 0);
    // One box for two values: EditTimeoutExtend or EditFixedTimeout, depending on the chosen
    // time-out type.
    edtTimeout = NewNumberField(timing, "edtTimeout");
    grid->addWidget(edtTimeout, 2, 1);
    lblPeriodTypeUnits = new QLabel(timing);
    lblPeriodTypeUnits->setObjectName(QStringLiteral("lblPeriodTypeUnits"));
    // Spans columns 2 and 3 because the optimal-type unit from TimeoutUnitsText is much longer
    // than "msec".
    grid->addWidget(lblPeriodTypeUnits, 2, 2, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Timeout Period Type"), timing), 3, 0);
    // No title and horizontal; index 0 is Optimal and 1 Fixed, matching TimeoutPeriodType.
    rgpTimeoutPeriodType = new TRadioGroup({}, {QStringLiteral("Optimal"), QStringLiteral("Fixed")},
                                           timing, Qt::Horizontal);
    rgpTimeoutPeriodType->setObjectName(QStringLiteral("rgpTimeoutPeriodType"));
    // Flat, borderless and without margins, so the two buttons line up with the fields above them
    // in the grid.
    rgpTimeoutPeriodType->setFlat(true);
    rgpTimeoutPeriodType->setStyleSheet(QStringLiteral("QGroupBox { border: none; }"));
    rgpTimeoutPeriodType->layout()->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(rgpTimeoutPeriodType, 3, 1, 1, 2);
    btnResetDefaults = new QPushButton(QStringLiteral("Reset to Defaults"), timing);
    btnResetDefaults->setObjectName(QStringLiteral("btnResetDefaults"));
    // Column 3's stretch takes the spare width, keeping columns 0 to 2 compact and the button at
    // the right edge of row 0.
    grid->addWidget(btnResetDefaults, 0, 3, Qt::AlignRight);
    grid->setColumnStretch(3, 1);
    layout->addWidget(timing);

    chkTurboCommMode =
        newCheck(tsCOMPort, "chkTurboCommMode",
                 QStringLiteral("Attempt auto-negotiation of fastest baud rate on device connect"));
    layout->addWidget(chkTurboCommMode);
    auto* sessionRow = new QHBoxLayout;
    // Left without a caption here; BaudSessionCaption gives the text with the negotiated rate.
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
}

// The two captions are in the stored order of AutosaveLogFileType: 0 CSV, 1 XLS.
void TdlgProgramOptions::BuildDownloadingPage()
{
    tsDownloading = NewPage("tsDownloading", QStringLiteral("Downloading"),
                            QStringLiteral("Downloading Options"), QStyle::SP_ArrowDown);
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
    stack(tsDownloading,
          {rgpAutosaveLogFileType, chkAlwaysMarkAsRead, chkUseQuoteDelimiter, chkRoundFlowValues});
}

// Two groups stacked under the title: the EEPROM warning with its clear button, and the data-log
// file name with auto logging.
void TdlgProgramOptions::BuildAdvancedPage()
{
    tsAdvanced = NewPage("tsAdvanced", QStringLiteral("Advanced"),
                         QStringLiteral("Advanced Options"), QStyle::SP_FileDialogDetailedView);
    auto* eeprom = new QGroupBox(QStringLiteral(" EEPROM Memory "), tsAdvanced);
    eeprom->setObjectName(QStringLiteral("grpEEPROM"));
    auto* eepromRow = new QHBoxLayout(eeprom);
    auto* warningIcon = new QLabel(eeprom);
    // The warning icon is a 32 by 32 pixmap of the style's standard icon, aligned to the top of
    // the row.
    warningIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    eepromRow->addWidget(warningIcon, 0, Qt::AlignTop);
    auto* warning = new QLabel(
        QStringLiteral(
            "Warning: Clearing the device EEPROM will delete all settings and log records."),
        eeprom);
    warning->setObjectName(QStringLiteral("lblEEPROMWarning"));
    warning->setWordWrap(true);
    warning->setStyleSheet(QStringLiteral("color: #800000;"));
    // Stretch factor 1 lets the wrapped warning take all the width the icon and button leave.
    eepromRow->addWidget(warning, 1);
    btnClearEEPROM = new QPushButton(QStringLiteral("Clear EEPROM"), eeprom);
    btnClearEEPROM->setObjectName(QStringLiteral("btnClearEEPROM"));
    btnClearEEPROM->setMinimumWidth(100);
    eepromRow->addWidget(btnClearEEPROM, 0, Qt::AlignVCenter);

    auto* access = new QGroupBox(QStringLiteral(" Advanced Access "), tsAdvanced);
    access->setObjectName(QStringLiteral("grpAdvancedAccess"));
    auto* accessLayout = new QVBoxLayout(access);
    accessLayout->addWidget(new QLabel(QStringLiteral("Data logging filename:"), access));
    auto* fileRow = new QHBoxLayout;
    fileRow->setSpacing(2);
    // The edit stretches; the folder button beside it stays at its natural size, 2 pixels away.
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
    stack(tsAdvanced, {eeprom, access});
}
