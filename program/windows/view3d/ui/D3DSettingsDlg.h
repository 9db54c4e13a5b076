#pragma once
// Dialog 322: the user picks adapter, back-buffer and depth-stencil format,
// multisample type and quality from what the enumeration offers. Each choice
// refills the next list through a posted selection change, so the lists fill
// one after another.
#include "platform/ui/Dialog.h"
#include "program/windows/frame/OGLOptionsLinks.h"
#include "program/windows/view3d/D3DSettings.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class wxChoice;

class D3DSettingsDlg : public ui::Dialog {
public:
    enum : int {
        IDD = 322,
        IDC_ADAPTER = 1002,
        IDC_MULTISAMPLE_TYPE = 1005,
        IDC_BACKBUFFER_FORMAT = 1007,
        IDC_DEPTHSTENCIL_FORMAT = 1008,
        IDC_MULTISAMPLE_QUALITY = 1011,
    };

    D3DSettingsDlg(const D3DSettings& settings, const D3DEnumeration& enumeration, wxWindow* parent = nullptr);
    ~D3DSettingsDlg() override;

    // 1 for OK, 2 for Cancel; the caller reads Settings() after OK.
    int DoModal();
    const D3DSettings& Settings() const { return m_Settings; }
    // The dialog while one exists, else null.
    static D3DSettingsDlg* Current();

    int OnInitDialog() override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    // Selects the first item carrying the value and posts its change; nothing without one.
    void SelectByData(int comboId, uint32_t value);

private:
    struct List {
        wxChoice* choice = nullptr;
        std::vector<uint32_t> values; // what each item carries
    };

    List& At(int comboId);
    // Empties the list, adds the items, preselects the working copy's value or
    // else the first item; enabled when it has items.
    void Fill(int comboId, const std::vector<std::pair<std::wstring, uint32_t>>& items, uint32_t wanted);
    // The selected item's value; false when nothing is selected.
    bool Selected(int comboId, uint32_t& value) const;
    const D3DEnumeration::Adapter* SelectedAdapter() const;
    const D3DEnumeration::BackBuffer* SelectedBackBuffer() const;
    void PostChange(int comboId);

    D3DSettings m_Settings;
    const D3DEnumeration& m_Enumeration;
    std::array<List, 5> m_Lists;
};

// The 3D options dialog's way to dialog 322: on OK the owner's settings take
// the working copy, are saved and applied; Cancel leaves them untouched.
class D3DSettingsDialogLink : public DeviceSettingsDialogLink {
public:
    D3DSettingsDialogLink(D3DSettings& settings, const D3DEnumeration& enumeration, std::function<void()> apply)
        : m_settings(settings), m_enumeration(enumeration), m_apply(std::move(apply))
    {}
    bool Run(void* parent) override;

private:
    D3DSettings& m_settings;
    const D3DEnumeration& m_enumeration;
    std::function<void()> m_apply;
};
