/*
 * Turns short cell lists into table XML, loads such text into a facade, and turns a facade back
 * into compact strings that a test can compare in one line. Loading starts the component model
 * first, so LoadTable also works outside the fixtures. Shape and Texts walk the matrix by
 * position, row by row, so a merged cell is visited once for each position it covers.
 */
#include "TableTestSupport.h"

#include <QHash>
#include <mutex>

#include "support/ComponentEnvironment.h"

namespace tabletest {

void EnsureTableEnvironment()
{
    // Both are needed: the flag lives as long as the process, and later calls return without
    // starting the model again.
    static std::once_flag once;
    std::call_once(once, [] { StartComponentModel(); });
}

QString TableXml(std::initializer_list<int> AHeights, std::initializer_list<int> AWidths,
                 std::initializer_list<TCellSpec> ACells)
{
    QString xml = QStringLiteral("<TableContent><cells>");
    for (const TCellSpec& c : ACells) {
        // The order is top,bottom and left,right, both ends included: rows 0 to 1 and columns 0 to
        // 2 give rows="0,1" cols="0,2".
        xml += QStringLiteral("<cell rows=\"%1,%2\" cols=\"%3,%4\">").arg(c.Top).arg(c.Bottom).arg(c.Left).arg(c.Right);
        // An empty text leaves the element out. Other text goes in unescaped, so a spec must not
        // contain & or <.
        if (*c.Text)
            xml += QStringLiteral("<text>%1</text>").arg(QLatin1String(c.Text));
        xml += QStringLiteral("</cell>");
    }
    xml += QStringLiteral("</cells><rows>");
    for (int h : AHeights)
        xml += QStringLiteral("<row height=\"%1\"/>").arg(h);
    xml += QStringLiteral("</rows><cols>");
    for (int w : AWidths)
        xml += QStringLiteral("<col width=\"%1\"/>").arg(w);
    xml += QStringLiteral("</cols></TableContent>");
    return xml;
}

std::unique_ptr<TDataDaoFacade> LoadTable(const QString& AXml)
{
    EnsureTableEnvironment();
    auto facade = std::make_unique<TDataDaoFacade>();
    facade->LoadContent(AXml);
    return facade;
}

QString Shape(const TDataDaoFacade& AFacade)
{
    QHash<const TCellWrapper*, QChar> letters;
    QString out;
    const TMatrixCellsMap& m = AFacade.MatrixCellsMap();
    for (int r = 0; r < m.MatrixRowCount(); ++r) {
        if (r)
            out += QLatin1Char('|');
        for (int c = 0; c < m.MatrixColCount(); ++c) {
            const TCellWrapper* cell = m.GetCell(r, c);
            // Cells are told apart by address. The map's size before the insert picks the letter,
            // so the third distinct cell gets 'A' + 2, which is C.
            if (!letters.contains(cell))
                letters.insert(cell, QChar(char16_t(u'A' + letters.size())));
            out += letters.value(cell);
        }
    }
    return out;
}

QString Texts(const TDataDaoFacade& AFacade)
{
    QString out;
    const TMatrixCellsMap& m = AFacade.MatrixCellsMap();
    for (int r = 0; r < m.MatrixRowCount(); ++r) {
        if (r)
            out += QLatin1Char('|');
        for (int c = 0; c < m.MatrixColCount(); ++c) {
            if (c)
                out += QLatin1Char(',');
            out += m.GetCell(r, c)->Text();
        }
    }
    return out;
}

QString BoundsText(const TIndexRect& B)
{
    return QStringLiteral("%1,%2,%3,%4").arg(B.Left).arg(B.Top).arg(B.Right).arg(B.Bottom);
}

} // namespace tabletest
