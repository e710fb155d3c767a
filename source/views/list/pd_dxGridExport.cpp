/*
 * Writes a grid's export model as an Excel 4.0 worksheet file. ExportGridToExcel fills an exporter
 * and calls SaveToFile, which builds the whole file in FStream in a fixed order: the prologue
 * (code page, palette, fonts, number formats, cell formats, column widths), the header rows, one
 * row per exported node with its row footers, an optional summary row, and the end record. Only
 * then is the file written, in one piece. The prologue fixes the font and cell-format indexes that
 * the named constants assume, and it sets FOffset, the visible-column order and the per-column
 * statistics. The rows fill those statistics in, and the footer's formulas read them. FRow counts
 * the sheet row being written throughout.
 */
#include "pd_dxGridExport.h"

#include "Cp1252.h"
#include "Format.h"
#include "SaveFile.h"
#include "Trace.h"
#include "pd_utils.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Record numbers of the BIFF4 worksheet.
constexpr quint16 rtBOF = 0x0409;
constexpr quint16 rtCodePage = 0x0042;
constexpr quint16 rtGuts = 0x0080;
constexpr quint16 rtPalette = 0x0092;
constexpr quint16 rtFont = 0x0231;
constexpr quint16 rtFormat = 0x041E;
constexpr quint16 rtXF = 0x0443;
constexpr quint16 rtColInfo = 0x007D;
constexpr quint16 rtDimensions = 0x0200;
constexpr quint16 rtBlank = 0x0201;
constexpr quint16 rtNumber = 0x0203;
constexpr quint16 rtLabel = 0x0204;
constexpr quint16 rtRK = 0x027E;
constexpr quint16 rtFormula = 0x0406;
constexpr quint16 rtEOF = 0x000A;

// The number formats of an Excel 4.0 sheet. A format is known by its position in this list,
// and a reader knows a cell holds a number only when its format is written: General for every
// cell, the others for the built-in styles.
// clang-format off
constexpr const char* BuiltInFormats[] = {
    "General", "0", "0.00", "#,##0", "#,##0.00", "$#,##0_);($#,##0)", "$#,##0_);[Red]($#,##0)",
    "$#,##0.00_);($#,##0.00)", "$#,##0.00_);[Red]($#,##0.00)", "#,##0_);(#,##0)",
    "#,##0_);[Red](#,##0)", "#,##0.00_);(#,##0.00)", "#,##0.00_);[Red](#,##0.00)", "0%", "0.00%",
    "0.00E+00", "# ?/?", "# ?\?/?\?", "m/d/yy", "d-mmm-yy", "d-mmm", "mmm-yy", "h:mm AM/PM",
    "h:mm:ss AM/PM", "h:mm", "h:mm:ss", "m/d/yy h:mm", "mm:ss", "[h]:mm:ss", "mm:ss.0",
    "_($* #,##0_);_($* (#,##0);_($* \"-\"_);_(@_)",
    "_(* #,##0_);_(* (#,##0);_(* \"-\"_);_(@_)",
    "_($* #,##0.00_);_($* (#,##0.00);_($* \"-\"??_);_(@_)",
    "_(* #,##0.00_);_(* (#,##0.00);_(* \"-\"??_);_(@_)"};
// clang-format on
// The formats of the built-in styles Comma, Comma [0], Currency, Currency [0] and Percent.
constexpr int StyleFormats[] = {33, 31, 32, 30, 13};

// Cell formats (XF indexes) of the fixed part; 21 is the template of the data cells.
constexpr int xfDefault = 15;
constexpr int xfCaption = 22;
constexpr int xfGroup = 23;
constexpr int xfSummary = 24;
constexpr int xfSummaryEmpty = 25;
constexpr int xfBand = 26;
constexpr int xfRowFooter = 27;
constexpr int xfRowFooterEmpty = 28;
constexpr int xfFirstColumn = 29;

// Font indexes (4 is skipped by the file format).
constexpr int fnGrid = 5;
constexpr int fnHeader = 6;
constexpr int fnGroup = 7;
constexpr int fnBand = 8;
constexpr int fnRowFooter = 9;
constexpr int fnFirstColumn = 10;
// A cell format names its font in one byte: columns past the last font index take the grid's.
constexpr int ColumnFont(int K)
{
    // Example: the first visible column (K 0) uses font 10 and K 245 uses font 255; from K 246 on,
    // every column shares the grid font, and WritePrologue writes no font for them.
    return fnFirstColumn + K <= 255 ? fnFirstColumn + K : fnGrid;
}

// The key ColorKey gives an invalid colour; it lies above every 24-bit RGB key, so it is collected
// as a custom colour of its own.
constexpr quint32 clNone = 0x1FFFFFFF;
// The file's built-in colours 0 to 7: black, white, red, green, blue, yellow, magenta, cyan.
constexpr std::array<quint32, 8> FixedColors = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00,
                                                0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF};
// Custom colours take palette indexes from 8 on; a custom colour after the sixteenth has no index,
// and ColorIndex returns -1 for it.
constexpr int MaxCustomColors = 16;
constexpr int MaxTextLength = 255; // a cell of an Excel 4.0 sheet holds no more
// The clamp in WritePrologue keeps a computed column width within this bound, so it fits the
// 16-bit field.
constexpr int MaxColumnWidth = 255 * 256;

// Border line styles and the sides they go on.
constexpr quint32 blThin = 1;
enum TSides { sdTop = 1, sdLeft = 2, sdBottom = 4, sdRight = 8, sdAll = 15 };

// Horizontal alignment codes of an XF; the vertical alignment is always "bottom".
constexpr quint8 haGeneral = 0, haLeft = 1, haCentre = 2, haRight = 3;
constexpr quint8 vaBottom = 2 << 4;

quint32 ColorKey(const QColor& C)
{
    // The alpha channel is dropped, so colours that differ only in transparency share one key.
    return C.isValid() ? (C.rgb() & 0xFFFFFF) : clNone;
}

// Appends fields to a byte array in little-endian order. Each call returns the builder, so a
// record's fields chain in the order they stand in the file. u8 and u16 keep only the low 8 or 16
// bits of their argument.
class TBytes
{
  public:
    TBytes& u8(int v)
    {
        FData.append(char(quint8(v)));
        return *this;
    }
    TBytes& u16(int v)
    {
        const quint16 le = qToLittleEndian(quint16(v));
        FData.append(reinterpret_cast<const char*>(&le), 2);
        return *this;
    }
    TBytes& u32(quint32 v)
    {
        const quint32 le = qToLittleEndian(v);
        FData.append(reinterpret_cast<const char*>(&le), 4);
        return *this;
    }
    TBytes& f64(double v)
    {
        // The double's bits are copied unchanged; only their byte order is swapped, and only on a
        // big-endian host.
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        bits = qToLittleEndian(bits);
        FData.append(reinterpret_cast<const char*>(&bits), 8);
        return *this;
    }
    TBytes& bytes(const QByteArray& b)
    {
        FData.append(b);
        return *this;
    }
    operator const QByteArray&() const { return FData; }

  private:
    QByteArray FData;
};

QByteArray CellText(const QString& S)
{
    // Conversion comes first, then the cut: each character becomes one byte, so at most 255
    // characters reach the cell and the rest is lost.
    return ToWindows1252(S).left(MaxTextLength);
}

quint32 Borders(int Sides, int ColorIndex)
{
    // Each side takes one byte of the result: the line style in the low three bits and the colour
    // index in the five above. Example: colour 8 gives the byte 1 | 8 << 3 = 0x41, so sdTop |
    // sdBottom gives 0x00410041.
    const quint32 line = blThin | (quint32(ColorIndex & 0x1F) << 3);
    quint32 result = 0;
    if (Sides & sdTop)
        result |= line;
    if (Sides & sdLeft)
        result |= line << 8;
    if (Sides & sdBottom)
        result |= line << 16;
    if (Sides & sdRight)
        result |= line << 24;
    return result;
}

quint8 HorizontalAlignment(Qt::Alignment A)
{
    // Right wins when both right and centre are set; anything else, justified included, is left,
    // so a data cell never gets the general alignment.
    if (A & Qt::AlignRight)
        return haRight;
    if (A & Qt::AlignHCenter)
        return haCentre;
    return haLeft;
}

bool IsIntegerField(TGridFieldType T)
{
    // WriteCell writes the field types accepted here and in IsFloatField as numbers; every other
    // type goes out as its display text.
    return T == gftSmallint || T == gftInteger || T == gftWord || T == gftBytes || T == gftAutoInc;
}

bool IsFloatField(TGridFieldType T)
{
    return T == gftFloat || T == gftCurrency || T == gftBCD;
}

// A single goes in as the decimal it stands for: widened to a double it would read
// 0.800000011920929 in the sheet where the unit holds 0.8.
double CellNumber(const QVariant& Value, bool& Ok)
{
    if (Value.typeId() == QMetaType::Float) {
        Ok = true;
        return SingleAsDecimal(Value.toFloat());
    }
    return Value.toDouble(&Ok);
}

// Excel's function numbers of the summary kinds (SUM, MIN, MAX, COUNTA, AVERAGE).
int FunctionIndex(TGridSummaryKind Kind)
{
    // The kind indexes this array directly, so the entries follow the enumeration's order. A kind
    // outside gskSum to gskAverage has no function.
    static constexpr int Functions[] = {-1, 4, 6, 7, 169, 5};
    return Kind >= gskSum && Kind <= gskAverage ? Functions[Kind] : -1;
}

} // namespace

QByteArray ToWindows1252(const QString& S)
{
    QByteArray out;
    out.reserve(S.size());
    // The loop works on code points, so a character outside the 16-bit range, held in a QString as
    // two surrogates, becomes one "?" rather than two.
    for (const char32_t c : S.toUcs4()) {
        // The control codes 0x80 to 0x9F are no text in a sheet: the character set keeps them
        // only so that a device text read and written back stays the same.
        const bool control = c >= 0x80 && c <= 0x9F;
        const std::optional<std::uint8_t> byte =
            control || c > 0xFFFF ? std::nullopt : Cp1252Byte(QChar(char16_t(c)));
        out.append(char(byte.value_or(std::uint8_t('?'))));
    }
    return out;
}

// ---- the driver ----------------------------------------------------------------------------

void TdxDBGridExportExcel::SaveToFile()
{
    TRACE_METHOD("TdxDBGridExportExcel.SaveToFile");
    if (!Grid)
        throw EGridExportError(QStringLiteral("No grid to export"));
    // The stream and the row count are reset, so each call builds the sheet from its start.
    FStream.clear();
    FRow = 0;
    // The order of these steps matters. WritePrologue builds the visible columns, FOffset and the
    // statistics that the later steps index. WriteHeader sets FFirstDataRow, where the footer's
    // formulas start.
    WritePrologue();
    WriteHeader();
    // With no node selected the whole grid goes out; otherwise only the selected nodes, unless
    // SaveAll. Example: 10 nodes with 3 selected give 3 rows, or 10 with SaveAll.
    const bool anySelected = std::any_of(Grid->Nodes.begin(), Grid->Nodes.end(),
                                         [](const TGridExportNode& n) { return n.Selected; });
    for (const TGridExportNode& node : Grid->Nodes)
        if (SaveAll || !anySelected || node.Selected)
            WriteRecord(node);
    WriteFooter();
    WriteEndOfFile();

    // Nothing is written before the whole sheet is built, so a row or column limit thrown on the
    // way leaves no file from this call.
    if (const TWriteFailure failure = SaveWholeFile(FileName, FStream))
        throw EInOutError(Format("Cannot write file \"%s\": %s", FileName, *failure));
    Trace::Send(Format("%d bytes written to %s", int(FStream.size()), FileName));
}

// ---- records -------------------------------------------------------------------------------

void TdxDBGridExportExcelExt::Record(quint16 Id, const QByteArray& Data)
{
    // Every record is its number, the data's length and the data; the length is stored in 16 bits.
    FStream.append(TBytes().u16(Id).u16(int(Data.size())).bytes(Data));
}

void TdxDBGridExportExcelExt::CellRecord(quint16 Id, int Row, int Col, int Xf,
                                         const QByteArray& Data)
{
    // Guards the 16-bit fields: a cell past the sheet's end would land on another cell.
    if (Row >= MaxRows)
        throw EGridExportError(Format(
            "The export needs more than %d rows; an Excel 4.0 worksheet holds no more.", MaxRows));
    if (Col >= MaxColumns)
        throw EGridExportError(
            Format("The export needs more than %d columns; an Excel 4.0 worksheet holds no more.",
                   MaxColumns));
    // Every cell record starts with row, column and cell format, then the record's own data, which
    // is none for a blank.
    Record(Id, TBytes().u16(Row).u16(Col).u16(Xf).bytes(Data));
}

void TdxDBGridExportExcelExt::Label(int Row, int Col, int Xf, const QString& Text)
{
    const QByteArray text = CellText(Text);
    // The text's byte count comes first; CellText has already cut it to 255.
    CellRecord(rtLabel, Row, Col, Xf, TBytes().u16(int(text.size())).bytes(text));
}

void TdxDBGridExportExcelExt::Blank(int Row, int Col, int Xf)
{
    CellRecord(rtBlank, Row, Col, Xf);
}

void TdxDBGridExportExcelExt::Number(int Row, int Col, int Xf, double Value)
{
    CellRecord(rtNumber, Row, Col, Xf, TBytes().f64(Value));
}

void TdxDBGridExportExcelExt::Integer(int Row, int Col, int Xf, qint64 Value)
{
    // An RK value keeps 30 bits of an integer; larger ones go as a double.
    constexpr qint64 rkMin = -(qint64(1) << 29), rkMax = (qint64(1) << 29) - 1;
    if (Value < rkMin || Value > rkMax)
        return Number(Row, Col, Xf, double(Value));
    // The integer is multiplied by 4 and 2 is added: 5 becomes 22, and -1 becomes 0xFFFFFFFE.
    CellRecord(rtRK, Row, Col, Xf, TBytes().u32(quint32(Value * 4 + 2)));
}

// ---- colours -------------------------------------------------------------------------------

void TdxDBGridExportExcelExt::CollectCustomColors()
{
    const TGridExportColors& c = Grid->Colors;
    // The order of this list fixes the palette. The first colour not among the eight fixed ones
    // gets index 8, the next new one gets 9, and so on; repeats and fixed colours take no slot.
    std::vector<QColor> used = {c.HeaderFont,    c.Header,      c.GroupRowText, c.GroupRow, c.Font,
                                c.Grid,          c.WindowFrame, c.Window,       c.BandFont, c.Band,
                                c.RowFooterText, c.RowFooter,   c.GridLine};
    // The caller's column colours come after the grid's own, so they get palette entries and
    // matching cell formats when there is room.
    used.insert(used.end(), ColumnColors.begin(), ColumnColors.end());
    FCustomColors.clear();
    for (const QColor& color : used) {
        const quint32 key = ColorKey(color);
        if (std::find(FixedColors.begin(), FixedColors.end(), key) == FixedColors.end() &&
            std::find(FCustomColors.begin(), FCustomColors.end(), key) == FCustomColors.end())
            FCustomColors.push_back(key);
    }
}

int TdxDBGridExportExcelExt::ColorIndex(quint32 Color) const
{
    // Fixed colours map to 0 to 7 and custom ones to 8 plus their position. A colour not
    // collected, or past the sixteenth custom one, gets -1, and each caller turns that into a
    // fallback.
    if (auto it = std::find(FixedColors.begin(), FixedColors.end(), Color); it != FixedColors.end())
        return int(it - FixedColors.begin());
    auto it = std::find(FCustomColors.begin(), FCustomColors.end(), Color);
    const int pos = int(it - FCustomColors.begin());
    return it != FCustomColors.end() && pos < MaxCustomColors ? 8 + pos : -1;
}

quint16 TdxDBGridExportExcelExt::FillValue(quint32 Color) const
{
    const int index = ColorIndex(Color);
    // The fill field is the colour index times 64 plus 1: index 8 gives 513. A colour without an
    // index gets a fixed fallback value.
    return index < 0 ? 0x81 : quint16(index * 64 + 1);
}

// ---- prologue ------------------------------------------------------------------------------

void TdxDBGridExportExcelExt::BuildVisibleColumns()
{
    FVisibleColumns.clear();
    // Hidden columns are dropped. The stable sort by band, then by row in the band, keeps the
    // grid's order among columns with equal keys. Elsewhere in this file, K is a position in this
    // list, not an index into Grid->Columns.
    for (int i = 0; i < int(Grid->Columns.size()); ++i)
        if (Grid->Columns[size_t(i)].Visible)
            FVisibleColumns.push_back(i);
    std::stable_sort(FVisibleColumns.begin(), FVisibleColumns.end(), [this](int a, int b) {
        const TGridExportColumn& x = Grid->Columns[size_t(a)];
        const TGridExportColumn& y = Grid->Columns[size_t(b)];
        return std::pair(x.BandIndex, x.RowIndex) < std::pair(y.BandIndex, y.RowIndex);
    });
}

void TdxDBGridExportExcelExt::WriteFont(const QFont& Font, quint32 Color, bool Automatic)
{
    double points = Font.pointSizeF();
    // A font sized in pixels is taken at 0.75 points per pixel, and a font with neither size is 10
    // points.
    if (points <= 0)
        points = Font.pixelSize() > 0 ? Font.pixelSize() * 0.75 : 10;
    int options = 0;
    if (Font.bold())
        options |= 1;
    if (Font.italic())
        options |= 2;
    if (Font.underline())
        options |= 4;
    if (Font.strikeOut())
        options |= 8;
    const QByteArray name = ToWindows1252(Font.family()).left(255);
    // A colour without an index falls back to index 0.
    const int colorIndex = Automatic ? 0x7FFF : std::max(ColorIndex(Color), 0);
    // The size goes out in twentieths of a point: 10 points become 200, and a 16-pixel font
    // becomes 240.
    Record(rtFont, TBytes()
                       .u16(int(std::lround(points * 20)))
                       .u16(options)
                       .u16(colorIndex)
                       .u8(int(name.size()))
                       .bytes(name));
}

void TdxDBGridExportExcelExt::WritePrologue()
{
    TRACE_METHOD("TdxDBGridExportExcelExt.WritePrologue");
    BuildVisibleColumns();
    // FOffset is the count of leading columns that hold group captions, one per grouping level; a
    // negative level count gives none.
    FOffset = std::max(Grid->GroupLevelCount, 0);
    const int columns = FOffset + int(FVisibleColumns.size());
    if (columns > MaxColumns)
        throw EGridExportError(Format("The grid has %d columns to export (%d grouping and %d "
                                      "visible); an Excel 4.0 worksheet holds at most %d.",
                                      columns, FOffset, int(FVisibleColumns.size()), MaxColumns));
    // Each visible column gets one statistics entry, reset for this export.
    FStats.assign(FVisibleColumns.size(), {});

    Record(rtBOF, TBytes().u16(0).u16(0x0010).u16(0));
    // The sheet declares Windows-1252, the encoding ToWindows1252 gives the cell texts and font
    // names.
    Record(rtCodePage, TBytes().u16(1252));
    Record(rtGuts, TBytes().u16(0).u16(0).u16(0).u16(0));

    // Colours are collected before any font or cell format is written, since both look up colour
    // indexes.
    CollectCustomColors();
    TBytes palette;
    const int paletteSize = std::min(int(FCustomColors.size()), MaxCustomColors);
    palette.u16(paletteSize);
    for (int i = 0; i < paletteSize; ++i) {
        // Only the first sixteen custom colours enter the palette; the key of an invalid colour is
        // written as black.
        const quint32 c = FCustomColors[size_t(i)] == clNone ? 0 : FCustomColors[size_t(i)];
        palette.u8(int(c >> 16)).u8(int(c >> 8)).u8(int(c)).u8(0);
    }
    Record(rtPalette, palette);

    QFont arial(QStringLiteral("Arial"));
    arial.setPointSize(10);
    // Fonts 0 to 3 come first. The five grid fonts after them land at indexes 5 to 9 in the order
    // of the fn constants, and the column fonts follow from 10. The order of these calls must
    // therefore match those constants.
    for (int i = 0; i < 4; ++i)
        WriteFont(arial, 0, true);
    const TGridExportColors& c = Grid->Colors;
    WriteFont(Grid->Font, ColorKey(c.Font));
    WriteFont(Grid->HeaderFont, ColorKey(c.HeaderFont));
    WriteFont(Grid->Font, ColorKey(c.GroupRowText));
    WriteFont(Grid->BandFont, ColorKey(c.BandFont));
    WriteFont(Grid->Font, ColorKey(c.RowFooterText));
    // The loop stops at the first column that would pass index 255; later columns use the grid
    // font through ColumnFont.
    for (int k = 0; k < int(FVisibleColumns.size()) && ColumnFont(k) != fnGrid; ++k)
        WriteFont(Grid->Columns[size_t(FVisibleColumns[size_t(k)])].Font, ColorKey(c.Font));

    // The position in BuiltInFormats is written as the format's number, so the list's order fixes
    // the numbers that StyleFormats and the cell formats refer to.
    for (int i = 0; i < int(std::size(BuiltInFormats)); ++i) {
        const QByteArray format(BuiltInFormats[i]);
        Record(rtFormat, TBytes().u16(i).u8(int(format.size())).bytes(format));
    }

    auto xf = [this](int font, int format, bool style, quint8 align, quint16 fill,
                     quint32 borders) {
        // Style formats have no parent; cell formats hang on style 0 and use all their own
        // attributes.
        Record(rtXF, TBytes()
                         .u8(font)
                         .u8(format)
                         .u16(style ? 0xFFF5 : 0x0001)
                         .u8(align | vaBottom)
                         .u8(style ? 0x00 : 0xFC)
                         .u16(fill)
                         .u32(borders));
    };
    // The first 15 formats are style formats, with their fonts from this table; the five style
    // formats written after format 15 become 16 to 20.
    static constexpr int styleFonts[15] = {0, 1, 1, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int font : styleFonts)
        xf(font, 0, true, haGeneral, 0, 0);
    xf(0, 0, false, haGeneral, 0, 0); // 15: the default cell format
    for (int format : StyleFormats)
        xf(1, format, true, haGeneral, 0, 0);
    // A frame or grid-line colour without an index draws in colour 0. With ShowGrid off, data
    // cells have no borders.
    const int frame = std::max(ColorIndex(ColorKey(c.WindowFrame)), 0);
    const quint32 dataBorders =
        Grid->ShowGrid ? Borders(sdAll, std::max(ColorIndex(ColorKey(c.GridLine)), 0)) : 0;
    const quint16 header = FillValue(ColorKey(c.Header));
    const quint16 rowFooter = FillValue(ColorKey(c.RowFooter));
    // These eight calls write cell formats 21 to 28. Their order must match the xf constants: 22
    // caption, 23 group, 24 summary, 25 empty summary, 26 band, 27 row footer, 28 empty row
    // footer.
    xf(fnGrid, 0, false, haLeft, FillValue(ColorKey(c.Grid)), dataBorders);
    xf(fnHeader, 0, false, haCentre, header, Borders(sdAll, frame));
    xf(fnGroup, 0, false, haLeft, FillValue(ColorKey(c.GroupRow)), 0);
    xf(fnGrid, 0, false, haCentre, header, Borders(sdAll, 23));
    xf(fnGrid, 0, false, haCentre, header, Borders(sdTop | sdBottom, 23));
    xf(fnBand, 0, false, haCentre, FillValue(ColorKey(c.Band)),
       Borders(sdLeft | sdTop | sdRight, frame));
    xf(fnRowFooter, 0, false, haLeft, rowFooter, Borders(sdAll, 23));
    xf(fnRowFooter, 0, false, haLeft, rowFooter, Borders(sdTop | sdBottom, 23));

    // This colour list has the order and length CellFormat assumes: the eight fixed colours, then
    // at most sixteen custom ones. Each visible column gets one format per colour, with the
    // column's font and alignment and a different fill. Example: 2 columns and 3 custom colours
    // write 22 formats, 29 to 50.
    std::vector<quint32> colors(FixedColors.begin(), FixedColors.end());
    colors.insert(colors.end(), FCustomColors.begin(),
                  FCustomColors.begin() + std::min<size_t>(FCustomColors.size(), MaxCustomColors));
    for (int k = 0; k < int(FVisibleColumns.size()); ++k) {
        const quint8 align =
            HorizontalAlignment(Grid->Columns[size_t(FVisibleColumns[size_t(k)])].Alignment);
        for (quint32 color : colors)
            xf(ColumnFont(k), 0, false, align, FillValue(color), dataBorders);
    }

    auto colInfo = [this](int col, int width) {
        // Each record covers one column only, since its first and last column are the same.
        Record(rtColInfo, TBytes().u16(col).u16(col).u16(width).u16(xfDefault).u16(0).u16(0));
    };
    for (int i = 0; i < FOffset; ++i)
        colInfo(i, 400);
    // Screen pixels are multiplied by 36: a 64-pixel column is written as 2304. The clamp keeps a
    // negative or very wide width inside the field.
    for (int k = 0; k < int(FVisibleColumns.size()); ++k)
        colInfo(FOffset + k,
                int(std::clamp<qint64>(
                    qint64(Grid->Columns[size_t(FVisibleColumns[size_t(k)])].Width) * 36, 0,
                    MaxColumnWidth)));

    Record(rtDimensions, TBytes().u16(0).u16(65535).u16(0).u16(255).u16(0));
}

// ---- header rows ---------------------------------------------------------------------------

void TdxDBGridExportExcelExt::WriteOffsetBlanks(int Xf)
{
    // Fills the group-caption columns of the current row, so that they carry the given format.
    for (int i = 0; i < FOffset; ++i)
        Blank(FRow, i, Xf);
}

void TdxDBGridExportExcelExt::WriteHeader()
{
    TRACE_METHOD("TdxDBGridExportExcelExt.WriteHeader");
    // Each tab-separated field of the caller's header lines goes into its own column from column
    // 0, without FOffset and with format 0; an empty field becomes a blank. One blank row then
    // separates these lines from the grid.
    if (!HeaderLines.isEmpty()) {
        const QString tab = QStringLiteral("\t");
        for (const QString& line : HeaderLines) {
            const int fields = CountTokens(line, tab);
            for (int j = 0; j < fields; ++j) {
                const QString field = GetField(line, tab, j);
                if (field.isEmpty())
                    Blank(FRow, j, 0);
                else
                    Label(FRow, j, 0, field);
            }
            ++FRow;
        }
        Blank(FRow++, 0, 0);
    }
    if (Grid->ShowBands) {
        WriteOffsetBlanks(xfGroup);
        for (int b = 0; b < Grid->Bands.size(); ++b) {
            // A band's caption goes above the first visible column of that band; a band without a
            // visible column is left out.
            auto first = std::find_if(FVisibleColumns.begin(), FVisibleColumns.end(), [&](int col) {
                return Grid->Columns[size_t(col)].BandIndex == b;
            });
            if (first != FVisibleColumns.end())
                Label(FRow, FOffset + int(first - FVisibleColumns.begin()), xfBand, Grid->Bands[b]);
        }
        ++FRow;
    }
    if (Grid->ShowHeader) {
        WriteOffsetBlanks(xfGroup);
        for (int k = 0; k < int(FVisibleColumns.size()); ++k) {
            const TGridExportColumn& column = Grid->Columns[size_t(FVisibleColumns[size_t(k)])];
            // A column that hides its caption still gets an empty caption-format cell.
            Label(FRow, FOffset + k, xfCaption, column.ShowCaption ? column.Caption : QString());
        }
        ++FRow;
    }
    // WriteFormula's areas start at this first data row.
    FFirstDataRow = FRow;
}

// ---- record rows ---------------------------------------------------------------------------

int TdxDBGridExportExcelExt::CellFormat(int K, quint32 Color) const
{
    // Each visible column has one format per colour of the fixed list and the first custom
    // colours, in colour-index order; a colour without a format takes the white one.
    const int colors = FixedColors.size() + std::min(int(FCustomColors.size()), MaxCustomColors);
    // Example: with 3 custom colours each column has 11 formats. For the third column (K 2) and
    // colour index 9 the format is 29 + 22 + 9 = 60; an unindexed colour at K 0 gives 30.
    const int index = ColorIndex(Color);
    return xfFirstColumn + K * colors + (index >= 0 ? index : 1);
}

void TdxDBGridExportExcelExt::WriteCell(const TGridExportNode& Node, int K)
{
    const int colIndex = FVisibleColumns[size_t(K)];
    const TGridExportColumn& column = Grid->Columns[size_t(colIndex)];
    // A node with fewer cells than the grid has columns shows the missing ones as empty cells.
    static const TGridExportCell noCell;
    const TGridExportCell& cell =
        size_t(colIndex) < Node.Cells.size() ? Node.Cells[size_t(colIndex)] : noCell;
    // The cell's own colour is used, else the grid's; OnCellColor may change it before the format
    // is chosen.
    QColor color = cell.Color.isValid() ? cell.Color : Grid->Colors.Grid;
    if (OnCellColor)
        OnCellColor(*this, Node, color, column);
    const int xf = CellFormat(K, ColorKey(color));
    const int col = FOffset + K;
    TColumnStats& stats = FStats[size_t(K)];

    std::optional<double> number;
    if (IsIntegerField(column.FieldType) || IsFloatField(column.FieldType)) {
        // A Null number is written as 0; a value that is no number (or no finite one) keeps its
        // text rather than becoming a wrong number.
        bool ok = true;
        if (IsIntegerField(column.FieldType)) {
            const qint64 v = cell.Value.isNull() ? 0 : cell.Value.toLongLong(&ok);
            if (ok) {
                Integer(FRow, col, xf, v);
                number = double(v);
            }
        } else {
            const double v = cell.Value.isNull() ? 0 : CellNumber(cell.Value, ok);
            if (ok && std::isfinite(v)) {
                Number(FRow, col, xf, v);
                number = v;
            }
        }
    }
    // Only cells written as numbers count toward sum, min and max. The first number sets both min
    // and max, so a column of negatives keeps a negative maximum.
    if (number) {
        stats.Min = stats.Numbers ? std::min(stats.Min, *number) : *number;
        stats.Max = stats.Numbers ? std::max(stats.Max, *number) : *number;
        stats.Sum += *number;
        ++stats.Numbers;
        ++stats.NonEmpty;
        return;
    }
    // A column without a field type gets an empty label. A label counts toward the non-empty count
    // only when its text is not empty.
    const QString text = column.FieldType == gftNone ? QString() : cell.DisplayText;
    Label(FRow, col, xf, text);
    if (!text.isEmpty())
        ++stats.NonEmpty;
}

void TdxDBGridExportExcelExt::WriteRecord(const TGridExportNode& Node)
{
    const int visible = int(FVisibleColumns.size());
    // The group caption stands in the column of the node's level; a level outside 0 to FOffset - 1
    // leaves all these columns blank.
    for (int i = 0; i < FOffset; ++i) {
        if (i == Node.Level)
            Label(FRow, i, xfGroup, Node.Text);
        else
            Blank(FRow, i, xfGroup);
    }
    for (int k = 0; k < visible; ++k) {
        // A node with children is a group row, and its data columns stay blank.
        if (Node.HasChildren)
            Blank(FRow, FOffset + k, xfGroup);
        else
            WriteCell(Node, k);
    }
    ++FRow;
    // Each row footer takes its own sheet row under the node, and a column the footer has no text
    // for is blank. Footer texts add to the non-empty count but, as labels, not to the sums.
    for (const TGridExportFooterRow& footer : Node.RowFooters) {
        for (int k = 0; k < visible; ++k) {
            const size_t colIndex = size_t(FVisibleColumns[size_t(k)]);
            if (colIndex < footer.size() && footer[colIndex]) {
                Label(FRow, FOffset + k, xfRowFooter, *footer[colIndex]);
                if (!footer[colIndex]->isEmpty())
                    ++FStats[size_t(k)].NonEmpty;
            } else {
                Blank(FRow, FOffset + k, xfRowFooterEmpty);
            }
        }
        ++FRow;
    }
}

// ---- summary footer and end ----------------------------------------------------------------

void TdxDBGridExportExcelExt::WriteFormula(int K, int SourceK)
{
    // The kind is the summary of footer column K. The values come from column SourceK, which
    // WriteFooter chose.
    const TGridSummaryKind kind = Grid->Columns[size_t(FVisibleColumns[size_t(K)])].SummaryKind;
    const TColumnStats& s = FStats[size_t(SourceK)];
    // The result the reader shows until it calculates the sheet itself. A sum of finite
    // numbers can overflow: that result is the error #NUM!, as the reader would calculate it,
    // never an infinity that a reader showing stored results takes for a number.
    std::optional<double> value;
    std::uint8_t error = 0;
    switch (kind) {
    case gskSum:
        value = s.Sum;
        break;
    case gskMin:
        // With no numbers, MIN and MAX show 0.
        value = s.Numbers ? s.Min : 0;
        break;
    case gskMax:
        value = s.Numbers ? s.Max : 0;
        break;
    case gskCount:
        value = s.NonEmpty;
        break;
    default:
        // Example: the numbers 2, 4 and 9 give the average 5.
        if (s.Numbers)
            value = s.Sum / s.Numbers;
        else
            error = 0x07; // #DIV/0!
        break;
    }
    if (value && !std::isfinite(*value)) {
        value.reset();
        error = 0x24; // #NUM!
    }
    // The stored result always takes 8 bytes: the double, or the error code in its third byte.
    TBytes result;
    if (value)
        result.f64(*value);
    else
        result.u8(2).u8(0).u8(error).u8(0).u8(0).u8(0).u16(0xFFFF);
    // Relative area reference over the data rows, then the function with one argument.
    const int sourceCol = FOffset + SourceK;
    const QByteArray tokens = TBytes()
                                  .u8(0x25)
                                  .u16(FFirstDataRow | 0xC000)
                                  .u16((FRow - 1) | 0xC000)
                                  .u8(sourceCol)
                                  .u8(sourceCol)
                                  .u8(0x42)
                                  .u8(1)
                                  .u16(FunctionIndex(kind));
    // The formula goes in the footer row under column K, with the summary format.
    CellRecord(rtFormula, FRow, FOffset + K, xfSummary,
               TBytes()
                   .bytes(result)
                   .u16(0x0002) // calculate on open
                   .u16(int(tokens.size()))
                   .bytes(tokens));
}

void TdxDBGridExportExcelExt::WriteFooter()
{
    if (!Grid->ShowFooter)
        return;
    TRACE_METHOD("TdxDBGridExportExcelExt.WriteFooter");
    WriteOffsetBlanks(xfSummaryEmpty);
    // With no data rows there is no area for a formula, so every footer cell stays blank.
    const bool hasData = FRow > FFirstDataRow;
    for (int k = 0; k < int(FVisibleColumns.size()); ++k) {
        const TGridExportColumn& column = Grid->Columns[size_t(FVisibleColumns[size_t(k)])];
        int source = -1;
        // A count summarises its own column. The other kinds need a known function and a summary
        // field that names a visible column, matched without regard to case. Example: a summary
        // field "Amount" takes its values from the visible column whose field name is amount.
        if (column.SummaryKind == gskCount) {
            source = k;
        } else if (FunctionIndex(column.SummaryKind) >= 0 && !column.SummaryField.isEmpty()) {
            auto it = std::find_if(FVisibleColumns.begin(), FVisibleColumns.end(), [&](int c) {
                return Grid->Columns[size_t(c)].FieldName.compare(column.SummaryField,
                                                                  Qt::CaseInsensitive) == 0;
            });
            if (it != FVisibleColumns.end())
                source = int(it - FVisibleColumns.begin());
        }
        // A formula over no rows cannot be written: the cell stays empty.
        if (source >= 0 && hasData)
            WriteFormula(k, source);
        else
            Blank(FRow, FOffset + k, xfSummaryEmpty);
    }
    ++FRow;
}

void TdxDBGridExportExcelExt::WriteEndOfFile()
{
    // The empty end record is written last and closes the sheet.
    Record(rtEOF, {});
}

// ---- the unit's entry point ----------------------------------------------------------------

void ExportGridToExcel(const TGridExportGrid& Grid, const QString& FileName, bool SaveAll,
                       const QStringList& HeaderLines, const TGridExportColumnColors& ColumnColors,
                       const TGridCellColorEvent& OnCellColor)
{
    TRACE_METHOD("ExportGridToExcel");
    // Each call builds a new exporter, so no state from an earlier export carries over.
    TdxDBGridExportExcelExt exporter;
    exporter.FileName = FileName;
    exporter.Grid = &Grid;
    exporter.HeaderLines = HeaderLines;
    exporter.ColumnColors = ColumnColors;
    exporter.OnCellColor = OnCellColor;
    exporter.SaveAll = SaveAll;
    exporter.SaveToFile();
}
