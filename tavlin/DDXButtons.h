#pragma once
// Bindings of check boxes, radio groups, combo boxes and list boxes to ints.
#include "tavlin/DDXControl.h"

#include <cstdint>

namespace Tavlin {

// Check boxes and radio groups share one handler of the click.
class DDXButtonBase : public DDXControl {
public:
    void ControlNotify(ControlEvent& event) override;

protected:
    using DDXControl::DDXControl;
};

// Combo and list boxes share one handler of the selection change.
class DDXSelectionBase : public DDXControl {
public:
    void ControlNotify(ControlEvent& event) override;

protected:
    using DDXControl::DDXControl;
};

class DDXCheck : public DDXButtonBase {
public:
    DDXCheck(int id, Policy policy) : DDXButtonBase(id, policy) {}
    void TransferData(ui::DataExchange* pDX) override;
    int m_value = 0;
};

class DDXRadio : public DDXButtonBase {
public:
    DDXRadio(int firstId, int lastId, Policy policy) : DDXButtonBase(firstId, policy), m_lastId(lastId) {}
    int GetFirstCtrlId() const { return GetCtrlId(); }
    int GetLastCtrlId() const { return m_lastId; }
    int Show(int show) override;
    int Enable(int enable) override;
    void AddNotify() override;
    void TransferData(ui::DataExchange* pDX) override;
    int m_value = 0;

private:
    int m_lastId;
};

class DDXCBIndex : public DDXSelectionBase {
public:
    DDXCBIndex(int id, Policy policy) : DDXSelectionBase(id, policy) {}
    void TransferData(ui::DataExchange* pDX) override;
    int m_value = 0;
};

class DDXCBItemData : public DDXSelectionBase {
public:
    DDXCBItemData(int id, Policy policy) : DDXSelectionBase(id, policy) {}
    void TransferData(ui::DataExchange* pDX) override;
    int m_value = 0;
    int64_t m_itemData = 0;
};

class DDXLBIndex : public DDXSelectionBase {
public:
    DDXLBIndex(int id, Policy policy) : DDXSelectionBase(id, policy) {}
    void TransferData(ui::DataExchange* pDX) override;
    int m_value = 0;
};

} // namespace Tavlin
