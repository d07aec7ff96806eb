#pragma once
// Text and container kinds for the text, panel and pop-up tests: a label that sizes itself
// to its text, a text kind that publishes nothing more, a panel and a pop-up kind.
#include <QPainter>
#include <QStringList>
#include <optional>

#include "components/model/UWireGroupExtensions.h"
#include "components/model/UWireTextComponent.h"

class TTestLabelCom : public TWireTextComponent, public IAutoResetPositionCom {
    Q_OBJECT
    Q_PROPERTY(QString MultilineText READ MultilineText WRITE SetMultilineText)
    Q_PROPERTY(bool IsAutoSize READ IsAutoSize WRITE SetIsAutoSize)
    Q_PROPERTY(TRange* LineSpacingMultiple READ LineSpacingMultiple WRITE SetLineSpacingRange)
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
public:
    void SetLineSpacingRange(TRange* AValue) { SetLineSpacingMultiple(AValue); }
    QStringList DoSetTextValues;
    // When set, measuring gives this size instead of the text's.
    std::optional<QSizeF> FixedMeasure;
    int MeasureCount = 0;

protected:
    void DoSetText(const QString& AValue) override { DoSetTextValues << AValue; }
    void DoMeasureText() override
    {
        ++MeasureCount;
        if (!IsAutoSize())
            return;
        if (FixedMeasure) {
            SetSize(*FixedMeasure);
            return;
        }
        const QSizeF s = MeasureWireText(TextLayout(), Text(), 0);
        SetSize(s + QSizeF(2 * TextPadding(), 2 * TextPadding()));
    }
    void DrawComponent(QPainter& ACanvas) override
    {
        ApplyCanvasFont(ACanvas);
        DrawWireText(ACanvas, TextRect(), TextLayout(), Text());
    }
};

class TTestPlainTextCom : public TWireTextComponent {
    Q_OBJECT
};

class TTestPanelCom : public TWirePanelGroupBase {
    Q_OBJECT
};

class TTestPopupKindCom : public TWireInvisualInteractiveCom {
    Q_OBJECT
public:
    // What starting an interaction on the component does first.
    void BeforeInteraction() { DoBeforeStartInteraction(); }
};

// Registers the kinds above ("Button", "TextArea", "Panel", "PopupMenu") and loads the
// installed fonts; the text tests use the bundled test font.
void EnsureTextEnvironment();
inline const QString KTestFont = QStringLiteral("DejaVu Sans");
