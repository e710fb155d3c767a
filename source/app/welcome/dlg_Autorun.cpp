#include "dlg_Autorun.h"

#include "Guarded.h"
#include "Trace.h"
#include "app_info.h"
#include "pd_formutils.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const TSetting<int>& kSelectedAction = Settings::AutorunSelectedAction;
const TSetting<bool>& kAlwaysDoSelected = Settings::AutorunAlwaysDoSelected;

constexpr int kIconSize = 32;
constexpr int kItemHeight = 46;
const QColor kTitleColour(0x66, 0x00, 0x00);
const QColor kDescriptionColour(0x60, 0x60, 0x60);
const QColor kMaroon(0x80, 0x00, 0x00);

struct TItemText
{
    const char* title;
    const char* description;
};
constexpr TItemText kItems[AutorunActionCount] = {
    {"Launch the Configuration Wizard",
     "Which will step you though the basic settings of the instrument"},
    {"Go to RV-500 Main", "Where every feature of the RV-500 can be programmed"},
    {"Go to Advanced Access", "For advanced users to directly manipulate the MODBUS registers"},
    {"Download all logs", "Automatically retrieve all log data (daily, hourly, and events)"},
    {"Download only new logs",
     "Automatically retrieve unread log data (daily, hourly, and events)"},
    {"Upload a configuration", "To install a previously saved device configuration"},
};

void drawSheet(QPainter& p, const QRectF& r)
{
    QPainterPath sheet;
    sheet.moveTo(r.topLeft());
    sheet.lineTo(r.right() - 5, r.top());
    sheet.lineTo(r.right(), r.top() + 5);
    sheet.lineTo(r.bottomRight());
    sheet.lineTo(r.bottomLeft());
    sheet.closeSubpath();
    p.setPen(QPen(QColor(0x70, 0x70, 0x70), 1));
    p.setBrush(Qt::white);
    p.drawPath(sheet);
    p.setPen(QPen(QColor(0xb0, 0xb8, 0xc8), 1));
    for (qreal y = r.top() + 7; y < r.bottom() - 3; y += 3.5)
        p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3, y));
}

void drawArrow(QPainter& p, QPointF tip, bool down, const QColor& colour)
{
    const qreal s = down ? 1 : -1;
    QPainterPath arrow;
    arrow.moveTo(tip);
    arrow.lineTo(tip.x() - 7, tip.y() - s * 7);
    arrow.lineTo(tip.x() - 3, tip.y() - s * 7);
    arrow.lineTo(tip.x() - 3, tip.y() - s * 14);
    arrow.lineTo(tip.x() + 3, tip.y() - s * 14);
    arrow.lineTo(tip.x() + 3, tip.y() - s * 7);
    arrow.lineTo(tip.x() + 7, tip.y() - s * 7);
    arrow.closeSubpath();
    p.setPen(QPen(colour.darker(140), 1));
    p.setBrush(colour);
    p.drawPath(arrow);
}

// The item pictures, drawn rather than shipped.
QPixmap itemIcon(int index)
{
    QPixmap pm(kIconSize, kIconSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (index) {
    case aaConfigWizard: {
        p.setPen(QPen(QColor(0x40, 0x30, 0x20), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5, 28), QPointF(19, 14));
        p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(17, 16), QPointF(19, 14));
        QPainterPath star;
        const QPointF c(23, 9);
        for (int i = 0; i < 10; ++i) {
            const qreal a = M_PI / 2 + i * M_PI / 5;
            const qreal r = i % 2 ? 3.2 : 8;
            const QPointF pt(c.x() + r * std::cos(a), c.y() - r * std::sin(a));
            i ? star.lineTo(pt) : star.moveTo(pt);
        }
        star.closeSubpath();
        p.setPen(QPen(QColor(0xc0, 0x80, 0x00), 1));
        p.setBrush(QColor(0xff, 0xd0, 0x30));
        p.drawPath(star);
        break;
    }
    case aaDeviceMain: {
        p.setPen(QPen(QColor(0x50, 0x50, 0x58), 1));
        p.setBrush(QColor(0xd8, 0xdc, 0xe0));
        p.drawRoundedRect(QRectF(3, 3, 26, 26), 4, 4);
        p.setBrush(QColor(0xa8, 0xc8, 0x80));
        p.drawRect(QRectF(7, 7, 18, 10));
        p.setPen(QPen(QColor(0x20, 0x30, 0x10), 1.5));
        p.drawLine(QPointF(9, 12), QPointF(23, 12));
        p.setPen(Qt::NoPen);
        p.setBrush(kMaroon);
        p.drawEllipse(QRectF(8, 20, 5, 5));
        p.drawEllipse(QRectF(19, 20, 5, 5));
        break;
    }
    case aaAdvancedAccess: {
        const QRectF r(3, 5, 26, 22);
        p.setPen(QPen(QColor(0x50, 0x50, 0x58), 1));
        p.setBrush(Qt::white);
        p.drawRect(r);
        p.setBrush(kMaroon);
        p.drawRect(QRectF(r.left(), r.top(), r.width(), 5));
        p.setPen(QPen(QColor(0x90, 0x90, 0x98), 1));
        for (qreal y = r.top() + 9.25; y < r.bottom(); y += 4.25)
            p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
        p.drawLine(QPointF(r.left() + 9, r.top() + 5), QPointF(r.left() + 9, r.bottom()));
        p.drawLine(QPointF(r.left() + 18, r.top() + 5), QPointF(r.left() + 18, r.bottom()));
        break;
    }
    case aaDownloadAllLogs:
        drawSheet(p, QRectF(10, 2, 17, 21));
        drawSheet(p, QRectF(7, 5, 17, 21));
        drawSheet(p, QRectF(4, 8, 17, 21));
        drawArrow(p, QPointF(22, 30), true, QColor(0x30, 0x70, 0xd0));
        break;
    case aaDownloadNewLogs: {
        drawSheet(p, QRectF(4, 5, 18, 24));
        drawArrow(p, QPointF(22, 30), true, QColor(0x30, 0x70, 0xd0));
        p.setPen(QPen(QColor(0xb0, 0x50, 0x00), 1));
        p.setBrush(QColor(0xff, 0x90, 0x20));
        p.drawEllipse(QRectF(20, 2, 10, 10));
        break;
    }
    case aaUploadConfig:
        drawSheet(p, QRectF(4, 8, 18, 22));
        drawArrow(p, QPointF(22, 2), false, QColor(0x30, 0x98, 0x40));
        break;
    default:
        break;
    }
    return pm;
}

// Each item: its picture, a bold title and a grey description below.
class TAutorunItemDelegate : public QStyledItemDelegate
{
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // A light row colour keeps the maroon and grey texts readable on the chosen item.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF band = QRectF(opt.rect).adjusted(1.5, 1.5, -1.5, -1.5);
        if (opt.state & QStyle::State_Selected) {
            painter->setPen(QPen(QColor(0xb0, 0x60, 0x60), 1));
            painter->setBrush(QColor(0xf8, 0xe4, 0xe4));
            painter->drawRoundedRect(band, 3, 3);
        } else if (opt.state & QStyle::State_MouseOver) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(QColor(0xf2, 0xf2, 0xf2));
            painter->drawRoundedRect(band, 3, 3);
        }
        painter->restore();

        const QRect r = opt.rect.adjusted(8, 0, -6, 0);
        const QPixmap icon = index.data(Qt::DecorationRole).value<QPixmap>();
        painter->drawPixmap(r.left(), r.top() + (r.height() - kIconSize) / 2, icon);

        QTextDocument doc;
        doc.setDefaultFont(opt.font);
        doc.setDocumentMargin(0);
        doc.setHtml(index.data(Qt::UserRole).toString());
        const int textLeft = r.left() + kIconSize + 10;
        doc.setTextWidth(r.right() - textLeft);
        painter->save();
        painter->translate(textLeft, r.top() + (r.height() - doc.size().height()) / 2);
        QAbstractTextDocumentLayout::PaintContext ctx;
        doc.documentLayout()->draw(painter, ctx);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        return QSize(s.width(), std::max(s.height(), kItemHeight));
    }
};

} // namespace

TAutorunSettings ReadAutorunSettings()
{
    TAutorunSettings s;
    if (!AppInfo)
        return s;
    const int action = AppInfo->Read(kSelectedAction);
    s.SelectedAction = action >= 0 && action < AutorunActionCount ? action : -1;
    s.AlwaysDoSelected = AppInfo->Read(kAlwaysDoSelected);
    return s;
}

std::optional<int> AutorunActionWithoutAsking()
{
    const TAutorunSettings s = ReadAutorunSettings();
    if (s.AlwaysDoSelected && s.SelectedAction >= 0)
        return s.SelectedAction;
    return std::nullopt;
}

QString TdlgAutorun::ItemTitle(int index)
{
    return index >= 0 && index < AutorunActionCount ? QString::fromLatin1(kItems[index].title)
                                                    : QString();
}

QString TdlgAutorun::ItemDescription(int index)
{
    return index >= 0 && index < AutorunActionCount ? QString::fromLatin1(kItems[index].description)
                                                    : QString();
}

TdlgAutorun::TdlgAutorun(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("dlgAutorun"));
    setWindowTitle(QStringLiteral("RV-500"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* titleBar = new QWidget(this);
    titleBar->setObjectName(QStringLiteral("pnlTitle"));
    titleBar->setAutoFillBackground(true);
    QPalette titlePalette = titleBar->palette();
    titlePalette.setColor(QPalette::Window, kMaroon);
    titleBar->setPalette(titlePalette);
    auto* titleLayout = new QHBoxLayout(titleBar);
    titleLayout->setContentsMargins(14, 10, 14, 10);
    QLabel* title = NewLabel(titleBar, "lblTitle", 13, true, Qt::white);
    title->setText(QStringLiteral("Device Autorun Options"));
    titleLayout->addWidget(title);
    layout->addWidget(titleBar);

    auto* body = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(14, 12, 14, 8);
    bodyLayout->setSpacing(8);
    QLabel* question = NewLabel(body, "lblQuestion", 10, true, QColor(0x30, 0x30, 0x30));
    question->setText(QStringLiteral("What do you want the program to do?"));
    bodyLayout->addWidget(question);

    tvAutorun = new QTreeWidget(body);
    tvAutorun->setObjectName(QStringLiteral("tvAutorun"));
    tvAutorun->setHeaderHidden(true);
    tvAutorun->setRootIsDecorated(false);
    tvAutorun->setIndentation(0);
    tvAutorun->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvAutorun->setSelectionMode(QAbstractItemView::SingleSelection);
    tvAutorun->setIconSize(QSize(kIconSize, kIconSize));
    tvAutorun->setItemDelegate(new TAutorunItemDelegate(tvAutorun));
    tvAutorun->setUniformRowHeights(true);
    tvAutorun->setMouseTracking(true);
    tvAutorun->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tvAutorun->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int i = 0; i < AutorunActionCount; ++i) {
        auto* item = new QTreeWidgetItem(tvAutorun);
        item->setText(0, ItemTitle(i) + u'\n' + ItemDescription(i));
        item->setData(0, Qt::UserRole,
                      QStringLiteral("<b><font color=\"%1\">%2</font></b><br>"
                                     "<font color=\"%3\">%4</font>")
                          .arg(kTitleColour.name(), ItemTitle(i).toHtmlEscaped(),
                               kDescriptionColour.name(), ItemDescription(i).toHtmlEscaped()));
        item->setData(0, Qt::DecorationRole, itemIcon(i));
    }
    tvAutorun->setFixedHeight(AutorunActionCount * kItemHeight + 2 * tvAutorun->frameWidth() + 2);
    tvAutorun->setMinimumWidth(560);
    bodyLayout->addWidget(tvAutorun);

    chkAlwaysDoSelectedAction =
        new QCheckBox(QStringLiteral("Always do the selected action on connection"), body);
    chkAlwaysDoSelectedAction->setObjectName(QStringLiteral("chkAlwaysDoSelectedAction"));
    bodyLayout->addWidget(chkAlwaysDoSelectedAction);
    layout->addWidget(body);

    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("dbtnAutorun"));
    bar->setFrameShape(QFrame::NoFrame);
    auto* buttons = new QHBoxLayout(bar);
    buttons->setContentsMargins(14, 6, 14, 12);
    buttons->addStretch();
    btnOk = new QPushButton(QStringLiteral("Do It Now"), bar);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), bar);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton* b : {btnOk, btnCancel}) {
        b->setMinimumWidth(88);
        buttons->addWidget(b);
    }
    layout->addWidget(bar);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connectGuarded(tvAutorun, &QTreeWidget::itemSelectionChanged, this,
                   [this] { TreeSelectionChanged(); });
    connectGuarded(tvAutorun, &QTreeWidget::itemDoubleClicked, this, [this] {
        SaveSelection();
        AcceptSelection();
    });
    connectGuarded(btnOk, &QPushButton::clicked, this, [this] {
        Trace::Send(QStringLiteral("[OK Autorun]"));
        SaveSelection();
        AcceptSelection();
    });
    connectGuarded(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    UpdateButtons();
}

void TdlgAutorun::SelectAction(int n)
{
    if (n < 0 || n >= AutorunActionCount)
        return;
    tvAutorun->setCurrentItem(tvAutorun->topLevelItem(n));
    SelectedIndex = n;
    UpdateButtons();
}

bool TdlgAutorun::Execute()
{
    SavedIndex = SelectedIndex;
    SavedChecked = chkAlwaysDoSelectedAction->isChecked();
    FStoredAction.reset();
    FStoredAlways.reset();
    if (AppInfo) {
        FStoredAction = AppInfo->IniFile().ReadValue(kSelectedAction.Section, kSelectedAction.Key);
        FStoredAlways =
            AppInfo->IniFile().ReadValue(kAlwaysDoSelected.Section, kAlwaysDoSelected.Key);
    }
    UpdateButtons();
    return exec() == QDialog::Accepted;
}

void TdlgAutorun::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous()) {
        CentreOnMainWindow(this);
        tvAutorun->setFocus();
    }
}

void TdlgAutorun::TreeSelectionChanged()
{
    const QList<QTreeWidgetItem*> selected = tvAutorun->selectedItems();
    if (!selected.isEmpty())
        SelectedIndex = tvAutorun->indexOfTopLevelItem(selected.first());
    UpdateButtons();
}

void TdlgAutorun::UpdateButtons()
{
    // Without a chosen item the caller would have nothing to do.
    btnOk->setEnabled(!tvAutorun->selectedItems().isEmpty());
}

void TdlgAutorun::SaveSelection()
{
    if (!AppInfo)
        return;
    AppInfo->Write(kAlwaysDoSelected, chkAlwaysDoSelectedAction->isChecked());
    AppInfo->Write(kSelectedAction, SelectedIndex);
}

void TdlgAutorun::AcceptSelection()
{
    const QList<QTreeWidgetItem*> selected = tvAutorun->selectedItems();
    if (selected.isEmpty())
        return;
    SelectedIndex = tvAutorun->indexOfTopLevelItem(selected.first());
    accept();
}

void TdlgAutorun::reject()
{
    // Cancel, Escape and a close all leave [Autorun] exactly as it was when the dialog opened,
    // whatever the user picked meanwhile.
    Trace::Send(QStringLiteral("[Cancel Autorun]"));
    tvAutorun->clearSelection();
    tvAutorun->setCurrentItem(nullptr);
    SelectedIndex = -1;
    SelectAction(SavedIndex);
    chkAlwaysDoSelectedAction->setChecked(SavedChecked);
    if (AppInfo) {
        TIniFile& ini = AppInfo->IniFile();
        // The stored text goes back as it was, whatever its type.
        const auto restore = [&](const auto& setting, const std::optional<QString>& value) {
            value ? ini.WriteString(setting.Section, setting.Key, *value)
                  : ini.DeleteKey(setting.Section, setting.Key);
        };
        restore(kSelectedAction, FStoredAction);
        restore(kAlwaysDoSelected, FStoredAlways);
    }
    QDialog::reject();
}
