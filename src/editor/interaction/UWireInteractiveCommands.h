#pragma once
// The one table of the 13 interaction commands: the name that files store, the title
// shown to users, whether the command reports its finish before it acts, and the frame
// that edits its parameters and the parser that runs it. The last two live in higher
// layers and register their makers here.
#include <QString>
#include <functional>
#include <memory>

#include "PCommon/Language/UMessageID.h"

class QWidget;
class TWireInteractiveCmdParser;

using TInteractiveParserFactory = std::function<std::unique_ptr<TWireInteractiveCmdParser>()>;
using TInteractiveFrameFactory = std::function<QWidget*(QWidget* AParent)>;

struct TInteractiveCommandMap {
    QString Name;
    TWireMessageID TitleID;
    bool IsFire = false;
    // Current language's title.
    QString Title() const;
};

// The rows in their fixed order.
int InteractiveCommandCount();
const TInteractiveCommandMap& InteractiveCommandAt(int AIndex);

// Look-ups compare names exactly; a name without a row gives empty text, false or no maker.
QString FindInteractiveCommand(const QString& AName);
bool FindInteractiveCommandIsFire(const QString& AName);
TInteractiveParserFactory FindInteractiveCommandParserClass(const QString& AName);
TInteractiveFrameFactory FindInteractiveCommandFrameClass(const QString& AName);

// The player and the editors register their makers for a row (ignored for an unknown name).
void RegisterInteractiveCommandParser(const QString& AName, TInteractiveParserFactory AFactory);
void RegisterInteractiveCommandFrame(const QString& AName, TInteractiveFrameFactory AFactory);
