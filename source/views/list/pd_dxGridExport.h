#pragma once
// The grid export to Excel: the visible columns and rows of a grid written as an Excel 4.0
// (BIFF4) worksheet, with free text lines above the table, the grid's fonts, a background colour
// per cell, the column widths and alignment, group rows, row footers and the summary footer.
//
// The writer takes a plain description of the grid (TGridExportGrid) and knows nothing of
// widgets; an adapter fills the description from a view. Texts go to the file in Windows-1252
// (a CODEPAGE record says so, or readers take the labels for ASCII). The sheet is built in
// memory and reaches the file in one piece through the save helper (SaveWholeFile): a grid the
// format cannot hold is refused before the file is touched, and a failed write leaves any
// earlier file as it was.
#include "Exceptions.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>
#include <optional>
#include <vector>

// A grid that an Excel 4.0 worksheet cannot hold (too many columns or rows).
RV_DECLARE_EXCEPTION(EGridExportError, Exception);

// The data type of a column's field; it decides how a value is written. Integer kinds become
// integer (RK) records, float kinds NUMBER records, all others their display text. gftNone is a
// column without a field (written as an empty text).
enum TGridFieldType {
    gftNone,
    gftSmallint,
    gftInteger,
    gftWord,
    gftBytes,
    gftAutoInc,
    gftFloat,
    gftCurrency,
    gftBCD,
    gftString,
    gftMemo,
    gftDate,
    gftTime,
    gftDateTime,
    gftBoolean,
    gftOther
};

// The summary shown in a column's footer cell; the values are those of the summary kinds.
enum TGridSummaryKind {
    gskNone = 0,
    gskSum = 1,
    gskMin = 2,
    gskMax = 3,
    gskCount = 4,
    gskAverage = 5
};

struct TGridExportColumn
{
    QString Caption;
    bool ShowCaption = true; // false: the caption cell stays empty
    bool Visible = true;
    // Visible columns are exported in band order, then band-row order, then list order.
    int BandIndex = 0;
    int RowIndex = 0;
    int Width = 64; // pixels
    Qt::Alignment Alignment = Qt::AlignLeft;
    QFont Font;
    QString FieldName;
    TGridFieldType FieldType = gftString;
    // The footer summary: its kind and the field it is computed over (a count counts this
    // column's own cells).
    TGridSummaryKind SummaryKind = gskNone;
    QString SummaryField;
};

struct TGridExportCell
{
    // The field's value (a null variant is a Null field). A float is a single as the device
    // holds it; a number field writes it as the double nearest its shortest decimal.
    QVariant Value;
    QString DisplayText; // the text the grid shows (for an image column, the value's description)
    QColor Color;        // the cell's background; invalid: the grid's colour
};

// One row footer: a text per column (indexed like TGridExportGrid::Columns), std::nullopt where
// the column has none.
using TGridExportFooterRow = std::vector<std::optional<QString>>;

// One row of the grid as the grid walks it: a record, or a group node of a grouped grid.
struct TGridExportNode
{
    // Grouping level: 0 to GroupLevelCount - 1 for group nodes, GroupLevelCount for records.
    int Level = 0;
    bool HasChildren = false;           // a group row: no cells, its Text at its level
    QString Text;                       // a group node's display text
    std::vector<TGridExportCell> Cells; // indexed like TGridExportGrid::Columns
    // The row footers that end at this node (a group's footers belong to its last row).
    std::vector<TGridExportFooterRow> RowFooters;
    bool Selected = false;
};

// The grid's colours. An invalid QColor is "no colour" (it still takes a palette entry).
struct TGridExportColors
{
    QColor Font{Qt::black};
    QColor Grid{Qt::white};
    QColor HeaderFont{Qt::black};
    QColor Header{0xC0, 0xC0, 0xC0};
    QColor GroupRowText{Qt::black};
    QColor GroupRow{0xC0, 0xC0, 0xC0};
    QColor BandFont{Qt::black};
    QColor Band{0xC0, 0xC0, 0xC0};
    QColor RowFooterText{Qt::black};
    QColor RowFooter{0xC0, 0xC0, 0xC0};
    QColor GridLine{0xC0, 0xC0, 0xC0};
    QColor WindowFrame{Qt::black}; // the system's window-frame colour
    QColor Window{Qt::white};      // the system's window colour
};

struct TGridExportGrid
{
    std::vector<TGridExportColumn> Columns; // all columns, visible or not
    QStringList Bands;                      // band captions, in band order
    std::vector<TGridExportNode> Nodes;     // every row in the grid's order
    int GroupLevelCount = 0;                // 0 for a grid that is not grouped
    bool ShowBands = false;
    bool ShowHeader = true;
    bool ShowGrid = true; // grid lines
    bool ShowFooter = false;
    QFont Font;
    QFont HeaderFont;
    QFont BandFont;
    TGridExportColors Colors;
};

// The export driver: builds the sheet through the writing steps (prologue, header rows, one
// row per node, footer row, end of file) and then writes the file. With SaveAll clear and some
// nodes selected only the selected nodes are written.
class TdxDBGridExportExcel
{
  public:
    virtual ~TdxDBGridExportExcel() = default;

    QString FileName;
    const TGridExportGrid* Grid = nullptr;
    bool SaveAll = true;

    // Raises EGridExportError for a grid the format cannot hold and EInOutError (with the path
    // and the system's reason) when the file cannot be written.
    void SaveToFile();

  protected:
    virtual void WritePrologue() = 0;
    virtual void WriteEndOfFile() = 0;
    virtual void WriteHeader() = 0;
    virtual void WriteFooter() = 0;
    virtual void WriteRecord(const TGridExportNode& Node) = 0;

    QByteArray FStream; // the sheet's records
    int FRow = 0;       // the current row of the sheet
};

class TdxDBGridExportExcelExt;
using TGridExportColumnColors = std::array<QColor, 16>;
// Called for every data cell with the cell's background (in and out); the colour it leaves
// picks the cell's format.
using TGridCellColorEvent =
    std::function<void(TdxDBGridExportExcelExt& Sender, const TGridExportNode& Node, QColor& Color,
                       const TGridExportColumn& Column)>;

class TdxDBGridExportExcelExt : public TdxDBGridExportExcel
{
  public:
    // The most rows and columns of an Excel 4.0 worksheet.
    static constexpr int MaxRows = 16384;
    static constexpr int MaxColumns = 256;

    QStringList HeaderLines; // written above the table, fields separated by tabs
    // Colours that must get palette entries (for cells the colour handler paints); invalid ones
    // are "no colour".
    TGridExportColumnColors ColumnColors;
    TGridCellColorEvent OnCellColor;

  protected:
    void WritePrologue() override;
    void WriteEndOfFile() override;
    void WriteHeader() override;
    void WriteFooter() override;
    void WriteRecord(const TGridExportNode& Node) override;

  private:
    // What the data rows hold per visible column, for the footer formulas' results.
    struct TColumnStats
    {
        double Sum = 0;
        double Min = 0;
        double Max = 0;
        int Numbers = 0;
        int NonEmpty = 0;
    };

    void BuildVisibleColumns();
    void CollectCustomColors();
    int ColorIndex(quint32 Color) const;
    quint16 FillValue(quint32 Color) const;
    void WriteFont(const QFont& Font, quint32 Color, bool Automatic = false);
    void WriteCell(const TGridExportNode& Node, int K);
    int CellFormat(int K, quint32 Color) const;
    void WriteFormula(int K, int SourceK);
    void WriteOffsetBlanks(int Xf);
    void Record(quint16 Id, const QByteArray& Data);
    void CellRecord(quint16 Id, int Row, int Col, int Xf, const QByteArray& Data = {});
    void Label(int Row, int Col, int Xf, const QString& Text);
    void Blank(int Row, int Col, int Xf);
    void Number(int Row, int Col, int Xf, double Value);
    void Integer(int Row, int Col, int Xf, qint64 Value);

    std::vector<int> FVisibleColumns;
    std::vector<quint32> FCustomColors;
    std::vector<TColumnStats> FStats;
    int FOffset = 0; // grouping columns before the visible ones
    int FFirstDataRow = 0;
};

// Exports Grid to FileName (an existing file is replaced). HeaderLines may be empty; the 16
// ColumnColors are copied; OnCellColor may be empty. Errors reach the caller as exceptions.
void ExportGridToExcel(const TGridExportGrid& Grid, const QString& FileName, bool SaveAll,
                       const QStringList& HeaderLines, const TGridExportColumnColors& ColumnColors,
                       const TGridCellColorEvent& OnCellColor = {});

// S in Windows-1252; characters it has no place for become "?".
QByteArray ToWindows1252(const QString& S);
