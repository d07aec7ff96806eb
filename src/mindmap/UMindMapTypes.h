#pragma once
// The mind map's shared enumerations, its settings record and the node style with the six
// colour themes.
#include <QMetaEnum>
#include <QObject>
#include <QString>

#include "Tavren/UWireTypes.h"

namespace UMindMapTypes {
Q_NAMESPACE

enum class TNodeShapeKind { skNone, skBottomLine, skRoundRectangle, skRectangle };
Q_ENUM_NS(TNodeShapeKind)
enum class TWorkerTheme { wtBlue, wtGreen, wtYellow, wtRed, wtGrey, wtBlack };
Q_ENUM_NS(TWorkerTheme)
enum class TMindMapAction {
    maNewChild, maNewSibling, maNewChildModul, maNewSiblingModul, maDelete, maCopy, maCut, maPasteChild, maRename
};
Q_ENUM_NS(TMindMapAction)
enum class TClipboardType { CtNone, CtCopyBranch, CtCopySingle, CtCut };
Q_ENUM_NS(TClipboardType)

struct TMindMapSettingParams {
    TWorkerTheme Theme = TWorkerTheme::wtBlue;
    bool IsNodeGradient = false;
    bool IsShowNumber = false;
};

// The stored name of a theme ("wtRed"), and back; a name that names no theme reads as blue.
QString ThemeName(TWorkerTheme ATheme);
TWorkerTheme ThemeFromName(const QString& AName);

class TNodeStyle {
public:
    TNodeStyle();
    TWorkerTheme Theme() const { return FTheme; }
    // Sets every colour by the theme; gradient, font and stroke stay.
    void SetTheme(TWorkerTheme AValue);

    TAlphaColor BackgroundColor = 0;
    TAlphaColor ModulColor = 0;
    TAlphaColor ModulStrokeColor = 0;
    TAlphaColor ModulFontColor = 0;
    TAlphaColor PageColor = 0;
    TAlphaColor PageStrokeColor = 0;
    TAlphaColor PageFontColor = 0;
    TAlphaColor LinkColor = 0;
    bool IsGradient = true;
    float FontSize = 12;
    QString FontName;
    quint32 StrokeThickness = 1;
    Qt::PenStyle StrokeDash = Qt::SolidLine;
    bool BorderVisible = true;

private:
    TWorkerTheme FTheme = TWorkerTheme::wtBlue;
};

} // namespace UMindMapTypes
