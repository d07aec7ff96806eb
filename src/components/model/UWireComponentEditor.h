#pragma once
// In-place editors of components that the canvas holds while they are open (at most one at
// a time), and what such an editor asks of the component it edits.
#include <QVariant>

class TWireComponent;

// What an in-place editor asks of the component it edits.
class IEditorCallback {
public:
    virtual ~IEditorCallback() = default;
    // The component's edited data.
    virtual QVariant GetComponentValue() = 0;
    // Commits new data.
    virtual void SetComponentValue(const QVariant& AValue) = 0;
    // Runs as the editor closes, whether it committed or not.
    virtual void BeforeCloseEditor() = 0;
};

// An open in-place editor as the canvas sees it.
class IComponentEditor {
public:
    virtual ~IComponentEditor() = default;
    virtual void ShowEditor(TWireComponent* AComponent) = 0;
    // Keeps what was edited and closes; the editor is gone afterwards.
    virtual void CloseEditor() = 0;
    // Fits the editor to the page again (the zoom or the page size changed).
    virtual void AdjustEditorSize() = 0;
};
