/*
 * Lets project code run in tests without the program's windows. Notifications are logged as text
 * in one common list, and several also go with their plain arguments into a list of their own;
 * queries are answered from fields and leave no trace. Sent commands reach onCommand at once,
 * while posted ones wait until the test calls RunPosted.
 */
#pragma once
// A project host that keeps every call in order and answers from its fields;
// installed for the life of the object.
#include "program/project/ProjectHost.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class RecordingProjectHost : public ProjectHost {
public:
    // Registers itself globally. The destructor sets null and does not restore an earlier host, so
    // only one should exist at a time.
    RecordingProjectHost() { SetProjectHost(this); }
    ~RecordingProjectHost() override { SetProjectHost(nullptr); }
    // A copy would not register itself, yet its destructor would remove the host that is still in
    // use.
    RecordingProjectHost(const RecordingProjectHost&) = delete;
    RecordingProjectHost& operator=(const RecordingProjectHost&) = delete;

    // Logged before the callback runs, so calls made from inside onReset come after it in the
    // list. For first 1 and op 2 the text is "reset 1 2".
    void InitProgramState(int32_t first, int32_t op) override
    {
        calls.push_back(L"reset " + std::to_wstring(first) + L" " + std::to_wstring(op));
        resets.emplace_back(first, op);
        if (onReset) onReset(first, op);
    }
    void SetTitle() override { calls.push_back(L"title"); }
    void AddToRecentFileList(const std::wstring& path) override
    {
        calls.push_back(L"recent " + path);
        recent.push_back(path);
    }
    std::wstring GetProgramDirectory() override { return programDirectory; }
    // A null owner means the plan view whatever ownerKind says; the field only decides for other
    // owners.
    ProjectOwnerKind OwnerKind(void* owner) override
    {
        return owner == nullptr ? ProjectOwnerKind::PlanView : ownerKind;
    }
    void EndDialog(void*, int result) override { calls.push_back(L"end dialog " + std::to_wstring(result)); }
    void PostCommand(int32_t id) override
    {
        calls.push_back(L"post " + std::to_wstring(id));
        posted.push_back(id);
    }
    void SendCommand(int32_t id) override
    {
        calls.push_back(L"send " + std::to_wstring(id));
        sent.push_back(id);
        if (onCommand) onCommand(id);
    }
    bool IsForwardImpactDialogVisible() override { return forwardImpactVisible; }
    void CloseImpactAndSequenceWindows() override { calls.push_back(L"close windows"); }
    void RefreshForwardImpactDialog() override { calls.push_back(L"refresh impact"); }
    void RefreshSequenceEditor() override { calls.push_back(L"refresh sequences"); }
    void InvalidatePlanView() override { calls.push_back(L"invalidate"); }
    void LoadTexture3D(const std::wstring& file) override { calls.push_back(L"texture " + file); }
    void FillCarCombo() override { calls.push_back(L"fill combo"); }

    // Runs the posted commands, as the event loop does after the caller returned.
    void RunPosted()
    {
        // Takes the queue out before running it. A handler may post again: that goes into the
        // emptied list and waits for the next RunPosted, and the loop's own vector stays
        // unchanged.
        const std::vector<int32_t> queue = std::exchange(posted, {});
        for (int32_t id : queue) {
            ran.push_back(id);
            if (onCommand) onCommand(id);
        }
    }

    // Compares whole entries, arguments included: "send 32792" is found, "send" alone is not.
    size_t Count(const std::wstring& call) const
    {
        size_t n = 0;
        for (const std::wstring& c : calls) n += c == call;
        return n;
    }

    std::vector<std::wstring> calls;
    std::vector<std::pair<int32_t, int32_t>> resets;
    std::vector<std::wstring> recent;
    std::vector<int32_t> posted;
    std::vector<int32_t> sent;
    std::vector<int32_t> ran; // posted commands run by RunPosted

    // Stands in for the program state reset.
    std::function<void(int32_t, int32_t)> onReset;
    // Carries out sent and posted commands.
    std::function<void(int32_t)> onCommand;
    std::wstring programDirectory = L"./";
    ProjectOwnerKind ownerKind = ProjectOwnerKind::Other;
    bool forwardImpactVisible = false;
};
