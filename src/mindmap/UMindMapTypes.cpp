/*
 * Converts themes to and from their stored names and fills a node style's colours from a table.
 */
#include "mindmap/UMindMapTypes.h"

#include "Tavren/USysUtils.h"

namespace UMindMapTypes {

QString ThemeName(TWorkerTheme ATheme)
{
    // The enumerator's own key is the stored name, so renaming one makes older settings read as
    // blue.
    return QString::fromLatin1(QMetaEnum::fromType<TWorkerTheme>().valueToKey(int(ATheme)));
}

TWorkerTheme ThemeFromName(const QString& AName)
{
    bool ok = false;
    const int value = QMetaEnum::fromType<TWorkerTheme>().keyToValue(AName.toLatin1().constData(), &ok);
    return ok ? TWorkerTheme(value) : TWorkerTheme::wtBlue;
}

// Colours stay 0 until SetTheme runs, although Theme() already reports blue.
TNodeStyle::TNodeStyle() : FontName(QueryDefaultFontFamily()) {}

void TNodeStyle::SetTheme(TWorkerTheme AValue)
{
    struct TRow {
        TAlphaColor Main, Page;
    };
    // Rows follow the order of TWorkerTheme: wtRed is 3 and takes the fourth row.
    static constexpr TRow rows[] = {{0xFF73A1BF, 0xFFEEF3F6}, {0xFF73BF76, 0xFFEEF6EE}, {0xFFB08D00, 0xFFFBF7E5},
                                    {0xFFBF7373, 0xFFF6EEEE}, {0xFF8A8A8A, 0xFFDFDFDF}, {0xFF000000, 0xFFE6E6E6}};
    FTheme = AValue;
    const TRow& row = rows[int(AValue)];
    BackgroundColor = 0xFFFFFFFF;
    ModulFontColor = 0xFFFFFFFF;
    PageFontColor = 0xFF000000;
    ModulColor = ModulStrokeColor = PageStrokeColor = LinkColor = row.Main;
    PageColor = row.Page;
}

} // namespace UMindMapTypes
