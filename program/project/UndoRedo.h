#pragma once
// Undo and redo by whole-project snapshots: before an edit the project is
// written to a numbered file in the private temporary folder; Undo and Redo
// open the neighbouring one.
#include <cstdint>
#include <string>

class CUndoRedo {
public:
    CUndoRedo() = default;
    virtual ~CUndoRedo();
    CUndoRedo(const CUndoRedo&) = delete;
    CUndoRedo& operator=(const CUndoRedo&) = delete;

    // Marks the project changed; when the store is on, writes the current
    // project as snapshot counter and trims the store. Always 1. Every
    // snapshot holds the stored time histories, whatever withData says.
    int SaveUndoStep(int32_t withData, int32_t action);
    int Undo();
    int Redo();
    int32_t CanUndo();
    int32_t CanRedo();
    // Drops the step saved last: an edit that ended without a change.
    void DiscardLastStep();
    // Counter back to 1000, this instance's snapshots deleted.
    void Reset();

    std::wstring GetSnapshotName(int32_t number) const;
    void DeleteUpFrom(int32_t number);
    void DeleteDownFrom(int32_t number);
    // Deletes the snapshots in the temporary folder but those of other
    // instances that still run.
    void DeleteAllSnapshots();

    static constexpr int32_t kFirstSnapshot = 1000;

private:
    // SaveUndoStep's work: whether the snapshot was written.
    bool WriteStep(int32_t action);
    // Opens the snapshot step numbers away and moves the counter there; 0 when it cannot be read.
    int OpenNeighbour(int32_t step);

public:
    int32_t m_nDepth = 10;               // snapshots kept on each side of the counter
    int32_t m_nCounter = kFirstSnapshot; // the number the next snapshot takes
};

// The one undo store. Whether it takes snapshots is g_bUndoOn.
extern CUndoRedo g_UndoRedo;
