/*
 * Switches a shortcut on and off by applying either the stored key sequence or an empty one, so
 * the stored sequence survives being switched off.
 */
#include "Libs/KvComs/KvAction.h"
#include "Tavren/Tavren.HandledException.h"

TAcrossAction::TAcrossAction(QObject* AOwner) : QAction(AOwner) {}

void TAcrossAction::SetIsUseShortCut(bool AValue)
{
    // Set outside the try, so the flag keeps the requested state even if applying the shortcut
    // throws.
    FIsUseShortCut = AValue;
    try {
        setShortcut(AValue ? FWinShortCut : QKeySequence());
    } catch (...) {
        LogHandledException(QStringLiteral("TAcrossAction.SetIsUseShortCut"));
    }
}

QString TAcrossAction::ShortCutText() const
{
    return shortcut().toString(QKeySequence::NativeText);
}

#include "moc_KvAction.cpp"
