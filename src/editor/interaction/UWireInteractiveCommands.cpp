#include "editor/interaction/UWireInteractiveCommands.h"

#include <array>

namespace {

// The table is static, not filled at the first language notice, so a look-up never meets
// an empty table; only the titles follow the language, read when asked.
struct TCommandRow {
    TInteractiveCommandMap Map;
    TInteractiveParserFactory Parser;
    TInteractiveFrameFactory Frame;
};

std::array<TCommandRow, 13>& Rows()
{
    static std::array<TCommandRow, 13> rows{{
        {{QStringLiteral("Change Visibility"), msgVisibility, false}, {}, {}},
        {{QStringLiteral("Move"), msgMove, false}, {}, {}},
        {{QStringLiteral("Resize"), msgResize, false}, {}, {}},
        {{QStringLiteral("Scale"), msgScale, false}, {}, {}},
        {{QStringLiteral("Rotate"), msgRotation, false}, {}, {}},
        {{QStringLiteral("Terminate"), msgTerminate, false}, {}, {}},
        {{QStringLiteral("Popup State Change"), msgPopupStateChange, true}, {}, {}},
        // A hover starts the panel's own "atFire" as "Popup State Change" does: it too
        // reports its finish first, or the panel, still its running target, refuses it.
        {{QStringLiteral("Hover"), msgHover, true}, {}, {}},
        {{QStringLiteral("Switch Stack Panel"), msgSwitchContent, true}, {}, {}},
        {{QStringLiteral("Scroll Position"), msgScrollTo, false}, {}, {}},
        {{QStringLiteral("Set Color"), msgSetColor, false}, {}, {}},
        {{QStringLiteral("Set Text Color"), msgSetTextColor, false}, {}, {}},
        {{QStringLiteral("Set Text"), msgSetText, false}, {}, {}},
    }};
    return rows;
}

TCommandRow* FindRow(const QString& AName)
{
    for (auto& row : Rows())
        if (row.Map.Name == AName)
            return &row;
    return nullptr;
}

} // namespace

QString TInteractiveCommandMap::Title() const
{
    return MessageTexts[TitleID];
}

int InteractiveCommandCount()
{
    return int(Rows().size());
}

const TInteractiveCommandMap& InteractiveCommandAt(int AIndex)
{
    return Rows().at(size_t(AIndex)).Map;
}

QString FindInteractiveCommand(const QString& AName)
{
    const TCommandRow* row = FindRow(AName);
    return row ? row->Map.Title() : QString();
}

bool FindInteractiveCommandIsFire(const QString& AName)
{
    const TCommandRow* row = FindRow(AName);
    return row && row->Map.IsFire;
}

TInteractiveParserFactory FindInteractiveCommandParserClass(const QString& AName)
{
    const TCommandRow* row = FindRow(AName);
    return row ? row->Parser : TInteractiveParserFactory();
}

TInteractiveFrameFactory FindInteractiveCommandFrameClass(const QString& AName)
{
    const TCommandRow* row = FindRow(AName);
    return row ? row->Frame : TInteractiveFrameFactory();
}

void RegisterInteractiveCommandParser(const QString& AName, TInteractiveParserFactory AFactory)
{
    if (TCommandRow* row = FindRow(AName))
        row->Parser = std::move(AFactory);
}

void RegisterInteractiveCommandFrame(const QString& AName, TInteractiveFrameFactory AFactory)
{
    if (TCommandRow* row = FindRow(AName))
        row->Frame = std::move(AFactory);
}
