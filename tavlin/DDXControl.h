#pragma once
// Bindings of dialog controls to variables, and the list through which a
// dialog transfers them, hears of their changes and reports input errors.
#include "platform/ui/DataExchange.h"
#include "platform/ui/Notify.h"
#include "tavlin/EventListenerList.h"

class wxWindow;

namespace Tavlin {

class DDXControlList;

class DDXControl : public ControlListener {
public:
    enum Policy { Manual = 0, OnKillFocus = 1, Immediate = 2 };

    int GetCtrlId() const { return m_nCtrlId; }
    Policy GetPolicy() const { return m_policy; }
    void SetPolicy(Policy policy) { m_policy = policy; }
    DDXControlList* GetOwner() const { return m_pOwner; }

    // Nonzero when the control was visible (enabled) before.
    virtual int Show(int show);
    virtual int Enable(int enable);
    virtual void AddNotify();
    virtual void RemoveNotify();
    virtual void TransferData(ui::DataExchange* pDX) = 0;

    // Transfers this binding alone (true: control to variable, validated);
    // false when it failed or has no list.
    bool UpdateData(bool save);

    // The chain of the list: after the last binding comes the tail marker,
    // before the first the head marker; beyond a marker, null.
    DDXControl* GetNext() const { return m_pNext; }
    DDXControl* GetPrev() const { return m_pPrev; }
    bool IsHead() const { return m_marker == HeadMarker; }
    bool IsTail() const { return m_marker == TailMarker; }

protected:
    DDXControl(int id, Policy policy) : m_nCtrlId(id), m_policy(policy) {}
    ~DDXControl() = default;
    DDXControl(const DDXControl&) = delete;
    DDXControl& operator=(const DDXControl&) = delete;

private:
    friend class DDXControlList;
    enum Marker { NoMarker, HeadMarker, TailMarker };

    DDXControl* m_pNext = nullptr;
    DDXControl* m_pPrev = nullptr;
    DDXControlList* m_pOwner = nullptr;
    int m_nCtrlId;
    Policy m_policy;
    Marker m_marker = NoMarker;
};

class DDXControlList {
public:
    // The dialog's hook: a bound value changed or a control was used;
    // adjusting is true while a spin button moves and more changes follow.
    virtual void ControlNotify(ControlEvent& event, bool adjusting) {}

    void AddControl(DDXControl* control);
    void RemoveControl(DDXControl* control);

    int EnableDlgItem(int id, int enable);
    int ShowDlgItem(int id, int show);
    bool IsLocked() const;
    DDXControl* GetControl(int index) const;
    DDXControl* GetControlById(int id) const;
    wxWindow* GetDlgWnd() const { return m_pDlgWnd; }
    bool IsCancelled() const { return m_bCancelled; }

    ControlListenerList& GetControlListeners() { return m_controlListeners; }
    SpinButtonListenerList& GetSpinButtonListeners() { return m_spinListeners; }

protected:
    DDXControlList();
    virtual ~DDXControlList();
    DDXControlList(const DDXControlList&) = delete;
    DDXControlList& operator=(const DDXControlList&) = delete;

    virtual void PreTranslateData(ui::DataExchange* pDX) {}
    virtual void PostTranslateData(ui::DataExchange* pDX) {}

    void TransferData(ui::DataExchange* pDX);
    bool OnCommand(int code, int id, wxWindow* control);
    bool OnNotify(ui::Notification& notification);
    bool OnReturn(wxWindow* control);
    void OnEndScroll(wxWindow* control);

    void SetDlgWnd(wxWindow* window) { m_pDlgWnd = window; }
    void SetCancelled() { m_bCancelled = true; }

private:
    class Marker : public DDXControl {
    public:
        Marker() : DDXControl(0, Manual) {}
        void TransferData(ui::DataExchange*) override {}
    };

    ControlListenerList m_controlListeners;
    SpinButtonListenerList m_spinListeners;
    wxWindow* m_pDlgWnd = nullptr;
    Marker m_head;
    Marker m_tail;
    bool m_bEndScrollPending = false;
    bool m_bCancelled = false;
};

} // namespace Tavlin
