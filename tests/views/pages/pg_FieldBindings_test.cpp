// The configuration pages' binding tables, page by page on the simulated RV-500: every row's
// controls belong to the page, each register variable is bound once, a bound variable lies in
// a range the page reads and writes, a control that still shows what the table holds gives it
// back unchanged, also when the control cannot show it, and a typed text its row cannot store
// stops the Apply before anything reaches the device.
#include "pg_FieldBindings.h"

#include "Exceptions.h"
#include "device/DeviceFixture.h"
#include "dm_AccessQueue.h"
#include "pd_valueaccessors.h"
#include "pg_AnalogOutput.h"
#include "pg_GasComposition.h"
#include "pg_KFactor.h"
#include "pg_ModbusConfig.h"
#include "pg_PulseOutput.h"
#include "pg_SystemConfig.h"
#include "pg_TurbineConfig.h"
#include "pg_WellsiteInfo.h"

#include <QLineEdit>
#include <QValidator>
#include <cmath>
#include <gtest/gtest.h>
#include <set>

namespace {

class FieldBindings : public TDeviceFixture
{
  protected:
    std::unique_ptr<TdmAccessQueue> queue;
    std::unique_ptr<TValueAccessors> values;
    std::vector<std::unique_ptr<TDevicePage>> pages;
    const int busDelay = BusDelay; // the Modbus page's GetUIData sets the program's

    void SetUp() override
    {
        TDeviceFixture::SetUp();
        start();
        queue = std::make_unique<TdmAccessQueue>(master.get());
        queue->tmrCheckQueue.stop();
        values = std::make_unique<TValueAccessors>(*tier);
        pages.push_back(std::make_unique<TpgSystemConfig>(*values));
        pages.push_back(std::make_unique<TpgModbusConfig>(*values));
        pages.push_back(std::make_unique<TpgWellsiteInfo>(*values));
        pages.push_back(std::make_unique<TpgTurbineConfig>(*values));
        pages.push_back(std::make_unique<TpgAnalogOutput>(*values));
        pages.push_back(std::make_unique<TpgPulseOutput>(*values));
        auto kfactor = std::make_unique<TpgKFactor>(*values, *queue, TPageHost{});
        pages.push_back(std::make_unique<TpgGasComposition>(*values, *kfactor));
        pages.push_back(std::move(kfactor));
    }
    void TearDown() override
    {
        pages.clear();
        BusDelay = busDelay;
        queue.reset();
        values.reset();
        TDeviceFixture::TearDown();
    }
    static QString name(const TDevicePage& page) { return page.Table().Sheet; }
    // The frame's Apply.
    static void apply(TDevicePage& page)
    {
        page.ValidateDialog();
        page.GetUIData();
        page.PutDeviceData();
    }
};

// What a row of typed text takes, read from the row: its edit, the digits it lets in, its
// caption, texts it cannot store, and a text it stores with the value stored.
struct TTypedRow
{
    QLineEdit* Edit = nullptr;
    int Digits = 0;
    QString Caption;
    std::vector<QString> Refused;
    QString Taken;
    int TakenValue = 0;
};

std::optional<TTypedRow> typedRow(const TFieldBinding& row)
{
    if (const auto* r = std::get_if<FieldRule::IntegerEdit>(&row.Rule)) {
        TTypedRow t{r->Edit,
                    int(QString::number(r->Maximum).size()),
                    r->Caption,
                    {QString::number(r->Maximum + 1), QString(), QStringLiteral("1.5")},
                    QString::number(r->Maximum),
                    r->Maximum};
        if (r->Minimum > 0)
            t.Refused.push_back(QString::number(r->Minimum - 1));
        return t;
    }
    if (const auto* r = std::get_if<FieldRule::CodeText>(&row.Rule)) {
        const QString nines(r->Digits, u'9');
        return TTypedRow{r->Edit, r->Digits,    r->Caption, {nines + u'9', QString()},
                         nines,   nines.toInt()};
    }
    return std::nullopt;
}

bool contains(const std::vector<int>& maps, int map)
{
    return std::find(maps.begin(), maps.end(), map) != maps.end();
}

bool writes(const TPageTable& table, int map)
{
    return std::any_of(table.WriteMaps.begin(), table.WriteMaps.end(),
                       [&](const TPageMap& m) { return m.MapID == map; });
}

} // namespace

TEST_F(FieldBindings, EveryRowNamesControlsOfItsPageAndAVariableItReadsAndWrites)
{
    for (const auto& page : pages) {
        SCOPED_TRACE(name(*page).toStdString());
        std::set<std::pair<int, int>> bound;
        std::set<QWidget*> controls;
        for (const TFieldBinding& row : page->Fields().Rows()) {
            const TRegVar var = row.Var;
            SCOPED_TRACE(testing::Message() << var.MapID << ";" << var.VarID);
            EXPECT_TRUE(bound.insert({var.MapID, var.VarID}).second) << "bound twice";
            EXPECT_NE(values->Find(var.MapID, var.VarID), nullptr);
            EXPECT_TRUE(contains(page->Table().ReadMaps, var.MapID));
            EXPECT_TRUE(writes(page->Table(), var.MapID));
            if (const auto* d = std::get_if<FieldRule::DecimalValue>(&row.Rule)) {
                EXPECT_TRUE(writes(page->Table(), d->Decimals.MapID));
            }
            for (QWidget* control : row.Controls()) {
                ASSERT_NE(control, nullptr);
                EXPECT_TRUE(page->isAncestorOf(control)) << control->objectName().toStdString();
                EXPECT_FALSE(control->objectName().isEmpty());
                EXPECT_TRUE(controls.insert(control).second)
                    << control->objectName().toStdString() << " in two rows";
            }
            // A typed row's edit lets in the digits of its range and no more.
            if (const auto typed = typedRow(row)) {
                EXPECT_FALSE(typed->Caption.isEmpty());
                const QValidator* validator = typed->Edit->validator();
                ASSERT_NE(validator, nullptr);
                for (int digits : {typed->Digits, typed->Digits + 1}) {
                    QString text(digits, u'9');
                    int at = 0;
                    EXPECT_EQ(validator->validate(text, at) == QValidator::Acceptable,
                              digits == typed->Digits);
                }
                QString letter = QStringLiteral("1a");
                int at = 0;
                EXPECT_EQ(validator->validate(letter, at), QValidator::Invalid);
            }
        }
    }
}

// Values no control can show as they are (outside a list, past a trackbar's end, a flag that is
// neither 0 nor 1, a NaN float) go back unchanged when nothing was touched.
TEST_F(FieldBindings, ControlsTheUserDidNotTouchGiveTheTableBackUnchanged)
{
    for (const int strange : {61, 255, 4095, 0}) {
        for (const auto& page : pages) {
            if (page->Fields().Rows().empty())
                continue;
            SCOPED_TRACE(testing::Message() << name(*page).toStdString() << " " << strange);
            page->GetDeviceData();
            for (const TFieldBinding& row : page->Fields().Rows()) {
                if (std::holds_alternative<FieldRule::DecimalValue>(row.Rule))
                    values->PutFloatValue(row.Var, std::nanf(""));
                else
                    values->PutIntValue(row.Var, strange);
            }
            page->PutUIData();
            std::vector<std::optional<double>> before;
            for (const TFieldBinding& row : page->Fields().Rows())
                before.push_back(values->LookupValue(row.Var));
            page->GetUIData();
            size_t i = 0;
            for (const TFieldBinding& row : page->Fields().Rows()) {
                const auto after = values->LookupValue(row.Var);
                const auto& was = before[i++];
                SCOPED_TRACE(testing::Message() << row.Var.MapID << ";" << row.Var.VarID);
                ASSERT_TRUE(was && after);
                if (std::isnan(*was)) {
                    EXPECT_TRUE(std::isnan(*after));
                } else {
                    EXPECT_EQ(*after, *was);
                }
            }
        }
    }
}

// Every row of typed text refuses, on the Apply, a text it cannot store: the page's warning
// names the row's field, the edit takes the focus, and neither the table nor the device changes
// (the row keeps the value when it cannot store the text, so an Apply that went on would report
// success with the entry lost). The text shown from the table passes, and a text in range is
// written.
TEST_F(FieldBindings, ATypedTextItsRowCannotStoreStopsTheApplyWithThePagesWarning)
{
    int typedRows = 0;
    for (const auto& page : pages) {
        for (const TFieldBinding& row : page->Fields().Rows()) {
            const auto typed = typedRow(row);
            if (!typed)
                continue;
            ++typedRows;
            SCOPED_TRACE(typed->Edit->objectName().toStdString());
            page->GetDeviceData();
            page->PutUIData();
            const int held = values->GetIntValue(row.Var);
            page->show();
            for (const QString& wrong : typed->Refused) {
                SCOPED_TRACE(wrong.toStdString());
                typed->Edit->setText(wrong);
                ui->boxes.clear();
                EXPECT_THROW(apply(*page), ESpecialAbort);
                ASSERT_EQ(ui->boxes.size(), 1u);
                EXPECT_TRUE(ui->boxes[0].request.text.startsWith("Invalid Data Value!\r" +
                                                                 typed->Caption + ": "))
                    << ui->boxes[0].request.text.toStdString();
                EXPECT_EQ(page->focusWidget(), typed->Edit);
                EXPECT_EQ(values->GetIntValue(row.Var), held);
                page->GetDeviceData();
                EXPECT_EQ(values->GetIntValue(row.Var), held);
            }
            page->PutUIData();
            ui->boxes.clear();
            EXPECT_NO_THROW(apply(*page));
            EXPECT_TRUE(ui->boxes.empty());

            typed->Edit->setText(typed->Taken);
            EXPECT_NO_THROW(apply(*page));
            page->GetDeviceData();
            EXPECT_EQ(values->GetIntValue(row.Var), typed->TakenValue);
            page->hide();
        }
    }
    EXPECT_GT(typedRows, 0);
}
