#pragma once
// Parsers of interaction commands: each turns one command into float animations of its
// target component or into one direct change, records the values a reverse run needs,
// and remembers the touched properties so that the preview's end puts them back.
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

#include "components/model/UWireComBase.h"
#include "editor/interaction/UWireInteractiveData.h"
#include "editor/preview/UWireTimeline.h"

using TWireFloatAniList = std::vector<QPointer<TWireFloatAni>>;
// Reads a numeric parameter; raises when it is missing or no number.
using TParamReader = std::function<double(const char* AName)>;

// A command's stored value as a number: numbers as they are, texts through the invariant
// parser (frames store some coordinates as text), flags as 0 or 1. Raises for a missing
// value or one that is no number: a missing value must not fly a target to the origin.
double InteractiveNumber(const QVariant& AValue, const QString& AName);

// ---- geometry of the four geometric commands, as pure functions ----

struct TMovePlan {
    double FromX = 0, FromY = 0, ToX = 0, ToY = 0;
};
// ABounds: the target's position and size.
TMovePlan PlanMove(const QRectF& ABounds, bool AFromCurrent, int AMoveMode, const TParamReader& AParam);

struct TResizePlan {
    double FromX = 0, FromY = 0, ToX = 0, ToY = 0, FromW = 0, FromH = 0, ToW = 0, ToH = 0;
};
TResizePlan PlanResize(const QRectF& ABounds, bool AFromCurrent, int ADirection, int AValueMode, const QSizeF& AMinSize,
                       const TParamReader& AParam);

struct TScalePlan {
    double FromX = 0, FromY = 0, ToX = 0, ToY = 0, FromScaleX = 1, FromScaleY = 1, ToScaleX = 1, ToScaleY = 1;
};
// AScale: the target's current scale.
TScalePlan PlanScale(const QRectF& ABounds, const QPointF& AScale, bool AFromCurrent, int ADirection, int AValueMode,
                     const TParamReader& AParam);

struct TRotatePlan {
    double From = 0, To = 0;
};
TRotatePlan PlanRotate(double ACurrentAngle, bool AFromCurrent, int ADirection, int AValueMode,
                       const TParamReader& AParam);
// The rotation centre as fractions of the size, by "CenterMode".
QPointF RotateCenterFraction(int ACenterMode, const QSizeF& ASize, const TParamReader& AParam);

// ---- the parsers ----

struct TPairCommand;
// A position and a pair of values, from and to.
struct TPositionPair {
    double FromX = 0, FromY = 0, ToX = 0, ToY = 0, FromA = 0, FromB = 0, ToA = 0, ToB = 0;
};

class TWireInteractiveCmdParser {
public:
    virtual ~TWireInteractiveCmdParser() = default;

    TInteractiveCommand* FCommand = nullptr;
    QPointer<TWireComponent> FTargetCom;
    bool FIsDoRecovery = false;
    std::function<void()> FDirectProc, FAniBeginProc, FAniEndProc;

    void ParseCommand(TWireFloatAniList& AAniItems);
    // True unless "AniInterpolation" is 0 (a missing parameter counts as not 0).
    virtual bool IsNeedAniWork() const;

    // Remembers the properties' values before the first interaction of a preview run.
    static void RecordInteractiveProps(TWireComponent* ATarget, const QStringList& ANames);

protected:
    virtual void doParseCommand(TWireFloatAniList& AAniItems) = 0;

    // Parameters and recovery values of the command.
    QVariant Param(const char* AName) const;
    double Number(const char* AName) const;
    int Integer(const char* AName) const;
    bool Flag(const char* AName) const;
    bool ValueFromCurrent() const;
    double RecoveryNumber(const char* AKey) const;
    QVariant Recovery(const char* AKey) const;
    void SetRecovery(std::vector<std::pair<QString, QVariant>> AValues);
    // The reverse run's numbers, each into its place.
    void ReadRecovery(std::initializer_list<std::pair<const char*, double*>> AKeys) const;
    TParamReader Reader() const;
    // The shared work of "Resize" and "Scale": recovery values, then animations of what
    // changes or one direct change.
    void ParsePositionAndPair(TWireFloatAniList& AAniItems, const TPairCommand& AKind, bool AKeepsPosition,
                              const std::function<TPositionPair()>& APlan);

    // One animation per name; an absent start value starts from the current value.
    // Raises "Invalid Params!" when the name and end lists differ in length.
    void AddFloatAnimations(TWireFloatAniList& AAniItems, const QStringList& ANames,
                            const std::vector<std::optional<double>>& AStartValues,
                            const std::vector<double>& AEndValues);
};

class TParser_CmdMove : public TWireInteractiveCmdParser {
protected:
    void doParseCommand(TWireFloatAniList& AAniItems) override;
};
class TParser_CmdResizeState : public TWireInteractiveCmdParser {
protected:
    void doParseCommand(TWireFloatAniList& AAniItems) override;
};
class TParser_CmdScaleState : public TWireInteractiveCmdParser {
protected:
    void doParseCommand(TWireFloatAniList& AAniItems) override;
};
class TParser_CmdRotateState : public TWireInteractiveCmdParser {
protected:
    void doParseCommand(TWireFloatAniList& AAniItems) override;
};
class TParser_CmdVisibility : public TWireInteractiveCmdParser {
protected:
    void doParseCommand(TWireFloatAniList& AAniItems) override;
};
class TParser_CmdColor : public TWireInteractiveCmdParser {
protected:
    void doParseCommand(TWireFloatAniList& AAniItems) override;
};
class TParser_CmdTextColor : public TWireInteractiveCmdParser {
protected:
    void doParseCommand(TWireFloatAniList& AAniItems) override;
};
class TParser_CmdText : public TWireInteractiveCmdParser {
protected:
    void doParseCommand(TWireFloatAniList& AAniItems) override;
};
class TParser_CmdScroll : public TWireInteractiveCmdParser {
protected:
    void doParseCommand(TWireFloatAniList& AAniItems) override;
};
class TParser_CmdStackState : public TWireInteractiveCmdParser {
protected:
    void doParseCommand(TWireFloatAniList& AAniItems) override;
};
class TParser_CmdPopupState : public TWireInteractiveCmdParser {
protected:
    void doParseCommand(TWireFloatAniList& AAniItems) override;
};
class TParser_CmdHover : public TWireInteractiveCmdParser {
protected:
    void doParseCommand(TWireFloatAniList& AAniItems) override;
};
class TParser_CmdTerminate : public TWireInteractiveCmdParser {
public:
    // "Terminate" has no parameters and always acts directly: read as animated (its
    // missing "AniInterpolation"), it would finish without ever stopping anything.
    bool IsNeedAniWork() const override { return false; }

protected:
    void doParseCommand(TWireFloatAniList& AAniItems) override;
};

// Registers the 13 parsers with the command table (idempotent).
void RegisterInteractiveCommandParsers();
// The panel's text for a stack or content index outside its items; replaceable so tests
// see it without a window.
void SetInteractiveToastHook(std::function<void(const QString&)> AHook);
std::function<void(const QString&)> GetInteractiveToastHook();
