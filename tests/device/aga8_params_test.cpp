// The constants compiled into the program, value for value against the published tables.
#include "aga8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using TRow = std::map<std::string, std::string>;

std::vector<TRow> ReadTable(const std::filesystem::path& Path)
{
    std::ifstream in(Path);
    std::vector<std::string> header;
    std::vector<TRow> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        std::vector<std::string> cells;
        std::stringstream ss(line);
        for (std::string cell; std::getline(ss, cell, '\t');)
            cells.push_back(cell);
        if (header.empty()) {
            header = cells;
            continue;
        }
        TRow row;
        for (size_t i = 0; i < header.size() && i < cells.size(); ++i)
            row[header[i]] = cells[i];
        rows.push_back(row);
    }
    return rows;
}

double Num(const TRow& Row, const std::string& Column)
{
    return std::strtod(Row.at(Column).c_str(), nullptr);
}

class Aga8Params : public ::testing::Test
{
  protected:
    void SetUp() override
    {
#ifdef RVDESK_SHARED_DIR
        FDir = std::filesystem::path(RVDESK_SHARED_DIR) / "data" / "aga8";
#endif
        if (FDir.empty() || !std::filesystem::exists(FDir / "equation.tsv"))
            GTEST_SKIP() << "the published tables are not on this machine";
    }
    std::filesystem::path FDir;
};

// Each compiled field beside the column it was taken from.
template <class TRecord, class TField>
void ExpectColumns(const TRecord& Record, const TRow& Row,
                   std::initializer_list<std::pair<const char*, TField TRecord::*>> Columns)
{
    for (const auto& [column, field] : Columns)
        EXPECT_EQ(Record.*field, Num(Row, column)) << column;
}

TEST_F(Aga8Params, EquationTerms)
{
    const auto rows = ReadTable(FDir / "equation.tsv");
    ASSERT_EQ(rows.size(), Aga8Terms.size());
    for (size_t n = 0; n < rows.size(); ++n) {
        SCOPED_TRACE("term " + rows[n].at("n"));
        EXPECT_EQ(std::stoul(rows[n].at("n")), n + 1);
        ExpectColumns<TAga8Term, double>(Aga8Terms[n], rows[n],
                                         {{"a_n", &TAga8Term::a},
                                          {"b_n", &TAga8Term::b},
                                          {"c_n", &TAga8Term::c},
                                          {"k_n", &TAga8Term::k},
                                          {"u_n", &TAga8Term::u}});
        ExpectColumns<TAga8Term, int>(Aga8Terms[n], rows[n],
                                      {{"g_n", &TAga8Term::g},
                                       {"q_n", &TAga8Term::q},
                                       {"f_n", &TAga8Term::f},
                                       {"s_n", &TAga8Term::s},
                                       {"w_n", &TAga8Term::w}});
    }
}

TEST_F(Aga8Params, Components)
{
    const auto rows = ReadTable(FDir / "components.tsv");
    ASSERT_EQ(rows.size(), Aga8Components.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& c = Aga8Components[i];
        SCOPED_TRACE("component " + rows[i].at("index"));
        EXPECT_EQ(std::stoul(rows[i].at("index")), i + 1);
        EXPECT_EQ(std::string(c.Name), rows[i].at("name"));
        ExpectColumns<TAga8Component, double>(c, rows[i],
                                              {{"M", &TAga8Component::M},
                                               {"E_i", &TAga8Component::E},
                                               {"K_i", &TAga8Component::K},
                                               {"G_i", &TAga8Component::G},
                                               {"Q_i", &TAga8Component::Q},
                                               {"F_i", &TAga8Component::F},
                                               {"S_i", &TAga8Component::S},
                                               {"W_i", &TAga8Component::W}});
        // the component parameters the calculation reads
        EXPECT_EQ(Aga8QuadrupoleParam(int(i)), c.Q);
        EXPECT_EQ(Aga8HighTempParam(int(i)), c.F);
        EXPECT_EQ(Aga8DipoleParam(int(i)), c.S);
        EXPECT_EQ(Aga8AssociationParam(int(i)), c.W);
    }
}

TEST_F(Aga8Params, BinaryInteractions)
{
    const auto rows = ReadTable(FDir / "binary.tsv");
    ASSERT_EQ(rows.size(), Aga8BinaryPairs.size());
    std::map<std::pair<int, int>, TRow> listed;
    for (size_t n = 0; n < rows.size(); ++n) {
        const auto& r = rows[n];
        const auto& p = Aga8BinaryPairs[n];
        SCOPED_TRACE("pair " + r.at("i") + "-" + r.at("j"));
        EXPECT_EQ(p.I + 1, std::stoi(r.at("i")));
        EXPECT_EQ(p.J + 1, std::stoi(r.at("j")));
        ExpectColumns<TAga8BinaryPair, double>(p, r,
                                               {{"E_ij", &TAga8BinaryPair::E},
                                                {"U_ij", &TAga8BinaryPair::U},
                                                {"K_ij", &TAga8BinaryPair::K},
                                                {"G_ij", &TAga8BinaryPair::G}});
        listed[{p.I, p.J}] = r;
    }
    // Every pair, in both orders, as the calculation reads it: listed values or 1.
    for (int i = 0; i < Aga8ComponentCount; ++i)
        for (int j = 0; j < Aga8ComponentCount; ++j) {
            const auto it = listed.find({std::min(i, j), std::max(i, j)});
            const auto value = [&](const char* Column) {
                return it == listed.end() || i == j ? 1.0 : Num(it->second, Column);
            };
            EXPECT_EQ(Aga8EnergyInteraction(i, j), value("E_ij")) << i << "," << j;
            EXPECT_EQ(Aga8ConformalEnergyInteraction(i, j), value("U_ij")) << i << "," << j;
            EXPECT_EQ(Aga8SizeInteraction(i, j), value("K_ij")) << i << "," << j;
            EXPECT_EQ(Aga8OrientationInteraction(i, j), value("G_ij")) << i << "," << j;
        }
}

} // namespace
