/*
 * Exercises ExportGridToExcel by writing a grid to a temporary .xls file and reading it back with
 * TSheet. TSheet is a small BIFF reader that splits the file into records and indexes fonts, cell
 * formats, palette, column widths and cells by row and column. Helpers build a daily-log grid of
 * four columns and two records, which each test alters before exporting. The tests cover record
 * order, header lines, value encoding, Windows-1252 text, colour formats, grouping and footers,
 * size limits and failed writes. Where python3 with xlrd is installed, an independent reader
 * checks the same file.
 */
#include "pd_dxGridExport.h"

#include "FullDisk.h"
#include "SingleValues.h"
#include "TempDir.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtEndian>
#include <cstring>
#include <gtest/gtest.h>
#include <map>

namespace {

// ---- a small BIFF reader for the checks ----------------------------------------------------

// Byte by byte: the sanitizer build's bounds check (-Warray-bounds) takes qFromLittleEndian on the
// data of an empty array, which the caller's size check rules out, for an overrun.
int U16(const QByteArray& d, int at)
{
    return quint8(d[at]) | quint8(d[at + 1]) << 8;
}
// Reads four little-endian bytes at the offset; like U16, it relies on the caller to keep at + 4
// within the data.
quint32 U32(const QByteArray& d, int at)
{
    return qFromLittleEndian<quint32>(d.constData() + at);
}
double F64(const QByteArray& d, int at)
{
    // The eight little-endian bytes are copied into a double through memcpy, which reinterprets
    // the IEEE bit pattern without breaking aliasing rules.
    const quint64 bits = qFromLittleEndian<quint64>(d.constData() + at);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

// One cell record as TSheet finds it. Id is the record kind, Xf the index into the sheet's XF
// records, and the tests read it as text or number according to that kind.
struct TCell
{
    int Id = 0;
    int Xf = 0;
    QByteArray Data; // the record's data after row, column and format
    bool IsLabel() const { return Id == 0x0204; }
    // A label's data starts with a two-byte length, followed by that many bytes of Windows-1252
    // text.
    QByteArray Text() const { return Data.mid(2, U16(Data, 0)); }
    double Value() const
    {
        // An RK packs a 30-bit integer above two flag bits, and flags 2 mean an integer not scaled
        // by 100. Example: 7 is stored as 7 << 2 | 2 = 30, and 30 >> 2 gives back 7.
        if (Id == 0x027E) {
            const auto rk = qint32(U32(Data, 0));
            EXPECT_EQ(rk & 3, 2) << "RK must hold an integer";
            return rk >> 2;
        }
        // Number and formula records both begin their data with an eight-byte double; for a
        // formula it is the stored result.
        EXPECT_TRUE(Id == 0x0203 || Id == 0x0406) << "not a number: " << std::hex << Id;
        return F64(Data, 0);
    }
};

struct TSheet
{
    // Every record in file order as (id, data), kept for the tests that check record order and
    // content.
    std::vector<std::pair<int, QByteArray>> Records;
    std::vector<QByteArray> Fonts, Xfs;
    std::vector<quint32> Palette;
    std::map<int, int> Widths; // column -> COLINFO width
    std::map<std::pair<int, int>, TCell> Cells;

    explicit TSheet(const QByteArray& file)
    {
        // First pass: each record is a two-byte id, a two-byte length and that many bytes of data.
        // The loop stops once fewer than four bytes remain, and a length running past the end is
        // reported while mid keeps the clipped data.
        for (int at = 0; at + 4 <= file.size();) {
            const int id = U16(file, at), len = U16(file, at + 2);
            EXPECT_LE(at + 4 + len, file.size()) << "record runs past the end";
            Records.emplace_back(id, file.mid(at + 4, len));
            at += 4 + len;
        }
        // Second pass sorts records by kind. Fonts and XFs keep file order, so an index found in a
        // cell or format points straight into them (fonts skip 4, see Font). A palette holds a
        // count and then four bytes per colour, packed here as 0xRRGGBB with the fourth byte
        // ignored. A column-info record is stored under its first column, with the width read at
        // offset 4.
        for (const auto& [id, d] : Records) {
            if (id == 0x0231)
                Fonts.push_back(d);
            else if (id == 0x0443)
                Xfs.push_back(d);
            else if (id == 0x0092)
                for (int i = 0; i < U16(d, 0); ++i)
                    Palette.push_back(quint32(quint8(d[2 + 4 * i])) << 16 |
                                      quint32(quint8(d[3 + 4 * i])) << 8 | quint8(d[4 + 4 * i]));
            else if (id == 0x007D)
                Widths[U16(d, 0)] = U16(d, 4);
            else if (id == 0x0201 || id == 0x0203 || id == 0x0204 || id == 0x027E || id == 0x0406) {
                // Blank, number, label, RK and formula records all start with row, column and XF
                // index, two bytes each. A second record for the same position is reported as a
                // failure.
                EXPECT_FALSE(Cells.count({U16(d, 0), U16(d, 2)})) << "cell written twice";
                Cells[{U16(d, 0), U16(d, 2)}] = TCell{id, U16(d, 4), d.mid(6)};
            }
        }
    }
    // On a miss the failure is recorded and a shared empty cell is returned, so the test carries
    // on and reports further differences instead of crashing.
    const TCell& At(int row, int col) const
    {
        static const TCell none;
        auto it = Cells.find({row, col});
        EXPECT_NE(it, Cells.end()) << "no cell at " << row << "," << col;
        return it == Cells.end() ? none : it->second;
    }
    bool Has(int row, int col) const { return Cells.count({row, col}) != 0; }
    // Xfs.at throws std::out_of_range if a cell names an XF past the end of the list.
    const QByteArray& XfOf(int row, int col) const { return Xfs.at(size_t(At(row, col).Xf)); }
    // The tests read this word as a palette colour index times 64, plus 1; for colour 8 that is 8
    // * 64 + 1 = 513.
    int Fill(int row, int col) const { return U16(XfOf(row, col), 6); }
    // The low three bits of byte 4 hold the horizontal alignment: the tests expect 1 for left, 2
    // for centred and 3 for right.
    int HAlign(int row, int col) const { return quint8(XfOf(row, col)[4]) & 7; }
    // A font by its index in the file (index 4 does not exist).
    const QByteArray& Font(int index) const
    {
        // Indices 0–3 are stored at positions 0–3, and each later index sits one position lower,
        // so Font(6) is Fonts[5].
        return Fonts.at(size_t(index < 4 ? index : index - 1));
    }
    // Cells is ordered by (row, column), so its last key holds the highest row; a sheet without
    // cells gives -1.
    int LastRow() const { return Cells.empty() ? -1 : Cells.rbegin()->first.first; }
};

// Builds a column with the given caption, field and type. It is 80 pixels wide and left-aligned
// unless told otherwise, in 9-point DejaVu Sans.
TGridExportColumn Column(const QString& caption, const QString& field, TGridFieldType type,
                         int width = 80, Qt::Alignment align = Qt::AlignLeft)
{
    TGridExportColumn c;
    c.Caption = caption;
    c.FieldName = field;
    c.FieldType = type;
    c.Width = width;
    c.Alignment = align;
    c.Font = QFont(QStringLiteral("DejaVu Sans"), 9);
    return c;
}

TGridExportNode Record(std::vector<TGridExportCell> cells)
{
    TGridExportNode n;
    n.Cells = std::move(cells);
    return n;
}

TGridExportCell Cell(const QVariant& v, const QString& text = {})
{
    // The display text defaults to the value's own string, so Cell(7) shows "7". A null value
    // keeps the given text, which is how DailyLog's date-time cells carry text only.
    return {v, text.isEmpty() && !v.isNull() ? v.toString() : text, {}};
}

// A daily log as the device view shows it.
TGridExportGrid DailyLog()
{
    // Nine-point fonts throughout, with the bold variant for headers and bands. The first column's
    // cells are null values with display texts, and the second record's note is empty.
    TGridExportGrid g;
    g.Font = QFont(QStringLiteral("DejaVu Sans"), 9);
    g.HeaderFont = QFont(QStringLiteral("DejaVu Sans"), 9, QFont::Bold);
    g.BandFont = g.HeaderFont;
    g.Columns = {Column("Date/Time", "DATETIME", gftDateTime, 120),
                 Column("Flow Total (M³)", "TOTAL", gftFloat, 90, Qt::AlignRight),
                 Column("Record", "RECNO", gftInteger, 50, Qt::AlignHCenter),
                 Column("Note", "NOTE", gftString, 200)};
    g.Nodes = {Record({Cell(QVariant(), "2011-03-15 00:00:00"), Cell(1234.5), Cell(7),
                       Cell("Temp 21 °C, 5 µs, café")}),
               Record({Cell(QVariant(), "2011-03-16 00:00:00"), Cell(-0.25), Cell(8), Cell("")})};
    return g;
}

TGridExportColumnColors NoColors()
{
    return {};
}

class GridExportTest : public TTempDirTest
{
  protected:
    TSheet Export(const TGridExportGrid& grid, const QStringList& header = {},
                  const TGridExportColumnColors& colors = NoColors(),
                  const TGridCellColorEvent& onColor = {}, bool saveAll = true)
    {
        // Goes through the real entry point into out.xls under the temp folder and parses the file
        // back. saveAll defaults to true, so every record is written.
        ExportGridToExcel(grid, path("out.xls"), saveAll, header, colors, onColor);
        Keep("out.xls");
        return TSheet(readFile("out.xls"));
    }
    // RVDESK_KEEP_EXPORTS=<folder> keeps each test's last file there, to open it by hand.
    void Keep(const QString& name) const
    {
        const QString folder = qEnvironmentVariable("RVDESK_KEEP_EXPORTS");
        if (folder.isEmpty())
            return;
        const QString to = folder + u'/' +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".xls";
        // QFile::copy does not overwrite an existing file, so the previous copy is removed first.
        QFile::remove(to);
        QFile::copy(path(name), to);
    }
};

// ---- layout --------------------------------------------------------------------------------

TEST_F(GridExportTest, WritesTheWorksheetRecordsInTheirOrder)
{
    const TGridExportGrid grid = DailyLog();
    const TSheet s = Export(grid);
    // At least six records are required so that the indexing into Records below stays in range.
    ASSERT_GE(s.Records.size(), 6u);
    EXPECT_EQ(s.Records[0], std::pair(0x0409, QByteArray::fromHex("000010000000")));
    EXPECT_EQ(s.Records[1], std::pair(0x0042, QByteArray::fromHex("e404"))) << "CODEPAGE 1252";
    EXPECT_EQ(s.Records[2], std::pair(0x0080, QByteArray(8, '\0')));
    EXPECT_EQ(s.Records[3].first, 0x0092);
    EXPECT_EQ(s.Records.back(), std::pair(0x000A, QByteArray()));

    // The record kinds in order, each run counted once.
    std::vector<int> kinds;
    // Consecutive records of the same kind collapse into one entry, so the prologue compares
    // kinds, not counts.
    for (const auto& r : s.Records)
        if (kinds.empty() || kinds.back() != r.first)
            kinds.push_back(r.first);
    const std::vector<int> prologue = {0x0409, 0x0042, 0x0080, 0x0092, 0x0231,
                                       0x041E, 0x0443, 0x007D, 0x0200};
    ASSERT_GT(kinds.size(), prologue.size());
    EXPECT_EQ(std::vector<int>(kinds.begin(), kinds.begin() + 9), prologue);

    // Number formats by position, as the cell formats name them: General for the cells.
    std::vector<QByteArray> formats;
    for (const auto& [id, d] : s.Records)
        if (id == 0x041E)
            formats.push_back(d.mid(3, quint8(d[2])));
    // Formats are indexed by position; XF 20 below names number format 13, the "0%" one.
    ASSERT_EQ(formats.size(), 34u);
    EXPECT_EQ(formats[0], "General");
    EXPECT_EQ(formats[13], "0%") << "Percent style";

    // Four automatic Arial fonts, five of the grid, one per visible column.
    ASSERT_EQ(s.Fonts.size(), 4u + 5u + 4u);
    EXPECT_EQ(s.Fonts[0], QByteArray::fromHex("c8000000ff7f05") + "Arial");
    const QByteArray headerFont = s.Font(6);
    // Font heights are in twentieths of a point: 9 pt × 20 = 180.
    EXPECT_EQ(U16(headerFont, 0), 180);
    EXPECT_EQ(U16(headerFont, 2), 1) << "bold";
    EXPECT_EQ(headerFont.mid(7), "DejaVu Sans");
    EXPECT_EQ(s.Palette, std::vector<quint32>({0xC0C0C0, 0})) << "grey, and \"no colour\"";
    // 29 fixed formats plus, for each of the 4 columns, one format per 8 fixed colours and per
    // palette entry (grey and "no colour"): 29 + 4 × 10 = 69.
    ASSERT_EQ(s.Xfs.size(), 29u + 4u * 10u);
    for (const QByteArray& xf : s.Xfs)
        ASSERT_EQ(xf.size(), 12);
    EXPECT_EQ(U16(s.Xfs[0], 2) & 4, 4) << "XF 0 is a style";
    EXPECT_EQ(U16(s.Xfs[15], 2) & 4, 0) << "XF 15 is a cell format";
    EXPECT_EQ(quint8(s.Xfs[16][1]), 33);
    EXPECT_EQ(quint8(s.Xfs[20][1]), 13);
    EXPECT_EQ(U16(s.Xfs[22], 6), 8 * 64 + 1) << "captions filled with the header grey";
    EXPECT_EQ(U32(s.Xfs[21], 8), 0x41414141u) << "thin grid lines in palette colour 8";

    // Widths: pixels * 36; DIMENSIONS with its fixed extent.
    EXPECT_EQ(s.Widths, (std::map<int, int>{{0, 4320}, {1, 3240}, {2, 1800}, {3, 7200}}));
    // From the pixel widths, 120 × 36 = 4320 and 200 × 36 = 7200. DIMENSIONS is found by id,
    // because its place depends on the counts of fonts and formats before it.
    const auto dimensions = std::find_if(s.Records.begin(), s.Records.end(),
                                         [](const auto& r) { return r.first == 0x0200; });
    ASSERT_NE(dimensions, s.Records.end());
    EXPECT_EQ(dimensions->second, QByteArray::fromHex("0000ffff0000ff000000"));
}

TEST_F(GridExportTest, HeaderLinesGoAboveTheTableWithOneEmptyRow)
{
    // Tabs split a header line into cells, and each line takes its own row. One blank row follows,
    // so the captions land in row 3 and the first record in row 4.
    TSheet s = Export(DailyLog(), {"Daily log of RV-500 #1234", "Well\t\tNorth 7"});
    EXPECT_EQ(s.At(0, 0).Text(), "Daily log of RV-500 #1234");
    EXPECT_FALSE(s.Has(0, 1));
    EXPECT_EQ(s.At(1, 0).Text(), "Well");
    EXPECT_EQ(s.At(1, 1).Id, 0x0201) << "two tabs make an empty field";
    EXPECT_EQ(s.At(1, 2).Text(), "North 7");
    // Row 2 is the blank separator between the header lines and the table.
    EXPECT_EQ(s.At(2, 0).Id, 0x0201);
    EXPECT_EQ(s.At(0, 0).Xf, 0);
    EXPECT_EQ(s.At(3, 0).Text(), "Date/Time");
    // Caption cells use XF 22, the grey-filled caption format checked in the layout test.
    EXPECT_EQ(s.At(3, 1).Xf, 22);
    EXPECT_EQ(s.At(4, 1).Value(), 1234.5);

    s = Export(DailyLog());
    EXPECT_EQ(s.At(0, 0).Text(), "Date/Time") << "no header lines: captions in row 0";
    // Without header lines, the captions plus two records end at row 2.
    EXPECT_EQ(s.LastRow(), 2);
}

// ---- values --------------------------------------------------------------------------------

TEST_F(GridExportTest, NumbersAreNumbersAndTextsAreWindows1252Texts)
{
    TGridExportGrid g = DailyLog();
    g.Columns[2].Caption = "Record (000000)";
    // The display text differs from the value, to show that integer cells are written from the
    // value.
    g.Nodes[0].Cells[2].DisplayText = "000007";
    g.Columns.push_back(Column("Memo", "MEMO", gftMemo));
    g.Columns.push_back(Column("Picture", "", gftNone));
    // A 300-character memo is cut to the 255 bytes a label can hold.
    g.Nodes[0].Cells.push_back(Cell(QString(300, u'x')));
    // "ignored" sits under a column with no field name and type gftNone, which exports as an empty
    // label.
    g.Nodes[0].Cells.push_back(Cell("ignored"));
    // Nulls, the edges of an RK integer, and floats that are no numbers.
    g.Nodes[1].Cells[1] = Cell(QVariant(), "");
    g.Nodes[1].Cells[2] = Cell(QVariant(), "");
    // An RK's 30-bit signed integer spans -2^29 to 2^29 - 1, so 2^29 needs a NUMBER record while
    // -2^29 still fits an RK. NaN and infinity go out as their display texts.
    g.Nodes.push_back(Record({Cell("x"), Cell(qQNaN(), "NAN"), Cell(qint64(1) << 29)}));
    g.Nodes.push_back(Record({Cell("x"), Cell(qInf(), "INF"), Cell(-(qint64(1) << 29))}));

    const TSheet s = Export(g);
    EXPECT_EQ(s.At(0, 1).Text(), "Flow Total (M\xb3)");
    EXPECT_EQ(s.At(1, 0).Text(), "2011-03-15 00:00:00") << "a date-time is its display text";
    EXPECT_EQ(s.At(1, 1).Id, 0x0203);
    EXPECT_EQ(s.At(1, 1).Value(), 1234.5);
    EXPECT_EQ(s.At(1, 2).Id, 0x027E) << "an integer, not its display text";
    EXPECT_EQ(s.At(1, 2).Value(), 7);
    EXPECT_EQ(s.At(1, 3).Text(), "Temp 21 \xb0"
                                 "C, 5 \xb5s, caf\xe9");
    EXPECT_EQ(s.At(1, 4).Text(), QByteArray(255, 'x'));
    EXPECT_EQ(s.At(1, 5).Text(), "") << "a column without a field";
    EXPECT_EQ(s.At(2, 1).Value(), 0.0) << "Null float";
    EXPECT_EQ(s.At(2, 2).Value(), 0.0) << "Null integer";
    EXPECT_EQ(s.At(3, 1).Text(), "NAN");
    EXPECT_EQ(s.At(4, 1).Text(), "INF");
    EXPECT_EQ(s.At(3, 2).Id, 0x0203) << "2^29 does not fit an RK";
    EXPECT_EQ(s.At(3, 2).Value(), 536870912.0);
    EXPECT_EQ(s.At(4, 2).Id, 0x027E);
    EXPECT_EQ(s.At(4, 2).Value(), -536870912.0);

    // €, … and ™ have single bytes between 0x80 and 0x9F. Ω, the unassigned 0x81 and a character
    // beyond the basic plane each become one '?'.
    EXPECT_EQ(ToWindows1252(QString::fromUtf8("\u20ac\u2026\u2122 \u03a9 \u0081 \U0001F600")),
              "\x80\x85\x99 ? ? ?");
}

TEST_F(GridExportTest, ATextReachesTheSheetAsItsWindows1252Bytes)
{
    struct Case
    {
        const char* text;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"21 \u00b0C", "21 \xb0"
                       "C"},
        {"caf\u00e9 5 \u00b5s", "caf\xe9 5 \xb5s"},
        // The characters the set places between 0x80 and 0x9F.
        {"5 \u20ac \u201eZ\u017d\u201c \u2013 \u2122", "5 \x80 \x84Z\x8e\x93 \x96 \x99"},
        {"\u03a9 \u0416", "? ?"}, // outside the set
        {"a\U0001F600b", "a?b"},  // beyond the basic plane: one mark for one character
        {"\u0081\u009d", "??"},   // control codes the set leaves unassigned
    };
    TGridExportGrid g;
    g.Columns = {Column("Note", "NOTE", gftString)};
    for (const Case& c : cases)
        g.Nodes.push_back(Record({Cell(QString::fromUtf8(c.text))}));
    // Row 0 holds the caption, so case i is read from row i + 1.
    const TSheet s = Export(g);
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(s.At(i + 1, 0).Text(), cases[i].bytes) << cases[i].text;
}

// ---- formats: colours, fonts, alignment ----------------------------------------------------

TEST_F(GridExportTest, CellColoursPickTheColumnFormatsOfTheirFill)
{
    TGridExportGrid g = DailyLog();
    g.Nodes[1].Cells[3].Color = QColor(0xFF, 0xFF, 0xC0); // not among the known colours
    TGridExportColumnColors colors = NoColors();
    colors[0] = QColor(0x80, 0xFF, 0x80);
    // Counts event calls: one per record and visible column, 2 × 4 = 8.
    int calls = 0;
    const TSheet s = Export(g, {}, colors,
                            [&](TdxDBGridExportExcelExt&, const TGridExportNode& node,
                                QColor& color, const TGridExportColumn& column) {
                                ++calls;
                                if (column.FieldName == "TOTAL" && node.Cells[1].Value == 1234.5)
                                    color = QColor(0x80, 0xFF, 0x80);
                                if (column.FieldName == "RECNO")
                                    color = Qt::yellow;
                            });
    EXPECT_EQ(calls, 8);
    // Palette: the grey of the grid and the one column colour; an invalid one is "no colour".
    EXPECT_EQ(s.Palette, std::vector<quint32>({0xC0C0C0, 0x80FF80, 0}));
    // The 8 fixed colours come first, then the grey at 8 and the column colour at 9. The record
    // with 1234.5 is turned green, giving 9 * 64 + 1.
    EXPECT_EQ(s.Fill(1, 1), 9 * 64 + 1);
    EXPECT_EQ(s.Fill(2, 1), 1 * 64 + 1) << "the grid's white";
    EXPECT_EQ(s.Fill(1, 2), 5 * 64 + 1) << "yellow";
    EXPECT_EQ(s.Fill(2, 3), 1 * 64 + 1) << "a colour without a format: the white one";
    // Each column keeps its own font and alignment in every colour.
    EXPECT_EQ(quint8(s.XfOf(1, 1)[0]), 11);
    EXPECT_EQ(quint8(s.XfOf(1, 2)[0]), 12);
    EXPECT_EQ(s.HAlign(1, 0), 1);
    EXPECT_EQ(s.HAlign(1, 1), 3);
    EXPECT_EQ(s.HAlign(2, 1), 3);
    EXPECT_EQ(s.HAlign(1, 2), 2);
    EXPECT_EQ(quint8(s.XfOf(1, 1)[4]) >> 4, 2) << "bottom";
    EXPECT_EQ(s.HAlign(0, 0), 2) << "captions centred";
}

TEST_F(GridExportTest, ColoursBeyondSixteenGetNoPaletteEntryNorFormat)
{
    TGridExportColumnColors colors;
    for (int i = 0; i < 16; ++i)
        colors[size_t(i)] = QColor(10 + i, 20, 30);
    // Custom colours: the grid's grey, then the column colours; the last one is the 17th.
    const TSheet s =
        Export(DailyLog(), {}, colors,
               [](TdxDBGridExportExcelExt&, const TGridExportNode& node, QColor& color,
                  const TGridExportColumn&) {
                   // The first record gets (24,20,30), the 15th column colour and last palette
                   // entry. The second gets (25,20,30), the 16th, for which no room is left.
                   color = node.Cells[2].Value == 7 ? QColor(24, 20, 30) : QColor(25, 20, 30);
               });
    // The grey plus 15 column colours fill all 16 entries, so the trailing "no colour" entry seen
    // elsewhere is absent too.
    ASSERT_EQ(s.Palette.size(), 16u);
    EXPECT_EQ(s.Palette[0], 0xC0C0C0u);
    EXPECT_EQ(s.Palette.back(), 0x18141Eu);
    EXPECT_EQ(s.Xfs.size(), 29u + 4u * 24u) << "8 fixed and 16 custom colours per column";
    // (24,20,30) sits at palette index 8 + 1 + 14 = 23, after the grey and the 14 colours before
    // it.
    EXPECT_EQ(s.Fill(1, 0), 23 * 64 + 1);
    EXPECT_EQ(s.Fill(2, 0), 1 * 64 + 1) << "no format for the 17th colour: the white one";
}

// ---- grouped grids, bands, row footers and the summary footer ------------------------------

TEST_F(GridExportTest, GroupRowsBandsRowFootersAndSummaryFooter)
{
    TGridExportGrid g = DailyLog();
    // One group level adds an indent column 0, so the grid's columns shift one to the right. That
    // is why Widths has 400 at 0 and the Date/Time width 4320 at 1.
    g.GroupLevelCount = 1;
    g.ShowBands = true;
    g.ShowFooter = true;
    g.Bands = {"Time", "Values"};
    g.Columns[0].BandIndex = 0;
    for (int i = 1; i < 4; ++i)
        g.Columns[size_t(i)].BandIndex = 1;
    g.Columns[3].Visible = false;
    g.Columns[0].SummaryKind = gskCount;
    g.Columns[1].SummaryKind = gskSum;
    g.Columns[1].SummaryField = "TOTAL";
    g.Columns[2].SummaryKind = gskAverage;
    g.Columns[2].SummaryField = "NOTE"; // not shown: no formula

    TGridExportNode group;
    group.Level = 0;
    group.HasChildren = true;
    group.Text = "March 2011";
    TGridExportNode first = g.Nodes[0], second = g.Nodes[1];
    first.Level = second.Level = 1;
    // Row footer entries follow the visible columns: the second, under Flow Total, lands in sheet
    // column 2.
    second.RowFooters = {{std::nullopt, QString("Total 1234.25"), std::nullopt, std::nullopt}};
    g.Nodes = {group, first, second};

    const TSheet s = Export(g, {"Title"});
    // Rows: title, separator, bands, captions, group, two records, row footer, summary.
    EXPECT_EQ(s.At(2, 0).Xf, 23);
    EXPECT_EQ(s.At(2, 1).Text(), "Time");
    EXPECT_EQ(s.At(2, 2).Text(), "Values");
    EXPECT_EQ(s.At(2, 2).Xf, 26);
    EXPECT_EQ(s.At(3, 1).Text(), "Date/Time");
    EXPECT_EQ(s.At(3, 3).Text(), "Record");
    EXPECT_FALSE(s.Has(3, 4)) << "a hidden column is not written";
    EXPECT_EQ(s.At(4, 0).Text(), "March 2011");
    EXPECT_EQ(s.At(4, 0).Xf, 23);
    // The group row holds its text in the indent column and blank cells across the rest.
    for (int c = 1; c <= 3; ++c)
        EXPECT_EQ(s.At(4, c).Id, 0x0201) << c;
    EXPECT_EQ(s.At(5, 0).Id, 0x0201);
    EXPECT_EQ(s.At(5, 2).Value(), 1234.5);
    EXPECT_EQ(s.At(6, 2).Value(), -0.25);
    EXPECT_EQ(s.At(7, 1).Id, 0x0201);
    EXPECT_EQ(s.At(7, 1).Xf, 28);
    EXPECT_EQ(s.At(7, 2).Text(), "Total 1234.25");
    EXPECT_EQ(s.At(7, 2).Xf, 27);
    EXPECT_EQ(s.Widths.at(0), 400);
    EXPECT_EQ(s.Widths.at(1), 4320);

    EXPECT_EQ(s.At(8, 0).Xf, 25);
    const TCell& count = s.At(8, 1);
    const TCell& sum = s.At(8, 2);
    EXPECT_EQ(count.Id, 0x0406);
    EXPECT_EQ(count.Xf, 24);
    // B5:B8 covers rows 4–7: the group row, both records and the row footer. Only the two
    // date-time texts count.
    EXPECT_EQ(count.Value(), 2.0) << "two date-time texts";
    // COUNTA over B5:B8, relative.
    EXPECT_EQ(count.Data.mid(10), QByteArray::fromHex("0b00"
                                                      "25"
                                                      "04c0"
                                                      "07c0"
                                                      "01"
                                                      "01"
                                                      "42"
                                                      "01"
                                                      "a900"));
    // 1234.5 + (-0.25) = 1234.25.
    EXPECT_EQ(sum.Value(), 1234.25);
    EXPECT_EQ(sum.Data.mid(12), QByteArray::fromHex("25"
                                                    "04c0"
                                                    "07c0"
                                                    "02"
                                                    "02"
                                                    "42"
                                                    "01"
                                                    "0400"));
    EXPECT_EQ(s.At(8, 3).Id, 0x0201) << "a summary of a field not shown";
    EXPECT_EQ(s.At(8, 3).Xf, 25);
    EXPECT_EQ(s.LastRow(), 8);
}

TEST_F(GridExportTest, ASummaryThatIsNoFiniteNumberStoresTheErrorNum)
{
    TGridExportGrid g = DailyLog();
    g.ShowFooter = true;
    g.Columns[1].SummaryKind = gskSum;
    g.Columns[1].SummaryField = "TOTAL";
    g.Columns[2].SummaryKind = gskAverage;
    // The average over the same overflowing column is not finite either, so both footer cells hold
    // the error.
    g.Columns[2].SummaryField = "TOTAL";
    g.Nodes[0].Cells[1].Value = 1.5e308;
    g.Nodes[1].Cells[1].Value = 1.5e308; // the sum overflows
    const TSheet s = Export(g);
    const int footer = s.LastRow();
    for (int col : {1, 2}) {
        const TCell& cell = s.At(footer, col);
        ASSERT_EQ(cell.Id, 0x0406) << col;
        // The stored result: an error (2), #NUM! (0x24), then 0xFFFF.
        EXPECT_EQ(cell.Data.left(8), QByteArray::fromHex("0200240000"
                                                         "00ffff"))
            << col;
    }
}

TEST_F(GridExportTest, WithoutSaveAllOnlyTheSelectedRows)
{
    TGridExportGrid g = DailyLog();
    g.Nodes[1].Selected = true;
    // With saveAll false only the selected second node is written, so its record number 8 sits in
    // row 1.
    TSheet s = Export(g, {}, NoColors(), {}, false);
    EXPECT_EQ(s.LastRow(), 1);
    EXPECT_EQ(s.At(1, 2).Value(), 8);
    s = Export(g, {}, NoColors(), {}, true);
    EXPECT_EQ(s.LastRow(), 2);
}

// ---- what the format cannot hold, and files that cannot be written -------------------------

TEST_F(GridExportTest, AGridTheFormatCannotHoldIsRefusedAndTheOldFileKept)
{
    writeFile("out.xls", "earlier export");
    TGridExportGrid g = DailyLog();
    g.GroupLevelCount = 1;
    // 256 grid columns plus the group's indent column make the 257 the message must name.
    while (g.Columns.size() < 256)
        g.Columns.push_back(Column("C", "C", gftString));
    try {
        Export(g);
        FAIL() << "257 columns exported";
    } catch (const EGridExportError& e) {
        EXPECT_TRUE(e.message().contains("257")) << e.what();
    }
    // The export is refused before anything replaces out.xls.
    EXPECT_EQ(readFile("out.xls"), "earlier export");

    // 256 columns fit; a cell format names its font in one byte, so the last columns take the
    // grid's font.
    g.GroupLevelCount = 0;
    const TSheet wide = Export(g);
    // The font byte reaches 255, so column fonts take indices 10–255 for columns 0–245. Column 246
    // onward falls back to the grid font at 5.
    EXPECT_EQ(wide.Fonts.size(), 4u + 5u + 246u);
    EXPECT_EQ(quint8(wide.XfOf(1, 245)[0]), 255);
    EXPECT_EQ(quint8(wide.XfOf(1, 246)[0]), 5);
    EXPECT_EQ(wide.At(0, 255).Text(), "C");

    g = DailyLog();
    // One caption row plus 16383 records make 16384 rows, the sheet's limit; one record more is
    // refused.
    g.Nodes.resize(16384 - 1, g.Nodes[0]);
    EXPECT_NO_THROW(Export(g)) << "caption row and 16383 records fill the sheet";
    g.Nodes.push_back(g.Nodes[0]);
    EXPECT_THROW(Export(g), EGridExportError);
}

TEST_F(GridExportTest, AFileThatCannotBeWrittenRaisesWithItsPath)
{
    const QString missing = path("no such folder/out.xls");
    try {
        ExportGridToExcel(DailyLog(), missing, true, {}, NoColors());
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_TRUE(e.message().contains(missing)) << e.what();
    }
    // A folder where the file should go: the rename fails, nothing is left behind.
    QDir(tmp.path()).mkdir("taken.xls");
    EXPECT_THROW(ExportGridToExcel(DailyLog(), path("taken.xls"), true, {}, NoColors()),
                 EInOutError);
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList());
}

namespace {
class GridExportFullDisk : public TFullDiskTest
{
};
} // namespace

TEST_P(GridExportFullDisk, AFailedWriteKeepsTheOldFileAndSaysWhy)
{
    const QByteArray old = "earlier export";
    const TFullDiskRun run = Run(
        [&](const QString& dir) { WritePlainFile(dir + QStringLiteral("/out.xls"), old); },
        [](const QString& dir) {
            ExportGridToExcel(DailyLog(), dir + QStringLiteral("/out.xls"), true, {}, NoColors());
            return QStringLiteral("written");
        });
    RV_SKIP_OR_FAIL_UNLESS_RAN(run);
    EXPECT_EQ(run.Files, (std::map<QString, QByteArray>{{QStringLiteral("out.xls"), old}}));
    // The grid export reports with "Cannot write file" and a quoted path, unlike the CSV messages.
    EXPECT_EQ(run.Reported,
              QStringLiteral("Cannot write file \"%1/out.xls\": %2").arg(run.Folder, Reason()));
}
RV_FULL_DISK_WAYS(GridExportFullDisk);

// ---- a real reader -------------------------------------------------------------------------

// Debian's xlrd reads Excel 4.0 worksheets; it decodes the labels by the CODEPAGE record.
const char* XlrdScript = R"(
import json, sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
sh = book.sheet_by_index(0)
cells = {}
for r in range(sh.nrows):
    for c in range(sh.ncols):
        cell = sh.cell(r, c)
        if cell.ctype == xlrd.XL_CELL_EMPTY:
            continue
        xf = book.xf_list[sh.cell_xf_index(r, c)]
        cells["%d,%d" % (r, c)] = {
            "type": cell.ctype, "value": cell.value,
            "fill": book.colour_map.get(xf.background.pattern_colour_index),
            "align": xf.alignment.hor_align,
            "font": book.font_list[xf.font_index].name}
widths = {str(c): i.width for c, i in sh.colinfo_map.items()}
print(json.dumps({"cells": cells, "widths": widths}))
)";

bool XlrdInstalled()
{
    // Runs python3 with just "import xlrd", waiting up to 30 s. Only a normal exit with code 0
    // counts, so a missing module skips the tests instead of failing them.
    QProcess probe;
    probe.start("/usr/bin/python3", {"-c", "import xlrd"});
    return probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit &&
           probe.exitCode() == 0;
}

// The cells of a file as XlrdScript reads them.
QJsonObject XlrdCells(const QString& file)
{
    // Runs XlrdScript on the file, waiting up to 60 s. It returns the "cells" object keyed
    // "row,column", each entry holding type, value, fill RGB, alignment and font name.
    QProcess p;
    p.start("/usr/bin/python3", {"-c", XlrdScript, file});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object()["cells"].toObject();
}

TEST_F(GridExportTest, XlrdReadsTheTextsNumbersColoursAndWidths)
{
    if (!XlrdInstalled())
        GTEST_SKIP() << "/usr/bin/python3 with xlrd is not installed (python3-xlrd)";

    TGridExportGrid g = DailyLog();
    g.ShowFooter = true;
    g.Columns[1].SummaryKind = gskSum;
    g.Columns[1].SummaryField = "TOTAL";
    g.Nodes[1].Cells[1].Color = QColor(0xFF, 0xE0, 0xE0);
    TGridExportColumnColors colors = NoColors();
    colors[0] = QColor(0xFF, 0xE0, 0xE0);
    // The header lines fill rows 0 and 1, row 2 is blank, captions are in row 3, records in rows
    // 4–5 and the footer in row 6. The second record's Flow Total colour equals colors[0], so it
    // gets that fill without any colour event.
    ExportGridToExcel(g, path("read.xls"), true, {"Serial\t1234", "Site\t\tNorth 7 (µ°é)"}, colors);
    Keep("read.xls");

    QProcess p;
    p.start("/usr/bin/python3", {"-c", XlrdScript, path("read.xls")});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QJsonObject sheet = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    const QJsonObject cells = sheet["cells"].toObject();
    const auto value = [&](int r, int c) { return cells[QString("%1,%2").arg(r).arg(c)]["value"]; };
    const auto field = [&](int r, int c, const char* f) {
        return cells[QString("%1,%2").arg(r).arg(c)][f];
    };
    EXPECT_EQ(value(0, 0).toString(), "Serial");
    EXPECT_EQ(value(0, 1).toString(), "1234");
    EXPECT_EQ(value(1, 2).toString(), "North 7 (µ°é)");
    EXPECT_EQ(value(3, 1).toString(), "Flow Total (M³)");
    EXPECT_EQ(value(4, 0).toString(), "2011-03-15 00:00:00");
    // xlrd's cell type 2 is a number, so the value was stored as a number, not as its text.
    EXPECT_EQ(field(4, 1, "type").toInt(), 2) << "a number";
    EXPECT_EQ(value(4, 1).toDouble(), 1234.5);
    EXPECT_EQ(value(4, 2).toDouble(), 7.0);
    EXPECT_EQ(value(4, 3).toString(), "Temp 21 °C, 5 µs, café");
    EXPECT_EQ(value(5, 1).toDouble(), -0.25);
    EXPECT_EQ(value(6, 1).toDouble(), 1234.25) << "the footer's sum";
    EXPECT_EQ(field(4, 1, "fill").toArray(), (QJsonArray{255, 255, 255}));
    EXPECT_EQ(field(5, 1, "fill").toArray(), (QJsonArray{255, 224, 224}));
    EXPECT_EQ(field(3, 0, "fill").toArray(), (QJsonArray{192, 192, 192}));
    EXPECT_EQ(field(4, 1, "align").toInt(), 3);
    EXPECT_EQ(field(4, 1, "font").toString(), "DejaVu Sans");
    EXPECT_EQ(sheet["widths"]["3"].toInt(), 7200);
}

TEST_F(GridExportTest, ASingleIsWrittenAsItsShortestDecimalAndADoubleAsItIs)
{
    TGridExportGrid g;
    g.Columns = {Column("Single", "SINGLE", gftFloat), Column("Double", "DOUBLE", gftFloat)};
    for (const TSingleValue& v : kSingleValues)
        g.Nodes.push_back(Record({Cell(QVariant(v.Single)), Cell(double(v.Single))}));
    const TSheet s = Export(g);
    for (int i = 0; i < int(std::size(kSingleValues)); ++i) {
        const TSingleValue& v = kSingleValues[i];
        EXPECT_EQ(s.At(i + 1, 0).Id, 0x0203) << v.Text;
        // The float column must match the value's shortest decimal, v.Decimal; the double column
        // must match the float's exact value.
        EXPECT_EQ(AllDigits(s.At(i + 1, 0).Value()), AllDigits(v.Decimal)) << v.Text;
        EXPECT_EQ(AllDigits(s.At(i + 1, 1).Value()), AllDigits(v.Single)) << v.Text;
    }

    if (!XlrdInstalled())
        GTEST_SKIP() << "/usr/bin/python3 with xlrd is not installed (python3-xlrd)";
    // Reads back the out.xls that Export left above.
    const QJsonObject cells = XlrdCells(path("out.xls"));
    for (int i = 0; i < int(std::size(kSingleValues)); ++i) {
        const TSingleValue& v = kSingleValues[i];
        const QJsonObject single = cells[QString("%1,0").arg(i + 1)].toObject();
        EXPECT_EQ(single["type"].toInt(), 2) << v.Text << ": a number";
        EXPECT_EQ(AllDigits(single["value"].toDouble()), AllDigits(v.Decimal)) << v.Text;
        EXPECT_EQ(AllDigits(cells[QString("%1,1").arg(i + 1)]["value"].toDouble()),
                  AllDigits(v.Single))
            << v.Text;
    }
}

} // namespace
