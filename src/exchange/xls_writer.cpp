#include "exchange/xls_writer.h"

#include "exchange/xlsx_writer.h"

#include "exchange/compound_file.h"
#include "exchange/little_endian.h"
#include "platform/private_file.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

using namespace little_endian;

namespace {

// Record types of BIFF8.
constexpr std::uint16_t kBof = 0x0809;
constexpr std::uint16_t kEof = 0x000A;
constexpr std::uint16_t kCodepage = 0x0042;
constexpr std::uint16_t kWindow1 = 0x003D;
constexpr std::uint16_t kDateMode = 0x0022;
constexpr std::uint16_t kFont = 0x0031;
constexpr std::uint16_t kXf = 0x00E0;
constexpr std::uint16_t kStyle = 0x0293;
constexpr std::uint16_t kBoundSheet = 0x0085;
constexpr std::uint16_t kSst = 0x00FC;
constexpr std::uint16_t kContinue = 0x003C;
constexpr std::uint16_t kExtSst = 0x00FF;
constexpr std::uint16_t kHeader = 0x0014;
constexpr std::uint16_t kFooter = 0x0015;
constexpr std::uint16_t kDefColWidth = 0x0055;
constexpr std::uint16_t kColInfo = 0x007D;
constexpr std::uint16_t kDimension = 0x0200;
constexpr std::uint16_t kLabelSst = 0x00FD;
constexpr std::uint16_t kNumber = 0x0203;
constexpr std::uint16_t kWindow2 = 0x023E;

constexpr int kMaxRecordData = 8224;
constexpr int kMaxCellChars = 32767;
constexpr std::uint16_t kUnicodeCodepage = 1200;
constexpr std::uint8_t kUtf16Flag = 0x01;

// Cell formats written after the 16 style formats every workbook carries.
constexpr std::uint16_t kPlainCellXf = 15;
constexpr std::uint16_t kBoldCellXf = 16;
// Date, time and date-and-time cells: Excel's built-in formats 14, 20 and 22,
// which spreadsheets show in their own settings' order (31.12.2025 13:05).
constexpr std::uint16_t kDateCellXf = 17;
constexpr std::uint16_t kTimeCellXf = 18;
constexpr std::uint16_t kDateTimeCellXf = 19;

std::uint16_t cellXf(const XlsCell& cell)
{
    if (cell.number) switch (cell.format) {
            case XlsNumberFormat::Date:
                return kDateCellXf;
            case XlsNumberFormat::Time:
                return kTimeCellXf;
            case XlsNumberFormat::DateTime:
                return kDateTimeCellXf;
            case XlsNumberFormat::General:
                break;
        }
    return cell.bold ? kBoldCellXf : kPlainCellXf;
}
// Font index 4 does not exist in BIFF: four normal fonts, then the bold one is 5.
constexpr std::uint16_t kBoldFontIndex = 5;

void appendRecord(QByteArray& out, std::uint16_t type, const QByteArray& body)
{
    appendU16(out, type);
    appendU16(out, static_cast<std::uint16_t>(body.size()));
    out += body;
}

void appendUtf16(QByteArray& out, const QString& text)
{
    for (QChar c : text) appendU16(out, c.unicode());
}

// Unicode string with an 8-bit character count (font and sheet names).
QByteArray shortUnicodeString(const QString& text)
{
    QByteArray out;
    appendU8(out, static_cast<std::uint8_t>(text.size()));
    appendU8(out, kUtf16Flag);
    appendUtf16(out, text);
    return out;
}

QByteArray bof(std::uint16_t substreamType)
{
    QByteArray b;
    appendU16(b, 0x0600);  // BIFF8
    appendU16(b, substreamType);
    appendU16(b, 0x0DBB);  // build
    appendU16(b, 0x07CC);  // year
    appendU32(b, 0x00000000);
    appendU32(b, 0x00000006);  // lowest version that can read the file
    return b;
}

QByteArray window1()
{
    QByteArray b;
    appendU16(b, 0);       // left
    appendU16(b, 0);       // top
    appendU16(b, 0x3A5C);  // width, twips
    appendU16(b, 0x23BE);  // height
    appendU16(b, 0x0038);  // horizontal and vertical scroll bars, sheet tabs
    appendU16(b, 0);       // active sheet
    appendU16(b, 0);       // first visible tab
    appendU16(b, 1);       // selected sheets
    appendU16(b, 0x0258);  // tab bar width ratio
    return b;
}

QByteArray font(bool bold)
{
    QByteArray b;
    appendU16(b, 200);                // 10 points in twips
    appendU16(b, bold ? 0x0001 : 0);  // bold flag (older readers look here), no italic
    appendU16(b, 0x7FFF);             // automatic colour
    appendU16(b, bold ? 700 : 400);
    appendU16(b, 0);   // no super- or subscript
    appendU8(b, 0);    // no underline
    appendU8(b, 0);    // family
    appendU8(b, 204);  // Cyrillic character set
    appendU8(b, 0);
    b += shortUnicodeString(QStringLiteral("Arial"));
    return b;
}

QByteArray xf(std::uint16_t fontIndex, bool styleXf, std::uint8_t usedAttributes, std::uint16_t numberFormat = 0)
{
    QByteArray b;
    appendU16(b, fontIndex);
    appendU16(b, numberFormat);  // 0: "General"
    // Locked; a style format has no parent (0xFFF), a cell format the Normal style.
    appendU16(b, styleXf ? 0xFFF5 : 0x0001);
    appendU8(b, 0x20);  // general alignment, bottom
    appendU8(b, 0);     // no rotation
    appendU8(b, 0);     // no indent
    appendU8(b, usedAttributes);
    appendU32(b, 0);       // no borders
    appendU32(b, 0);       // no fill
    appendU16(b, 0x20C0);  // automatic pattern colours
    return b;
}

void appendFormats(QByteArray& out)
{
    for (int i = 0; i < 4; ++i) appendRecord(out, kFont, font(false));
    appendRecord(out, kFont, font(true));

    appendRecord(out, kXf, xf(0, true, 0x00));  // Normal style
    for (int i = 1; i < 15; ++i) {
        const std::uint16_t f = i <= 2 ? 1 : i <= 4 ? 2 : 0;
        appendRecord(out, kXf, xf(f, true, 0xF4));
    }
    appendRecord(out, kXf, xf(0, false, 0x00));               // plain cells
    appendRecord(out, kXf, xf(kBoldFontIndex, false, 0x08));  // bold cells: own font
    appendRecord(out, kXf, xf(0, false, 0x04, 14));           // dates: own number format
    appendRecord(out, kXf, xf(0, false, 0x04, 20));           // times
    appendRecord(out, kXf, xf(0, false, 0x04, 22));           // dates with times

    QByteArray normalStyle;
    appendU16(normalStyle, 0x8000);  // built-in style of format 0
    appendU8(normalStyle, 0);        // "Normal"
    appendU8(normalStyle, 0xFF);
    appendRecord(out, kStyle, normalStyle);
}

// The shared string table as an SST record and its CONTINUE records.  A string
// is never split inside its header or inside a character; the part of a string
// that goes on in a CONTINUE record starts with its option flags again.
class SharedStrings {
public:
    explicit SharedStrings(const QStringList& strings, std::uint32_t references)
    {
        QByteArray first;
        appendU32(first, references);
        appendU32(first, static_cast<std::uint32_t>(strings.size()));
        bodies_.push_back(first);
        for (const QString& s : strings) add(s);
    }

    // Appends the records to the stream and then the EXTSST index over them.
    void appendTo(QByteArray& out) const
    {
        QVector<qsizetype> recordStart;
        for (qsizetype i = 0; i < bodies_.size(); ++i) {
            recordStart.push_back(out.size());
            appendRecord(out, i == 0 ? kSst : kContinue, bodies_[i]);
        }
        QByteArray ext;
        appendU16(ext, static_cast<std::uint16_t>(bucketSize()));
        for (qsizetype i = 0; i < starts_.size(); i += bucketSize()) {
            const Position& p = starts_[i];
            appendU32(ext, static_cast<std::uint32_t>(recordStart[p.record] + 4 + p.offset));
            appendU16(ext, static_cast<std::uint16_t>(4 + p.offset));
            appendU16(ext, 0);
        }
        appendRecord(out, kExtSst, ext);
    }

private:
    struct Position {
        qsizetype record;
        qsizetype offset;
    };

    qsizetype bucketSize() const { return std::max<qsizetype>(8, starts_.size() / 128 + 1); }
    qsizetype room() const { return kMaxRecordData - bodies_.back().size(); }

    void add(const QString& text)
    {
        QByteArray chars;
        appendUtf16(chars, text);
        // Header and at least the first character stay together.
        if (room() < 3 + std::min<qsizetype>(2, chars.size())) bodies_.push_back({});
        starts_.push_back({bodies_.size() - 1, bodies_.back().size()});
        appendU16(bodies_.back(), static_cast<std::uint16_t>(text.size()));
        appendU8(bodies_.back(), kUtf16Flag);
        qsizetype written = 0;
        while (written < chars.size()) {
            qsizetype part = std::min(room() & ~qsizetype(1), chars.size() - written);
            if (part <= 0) {
                bodies_.push_back({});
                appendU8(bodies_.back(), kUtf16Flag);
                continue;
            }
            bodies_.back() += chars.mid(written, part);
            written += part;
        }
    }

    QVector<QByteArray> bodies_;
    QVector<Position> starts_;
};

struct SheetCells {
    QStringList strings;  // unique texts in order of first use
    QByteArray labels;    // LABELSST records
    std::uint32_t references = 0;
    int rowEnd = 0;  // last used row + 1
    int columnEnd = 0;
};

SheetCells collectCells(const XlsSheet& sheet)
{
    SheetCells cells;
    QHash<QString, std::uint32_t> index;
    for (int r = 0; r < sheet.rows.size(); ++r) {
        const auto& row = sheet.rows[r];
        for (int c = 0; c < row.size(); ++c) {
            if (row[c].text.isEmpty()) continue;
            cells.rowEnd = std::max(cells.rowEnd, r + 1);
            cells.columnEnd = std::max(cells.columnEnd, c + 1);
            if (row[c].number) {
                QByteArray number;
                appendU16(number, static_cast<std::uint16_t>(r));
                appendU16(number, static_cast<std::uint16_t>(c));
                appendU16(number, cellXf(row[c]));
                appendDouble(number, *row[c].number);
                appendRecord(cells.labels, kNumber, number);
                continue;
            }
            const QString text = row[c].text.left(kMaxCellChars);
            auto it = index.find(text);
            if (it == index.end()) {
                it = index.insert(text, static_cast<std::uint32_t>(cells.strings.size()));
                cells.strings.push_back(text);
            }
            QByteArray label;
            appendU16(label, static_cast<std::uint16_t>(r));
            appendU16(label, static_cast<std::uint16_t>(c));
            appendU16(label, row[c].bold ? kBoldCellXf : kPlainCellXf);
            appendU32(label, it.value());
            appendRecord(cells.labels, kLabelSst, label);
            ++cells.references;
        }
    }
    return cells;
}

QByteArray worksheet(const XlsSheet& sheet, const SheetCells& cells)
{
    QByteArray out;
    appendRecord(out, kBof, bof(0x0010));

    QByteArray footer;
    if (!sheet.pageFooter.isEmpty()) {
        appendU16(footer, static_cast<std::uint16_t>(sheet.pageFooter.size()));
        appendU8(footer, kUtf16Flag);
        appendUtf16(footer, sheet.pageFooter);
    }
    // An empty page header before the footer: LibreOffice takes the footer
    // only after it met the header.
    appendRecord(out, kHeader, {});
    appendRecord(out, kFooter, footer);

    QByteArray defaultWidth;
    appendU16(defaultWidth, 8);
    appendRecord(out, kDefColWidth, defaultWidth);

    for (int c = 0; c < std::min<qsizetype>(sheet.columnWidths.size(), kXlsMaxColumns); ++c) {
        QByteArray info;
        appendU16(info, static_cast<std::uint16_t>(c));
        appendU16(info, static_cast<std::uint16_t>(c));
        const double units = std::clamp(sheet.columnWidths[c], 0.0, 255.0) * 256.0;
        appendU16(info, static_cast<std::uint16_t>(std::lround(units)));
        appendU16(info, kPlainCellXf);
        appendU16(info, 0);
        appendU16(info, 0);
        appendRecord(out, kColInfo, info);
    }

    QByteArray dimension;
    appendU32(dimension, 0);
    appendU32(dimension, static_cast<std::uint32_t>(cells.rowEnd));
    appendU16(dimension, 0);
    appendU16(dimension, static_cast<std::uint16_t>(cells.columnEnd));
    appendU16(dimension, 0);
    appendRecord(out, kDimension, dimension);

    out += cells.labels;

    QByteArray window;
    appendU16(window, 0x06B6);  // grid lines, headings, zeros, outline; selected and shown
    appendU16(window, 0);       // first visible row
    appendU16(window, 0);       // first visible column
    appendU16(window, 64);      // default grid line colour
    appendU16(window, 0);
    appendU16(window, 0);  // zoom of the page break preview: default
    appendU16(window, 0);  // zoom of the normal view: default
    appendU32(window, 0);
    appendRecord(out, kWindow2, window);

    appendRecord(out, kEof, {});
    return out;
}

}  // namespace

QVector<double> XlsColumnWidthsFromContent(const QVector<QVector<XlsCell>>& rows, int first, int last)
{
    static const QRegularExpression lineBreak(QStringLiteral("[\r\n]"));
    QVector<double> widths;
    for (int r = std::max(0, first); r <= last && r < rows.size(); ++r) {
        const auto& row = rows[r];
        if (widths.size() < row.size()) widths.resize(row.size(), 0.0);
        for (int c = 0; c < row.size(); ++c) {
            const QString& text = row[c].text;
            qsizetype longest = text.size();
            if (text.contains(u'\n') || text.contains(u'\r')) {
                longest = 0;
                for (const QString& line : text.split(lineBreak)) longest = std::max(longest, line.size());
            }
            // Bold captions run about a tenth wider than plain text.
            const double chars = row[c].bold ? longest * 1.1 : double(longest);
            widths[c] = std::max(widths[c], chars);
        }
    }
    for (double& w : widths) w = std::min(255.0, std::ceil(w) + 2.0);
    return widths;
}

QByteArray BuildXlsWorkbook(const XlsSheet& sheet, QString* error)
{
    const SheetCells cells = collectCells(sheet);
    if (sheet.rows.size() > kXlsMaxRows) {
        if (error)
            *error = QStringLiteral(
                         "Лист Excel 97-2003 (*.xls) вмещает не более %1 строк, а в таблице их %2. "
                         "Сохраните таблицу в формате «%3».")
                         .arg(kXlsMaxRows)
                         .arg(sheet.rows.size())
                         .arg(XlsxFilterText());
        return {};
    }
    if (cells.columnEnd > kXlsMaxColumns) {
        if (error) *error = QStringLiteral("Лист Excel вмещает не более %1 столбцов.").arg(kXlsMaxColumns);
        return {};
    }

    QByteArray book;
    appendRecord(book, kBof, bof(0x0005));
    QByteArray codepage;
    appendU16(codepage, kUnicodeCodepage);
    appendRecord(book, kCodepage, codepage);
    appendRecord(book, kWindow1, window1());
    QByteArray dateMode;
    appendU16(dateMode, 0);  // dates count from 1900
    appendRecord(book, kDateMode, dateMode);
    appendFormats(book);

    QByteArray boundSheet;
    appendU32(boundSheet, 0);  // stream position of the sheet, filled in below
    appendU16(boundSheet, 0);  // visible worksheet
    boundSheet += shortUnicodeString(sheet.name.left(31));
    const qsizetype sheetPositionAt = book.size() + 4;
    appendRecord(book, kBoundSheet, boundSheet);

    SharedStrings(cells.strings, cells.references).appendTo(book);
    appendRecord(book, kEof, {});

    putU32(book, sheetPositionAt, static_cast<std::uint32_t>(book.size()));
    book += worksheet(sheet, cells);
    return BuildCompoundFile(QStringLiteral("Workbook"), book);
}

bool WriteXlsWorkbook(const QString& path, const XlsSheet& sheet, QString* error)
{
    QString buildError;
    const QByteArray image = BuildXlsWorkbook(sheet, &buildError);
    if (image.isEmpty()) {
        if (error) *error = buildError;
        return false;
    }
    // The register is the company's: the file is for the user alone.
    return ReplaceFileContents(path, image, FileModeOnReplace::OwnerOnly, error);
}
